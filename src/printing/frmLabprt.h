#pragma once

#include "common/WindowHelpers.h"
#include "platform/Printers.h"
#include "printing/LabelPrintState.h"
#include "printing/LabprtRules.h"
#include "printing/PrintComponent.h"

#include <QString>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace platform {
class PrinterObject;
} // namespace platform
namespace sets {
struct SerialPlaceholders;
}

namespace common {
struct AppState;
class FieldChecks;
class ProgressDisplay;
namespace db {
class Database;
class Recordset;
} // namespace db
} // namespace common

namespace printing {

class RunOutline;

// "Label Printing": prints markers of the set open in label entry on the printer of the
// set's product. Shown without waiting over label entry.
class frmLabprt : public QWidget {
    Q_OBJECT
public:
    explicit frmLabprt(common::AppState &st);
    ~frmLabprt() override;
    // The window, or none when what it prints with could not be read, having said why.
    static frmLabprt *load(common::AppState &st);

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
    qint16 LinPinch = 0;

    void Form_Activate();
    void cmdOk_Click();
    void cmdCan_Click();
    void cmdAlgn_Click();
    void chkFill_Click();
    void txtVar_Change();

    // Services of the print runs.
    // The printer the window shows and prints on: the product's, chosen at opening and again
    // whenever the window is activated.
    platform::PrinterInfo printer() const;
    sets::SerialPlaceholders placeholders() const;
    // The bar and percentage for done labels of total; redrawn at once.
    void showProgress(qint64 done, qint64 total);
    void clearProgress();
    // The printer object of the window's printer, made on first use.
    platform::PrinterObject &printerObject();
    // The printing component of the print-job runs, made on first use.
    PrintComponent &printComponent();
    bool running() const { return m_running; }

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
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    common::FieldChecks *m_checks = nullptr;
    bool m_closing = false;
    bool m_running = false;
    std::unique_ptr<common::ProgressDisplay> m_progress;
    RunPrinters m_printers;
    std::optional<platform::PrinterInfo> m_printer;
    void runPrint(RunOutline &run);
    void lockForRun(bool on);
    common::RunLock m_locked;
    qint64 m_lastDrawn = 0;
};

// The state of the label printing dialog that outlives one showing of it.
LabelPrintState &labelPrintState(common::AppState &st);

void registerWindows(common::AppState &st);

} // namespace printing
