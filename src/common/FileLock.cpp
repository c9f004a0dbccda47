#include "common/FileLock.h"

#include "common/Errors.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

bool sameFile(int fd, const QByteArray &path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

bool FileLock::tryLock(const QString &lockPath, Kind kind, unsigned newFileMode)
{
    release();
    const QByteArray name = QFile::encodeName(lockPath);
    // A holder deletes the lock file as it lets go; a lock won on a file already deleted is
    // no lock, so it is taken again on the file the name now holds.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd;
        do
            fd = ::open(name.constData(),
                        (kind == Kind::Exclusive ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                        newFileMode & 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && kind == Kind::Shared && errno == EACCES)
            return false;
        if (fd < 0)
            throw PelkError(errno == ENOENT ? ErrPathNotFound : errorForErrno(errno, ErrPathFileAccess));
        struct stat sb;
        if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
            ::close(fd);
            throw PelkError(ErrPathFileAccess);
        }
        struct flock fl = {};
        fl.l_type = kind == Kind::Exclusive ? F_WRLCK : F_RDLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EAGAIN || e == EACCES)
                return false;
            throw PelkError(errorForErrno(e, ErrPathFileAccess));
        }
        if (!sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = lockPath;
        m_kind = kind;
        return true;
    }
    return false;
}

void FileLock::release()
{
    if (m_fd < 0)
        return;
    // Only a sole holder may take the file away.
    if (m_kind == Kind::Exclusive)
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace common
