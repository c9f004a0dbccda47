#pragma once

#include "common/Database.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace common {
struct AppState;
class WorkWindows;
} // namespace common
namespace sets {
class FolderPicker;
}

namespace batchprint {

// Prints the text of one marker set on Letter paper: the set is chosen in the screen's own
// drive, folder and file lists; Print lists it on the current printer and closes the screen.
class frmprtst : public QWidget {
    Q_OBJECT
public:
    explicit frmprtst(common::AppState &st);
    ~frmprtst() override;

    sets::FolderPicker *picker;
    QComboBox *drivSet;
    QTreeWidget *dirGetSet;
    QListWidget *filGetSet;
    QLabel *lblLabel, *lblFont, *lblFile, *lblDir, *lblDrive, *lblWait;
    QWidget *PicProgress;
    QLineEdit *txtPercent;
    QPushButton *cmdPrint, *cmdCan, *cmdSetup;

    void Form_Activate();
    void filGetSet_Click();
    void cmdPrint_Click();
    void cmdCan_Click();
    void cmdSetup_Click();

    // True while a listing prints.
    bool listing() const { return m_running; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void SetCaptions();
    // The current printer's device name, a blank and its port.
    QString printerLine() const;
    // The steps of Print; the screen closes after them.
    void printListing();
    void showProgress(qint32 done, qint32 count);
    void closeDatabase();

    common::AppState &st;
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    QWidget *m_bar;
    bool m_running = false;
    bool m_cancel = false;
    bool m_closing = false;
};

void registerListingWindow(common::WorkWindows &windows);

} // namespace batchprint
