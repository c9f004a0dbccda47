#include "sets/SetRewrite.h"

#include "common/FileFaults.h"
#include "common/SharedRoutines.h"
#include "common/Paths.h"
#include "sets/SetFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <dirent.h>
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
const QByteArray kJournalHead("PELKSWAP 1\n");
constexpr int kTagLength = 6;
constexpr qint64 kChunkRecords = 16384;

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
    QStringList names;
    DIR *d = ::opendir(native(folder).constData());
    if (!d)
        throw PelkError(common::errorForErrno(errno, common::ErrPathNotFound));
    while (const dirent *e = ::readdir(d))
        names.append(QFile::decodeName(e->d_name));
    ::closedir(d);
    return names;
}

QString journalPathFor(const QString &indexPath) { return indexPath + kJournalSuffix; }

struct JournalEntry {
    QString newName, targetName;
};

// The journal's entries; none when it is not one of ours for this set.
std::optional<QList<JournalEntry>> readJournal(const QString &path, const QString &idxName, const QString &mrkName)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PelkError(common::ErrPathFileAccess);
    const QByteArray bytes = f.read(4096);
    if (!bytes.startsWith(kJournalHead))
        return std::nullopt;
    QList<JournalEntry> entries;
    const QList<QByteArray> lines = bytes.mid(kJournalHead.size()).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            return std::nullopt;
        JournalEntry e{QFile::decodeName(fields[0]), QFile::decodeName(fields[1])};
        const bool knownTarget = e.targetName.compare(idxName, Qt::CaseInsensitive) == 0 ||
                                 e.targetName.compare(mrkName, Qt::CaseInsensitive) == 0;
        if (!knownTarget || !isTempOf(e.newName, e.targetName))
            return std::nullopt;
        entries.append(e);
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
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
    {
        QByteArray text = kJournalHead;
        for (const NewFile *f : files)
            text += native(nameOf(f->path())) + '\t' + native(nameOf(f->target())) + '\n';
        NewFile journal(journalPath);
        journal.records(1).writeMany(1, text);
        journal.finish();
        renameFile(journal.path(), journalPath);
        journal.swappedIn();
    }
    // From here on the swap is decided: the new files belong to the journal.
    for (NewFile *f : files)
        f->swappedIn();
    QList<JournalEntry> entries;
    for (const NewFile *f : files)
        entries.append({nameOf(f->path()), nameOf(f->target())});
    try {
        rollForward(folder, journalPath, entries);
    } catch (const PelkError &) {
        try {
            recoverSet(indexPath);
        } catch (const PelkError &e) {
            throw SwapNotConfirmed(e.number());
        }
    }
}

void recoverSet(const QString &indexPath)
{
    const QString folder = folderOf(indexPath);
    const QString idxName = nameOf(indexPath);
    const QString mrkName = nameOf(markerPathFor(indexPath));
    const QString journalName = idxName + kJournalSuffix;
    const QStringList entries = folderEntries(folder);

    for (const QString &name : entries) {
        if (name.compare(journalName, Qt::CaseInsensitive) != 0)
            continue;
        const QString journalPath = common::paths::join(folder, name);
        const auto journal = readJournal(journalPath, idxName, mrkName);
        // A journal that is not ours as written may name the only copy of a file: it and the
        // set's temporaries stay for someone to look at.
        if (!journal)
            return;
        rollForward(folder, journalPath, *journal);
    }
    for (const QString &name : entries)
        if (isTempOf(name, idxName) || isTempOf(name, mrkName) || isTempOf(name, journalName))
            removeFile(common::paths::join(folder, name));
}

SetRewrite::SetRewrite(const QString &idxPath, const QString &mrkPath) : m_idxPath(idxPath), m_idx(idxPath), m_mrk(mrkPath)
{
}

void SetRewrite::commit() { swapIn(m_idxPath, {&m_idx, &m_mrk}); }

bool reportingFailures(common::AppState &st, const std::function<bool()> &work)
{
    try {
        return work();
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
