#pragma once

#include <QString>

namespace common {

// An advisory lock on one byte of a lock file that many locks share and nobody deletes. It is
// an open-file-description record lock: two holders conflict even inside one program, and
// network file systems pass it on to other machines. Released when the holder goes, however
// it goes.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock (for writing) on byte `at` of the lock file without waiting; false when
    // another holder has it. The lock file is made with newFileMode (less the umask) when missing. Raises
    // PelkError when it cannot be opened.
    bool tryLock(const QString &lockPath, qint64 at, unsigned newFileMode = 0666);
    void release();
    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace common
