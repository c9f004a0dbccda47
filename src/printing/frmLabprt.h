#pragma once

#include "printing/LabelPrintState.h"
#include "printing/LabprtRules.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace common {
struct AppState;
class FieldChecks;
namespace db {
class Database;
class Recordset;
} // namespace db
} // namespace common

namespace printing {

// "Label Printing": prints markers of the set open in label entry on the printer of the
// set's product. Shown without waiting over label entry.
class frmLabprt : public QWidget {
    Q_OBJECT
public:
    explicit frmLabprt(common::AppState &st);
    ~frmLabprt() override;

    QGroupBox *framLab, *framAdjust, *FramSide, *framVert, *framOdd;
    QLabel *lblFrm, *lblTo, *lblCopy, *lblCols, *lblRows, *lblVar, *lbltop, *lblleft;
    QLabel *lblFont, *lblWait, *lblFromSetup, *txtCount;
    QLineEdit *txtFrm, *txtTo, *txtCopy, *txtCols, *txtRows, *txtVar, *txtTop, *txtLeft;
    QCheckBox *chkBold, *chkFill, *chkBckwrd;
    std::array<QRadioButton *, 2> OptSide;
    std::array<QRadioButton *, 3> OptVert;
    std::array<QRadioButton *, 3> optodd;
    QPushButton *cmdOk, *cmdCan, *cmdAlgn;
    QWidget *PicProgress;
    QListWidget *ListTherm1, *ListTherm2;
    int HelpContextID = 0;

    // The stock of the set's product and the size of its point code, read at opening.
    StockRow prod;
    float PointSiz = 0;

    void Form_Activate();
    void cmdOk_Click();
    void cmdCan_Click();
    void chkFill_Click();
    void txtVar_Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void SetCaptions();
    void selectProductPrinter();
    void getOperatingSys();
    void addCheck(QLineEdit *box, LabprtField field);
    void txtFrm_GotFocus();

    common::AppState &st;
    LabelPrintState &s;
    std::unique_ptr<common::db::Database> MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle, rsDeflt;
    common::FieldChecks *m_checks = nullptr;
    bool m_closing = false;
};

// The state of the label printing dialog that outlives one showing of it.
LabelPrintState &labelPrintState(common::AppState &st);

void registerWindows(common::AppState &st);

} // namespace printing
