/*
 * Rewrites a marker set into new files through two steps given by the caller, then swaps the new
 * files in. RewriteSet takes the lock, checks that the set is as seen and that no set-aside file
 * lies in the folder, and passes the header through the header step. It then hands a RewriteFiles
 * to the marker step. RewriteFiles reads the old index and marker files through views and appends
 * to the new ones. It tracks the next MrkFirst, so each index record written points at the lines
 * appended just before it. The new files are flushed and committed only after both steps return
 * true.
 */
#include "setops/RewriteSet.h"

#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/Errors.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace setops {

using common::MarkerIndexRecord;
using common::PelkError;
using common::RecordFile;

namespace {

// For example, "X.ABC" with "IMP" gives "X.IMP".
QString sideNamed(const QString &path, const char *ending)
{
    return path.left(path.size() - 3) + QLatin1String(ending);
}

// A file set aside by an earlier rewrite under the shared temporary names: it may hold the only
// copy of some version's data, so it is never removed here.
QString leftAside(const QString &indexPath, const QString &markerPath)
{
    // The index's aside file is looked for first, and the first one found is the one named.
    for (const QString &path : {indexAsidePath(indexPath), markerAsidePath(markerPath)}) {
        const QFileInfo fi(path);
        const QString found = common::paths::findExisting(fi.path(), fi.fileName());
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

QString indexAsidePath(const QString &indexPath) { return sideNamed(indexPath, "IMP"); }
QString markerAsidePath(const QString &markerPath) { return sideNamed(markerPath, "MMP"); }

RewriteFiles::RewriteFiles(RecordFile &oldIndex, RecordFile &oldMarkers, common::RecordAppender &newIndex,
                           common::RecordAppender &newMarkers)
    : m_newIdx(newIndex), m_newMrk(newMarkers)
{
    // A negative count from checkedMarkerCount is taken as no markers.
    m_count = qMax(sets::checkedMarkerCount(oldIndex.byteSize(), oldIndex.path()), 0);
    // The first index record written points at the first line the step appends.
    m_markerFirst = m_newMrk.nextRecord();
    m_idxView = std::make_unique<common::RecordFileView>(oldIndex);
    m_mrkView = std::make_unique<common::RecordFileView>(oldMarkers);
}

RewriteFiles::~RewriteFiles() = default;

QByteArrayView RewriteFiles::indexRecord(qint32 k)
{
    if (k < 1 || k > m_count)
        throw PelkError(common::ErrBadRecordNumber);
    // Index records are numbered after the header, which takes the first kHeaderIndexRecords
    // records of the file.
    const qint64 r = k + qint64(common::kHeaderIndexRecords);
    if (r <= m_idxView->recordCount())
        return {m_idxView->record(r), common::kMarkerIndexLength};
    // A record the file lacks reads as zeros.
    m_index.fill('\0', common::kMarkerIndexLength);
    return m_index;
}

qint32 RewriteFiles::firstLineOf(QByteArrayView indexRecord)
{
    // MrkFirst is the first four bytes of the record, little-endian.
    return qFromLittleEndian<qint32>(indexRecord.data());
}

QByteArrayView RewriteFiles::lines(qint64 r, int n)
{
    if (r < 1)
        throw PelkError(common::ErrBadRecordNumber);
    const qint64 bytes = qint64(qMax(n, 0)) * common::kMarkerLineLength;
    // When records r to r + n - 1 all lie in the file, the view points straight into it. Otherwise
    // the part that is present is copied and the rest padded with blank line records: with 10
    // records, r = 9 and n = 4 copy records 9 and 10 and add two empty ones.
    if (r - 1 + n <= m_mrkView->recordCount())
        return {m_mrkView->record(r), bytes};
    m_lines.resize(0);
    if (r <= m_mrkView->recordCount())
        m_lines.append(m_mrkView->record(r), (m_mrkView->recordCount() - r + 1) * common::kMarkerLineLength);
    // Built once, on first need.
    static const QByteArray empty = lineRecord(QString());
    while (m_lines.size() < bytes)
        m_lines.append(empty);
    return m_lines;
}

void RewriteFiles::appendLines(QByteArrayView records) { m_newMrk.appendRecords(records); }

void RewriteFiles::writeIndex(MarkerIndexRecord rec)
{
    if (m_markerFirst > std::numeric_limits<qint32>::max())
        throw PelkError(common::ErrBadRecordNumber);
    rec.MrkFirst = static_cast<qint32>(m_markerFirst);
    m_newIdx.append(rec.encode());
    // Lines appended after this belong to the next index record, so a step appends a marker's
    // lines before it writes that marker's index record.
    m_markerFirst = m_newMrk.nextRecord();
}

void RewriteFiles::writeIndex(QByteArrayView storedRecord)
{
    if (m_markerFirst > std::numeric_limits<qint32>::max())
        throw PelkError(common::ErrBadRecordNumber);
    if (storedRecord.size() != common::kMarkerIndexLength)
        throw PelkError(common::ErrBadRecordLength);
    char rec[common::kMarkerIndexLength];
    std::memcpy(rec, storedRecord.data(), sizeof rec);
    // Only MrkFirst's bytes are overwritten, in the same little-endian place that firstLineOf
    // reads.
    qToLittleEndian<qint32>(static_cast<qint32>(m_markerFirst), rec);
    m_newIdx.appendRecords(QByteArrayView(rec, sizeof rec));
    m_markerFirst = m_newMrk.nextRecord();
}

QByteArray RewriteFiles::lineRecord(const QString &text)
{
    return common::MarkerLineRecord{text.trimmed().left(common::kLineWidth).leftJustified(common::kLineWidth)}.encode();
}

QString RewriteFiles::lineText(const QByteArray &record) { return common::MarkerLineRecord::decode(record).Text; }

void RewriteFiles::appendTrimmedLine(QByteArrayView record, QByteArray &out)
{
    const QByteArrayView text = common::trimmedCp1252(common::storedLineText(record));
    const qsizetype kept = qMin<qsizetype>(text.size(), common::kLineWidth);
    char width[2];
    // The record is built by hand: a little-endian 16-bit width, then the trimmed text cut to that
    // width, then blanks to fill it.
    qToLittleEndian<qint16>(common::kLineWidth, width);
    out.append(width, 2);
    out.append(text.data(), kept);
    out.append(common::kLineWidth - kept, ' ');
}

bool RewriteSet(common::AppState &st, const QString &indexPath, const QString &markerPath,
                const HeaderStep &headerStep, const MarkerStep &markerStep, const sets::SetAsSeen *seen)
{
    // Checked before any lock is taken.
    if (sets::refuseSetOpenInLabelEntry(st, indexPath))
        return false;
    return sets::reportingFailures(st, [&] {
        common::FileLock lock;
        // A swap of ours cut short is finished first; what it cannot explain stays and stops us.
        sets::SetAsSeen asSeen = seen ? *seen : sets::SetAsSeen{};
        sets::lockSetForRewrite(lock, indexPath, markerPath, seen ? &asSeen : nullptr);
        if (seen)
            sets::checkSetAsSeen(asSeen);
        if (const QString aside = leftAside(indexPath, markerPath); !aside.isEmpty()) {
            st.ui.messageBox(QStringLiteral("The file %1 was left by an earlier change of a set of this name and "
                                            "may hold its only copy. Move it out of the folder, then try again.")
                                 .arg(aside));
            return false;
        }

        RecordFile oldHead(indexPath, common::kSetHeaderLength, RecordFile::Mode::Read);
        QByteArray headBytes;
        // A file too short to hold a header is reported as a bad record length.
        if (!oldHead.read(1, headBytes))
            throw PelkError(common::ErrBadRecordLength);
        // Closed here because the same file is opened again below with the index record length.
        oldHead.close();
        common::SetHeader header = common::SetHeader::decode(headBytes);
        sets::checkSetHeader(header, indexPath);
        // The comparison is between encodings made before and after the step; when they are equal,
        // the bytes read go back unchanged.
        const QByteArray asRead = header.encode();
        if (!headerStep(header))
            return false;
        const QByteArray changed = header.encode();

        sets::SetRewrite rw(indexPath, markerPath);
        rw.newIndex(common::kSetHeaderLength).write(1, changed == asRead ? headBytes : changed);
        RecordFile oldIdx(indexPath, common::kMarkerIndexLength, RecordFile::Mode::Read);
        RecordFile oldMrk(markerPath, common::kMarkerLineLength, RecordFile::Mode::Read);
        common::RecordAppender newIdx(rw.newIndex(common::kMarkerIndexLength));
        common::RecordAppender newMrk(rw.newMarker(common::kMarkerLineLength));
        newIdx.setEarlyWriteback(true);
        newMrk.setEarlyWriteback(true);
        RewriteFiles files(oldIdx, oldMrk, newIdx, newMrk);
        if (!markerStep(files))
            return false;
        // Both new files are flushed and the old ones closed before commit swaps the new pair in.
        // A false or a throw before this point never reaches commit.
        newMrk.flush();
        newIdx.flush();
        oldIdx.close();
        oldMrk.close();
        rw.commit();
        return true;
    });
}

} // namespace setops
