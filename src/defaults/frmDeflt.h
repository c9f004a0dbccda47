/*
 * Declares the system defaults editor window, with every control held as a public pointer. The
 * page builders in the layout file create those controls and wire them up. After that, the
 * window's event filter and signal connections route user actions to the handlers named after each
 * control. The plain fields below hold the state those handlers share between calls. The page
 * builders register field checks through m_checks, so it must be set before layOut runs. The owned
 * DefaultsStore and the shared AppState reference live for as long as the window does.
 */
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

namespace common {
struct AppState;
class FieldChecks;
}

namespace sets {
class FolderPicker;
}

namespace defaults {

class DefaultsStore;
struct SettingsForm;

// The system defaults editor: the settings row and the printer row in four tabs, written
// together on Accept. Cancel, Escape and losing activation close it without writing.
class frmDeflt : public QWidget {
    Q_OBJECT
public:
    explicit frmDeflt(common::AppState &st, QWidget *parent = nullptr);
    ~frmDeflt() override;

    QTabWidget *SSTab1;
    QPushButton *cmdAccept, *cmdCancel;

    // General
    QListWidget *filLang;
    QLabel *lblLang, *lbllangdspl;
    QGroupBox *framMet, *framAuto, *FrameOpt;
    // Each group has three radio buttons, indexed 0 to 2 in the order they are laid out.
    std::array<QRadioButton *, 3> Optmet, OptAuto;
    std::array<QLabel *, 3> lblPath, lblDspl;
    // The drive and folder lists of the path being edited.
    sets::FolderPicker *picker = nullptr;
    QComboBox *drivDeflt = nullptr;
    QTreeWidget *DirDeflt = nullptr;
    QCheckBox *chkLand, *chkDefFont, *chkBlnk, *chkGraphics, *chkDbls, *chkMirDbl, *chkWin;

    // File entry
    QLabel *lblProd, *lblFontdsp, *lblFont, *lblPointdsp, *lblPoint, *lblMir, *lblSerNum, *lblSerAlpha;
    QLineEdit *txtProd, *txtMir, *txtSerNum, *txtSerAlpha;
    QComboBox *comProd;
    QCheckBox *chkSort, *chkSide;
    QListWidget *Listfonts, *lstStyle;
    QGroupBox *framJust;
    std::array<QRadioButton *, 3> OptJust;

    // Print entry and import
    QGroupBox *framMargin, *FramVertJust, *FramOpt, *FrameCsvImport, *FrameExcelImport;
    QLabel *lblTop, *lblLeft;
    QLineEdit *txtTop, *txtLeft, *txtImpLines;
    std::array<QRadioButton *, 3> opttherm;
    std::array<QRadioButton *, 2> OptDelimits;
    QCheckBox *chkBold, *chkVar, *chkBackward, *chkOdd, *chkUnder, *chkPrtFill, *chkZero;
    QCheckBox *ChkColumnCopie, *ChkOverwrite, *checkOpenImport, *chkConsecutive;
    std::array<QLabel *, 8> lblXlDflt;
    std::array<QLineEdit *, 8> txtXlDflt;

    // Printer selection
    QLabel *lblDeflt, *lblPrtDflt;
    // Entry 0 is the ">" beside the default printer; entries 1 to 10 are captioned "1 >" to "10 >"
    // beside slot rows 0 to 9 of lblPrt and lblDspProd.
    std::array<QLabel *, 11> lblchoice;
    std::array<QLabel *, 10> lblPrt, lblDspProd;
    QListWidget *lstPrt, *lstProd;

    // Window state.
    QString LoadedLang;
    int LoadMetric = 0;
    bool SlotsChanged = false;
    // Set by a mouse press on Cancel and cleared again when that press is released outside the
    // button.
    bool CancelDown = false;
    // Starts at -1; chooseSlot is called with -1 for the default printer row.
    int CurSlot = -1;
    // Holds lblPoint's text as it was when lstStyle last took the focus.
    QString SavedPoint;
    bool FontLoading = false;
    int PathIdx = 0;

    // Public operations of the window.
    void getstyle();
    QString LangEnter() const;

    void Form_Load();
    void Form_Activate();
    void SSTab1_Click(int tab);
    void cmdAccept_Click();
    void cmdCancel_Click();

    // File entry
    void Listfonts_Click();
    void lblFont_Click();
    void lblFont_DblClick();
    void pickstyle();
    bool lstStyle_LostFocus();
    bool txtProd_LostFocus();
    void comProd_Click(int index);

    // Print entry and import
    bool margin_LostFocus(QLineEdit *box);
    // element indexes txtXlDflt, 0 to 7.
    bool txtXlDflt_LostFocus(int element);
    void ShowXlBoxes();

    // Printer selection
    void ShowCurSlot();
    void chooseSlot(int slot);
    void lstPrt_DblClick();
    void lstProd_DblClick();

    // General
    void choosePath(int i);
    void lblDspl_DblClick(int i);
    void filLang_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
    QWidget *layOutGeneral();
    QWidget *layOutFileEntry();
    QWidget *layOutPrintAndImport();
    QWidget *layOutPrinters();
    void LoadCaptions();
    // Pairs each of 20 settings column names with the check box that shows it, hidden boxes
    // included.
    std::array<std::pair<QString, QCheckBox *>, 20> flagBoxes() const;
    void showSettings(const SettingsForm &form);
    SettingsForm settingsForm() const;
    void fillProductLists();
    void fillPointList();
    void loadSlots();
    void movePickerTo(const QString &folder);
    void fillFontList();
    void showLineBoxes(int lines);
    bool showProduct();
    void selectPointItem(const QString &text);
    bool showPoint(const QString &code);
    bool acceptChecksPass();
    void focusField(QWidget *field);
    int message(int number);

    common::AppState &st;
    // The page builders register the per-field check callbacks here; each callback returns whether
    // the field passed.
    common::FieldChecks *m_checks;
    std::unique_ptr<DefaultsStore> m_store;
    // One flag per entry of lblchoice; all start false.
    std::array<bool, 11> m_slotTouched{};
    bool m_closing = false;
    bool m_ownBoxActive = false;
};

} // namespace defaults
