#pragma once

#include "common/Database.h"
#include "platform/Printers.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace common {
struct AppState;
}

namespace shell {

// A printer as the dialog lists it: its port, a blank, its device name.
QString printerListLine(const platform::PrinterInfo &printer);

// Fax devices are never offered as printers.
bool isFaxPrinter(const QString &deviceName);

// The list lines of the installed printers in their order, fax devices left out.
QStringList printerListLines(const QList<platform::PrinterInfo> &installed);

// Position of the stored default label printer among the installed ones; the remembered
// current printer's position when none is stored or it is not installed.
qint16 loadedPrinterPosition(const std::optional<QList<platform::PrinterInfo>> &installed, const QString &dfltPrt,
                             qint16 winPrinterIndex);

// What Accept does with the line shown as the default: write the device name when it is
// another printer than the one loaded. A line that names no printer writes nothing.
struct DefaultPrinterChoice {
    bool changed = false;
    QString deviceName;
};
DefaultPrinterChoice chooseDefaultPrinter(const std::optional<QList<platform::PrinterInfo>> &installed,
                                          const QString &shownLine, qint16 loadedPosition);

// Writes the default-printer answer ("yes" or "") into the hidden label lblFromSetup of the
// label printing window when it opened the dialog ("lab prt"); any other caller gets none.
void sendPrinterAnswer(common::AppState &st, const QString &from, const QString &answer);

// The printer row with no assignment at all: key 1, no default printer, every slot empty.
void emptyPrinterRow(common::db::Recordset &rs);

// Empties the stored printer assignments after the operator confirms, creating the row
// when there is none, and reloads the printer slot table.
void ClearPrinters(common::AppState &st);

// The default-printer dialog: chooses the default label printer and tells the window that
// opened it (named in lblFrom) whether it changed.
class PrtSetup : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog; nothing when the database cannot be opened (the error was shown).
    static PrtSetup *load(common::AppState &st);

    void lstPrt_Click();
    void lstPrt_DblClick(QListWidgetItem *item);
    void cmdAccept_Click();
    void cmdCancel_Click();

    QLabel *lblSelect, *lblDflt, *lblDef, *lblFrom;
    QListWidget *lstPrt;
    QPushButton *cmdAccept, *cmdCancel;
    qint16 LoadedPrinterIndex = -1;

private:
    explicit PrtSetup(common::AppState &st);
    void Form_Load();
    void LoadCaptions();
    void FillPrinterList();

    common::AppState &st;
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsPrt;
    bool m_accepting = false;
};

} // namespace shell
