#include "common/FileLock.h"

#include "common/Errors.h"
#include "common/FileFaults.h"
#include "common/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace common {

bool FileLock::tryLock(const QString &lockPath, qint64 at, unsigned newFileMode, qint64 length)
{
    release();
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
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EAGAIN || e == EACCES)
            return false;
        throw PelkError(errorForErrno(e, ErrPathFileAccess));
    }
    m_fd = fd;
    return true;
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace common
