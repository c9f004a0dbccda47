#pragma once

#include <QString>
#include <utility>

namespace common {

// An advisory lock on one byte of a lock file that many locks share. It is an open-file-description
// record lock: two holders conflict even inside one program, and network file systems pass it on
// to other machines. Released when the holder goes, however it goes.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock (for writing) on `length` bytes of the lock file from `at` (0: to its end,
    // however far it grows) without waiting; false when another holder has any of them. The lock
    // file is made with newFileMode (less the umask) when missing. A lock file removed while it is
    // taken counts for nothing: the lock is taken again on the file at the path then. Raises
    // PelkError when it cannot be opened.
    bool tryLock(const QString &lockPath, qint64 at, unsigned newFileMode = 0666, qint64 length = 1);
    // Takes `length` bytes more from `at` of the lock file held, keeping what is held: many locks
    // on one open file. False when another holder has any of them, or when nothing is held.
    bool tryLockMore(qint64 at, qint64 length = 1);
    void release();
    bool isLocked() const { return m_fd >= 0; }
    // Hands the locks over: each holds what the other held.
    void swap(FileLock &other) noexcept { std::swap(m_fd, other.m_fd); }

private:
    int m_fd = -1;
};

} // namespace common
