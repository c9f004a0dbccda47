#include "common/RecordFile.h"

#include "common/Cp1252.h"
#include "common/Errors.h"
#include "common/FileFaults.h"
#include "common/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

namespace common {

namespace {

[[noreturn]] void raiseErrno(int otherwise) { throw PelkError(errorForErrno(errno, otherwise)); }

// A writer holds its lock for one write or a block of them, a reader for one read or a span of
// them: each waits that long, and far longer only for a holder that has stopped. A read then gives
// up; a write goes on regardless, so that no reader keeps label entry from storing.
constexpr auto kReadWait = std::chrono::seconds(5);
constexpr auto kWriteWait = std::chrono::seconds(2);

enum class RangeLock { Held, NotKept, TimedOut };

// Takes a byte-range lock of the open file description on bytes [offset, offset + bytes) (0 bytes:
// to the end of the file, however far it grows), waiting up to `bound` while another open file
// holds a conflicting one. NotKept where the file system keeps no such locks: nothing to wait for.
RangeLock lockRange(int fd, short type, qint64 offset, qint64 bytes, const QString &path,
                    std::chrono::steady_clock::duration bound)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = bytes;
    bool waiting = false;
    std::chrono::steady_clock::time_point until;
    useconds_t pause = 20;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return RangeLock::Held;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            return RangeLock::NotKept;
        const auto now = std::chrono::steady_clock::now();
        if (!waiting) {
            waiting = true;
            until = now + bound;
            beforeFileStep(FileStep::Wait, path);
        } else if (now >= until) {
            return RangeLock::TimedOut;
        }
        // The holder lets go within microseconds as a rule: a short pause first, longer ones after.
        ::usleep(pause);
        pause = qMin<useconds_t>(pause * 2, 1000);
    }
}

void unlockRange(int fd, qint64 offset, qint64 bytes)
{
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = bytes;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void raiseWrittenTooLong(const QString &path)
{
    throw PelkError::plain(ErrPermissionDenied,
                           QStringLiteral("The file %1 was being written by another window or program while it "
                                          "was read, and was not read. Try again when it is done.")
                               .arg(QFileInfo(path).fileName()));
}

// A lock held for the life of the scope: a reader's shared one where its reads are locked and no
// span holds them, a writer's exclusive one.
class ScopedRangeLock {
public:
    ScopedRangeLock(int fd, short type, qint64 offset, qint64 bytes, const QString &path) : m_fd(fd)
    {
        if (fd < 0)
            return;
        const RangeLock got = lockRange(fd, type, offset, bytes, path, type == F_RDLCK ? kReadWait : kWriteWait);
        if (got == RangeLock::TimedOut && type == F_RDLCK)
            raiseWrittenTooLong(path);
        if (got == RangeLock::Held) {
            m_offset = offset;
            m_bytes = bytes;
        } else {
            m_fd = -1;
        }
    }
    ~ScopedRangeLock()
    {
        if (m_fd >= 0)
            unlockRange(m_fd, m_offset, m_bytes);
    }
    ScopedRangeLock(const ScopedRangeLock &) = delete;
    ScopedRangeLock &operator=(const ScopedRangeLock &) = delete;

private:
    int m_fd = -1;
    qint64 m_offset = 0, m_bytes = 0;
};

} // namespace

RecordReadLock::RecordReadLock(RecordFile &file, qint64 first, qint64 n)
{
    if (!file.isOpen() || !file.m_readsLocked || file.m_spanLocked || first < 1 || n < 0)
        return;
    const qint64 offset = (first - 1) * file.m_length, bytes = n * file.m_length;
    const RangeLock got = lockRange(file.m_fd, F_RDLCK, offset, bytes, file.m_path, kReadWait);
    if (got == RangeLock::TimedOut)
        raiseWrittenTooLong(file.m_path);
    // Where no lock is kept, the reads inside take none either.
    file.m_spanLocked = true;
    if (got == RangeLock::Held) {
        m_offset = offset;
        m_bytes = bytes;
    } else {
        m_bytes = -1;
    }
    m_file = &file;
}

RecordReadLock::~RecordReadLock()
{
    if (!m_file)
        return;
    m_file->m_spanLocked = false;
    if (m_bytes >= 0 && m_file->isOpen())
        unlockRange(m_file->m_fd, m_offset, m_bytes);
}

RecordWriteLock::RecordWriteLock(RecordFile &file, qint64 first, qint64 n)
{
    if (!file.isOpen() || file.m_writeSpanBytes > 0 || first < 1 || n < 1)
        return;
    const qint64 offset = (first - 1) * file.m_length, bytes = n * file.m_length;
    const RangeLock got = lockRange(file.m_fd, F_WRLCK, offset, bytes, file.m_path, kWriteWait);
    // A reader holds part of the span: each write inside takes its own lock then, so that only
    // the one that meets the reader goes on without it.
    if (got == RangeLock::TimedOut)
        return;
    m_held = got == RangeLock::Held;
    file.m_writeSpanOffset = m_offset = offset;
    file.m_writeSpanBytes = m_bytes = bytes;
    m_file = &file;
}

RecordWriteLock::~RecordWriteLock()
{
    if (!m_file)
        return;
    m_file->m_writeSpanOffset = m_file->m_writeSpanBytes = 0;
    if (m_held && m_file->isOpen())
        unlockRange(m_file->m_fd, m_offset, m_bytes);
}

void RecordFile::open(const QString &path, int recordLength, Mode mode)
{
    close();
    if (recordLength < 1)
        throw PelkError(ErrBadRecordLength);
    if (path.isEmpty())
        throw PelkError(ErrPathFileAccess);

    beforeFileStep(FileStep::Open, path);
    // Without blocking, so that a pipe or device under a set's name cannot hang the program;
    // only a regular file is a record file.
    const int fd = paths::openRegularFd(path, mode == Mode::Read ? O_RDONLY : O_RDWR | O_CREAT, 0666);
    if (fd == paths::kNotRegularFile)
        throw PelkError(ErrPathFileAccess);
    if (fd < 0) {
        // Told apart only when it failed, so that an open costs one call.
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            throw PelkError(!QFileInfo(QFileInfo(path).absolutePath()).isDir() ? ErrPathNotFound : ErrFileNotFound);
        throw PelkError(e == EISDIR ? ErrPathFileAccess : errorForErrno(e, ErrPathFileAccess));
    }
    m_fd = fd;
    m_path = path;
    m_mode = mode;
    m_length = recordLength;
}

void RecordFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_length = 0;
    m_readsLocked = m_spanLocked = false;
    m_writeSpanOffset = m_writeSpanBytes = 0;
    m_markAtLook.clear();
}

void RecordFile::checkOpen() const
{
    if (!isOpen())
        throw PelkError(ErrBadFileNameOrNumber);
}

void RecordFile::checkWritable() const
{
    checkOpen();
    if (m_mode != Mode::ReadWrite)
        throw PelkError(ErrBadFileMode);
}

void RecordFile::checkRecordNumber(qint64 k) const
{
    if (k < 1 || k > std::numeric_limits<qint64>::max() / m_length)
        throw PelkError(ErrBadRecordNumber);
}

qint64 RecordFile::byteSize() const
{
    checkOpen();
    struct stat sb;
    if (::fstat(m_fd, &sb) != 0)
        raiseErrno(ErrDeviceIO);
    return sb.st_size;
}

namespace {

// Looks the name up into `named`: false for a name, or a folder on its way, that is gone; none
// where the look-up failed otherwise.
std::optional<bool> lookUp(const QString &path, struct stat &named)
{
    try {
        beforeFileStep(FileStep::Stat, path);
    } catch (const PelkError &) {
        return std::nullopt;
    }
    if (::lstat(QFile::encodeName(path).constData(), &named) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return std::nullopt;
}

} // namespace

std::optional<bool> RecordFile::isFileAtIfTold(const QString &path) const
{
    checkOpen();
    struct stat own, named;
    if (::fstat(m_fd, &own) != 0)
        raiseErrno(ErrDeviceIO);
    const std::optional<bool> stands = lookUp(path, named);
    if (!stands || !*stands)
        return stands;
    return own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

std::optional<bool> nameStands(const QString &path)
{
    struct stat named;
    return lookUp(path, named);
}

namespace {

IdentityMarks g_identityMarks;
constexpr qint64 kSecond = 1'000'000'000;

qint64 stampClockNow()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * kSecond + now.tv_nsec;
}

QByteArray timeText(const struct statx_timestamp &t)
{
    return QByteArray::number(qint64(t.tv_sec)) + '.' + QByteArray::number(t.tv_nsec);
}

// A write stamps the file with the clock's last tick, cut to the file system's grain (whole
// seconds on some; a stamp without nanoseconds is taken for those): a write within the grain of
// the last change may leave the stamp as it was. The ext family cuts to the second; others may
// keep two (FAT) or not say (a share).
qint64 stampGrain(const struct statx_timestamp &t, int fd)
{
    constexpr qint64 kWholeSecondsGrain = 2 * kSecond;
    if (t.tv_nsec != 0)
        return 0;
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == EXT2_SUPER_MAGIC ? kSecond : kWholeSecondsGrain;
}

// When the stamp clock, read as `now`, passes the grain of stamp t, after which no write leaves
// the stamp as it is; 0 where it has. A stamp further ahead is another machine's clock: no wait
// would settle it, so it counts as settled.
qint64 settlesAfter(const struct statx_timestamp &t, qint64 grain, qint64 now)
{
    constexpr qint64 kOtherClock = kSecond / 20;
    const qint64 settles = qint64(t.tv_sec) * kSecond + qint64(t.tv_nsec) + grain;
    const qint64 ahead = settles - now;
    return ahead < 0 || ahead > grain + kOtherClock ? 0 : settles;
}

} // namespace

void setIdentityMarks(IdentityMarks marks) { g_identityMarks = marks; }

QByteArray RecordFile::identity() const
{
    checkOpen();
    struct statx sx {};
    if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME | STATX_CTIME, &sx) != 0)
        raiseErrno(ErrDeviceIO);
    QByteArray id = QByteArray::number(sx.stx_dev_major) + ':' + QByteArray::number(sx.stx_dev_minor) + ':' +
                    QByteArray::number(quint64(sx.stx_ino));
    const bool born = (sx.stx_mask & STATX_BTIME) && g_identityMarks.birthTime;
    if (born)
        id += ':' + timeText(sx.stx_btime);
    // ext2 to ext4, XFS and Btrfs number each use of an inode, also where they keep no birth time.
    int generation = 0;
    const bool numbered = g_identityMarks.generation && ::ioctl(m_fd, FS_IOC_GETVERSION, &generation) == 0;
    if (numbered)
        id += ":g" + QByteArray::number(generation);
    // Else the change time: a file made later on the inode number was changed later.
    if (!born && !numbered)
        id += ":c" + timeText(sx.stx_ctime);
    // A reader of a long list keeps one for each file of it.
    id.squeeze();
    return id;
}

RecordFile::ChangeMark RecordFile::changeMark() const
{
    checkOpen();
    struct statx sx {};
    // Asked of the server itself on a network folder, not of what this machine last heard.
    if (::statx(m_fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_CTIME | STATX_SIZE, &sx) != 0)
        raiseErrno(ErrDeviceIO);
    if (!g_identityMarks.nanoseconds)
        sx.stx_ctime.tv_nsec = 0;
    const qint64 grain = stampGrain(sx.stx_ctime, m_fd);
    return {timeText(sx.stx_ctime) + ':' + QByteArray::number(quint64(sx.stx_size)),
            settlesAfter(sx.stx_ctime, grain, stampClockNow())};
}

QByteArray RecordFile::writeMark(bool waitToSettle) const
{
    checkOpen();
    // A grain that settles this soon is waited out; a whole second's is not.
    constexpr qint64 kShortWait = kSecond / 20;
    for (bool waited = false;; waited = true) {
        // Read before the stamp: a write after the stat is stamped no earlier than this.
        const qint64 now = stampClockNow();
        struct statx sx {};
        if (::statx(m_fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_MTIME | STATX_SIZE, &sx) != 0)
            return {};
        if (!g_identityMarks.nanoseconds)
            sx.stx_mtime.tv_nsec = 0;
        const qint64 settles = settlesAfter(sx.stx_mtime, stampGrain(sx.stx_mtime, m_fd), now);
        if (settles == 0)
            return timeText(sx.stx_mtime) + ':' + QByteArray::number(quint64(sx.stx_size));
        if (waited || !waitToSettle || settles - now > kShortWait ||
            !waitForStampClock(settles, QDeadlineTimer(2 * kShortWait / 1'000'000)))
            return {};
    }
}

bool waitForStampClock(qint64 after, const QDeadlineTimer &deadline)
{
    for (qint64 now = stampClockNow(); now <= after; now = stampClockNow()) {
        if (deadline.hasExpired())
            return false;
        const qint64 left = qMin(after - now, deadline.remainingTimeNSecs());
        ::usleep(useconds_t(qMin<qint64>(left / 1000 + 1000, 100'000)));
    }
    return true;
}

qint64 RecordFile::recordCount() const { return byteSize() / m_length; }

qint64 RecordFile::readBytes(qint64 offset, char *data, qint64 size)
{
    beforeFileStep(FileStep::Read, m_path);
    qint64 got = 0;
    while (got < size) {
        const ssize_t r = ::pread(m_fd, data + got, size - got, offset + got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            raiseErrno(ErrDeviceIO);
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

qint64 RecordFile::readMany(qint64 k, qint64 n, QByteArray &out)
{
    checkOpen();
    checkRecordNumber(k);
    // Emptied, not freed: a caller reading block after block into one buffer reuses its memory
    // instead of taking fresh pages for every block.
    out.resize(0);
    if (n <= 0)
        return 0;
    n = qMin<qint64>(n, (std::numeric_limits<int>::max() / 2) / m_length);
    out.resize(n * m_length);
    const bool locked = m_readsLocked && !m_spanLocked;
    const ScopedRangeLock lock(locked ? m_fd : -1, F_RDLCK, (k - 1) * m_length, out.size(), m_path);
    const qint64 whole = readBytes((k - 1) * m_length, out.data(), out.size()) / m_length;
    out.resize(whole * m_length);
    return whole;
}

qint64 RecordFile::readBytesAt(qint64 offset, qint64 size, QByteArray &out)
{
    checkOpen();
    out.resize(0);
    if (offset < 0 || size <= 0)
        return 0;
    out.resize(qMin<qint64>(size, std::numeric_limits<int>::max() / 2));
    const bool locked = m_readsLocked && !m_spanLocked;
    const ScopedRangeLock lock(locked ? m_fd : -1, F_RDLCK, offset, out.size(), m_path);
    out.resize(readBytes(offset, out.data(), out.size()));
    return out.size();
}

qint64 RecordFile::nextDataRecord(qint64 k) const
{
    checkOpen();
    checkRecordNumber(k);
    const off_t data = ::lseek(m_fd, (k - 1) * m_length, SEEK_DATA);
    if (data < 0)
        return errno == ENXIO ? recordCount() + 1 : k;
    return qMax<qint64>(k, data / m_length + 1);
}

bool RecordFile::read(qint64 k, QByteArray &out)
{
    checkOpen();
    checkRecordNumber(k);
    out.fill('\0', m_length);
    const bool locked = m_readsLocked && !m_spanLocked;
    const ScopedRangeLock lock(locked ? m_fd : -1, F_RDLCK, (k - 1) * m_length, m_length, m_path);
    return readBytes((k - 1) * m_length, out.data(), m_length) == m_length;
}

void RecordFile::writeAt(qint64 offset, const char *data, qint64 size)
{
    checkWritable();
    const qint64 before = byteSize();
    // A write never makes a file longer than the records it writes: a record number from a
    // damaged file must not grow it by gigabytes.
    if (offset > before)
        throw PelkError(ErrBadRecordNumber);
    // What a write in place replaces, kept to be put back should the write stop half-way (a
    // file-size limit, or a disk that fills under a copy-on-write file system).
    const qint64 replaced = qMin(size, before - offset);
    // Held until the write is whole or put back: a reader that locks its reads never sees a part.
    const bool inSpan = offset >= m_writeSpanOffset && offset + size <= m_writeSpanOffset + m_writeSpanBytes;
    const ScopedRangeLock lock(replaced > 0 && !inSpan ? m_fd : -1, F_WRLCK, offset, size, m_path);
    beforeFileStep(FileStep::Write, m_path);
    QByteArray old;
    if (replaced > 0) {
        old.resize(replaced);
        if (readBytes(offset, old.data(), replaced) != replaced)
            throw PelkError(ErrDeviceIO);
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t w = ::pwrite(m_fd, data + done, size - done, offset + done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            // A write that stopped half-way must not leave its part behind: what it overwrote
            // goes back, and where it made the file longer, the file goes back to its length.
            for (qint64 back = 0, end = qMin(done, replaced); back < end;) {
                const ssize_t r = ::pwrite(m_fd, old.constData() + back, end - back, offset + back);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break;
                back += r;
            }
            if (offset + size > before) {
                while (::ftruncate(m_fd, before) != 0 && errno == EINTR) {
                }
            }
            throw PelkError(errorForErrno(e, ErrDeviceIO));
        }
        done += w;
    }
}

void RecordFile::write(qint64 k, const QByteArray &record)
{
    checkOpen();
    checkRecordNumber(k);
    if (record.size() > m_length)
        throw PelkError(ErrBadRecordLength);
    if (record.size() == m_length) {
        writeAt((k - 1) * m_length, record.constData(), m_length);
        return;
    }
    QByteArray full = record;
    full.append(QByteArray(m_length - record.size(), '\0'));
    writeAt((k - 1) * m_length, full.constData(), m_length);
}

void RecordFile::writeMany(qint64 k, const QByteArray &bytes)
{
    checkOpen();
    checkRecordNumber(k);
    if (bytes.size() % m_length != 0)
        throw PelkError(ErrBadRecordLength);
    if (!bytes.isEmpty())
        writeAt((k - 1) * m_length, bytes.constData(), bytes.size());
}

void RecordFile::sync()
{
    checkOpen();
    beforeFileStep(FileStep::Sync, m_path);
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        raiseErrno(ErrDeviceIO);
}

void RecordFile::startWriteback(qint64 offset, qint64 length)
{
    checkOpen();
    ::sync_file_range(m_fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

void RecordFile::truncate(qint64 records)
{
    checkWritable();
    int r;
    do
        r = ::ftruncate(m_fd, qMax<qint64>(records, 0) * m_length);
    while (r != 0 && errno == EINTR);
    if (r != 0)
        raiseErrno(ErrDeviceIO);
}

RecordAppender::RecordAppender(RecordFile &file, qint64 bufferBytes)
    : m_file(file), m_limit(qMax<qint64>(bufferBytes, file.recordLength())), m_start(file.recordCount()),
      m_next(m_start + 1), m_queuedFrom(m_next)
{
}

void RecordAppender::append(const QByteArray &record)
{
    if (record.size() > m_file.recordLength())
        throw PelkError(ErrBadRecordLength);
    makeRoom(m_file.recordLength());
    m_buf.append(record);
    m_buf.append(m_file.recordLength() - record.size(), '\0');
    ++m_next;
    if (m_buf.size() >= m_limit)
        flush();
}

void RecordAppender::appendRecords(QByteArrayView records)
{
    if (records.size() % m_file.recordLength() != 0)
        throw PelkError(ErrBadRecordLength);
    makeRoom(records.size());
    m_buf.append(records);
    m_next += records.size() / m_file.recordLength();
    if (m_buf.size() >= m_limit)
        flush();
}

void RecordAppender::makeRoom(qsizetype bytes)
{
    // A bounded buffer is taken whole once and reused: growing it step by step would copy it
    // and touch fresh memory at every step.
    constexpr qint64 kMostReserved = qint64(16) << 20;
    if (m_buf.capacity() < m_limit && m_limit <= kMostReserved)
        m_buf.reserve(m_limit);
    if (!m_buf.isEmpty() && m_buf.size() + bytes > m_limit)
        flush();
}

void RecordAppender::writeQueued()
{
    if (m_buf.isEmpty())
        return;
    m_file.writeMany(m_queuedFrom, m_buf);
    if (m_earlyWriteback)
        m_file.startWriteback((m_queuedFrom - 1) * m_file.recordLength(), m_buf.size());
    // Emptied, not freed: the next records fill the same memory.
    m_buf.resize(0);
    m_queuedFrom = m_next;
}

void RecordAppender::flush()
{
    try {
        writeQueued();
    } catch (const PelkError &) {
        try {
            rollback();
        } catch (const PelkError &) {
        }
        throw;
    }
}

void RecordAppender::rollback()
{
    m_buf.clear();
    m_next = m_queuedFrom = m_start + 1;
    m_file.truncate(m_start);
}

namespace {

// Files up to this size are read into memory as they are mapped, in one call instead of a
// fault a page; larger ones page in as they are read.
constexpr qint64 kPopulateBytes = qint64(256) << 20;

} // namespace

RecordFileView::RecordFileView(const RecordFile &file) : m_length(file.recordLength())
{
    file.checkOpen();
    // Mapping is where the view reads: its pages are taken in here or as they are touched.
    beforeFileStep(FileStep::Read, file.m_path);
    m_records = file.recordCount();
    m_bytes = m_records * m_length;
    if (m_bytes == 0)
        return;
    const int flags = MAP_PRIVATE | (m_bytes <= kPopulateBytes ? MAP_POPULATE : 0);
    void *p = ::mmap(nullptr, size_t(m_bytes), PROT_READ, flags, file.m_fd, 0);
    if (p == MAP_FAILED)
        raiseErrno(ErrDeviceIO);
    m_data = static_cast<const char *>(p);
}

RecordFileView::~RecordFileView()
{
    if (m_data)
        ::munmap(const_cast<char *>(m_data), size_t(m_bytes));
}

namespace {

// Appends v's bytes, little-endian, through an unsigned integer of the same size.
template <typename Bits, typename T>
void appendLittleEndian(QByteArray &buf, T v)
{
    static_assert(sizeof(Bits) == sizeof(T));
    Bits bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[sizeof bits];
    qToLittleEndian(bits, b);
    buf.append(b, sizeof b);
}

template <typename Bits, typename T>
T fromLittleEndian(const QByteArray &bytes)
{
    const Bits bits = qFromLittleEndian<Bits>(bytes.constData());
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

RecordWriter &RecordWriter::int16(qint16 v)
{
    appendLittleEndian<quint16>(m_buf, v);
    return *this;
}

RecordWriter &RecordWriter::int32(qint32 v)
{
    appendLittleEndian<quint32>(m_buf, v);
    return *this;
}

RecordWriter &RecordWriter::byte(quint8 v)
{
    m_buf.append(static_cast<char>(v));
    return *this;
}

RecordWriter &RecordWriter::float32(float v)
{
    appendLittleEndian<quint32>(m_buf, v);
    return *this;
}

RecordWriter &RecordWriter::float64(double v)
{
    appendLittleEndian<quint64>(m_buf, v);
    return *this;
}

RecordWriter &RecordWriter::text(const QString &v, int width)
{
    if (width <= 0)
        return *this;
    const QStringView kept = QStringView(v).left(width);
    const qsizetype start = m_buf.size();
    // Written in place: set files hold many records of mostly plain text.
    m_buf.resize(start + width);
    char *out = m_buf.data() + start;
    for (QChar c : kept) {
        const char16_t u = c.unicode();
        *out++ = u < 0x80 ? static_cast<char>(u) : encodeCp1252(c).value_or('?');
    }
    std::memset(out, ' ', static_cast<size_t>(width - kept.size()));
    return *this;
}

RecordWriter &RecordWriter::raw(const QByteArray &bytes)
{
    m_buf.append(bytes);
    return *this;
}

QByteArray RecordReader::take(int n)
{
    QByteArray out = m_buf.mid(m_pos, n);
    out.append(QByteArray(n - out.size(), '\0'));
    m_pos += n;
    return out;
}

qint16 RecordReader::int16() { return fromLittleEndian<quint16, qint16>(take(2)); }
qint32 RecordReader::int32() { return fromLittleEndian<quint32, qint32>(take(4)); }
quint8 RecordReader::byte() { return static_cast<quint8>(take(1).at(0)); }
float RecordReader::float32() { return fromLittleEndian<quint32, float>(take(4)); }
double RecordReader::float64() { return fromLittleEndian<quint64, double>(take(8)); }
QString RecordReader::text(int width) { return decodeCp1252(take(width)); }
QByteArray RecordReader::raw(int n) { return take(n); }

QString rtrimmed(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace common
