#include "common/RecordFile.h"

#include "common/Cp1252.h"
#include "common/Errors.h"

#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace common {

namespace {

int errorFor(const QFile &f)
{
    switch (f.error()) {
    case QFileDevice::PermissionsError:
        return ErrPermissionDenied;
    case QFileDevice::ResourceError:
        return ErrDiskFull;
    case QFileDevice::OpenError:
        return ErrPathFileAccess;
    default:
        return ErrDeviceIO;
    }
}

} // namespace

void RecordFile::open(const QString &path, int recordLength, Mode mode)
{
    close();
    if (recordLength < 1)
        throw PelkError(ErrBadRecordLength);
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir())
        throw PelkError(ErrPathFileAccess);
    if (!QFileInfo(info.absolutePath()).isDir())
        throw PelkError(ErrPathNotFound);
    if (mode == Mode::Read && !info.exists())
        throw PelkError(ErrFileNotFound);

    auto file = std::make_unique<QFile>(path);
    if (!file->open(mode == Mode::Read ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        throw PelkError(errorFor(*file));
    m_file = std::move(file);
    m_length = recordLength;
}

void RecordFile::close()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    m_length = 0;
}

void RecordFile::checkOpen() const
{
    if (!isOpen())
        throw PelkError(ErrBadFileNameOrNumber);
}

void RecordFile::checkRecordNumber(qint64 k) const
{
    if (k < 1)
        throw PelkError(ErrBadRecordNumber);
}

qint64 RecordFile::recordCount() const
{
    checkOpen();
    return (m_file->size() + m_length - 1) / m_length;
}

bool RecordFile::read(qint64 k, QByteArray &out)
{
    checkOpen();
    checkRecordNumber(k);
    out.fill('\0', m_length);
    const qint64 offset = (k - 1) * m_length;
    if (offset >= m_file->size())
        return false;
    if (!m_file->seek(offset))
        throw PelkError(ErrDeviceIO);
    const qint64 got = m_file->read(out.data(), m_length);
    if (got < 0)
        throw PelkError(errorFor(*m_file));
    return true;
}

void RecordFile::write(qint64 k, const QByteArray &record)
{
    checkOpen();
    checkRecordNumber(k);
    if (record.size() > m_length)
        throw PelkError(ErrBadRecordLength);
    if (!m_file->isWritable())
        throw PelkError(ErrBadFileMode);
    QByteArray full = record;
    full.append(QByteArray(m_length - record.size(), '\0'));
    const qint64 offset = (k - 1) * m_length;
    if (offset > m_file->size()) {
        // Fill a gap so that records between keep their places.
        if (!m_file->resize(offset))
            throw PelkError(errorFor(*m_file));
    }
    if (!m_file->seek(offset) || m_file->write(full) != full.size())
        throw PelkError(errorFor(*m_file));
}

void RecordFile::flush()
{
    checkOpen();
    if (m_file->isWritable() && !m_file->flush())
        throw PelkError(errorFor(*m_file));
}

void RecordFile::truncate(qint64 records)
{
    checkOpen();
    if (!m_file->resize(qMax<qint64>(records, 0) * m_length))
        throw PelkError(errorFor(*m_file));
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
    QByteArray bytes;
    bytes.reserve(width);
    for (QChar c : v.left(width)) {
        const auto enc = encodeCp1252(QString(c));
        bytes.append(enc ? *enc : QByteArray("?"));
    }
    bytes.append(QByteArray(width - bytes.size(), ' '));
    m_buf.append(bytes);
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
