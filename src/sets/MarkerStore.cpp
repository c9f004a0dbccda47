#include "sets/MarkerStore.h"

#include "common/Access.h"
#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "sets/PointRules.h"
#include "sets/SetRewrite.h"

#include <QFile>
#include <QFileInfo>

namespace sets {

using common::MarkerIndexRecord;
using common::MarkerLineRecord;
using common::PelkError;
using common::RecordFile;

namespace {

const QString kNoFlags = QStringLiteral("      ");

// Opens a file of the open set again; a file that has gone is not made afresh.
void reopen(RecordFile &f, const QString &path, int recordLength)
{
    if (!QFileInfo(path).isFile())
        throw PelkError(common::ErrFileNotFound);
    f.open(path, recordLength, RecordFile::Mode::ReadWrite);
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
    return static_cast<qint32>(st.SetIdxFile.recordCount()) - common::kHeaderIndexRecords;
}

MarkerStore::MarkerStore(common::AppState &st, int curAcross, int slotCount, SerialPlaceholders ph)
    : st(st), m_curAcross(qMax(curAcross, 1)), m_ph(ph)
{
    m_display.previews.resize(qMax(slotCount, 0));
}

SummaryWords MarkerStore::words() const { return {st.CapCopies, st.CapFrm, st.CapTo, st.CapInc, st.CapLev}; }

qint32 MarkerStore::numberIn(const QString &label) const { return static_cast<qint32>(numberOfText(label)); }

void MarkerStore::write(RecordFile &f, qint64 k, const QByteArray &bytes)
{
    if (beforeWrite)
        beforeWrite(f.path(), k);
    f.write(k, bytes);
    // On to the system at once, so that a failure shows at the write that caused it and
    // every other reader of the set sees the marker.
    f.flush();
}

bool MarkerStore::writeGridLines(qint32 first)
{
    for (int i = 0; i < st.LabLines; ++i) {
        st.MrkLine.Text = m_display.txtLab.value(i).trimmed().leftJustified(st.LineWdth, QLatin1Char(' '));
        WriteFailed = 0;
        try {
            write(st.SetMrkFile, static_cast<qint64>(first) + i, st.MrkLine.encode(st.LineWdth + 2));
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            WriteFailed = -1;
            return false;
        }
    }
    return true;
}

void MarkerStore::rollBackLines(qint64 records)
{
    // Lines written for a marker that was not stored would only be dead records.
    try {
        st.SetMrkFile.truncate(records);
    } catch (const PelkError &) {
    }
}

std::optional<qint64> MarkerStore::lineRecordCount()
{
    try {
        return st.SetMrkFile.recordCount();
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return std::nullopt;
    }
}

void MarkerStore::UpdteLab()
{
    if (writeGridLines(st.MrkIdx.MrkFirst))
        m_display.txtLab = QStringList(st.LabLines > 0 ? st.LabLines : 0, QString());
}

void MarkerStore::ResetIndexFields()
{
    MarkerIndexRecord &r = st.MrkIdx;
    r.MrkCopies = 1;
    for (qint16 *f : {&r.Ser1Frm, &r.Ser1To, &r.Ser1Inc, &r.Ser1Lev, &r.Ser2Frm, &r.Ser2To, &r.Ser2Inc, &r.Ser2Lev,
                      &r.Ser3Frm, &r.Ser3To, &r.Ser3Inc, &r.Ser3Lev})
        *f = 0;
}

StoreOutcome MarkerStore::StoreMarker(int &entryMode)
{
    StoreOutcome out;
    switch (entryMode) {
    case NewMarker: {
        const std::optional<qint64> lineRecords = lineRecordCount();
        if (!lineRecords)
            return out;
        st.MrkIdx.MrkFirst = static_cast<qint32>(*lineRecords + 1);
        if (!writeGridLines(st.MrkIdx.MrkFirst)) {
            rollBackLines(*lineRecords);
            return out;
        }
        st.MrkIdx.MrkCopies = numberIn(m_display.lblNcopies);
        st.MrkIdx.MrkFlags = kNoFlags; // a new marker is never selected for printing
        try {
            write(st.SetIdxFile, static_cast<qint64>(st.MrkCount) + 1 + common::kHeaderIndexRecords,
                  st.MrkIdx.encode());
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            rollBackLines(*lineRecords);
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
        if (!writeGridLines(st.MrkIdx.MrkFirst))
            return out;
        const qint32 n = numberIn(m_display.lblNxtLab);
        st.MrkIdx.MrkCopies = numberIn(m_display.lblNcopies);
        try {
            write(st.SetIdxFile, static_cast<qint64>(n) + common::kHeaderIndexRecords, st.MrkIdx.encode());
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            return out;
        }
        st.CurMrk = n;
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
        const std::optional<qint64> lineRecords = lineRecordCount();
        if (!lineRecords)
            return out;
        pending.MrkFirst = static_cast<qint32>(*lineRecords + 1);
        pending.MrkCopies = numberIn(m_display.lblNcopies);
        pending.MrkFlags = kNoFlags;
        if (!writeGridLines(pending.MrkFirst)) {
            rollBackLines(*lineRecords);
            return out;
        }
        // Marker n's record is number n + 5: the new one takes its place.
        if (!rebuildIndex([&](QList<QByteArray> &records) {
                records.insert(qMin<qsizetype>(n - 1 + common::kHeaderIndexRecords, records.size()), pending.encode());
            })) {
            rollBackLines(*lineRecords);
            return out;
        }
        st.MrkCount += 1;
        qint32 next = n + 1;
        ShowMarker(next, entryMode, st.LabLines);
        out.stored = true;
        return out;
    }
    default:
        return out;
    }
}

bool MarkerStore::rebuildIndex(const std::function<void(QList<QByteArray> &records)> &change)
{
    QString tmp;
    try {
        QList<QByteArray> records;
        const qint64 count = st.SetIdxFile.recordCount();
        for (qint64 k = 1; k <= count; ++k) {
            QByteArray rec;
            st.SetIdxFile.read(k, rec);
            records.append(rec);
        }
        change(records);

        tmp = newFileBeside(st.IdxPath);
        st.TmpPath = tmp;
        RecordFile out(tmp, common::kMarkerIndexLength, RecordFile::Mode::ReadWrite);
        for (qsizetype k = 0; k < records.size(); ++k)
            write(out, k + 1, records[k]);
        out.flush();
        out.close();
        st.SetIdxFile.close();
        replaceFile(tmp, st.IdxPath);
    } catch (const PelkError &e) {
        if (!tmp.isEmpty())
            QFile::remove(tmp);
        common::ShowErrorBox(st, e);
        if (!st.SetIdxFile.isOpen()) {
            try {
                reopen(st.SetIdxFile, st.IdxPath, common::kMarkerIndexLength);
            } catch (const PelkError &e2) {
                common::ShowErrorBox(st, e2);
            }
        }
        return false;
    }
    try {
        reopen(st.SetIdxFile, st.IdxPath, common::kMarkerIndexLength);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    return true;
}

void MarkerStore::clearSlot(int slot, int lines)
{
    PreviewSlot &p = m_display.previews[slot];
    p.lblLab = QStringList(lines, QString());
    p.lblLabNo.clear();
    p.lblLabCop.clear();
    p.lblLabSer.clear();
}

QStringList MarkerStore::markerLines(qint32 k, MarkerIndexRecord &rec)
{
    rec = readMarkerRecord(st.SetIdxFile, k);
    QByteArray bytes;
    QStringList lines;
    for (int i = 0; i < st.LabLines; ++i) {
        st.SetMrkFile.read(static_cast<qint64>(rec.MrkFirst) + i, bytes);
        lines.append(MarkerLineRecord::decode(bytes).Text.trimmed());
    }
    return lines;
}

void MarkerStore::showSlot(int slot, qint32 marker, int lines)
{
    MarkerIndexRecord rec;
    const QStringList text = markerLines(marker, rec);
    PreviewSlot &p = m_display.previews[slot];
    p.lblLab.clear();
    for (int i = 0; i < lines; ++i) {
        QString caption = text.value(i);
        p.lblLab.append(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    p.lblLabNo = QString::number(marker);
    const SlotSummary s = slotSerSummary(rec, CountSerFields(text, m_ph), m_curAcross, words());
    p.lblLabCop = s.lblLabCop;
    p.lblLabSer = s.lblLabSer;
}

void MarkerStore::ShowMarker(qint32 &N, int &entryMode, int lines)
{
    m_display.lblDisplaySerVisible = false;
    if (N < 1)
        N = 1;
    std::optional<PelkError> failure;

    // The first preview row shows the markers before N in N's own stock row, each in its
    // column, or the whole row before when N opens a row; each further row the row before.
    const int column = (N - 1) % m_curAcross;
    const int lead = column == 0 ? 0 : m_curAcross - column;
    for (int s = 0; s < static_cast<int>(m_display.previews.size()); ++s) {
        const qint32 marker = N - 1 - s + lead;
        if (s < lead || marker < 1 || marker > st.MrkCount) {
            clearSlot(s, lines);
            continue;
        }
        try {
            showSlot(s, marker, lines);
        } catch (const PelkError &e) {
            clearSlot(s, lines);
            failure = failure.value_or(e);
        }
    }

    m_display.lblNxtLab = QString::number(N);
    if (N <= st.MrkCount) {
        entryMode = AlterMarker;
        try {
            m_display.txtLab = markerLines(N, st.MrkIdx);
            st.FirstRec = st.MrkIdx.MrkFirst;
            const GridSummary g = gridSerSummary(st.MrkIdx, CountSerFields(m_display.txtLab, m_ph), words());
            m_display.lblNxtCop = g.lblNxtCop;
            m_display.lblNcopies = g.lblNcopies;
        } catch (const PelkError &e) {
            m_display.txtLab = QStringList(lines, QString());
            failure = failure.value_or(e);
        }
    } else {
        entryMode = NewMarker;
        m_display.txtLab = QStringList(lines, QString());
        m_display.lblNxtCop = copiesText(1, words());
        m_display.lblNcopies = QStringLiteral("1");
        // A new marker starts afresh, whatever record was read last.
        ResetIndexFields();
        st.MrkIdx.MrkFlags = kNoFlags;
    }
    st.CurMrk = numberIn(m_display.lblNxtLab) - 1;
    m_display.lblTotLab = QString::number(st.MrkCount) + QLatin1Char(' ') + st.CapMarkers;
    if (failure)
        common::ShowErrorBox(st, *failure);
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
    if (!rebuildIndex([n](QList<QByteArray> &records) { records.removeAt(n - 1 + common::kHeaderIndexRecords); }))
        return false;
    // The marker is gone from the index; its lines are dead records from here on.
    if (st.MrkIdx.MrkFirst >= 1) {
        try {
            for (int i = 0; i < st.LabLines; ++i)
                write(st.SetMrkFile, static_cast<qint64>(st.MrkIdx.MrkFirst) + i,
                      MarkerLineRecord{}.encode(st.LineWdth + 2));
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
        }
    }
    st.CurMrk = n - 1;
    st.MrkCount -= 1;
    qint32 shown = n;
    ShowMarker(shown, entryMode, st.LabLines);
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
    // Closing reports nothing, so each file is flushed first.
    step([&] { st.SetMrkFile.flush(); });
    st.SetMrkFile.close();
    step([&] { st.SetIdxFile.flush(); });
    st.SetIdxFile.close();
    step([&] { reopen(st.SetIdxFile, st.IdxPath, common::kMarkerIndexLength); });
    step([&] { reopen(st.SetMrkFile, st.MrkPath, st.LineWdth + 2); });
    if (ok)
        st.ui.messageBox(common::LangMsg(st, 599));
    return ok;
}

void MarkerStore::ClearSelections()
{
    if (!st.SetIdxFile.isOpen())
        return;
    try {
        const qint32 count = markersInOpenIndex(st);
        for (qint32 k = 1; k <= count; ++k) {
            MarkerIndexRecord rec = readMarkerRecord(st.SetIdxFile, k);
            if (rec.MrkFlags.startsWith(QLatin1Char('S'))) {
                rec.MrkFlags = kNoFlags;
                write(st.SetIdxFile, static_cast<qint64>(k) + common::kHeaderIndexRecords, rec.encode());
            }
        }
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
    }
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
