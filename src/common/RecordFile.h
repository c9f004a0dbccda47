#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>
#include <optional>
#include <utility>

namespace common {

// A file of fixed-length records addressed by number from 1, read and written in place.
// Every write reaches the file whole or fails and leaves the file as it was: nothing is
// queued behind the caller's back. Only whole records count; a short last record is not one.
// Failures raise PelkError with the platform's error numbers.
class RecordFile {
public:
    enum class Mode {
        Read,       // the file must exist; nothing is ever written
        ReadWrite,  // created empty when missing
    };

    RecordFile() = default;
    RecordFile(const QString &path, int recordLength, Mode mode) { open(path, recordLength, mode); }
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;
    ~RecordFile() { close(); }

    // Opens a regular file only (75 for anything else), never waiting on it.
    void open(const QString &path, int recordLength, Mode mode);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    int recordLength() const { return m_length; }
    bool isWritable() const { return isOpen() && m_mode == Mode::ReadWrite; }
    // Hands the open files over: each holds what the other held.
    void swap(RecordFile &other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        m_path.swap(other.m_path);
        std::swap(m_mode, other.m_mode);
        std::swap(m_length, other.m_length);
        std::swap(m_readsLocked, other.m_readsLocked);
        std::swap(m_spanLocked, other.m_spanLocked);
        std::swap(m_writeSpanOffset, other.m_writeSpanOffset);
        std::swap(m_writeSpanBytes, other.m_writeSpanBytes);
        m_markAtLook.swap(other.m_markAtLook);
    }

    // For a reader that takes no set lock, while label entry in another program may write the
    // set in place. Every write in place holds an exclusive byte-range lock on the bytes it
    // replaces while it writes (or a RecordWriteLock holds them for its block of writes); with
    // this on, each read holds a shared one on the bytes it reads, so that a read overlapping a
    // write gets those bytes all as they were or all as they are.
    // Open-file-description locks: another open file's close drops none. A read waits a few
    // seconds at most for a write, then raises PelkError; a write waits for readers a second or
    // two at most, then writes regardless. Reads that must agree together share a RecordReadLock.
    // Off again once the file is closed.
    void setReadsLocked(bool on) { m_readsLocked = on; }
    bool readsLocked() const { return m_readsLocked; }

    // Whole records in the file.
    qint64 recordCount() const;

    // Reads record k into out (always recordLength bytes, those the file lacks as 0).
    // Returns false when record k is not wholly in the file.
    bool read(qint64 k, QByteArray &out);

    // Reads up to n consecutive records from record k in one call into out, which holds the
    // whole records read; returns their number (fewer at the end of the file).
    qint64 readMany(qint64 k, qint64 n, QByteArray &out);

    // Reads up to size bytes from byte offset on, records aside, into out; returns their number
    // (fewer at the end of the file). For a copy byte for byte of a file opened once. With reads
    // locked, each call holds its own shared lock, so a write in place waits for one call at most.
    qint64 readBytesAt(qint64 offset, qint64 size, QByteArray &out);

    // The first record from k on that may hold anything but 0 bytes: records wholly inside a
    // hole of a sparse file are passed over without being read. k itself where the file system
    // cannot tell; recordCount() + 1 when only holes follow.
    qint64 nextDataRecord(qint64 k) const;

    // Writes record k, padding a short record with 0 bytes; refuses a longer one (59) and one
    // past the end of the file (63).
    void write(qint64 k, const QByteArray &record);

    // Writes whole records from record k on in one call; bytes holds a multiple of the record
    // length.
    void writeMany(qint64 k, const QByteArray &bytes);

    // Puts what was written on the disk.
    void sync();
    // Starts writing bytes [offset, offset + length) to the disk without waiting for them: a
    // later sync then waits for less. Only a hint; its failures show at the sync.
    void startWriteback(qint64 offset, qint64 length);

    // Cuts the file back to the given number of records (a rollback of appended records).
    void truncate(qint64 records);

    // The file's length in bytes.
    qint64 byteSize() const;

    // Whether path names this very open file (no link there, the same device and inode): a
    // reader that takes no lock asks it to learn that no other file has taken the name since.
    // False also where the name could not be looked up.
    bool isFileAt(const QString &path) const { return isFileAtIfTold(path).value_or(false); }
    // The same, none where the look-up failed otherwise than for a name, or a folder on its way,
    // that is gone: that tells nothing of where the name leads.
    std::optional<bool> isFileAtIfTold(const QString &path) const;
    // The open file's identity: its device and inode, with its birth time and its inode's
    // generation where the file system keeps them, so that a file made later on an inode number
    // freed meanwhile is told apart. Where it keeps neither, its change time stands in: then a
    // write in place also makes another identity.
    QByteArray identity() const;
    // The open file's change time, to the nanosecond, and its length, taken at once. For a reader
    // that takes no lock over all its reads, to learn that nothing was written meanwhile: any
    // write to the file gives another text once the stamp clock has passed settlesAfter (0 where
    // it had at the call); a write before that may leave the text as it was.
    struct ChangeMark {
        QByteArray text;
        qint64 settlesAfter = 0;
    };
    ChangeMark changeMark() const;
    // The open file's writes so far, for a reader that takes no lock: its modification time, to
    // the nanosecond, and its length, taken at once. Any write after the call gives another text;
    // a rename over the file or its unlinking does not, unlike with the change time. Empty where
    // the call cannot vouch for that: the file was written within its stamps' grain of the stamp
    // clock (waited out first where the grain is short and waitToSettle asks it), or the stat
    // failed.
    QByteArray writeMark(bool waitToSettle = false) const;
    // The writeMark taken just before the last look that found the file at its name, kept for the
    // readers of one opening (SetSnapshot, sets::DeletedMeanwhile): empty for none. Dropped when
    // the file is closed.
    const QByteArray &markAtLook() const { return m_markAtLook; }
    void setMarkAtLook(QByteArray mark) { m_markAtLook = std::move(mark); }

private:
    friend class RecordFileView;
    friend class RecordReadLock;
    friend class RecordWriteLock;
    void checkOpen() const;
    void checkWritable() const;
    void checkRecordNumber(qint64 k) const;
    qint64 readBytes(qint64 offset, char *data, qint64 size);
    void writeAt(qint64 offset, const char *data, qint64 size);

    int m_fd = -1;
    QString m_path;
    Mode m_mode = Mode::Read;
    int m_length = 0;
    bool m_readsLocked = false;
    bool m_spanLocked = false; // a RecordReadLock holds the file's reads
    // The bytes a RecordWriteLock holds for the writes inside it; none while m_writeSpanBytes is 0.
    qint64 m_writeSpanOffset = 0, m_writeSpanBytes = 0;
    QByteArray m_markAtLook;
};

// Whether a name leads to anything: none where the look-up failed otherwise than for a name, or a
// folder on its way, that is gone.
std::optional<bool> nameStands(const QString &path);

// Waits until the clock file systems stamp changes by (CLOCK_REALTIME_COARSE, in nanoseconds)
// has passed `after`, or until the deadline comes first; whether it has passed it.
bool waitForStampClock(qint64 after, const QDeadlineTimer &deadline);

// A test seam: identity() as on a file system that keeps no birth times, or no inode generations
// either; changeMark() as on one that keeps whole seconds. Never set in the programs.
struct IdentityMarks {
    bool birthTime = true;
    bool generation = true;
    bool nanoseconds = true;
};
void setIdentityMarks(IdentityMarks marks);

// A shared lock over a span of reads of a file whose reads are locked (RecordFile::setReadsLocked),
// as for a marker's lines read a line at a time: a write in place of those bytes waits for the
// span, and the reads inside it take no lock of their own. Nothing for another file; the file stays
// open while it lives.
class RecordReadLock {
public:
    // Records first to first + n - 1; n 0: to the end of the file, however far it grows.
    explicit RecordReadLock(RecordFile &file, qint64 first = 1, qint64 n = 0);
    ~RecordReadLock();
    RecordReadLock(const RecordReadLock &) = delete;
    RecordReadLock &operator=(const RecordReadLock &) = delete;

private:
    RecordFile *m_file = nullptr;
    qint64 m_offset = 0, m_bytes = 0;
};

// An exclusive lock over a span of writes in place, as for the markers of a block rewritten one
// at a time: a reader that locks its reads waits for the whole span, as a write waits for readers,
// and a write inside it takes no lock of its own. Where a reader keeps part of the span past that
// wait, the span takes no lock and each write inside takes its own. Each write still puts back
// what it overwrote should it stop half-way. Nothing for another file; the file stays open while
// it lives.
class RecordWriteLock {
public:
    // Records first to first + n - 1.
    RecordWriteLock(RecordFile &file, qint64 first, qint64 n);
    ~RecordWriteLock();
    RecordWriteLock(const RecordWriteLock &) = delete;
    RecordWriteLock &operator=(const RecordWriteLock &) = delete;

private:
    RecordFile *m_file = nullptr;
    bool m_held = false;
    qint64 m_offset = 0, m_bytes = 0;
};

// Records appended to the end of a record file through a buffer: they reach the file in
// large writes, and the stream succeeds or fails as one. A failed flush, or a rollback, cuts
// the file back to its length when the stream began.
class RecordAppender {
public:
    explicit RecordAppender(RecordFile &file, qint64 bufferBytes = 1 << 20);
    RecordAppender(const RecordAppender &) = delete;
    RecordAppender &operator=(const RecordAppender &) = delete;

    // The number the next appended record gets.
    qint64 nextRecord() const { return m_next; }
    // Records of the file when the stream began.
    qint64 startRecords() const { return m_start; }

    void append(const QByteArray &record);
    // Whole records, a multiple of the record length.
    void appendRecords(QByteArrayView records);
    // Writes what is queued. Raises PelkError after cutting the file back.
    void flush();
    // Drops what is queued and cuts the file back to where the stream began.
    void rollback();
    // For a file that is synced once the stream ends: each write of the buffer starts on its
    // way to the disk at once, so that the sync waits for less.
    void setEarlyWriteback(bool on) { m_earlyWriteback = on; }

private:
    void makeRoom(qsizetype bytes);
    void writeQueued();

    RecordFile &m_file;
    qint64 m_limit;
    qint64 m_start;
    qint64 m_next;
    qint64 m_queuedFrom;
    QByteArray m_buf;
    bool m_earlyWriteback = false;
};

// The whole records of a record file as they stood when the view was made, mapped read-only:
// reads cost no call and no copy, in any order. Only for a file that this program changes under
// the set lock, and then only by replacing it whole: a file cut short underneath the view would
// end the program. Raises PelkError when the file cannot be mapped.
class RecordFileView {
public:
    explicit RecordFileView(const RecordFile &file);
    ~RecordFileView();
    RecordFileView(const RecordFileView &) = delete;
    RecordFileView &operator=(const RecordFileView &) = delete;

    // Whole records in the view.
    qint64 recordCount() const { return m_records; }
    // Record k, 1 to recordCount(), recordLength bytes.
    const char *record(qint64 k) const { return m_data + (k - 1) * m_length; }

private:
    const char *m_data = nullptr;
    qint64 m_bytes = 0, m_records = 0;
    int m_length = 0;
};

// Little-endian fields and Windows-1252 text laid into a record buffer.
class RecordWriter {
public:
    explicit RecordWriter(int length = 0) { m_buf.reserve(length); }

    RecordWriter &int16(qint16 v);
    RecordWriter &int32(qint32 v);
    RecordWriter &byte(quint8 v);
    RecordWriter &float32(float v);
    RecordWriter &float64(double v);
    // Text cut or blank-padded to exactly width characters; a character the code page
    // cannot hold is written as "?".
    RecordWriter &text(const QString &v, int width);
    RecordWriter &raw(const QByteArray &bytes);

    const QByteArray &bytes() const { return m_buf; }

private:
    QByteArray m_buf;
};

class RecordReader {
public:
    explicit RecordReader(const QByteArray &record) : m_buf(record) {}

    qint16 int16();
    qint32 int32();
    quint8 byte();
    float float32();
    double float64();
    // The full width, padding included.
    QString text(int width);
    QByteArray raw(int n);
    void skip(int n) { m_pos += n; }
    int pos() const { return m_pos; }

private:
    QByteArray take(int n);

    QByteArray m_buf;
    int m_pos = 0;
};

// Text with trailing blanks removed, as fixed-width fields are read back.
QString rtrimmed(const QString &s);

} // namespace common
