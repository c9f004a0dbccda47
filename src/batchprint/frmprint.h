#pragma once

#include "batchprint/BatchRun.h"
#include "common/WindowHelpers.h"

#include <QPointer>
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
class FieldChecks;
class ProgressDisplay;
namespace db {
class Database;
class Recordset;
} // namespace db
} // namespace common
namespace sets {
class FolderPicker;
}

namespace batchprint {

// "Print Selection Screen": gathers marker sets of a folder into a print list and prints
// the whole list, each set on the printer of its product. Shown without waiting.
class frmprint : public QWidget, public BatchHost {
    Q_OBJECT
public:
    explicit frmprint(common::AppState &st);
    ~frmprint() override;

    sets::FolderPicker *picker;
    QLabel *lblSets, *lblPrint, *lblSetProd, *lblCopy, *lblVar, *lblTop, *lblLeft, *lblCols, *lblRows;
    QLabel *lblPrinter, *lblFont, *lblsetNme, *lblWait, *txtCount;
    // Shown while the labels of an alignment test are to be passed over by the next run.
    QLabel *lblSkip;
    QListWidget *lstPrint, *ListTherm1, *ListTherm2;
    QPushButton *cmdAdd, *cmdRemove, *cmdClear, *cmdprint, *cmdCancel, *cmdAlgn;
    QGroupBox *framcopies, *framvert, *framCut, *framAdjust;
    QLineEdit *txtCopy, *txtVar, *txtCols, *txtRows, *txtTop, *txtLeft;
    QCheckBox *chkBold, *chkBckwrd;
    std::array<QRadioButton *, 3> optVert;
    QWidget *PicProgress;
    int HelpContextID = 0;

    // Members of the screen.
    qint16 ListProd = 0;
    quint8 ListLand = 2;
    bool CloseOnActivate = false;
    QString SerNumChar = QStringLiteral("$"), SerAlphaChar = QStringLiteral("!");
    quint8 Underline = 0;

    void Form_Activate();
    void filSet_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdClear_Click();
    void cmdprint_Click();
    void cmdCancel_Click();
    void cmdAlgn_Click();

    // The run of this screen; null when the database could not be opened.
    BatchRun *run() const { return m_run.get(); }
    // What the run reads of the boxes when it starts.
    RunOptions runOptions() const;
    bool running() const { return m_running; }

    // BatchHost
    void showWait(bool on) override;
    void showProgress(qint64 done, qint64 total) override;
    void clearProgress() override;
    void showPrinter(const QString &deviceName) override;
    void showFont(const QString &fontName) override;
    void letEventsRun() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void SetCaptions();
    void SelectDefaultPrinter();
    QString chosenPath() const;
    void lockForRun(bool on);
    QStringList listEntries() const;
    // A changed list or start column no longer matches what an alignment test printed.
    void disarmSkip();
    void showSkip();

    common::AppState &st;
    std::unique_ptr<common::db::Database> MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    std::unique_ptr<BatchRun> m_run;
    common::FieldChecks *m_checks = nullptr;
    std::unique_ptr<common::ProgressDisplay> m_progress;
    bool m_loaded = false;
    bool m_running = false;
    bool m_closing = false;
    common::RunLock m_locked;
};

void registerWindows(common::AppState &st);

} // namespace batchprint
