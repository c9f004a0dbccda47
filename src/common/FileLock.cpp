#include "common/FileLock.h"

#include "common/Errors.h"
#include "common/FileFaults.h"
#include "common/Paths.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// Enough for a lock file removed and made again a few times while we take it.
constexpr int kLockAttempts = 16;

// The file open as fd is still the one at path: a lock on a lock file removed since (a data
// folder's deletion removes its own) holds nothing against one taken on the file made there after.
bool stillAt(int fd, const QString &path)
{
    struct stat opened {}, there {};
    return ::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &there) == 0 &&
           opened.st_dev == there.st_dev && opened.st_ino == there.st_ino;
}

} // namespace

bool FileLock::tryLock(const QString &lockPath, qint64 at, unsigned newFileMode, qint64 length)
{
    release();
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        beforeFileStep(FileStep::Open, lockPath);
        const int fd = paths::openRegularFd(lockPath, O_RDWR | O_CREAT, newFileMode & 0666);
        if (fd == paths::kNotRegularFile)
            throw PelkError(ErrPathFileAccess);
        if (fd < 0)
            throw PelkError(errno == ENOENT ? ErrPathNotFound : errorForErrno(errno, ErrPathFileAccess));
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = at;
        fl.l_len = length;
        beforeFileStep(FileStep::Lock, lockPath);
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EAGAIN || e == EACCES)
                return false;
            throw PelkError(errorForErrno(e, ErrPathFileAccess));
        }
        if (stillAt(fd, lockPath)) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    throw PelkError(ErrPathFileAccess);
}

bool FileLock::tryLockMore(qint64 at, qint64 length)
{
    if (m_fd < 0)
        return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = length;
    if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw PelkError(errorForErrno(errno, ErrPathFileAccess));
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace common
