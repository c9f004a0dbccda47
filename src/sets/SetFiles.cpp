#include "sets/SetFiles.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileFaults.h"
#include "common/FileLock.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "sets/MarkerFile.h"
#include "sets/SetRewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace sets {

using common::RecordFile;

bool isSetNameCharacter(QChar c)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() >= 32 && c.unicode() != 127 && !refused.contains(c);
}

bool isValidSetName(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxSetNameLength || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    return std::all_of(name.begin(), name.end(), isSetNameCharacter);
}

QString versionText(int version)
{
    return QStringLiteral("%1").arg(version, 2, 10, QLatin1Char('0'));
}

QString markerPathFor(const QString &indexPath)
{
    return indexPath.left(indexPath.size() - 3) + QLatin1Char('m') + indexPath.right(2);
}


int versionOf(const QString &indexFileName)
{
    const QString last = indexFileName.right(2);
    if (last.size() < 2 || !last.at(0).isDigit())
        return 0;
    return last.at(1).isDigit() ? last.toInt() : last.left(1).toInt();
}

bool isIndexFileNameOf(const QString &e, const QString &name)
{
    if (e.size() != name.size() + 4 || e.left(name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    const QString ext = e.mid(name.size());
    return ext.left(2).compare(QLatin1String(".i"), Qt::CaseInsensitive) == 0 && ext.at(2).isDigit() &&
           ext.at(3).isDigit() && ext.at(2).unicode() < 128 && ext.at(3).unicode() < 128;
}

QStringList findSetIndexFiles(const QString &folder, const QString &name, const QStringList *listed)
{
    QStringList found;
    if (!isValidSetName(name))
        return found;
    const QStringList entries = listed ? *listed : QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : entries) {
        if (isIndexFileNameOf(e, name) && (!listed || QFileInfo(common::paths::join(folder, e)).isFile()))
            found.append(e);
    }
    // Where the name matches sets in several letter cases, the one spelled as given is meant.
    auto asGiven = [&](const QString &file) { return file.startsWith(name); };
    std::sort(found.begin(), found.end(), [&](const QString &a, const QString &b) {
        if (asGiven(a) != asGiven(b))
            return asGiven(a);
        const int va = versionOf(a), vb = versionOf(b);
        return va != vb ? va < vb : a < b;
    });
    return found;
}

int nextVersion(const QString &folder, const QString &name)
{
    int highest = 0;
    for (const QString &f : findSetIndexFiles(folder, name))
        highest = std::max(highest, versionOf(f));
    return highest + 1;
}

common::SetHeader readSetHeader(const QString &indexPath)
{
    RecordFile f(indexPath, common::kSetHeaderLength, RecordFile::Mode::Read);
    QByteArray rec;
    f.read(1, rec);
    return common::SetHeader::decode(rec);
}

void writeSetHeader(const QString &indexPath, const common::SetHeader &header)
{
    RecordFile f(indexPath, common::kSetHeaderLength, RecordFile::Mode::ReadWrite);
    f.write(1, header.encode());
}

qint64 markerCountForLength(qint64 indexFileBytes)
{
    return indexFileBytes / common::kMarkerIndexLength - common::kHeaderIndexRecords;
}

namespace {

common::PelkError damagedSet(const QString &indexPath, const QString &what)
{
    return common::PelkError(common::ErrBadRecordLength,
                             QStringLiteral("The set %1 is damaged (%2).").arg(QFileInfo(indexPath).fileName(), what));
}

} // namespace

void checkSetHeader(const common::SetHeader &header, const QString &indexPath)
{
    if (header.SetLines < 1 || header.SetLines > kMaxSetLines || (header.SetDbl != 0 && header.SetDbl != -1))
        throw damagedSet(indexPath, QStringLiteral("%1 lines, sides %2").arg(header.SetLines).arg(header.SetDbl));
}

qint32 checkedMarkerCount(qint64 indexFileBytes, const QString &indexPath)
{
    const qint64 count = markerCountForLength(indexFileBytes);
    // Marker k is index record k + 5, and record numbers are 32-bit.
    if (count > std::numeric_limits<qint32>::max() - common::kHeaderIndexRecords)
        throw damagedSet(indexPath, QStringLiteral("%1 markers in its index file, more than a set can hold").arg(count));
    return static_cast<qint32>(count);
}

common::PelkError damagedMarker(qint64 marker)
{
    return common::PelkError(common::ErrBadRecordLength,
                             QStringLiteral("Marker %1 is damaged: its lines are not in the set.").arg(marker));
}

common::PelkError markerChangingWhileRead(qint64 marker)
{
    return common::PelkError::plain(common::ErrPermissionDenied,
                                    QStringLiteral("Marker %1 was being altered by another window or program while it "
                                                   "was read. Try again when it is done.")
                                        .arg(marker));
}

void checkMarkerLines(const common::MarkerIndexRecord &rec, qint64 marker, int lines, qint64 lineRecords)
{
    if (rec.MrkFirst < 1 || static_cast<qint64>(rec.MrkFirst) + lines - 1 > lineRecords)
        throw damagedMarker(marker);
}

QString setLockPath(const QString &indexPath)
{
    return common::paths::join(QFileInfo(indexPath).path(), QStringLiteral(".pelk-locks"));
}

namespace {

// A set's byte in its folder's lock file: from its name regardless of letter case, the same
// in every program (FNV-1a), far enough apart that two sets sharing one is not to be met.
qint64 setLockByte(const QString &indexPath)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : QFileInfo(indexPath).fileName().toLower().toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return static_cast<qint64>(h >> 16);
}

// The lock file takes the permissions of its folder, so that whoever may change sets there
// may also lock them.
unsigned lockFileMode(const QString &indexPath)
{
    struct stat sb;
    if (::stat(QFile::encodeName(QFileInfo(indexPath).path()).constData(), &sb) != 0)
        return 0666;
    return (sb.st_mode & 0666) | 0600;
}

} // namespace

bool tryLockSet(common::FileLock &lock, const QString &indexPath)
{
    return lock.tryLock(setLockPath(indexPath), setLockByte(indexPath), lockFileMode(indexPath));
}

namespace {

// Sets that may be read but not written, and what the operator can still do with them.
common::PelkError notWritable(const QString &what, const QString &them)
{
    return common::PelkError(common::ErrPermissionDenied,
                             QStringLiteral("%1: %2 can be looked at, printed and copied, but not changed.").arg(what, them));
}

// Runs open, which opens one of the set's files for writing; a file the operator may only read
// refuses the set by name.
void openingForWriting(const QString &indexPath, const QString &path, const std::function<void()> &open)
{
    try {
        open();
    } catch (const common::PelkError &e) {
        if (e.number() != common::ErrPermissionDenied)
            throw;
        const QString set = QFileInfo(indexPath).fileName(), file = QFileInfo(path).fileName();
        throw SetReadOnly(notWritable(file == set ? QStringLiteral("The set %1 is read-only").arg(set)
                                                  : QStringLiteral("The set %1 is read-only (its file %2)").arg(set, file),
                                      QStringLiteral("it")));
    }
}

} // namespace

namespace {

// Takes `length` bytes of the folder's lock file from `at`; false when another program holds any.
bool takeSetLocks(common::FileLock &lock, const QString &indexPath, qint64 at, qint64 length)
{
    try {
        return lock.tryLock(setLockPath(indexPath), at, lockFileMode(indexPath), length);
    } catch (const common::PelkError &e) {
        if (e.number() != common::ErrPermissionDenied)
            throw;
        throw notWritable(QStringLiteral("The folder %1 cannot be written")
                              .arg(QDir::toNativeSeparators(QFileInfo(indexPath).absolutePath())),
                          QStringLiteral("its sets"));
    }
}

common::PelkError inUse(const QString &what)
{
    return common::PelkError(common::ErrPermissionDenied, QStringLiteral("%1 is in use by another program.").arg(what));
}

} // namespace

void lockSet(common::FileLock &lock, const QString &indexPath)
{
    if (!takeSetLocks(lock, indexPath, setLockByte(indexPath), 1))
        throw inUse(QStringLiteral("The set %1").arg(QFileInfo(indexPath).fileName()));
}

void lockSetBeside(common::FileLock &lock, const QString &indexPath)
{
    if (!lock.isLocked())
        lockSet(lock, indexPath);
    else if (!lock.tryLockMore(setLockByte(indexPath)))
        throw inUse(QStringLiteral("The set %1").arg(QFileInfo(indexPath).fileName()));
}

bool tryLockSetBeside(common::FileLock &lock, const QString &indexPath)
{
    return lock.isLocked() ? lock.tryLockMore(setLockByte(indexPath)) : tryLockSet(lock, indexPath);
}

void lockFolderSets(common::FileLock &lock, const QString &folder, const std::function<QStringList()> &indexNames)
{
    if (takeSetLocks(lock, common::paths::join(folder, QStringLiteral("x.i00")), 0, 0))
        return;
    for (const QString &name : indexNames()) {
        common::FileLock one;
        lockSet(one, common::paths::join(folder, name));
    }
    // Let go of meanwhile, or held for a name the folder does not show.
    throw inUse(QStringLiteral("A set in the folder %1").arg(QDir::toNativeSeparators(folder)));
}

QString recoverSetIfFree(const QString &indexPath, bool heldHere)
{
    if (heldHere)
        return recoverSet(indexPath);
    common::FileLock lock;
    bool held = false;
    try {
        held = !tryLockSet(lock, indexPath);
    } catch (const common::PelkError &e) {
        // A folder where the lock file cannot be made holds no swap of ours to finish: nothing
        // of ours could be written there. Reading needs no lock.
        if (e.number() == common::ErrPermissionDenied)
            return {};
        throw;
    }
    if (!held)
        return recoverSet(indexPath);
    // Only the holder finishes its change; meanwhile an index may stand over the marker file it
    // replaces.
    if (swapJournalStandsBeside(indexPath))
        throw common::PelkError::plain(common::ErrPermissionDenied,
                                       QStringLiteral("The set %1 is in use by another program, which has not "
                                                      "finished changing it. Try again when it is done.")
                                           .arg(QFileInfo(indexPath).fileName()));
    return {};
}

QString recoverSetIfCutShort(const QString &indexPath, bool heldHere)
{
    return swapJournalStandsBeside(indexPath) ? recoverSetIfFree(indexPath, heldHere) : QString();
}

std::optional<QStringList> entriesForLookup(const QString &folder, const std::function<bool(const QString &)> &isOfName,
                                            QStringList &notices, Leftovers finished, const common::AppState *st)
{
    std::optional<QStringList> listed = common::paths::entryNames(folder);
    if (!listed)
        return listed;
    QStringList cut;
    for (const QString &name : *listed)
        if (const QString set = leftoverSetOf(name);
            !set.isEmpty() && (finished == Leftovers::All || removedSetOf(name).isEmpty()) && isOfName(set) &&
            !cut.contains(set))
            cut.append(set);
    if (cut.isEmpty())
        return listed;
    for (const QString &set : cut) {
        const QString indexPath = common::paths::join(folder, set);
        notices.append(recoverSetIfFree(indexPath, st && labelEntryHoldsSet(*st, indexPath)));
    }
    notices.removeAll(QString());
    return common::paths::entryNames(folder);
}

std::optional<QStringList> entriesForSetName(const QString &folder, const QString &name, QStringList &notices,
                                             const common::AppState *st)
{
    return entriesForLookup(
        folder, [&name](const QString &index) { return isIndexFileNameOf(index, name); }, notices, Leftovers::OfSwaps,
        st);
}

void removeQuickSetFiles(const common::AppState &st, const QString &idxPath, const QString &mrkPath)
{
    common::FileLock lock;
    try {
        // Label entry here holding the quick set holds its lock.
        if (!isOpenInLabelEntry(st, idxPath) && !tryLockSet(lock, idxPath))
            return;
    } catch (const common::PelkError &) {
        // No lock file can be made there, and so nothing removed either.
        return;
    }
    for (const QString &p : {idxPath, mrkPath})
        if (QFileInfo(p).fileName().startsWith(kQuickSetName + QLatin1Char('.'), Qt::CaseInsensitive))
            QFile::remove(p);
}

namespace {

// Refuses the set by name when either of its files stands but may only be read.
void refuseReadOnlyFiles(const QString &indexPath, const QString &markerPath)
{
    for (const QString &path : {indexPath, markerPath}) {
        openingForWriting(indexPath, path, [&] {
            common::beforeFileStep(common::FileStep::Open, path);
            // Never created here: a missing file is for the reading to report, or made later.
            const int fd = common::paths::openRegularFd(path, O_RDWR);
            if (fd >= 0)
                ::close(fd);
            else if (fd == -1 && common::errorForErrno(errno, 0) == common::ErrPermissionDenied)
                throw common::PelkError(common::ErrPermissionDenied);
        });
    }
}

} // namespace

void lockSetForRewrite(common::FileLock &lock, const QString &indexPath, const QString &markerPath, SetAsSeen *seen)
{
    lockSet(lock, indexPath);
    refuseLinkedSetFiles(indexPath, markerPath);
    if (seen)
        recoverSetAsSeen(indexPath, *seen);
    else
        recoverSet(indexPath);
    // The new files would take the old ones' permissions, and could then not be written.
    refuseReadOnlyFiles(indexPath, markerPath);
}

SetAsSeen seeSet(const SetPaths &files) { return {files, fileIdentity(files.IdxPath), fileIdentity(files.MrkPath)}; }

SetStanding setStanding(const QString &indexPath, const QStringList *listed)
{
    const unsigned type = common::paths::entryType(indexPath);
    SetStanding out{indexPath, type == S_IFREG, {}};
    std::optional<QStringList> own;
    // A link there is named, as markerFileOf names it, rather than passed over.
    if (type != S_IFREG && type != S_IFLNK) {
        // One listing serves the index in another letter case and the marker file.
        const QString folder = QFileInfo(indexPath).path();
        if (!listed) {
            own = common::paths::entryNames(folder);
            if (!own)
                throw common::PelkError(common::errorForErrno(errno, common::ErrPathNotFound));
            listed = &*own;
        }
        const QString name = QFileInfo(indexPath).fileName();
        QString found;
        for (const QString &e : *listed)
            if (e.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || e < found) &&
                common::paths::isRegularFile(common::paths::join(folder, e)))
                found = e;
        if (!found.isEmpty())
            out = {common::paths::join(folder, found), true, {}};
    }
    out.marker = markerFileOf(out.index, listed);
    return out;
}

void checkSetAsSeen(const SetAsSeen &seen) { checkSetAsSeen(seen, setStanding(seen.files.IdxPath)); }

void checkSetAsSeen(const SetAsSeen &seen, const SetStanding &now)
{
    // Anything but a plain file at the path itself is weighed by its identity.
    if (fileIdentity(now.index) != seen.idxId || (now.stands && now.index != seen.files.IdxPath))
        throw SetChangedMeanwhile(common::ErrFileAlreadyExists, QFileInfo(now.index).fileName());
    now.marker.orRefuse();
    const QString marker = now.marker.orNew(seen.files.MrkPath);
    if (fileIdentity(marker) != seen.mrkId || (now.marker.found() && now.marker.path != seen.files.MrkPath))
        throw SetChangedMeanwhile(common::ErrFileAlreadyExists, QFileInfo(marker).fileName());
}

QString recoverSetAsSeen(const QString &indexPath, SetAsSeen &seen, SetAfterRecovery after)
{
    RecoveryDone done;
    const QString notice = recoverSet(indexPath, after, &done);
    if (seen.mrkId != "-" && done.removed.contains(seen.mrkId) && fileIdentity(seen.files.MrkPath) == "-")
        seen.mrkId = QByteArrayLiteral("-");
    // A swap cut short once its new index was in: the index seen was the swap's own, so the
    // marker file this recovery put in beside it is the one that index was written for.
    const auto swappedIn = [&done](const QString &path) -> const RecoveryDone::SwappedIn * {
        const QString name = QFileInfo(path).fileName();
        for (const RecoveryDone::SwappedIn &s : done.swappedIn)
            if (s.name == name)
                return &s;
        return nullptr;
    };
    const RecoveryDone::SwappedIn *idx = swappedIn(seen.files.IdxPath), *mrk = swappedIn(seen.files.MrkPath);
    if (idx && mrk && seen.idxId == idx->id && seen.mrkId == mrk->replacedId &&
        fileIdentity(seen.files.MrkPath) == mrk->id)
        seen.mrkId = mrk->id;
    return notice;
}

QString changedMeanwhileText(const SetChangedMeanwhile &e)
{
    return QStringLiteral("The set's file %1 was changed by another window or program since it was shown. Nothing "
                          "was written.")
        .arg(e.description());
}

namespace {

// Makes the set's two files afresh, the header in the index and no marker: both go in at once,
// so that a crash leaves the folder as it was or the whole new set (see swapIn).
void makeSetAfresh(const SetPaths &files, const common::SetHeader &header)
{
    NewFile empty(files.MrkPath), index(files.IdxPath);
    openingForWriting(files.IdxPath, files.IdxPath,
                      [&] { index.records(common::kSetHeaderLength).write(1, header.encode()); });
    swapIn(files.IdxPath, {&empty, &index});
}

void openSetFilesWith(common::AppState &st, const SetPaths &files, const common::SetHeader *newHeader,
                      const SetMaking &making, bool held = false)
{
    // The set open until now stays open and held until the new one is. Reopening it, its own
    // lock serves: a second holder in this program would be refused.
    common::FileLock lock;
    const bool reopening = held || labelEntryHoldsSet(st, files.IdxPath);
    if (!reopening)
        lockSet(lock, files.IdxPath);
    bool madeIndex = false, madeMarker = false;
    try {
        refuseLinkedSetFiles(files.IdxPath, files.MrkPath);
        SetAsSeen seen = making.seen;
        common::ShowNotice(st, recoverSetAsSeen(files.IdxPath, seen));
        // Files the operator may only read, in a folder where the set's lock could be taken.
        if (newHeader) {
            if (making.kind != SetMaking::Kind::Quick && !seen.files.IdxPath.isEmpty())
                checkSetAsSeen(seen);
            // Both files first: a header written into a set that is then refused would change it.
            refuseReadOnlyFiles(files.IdxPath, files.MrkPath);
            madeIndex = !QFileInfo::exists(files.IdxPath);
            if (making.kind == SetMaking::Kind::Existing) {
                openingForWriting(files.IdxPath, files.IdxPath, [&] { writeSetHeader(files.IdxPath, *newHeader); });
            } else {
                makeSetAfresh(files, *newHeader);
                madeIndex = madeMarker = true;
            }
        }
        auto openForWriting = [&](RecordFile &f, const QString &path, int recordLength) {
            openingForWriting(files.IdxPath, path, [&] { f.open(path, recordLength, RecordFile::Mode::ReadWrite); });
        };
        RecordFile idx, mrk;
        openForWriting(idx, files.IdxPath, common::kMarkerIndexLength);
        QByteArray header;
        idx.readMany(1, common::kHeaderIndexRecords, header);
        checkSetHeader(common::SetHeader::decode(header), files.IdxPath);
        checkedMarkerCount(idx.byteSize(), files.IdxPath);
        openForWriting(mrk, files.MrkPath, st.LineWdth + 2);
        // The old set's files close, and its lock goes, as idx, mrk and lock go out of scope.
        st.SetIdxFile.swap(idx);
        st.SetMrkFile.swap(mrk);
        if (!reopening)
            st.SetLock.swap(lock);
        st.IdxPath = files.IdxPath;
        st.MrkPath = files.MrkPath;
    } catch (const common::PelkError &) {
        // Only a file made here goes: an existing set's index holds its markers. It goes while
        // the lock is held: once released, the name may be another program's new set.
        if (madeIndex)
            QFile::remove(files.IdxPath);
        if (madeMarker)
            QFile::remove(files.MrkPath);
        throw;
    }
}

} // namespace

void openSetFiles(common::AppState &st, const SetPaths &files) { openSetFilesWith(st, files, nullptr, {}); }

void openSetFiles(common::AppState &st) { openSetFiles(st, {st.IdxPath, st.MrkPath}); }

void reopenHeldSetFiles(common::AppState &st, const SetPaths &files)
{
    // Without the lock the set may have been changed meanwhile: it is opened afresh or not at all.
    if (!st.SetLock.isLocked())
        throw common::PelkError(common::ErrBadFileNameOrNumber);
    // A file that has gone is not made afresh: the index points at lines in it.
    for (const QString &path : {files.IdxPath, files.MrkPath})
        if (!QFileInfo(path).isFile())
            throw common::PelkError(common::ErrFileNotFound);
    openSetFilesWith(st, files, nullptr, {}, true);
}

bool setFilesOpenAgain(common::AppState &st)
{
    if (st.SetIdxFile.isOpen() && st.SetMrkFile.isOpen())
        return true;
    try {
        reopenHeldSetFiles(st, {st.IdxPath, st.MrkPath});
        return true;
    } catch (const common::PelkError &e) {
        st.ui.messageBox(QStringLiteral("The set %1 is closed: its files could not be opened again (%2). Nothing was "
                                        "written. Put its files back and try again, or close label entry and open "
                                        "the set again.")
                             .arg(QFileInfo(st.IdxPath).fileName(), common::errorBoxText(e)));
        return false;
    }
}

void openSetFilesWritingHeader(common::AppState &st, const SetPaths &files, const common::SetHeader &header,
                               const SetMaking &making)
{
    openSetFilesWith(st, files, &header, making);
}

void closeSetFiles(common::AppState &st)
{
    st.SetIdxFile.close();
    st.SetMrkFile.close();
    st.SetLock.release();
}

qint16 labLinesFor(const common::SetHeader &header)
{
    return static_cast<qint16>(header.SetDbl == -1 ? header.SetLines * 2 : header.SetLines);
}

} // namespace sets

namespace sets {

bool askAboutExistingSet(common::AppState &st, int message, const QString &file)
{
    QString text = common::LangMsg(st, message);
    if (!file.isEmpty())
        text += QLatin1Char(' ') + QFileInfo(file).fileName();
    st.MsgAnswer =
        static_cast<qint16>(st.ui.messageBox(text, common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    return st.MsgAnswer == common::vbYes;
}

QString labelEntryHeldIndex(const common::AppState &st)
{
    if (!st.SetLock.isLocked())
        return {};
    // A failed Save closes the files and keeps the lock; the set's paths stay for reopening it.
    return st.SetIdxFile.isOpen() ? st.SetIdxFile.path() : st.IdxPath;
}

bool labelEntryHoldsSet(const common::AppState &st, const QString &indexPath)
{
    const QString held = labelEntryHeldIndex(st);
    return !held.isEmpty() &&
           QFileInfo(held).fileName().compare(QFileInfo(indexPath).fileName(), Qt::CaseInsensitive) == 0 &&
           common::paths::sameFile(QFileInfo(held).path(), QFileInfo(indexPath).path());
}

bool isOpenInLabelEntry(const common::AppState &st, const QString &indexPath)
{
    return (st.SetIdxFile.isOpen() && common::paths::sameFile(st.SetIdxFile.path(), indexPath)) ||
           labelEntryHoldsSet(st, indexPath);
}

bool refuseSetOpenInLabelEntry(common::AppState &st, const QString &indexPath)
{
    if (!isOpenInLabelEntry(st, indexPath))
        return false;
    st.ui.messageBox(QStringLiteral("This set is open in label entry. Close it there, then try again."));
    return true;
}

} // namespace sets
