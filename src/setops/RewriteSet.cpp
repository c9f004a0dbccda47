#include "setops/RewriteSet.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
#include <limits>

namespace setops {

using common::MarkerIndexRecord;
using common::PelkError;
using common::RecordFile;

namespace {

// The most records read at once while reads run on from the last one.
constexpr qint64 kWindowRecords = 16384;

// Serves reads of consecutive records of `file` from `window`. A read that continues where the
// window ends refills it with twice as many records as it held, up to the bound, so a long run
// soon reads in large pieces while short runs between jumps read little; any other read reads
// just the records asked for.
QByteArray windowedRead(RecordFile &file, QByteArray &window, qint64 &windowFirst, QByteArray &chunk, qint64 r,
                        qint64 n)
{
    const qint64 len = file.recordLength();
    const qint64 held = window.size() / len;
    if (r >= windowFirst && r + n <= windowFirst + held)
        return window.mid((r - windowFirst) * len, n * len);
    const bool runningOn = held > 0 && r == windowFirst + held;
    const qint64 got = file.readMany(r, runningOn ? qMax(n, qMin(2 * held, kWindowRecords)) : n, chunk);
    window = chunk;
    windowFirst = r;
    return window.left(qMin(got, n) * len);
}

QString sideNamed(const QString &path, const char *ending)
{
    return path.left(path.size() - 3) + QLatin1String(ending);
}

// A file set aside by an earlier rewrite under the shared temporary names: it may hold the only
// copy of some version's data, so it is never removed here.
QString leftAside(const QString &indexPath, const QString &markerPath)
{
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
    : m_oldIdx(oldIndex), m_oldMrk(oldMarkers), m_newIdx(newIndex), m_newMrk(newMarkers)
{
    const qint64 count = sets::markerCountForLength(m_oldIdx.byteSize());
    // Record numbers are 32-bit: a larger set is not one this program wrote.
    if (count > std::numeric_limits<qint32>::max() - common::kHeaderIndexRecords)
        throw PelkError(common::ErrBadRecordNumber);
    m_count = static_cast<qint32>(qMax<qint64>(count, 0));
    m_oldLines = m_oldMrk.recordCount();
    m_markerFirst = m_newMrk.nextRecord();
}

MarkerIndexRecord RewriteFiles::readIndex(qint32 k)
{
    if (k < 1 || k > m_count)
        throw PelkError(common::ErrBadRecordNumber);
    const QByteArray rec =
        windowedRead(m_oldIdx, m_idxWindow, m_idxWindowFirst, m_chunk, k + qint64(common::kHeaderIndexRecords), 1);
    return MarkerIndexRecord::decode(rec);
}

QByteArray RewriteFiles::readLines(qint64 r, int n)
{
    if (r < 1)
        throw PelkError(common::ErrBadRecordNumber);
    QByteArray out;
    if (r <= m_oldLines)
        out = windowedRead(m_oldMrk, m_lineWindow, m_lineWindowFirst, m_chunk, r, qMin<qint64>(n, m_oldLines - r + 1));
    static const QByteArray empty = lineRecord(QString());
    while (out.size() < qint64(n) * common::kMarkerLineLength)
        out += empty;
    return out;
}

void RewriteFiles::appendLines(const QByteArray &records) { m_newMrk.appendRecords(records); }

void RewriteFiles::writeIndex(MarkerIndexRecord rec)
{
    if (m_markerFirst > std::numeric_limits<qint32>::max())
        throw PelkError(common::ErrBadRecordNumber);
    rec.MrkFirst = static_cast<qint32>(m_markerFirst);
    m_newIdx.append(rec.encode());
    m_markerFirst = m_newMrk.nextRecord();
}

QByteArray RewriteFiles::lineRecord(const QString &text)
{
    return common::MarkerLineRecord{text.trimmed().left(common::kLineWidth).leftJustified(common::kLineWidth)}.encode();
}

QString RewriteFiles::lineText(const QByteArray &record) { return common::MarkerLineRecord::decode(record).Text; }

bool RewriteSet(common::AppState &st, const QString &indexPath, const QString &markerPath,
                const HeaderStep &headerStep, const MarkerStep &markerStep)
{
    if (sets::refuseSetOpenInLabelEntry(st, indexPath))
        return false;
    return sets::reportingFailures(st, [&] {
        common::FileLock lock;
        sets::lockSet(lock, indexPath);
        // A swap of ours cut short is finished first; what it cannot explain stays and stops us.
        sets::recoverSet(indexPath);
        if (const QString aside = leftAside(indexPath, markerPath); !aside.isEmpty()) {
            st.ui.messageBox(QStringLiteral("The file %1 was left by an earlier change of a set of this name and "
                                            "may hold its only copy. Move it out of the folder, then try again.")
                                 .arg(aside));
            return false;
        }

        RecordFile oldHead(indexPath, common::kSetHeaderLength, RecordFile::Mode::Read);
        QByteArray headBytes;
        if (!oldHead.read(1, headBytes))
            throw PelkError(common::ErrBadRecordLength);
        oldHead.close();
        common::SetHeader header = common::SetHeader::decode(headBytes);
        sets::checkSetHeader(header, indexPath);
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
        RewriteFiles files(oldIdx, oldMrk, newIdx, newMrk);
        if (!markerStep(files))
            return false;
        newMrk.flush();
        newIdx.flush();
        oldIdx.close();
        oldMrk.close();
        rw.commit();
        return true;
    });
}

} // namespace setops
