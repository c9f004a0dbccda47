#pragma once

#include "common/SetRecords.h"
#include "platform/Printers.h"
#include "printing/PageSetup.h"
#include "printing/PrintComponent.h"
#include "sets/SerialFields.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace common {
struct AppState;
class PelkError;
class RecordFile;
namespace db {
class Recordset;
}
} // namespace common
namespace platform {
class PrinterObject;
}
namespace printing {
class MarkerReader;
struct StoredMarker;
}
namespace sets {
class SetSnapshot;
}

namespace batchprint {

class BatchRun;
struct LabelLook;

// Where the run meets the printer: the set-up per set and per change of product, and the
// print loop. BatchRun::PrintList calls, for every set with a label to print, kindAndPath (right
// after the set's printer is chosen), topOffset, setUpGroup (only at a change of product), setUpSet, and
// then printLabels once for every marker-copy group (every label of a marker, or one step of
// its serial levels), plus once with FlushRow set for a pending row at the end of a product
// group and at the end of the list. endDocument closes a product group's document,
// discardDocument throws an unfinished one away (Cancel and every error end).
// makeBatchSteps gives the steps the screen uses.
class BatchSteps {
public:
    virtual ~BatchSteps() = default;

    // PrtKind and PrtPath of the run's printer.
    virtual void kindAndPath(BatchRun &run) = 0;
    // TopPos of the set; the product and point-code rows are found. Within a product group the
    // print position moves with it, so that the set goes on with the rows of the set before it
    // at its own place within each label.
    virtual void topOffset(BatchRun &run) = 0;
    // Page, paper, orientation, print job and font for a new product group, after the
    // previous group's document has ended; shows the printer's name. False for a failure
    // that ends the run (the set-up has shown its message, but for a font the print job refused:
    // RunState::FontRefused, which the run shows); any other error leaves PrtError set and the
    // set prints all the same.
    virtual bool setUpGroup(BatchRun &run) = 0;
    // Every set after the group's set-up: the set's font and orientation, RowGap, and how its
    // labels print (RunState::RowLook). False for a failure that ends the run: a font refused
    // (RunState::FontRefused; on the job in hand before anything of the set is taken), or the
    // set-up of the document of its own that a set of the other orientation takes failing (as
    // setUpGroup fails), or PrtError set.
    virtual bool setUpSet(BatchRun &run) = 0;
    // The print loop: prints PrtLine LabCopies times, or places it into RowBuf; with FlushRow
    // the pending row, although it is not full. Calls BatchRun::labelCounted after every
    // label; sets PrtError on a printer error.
    virtual void printLabels(BatchRun &run) = 0;
    // Ends the document of the product group: EndDoc, or the print job released.
    virtual void endDocument(BatchRun &run) = 0;
    // Throws the open document away: KillDoc, or the print job aborted.
    virtual void discardDocument(BatchRun &run) = 0;
};

std::unique_ptr<BatchSteps> makeBatchSteps();

// What the run shows on the screen and asks of it.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    virtual void showWait(bool on) = 0;               // lblWait, while counting
    virtual void showProgress(qint64 done, qint64 total) = 0; // PicProgress and txtCount
    virtual void clearProgress() = 0;
    virtual void showPrinter(const QString &deviceName) = 0; // lblPrinter
    virtual void showFont(const QString &fontName) = 0;      // lblFont
    // Lets window events run (Cancel sets PrtCancel through BatchRun::cancel).
    virtual void letEventsRun() = 0;
};

// The screen's boxes and settings as the run reads them when it starts.
struct RunOptions {
    QString txtCopy = QStringLiteral("1"), txtVar = QStringLiteral("1");
    QString txtTop = QStringLiteral("0"), txtLeft = QStringLiteral("0");
    QString txtCols, txtRows;
    bool bold = false;
    int vertChoice = 0;    // optVert: 0 Top, 1 Bottom, 2 Center
    quint8 underline = 0;  // Dunder
    sets::SerialPlaceholders placeholders;
    QStringList ListTherm1, ListTherm2;
};

// The run state of the screen; it lives as long as the screen, each run setting it again.
// Flags are plain bools.
struct RunState {
    qint16 SetCopies = 0;
    qint16 VarCopies = 0;
    qint32 CopiesPer = 1;
    qint32 LabCopies = 1;
    // Counts are summed in 64 bits: three serial levels can pass 2^31 labels.
    qint64 RunTotal = 0;
    qint64 GrpLabels = 0;
    std::array<qint64, 11> SlotTotal{};
    qint16 PrevProd = 0;
    qint16 CurSlot = 0;
    qint64 SlotDone = 0;
    qint64 LabsDone = 0;
    qint64 LabsDrawn = 0; // labels this run really put on paper
    // LabsDrawn as the printer last accepted a document of the open product group, -1 while it
    // accepted none: on page-offset stock every sheet is a document of its own.
    qint64 LabsAccepted = -1;

    bool RunStarted = false, PrtDone = false, PrtCancel = false;
    bool AlignDone = false, FlushRow = false, PrtError = false;
    QString PrtWords; // what the printer said of the error PrtError stands for, when it said anything
    int FontRefused = 0; // the print job's answer to a set's font that it refused; 0 while none was

    bool AlignMode = false;
    qint64 AlignCount = 0;
    bool SkipArmed = false;

    quint8 PrtKind = 0;
    QString PrtPath = QStringLiteral("9x"); // "9x" printer object, "2k" print job
    qint32 TopPos = 0;
    qint32 RowGap = 0;
    std::unique_ptr<printing::PrintJob> PrtJob;

    // Line buffers: LineCap lines each, RowBuf CurAcross columns of at least LineCap lines.
    int LineCap = 0;
    QStringList PrtLine, OrigLine, BaseLine;
    QStringList SerShift;
    std::vector<QStringList> RowBuf;
    // For each column of the pending row, how the set whose label it holds prints its labels;
    // none for an empty column. Sets of one product share rows, each label printing as its own
    // set prints it.
    std::vector<std::shared_ptr<const LabelLook>> RowLook;
    int FirstLine = 0, LastLine = -1;

    // The print position and the row in hand, handed to the print loop.
    qint32 lMarg = 0;
    // A feed that the last label drawn made due, held until the next label drawn in the document
    // takes it first: a document never ends on a feed, whatever labels the count expected.
    enum class Feed : quint8 { None, Page, Sheet, SheetRow };
    Feed FeedDue = Feed::None;
    qint32 iY = 0;
    qint16 linsize = 0;
    qint32 BlnkSpc = 0;
    qint32 LabNo1 = 0;
};

// How a run ended, and so what the screen does next.
enum class RunEnd {
    EmptyList,     // 354; nothing happened
    CountStop,     // 91, 89, 93 or 90 while counting: the screen unloads
    TopRefused,    // 469: focus in txtTop
    LeftRefused,   // 470: focus in txtLeft
    NothingToPrint, // the count is 0: "0 label(s) will be printed", the screen stays
    NotConfirmed,  // Cancel on the prompt: focus on filSet
    Normal,        // the screen unloads
    SetMissing,    // 91, 89, 93 or 90 while printing: the screen unloads
    Alignment,     // the alignment count is reached: the screen stays, cmdAlgn enabled
    Cancelled,     // the document is discarded, the screen unloads
    PrinterError,  // 244: the screen stays, focus on cmdCancel
    Quiet,         // PrtError still set when a set starts: focus on cmdCancel
    SetupFailed,   // a set-up failure: focus on cmdCancel
};

// The batch print run of the print selection screen (PrintList and its parts), with no
// widgets: it counts, asks, and prints the list's sets through BatchSteps.
class BatchRun {
public:
    BatchRun(common::AppState &st, BatchHost &host, common::db::Recordset &rsProd, common::db::Recordset &rsStyle,
             std::unique_ptr<BatchSteps> steps);
    ~BatchRun();

    // The whole run over the print list's entries ("007 - <path>").
    RunEnd PrintList(const QStringList &entries, const RunOptions &options);

    // The counting pass: false (after its message) when a set cannot be counted.
    bool CountLabels(const QStringList &paths);
    void StoreSlotTotal();
    // The confirmation text of the counted totals.
    QString confirmationText();

    // Services of the print loops.
    void PlaceAcross(int column);
    // Progress after a label: LabsDone, the display, window events; true when an alignment
    // run has reached its count (AlignDone and PrtDone are then set).
    bool labelCounted();
    // Cancel pressed: only asks a printing run to stop.
    void cancel() { s.PrtCancel = true; }
    bool printing() const { return s.RunStarted && !s.PrtDone; }

    common::AppState &st;
    BatchHost &host;
    RunState s;
    RunOptions options;
    // The set in hand and the stock and point code of its product.
    common::SetHeader SetHdr;
    printing::StockRow prod;
    float PointSiz = 0;
    qint16 LinPinch = 0;
    QString IdxPath, MrkPath;
    qint64 MarkerCount = 0;
    // Labels across the stock of the set in hand.
    qint16 CurAcross = 1;
    // The run's printer: chosen when a product group begins, it prints the whole group whatever
    // other windows make current meanwhile, and it is never made the program's current printer.
    // Between runs, the last group's printer, which the alignment's plan reads; before the first
    // group, the program's current printer.
    platform::PrinterInfo printer() const;
    // The printer object of the run's printer, made on first use for each printer.
    platform::PrinterObject &printerObject();
    // The page height of that object before any set-up asked it for another: the page of the
    // queue itself, whatever the groups before left on the object. So too the text heights.
    int pageHeightAsMade();
    std::pair<int, int> textHeightsAsMade();
    printing::PrintComponent &printComponent();

private:
    // A set as read from its files and the database, before the run takes it in hand.
    struct SetInHand {
        // The set's files as opened when it was counted, closed between its count and its print:
        // it prints from them.
        std::shared_ptr<sets::SetSnapshot> files;
        QString IdxPath, MrkPath;
        common::SetHeader SetHdr;
        QByteArray HdrRecord; // SetHdr as the index holds it
        printing::StockRow prod;
        float PointSiz = 0;
        qint16 LinPinch = 0;
        qint64 MarkerCount = 0;
    };
    // A set counted, as kept for its print: its files as opened for the count, closed meanwhile,
    // and its header as read then. The stock is looked up again at the print.
    struct CountedSet {
        std::shared_ptr<sets::SetSnapshot> files;
        QString IdxPath;
        QByteArray HdrRecord;
    };
    // The counted set taken up for its print, its files not yet opened again (takeUpAgain).
    SetInHand countedSet(const CountedSet &counted) const;
    RunEnd printPhase();
    RunEnd printSets();
    // Reads the set's header and seeks its product and point code; `failure` after the
    // message when one is missing.
    std::optional<RunEnd> readSet(const QString &path, QChar markerLetter, RunEnd failure, SetInHand &set);
    // The set's stock and point code from the database, as readSet finds them.
    std::optional<RunEnd> lookUpStock(SetInHand &set, RunEnd failure);
    // The same without a word: what is to be said when one is missing.
    std::optional<QString> stockMissing(SetInHand &set);
    // Opens the set's files counted again; what is to be said when the set's names no longer
    // lead to them, or they cannot be opened.
    std::optional<QString> takeUpAgain(SetInHand &set);
    // The run stops before the list's set `next`, and keeps what the sets before it printed:
    // `end`, after saying why and which sets printed and which did not.
    RunEnd stopBefore(size_t next, const QString &why, RunEnd end = RunEnd::SetMissing);
    // The print job refused the font of the list's set `next`: the run stops there, as stopBefore.
    RunEnd fontRefusedEnd(size_t next);
    void takeSet(const SetInHand &set);
    // Prints the set at `index` in the list, which a stop at it names the sets by.
    std::optional<RunEnd> printSet(const SetInHand &set, size_t index);
    // The labels one pass over a set prints of the marker: its serial values times its copies, or
    // times `copiesPer` when it has none of its own.
    qint64 labelsOf(const printing::StoredMarker &marker, qint64 copiesPer) const;
    // The set's first label to print, read by `reader` from its first marker on: the number of
    // the first marker left in it with copies and serial values, that marker in `marker`; 0 when
    // the set has none. Each marker prints `copiesPer` labels unless it has copies of its own.
    qint64 firstLabel(printing::MarkerReader &reader, const SetInHand &set, qint64 copiesPer,
                      std::optional<printing::StoredMarker> &marker);
    // The end of a run whose set files could not be read again.
    RunEnd readFailed(const common::PelkError &e, const QString &idxPath);
    std::optional<RunEnd> printMarker(const std::optional<printing::StoredMarker> &marker);
    std::optional<RunEnd> callPrintLoop();
    std::optional<RunEnd> flushRow();
    RunEnd errorEnd(RunEnd end);
    // 244, followed by what went wrong when that is known: `why`, or the printer's words.
    RunEnd printerErrorEnd(const QString &why = {});
    void makeLineBuffers();

    common::db::Recordset &rsProd;
    common::db::Recordset &rsStyle;
    std::unique_ptr<BatchSteps> m_steps;
    printing::RunPrinters m_printers;
    std::optional<platform::PrinterInfo> m_printer;
    bool m_docOpen = false;
    // The sets counted, in the list's order, and the one in hand.
    std::vector<CountedSet> m_counted;
    // LabsDrawn with the pending row's labels as each set printed ended, in the list's order.
    std::vector<qint64> m_placedBy;
    // Where the product group in hand began in the list: the sets passed over between its sets
    // are no end of it.
    size_t m_groupFirst = 0;
    std::shared_ptr<sets::SetSnapshot> m_files;
};

// The set's files opened once for reading (sets::SetSnapshot), with the notice of a change cut short
// shown; none when the set cannot be read, and then `missing` holds what is said: message `number`
// and the marker file's name made with the letter given, or the files in question, or what keeps the
// set from being read.
std::unique_ptr<sets::SetSnapshot> openSetToRead(common::AppState &st, const QString &idxPath, QChar letter,
                                                 int number, QString &missing);

} // namespace batchprint
