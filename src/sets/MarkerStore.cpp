#include "sets/MarkerStore.h"

#include "common/Access.h"
#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <limits>
#include <new>

namespace sets {

using common::MarkerIndexRecord;
using common::MarkerLineRecord;
using common::PelkError;
using common::RecordFile;

namespace {

const QString kNoFlags = QStringLiteral("      ");
constexpr char kNoFlagBytes[] = "      ";
// Where MrkFlags lies in an index record.
constexpr int kFlagsOffset = 32;
constexpr qint64 kSelectionChunk = 16384;
constexpr qsizetype kInPlaceSpanBytes = 4096;

// Opens a file of the open set again; a file that has gone is not made afresh.
void reopen(RecordFile &f, const QString &path, int recordLength)
{
    if (!QFileInfo(path).isFile())
        throw PelkError(common::ErrFileNotFound);
    f.open(path, recordLength, RecordFile::Mode::ReadWrite);
}

// Copies 1 and every serial value 0.
void resetIndexFields(MarkerIndexRecord &r)
{
    r.MrkCopies = 1;
    for (qint16 *f : {&r.Ser1Frm, &r.Ser1To, &r.Ser1Inc, &r.Ser1Lev, &r.Ser2Frm, &r.Ser2To, &r.Ser2Inc, &r.Ser2Lev,
                      &r.Ser3Frm, &r.Ser3To, &r.Ser3Inc, &r.Ser3Lev})
        *f = 0;
}

} // namespace

MarkerIndexRecord readMarkerRecord(RecordFile &index, qint64 marker)
{
    QByteArray bytes;
    index.read(marker + common::kHeaderIndexRecords, bytes);
    return MarkerIndexRecord::decode(bytes);
}

qint32 markersInOpenIndex(common::AppState &st)
{
    return checkedMarkerCount(st.SetIdxFile.byteSize(), st.SetIdxFile.path());
}

qint32 markersInOpenIndexOr(common::AppState &st, qint32 otherwise)
{
    try {
        return markersInOpenIndex(st);
    } catch (const PelkError &) {
        return otherwise;
    }
}

MarkerAppender::MarkerAppender(RecordFile &index, RecordFile &markers)
    : m_lines(markers),
      // Index records reach the file only after the lines they point at.
      m_index(index, std::numeric_limits<qint64>::max())
{
}

qint32 MarkerAppender::append(const QByteArray &lineRecords, MarkerIndexRecord &rec)
{
    rec.MrkFirst = static_cast<qint32>(m_lines.nextRecord());
    const qint32 number = static_cast<qint32>(m_index.nextRecord() - common::kHeaderIndexRecords);
    try {
        m_lines.appendRecords(lineRecords);
        m_index.append(rec.encode());
    } catch (const PelkError &) {
        rollbackQuietly();
        throw;
    }
    return number;
}

void MarkerAppender::commit()
{
    try {
        m_lines.flush();
        m_index.flush();
    } catch (const PelkError &) {
        rollbackQuietly();
        throw;
    }
}

void MarkerAppender::rollbackQuietly()
{
    for (common::RecordAppender *a : {&m_index, &m_lines}) {
        try {
            a->rollback();
        } catch (const PelkError &) {
        }
    }
}

MarkerStore::MarkerStore(common::AppState &st, int curAcross, int slotCount, SerialPlaceholders ph)
    : st(st), m_curAcross(qMax(curAcross, 1)), m_ph(ph)
{
    m_display.previews.resize(qMax(slotCount, 0));
}

SummaryWords MarkerStore::words() const { return {st.CapCopies, st.CapFrm, st.CapTo, st.CapInc, st.CapLev}; }

qint32 MarkerStore::numberIn(const QString &label) const { return static_cast<qint32>(numberOfText(label)); }

QByteArray MarkerStore::gridLineRecords() const
{
    QByteArray bytes;
    for (int i = 0; i < st.LabLines; ++i)
        bytes += MarkerLineRecord{common::blankControls(m_display.txtLab.value(i)).trimmed().leftJustified(st.LineWdth, QLatin1Char(' '))}
                     .encode(st.LineWdth + 2);
    return bytes;
}

bool MarkerStore::writeGridLines(qint32 first)
{
    WriteFailed = 0;
    try {
        // One write, so that a marker's lines are all replaced or none.
        st.SetMrkFile.writeMany(first, gridLineRecords());
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        WriteFailed = -1;
        return false;
    }
    return true;
}

void MarkerStore::UpdteLab()
{
    if (writeGridLines(st.MrkIdx.MrkFirst))
        m_display.txtLab = QStringList(st.LabLines > 0 ? st.LabLines : 0, QString());
}

void MarkerStore::ResetIndexFields() { resetIndexFields(st.MrkIdx); }

StoreOutcome MarkerStore::StoreMarker(int &entryMode)
{
    StoreOutcome out;
    // Nothing is written into a set whose markers cannot be numbered.
    try {
        markersInOpenIndex(st);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return out;
    }
    switch (entryMode) {
    case NewMarker: {
        st.MrkIdx.MrkCopies = numberIn(m_display.lblNcopies);
        st.MrkIdx.MrkFlags = kNoFlags; // a new marker is never selected for printing
        WriteFailed = 0;
        try {
            MarkerAppender appender(st.SetIdxFile, st.SetMrkFile);
            appender.append(gridLineRecords(), st.MrkIdx);
            appender.commit();
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            WriteFailed = -1;
            return out;
        }
        // Only a marker on file is counted.
        st.MrkCount += 1;
        st.CurMrk = st.MrkCount;
        qint32 next = st.CurMrk + 1;
        ShowMarker(next, entryMode, st.LabLines);
        out.scroll = std::make_pair(st.MrkCount > 32766 ? 32767 : st.MrkCount + 1, qMin(st.CurMrk, 32767));
        ResetIndexFields();
        out.stored = out.focusFirstLine = true;
        return out;
    }
    case AlterMarker: {
        const qint32 n = numberIn(m_display.lblNxtLab);
        QByteArray oldLines, oldRecord;
        try {
            checkMarkerLines(st.MrkIdx, n, st.LabLines, st.SetMrkFile.recordCount());
            st.SetMrkFile.readMany(st.MrkIdx.MrkFirst, st.LabLines, oldLines);
            st.SetIdxFile.read(static_cast<qint64>(n) + common::kHeaderIndexRecords, oldRecord);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            return out;
        }
        MarkerIndexRecord altered = st.MrkIdx;
        altered.MrkCopies = numberIn(m_display.lblNcopies);
        if (!storeAlteredMarker(n, oldLines, oldRecord, altered))
            return out;
        st.MrkIdx = altered;
        qint32 next = n + 1;
        ShowMarker(next, entryMode, st.LabLines);
        out.stored = out.focusFirstLine = true;
        return out;
    }
    case InsertMarker: {
        const qint32 n = numberIn(m_display.lblNxtLab);
        if (n < 1 || n > st.MrkCount)
            return out;
        MarkerIndexRecord pending = st.MrkIdx;
        pending.MrkCopies = numberIn(m_display.lblNcopies);
        pending.MrkFlags = kNoFlags;
        std::optional<common::RecordAppender> lines;
        WriteFailed = 0;
        try {
            lines.emplace(st.SetMrkFile);
            pending.MrkFirst = static_cast<qint32>(lines->nextRecord());
            lines->appendRecords(gridLineRecords());
            lines->flush();
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            WriteFailed = -1;
            return out;
        }
        // Marker n's record is number n + 5: the new one takes its place.
        const RebuildOutcome rebuilt =
            rebuildIndex({n + common::kHeaderIndexRecords, 0, pending.encode(), {}});
        if (rebuilt == RebuildOutcome::Unchanged) {
            try {
                lines->rollback();
            } catch (const PelkError &) {
            }
            return out;
        }
        st.MrkCount = markersInOpenIndexOr(st, st.MrkCount + 1);
        // The grid holds the marker inserted, stored now: where the next one cannot be shown,
        // it stays, as that marker, and is never inserted a second time.
        st.MrkIdx = pending;
        st.CurMrk = n - 1;
        entryMode = AlterMarker;
        qint32 next = n + 1;
        ShowMarker(next, entryMode, st.LabLines);
        out.stored = true;
        return out;
    }
    default:
        return out;
    }
}

bool MarkerStore::storeAlteredMarker(qint32 n, const QByteArray &oldLines, const QByteArray &oldRecord,
                                     MarkerIndexRecord &rec)
{
    const qint64 recordNo = static_cast<qint64>(n) + common::kHeaderIndexRecords;
    const qint32 own = rec.MrkFirst;
    const QByteArray lines = gridLineRecords();
    const QByteArray record = rec.encode();
    if (lines == oldLines || record == oldRecord) {
        // One of the two writes changes nothing, and each is whole: a crash between them leaves
        // the marker as it was or as it is now.
        if (!writeGridLines(own))
            return false;
        try {
            st.SetIdxFile.write(recordNo, record);
        } catch (const PelkError &e) {
            // The marker keeps its old lines with its old record.
            try {
                st.SetMrkFile.writeMany(own, oldLines);
            } catch (const PelkError &) {
            }
            common::ShowErrorBox(st, e);
            return false;
        }
        return true;
    }

    // Both change, and no order of two writes in place survives a crash between them: the new
    // lines go after the last line record first, and the record takes them in one write. Until
    // then the marker is the old one; from then on the new one.
    WriteFailed = 0;
    qint64 lineRecords = 0;
    try {
        lineRecords = st.SetMrkFile.recordCount();
        st.SetMrkFile.writeMany(lineRecords + 1, lines);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        WriteFailed = -1;
        return false;
    }
    rec.MrkFirst = static_cast<qint32>(lineRecords + 1);
    try {
        st.SetIdxFile.write(recordNo, rec.encode());
    } catch (const PelkError &e) {
        rec.MrkFirst = own;
        try {
            st.SetMrkFile.truncate(lineRecords);
        } catch (const PelkError &) {
        }
        common::ShowErrorBox(st, e);
        return false;
    }
    // Stored. The lines then move back into the marker's own records, so that the file ends as
    // an alter in place leaves it; a step that fails leaves them, whole, where they are.
    try {
        st.SetMrkFile.writeMany(own, lines);
        st.SetIdxFile.write(recordNo, record);
        rec.MrkFirst = own;
        st.SetMrkFile.truncate(lineRecords);
    } catch (const PelkError &) {
    }
    return true;
}

MarkerStore::RebuildOutcome MarkerStore::rebuildIndex(const IndexEdit &edit)
{
    // An index whose markers cannot be numbered is never copied: it may be gigabytes of nothing.
    try {
        markersInOpenIndex(st);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return RebuildOutcome::Unchanged;
    }
    std::optional<PelkError> failure;
    RebuildOutcome outcome = RebuildOutcome::Changed;
    // Label entry's own index, whatever set another window has looked at since it opened.
    const QString idxPath = st.SetIdxFile.path();
    try {
        rebuildIndexFile(st.SetIdxFile, edit);
    } catch (const SwapNotConfirmed &e) {
        failure = e;
    } catch (const PelkError &e) {
        failure = e;
        outcome = RebuildOutcome::Unchanged;
    } catch (const std::bad_alloc &) {
        failure = PelkError(common::ErrOutOfMemory);
        outcome = RebuildOutcome::Unchanged;
    }
    if (failure)
        common::ShowErrorBox(st, *failure);
    // Whatever happened, the slot is opened again on the file now under the set's name.
    try {
        reopen(st.SetIdxFile, idxPath, common::kMarkerIndexLength);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return outcome == RebuildOutcome::Changed ? RebuildOutcome::ChangedNotOpen : outcome;
    }
    return outcome;
}

QString EscapeAmp(const QString &w)
{
    QString out = w;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QString StringReset(const QString &w)
{
    QString out = w;
    out.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return out;
}

void MarkerStore::clearSlot(PreviewSlot &p, int lines)
{
    p.lblLab = QStringList(lines, QString());
    p.lblLabNo.clear();
    p.lblLabCop.clear();
    p.lblLabSer.clear();
}

QStringList MarkerStore::markerLines(qint32 k, MarkerIndexRecord &rec)
{
    rec = readMarkerRecord(st.SetIdxFile, k);
    return linesOf(k, rec);
}

QStringList MarkerStore::linesOf(qint32 k, const MarkerIndexRecord &rec)
{
    if (std::optional<QStringList> lines = linesIfInSet(rec))
        return *std::move(lines);
    throw damagedMarker(k);
}

std::optional<QStringList> MarkerStore::linesIfInSet(const MarkerIndexRecord &rec)
{
    QByteArray bytes;
    // All of a marker's lines in one read; fewer than it has means it points past the file.
    const qint64 got = rec.MrkFirst >= 1 ? st.SetMrkFile.readMany(rec.MrkFirst, st.LabLines, bytes) : 0;
    if (got < st.LabLines)
        return std::nullopt;
    const int length = st.SetMrkFile.recordLength();
    QStringList lines;
    for (int i = 0; i < st.LabLines; ++i)
        lines.append(MarkerLineRecord::decode(bytes.mid(qsizetype(i) * length, length)).Text.trimmed());
    return lines;
}

void MarkerStore::showSlot(PreviewSlot &p, qint32 marker, int lines)
{
    MarkerIndexRecord rec;
    const QStringList text = markerLines(marker, rec);
    p.lblLab.clear();
    for (int i = 0; i < lines; ++i)
        p.lblLab.append(EscapeAmp(text.value(i)));
    p.lblLabNo = QString::number(marker);
    const SlotSummary s = slotSerSummary(rec, CountSerFields(text, m_ph), m_curAcross, words());
    p.lblLabCop = s.lblLabCop;
    p.lblLabSer = s.lblLabSer;
}

bool MarkerStore::composeMarker(qint32 N, int lines, MarkerDisplay &d, MarkerIndexRecord &rec,
                                std::optional<PelkError> &failure)
{
    d.lblDisplaySerVisible = false;
    if (N <= st.MrkCount) {
        try {
            rec = readMarkerRecord(st.SetIdxFile, N);
        } catch (const PelkError &e) {
            failure = failure.value_or(e);
            return false;
        }
        // Lines that could not be read are no grid to alter: the marker is not shown, as when its
        // record cannot be read. Lines outside the set show as an empty grid over the marker's
        // own record, which a store then refuses to write through.
        std::optional<QStringList> text;
        try {
            text = linesIfInSet(rec);
        } catch (const PelkError &e) {
            failure = failure.value_or(e);
            return false;
        }
        if (text) {
            d.txtLab = *std::move(text);
            const GridSummary g = gridSerSummary(rec, CountSerFields(d.txtLab, m_ph), words());
            d.lblNxtCop = g.lblNxtCop;
            d.lblNcopies = g.lblNcopies;
        } else {
            d.txtLab = QStringList(lines, QString());
            failure = failure.value_or(damagedMarker(N));
        }
    } else {
        d.txtLab = QStringList(lines, QString());
        d.lblNxtCop = copiesText(1, words());
        d.lblNcopies = QStringLiteral("1");
        // A new marker starts afresh, whatever record was read last.
        rec = st.MrkIdx;
        resetIndexFields(rec);
        rec.MrkFlags = kNoFlags;
    }
    d.lblNxtLab = QString::number(N);

    // The first preview row shows the markers before N in N's own stock row, each in its
    // column, or the whole row before when N opens a row; each further row the row before.
    const int column = (N - 1) % m_curAcross;
    const int lead = column == 0 ? 0 : m_curAcross - column;
    for (int s = 0; s < static_cast<int>(d.previews.size()); ++s) {
        PreviewSlot &p = d.previews[static_cast<size_t>(s)];
        const qint32 marker = N - 1 - s + lead;
        if (s < lead || marker < 1 || marker > st.MrkCount) {
            clearSlot(p, lines);
            continue;
        }
        try {
            showSlot(p, marker, lines);
        } catch (const PelkError &e) {
            clearSlot(p, lines);
            failure = failure.value_or(e);
        }
    }
    return true;
}

bool MarkerStore::ShowMarker(qint32 &N, int &entryMode, int lines, IfUnread ifUnread)
{
    if (N < 1)
        N = 1;
    std::optional<PelkError> failure;
    // Built aside: label entry moves only once the marker's record was read, so that the marker
    // it shows is always the one its record and number store into.
    MarkerDisplay d = m_display;
    MarkerIndexRecord rec;
    const bool shown = composeMarker(N, lines, d, rec, failure);
    const bool newMarker = !shown && ifUnread == IfUnread::ShowNewMarker;
    if (newMarker) {
        N = st.MrkCount + 1;
        d = m_display;
        composeMarker(N, lines, d, rec, failure);
    }
    if (shown || newMarker) {
        m_display = std::move(d);
        st.MrkIdx = rec;
        entryMode = N <= st.MrkCount ? AlterMarker : NewMarker;
        if (entryMode == AlterMarker)
            st.FirstRec = rec.MrkFirst;
        st.CurMrk = N - 1;
    }
    m_display.lblTotLab = QString::number(st.MrkCount) + QLatin1Char(' ') + st.CapMarkers;
    if (failure && failure->number() != st.FailureShown)
        common::ShowErrorBox(st, *failure);
    return shown;
}

PelkError linesNotCleared(qint32 from, qint32 to, const PelkError &e)
{
    const QString done = from == to ? QStringLiteral("Marker %1 was deleted, but its lines could not be cleared").arg(from)
                                    : QStringLiteral("Markers %1 to %2 were deleted, but their lines could not be cleared")
                                          .arg(from)
                                          .arg(to);
    return PelkError::plain(e.number(), done + QStringLiteral(": ") + common::errorBoxText(e));
}

FailureSaid::FailureSaid(common::AppState &st, int number) : m_st(st), m_before(st.FailureShown)
{
    if (number != 0)
        st.FailureShown = number;
}

FailureSaid::~FailureSaid() { m_st.FailureShown = m_before; }

bool linesInSet(common::AppState &st, const MarkerIndexRecord &rec)
{
    try {
        checkMarkerLines(rec, 0, st.LabLines, st.SetMrkFile.recordCount());
        return true;
    } catch (const PelkError &) {
        return false;
    }
}

bool MarkerStore::levelGate()
{
    return NotQuickSet != -1 || common::CheckAccess(st, common::TopOrMiddle);
}

bool MarkerStore::Delete(int &entryMode)
{
    if (!levelGate())
        return false;
    const qint32 n = numberIn(m_display.lblNxtLab);
    if (n > st.MrkCount || n <= 0)
        return false;
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(common::LangMsg(st, 150) + QLatin1Char(' ') +
                                                            QString::number(n),
                                                        common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    if (st.MsgAnswer != common::vbYes)
        return false;
    try {
        st.MrkIdx = readMarkerRecord(st.SetIdxFile, n);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    if (rebuildIndex({n + common::kHeaderIndexRecords, 1, std::nullopt, {}}) == RebuildOutcome::Unchanged)
        return false;
    // The marker is gone from the index; its lines are dead records from here on. The lines of
    // a damaged record are not written through.
    int notCleared = 0;
    if (linesInSet(st, st.MrkIdx)) {
        QByteArray blank;
        for (int i = 0; i < st.LabLines; ++i)
            blank += MarkerLineRecord{}.encode(st.LineWdth + 2).leftJustified(st.LineWdth + 2, '\0');
        try {
            st.SetMrkFile.writeMany(st.MrkIdx.MrkFirst, blank);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, linesNotCleared(n, n, e));
            notCleared = e.number();
        }
    }
    st.CurMrk = n - 1;
    st.MrkCount = markersInOpenIndexOr(st, st.MrkCount - 1);
    qint32 shown = n;
    // The marker the grid held is gone: whatever cannot be read, the grid never stays on it.
    const FailureSaid said(st, notCleared);
    ShowMarker(shown, entryMode, st.LabLines, IfUnread::ShowNewMarker);
    return true;
}

InsertOutcome MarkerStore::Insert(int &entryMode)
{
    if (!levelGate())
        return InsertOutcome::NotAllowed;
    try {
        st.MrkTotal = markersInOpenIndex(st);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return InsertOutcome::Failed;
    }
    const qint32 a = numberIn(m_display.lblNxtLab);
    const qint32 curMrk = st.CurMrk;
    st.CurMrk = a;
    if (a <= 0 || a > st.MrkCount) {
        st.ui.messageBox(common::LangMsg(st, 151));
        return InsertOutcome::Illegal;
    }
    if (st.MrkTotal < 2)
        return InsertOutcome::TooFewMarkers;
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(common::LangMsg(st, 152) + QLatin1Char(' ') +
                                                            QString::number(a),
                                                        common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    if (st.MsgAnswer != common::vbYes)
        return InsertOutcome::Declined;
    if (a > 1) {
        try {
            st.MrkIdx = readMarkerRecord(st.SetIdxFile, a);
        } catch (const PelkError &e) {
            st.CurMrk = curMrk;
            common::ShowErrorBox(st, e);
            return InsertOutcome::Failed;
        }
    }
    m_display.txtLab = QStringList(st.LabLines, QString());
    m_display.lblNxtLab = QString::number(a);
    m_display.lblNxtCop = copiesText(1, words());
    m_display.lblNcopies = QStringLiteral("1");
    entryMode = InsertMarker;
    return InsertOutcome::Ready;
}

bool MarkerStore::Save()
{
    bool ok = true;
    auto step = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            ok = false;
        }
    };
    // The files open now are the ones opened again, never paths another window set since.
    const QString idxPath = st.SetIdxFile.path(), mrkPath = st.SetMrkFile.path();
    // Saved means on the disk, not only handed to the system.
    step([&] { st.SetMrkFile.sync(); });
    st.SetMrkFile.close();
    step([&] { st.SetIdxFile.sync(); });
    st.SetIdxFile.close();
    step([&] { reopen(st.SetIdxFile, idxPath, common::kMarkerIndexLength); });
    step([&] { reopen(st.SetMrkFile, mrkPath, st.LineWdth + 2); });
    if (ok)
        st.ui.messageBox(common::LangMsg(st, 599));
    return ok;
}

void MarkerStore::ClearSelections()
{
    if (!st.SetIdxFile.isOpen())
        return;
    // The records from the first selected marker to the last, with every selection taken off:
    // they reach the file in one write, so that all selections go or none.
    QByteArray span;
    qint64 from = 0;
    try {
        const qint64 count = markersInOpenIndex(st);
        QByteArray chunk;
        QByteArray pending; // unselected records after the last selected one seen
        for (qint64 k = 1; k <= count;) {
            const qint64 got = st.SetIdxFile.readMany(k + common::kHeaderIndexRecords,
                                                      qMin<qint64>(kSelectionChunk, count - k + 1), chunk);
            if (got <= 0)
                break;
            for (qint64 i = 0; i < got; ++i) {
                char *rec = chunk.data() + i * common::kMarkerIndexLength;
                const bool selected = rec[kFlagsOffset] == 'S';
                if (selected) {
                    std::memcpy(rec + kFlagsOffset, kNoFlagBytes, sizeof kNoFlagBytes - 1);
                    if (!from)
                        from = k + i;
                    span += pending;
                    pending.clear();
                    span.append(rec, common::kMarkerIndexLength);
                } else if (from) {
                    pending.append(rec, common::kMarkerIndexLength);
                }
            }
            k += got;
        }
        if (!from)
            return;
        // A short span is one write of a page or two, put back whole if it fails; a longer one
        // goes in by the index rebuild's swap, which a crash cannot leave half done.
        if (span.size() <= kInPlaceSpanBytes) {
            st.SetIdxFile.writeMany(from + common::kHeaderIndexRecords, span);
            return;
        }
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    } catch (const std::bad_alloc &) {
        common::ShowErrorBox(st, PelkError(common::ErrOutOfMemory));
        return;
    }
    const qint64 records = span.size() / common::kMarkerIndexLength;
    rebuildIndex({from + common::kHeaderIndexRecords, records, std::move(span), {}});
}

std::optional<QString> MarkerStore::ShowSerDetail(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(m_display.previews.size()))
        return std::nullopt;
    const qint32 marker = numberIn(m_display.previews[slot].lblLabNo);
    if (marker <= 0)
        return std::nullopt;
    MarkerIndexRecord rec;
    QStringList lines;
    try {
        lines = markerLines(marker, rec);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return std::nullopt;
    }
    const QList<SerialField> fields = CountSerFields(lines, m_ph);
    if (fields.isEmpty())
        return std::nullopt;
    m_display.lblDisplaySerVisible = true;
    return SerDetailText(rec, fields, words());
}

} // namespace sets
