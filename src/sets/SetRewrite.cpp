#include "sets/SetRewrite.h"

#include "common/FileFaults.h"
#include "common/SharedRoutines.h"
#include "common/Paths.h"
#include "sets/MarkerFile.h"
#include "sets/SetFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <new>
#include <unistd.h>

namespace sets {

using common::FileStep;
using common::PelkError;
using common::RecordFile;

namespace {

const QLatin1String kTempSuffix(".pelk-tmp");
const QLatin1String kJournalSuffix(".pelk-swap");
// The journal of a set's removal: it names the two files, each with its identity.
const QLatin1String kRemovalSuffix(".pelk-gone");
const QByteArray kRemovalHead("PELKGONE 1\n");
// Version 1 journals named the files only; version 2 also tells them apart from any others of
// those names (see fileIdentity).
const QByteArray kJournalHeadV1("PELKSWAP 1\n");
const QByteArray kJournalHead("PELKSWAP 2\n");
constexpr int kTagLength = 6;
constexpr qint64 kChunkRecords = 16384;
// Journals are a few short lines; more is none of ours.
constexpr qsizetype kJournalReadLimit = 4096;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString folderOf(const QString &path)
{
    const QString dir = QFileInfo(path).path();
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

QString nameOf(const QString &path) { return QFileInfo(path).fileName(); }

QString randomTag()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < kTagLength; ++i)
        tag.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]));
    return tag;
}

// A temporary of ours made for a file named base.
bool isTempOf(const QString &name, const QString &base)
{
    if (name.size() != base.size() + 1 + kTagLength + kTempSuffix.size())
        return false;
    if (!name.startsWith(base, Qt::CaseInsensitive) || name.at(base.size()) != QLatin1Char('.') ||
        !name.endsWith(kTempSuffix))
        return false;
    for (int i = 0; i < kTagLength; ++i) {
        const QChar c = name.at(base.size() + 1 + i);
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

void renameFile(const QString &from, const QString &to)
{
    common::beforeFileStep(FileStep::Rename, to);
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw PelkError(common::errorForErrno(errno, common::ErrPathFileAccess));
}

PelkError journalLeftBehind(const QString &journalPath)
{
    return PelkError(common::ErrFileAlreadyExists,
                     QStringLiteral("The file %1 was left by an interrupted change of this set. Move it, and the "
                                    "files it names, out of the folder, then try again.")
                         .arg(nameOf(journalPath)));
}

// Puts a new journal in place, never over one that is there: a journal left alone by
// recoverSet stays for the operator.
void placeJournal(const QString &from, const QString &to)
{
    common::beforeFileStep(FileStep::Rename, to);
    int r = ::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE);
    if (r != 0 && errno == EINVAL) {
        // A file system without the no-replace rename: the set's lock keeps others out meanwhile.
        struct stat sb;
        if (::lstat(native(to).constData(), &sb) == 0)
            errno = EEXIST;
        else
            r = ::rename(native(from).constData(), native(to).constData());
    }
    if (r == 0)
        return;
    if (errno == EEXIST)
        throw journalLeftBehind(to);
    throw PelkError(common::errorForErrno(errno, common::ErrPathFileAccess));
}

void removeFile(const QString &path)
{
    common::beforeFileStep(FileStep::Delete, path);
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw PelkError(common::errorForErrno(errno, common::ErrPathFileAccess));
}

void syncFolder(const QString &folder)
{
    common::beforeFileStep(FileStep::Sync, folder);
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw PelkError(common::errorForErrno(errno, common::ErrPathFileAccess));
    const int r = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    if (r != 0 && e != EINVAL)
        throw PelkError(common::errorForErrno(e, common::ErrDeviceIO));
}

bool exists(const QString &path)
{
    struct stat sb;
    return ::lstat(native(path).constData(), &sb) == 0;
}

QStringList folderEntries(const QString &folder)
{
    std::optional<QStringList> names = common::paths::entryNames(folder);
    if (!names)
        throw PelkError(common::errorForErrno(errno, common::ErrPathNotFound));
    return *std::move(names);
}

QString journalPathFor(const QString &indexPath) { return indexPath + kJournalSuffix; }

} // namespace

QByteArray fileIdentity(const QString &path)
{
    struct stat sb;
    if (::lstat(native(path).constData(), &sb) != 0) {
        if (errno == ENOENT)
            return QByteArrayLiteral("-");
        throw PelkError(common::errorForErrno(errno, common::ErrPathFileAccess));
    }
    return QByteArray::number(quint64(sb.st_ino)) + ':' + QByteArray::number(qint64(sb.st_size)) + ':' + QByteArray::number(qint64(sb.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(sb.st_mtim.tv_nsec));
}

namespace {

// The opening of a journal; none when the file of that name is no plain file (a pipe of that
// name would keep a blocking open waiting for a writer, and a folder holds no journal).
std::optional<QByteArray> journalText(const QString &path)
{
    const int fd = common::paths::openRegularFd(path, O_RDONLY | O_NOFOLLOW);
    if (fd == common::paths::kNotRegularFile || (fd < 0 && errno == ELOOP))
        return std::nullopt;
    common::FaultableFile f(path);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const PelkError e(common::errorForErrno(fd < 0 ? errno : EIO, common::ErrPathFileAccess));
        if (fd >= 0)
            ::close(fd);
        throw PelkError(e.number(), e.description() + QStringLiteral(": ") + nameOf(path));
    }
    // A journal that could not be read is no journal that is not ours: the set may stand between
    // the renames it names.
    QByteArray text(kJournalReadLimit, Qt::Uninitialized);
    const qint64 got = f.read(text.data(), text.size());
    if (got < 0) {
        const PelkError e(common::ErrDeviceIO);
        throw PelkError(e.number(), e.description() + QStringLiteral(": ") + nameOf(path));
    }
    text.truncate(got);
    return text;
}

struct JournalEntry {
    QString newName, targetName;
    // The new file's identity, and the target's when the journal was written; empty in a
    // version 1 journal.
    QByteArray newId, targetId;
};

struct Journal {
    bool identified = false;
    QList<JournalEntry> entries;
};

// The journal's entries; none when it is not one of ours for this set.
std::optional<Journal> readJournal(const QString &path, const QString &idxName, const QString &mrkName)
{
    const std::optional<QByteArray> read = journalText(path);
    if (!read)
        return std::nullopt;
    const QByteArray &bytes = *read;
    Journal journal;
    journal.identified = bytes.startsWith(kJournalHead);
    if (!journal.identified && !bytes.startsWith(kJournalHeadV1))
        return std::nullopt;
    const QList<QByteArray> lines = bytes.mid(kJournalHead.size()).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != (journal.identified ? 4 : 2))
            return std::nullopt;
        JournalEntry e{QFile::decodeName(fields[0]), QFile::decodeName(fields[1]), {}, {}};
        if (journal.identified) {
            e.newId = fields[2];
            e.targetId = fields[3];
        }
        const bool knownTarget = e.targetName.compare(idxName, Qt::CaseInsensitive) == 0 ||
                                 e.targetName.compare(mrkName, Qt::CaseInsensitive) == 0;
        if (!knownTarget || !isTempOf(e.newName, e.targetName))
            return std::nullopt;
        journal.entries.append(e);
    }
    if (journal.entries.isEmpty())
        return std::nullopt;
    return journal;
}

// Whether the files in the folder are those the journal was written for, each at its stage of
// the swap: a new file not yet renamed in beside the target it was to replace, or one renamed in
// under the target's name. A version 1 journal cannot show it.
bool swapIsOurs(const QString &folder, const Journal &journal)
{
    if (!journal.identified)
        return false;
    for (const JournalEntry &e : journal.entries) {
        const QByteArray now = fileIdentity(common::paths::join(folder, e.newName));
        const QByteArray target = fileIdentity(common::paths::join(folder, e.targetName));
        const bool waiting = now == e.newId && target == e.targetId;
        const bool renamedIn = now == "-" && target == e.newId;
        if (!waiting && !renamedIn)
            return false;
    }
    return true;
}

// Renames in every new file the journal still names, then lets the journal go.
void rollForward(const QString &folder, const QString &journalPath, const QList<JournalEntry> &entries)
{
    for (const JournalEntry &e : entries) {
        const QString from = common::paths::join(folder, e.newName);
        if (exists(from))
            renameFile(from, common::paths::join(folder, e.targetName));
    }
    syncFolder(folder);
    removeFile(journalPath);
    syncFolder(folder);
}

QString leftAloneNotice(const QString &journalName, const QString &idxName, SetAfterRecovery after)
{
    if (after == SetAfterRecovery::Deleted)
        return QStringLiteral("The set %2 was deleted. The file %1 beside it was left by an interrupted change that "
                              "is not shown to be the set's: it was not applied and stays in the folder. Look at it, "
                              "and the files it names, before a set of that name is made again.")
            .arg(journalName, idxName);
    return QStringLiteral("The file %1 was left by an interrupted change, and the files of the set %2 are not "
                          "shown to be the ones it was written for. It was not applied and nothing was removed: the "
                          "set stays as it is. Move %1 and the files it names out of the folder before the set is "
                          "changed as a whole.")
        .arg(journalName, idxName);
}

struct Removal {
    QString indexName, markerName;
    QByteArray indexId, markerId;
};

// The removal journal's two entries; none when it is not one of ours.
std::optional<Removal> readRemoval(const QString &path)
{
    const std::optional<QByteArray> read = journalText(path);
    if (!read)
        return std::nullopt;
    const QByteArray &bytes = *read;
    if (!bytes.startsWith(kRemovalHead))
        return std::nullopt;
    const QList<QByteArray> lines = bytes.mid(kRemovalHead.size()).split('\n');
    if (lines.size() != 3 || !lines[2].isEmpty())
        return std::nullopt;
    const QList<QByteArray> index = lines[0].split('\t'), marker = lines[1].split('\t');
    if (index.size() != 2 || marker.size() != 2)
        return std::nullopt;
    Removal r{QFile::decodeName(index[0]), QFile::decodeName(marker[0]), index[1], marker[1]};
    // Only the two files of the set whose journal it is: its index spelled as the journal's own
    // name, and a marker file of that name in any letter case, as a set's may be.
    if (r.indexName != removedSetOf(nameOf(path)) || r.markerName.size() != r.indexName.size() ||
        r.markerName.compare(nameOf(markerPathFor(r.indexName)), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return r;
}

// The marker file a removal cut short has still to take: the one its note names, as it was then,
// once the index file it names is gone (while that stands, spelled as the note spells it, the
// removal never began and the set stays whole). An index that reaches the file by its own
// spelling, taking it or having it in question, keeps it; no other index does, so the finished
// removal ends as the uncut one would have. Never another file that has taken the name since.
QString markerLeftBy(const QString &folder, const Removal &r)
{
    const QString markerPath = common::paths::join(folder, r.markerName);
    if (r.markerId == "-" || exists(common::paths::join(folder, r.indexName)) ||
        fileIdentity(markerPath) != r.markerId || isReachedByItsOwnSpelling(markerPath))
        return {};
    return markerPath;
}

// Finishes a removal cut short: the file it has still to take (markerLeftBy) goes, then the
// journal. Every step that makes a set under the name runs this first, so a set made afresh
// never finds the old set's lines.
void finishRemoval(const QString &folder, const QString &journalPath, const Removal &r, QList<QByteArray> *removed)
{
    if (const QString left = markerLeftBy(folder, r); !left.isEmpty()) {
        removeFile(left);
        if (removed)
            removed->append(r.markerId);
    }
    syncFolder(folder);
    removeFile(journalPath);
}

} // namespace

NewFile::NewFile(const QString &target) : m_target(target)
{
    struct stat old;
    const bool replacing = ::stat(native(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    for (int attempt = 0;; ++attempt) {
        const QString candidate = target + QLatin1Char('.') + randomTag() + kTempSuffix;
        common::beforeFileStep(FileStep::Open, candidate);
        const int fd = ::open(native(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            throw PelkError(common::errorForErrno(errno, common::ErrPathFileAccess));
        }
        if (replacing) {
            // Group first: a change of owner may clear the set-id bits the mode then restores.
            // A group we are not in stays ours; the folder's set-group bit covers shared folders.
            if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            }
            if (::fchmod(fd, old.st_mode & 07777) != 0) {
            }
        }
        ::close(fd);
        m_path = candidate;
        return;
    }
}

NewFile::~NewFile()
{
    m_file.close();
    if (m_swapped || m_path.isEmpty())
        return;
    try {
        removeFile(m_path);
    } catch (const PelkError &) {
        // Left for the next open of the set to remove.
    }
}

RecordFile &NewFile::records(int recordLength)
{
    m_file.open(m_path, recordLength, RecordFile::Mode::ReadWrite);
    return m_file;
}

void NewFile::finish()
{
    if (!m_file.isOpen())
        m_file.open(m_path, 1, RecordFile::Mode::ReadWrite);
    m_file.sync();
    m_file.close();
}

void swapIn(const QString &indexPath, const QList<NewFile *> &files)
{
    for (NewFile *f : files)
        f->finish();
    const QString folder = folderOf(indexPath);

    if (files.size() == 1) {
        renameFile(files[0]->path(), files[0]->target());
        files[0]->swappedIn();
        try {
            syncFolder(folder);
        } catch (const PelkError &) {
            try {
                syncFolder(folder);
            } catch (const PelkError &e) {
                throw SwapNotConfirmed(e.number());
            }
        }
        return;
    }

    const QString journalPath = journalPathFor(indexPath);
    QList<JournalEntry> entries;
    for (const NewFile *f : files)
        entries.append({nameOf(f->path()), nameOf(f->target()), fileIdentity(f->path()), fileIdentity(f->target())});
    {
        QByteArray text = kJournalHead;
        for (const JournalEntry &e : entries)
            text += native(e.newName) + '\t' + native(e.targetName) + '\t' + e.newId + '\t' + e.targetId + '\n';
        NewFile journal(journalPath);
        journal.records(1).writeMany(1, text);
        journal.finish();
        placeJournal(journal.path(), journalPath);
        journal.swappedIn();
    }
    // From here on the swap is decided: the new files belong to the journal.
    for (NewFile *f : files)
        f->swappedIn();
    try {
        rollForward(folder, journalPath, entries);
    } catch (const PelkError &) {
        QString notice;
        try {
            notice = recoverSet(indexPath);
        } catch (const PelkError &e) {
            throw SwapNotConfirmed(e.number());
        }
        if (!notice.isEmpty())
            throw SwapNotConfirmed(common::ErrPathFileAccess, notice);
    }
}

QString recoverSet(const QString &indexPath, SetAfterRecovery after, RecoveryDone *done, const QStringList *setEntries)
{
    QList<QByteArray> *removed = done ? &done->removed : nullptr;
    const QString folder = folderOf(indexPath);
    const QString idxName = nameOf(indexPath);
    const QString mrkName = nameOf(markerPathFor(indexPath));
    const QString journalName = idxName + kJournalSuffix;
    const QString removalName = idxName + kRemovalSuffix;
    const QStringList entries = setEntries ? *setEntries : folderEntries(folder);

    // A removal cut short belongs to the set the name held before any swap now under way. One
    // that is not ours stays for someone to look at; the set's own swap is finished all the same.
    QStringList notices;
    for (const QString &name : entries) {
        if (name.compare(removalName, Qt::CaseInsensitive) != 0)
            continue;
        const QString path = common::paths::join(folder, name);
        if (const auto removal = readRemoval(path))
            finishRemoval(folder, path, *removal, removed);
        else
            notices.append(leftAloneNotice(name, idxName, after));
    }
    for (const QString &name : entries) {
        if (name.compare(journalName, Qt::CaseInsensitive) != 0)
            continue;
        const QString journalPath = common::paths::join(folder, name);
        const auto journal = readJournal(journalPath, idxName, mrkName);
        // A journal that is not ours as written, or one written for files that are no longer
        // there, may name the only copy of a file: it and the set's temporaries stay for
        // someone to look at, and the set's own files are not touched.
        if (!journal || !swapIsOurs(folder, *journal)) {
            notices.append(leftAloneNotice(name, idxName, after));
            return notices.join(QStringLiteral("\n\n"));
        }
        rollForward(folder, journalPath, journal->entries);
        if (done)
            for (const JournalEntry &e : journal->entries)
                done->swappedIn.append({e.targetName, e.newId, e.targetId});
    }
    for (const QString &name : entries)
        if (isTempOf(name, idxName) || isTempOf(name, mrkName) || isTempOf(name, journalName) ||
            isTempOf(name, removalName))
            removeFile(common::paths::join(folder, name));
    return notices.join(QStringLiteral("\n\n"));
}

QString markerRemovedBy(const QString &notePath)
{
    try {
        const std::optional<Removal> removal = readRemoval(notePath);
        return removal ? nameOf(markerLeftBy(folderOf(notePath), *removal)) : QString();
    } catch (const PelkError &) {
        return {};
    }
}

bool isSwapLeftover(const QString &fileName)
{
    return fileName.endsWith(kTempSuffix) || fileName.endsWith(kJournalSuffix) || fileName.endsWith(kRemovalSuffix);
}

bool isSwapLeftoverInAnyCase(const QString &fileName)
{
    return fileName.endsWith(kTempSuffix, Qt::CaseInsensitive) || fileName.endsWith(kJournalSuffix, Qt::CaseInsensitive) ||
           fileName.endsWith(kRemovalSuffix, Qt::CaseInsensitive);
}

QString removedSetOf(const QString &fileName)
{
    return fileName.endsWith(kRemovalSuffix) ? fileName.chopped(kRemovalSuffix.size()) : QString();
}

QString journaledSetOf(const QString &fileName)
{
    return fileName.endsWith(kJournalSuffix) ? fileName.chopped(kJournalSuffix.size()) : removedSetOf(fileName);
}

QString leftoverSetOf(const QString &fileName)
{
    QString base = fileName;
    if (base.endsWith(kTempSuffix)) {
        base.chop(1 + kTagLength + kTempSuffix.size());
        if (base.isEmpty() || !isTempOf(fileName, base))
            return {};
    }
    if (const QString journaled = journaledSetOf(base); !journaled.isEmpty())
        return journaled;
    if (base == fileName || base.size() < 4)
        return {};
    QChar &letter = base[base.size() - 3];
    if (letter == QLatin1Char('m') || letter == QLatin1Char('M'))
        letter = QLatin1Char(letter == QLatin1Char('m') ? 'i' : 'I');
    return base;
}

bool swapJournalStandsBeside(const QString &indexPath) { return exists(journalPathFor(indexPath)); }

void refuseSwapLeftAlone(const QString &indexPath)
{
    if (!swapJournalStandsBeside(indexPath))
        return;
    // In its own words alone: a window that words file errors its own way still names it.
    const PelkError e = journalLeftBehind(journalPathFor(indexPath));
    throw PelkError::plain(e.number(), e.description());
}

std::optional<PelkError> removeSetFiles(const QString &indexPath, const QString &markerPath)
{
    const QString journalPath = indexPath + kRemovalSuffix;
    {
        // Without a marker file the note names the set's own spelling as missing.
        const QByteArray text = kRemovalHead + native(nameOf(indexPath)) + '\t' + fileIdentity(indexPath) + '\n' +
                                native(nameOf(markerPath.isEmpty() ? markerPathFor(indexPath) : markerPath)) + '\t' +
                                (markerPath.isEmpty() ? QByteArray("-") : fileIdentity(markerPath)) + '\n';
        NewFile journal(journalPath);
        journal.records(1).writeMany(1, text);
        journal.finish();
        placeJournal(journal.path(), journalPath);
        journal.swappedIn();
    }
    try {
        removeFile(indexPath);
    } catch (const PelkError &) {
        // The set stays whole; a journal that cannot go now is dropped by the next recoverSet,
        // which finds the index file it names still there.
        try {
            removeFile(journalPath);
        } catch (const PelkError &) {
        }
        throw;
    }
    try {
        if (!markerPath.isEmpty())
            removeFile(markerPath);
    } catch (const PelkError &e) {
        return e;
    }
    try {
        syncFolder(folderOf(indexPath));
        removeFile(journalPath);
    } catch (const PelkError &) {
        // Both files are gone; the next recoverSet of the name lets the journal go.
    }
    return std::nullopt;
}

SetRewrite::SetRewrite(const QString &idxPath, const QString &mrkPath) : m_idxPath(idxPath), m_idx(idxPath), m_mrk(mrkPath)
{
}

void SetRewrite::commit() { swapIn(m_idxPath, {&m_idx, &m_mrk}); }

bool reportingFailures(common::AppState &st, const std::function<bool()> &work)
{
    try {
        return work();
    } catch (const SetChangedMeanwhile &) {
        throw;
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
    } catch (const std::bad_alloc &) {
        common::ShowErrorBox(st, PelkError(common::ErrOutOfMemory));
    }
    return false;
}

void rebuildIndexFile(RecordFile &index, const IndexEdit &edit)
{
    NewFile rebuilt(index.path());
    RecordFile &out = rebuilt.records(index.recordLength());
    common::RecordAppender appender(out);
    const qint64 total = index.recordCount();
    QByteArray chunk;
    // Copies records [from, to) of the old file, each through keep when given.
    auto copy = [&](qint64 from, qint64 to, const std::function<void(const QByteArray &)> &dropped) {
        for (qint64 k = from; k < to;) {
            const qint64 got = index.readMany(k, qMin(kChunkRecords, to - k), chunk);
            if (got <= 0)
                break;
            if (dropped) {
                for (qint64 i = 0; i < got; ++i)
                    dropped(chunk.mid(i * index.recordLength(), index.recordLength()));
            } else {
                appender.appendRecords(chunk);
            }
            k += got;
        }
    };
    const qint64 at = qBound<qint64>(1, edit.at, total + 1);
    const qint64 removeEnd = qMin(total + 1, at + qMax<qint64>(edit.remove, 0));
    copy(1, at, {});
    if (edit.insert)
        appender.appendRecords(*edit.insert);
    copy(at, removeEnd, edit.removed ? edit.removed : [](const QByteArray &) {});
    copy(removeEnd, total + 1, {});
    appender.flush();
    swapIn(index.path(), {&rebuilt});
}

} // namespace sets
