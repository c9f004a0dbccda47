#include "setmgmt/SetMgmtFiles.h"

#include "common/AppState.h"
#include "common/FileFaults.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/GetSetRules.h"
#include "sets/MarkerChunks.h"
#include "sets/MarkerFile.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"
#include "sets/SetSnapshot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <optional>
#include <unistd.h>
#include <vector>

namespace setmgmt {

using common::PelkError;
using common::RecordFile;
namespace paths = common::paths;

const QString kOpenInLabelEntry = QStringLiteral("This set is open in label entry. Close it there first.");

namespace {

constexpr qint64 kCopyChunk = 1 << 20;
constexpr int kCopyTries = 4;
constexpr auto kCopyTime = std::chrono::seconds(5);
constexpr qint64 kExportChunkMarkers = 4096;

QString nameOf(const QString &path) { return QFileInfo(path).fileName(); }

// A file-layer failure with the file's name in its description, so the error box says which.
// A failure that already says what it is about passes unchanged.
[[noreturn]] void raiseNaming(const PelkError &e, const QString &path)
{
    if (e.description() != common::errorDescription(e.number()))
        throw e;
    throw PelkError(e.number(), e.description() + QStringLiteral(": ") + nameOf(path));
}

// The bytes of a copy's chunk from byte `at` on; a failure names the file.
qint64 chunkAt(RecordFile &file, qint64 at, QByteArray &out, const QString &name)
{
    try {
        return file.readBytesAt(at, kCopyChunk, out);
    } catch (const PelkError &e) {
        raiseNaming(e, name);
    }
}

// Byte for byte from the file opened, whatever has taken its name since. A failure names the
// file it befell: the source read, or the target written.
void copyInto(RecordFile &src, sets::NewFile &to)
{
    QByteArray chunk;
    try {
        RecordFile &dst = to.records(1);
        for (qint64 at = 0;;) {
            const qint64 got = chunkAt(src, at, chunk, src.path());
            if (got <= 0)
                break;
            dst.writeMany(at + 1, chunk);
            at += got;
        }
    } catch (const PelkError &e) {
        raiseNaming(e, to.target());
    }
}

void copyInto(const QString &from, sets::NewFile &to)
{
    RecordFile src;
    try {
        src.open(from, 1, RecordFile::Mode::Read);
    } catch (const PelkError &e) {
        raiseNaming(e, from);
    }
    copyInto(src, to);
}

// Both files' change marks, or no text where a name no longer leads to the file opened.
RecordFile::ChangeMark stateMark(sets::SetSnapshot &source)
{
    RecordFile::ChangeMark mark;
    for (const auto &[file, path] : {std::pair{&source.index(), source.indexPath()},
                                     std::pair{&source.markers(), source.markerPath()}}) {
        try {
            if (!file->isFileAt(path))
                return {};
            const RecordFile::ChangeMark own = file->changeMark();
            mark.text += own.text + ' ';
            mark.settlesAfter = qMax(mark.settlesAfter, own.settlesAfter);
        } catch (const PelkError &e) {
            raiseNaming(e, path);
        }
    }
    return mark;
}

// Whether the file opened holds byte for byte what was copied into the new file.
bool holdsCopy(RecordFile &src, sets::NewFile &copy)
{
    QByteArray held, copied;
    RecordFile &dst = copy.records(1);
    for (qint64 at = 0;;) {
        const qint64 got = chunkAt(src, at, held, src.path());
        chunkAt(dst, at, copied, copy.target());
        if (held != copied)
            return false;
        if (got <= 0)
            return true;
        at += got;
    }
}

// The source copied into the new files as one state of it: false when it was written in place
// while it was read, or other files took its names (label entry blanks a deleted marker only
// after its index is replaced), and the copy is to be made again; false too when the deadline
// comes first.
bool copyAsOneState(sets::SetSnapshot &source, sets::NewFile &idx, sets::NewFile &mrk, const QDeadlineTimer &deadline)
{
    const RecordFile::ChangeMark before = stateMark(source);
    copyInto(source.index(), idx);
    copyInto(source.markers(), mrk);
    if (before.text.isEmpty() || stateMark(source).text != before.text)
        return false;
    if (!before.settlesAfter)
        return true;
    // Stamps within the clock's grain: a write may have left them as they were. Once the clock
    // has left that grain no write can, so the source as it stands then is compared with the copy.
    if (!common::waitForStampClock(before.settlesAfter, deadline))
        return false;
    const RecordFile::ChangeMark settled = stateMark(source);
    return settled.text == before.text && !settled.settlesAfter && holdsCopy(source.index(), idx) &&
           holdsCopy(source.markers(), mrk) && stateMark(source).text == before.text;
}

// The target names the source set: the same file, or, where nothing stands at its own spelling,
// the source's name in another letter case in the source's folder (one set, one lock).
bool namesSourceSet(const QString &srcIndex, const QString &dstIndex)
{
    if (paths::entryType(dstIndex) != 0)
        return paths::sameFile(srcIndex, dstIndex);
    return nameOf(srcIndex).compare(nameOf(dstIndex), Qt::CaseInsensitive) == 0 &&
           paths::sameFile(QFileInfo(srcIndex).path(), QFileInfo(dstIndex).path());
}

// A set whose index file went but whose marker file stayed: it is gone all the same.
QString markerLeftNotice(const QString &done, const QString &markerPath, const PelkError &why)
{
    return done + QStringLiteral(" Its marker file %1 could not be removed (%2); it is removed the next time a "
                                 "set of that name is used.")
                      .arg(nameOf(markerPath), why.description());
}

// The set opened once for reading (sets::SetSnapshot), heldHere as recoverSetIfFree takes it.
// Raises PelkError naming the file: a set without a marker file it can tell is refused.
std::unique_ptr<sets::SetSnapshot> openSetOnce(const QString &indexPath, bool heldHere)
{
    sets::MarkerFileOf marker;
    std::unique_ptr<sets::SetSnapshot> set;
    try {
        set = sets::SetSnapshot::open(indexPath, marker, heldHere);
    } catch (const PelkError &e) {
        raiseNaming(e, indexPath);
    }
    if (!set) {
        marker.orRefuse();
        raiseNaming(PelkError(common::ErrFileNotFound), sets::markerPathFor(indexPath));
    }
    return set;
}

// The lines of the `count` markers whose records are given, from marker `first` on: each trimmed of
// blanks and ended with CR LF.
// Returns the markers left out: those deleted in another program while they were read.
qint64 exportLines(const QByteArray &records, qint64 count, qint64 first, RecordFile &mrk, int labLines,
                   sets::DeletedMeanwhile &deletes, QByteArray &buffer)
{
    QByteArray line, lines;
    qint64 leftOut = 0;
    buffer.clear();
    for (qint64 i = 0; i < count; ++i) {
        const qint32 at = qFromLittleEndian<qint32>(records.constData() + i * common::kMarkerIndexLength);
        if (at < 1)
            throw PelkError(common::ErrBadRecordNumber, QStringLiteral("Marker %1 has no lines in the set.").arg(first + i));
        lines.clear();
        for (int j = 0; j < labLines; ++j) {
            if (!mrk.read(qint64(at) + j, line))
                throw sets::damagedMarker(first + i);
            lines += line;
        }
        if (deletes.deleted(at, lines.constData(), labLines)) {
            ++leftOut;
            continue;
        }
        for (int j = 0; j < labLines; ++j) {
            line = lines.sliced(qsizetype(j) * mrk.recordLength(), mrk.recordLength());
            const qint16 length = qFromLittleEndian<qint16>(line.constData());
            if (length < 0 || length > common::kMarkerLineLength - 2)
                throw PelkError(common::ErrBadRecordLength, QStringLiteral("Marker %1 has a damaged line.").arg(first + i));
            const char *s = line.constData() + 2;
            int from = 0, to = length;
            while (from < to && s[from] == ' ')
                ++from;
            while (to > from && s[to - 1] == ' ')
                --to;
            buffer.append(s + from, to - from);
            buffer.append("\r\n", 2);
        }
    }
    return leftOut;
}

} // namespace

bool isManagedSetFile(const QString &fileName)
{
    if (!sets::isListedSetFile(fileName))
        return false;
    const QChar tens = fileName.at(fileName.size() - 2);
    return tens >= QLatin1Char('0') && tens <= QLatin1Char('2');
}

QStringList listManagedSetFiles(const QString &folder)
{
    QStringList names = sets::listSetFiles(folder);
    names.removeIf([](const QString &n) { return !isManagedSetFile(n); });
    return names;
}

bool isDeletableSetFile(const QString &fileName)
{
    if (fileName.size() < 4)
        return false;
    const QString tail = fileName.right(4).toLower();
    return tail.at(0) == QLatin1Char('.') && (tail.at(1) == QLatin1Char('i') || tail.at(1) == QLatin1Char('m')) &&
           tail.at(2) >= QLatin1Char('0') && tail.at(2) <= QLatin1Char('3') && tail.at(3) >= QLatin1Char('0') &&
           tail.at(3) <= QLatin1Char('9');
}

QString namesInQuestion(const QStringList &chosen)
{
    QString names;
    for (const QString &n : chosen.mid(0, 10))
        names += QStringLiteral("  ") + n;
    return names;
}

QStringList ordinaryFiles(const QString &folder)
{
    QDir dir(folder);
    if (!paths::folderExists(folder))
        throw PelkError(common::ErrPathNotFound);
    return dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

bool sameFolder(const QString &a, const QString &b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    const QString ca = paths::withoutTrailingSep(QDir::cleanPath(a));
    const QString cb = paths::withoutTrailingSep(QDir::cleanPath(b));
    return ca.compare(cb, Qt::CaseInsensitive) == 0 || paths::sameFile(ca, cb);
}

void removeFileChecked(const QString &path)
{
    try {
        common::beforeFileStep(common::FileStep::Delete, path);
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            throw PelkError(common::errorForErrno(errno, common::ErrPathFileAccess));
    } catch (const PelkError &e) {
        raiseNaming(e, path);
    }
}

QString placeSetPair(const QString &srcIndex, const QString &dstIndex, Placing how, const sets::SetAsSeen *asked,
                     bool sourceHeldHere)
{
    // A set placed on itself would be deleted by its own move.
    if (namesSourceSet(srcIndex, dstIndex))
        throw PelkError(common::ErrFileAlreadyExists, QStringLiteral("%1 is the set itself.").arg(nameOf(srcIndex)));

    common::FileLock srcLock, dstLock;
    // A copy takes no lock of its source (label entry in another program may hold it), so another
    // program may replace the source meanwhile: it is copied from the files opened once, as one state.
    std::unique_ptr<sets::SetSnapshot> source;
    QString srcMarker;
    if (how == Placing::Move) {
        sets::lockSet(srcLock, srcIndex);
        sets::recoverSet(srcIndex);
        // The source goes as a whole: a swap its recovery left alone stops it, as it stops Sort.
        sets::refuseSwapLeftAlone(srcIndex);
        // Once a change of the source cut short is finished: it may have put a new marker file in.
        srcMarker = sets::markerFileToOpen(srcIndex, true);
    } else {
        sets::recoverSetIfFree(srcIndex, sourceHeldHere);
        if (!QFileInfo(srcIndex).isFile())
            raiseNaming(PelkError(common::ErrFileNotFound), srcIndex);
        source = openSetOnce(srcIndex, sourceHeldHere);
        srcMarker = source->markerPath();
    }
    sets::lockSet(dstLock, dstIndex);
    sets::SetAsSeen seen = asked ? *asked : sets::SetAsSeen{};
    sets::recoverSetAsSeen(dstIndex, seen);
    // Only now: a change of the target finished just above may have made its files. One lookup
    // serves the check and the paths, so the files checked are the files replaced.
    const sets::SetStanding target = sets::setStanding(dstIndex);
    if (asked)
        sets::checkSetAsSeen(seen, target);
    const QString dstIdx = target.index;
    // A target whose marker file is in question is refused as a source is: replaced, it would
    // leave those files behind to be taken for its own.
    const QString dstMrk = target.marker.orRefuse().orNew(sets::markerPathFor(dstIdx));
    sets::refuseLinkedSetFiles(dstIdx, dstMrk);
    sets::refuseSwapLeftAlone(dstIdx);

    if (!source)
        for (const QString &f : {srcIndex, srcMarker})
            if (!QFileInfo(f).isFile())
                raiseNaming(PelkError(common::ErrFileNotFound), f);
    // Label entry in another program writes the source in place, waiting for a read a moment
    // at most: a copy that met such a write is made again, and then refused, its waits for the
    // clock included, within a few seconds whatever the other program does.
    const QDeadlineTimer deadline(kCopyTime);
    for (int attempt = 1;; ++attempt) {
        QString step = dstIdx;
        try {
            sets::NewFile newIdx(dstIdx);
            step = dstMrk;
            sets::NewFile newMrk(dstMrk);
            if (!source) {
                copyInto(srcIndex, newIdx);
                copyInto(srcMarker, newMrk);
            } else if (!copyAsOneState(*source, newIdx, newMrk, deadline)) {
                if (attempt == kCopyTries || deadline.hasExpired())
                    throw sets::setChangingWhileRead(srcIndex);
                source.reset();
                step = srcIndex;
                source = openSetOnce(srcIndex, sourceHeldHere);
                continue;
            }
            step = dstIdx;
            sets::swapIn(dstIdx, {&newIdx, &newMrk});
            break;
        } catch (const PelkError &e) {
            // Also when the new pair stands but may not be on the disk yet: the source stays.
            raiseNaming(e, step);
        }
    }
    if (how == Placing::Copy)
        return {};
    const QString done = sameFolder(QFileInfo(srcIndex).path(), QFileInfo(dstIdx).path())
                             ? QStringLiteral("The set %1 was renamed to %2.").arg(nameOf(srcIndex), nameOf(dstIdx))
                             : QStringLiteral("The set %1 was moved to %2.")
                                   .arg(nameOf(srcIndex), QDir::toNativeSeparators(QFileInfo(dstIdx).path()));
    std::optional<PelkError> markerLeft;
    try {
        markerLeft = sets::removeSetFiles(srcIndex, srcMarker);
    } catch (const PelkError &e) {
        return QStringLiteral("The set %1 was copied to %2, but could not be removed from where it was (%3): both "
                              "are there now.")
            .arg(nameOf(srcIndex), QDir::toNativeSeparators(dstIdx), e.description());
    }
    return markerLeft ? markerLeftNotice(done, srcMarker, *markerLeft) : QString();
}

PlacingTarget targetOfPlacing(const QString &dstIndex, const common::AppState *st)
{
    // A change of the target cut short is finished first: a marker file that a removal half-way
    // left is no set to ask about. One listing serves that and the lookup.
    const QString name = nameOf(dstIndex);
    const auto isTarget = [&name](const QString &index) { return index.compare(name, Qt::CaseInsensitive) == 0; };
    QStringList notices;
    const std::optional<QStringList> listed =
        sets::entriesForLookup(QFileInfo(dstIndex).path(), isTarget, notices, sets::Leftovers::All, st);
    const sets::SetStanding now = sets::setStanding(dstIndex, listed ? &*listed : nullptr);
    now.marker.orRefuse();
    return {now.stands ? now.index : now.marker.path,
            sets::seeSet({now.index, now.marker.orNew(sets::markerPathFor(now.index))})};
}

QString deleteSetPair(const QString &indexPath, const sets::SetAsSeen *shown)
{
    common::FileLock lock;
    sets::lockSet(lock, indexPath);
    // A swap of the set cut short is finished and its temporaries go first: left behind, they
    // would wait for the next set made under the name.
    sets::SetAsSeen asShown = shown ? *shown : sets::SetAsSeen{};
    QStringList notices = {sets::recoverSetAsSeen(indexPath, asShown, sets::SetAfterRecovery::Deleted)};
    const sets::MarkerFileOf marker = sets::markerFileOf(indexPath);
    // The check would refuse a set whose marker file is in question, which Delete takes the
    // index of all the same.
    if (shown && !marker.refused())
        sets::checkSetAsSeen(asShown);
    else if (shown && sets::fileIdentity(indexPath) != asShown.idxId)
        throw sets::SetChangedMeanwhile(common::ErrFileAlreadyExists, nameOf(indexPath));
    // Only the set's own marker file goes, or a link at its name; never a file it cannot tell.
    const QString markerPath = marker.found() || marker.link == indexPath ? marker.path : marker.link;
    std::optional<PelkError> markerLeft;
    try {
        markerLeft = sets::removeSetFiles(indexPath, markerPath);
    } catch (const PelkError &e) {
        raiseNaming(e, indexPath);
    }
    const QString done = QStringLiteral("The set %1 was deleted.").arg(nameOf(indexPath));
    if (markerLeft)
        notices.append(markerLeftNotice(done, markerPath, *markerLeft));
    else if (!marker.inQuestion.isEmpty())
        notices.append(done + QLatin1Char(' ') + marker.keptText());
    notices.removeAll(QString());
    return notices.join(QStringLiteral("\n\n"));
}

namespace {

bool isDeletableIndexFile(const QString &name)
{
    return isDeletableSetFile(name) && name.at(name.size() - 3).toLower() == QLatin1Char('i');
}

// Takes the locks of every set in the folder, naming a set held elsewhere.
void lockFolder(common::FileLock &lock, const QString &folder)
{
    sets::lockFolderSets(lock, folder, [&folder] {
        QStringList indexNames = ordinaryFiles(folder);
        indexNames.removeIf([](const QString &f) { return !isDeletableIndexFile(f); });
        return indexNames;
    });
}

} // namespace

namespace {

enum class SetLocks { TakeEach, AllHeld };

// The leftovers among the folder's entries, found by the beginning of their names in any letter
// case.
class LeftoversByName {
public:
    explicit LeftoversByName(const QStringList &entries) : m_entries(entries)
    {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (sets::isSwapLeftoverInAnyCase(entries[i]))
                m_folded.push_back({entries[i].toCaseFolded(), i});
        std::sort(m_folded.begin(), m_folded.end());
    }

    // Those that begin with the set's index or marker file name, in the folder's order: all that
    // sets::recoverSet may take as the set's.
    QStringList ofSet(const QString &indexName) const
    {
        QList<qsizetype> found;
        for (const QString &prefix : {indexName, nameOf(sets::markerPathFor(indexName))}) {
            const QString folded = prefix.toCaseFolded();
            for (auto it = std::lower_bound(m_folded.begin(), m_folded.end(), std::pair{folded, qsizetype(0)});
                 it != m_folded.end() && it->first.startsWith(folded); ++it)
                found.append(it->second);
        }
        std::sort(found.begin(), found.end());
        QStringList names;
        for (const qsizetype i : found)
            names.append(m_entries[i]);
        return names;
    }

private:
    const QStringList &m_entries;
    std::vector<std::pair<QString, qsizetype>> m_folded;
};

// Finishes every set's swap or removal cut short in the folder, and removes its temporaries. A
// set removed half-way has lost its index file, and a new set's swap may be cut short before its
// index went in: their journals name them. A new set's run killed before its journal leaves only
// temporaries: they go too, unless another program holds the name (its run is still at work).
QStringList finishSwapsIn(const QString &folder, SetLocks locks)
{
    QStringList notices;
    const QStringList files = ordinaryFiles(folder);
    // Only a set that leftovers name has anything to finish (recoverSet touches nothing else).
    // Without leftovers no lock file is left behind.
    QSet<QString> named;
    for (const QString &f : files)
        if (sets::isSwapLeftover(f))
            if (const QString leftOf = sets::leftoverSetOf(f); !leftOf.isEmpty())
                named.insert(leftOf.toLower());
    if (named.isEmpty())
        return notices;
    const QSet<QString> listed(files.begin(), files.end());
    // Each set once, in the listing's order: a journal left alone says so once. Their locks are
    // held together, so that one listing taken under them shows every such set as it stands.
    QStringList toFinish;
    QSet<QString> taken;
    common::FileLock lock;
    std::exception_ptr refused;
    try {
        for (const QString &f : files) {
            const QString leftOf = sets::leftoverSetOf(f);
            const QString name = leftOf.isEmpty() ? f : leftOf;
            if (!isDeletableIndexFile(name) || !named.contains(name.toLower()) || taken.contains(name.toCaseFolded()))
                continue;
            if (!leftOf.isEmpty() && listed.contains(leftOf))
                continue;
            const QString indexPath = paths::join(folder, name);
            // A temporary of a name held elsewhere stays: the folder is then refused as in use.
            const bool temporaryOnly = sets::journaledSetOf(f).isEmpty() && !leftOf.isEmpty();
            if (locks == SetLocks::TakeEach && temporaryOnly && !sets::tryLockSetBeside(lock, indexPath))
                continue;
            if (locks == SetLocks::TakeEach && !temporaryOnly)
                sets::lockSetBeside(lock, indexPath);
            taken.insert(name.toCaseFolded());
            toFinish.append(name);
        }
    } catch (...) {
        // The sets before the one refused are finished first.
        refused = std::current_exception();
    }
    if (!toFinish.isEmpty()) {
        const std::optional<QStringList> entries = paths::entryNames(folder);
        if (!entries)
            throw PelkError(common::errorForErrno(errno, common::ErrPathNotFound));
        const LeftoversByName byName(*entries);
        for (const QString &name : toFinish) {
            const QStringList own = byName.ofSet(name);
            if (const QString notice = sets::recoverSet(paths::join(folder, name), sets::SetAfterRecovery::Stays,
                                                        nullptr, &own);
                !notice.isEmpty())
                notices.append(notice);
        }
    }
    if (refused)
        std::rethrow_exception(refused);
    return notices;
}

} // namespace

QStringList finishSwapsInFolder(const QString &folder) { return finishSwapsIn(folder, SetLocks::TakeEach); }

void removeFolderSetFiles(const QString &folder)
{
    // No program opens or makes a set here while its files go. Listed only now, so that a set
    // made before the locks were taken goes whole, and a change cut short since the question is
    // finished first.
    common::FileLock lock;
    lockFolder(lock, folder);
    finishSwapsIn(folder, SetLocks::AllHeld);
    QStringList setFiles = ordinaryFiles(folder);
    setFiles.removeIf([](const QString &f) { return !isDeletableSetFile(f); });
    for (const QString &f : setFiles) {
        try {
            removeFileChecked(paths::join(folder, f));
        } catch (const PelkError &) {
        }
    }
    try {
        removeFileChecked(sets::setLockPath(paths::join(folder, QStringLiteral("x.i00"))));
    } catch (const PelkError &) {
    }
}

void refuseFolderInUse(const QString &folder)
{
    common::FileLock lock;
    lockFolder(lock, folder);
}

std::unique_ptr<sets::SetSnapshot> openSetToExport(const QString &indexPath, bool heldHere)
{
    return openSetOnce(indexPath, heldHere);
}

ExportResult exportSetText(const QString &indexPath, int labLines, const QString &exportPath, bool heldHere)
{
    return exportSetText(*openSetToExport(indexPath, heldHere), labLines, exportPath);
}

ExportResult exportSetText(sets::SetSnapshot &set, int labLines, const QString &exportPath)
{
    RecordFile &idx = set.index();
    RecordFile &mrk = set.markers();
    QString step = exportPath;
    try {
        sets::NewFile out(exportPath);
        RecordFile &text = out.records(1);
        qint64 written = 1;

        const qint64 count = qMax<qint64>(0, set.markerCount());
        ExportResult result;
        result.markers = count;
        sets::DeletedMeanwhile deletes(idx, mrk);
        QByteArray records, again, buffer;
        for (qint64 k = 1; k <= count && labLines > 0;) {
            qint64 got = 0, leftOut = 0;
            // The chunk's records are read again after its lines: label entry in another program
            // may alter a marker meanwhile, and then the chunk is read again, so that each marker
            // goes out with the lines of one state.
            for (int attempt = 0;; ++attempt) {
                step = set.indexPath();
                got = idx.readMany(k + common::kHeaderIndexRecords, qMin(kExportChunkMarkers, count - k + 1),
                                   records);
                if (got <= 0)
                    throw PelkError(common::ErrInputPastEnd);
                step = set.markerPath();
                {
                    // Read a line at a time: a write in place waits for the chunk's lines.
                    const common::RecordReadLock reading(mrk);
                    leftOut = exportLines(records, got, k, mrk, labLines, deletes, buffer);
                }
                step = set.indexPath();
                if (idx.readMany(k + common::kHeaderIndexRecords, got, again) == got && again == records)
                    break;
                if (attempt == sets::kMarkerReadTries)
                    throw sets::markerChangingWhileRead(k);
            }
            result.markers -= leftOut;
            step = exportPath;
            if (!buffer.isEmpty()) {
                text.writeMany(written, buffer);
                written += buffer.size();
            }
            k += got;
        }
        sets::swapIn(exportPath, {&out});
        return result;
    } catch (const PelkError &e) {
        raiseNaming(e, step);
    }
}

std::optional<QString> newFolderName(const QString &typed)
{
    QString name = common::rtrimmed(typed);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.trimmed().isEmpty())
        return std::nullopt;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part.size() > 25)
            return std::nullopt;
        if (!part.isEmpty() && !paths::isPlainName(part))
            return std::nullopt;
        for (const QChar c : part)
            if (c.unicode() < 0x20)
                return std::nullopt;
    }
    return name;
}

} // namespace setmgmt
