/*
 * Builds a set's new index and marker files through SetWriter, or keeps markers in memory through
 * MemoryWriter, and both number each marker's first line record the same way. SetWriter's
 * constructor locks and checks the set, writes the header and, when appending, copies the old
 * records. writeMarker then appends the line records and one index record per marker, and commit
 * flushes both files before the rewrite swaps them in.
 */
#include "import/SetWriter.h"

#include "common/Errors.h"
#include "sets/MarkerFile.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>

namespace import {

using common::kMarkerIndexLength;
using common::kMarkerLineLength;
using common::RecordFile;

std::function<void(qint64)> SetWriter::beforeRecord;

namespace {

constexpr qint64 kCopyChunk = 8192;

QByteArray indexRecord(qint32 first, qint32 copies)
{
    common::MarkerIndexRecord r;
    r.MrkFirst = first;
    r.MrkCopies = copies;
    r.MrkFlags = QStringLiteral("      ");
    return r.encode();
}

} // namespace

void MemoryWriter::writeMarker(const QStringList &records, qint32 copies)
{
    // first is the running record number from 1: with 3 lines per marker the first marker gets 1
    // and the second 4.
    Marker m{records, copies, m_nextRecord};
    while (m.records.size() < m_labLines)
        m.records.append(QString());
    m_nextRecord += static_cast<qint32>(m.records.size());
    markers.append(m);
}

SetWriter::SetWriter(const QString &idxPath, const QString &mrkPath, const common::SetHeader &header, bool append,
                     const sets::SetAsSeen *seen)
    : m_labLines(sets::labLinesFor(header))
{
    // Locking comes first, so every later check and copy runs with the set held.
    sets::lockSet(m_lock, idxPath);
    sets::refuseLinkedSetFiles(idxPath, mrkPath);
    sets::SetAsSeen asSeen = seen ? *seen : sets::SetAsSeen{};
    sets::recoverSetAsSeen(idxPath, asSeen);
    if (seen)
        sets::checkSetAsSeen(asSeen);
    m_rewrite = std::make_unique<sets::SetRewrite>(idxPath, mrkPath);
    RecordFile &idx = m_rewrite->newIndex(kMarkerIndexLength);
    RecordFile &mrk = m_rewrite->newMarker(kMarkerLineLength);
    m_idx = std::make_unique<common::RecordAppender>(idx);
    m_mrk = std::make_unique<common::RecordAppender>(mrk);
    m_idx->appendRecords(header.encode().leftJustified(common::kSetHeaderLength, ' '));
    if (append)
        copyExisting(idxPath, mrkPath);
}

SetWriter::~SetWriter() = default;

void SetWriter::copyExisting(const QString &idxPath, const QString &mrkPath)
{
    RecordFile oldIdx(idxPath, kMarkerIndexLength, RecordFile::Mode::Read);
    QByteArray chunk;
    // Record numbers start at 1, and the old header records are skipped because the new header is
    // already written; each index record after them is one marker.
    for (qint64 k = common::kHeaderIndexRecords + 1;; k += kCopyChunk) {
        const qint64 got = oldIdx.readMany(k, kCopyChunk, chunk);
        if (got <= 0)
            break;
        m_idx->appendRecords(chunk);
        m_markers += got;
    }
    // Without a marker file, only the index records are copied.
    if (!QFileInfo::exists(mrkPath))
        return;
    RecordFile oldMrk(mrkPath, kMarkerLineLength, RecordFile::Mode::Read);
    for (qint64 k = 1;; k += kCopyChunk) {
        const qint64 got = oldMrk.readMany(k, kCopyChunk, chunk);
        if (got <= 0)
            break;
        m_mrk->appendRecords(chunk);
    }
}

void SetWriter::writeMarker(const QStringList &records, qint32 copies)
{
    const qint64 first = m_mrk->nextRecord();
    // A marker takes at least the set's lines, and a longer record list keeps all its records:
    // with 4 lines and 2 records, 2 texts and 2 blank lines are written.
    const qsizetype count = qMax<qsizetype>(records.size(), m_labLines);
    // The index stores the first record as qint32, so a last record beyond that range is refused
    // as a full disk before any record of the marker is written.
    if (first + count - 1 > std::numeric_limits<qint32>::max())
        throw common::PelkError(common::ErrDiskFull);
    for (qsizetype j = 0; j < count; ++j) {
        if (beforeRecord)
            beforeRecord(++m_added);
        const QString text = j < records.size() ? records.at(j) : QString();
        m_mrk->append(common::MarkerLineRecord{text.leftJustified(common::kLineWidth)}.encode());
    }
    m_idx->append(indexRecord(static_cast<qint32>(first), copies));
    ++m_markers;
}

void SetWriter::commit()
{
    // Both appenders are flushed before the swap so the new files hold every appended record; they
    // and the lock are let go only afterwards.
    m_idx->flush();
    m_mrk->flush();
    m_rewrite->commit();
    m_idx.reset();
    m_mrk.reset();
    m_lock.release();
}

} // namespace import
