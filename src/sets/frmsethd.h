#pragma once

#include "sets/SetEntryForm.h"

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
}

namespace sets {

class frmAskSet;

// The Set Entry screen: names a set and holds its header, for a new set, the quick set or
// an existing set shown from the Open Set chooser. Accept writes the header, opens the two
// set files and hands the set to label entry.
class frmsethd : public QWidget, private SetEntryScreen {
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

    QString SetKind; // "S" standard, "Q" quick
    qint16 SetChoice = 0;

    // Handlers; the field events call the form's own.
    void Form_Load();
    void Form_Activate();
    void txtsetNme_GotFocus();
    bool txtsetNme_LostFocus();
    void txtProd_GotFocus();
    bool newsetcreate();
    void checkSet();
    void cmdsetask_Click();
    void cmdAccept_Click();
    void CmdCancel_MouseDown();
    void CmdCancel_Click();
    bool txtCon_LostFocus(int index);

    // What the window decides, and its database objects.
    SetEntryForm &form() { return *m_form; }
    // Takes ExistingSet from the program state, as the window that shows the screen left it.
    void takeHandIn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
    void LoadCaptions();
    void closeSoon() override;
    void focusFirstField();
    bool focusHandled(QObject *watched, QEvent *event);
    bool keyHandled(QObject *watched, QKeyEvent *key);
    void ShowExistingHeader(); // Open mode, and the name box's focus after answer 7
    void selectTrimmed(QLineEdit *box);

    // The screen as the form sees it.
    QWidget *control(EntryControl c) const;
    QString text(EntryControl c) const override;
    void setText(EntryControl c, const QString &text) override;
    void focusOn(EntryControl c) override;
    std::optional<QString> pickedRow(EntryControl list) const override;
    void setRows(EntryControl list, const QStringList &rows, int current) override;
    bool landscape() const override;
    void setLandscape(bool on) override;
    void showHeader(const common::SetHeader &h, bool openMode) override;
    HeaderFields headerShown() const override;
    void askAboutExistingSet() override;
    bool closing() const override { return m_closing; }

    common::AppState &st;
    common::FieldChecks *m_checks;
    std::unique_ptr<SetEntryForm> m_form;
    QPointer<frmAskSet> m_ask;
    bool m_focusSeen = false;
    bool m_closing = false;
    qint16 m_existingBeforeExitPress = 0;
};

} // namespace sets
