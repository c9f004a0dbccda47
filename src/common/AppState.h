#pragma once

#include "common/FileLock.h"
#include "common/MessageTable.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "common/UiServices.h"
#include "common/WorkWindows.h"
#include "platform/Printers.h"

#include <QString>
#include <functional>
#include <array>
#include <memory>

namespace printing {
struct LabelPrintState;
class LabelDesignProgram;
class PrintComponent;
} // namespace printing
namespace platform {
class PrinterObject;
}
namespace import {
class SpreadsheetReader;
}

namespace common {

// The program-wide state that every window reads and writes, under the names the windows
// use. main() makes one; tests make their own in a temporary program folder.
struct AppState {
    explicit AppState(UiServices &uiServices) : ui(uiServices) {}
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    UiServices &ui;

    // The installed printers and the program's current printer; tests put a fake in.
    platform::PrinterSystem &printers() { return *m_printers; }
    void setPrinterSystem(std::unique_ptr<platform::PrinterSystem> p) { m_printers = std::move(p); }

    // The work windows, loaded and shown by name.
    WorkWindows windows;

    // 0 not logged in, 1 top, 2 middle, 3 bottom.
    quint8 AccessLevel = 0;

    // Printer slot table: slot 0 the default label printer, slots 1 to 10 a product code and
    // the printer assigned to it (-1 and "" when empty).
    std::array<QString, 11> PrinterNames;
    std::array<qint16, 11> PrinterCodes{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The printer current at the last load of the slot table, and its position (-1 not
    // installed, 0 when the printers could not be read).
    QString WinPrinterName;
    qint16 WinPrinterIndex = -1;

    // Folders. AppDir ends with the separator.
    QString AppDir;
    QString CfgDataDir;
    QString CurDataDir;

    QString CurSetName;
    qint16 SetFileStamp = 0;
    qint16 UserPaperSize = 0;
    qint16 ExistingSet = 0;    // -1 true, 0 false
    qint16 ReloadCaptions = 0; // -1 true, 0 false
    quint8 SideEntryActive = 0; // 0: the standard label entry window

    // Caption words of the copies and serial summaries.
    QString CapCopies;
    QString CapMarkers;
    QString CapFrm;
    QString CapTo;
    QString CapInc;
    QString CapLev;

    // The message table (file 5) and the results of the last lookup.
    LanguageFile Lang;
    QString MsgText;
    qint16 MsgStatus = 0;
    qint16 MsgAnswer = 0;

private:
    std::unique_ptr<platform::PrinterSystem> m_printers = std::make_unique<platform::CupsPrinterSystem>();
public:
    // The open set
    SetHeader SetHdr;
    MarkerIndexRecord MrkIdx;
    MarkerLineRecord MrkLine;
    qint16 LabLines = 0; // SetLines, doubled for a double-sided set
    qint16 LineWdth = kLineWidth;
    QString IdxPath;
    QString MrkPath;
    qint32 CurMrk = 0;
    // The number of an error just shown for the open set while its markers are shown again
    // straight after: showing them says no more of it. 0 when none.
    int FailureShown = 0;
    qint32 MrkCount = 0;
    qint32 MrkTotal = 0;
    qint32 FirstRec = 0;
    qint16 CurLine = 0;    // the grid line of label entry that last had the focus
    qint16 CurAcross = 1;  // labels across the open set's stock
    qint16 CurHorzRep = 0; // twips from one label across to the next
    RecordFile SetIdxFile; // file 1: the set index file, 38-byte records
    RecordFile SetMrkFile; // file 2: the set marker file, LineWdth + 2-byte records
    FileLock SetLock;      // held with the open set, so that no other program changes it
    // Label entry takes the open set over; set by the program at start.
    std::function<void(const LabelEntryHandOver &)> OpenLabelEntry;
    // The whole-set sort, run by the Open Set chooser in Sort mode on the set its label
    // lblCurSet shows; true when the set was sorted. Set by the program at start.
    std::function<bool(QWidget &chooser)> SortSet;
    // Opens the serialisation dialog for the marker in label entry's grid (NoSer fields of the
    // given types; RecProc is label entry's entry mode); null when none opened, and label entry
    // then stores the marker itself. Set by the program at start.
    std::function<QWidget *(qint16 NoSer, const std::array<qint16, 3> &SerType, int RecProc)> SetSer;
    // The printer object the print runs draw on for a queue; null draws through CUPS.
    // Tests and measurements put their own in.
    std::function<std::shared_ptr<platform::PrinterObject>(const QString &queue)> PrinterObjectFor;
    // The printing component the print-job runs take printers from; null takes the one over
    // CUPS. Tests put their own in.
    std::function<std::shared_ptr<printing::PrintComponent>()> PrintComponentFor;
    // The label printing dialog's state between its showings; made by the dialog.
    std::shared_ptr<printing::LabelPrintState> LabelPrint;
    // The outside label-design program; empty means the one installed now. Tests put a fake in.
    std::shared_ptr<printing::LabelDesignProgram> LabelDesign;
    // -1 once template editing or a label-design run has started the label-design program;
    // the label printing dialog clears it when it opens.
    qint16 BtwStarted = 0;
    // The clock of the waits that let window events run; tests put their own in.
    std::function<qint64()> Clock;
    // Reads a workbook for the import windows; empty reads it with the program's reader.
    // Tests put their own in to count the readings.
    std::function<std::unique_ptr<import::SpreadsheetReader>(const QString &path, const std::function<void()> &progress)>
        OpenWorkbook;
};

} // namespace common
