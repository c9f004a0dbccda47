#include "sets/SetSnapshot.h"

#include "common/Errors.h"
#include "sets/MarkerChunks.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <optional>

namespace sets {

namespace {

// A change of another program takes a few renames: a reader waits that long before it refuses.
constexpr int kOpeningTries = 6;

} // namespace

common::PelkError setChangingWhileRead(const QString &indexPath)
{
    return common::PelkError::plain(common::ErrPermissionDenied,
                                    QStringLiteral("The set %1 was being changed by another window or program while "
                                                   "it was read, and was not read. Try again when it is done.")
                                        .arg(QFileInfo(indexPath).fileName()));
}

std::unique_ptr<SetSnapshot> SetSnapshot::open(const QString &indexPath, MarkerFileOf &marker, bool heldHere)
{
    std::unique_ptr<SetSnapshot> set(new SetSnapshot);
    set->m_indexPath = indexPath;
    for (int attempt = 1;; ++attempt) {
        if (attempt > 1)
            QThread::msleep(static_cast<unsigned long>(10 * attempt));
        const bool last = attempt == kOpeningTries;
        set->m_index.close();
        set->m_markers.close();
        try {
            set->m_notice = recoverSetIfCutShort(indexPath, heldHere);
            marker = markerFileOf(indexPath);
            if (!marker.found())
                return nullptr;
            set->m_markerPath = marker.path;
            set->m_index.open(indexPath, common::kMarkerIndexLength, common::RecordFile::Mode::Read);
            set->m_markers.open(marker.path, common::kMarkerLineLength, common::RecordFile::Mode::Read);
            // Asked again once both are open: a change under way that came between the two
            // openings is still held, and a swap that came and went has put other files under
            // the names. A journal that recovery leaves alone is no change under way.
            recoverSetIfCutShort(indexPath, heldHere);
        } catch (const common::PelkError &) {
            // Held mid-change, or a name between two files of a change: the holder may be about
            // to finish. A file gone for good is told by the last try.
            if (last)
                throw;
            continue;
        }
        // Taken before the names are asked, for the files' readers: a write after a swap that these
        // miss changes them (DeletedMeanwhile).
        QByteArray indexMark = set->m_index.writeMark(), markersMark = set->m_markers.writeMark();
        if (set->m_index.isFileAt(indexPath) && set->m_markers.isFileAt(marker.path)) {
            set->m_index.setMarkAtLook(std::move(indexMark));
            set->m_markers.setMarkAtLook(std::move(markersMark));
            set->m_indexBytes = set->m_index.byteSize();
            set->m_indexId = set->m_index.identity();
            set->m_markersId = set->m_markers.identity();
            // Label entry in another program writes markers in place while they are read.
            set->m_index.setReadsLocked(true);
            set->m_markers.setReadsLocked(true);
            return set;
        }
        if (last)
            throw setChangingWhileRead(indexPath);
    }
}

common::SetHeader SetSnapshot::header() { return common::SetHeader::decode(headerRecord()); }

QByteArray SetSnapshot::headerRecord()
{
    QByteArray bytes;
    m_index.readMany(1, common::kHeaderIndexRecords, bytes);
    if (bytes.size() < common::kSetHeaderLength)
        bytes.append(QByteArray(common::kSetHeaderLength - bytes.size(), '\0'));
    return bytes;
}

void SetSnapshot::close()
{
    m_index.close();
    m_markers.close();
}

namespace {

// Opens path again; false, with the file closed, when the name leads to no file or to another
// than the one of that identity.
bool openAgain(common::RecordFile &file, const QString &path, int recordLength, const QByteArray &identity)
{
    try {
        file.open(path, recordLength, common::RecordFile::Mode::Read);
    } catch (const common::PelkError &) {
        if (!QFileInfo::exists(path))
            return false;
        throw;
    }
    if (file.identity() == identity && file.isFileAt(path))
        return true;
    file.close();
    return false;
}

} // namespace

SetSnapshot::Standing SetSnapshot::reopen()
{
    close();
    try {
        if (!openAgain(m_index, m_indexPath, common::kMarkerIndexLength, m_indexId))
            return QFileInfo::exists(m_indexPath) ? Standing::Changed : Standing::IndexGone;
        if (!openAgain(m_markers, m_markerPath, common::kMarkerLineLength, m_markersId)) {
            m_index.close();
            return QFileInfo::exists(m_markerPath) ? Standing::Changed : Standing::MarkerGone;
        }
        // The index's name asked once more, after both files' marks, as at the opening.
        QByteArray indexMark = m_index.writeMark(), markersMark = m_markers.writeMark();
        if (!m_index.isFileAt(m_indexPath)) {
            close();
            return QFileInfo::exists(m_indexPath) ? Standing::Changed : Standing::IndexGone;
        }
        m_index.setMarkAtLook(std::move(indexMark));
        m_markers.setMarkAtLook(std::move(markersMark));
    } catch (...) {
        close();
        throw;
    }
    m_index.setReadsLocked(true);
    m_markers.setReadsLocked(true);
    return Standing::AsOpened;
}

qint64 SetSnapshot::markerCount() const { return markerCountForLength(m_indexBytes); }

namespace {

// Asks where a name leads again, a few times, while the look-up fails otherwise than for a name
// gone (a failing disk, a share that does not answer): that is no move. Raises setChangingWhileRead
// when it keeps failing.
bool toldOrStop(const std::function<std::optional<bool>()> &ask, const QString &indexPath)
{
    for (int attempt = 1; attempt <= kOpeningTries; ++attempt) {
        if (attempt > 1)
            QThread::msleep(static_cast<unsigned long>(10 * attempt));
        if (const std::optional<bool> told = ask())
            return *told;
    }
    throw setChangingWhileRead(indexPath);
}

// Lines as a Delete leaves them, or stored with nothing on them.
bool blankLines(const char *lines, int count, int length)
{
    for (int i = 0; i < count; ++i) {
        const char *record = lines + qsizetype(i) * length;
        const qint16 n = qFromLittleEndian<qint16>(record);
        if (n < 0 || n > length - 2 || std::any_of(record + 2, record + 2 + n, [](char c) { return c != ' '; }))
            return false;
    }
    return true;
}

} // namespace

bool DeletedMeanwhile::swapped()
{
    if (m_swapped) {
        // Reading on in the opened files holds only while nothing writes them: a Rename leaves
        // them another name that label entry may open.
        if (m_readOn && !unwrittenSinceLook())
            throw setChangingWhileRead(m_index.path());
        return m_swapped;
    }
    // Taken before the look: a write after a swap that the look misses changes them.
    QByteArray indexMark = m_index.writeMark(true), markersMark = m_markers.writeMark(true);
    m_swapped = !toldOrStop([this] { return m_index.isFileAtIfTold(m_index.path()); }, m_index.path());
    if (!m_swapped) {
        m_index.setMarkAtLook(std::move(indexMark));
        m_markers.setMarkAtLook(std::move(markersMark));
    }
    return m_swapped;
}

bool DeletedMeanwhile::unwrittenSinceLook() const
{
    return !m_index.markAtLook().isEmpty() && !m_markers.markAtLook().isEmpty() &&
           m_index.writeMark() == m_index.markAtLook() && m_markers.writeMark() == m_markers.markAtLook();
}

bool DeletedMeanwhile::openNow(bool again)
{
    if (m_now && !again && m_now->index().isFileAt(m_index.path()))
        return true;
    m_now.reset();
    m_standing.clear();
    MarkerFileOf marker;
    std::unique_ptr<SetSnapshot> now;
    try {
        now = SetSnapshot::open(m_index.path(), marker);
    } catch (const common::PelkError &) {
        // A name gone leaves the opened marker file no one's, as another marker file does.
        if (toldOrStop([this] { return common::nameStands(m_index.path()); }, m_index.path()))
            throw;
        return false;
    }
    // Line records of another marker file tell nothing of these.
    if (!now || now->markers().identity() != m_markers.identity())
        return false;
    constexpr qint64 kChunk = 4096;
    QByteArray records;
    for (qint64 k = 1; k <= now->markerCount(); k += kChunk) {
        const qint64 got =
            now->index().readMany(k + common::kHeaderIndexRecords, std::min(kChunk, now->markerCount() - k + 1), records);
        for (qint64 i = 0; i < got; ++i)
            if (const qint32 f = qFromLittleEndian<qint32>(records.constData() + i * common::kMarkerIndexLength); f > 0)
                m_standing.emplace_back(f, qint32(k + i));
        if (got < kChunk)
            break;
    }
    std::sort(m_standing.begin(), m_standing.end());
    m_now = std::move(now);
    return true;
}

qint64 DeletedMeanwhile::markerNow(qint32 first) const
{
    const auto at = std::lower_bound(m_standing.begin(), m_standing.end(), std::pair<qint32, qint32>(first, 0));
    if (at == m_standing.end() || at->first != first)
        return 0;
    if (std::next(at) != m_standing.end() && std::next(at)->first == first)
        return -1;
    return at->second;
}

bool DeletedMeanwhile::deleted(qint32 first, const char *lines, int count)
{
    if (!blankLines(lines, count, m_markers.recordLength()) || !swapped())
        return false;
    if (!openNow(false))
        throw setChangingWhileRead(m_index.path());
    return markerNow(first) == 0;
}

bool DeletedMeanwhile::readAsNow(QByteArray &record, QByteArray &lines, int count)
{
    // Nothing wrote the opened files since the last look before the swap (swapped() asks again at
    // each look): a marker that reads blank there was stored blank.
    if (m_readOn)
        return true;
    const qint32 first = qFromLittleEndian<qint32>(record.constData());
    QByteArray nowRecord, nowLines = lines;
    for (int attempt = 1; attempt <= kOpeningTries; ++attempt) {
        if (attempt > 1)
            QThread::msleep(static_cast<unsigned long>(10 * attempt));
        // The numbers of a set that has moved on since are told by the check after the read. Label
        // entry writes its marker file in place: one gone from its name is told without waiting for
        // the set to be whole again.
        const auto markersAtName = [this] { return m_markers.isFileAtIfTold(m_markers.path()); };
        if ((!m_now || attempt > 1) && !(toldOrStop(markersAtName, m_index.path()) && openNow(true))) {
            // Replaced whole or moved away, the opened files are written no more. What was read of
            // them is of one state only where nothing wrote them since the last look that found the
            // index at its name: label entry may have swapped it, then written the marker file past
            // the opened index, and let go before the replace. Nor, once label entry was seen
            // writing the marker file past the opened index, are they or the set last read as it
            // stood known to be one state: another swap may have come between.
            if (m_readNow || !unwrittenSinceLook())
                throw setChangingWhileRead(m_index.path());
            m_readOn = true;
            return true;
        }
        m_readNow = true;
        const qint64 k = markerNow(first);
        if (k > 0) {
            readMarkerSettled(m_now->index(), m_markers, k, count, nowRecord, nowLines);
            // Its number holds only while no other index has taken the name since.
            if (m_now->index().isFileAt(m_index.path())) {
                record = nowRecord;
                lines = nowLines;
                return true;
            }
            continue;
        }
        // Not in the set: deleted, and its lines blanked once the new index is in. Lines not yet
        // blank may be of an alteration made after the swap, which the opened record knows nothing
        // of; or the marker was being stored elsewhere in the marker file when the set was read.
        if (k == 0 && (count == 0 || (m_markers.readMany(first, count, nowLines) == count &&
                                      blankLines(nowLines.constData(), count, m_markers.recordLength()))))
            return false;
    }
    throw setChangingWhileRead(m_index.path());
}

} // namespace sets
