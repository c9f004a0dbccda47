#pragma once

#include <QString>

namespace common {

// An advisory lock held on a lock file of its own. It is an open-file-description record
// lock: two holders conflict even inside one program, and network file systems pass it on
// to other machines. Released when the holder goes, however it goes; an exclusive holder
// deletes the lock file as it lets go.
class FileLock {
public:
    enum class Kind { Shared, Exclusive };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock without waiting; false when another holder has it. The lock file is made
    // with newFileMode (less the umask) when missing. Raises PelkError when it cannot be opened.
    bool tryLock(const QString &lockPath, Kind kind, unsigned newFileMode = 0666);
    void release();
    bool isLocked() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
    Kind m_kind = Kind::Exclusive;
};

} // namespace common
