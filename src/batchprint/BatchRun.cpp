#include "batchprint/BatchRun.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "platform/PrinterObject.h"
#include "printing/PrintComponent.h"
#include "printing/RunSteps.h"
#include "printing/SerialEngine.h"
#include "sets/MarkerFile.h"
#include "sets/SetFiles.h"
#include "sets/SetSnapshot.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <limits>

namespace batchprint {

using common::LangMsg;
using common::RecordFile;

namespace {

// A list entry holds the path from its seventh character on.
QString entryPath(const QString &entry) { return entry.mid(6); }

// Counts of damaged or absurd sets stop at the largest number rather than wrap.
qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<qint64>::max() : r;
}

qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 r = 0;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<qint64>::max() : r;
}

// What is said of a set whose files would not open: words of its own, or a program that has no
// file left to open it with, which is no fault of the set, or a set that cannot be opened.
QString openFailureText(common::AppState &st, const common::PelkError &e, const QString &idxPath)
{
    if (e.isPlain())
        return e.description();
    if (e.number() == common::ErrTooManyFiles)
        return common::errorBoxText(common::PelkError(e.number(), e.description() + QStringLiteral(": ") + idxPath));
    return LangMsg(st, 90) + QLatin1Char(' ') + idxPath;
}

// What is said of set files opened that could not be read: words of their own, or a set that cannot
// be read.
QString readFailureText(common::AppState &st, const common::PelkError &e, const QString &idxPath)
{
    return e.isPlain() ? e.description() : LangMsg(st, 90) + QLatin1Char(' ') + idxPath;
}

// The file names of the list's sets, each once, a long list cut short.
QString setNames(const QStringList &paths)
{
    constexpr qsizetype kNamed = 10;
    QStringList names;
    QSet<QString> seen;
    for (const QString &path : paths) {
        QString name = QFileInfo(path).fileName();
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(std::move(name));
        }
    }
    if (names.isEmpty())
        return QStringLiteral("none");
    if (names.size() <= kNamed)
        return names.join(QStringLiteral(", "));
    return names.first(kNamed).join(QStringLiteral(", ")) +
           QStringLiteral(" and %1 more").arg(names.size() - kNamed);
}

} // namespace

std::unique_ptr<sets::SetSnapshot> openSetToRead(common::AppState &st, const QString &idxPath, QChar letter,
                                                 int number, QString &missing)
{
    sets::MarkerFileOf marker;
    std::unique_ptr<sets::SetSnapshot> set;
    try {
        // Label entry here holding the set is no other program.
        set = sets::SetSnapshot::open(idxPath, marker, sets::labelEntryHoldsSet(st, idxPath));
    } catch (const common::PelkError &e) {
        missing = openFailureText(st, e, idxPath);
        return nullptr;
    }
    if (!set) {
        missing = marker.missingText(LangMsg(st, number) + QLatin1Char(' ') + idxPath.left(idxPath.size() - 3) +
                                     letter + idxPath.right(2));
        return nullptr;
    }
    common::ShowNotice(st, set->notice());
    return set;
}

BatchRun::BatchRun(common::AppState &st, BatchHost &host, common::db::Recordset &rsProd,
                   common::db::Recordset &rsStyle, std::unique_ptr<BatchSteps> steps)
    : st(st), host(host), rsProd(rsProd), rsStyle(rsStyle), m_steps(std::move(steps)), m_printers(st)
{
}

BatchRun::~BatchRun() = default;

platform::PrinterInfo BatchRun::printer() const
{
    return m_printer ? *m_printer : st.printers().currentPrinterInfo();
}

platform::PrinterObject &BatchRun::printerObject() { return m_printers.printerObject(printer().deviceName); }

int BatchRun::pageHeightAsMade()
{
    printerObject();
    return m_printers.pageHeightAsMade();
}

std::pair<int, int> BatchRun::textHeightsAsMade()
{
    printerObject();
    return m_printers.textHeightsAsMade();
}

printing::PrintComponent &BatchRun::printComponent() { return m_printers.printComponent(); }

std::optional<RunEnd> BatchRun::readSet(const QString &path, QChar markerLetter, RunEnd failure, SetInHand &set)
{
    set.IdxPath = path;
    QString missing;
    set.files = openSetToRead(st, path, markerLetter, 91, missing);
    if (!set.files) {
        st.ui.messageBox(missing);
        return failure;
    }
    set.MrkPath = set.files->markerPath();
    try {
        set.HdrRecord = set.files->headerRecord();
        set.SetHdr = common::SetHeader::decode(set.HdrRecord);
        set.MarkerCount = set.files->markerCount();
    } catch (const common::PelkError &) {
        set.SetHdr.SetLines = 0;
    }
    // A header that no marker of the screen could hold is refused before anything is read.
    if (set.SetHdr.SetLines < 1 || set.SetHdr.SetLines > sets::kMaxSetLines) {
        st.ui.messageBox(LangMsg(st, 90) + QLatin1Char(' ') + path);
        return failure;
    }
    return lookUpStock(set, failure);
}

std::optional<RunEnd> BatchRun::lookUpStock(SetInHand &set, RunEnd failure)
{
    const std::optional<QString> missing = stockMissing(set);
    if (!missing)
        return std::nullopt;
    st.ui.messageBox(*missing);
    return failure;
}

std::optional<QString> BatchRun::stockMissing(SetInHand &set)
{
    // A seek reads its table again, so that a row deleted meanwhile is not found; choosing the
    // index again would read it once more for nothing.
    if (rsProd.index() != QLatin1String("ProdIdx"))
        rsProd.setIndex(QStringLiteral("ProdIdx"));
    rsProd.Seek(QStringLiteral("="), set.SetHdr.SetProd);
    if (rsProd.NoMatch())
        return LangMsg(st, 89);
    set.prod = printing::readStockRow(rsProd);
    if (rsStyle.index() != QLatin1String("StyleIdx"))
        rsStyle.setIndex(QStringLiteral("StyleIdx"));
    rsStyle.Seek(QStringLiteral("="), set.SetHdr.SetPoint);
    if (rsStyle.NoMatch())
        return LangMsg(st, 93);
    set.PointSiz = rsStyle.value(QStringLiteral("PointSiz")).toFloat();
    set.LinPinch = static_cast<qint16>(rsStyle.value(QStringLiteral("LinPinch")).toInt());
    return std::nullopt;
}

void BatchRun::takeSet(const SetInHand &set)
{
    m_files = set.files;
    IdxPath = set.IdxPath;
    MrkPath = set.MrkPath;
    SetHdr = set.SetHdr;
    MarkerCount = set.MarkerCount;
    prod = set.prod;
    PointSiz = set.PointSiz;
    LinPinch = set.LinPinch;
}

namespace {

// Where the pending row stands, as the print loop reads it.
struct RowPlace {
    explicit RowPlace(const RunState &s)
        : TopPos(s.TopPos), iY(s.iY), linsize(s.linsize), FirstLine(s.FirstLine), LastLine(s.LastLine)
    {
    }
    void restore(RunState &s) const
    {
        s.TopPos = TopPos;
        s.iY = iY;
        s.linsize = linsize;
        s.FirstLine = FirstLine;
        s.LastLine = LastLine;
    }
    qint32 TopPos, iY;
    qint16 linsize;
    int FirstLine, LastLine;
};

// One marker's lines as the run prints them; nothing for a dead entry. A marker whose lines
// are not in the marker file raises PelkError.
std::optional<printing::StoredMarker> readMarker(printing::MarkerReader &reader, qint64 k, bool sideways)
{
    if (reader.index(k).MrkFirst == 0)
        return std::nullopt;
    printing::StoredMarker m = reader.read(k);
    m.lines = printing::LoadMarkerLines(m.lines, sideways);
    return m;
}

} // namespace

bool BatchRun::CountLabels(const QStringList &paths)
{
    m_counted.clear();
    m_counted.reserve(static_cast<size_t>(paths.size()));
    s.RunTotal = 0;
    for (size_t j = 0; j < s.SlotTotal.size(); ++j)
        s.SlotTotal[j] = st.PrinterNames[j].isEmpty() ? -1 : 0;
    s.GrpLabels = 0;
    s.PrevProd = 0;
    const qint64 setCopies = std::max<qint64>(s.SetCopies, 0);
    for (const QString &path : paths) {
        SetInHand set;
        if (readSet(path, QLatin1Char('M'), RunEnd::CountStop, set))
            return false;
        takeSet(set);
        if (s.PrevProd != 0 && s.PrevProd != SetHdr.SetProd)
            StoreSlotTotal();
        s.PrevProd = SetHdr.SetProd;
        try {
            printing::MarkerReader reader(m_files->index(), m_files->markers(), SetHdr.SetLines);
            for (qint64 k = 1; k <= MarkerCount; ++k) {
                const auto marker = readMarker(reader, k, false);
                if (!marker)
                    continue;
                s.GrpLabels = saturatedSum(s.GrpLabels, saturatedProduct(labelsOf(*marker, s.VarCopies), setCopies));
            }
        } catch (const common::PelkError &e) {
            st.ui.messageBox(readFailureText(st, e, IdxPath));
            return false;
        }
        // The print opens the very files counted again, so that it prints the state counted; only
        // the set in hand is held open, whatever the list's length.
        set.files->close();
        m_counted.push_back({std::move(set.files), std::move(set.IdxPath), std::move(set.HdrRecord)});
    }
    StoreSlotTotal();
    return true;
}

void BatchRun::StoreSlotTotal()
{
    int slot = 0;
    for (int j = 1; j <= 10; ++j)
        if (st.PrinterCodes[static_cast<size_t>(j)] == s.PrevProd) {
            slot = j;
            break;
        }
    s.SlotTotal[static_cast<size_t>(slot)] = s.GrpLabels;
    s.RunTotal = saturatedSum(s.RunTotal, s.GrpLabels);
    s.GrpLabels = 0;
}

QString BatchRun::confirmationText()
{
    QString text = LangMsg(st, 239);
    if (s.SlotTotal[0] != 0)
        text += QStringLiteral(" - ") + LangMsg(st, 603) + QStringLiteral(" = ") + QString::number(s.SlotTotal[0]);
    // Every slot that prints is shown, also after a slot without a printer.
    for (size_t j = 1; j <= 10; ++j) {
        if (s.SlotTotal[j] <= 0)
            continue;
        text += QStringLiteral(" - ") + LangMsg(st, 602) + QString::number(j) + QStringLiteral(" = ") +
                QString::number(s.SlotTotal[j]);
    }
    return text;
}

RunEnd BatchRun::PrintList(const QStringList &entries, const RunOptions &opts)
{
    if (entries.isEmpty()) {
        st.ui.messageBox(LangMsg(st, 354));
        return RunEnd::EmptyList;
    }
    options = opts;
    s.AlignDone = false;
    s.PrtCancel = false;
    s.SetCopies = common::wholeNumberOf<qint16>(options.txtCopy);
    s.VarCopies = common::wholeNumberOf<qint16>(options.txtVar);
    QStringList paths;
    for (const QString &e : entries)
        paths.append(entryPath(e));
    // What the count learnt of the sets stays to the end of the print, and no longer.
    const auto release = qScopeGuard([this] {
        m_counted.clear();
        m_files.reset();
    });

    bool counted = false;
    {
        host.showWait(true);
        const auto countOver = qScopeGuard([this] { host.showWait(false); });
        counted = CountLabels(paths);
    }
    if (!counted)
        return RunEnd::CountStop;

    // Against the stock of the last set counted.
    if (printing::adjustmentTwips(options.txtTop) > prod.LabHt) {
        st.ui.messageBox(LangMsg(st, 469));
        return RunEnd::TopRefused;
    }
    if (printing::adjustmentTwips(options.txtLeft) > prod.LabWdth) {
        st.ui.messageBox(LangMsg(st, 470));
        return RunEnd::LeftRefused;
    }
    // A run with no labels says so, or it could not be told from a lost click.
    if (s.RunTotal <= 0) {
        st.ui.messageBox(QStringLiteral("0 ") + LangMsg(st, 236));
        return RunEnd::NothingToPrint;
    }

    if (s.AlignMode) {
        // The alignment test prints one product only.
        for (size_t j = 0; j <= 10; ++j)
            if (s.SlotTotal[j] > s.AlignCount)
                s.SlotTotal[j] = s.AlignCount;
    } else {
        st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(confirmationText(), common::MsgButtons::OKCancel));
        if (st.MsgAnswer != common::vbOK)
            return RunEnd::NotConfirmed;
    }
    return printPhase();
}

RunEnd BatchRun::printPhase()
{
    try {
        return printSets();
    } catch (...) {
        // An error that ends the run, a database read failing for one, throws the open document
        // away on its own printer as every other error end does; the error goes on to be shown.
        errorEnd(RunEnd::Quiet);
        s.LabsDone = 0;
        host.clearProgress();
        throw;
    }
}

RunEnd BatchRun::printSets()
{
    s.RunStarted = true;
    s.PrtDone = false;
    // A printer error of an earlier run does not stop this one before it starts.
    s.PrtError = false;
    s.PrtWords.clear();
    s.FontRefused = 0;
    host.showProgress(0, s.RunTotal);
    host.letEventsRun();
    s.LabsDone = 0;
    s.LabsDrawn = 0;
    s.LabNo1 = 0;
    s.PrevProd = 0;
    s.CurSlot = 0;
    s.FlushRow = false;
    m_docOpen = false;
    m_placedBy.clear();

    // Each set prints as it was counted, from the files then opened, unless it has been changed
    // since: then the run stops before it. Its stock is looked up again, as it always was.
    for (size_t i = 0; i < m_counted.size(); ++i) {
        SetInHand set = countedSet(m_counted[i]);
        if (std::optional<QString> why = takeUpAgain(set))
            return stopBefore(i, *why);
        if (std::optional<QString> why = stockMissing(set))
            return stopBefore(i, *why);
        const std::optional<RunEnd> end = printSet(set, i);
        set.files->close();
        if (end)
            return *end;
        m_placedBy.push_back(s.LabsDrawn + s.LabNo1);
    }
    if (auto end = flushRow())
        return *end;
    if (m_docOpen)
        m_steps->endDocument(*this);
    m_docOpen = false;
    if (s.PrtError)
        return printerErrorEnd();
    s.PrtDone = true;
    // An alignment test on a list shorter than its form ends as a test: the screen stays.
    if (s.AlignMode) {
        s.LabsDone = 0;
        host.clearProgress();
        return RunEnd::Alignment;
    }
    return RunEnd::Normal;
}

void BatchRun::makeLineBuffers()
{
    // Lines beyond the stock's height still fit, so no set is cut or overruns.
    s.LineCap = std::max(static_cast<int>(prod.LabHt / 135), static_cast<int>(SetHdr.SetLines));
    s.PrtLine = QStringList(s.LineCap);
    s.OrigLine = QStringList(s.LineCap);
    s.BaseLine = QStringList(s.LineCap);
    s.SerShift = QStringList(s.LineCap * 3);
}

std::optional<RunEnd> BatchRun::flushRow()
{
    if (CurAcross == 1 || s.LabNo1 <= 0)
        return std::nullopt;
    for (QString &line : s.PrtLine)
        line.clear();
    s.FlushRow = true;
    auto end = callPrintLoop();
    s.FlushRow = false;
    return end;
}

BatchRun::SetInHand BatchRun::countedSet(const CountedSet &counted) const
{
    SetInHand set;
    set.files = counted.files;
    set.IdxPath = counted.IdxPath;
    set.MrkPath = counted.files->markerPath();
    // Decoded once already, by the count.
    set.SetHdr = common::SetHeader::decode(counted.HdrRecord);
    set.MarkerCount = counted.files->markerCount();
    return set;
}

std::optional<QString> BatchRun::takeUpAgain(SetInHand &set)
{
    const QString &path = set.IdxPath;
    sets::SetSnapshot::Standing standing;
    try {
        standing = set.files->reopen();
    } catch (const common::PelkError &e) {
        return openFailureText(st, e, path);
    }
    switch (standing) {
    case sets::SetSnapshot::Standing::AsOpened:
        return std::nullopt;
    case sets::SetSnapshot::Standing::MarkerGone:
        return LangMsg(st, 91) + QLatin1Char(' ') + path.left(path.size() - 3) + QLatin1Char('m') + path.right(2);
    case sets::SetSnapshot::Standing::IndexGone:
        return LangMsg(st, 90) + QLatin1Char(' ') + path;
    case sets::SetSnapshot::Standing::Changed:
        break;
    }
    return QStringLiteral("The set %1 was changed by another window or program after its labels were counted. The run "
                          "stopped before printing it: print it again to print it as it now stands.")
        .arg(QFileInfo(path).fileName());
}

RunEnd BatchRun::stopBefore(size_t next, const QString &why, RunEnd end)
{
    // The sets of the product group in hand are in the document in hand.
    size_t inHand = m_docOpen ? std::min(m_groupFirst, next) : next;
    const auto sayWhich = [&](size_t firstNotPrinted) {
        QStringList printed, notPrinted;
        for (size_t i = 0; i < m_counted.size(); ++i)
            (i < firstNotPrinted ? printed : notPrinted).append(m_counted[i].IdxPath);
        return why + QStringLiteral("\n\nPrinted: ") + setNames(printed) + QStringLiteral("\nNot printed: ") +
               setNames(notPrinted);
    };
    // What the sets before it put in the document in hand reaches its printer, as their groups
    // ended before it did: the pending row first.
    if (m_docOpen) {
        if (CurAcross != 1 && s.LabNo1 > 0) {
            for (QString &line : s.PrtLine)
                line.clear();
            s.FlushRow = true;
            m_steps->printLabels(*this);
            s.FlushRow = false;
        }
        if (!s.PrtError)
            m_steps->endDocument(*this);
        if (s.PrtError) {
            // Those whose labels all went out in documents the printer accepted printed all the same.
            while (inHand < next && m_placedBy[inHand] <= s.LabsAccepted)
                ++inHand;
            return printerErrorEnd(sayWhich(inHand));
        }
        m_docOpen = false;
    }
    s.PrtDone = true;
    st.ui.messageBox(sayWhich(next));
    return end;
}

RunEnd BatchRun::fontRefusedEnd(size_t next)
{
    // A refusal as a job was made leaves no job in hand: the one before it had gone to the printer.
    if (!s.PrtJob)
        m_docOpen = false;
    return stopBefore(next, QStringLiteral("Font error = ") + QString::number(s.FontRefused), RunEnd::SetupFailed);
}

qint64 BatchRun::labelsOf(const printing::StoredMarker &marker, qint64 copiesPer) const
{
    const printing::SerialGroups groups = sets::serialGroups(marker.rec);
    const printing::SerialScan scan = printing::FindSerialFields(marker.lines, options.placeholders, groups);
    const qint64 copies = marker.rec.MrkCopies >= 2 ? marker.rec.MrkCopies : std::max<qint64>(copiesPer, 0);
    return saturatedProduct(printing::markerLabels(scan, groups), copies);
}

qint64 BatchRun::firstLabel(printing::MarkerReader &reader, const SetInHand &set, qint64 copiesPer,
                            std::optional<printing::StoredMarker> &marker)
{
    for (qint64 k = 1; k <= set.MarkerCount; ++k) {
        marker = readMarker(reader, k, set.SetHdr.SetLand != 0);
        if (marker && !marker->deleted && labelsOf(*marker, copiesPer) > 0)
            return k;
    }
    marker.reset();
    return 0;
}

RunEnd BatchRun::readFailed(const common::PelkError &e, const QString &idxPath)
{
    st.ui.messageBox(readFailureText(st, e, idxPath));
    return errorEnd(RunEnd::SetMissing);
}

std::optional<RunEnd> BatchRun::printSet(const SetInHand &set, size_t index)
{
    host.showFont(set.SetHdr.SetFont.leftJustified(20, QLatin1Char(' '), true));
    if (s.PrtError)
        return errorEnd(RunEnd::Quiet);
    const bool newProduct = set.SetHdr.SetProd != s.PrevProd;
    // A set with no label to print changes nothing, wherever it stands: nothing of it is set up, no
    // group begins or ends for it, and the row and the document of the sets before it go on for the
    // set after it. One that cannot be read that far stops the run before it. The print goes on
    // from the marker found, with the same reader, so that the set is read once.
    printing::MarkerReader reader(set.files->index(), set.files->markers(), set.SetHdr.SetLines);
    std::optional<printing::StoredMarker> first;
    qint64 firstAt = 0;
    try {
        // A group's set-up gives a marker without copies of its own txtVar copies.
        firstAt = firstLabel(reader, set, newProduct ? s.VarCopies : s.CopiesPer, first);
    } catch (const common::PelkError &e) {
        return stopBefore(index, readFailureText(st, e, set.IdxPath));
    }
    if (firstAt == 0)
        return std::nullopt;
    // A later set whose font the job refuses leaves the pending row to be printed as the set in
    // hand left it, in the look the steps kept of that set.
    const RowPlace rowBefore(s);
    if (newProduct && s.PrevProd != 0) {
        // The previous group ends on its own printer, with its own stock, layout and lines,
        // before anything of the new set is taken.
        if (auto end = flushRow())
            return end;
        m_steps->endDocument(*this);
        m_docOpen = false;
        if (s.PrtError)
            return printerErrorEnd();
    } else if (s.PrevProd != 0 && (set.SetHdr.SetLand != 0) != (SetHdr.SetLand != 0)) {
        // A row holds labels of one orientation only.
        if (auto end = flushRow())
            return end;
    }
    takeSet(set);
    if (newProduct) {
        s.CurSlot = 0;
        for (int j = 1; j <= 10; ++j)
            if (st.PrinterCodes[static_cast<size_t>(j)] == SetHdr.SetProd) {
                s.CurSlot = static_cast<qint16>(j);
                break;
            }
        s.SlotDone = 0;
        qint16 index = -1;
        common::FindPrinterIndex(st, SetHdr.SetProd, index);
        const auto chosen = common::InstalledPrinterAt(st, index);
        if (!chosen) {
            const QString missing = common::NotInstalledName(common::PrinterNameFor(st, SetHdr.SetProd));
            return printerErrorEnd(
                QStringLiteral("Product %1 prints on %2.").arg(QString::number(SetHdr.SetProd), missing));
        }
        // The program's current printer stays the one the other windows chose and show.
        m_printer = *chosen;
        host.letEventsRun();
    }
    m_steps->kindAndPath(*this);
    s.linsize = LinPinch;
    m_steps->topOffset(*this);
    CurAcross = std::max<qint16>(prod.LabAcross, 1);
    makeLineBuffers();
    // A pending row flushed before any marker of the set prints still takes the set's lines.
    s.FirstLine = 0;
    s.LastLine = SetHdr.SetLines - 1;
    if (newProduct) {
        s.RowBuf.assign(static_cast<size_t>(CurAcross), QStringList(s.LineCap));
        s.RowLook.assign(static_cast<size_t>(CurAcross), nullptr);
        s.iY = s.TopPos;
        s.FeedDue = RunState::Feed::None;
        s.LabsAccepted = -1;
        m_docOpen = true;
        m_groupFirst = index;
        if (!m_steps->setUpGroup(*this))
            return s.FontRefused ? fontRefusedEnd(index) : errorEnd(RunEnd::SetupFailed);
    }
    s.PrevProd = SetHdr.SetProd;
    if (!m_steps->setUpSet(*this)) {
        if (s.PrtError)
            return printerErrorEnd();
        if (!s.FontRefused)
            return errorEnd(RunEnd::SetupFailed);
        if (!newProduct)
            rowBefore.restore(s);
        return fontRefusedEnd(index);
    }
    s.BlnkSpc = s.RowGap;

    try {
        const bool sideways = SetHdr.SetLand != 0;
        for (qint16 copy = 0; copy < s.SetCopies; ++copy)
            for (qint64 k = copy == 0 ? firstAt : 1; k <= MarkerCount; ++k)
                if (auto end =
                        printMarker(copy == 0 && k == firstAt ? std::move(first) : readMarker(reader, k, sideways)))
                    return end;
    } catch (const common::PelkError &e) {
        // The files counted could not be read again, or a marker kept being altered.
        return readFailed(e, IdxPath);
    }
    return std::nullopt;
}

std::optional<RunEnd> BatchRun::printMarker(const std::optional<printing::StoredMarker> &marker)
{
    if (!marker)
        return std::nullopt;
    // Left out: the feed after the label before it waits for a label to come.
    if (marker->deleted)
        return std::nullopt;
    s.FirstLine = 0;
    s.LastLine = SetHdr.SetLines - 1;
    for (int i = 0; i < s.LineCap; ++i)
        s.PrtLine[i] = marker->lines.value(i);
    s.OrigLine = s.PrtLine;
    s.LabCopies = marker->rec.MrkCopies >= 2 ? marker->rec.MrkCopies : s.CopiesPer;

    const printing::SerialGroups groups = sets::serialGroups(marker->rec);
    const printing::SerialScan scan = printing::FindSerialFields(marker->lines, options.placeholders, groups);
    if (scan.LevelsUsed == 0) {
        if (s.PrtCancel)
            return errorEnd(RunEnd::Cancelled);
        if (auto end = callPrintLoop())
            return end;
    } else {
        std::optional<RunEnd> stopped;
        printing::LevelLoops(
            marker->lines, scan, groups, false, [this] { return s.PrtCancel; },
            [&](const QStringList &lines) {
                for (int i = 0; i < s.LineCap; ++i)
                    s.PrtLine[i] = lines.value(i);
                stopped = callPrintLoop();
                return !stopped;
            });
        if (stopped)
            return stopped;
    }
    if (s.PrtCancel)
        return errorEnd(RunEnd::Cancelled);
    return std::nullopt;
}

std::optional<RunEnd> BatchRun::callPrintLoop()
{
    m_steps->printLabels(*this);
    if (s.AlignDone) {
        if (m_docOpen)
            m_steps->endDocument(*this);
        m_docOpen = false;
        // A test whose document the printer refused printed nothing.
        if (s.PrtError)
            return printerErrorEnd();
        s.LabsDone = 0;
        host.clearProgress();
        host.letEventsRun();
        return RunEnd::Alignment;
    }
    if (s.PrtError)
        return printerErrorEnd();
    return std::nullopt;
}

void BatchRun::PlaceAcross(int column)
{
    if (column < 1 || column > static_cast<int>(s.RowBuf.size()))
        return;
    QStringList &cells = s.RowBuf[static_cast<size_t>(column - 1)];
    // The cell takes every line of its label, whatever the set that began the row holds.
    if (cells.size() < SetHdr.SetLines)
        cells.resize(SetHdr.SetLines);
    for (int i = 0; i < SetHdr.SetLines; ++i)
        cells[i] = s.PrtLine.value(i);
}

bool BatchRun::labelCounted()
{
    ++s.LabsDone;
    host.showProgress(s.LabsDone, s.RunTotal);
    host.letEventsRun();
    if (s.AlignMode && s.LabsDone == s.AlignCount) {
        s.AlignDone = true;
        s.PrtDone = true;
        return true;
    }
    return false;
}

RunEnd BatchRun::errorEnd(RunEnd end)
{
    // Nothing of a run that stops early reaches the printer.
    if (m_docOpen)
        m_steps->discardDocument(*this);
    m_docOpen = false;
    // The document went unprinted, so an alignment test that ends here leaves nothing to skip.
    s.LabsDrawn = 0;
    s.PrtDone = true;
    return end;
}

RunEnd BatchRun::printerErrorEnd(const QString &why)
{
    errorEnd(RunEnd::PrinterError);
    // The printer's words first, then what the run has to say of its own.
    QString detail;
    if (!s.PrtWords.isEmpty()) {
        const QString device = printer().deviceName;
        detail = s.PrtWords.contains(device) ? s.PrtWords : device + QStringLiteral(": ") + s.PrtWords;
    }
    if (!why.isEmpty())
        detail = detail.isEmpty() ? why : detail + QStringLiteral("\n\n") + why;
    const QString text = detail.isEmpty() ? LangMsg(st, 244) : LangMsg(st, 244) + QStringLiteral("\n\n") + detail;
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(text, common::MsgButtons::OK, common::MsgIcon::Critical));
    s.LabsDone = 0;
    host.clearProgress();
    host.letEventsRun();
    return RunEnd::PrinterError;
}

} // namespace batchprint
