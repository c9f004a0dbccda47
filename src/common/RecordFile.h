#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace common {

// A file of fixed-length records addressed by number from 1, read and written in place.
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

    void open(const QString &path, int recordLength, Mode mode);
    void close();
    bool isOpen() const { return m_file && m_file->isOpen(); }
    QString path() const { return m_file ? m_file->fileName() : QString(); }
    int recordLength() const { return m_length; }

    // Records in the file, a short last record counting as one.
    qint64 recordCount() const;

    // Reads record k into out (always recordLength bytes; bytes the file lacks read as 0).
    // Returns false when the record lies wholly past the end of the file.
    bool read(qint64 k, QByteArray &out);

    // Writes record k, padding a short record with 0 bytes; refuses a longer one (59).
    void write(qint64 k, const QByteArray &record);

    void flush();

    // Cuts the file back to the given number of records (a rollback of appended records).
    void truncate(qint64 records);

private:
    void checkOpen() const;
    void checkRecordNumber(qint64 k) const;

    std::unique_ptr<QFile> m_file;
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
