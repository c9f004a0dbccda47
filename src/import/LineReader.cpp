#include "import/LineReader.h"

#include "common/Cp1252.h"
#include "common/Errors.h"
#include "common/Paths.h"

#include <QStringDecoder>
#include <cstring>

namespace import {

namespace {
constexpr qint64 kChunk = 1 << 16;

bool isAscii(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

// The first line end in [from, to), or to.
const char *lineEnd(const char *from, const char *to)
{
    for (const char *p = from; p < to; ++p)
        if (*p == '\r' || *p == '\n')
            return p;
    return to;
}

QString decodeLine(const char *p, qsizetype n)
{
    if (isAscii(p, n))
        return QString::fromLatin1(p, n);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(p, n));
    if (!utf8.hasError())
        return text;
    return common::decodeCp1252(QByteArray(p, n));
}

// A cut that would split a UTF-8 sequence moves back to its start.
qsizetype cutAtCharacter(const char *p, qsizetype n)
{
    for (qsizetype back = 0; back < 4 && n - back > 0; ++back)
        if ((static_cast<unsigned char>(p[n - back]) & 0xC0) != 0x80)
            return n - back;
    return n;
}
} // namespace

QString decodeImportLine(const QByteArray &bytes) { return decodeLine(bytes.constData(), bytes.size()); }

LineReader::LineReader(const QString &path) : m_file(std::make_unique<QFile>())
{
    if (!common::paths::openRegularFile(*m_file, path))
        throw common::PelkError(common::ErrPathFileAccess);
    m_size = m_file->size();
}

LineReader::LineReader(const QByteArray &bytes) : m_buf(bytes), m_size(bytes.size()), m_eof(true) {}

void LineReader::rewind()
{
    if (m_file) {
        m_file->seek(0);
        m_buf.clear();
        m_read = 0;
        m_eof = false;
    }
    m_pos = 0;
    m_kept = -1;
    m_started = false;
}

bool LineReader::fill()
{
    if (m_eof)
        return false;
    m_buf.remove(0, m_pos);
    m_pos = 0;
    const qsizetype had = m_buf.size();
    m_buf.resize(had + kChunk);
    const qint64 got = m_file->read(m_buf.data() + had, kChunk);
    m_buf.resize(had + std::max<qint64>(got, 0));
    if (got <= 0) {
        m_eof = true;
        return false;
    }
    m_read += got;
    if (m_progress && !m_progress(m_read, m_size))
        throw ReadCancelled{};
    return true;
}

qsizetype LineReader::keptLength(qsizetype length)
{
    const qsizetype kept = m_kept >= 0                ? m_kept
                           : length > kMaxLineBytes ? cutAtCharacter(m_buf.constData() + m_pos, kMaxLineBytes)
                                                    : length;
    m_kept = -1;
    return kept;
}

bool LineReader::next(QString &line)
{
    if (!m_started) {
        m_started = true;
        while (m_buf.size() - m_pos < 3 && fill()) {
        }
        if (m_buf.mid(m_pos, 3) == QByteArray("\xEF\xBB\xBF"))
            m_pos += 3;
    }
    qsizetype scanFrom = m_pos;
    for (;;) {
        const char *data = m_buf.constData();
        const qsizetype end = lineEnd(data + scanFrom, data + m_buf.size()) - data;
        if (end < m_buf.size()) {
            // A CR at the end of what is read so far may have its LF in the next chunk.
            qsizetype at = end;
            if (m_buf.at(end) == '\r' && end + 1 == m_buf.size() && !m_eof) {
                const qsizetype offset = end - m_pos;
                fill();
                at = m_pos + offset;
            }
            line = decodeLine(m_buf.constData() + m_pos, keptLength(at - m_pos));
            qsizetype after = at + 1;
            if (m_buf.at(at) == '\r' && after < m_buf.size() && m_buf.at(after) == '\n')
                ++after;
            m_pos = after;
            return true;
        }
        // Bytes past the cap are scanned for the line end and dropped, never kept.
        if (m_buf.size() - m_pos > kMaxLineBytes) {
            if (m_kept < 0)
                m_kept = cutAtCharacter(m_buf.constData() + m_pos, kMaxLineBytes);
            m_buf.truncate(m_pos + kMaxLineBytes);
        }
        const qsizetype scanned = m_buf.size() - m_pos;
        if (!fill()) {
            if (m_pos >= m_buf.size())
                return false;
            line = decodeLine(m_buf.constData() + m_pos, keptLength(m_buf.size() - m_pos));
            m_pos = m_buf.size();
            return true;
        }
        scanFrom = m_pos + scanned;
    }
}

} // namespace import
