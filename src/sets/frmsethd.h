#pragma once

#include "common/Database.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace common {
struct AppState;
class FieldChecks;
struct SetHeader;
}

namespace sets {

class frmAskSet;

// The Set Entry screen: names a set and holds its header, for a new set, the quick set or
// an existing set shown from the Open Set chooser. Accept writes the header, opens the two
// set files and hands the set to label entry.
class frmsethd : public QWidget {
    Q_OBJECT
public:
    // Loads the window (it shows nothing yet): database, captions, starting values, lists.
    explicit frmsethd(common::AppState &st, QWidget *parent = nullptr);
    ~frmsethd() override;

    // Controls, named as callers and tests address them.
    QLabel *lblSetNme, *lblSetDsc, *lblProd, *lblFont, *lblPoint, *lblLines, *lblNochr, *lblConst, *lblfilName;
    std::array<QLabel *, 4> lblCon;
    QLineEdit *txtsetNme, *txtSetDsc, *txtProd, *txtFont, *txtStyle, *txtLines;
    std::array<QLineEdit *, 4> txtCon;
    QComboBox *comProd, *ComFont, *comStyle;
    QGroupBox *framAlign, *FrameFeature;
    std::array<QRadioButton *, 3> OptJust;
    QCheckBox *chkDbls, *chkLand;
    QPushButton *cmdAccept, *CmdCancel, *cmdsetask;

    int HelpContextID = 0;

    // Window state.
    QString SetKind; // "S" standard, "Q" quick
    qint16 SetChoice = 0;
    QString IdxExt, MrkExt;
    qint16 LoadProdCode = 0;
    float LoadPointCode = 0;
    // The settings row left the product or the point code empty: the field starts empty and
    // a refused code puts it back empty, never as 0.
    bool LoadProdEmpty = false, LoadPointEmpty = false;
    quint8 Win95Flag = 0, BoldDefault = 0, MeasureMode = 0, DefaultFontOnly = 0, SortFlag = 0;
    qint16 DefaultFontIsCpi = 0;
    QString DefaultFontName, ChrsCaption;
    qint16 ProdWidth = 0, ProdHeight = 0;
    qint16 LoadingHeader = 0, ReservedPoint = 0, QuickProdPending = 0;
    QString SavedProdText, SavedProdListText, SavedPointText, SavedFontText;
    QString SavedPointListText, SavedFontListText, ResetPointText;
    qint16 PointRefused = 0, LandscapeOnlyProd = 0;
    qint16 CpiPos = 0;
    float FontCpi = 0, CpiPoint = 0;
    float CurPitch = 0;

    // Handlers.
    void Form_Load();
    void Form_Activate();
    void txtsetNme_GotFocus();
    bool txtsetNme_LostFocus();
    void txtProd_GotFocus();
    bool txtProd_LostFocus();
    void comProd_GotFocus();
    void comProd_Click();
    void ProductFromList();
    void txtStyle_GotFocus();
    bool txtStyle_LostFocus();
    void comStyle_GotFocus();
    void comStyle_Click();
    bool comStyle_LostFocus();
    void txtFont_GotFocus();
    bool txtFont_LostFocus();
    void ComFont_GotFocus();
    void ComFont_Click();
    bool ComFont_LostFocus();
    bool txtLines_LostFocus();
    bool txtCon_LostFocus(int index);
    void chkLand_Click();
    // Measures the stored lines of an existing set with the fields' font, point code and
    // product; -1 (after its own message) when one no longer fits, else 0.
    void CheckChange(qint16 &NotFit);
    bool storedLinesRefuse();
    bool newsetcreate();
    void checkSet();
    void cmdsetask_Click();
    void cmdAccept_Click();
    void CmdCancel_MouseDown();
    void CmdCancel_Click();

    // The database objects the window opened; Accept leaves them on the set's rows.
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle, rsDeflt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
    void LoadCaptions();
    void ShowProductRow();
    void fillLists();
    QString loadProdText() const;
    QString loadPointText() const;
    void showMsg(int number);
    void closeSoon();
    void focusFirstField();
    bool focusHandled(QObject *watched, QEvent *event);
    bool keyHandled(QObject *watched, QKeyEvent *key);

    void ShowExistingHeader();    // Open mode, and the name box's focus after answer 7
    void DisplayExistingHeader(); // answer 7
    void fillFromHeader(const common::SetHeader &h, bool openMode);
    void lookUpShownHeader(bool openMode);
    void addNextVersion();
    void refreshApproxChars();
    void selectTrimmed(QLineEdit *box);
    bool chkfontpoint(float tmpval);
    bool getstyleShown();
    void DsplLinesShown();
    void fillFontList();
    // The printer's font of that name (blanks cut at the end, or at both ends), as it names it.
    std::optional<QString> printerFontNamed(const QString &text, bool trimBothEnds) const;
    bool seekProduct(qint16 code);
    std::optional<qint16> capacityOfCurrentRows() const;
    void restoreProduct(bool untickLandscape);
    void applyCpiFont();
    void selectProductPrinter(qint16 prodCode);

    common::AppState &st;
    common::FieldChecks *m_checks;
    QPointer<frmAskSet> m_ask;
    bool m_focusSeen = false;
    bool m_closing = false;
    // The name the set paths belong to, and whether Accept may write under them.
    QString m_pathsName;
    bool m_pathsReady = false;
    qint16 m_existingBeforeExitPress = 0;
};

} // namespace sets
