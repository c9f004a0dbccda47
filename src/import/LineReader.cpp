#include "import/LineReader.h"

#include "common/Cp1252.h"
#include "common/Errors.h"

#include <QStringDecoder>

namespace import {

namespace {
constexpr qint64 kChunk = 1 << 16;

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
} // namespace

QString decodeImportLine(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return common::decodeCp1252(bytes);
}

LineReader::LineReader(const QString &path) : m_file(std::make_unique<QFile>(path))
{
    if (!m_file->open(QIODevice::ReadOnly))
        throw common::PelkError(common::ErrPathFileAccess);
}

LineReader::LineReader(const QByteArray &bytes) : m_buf(bytes), m_eof(true) {}

void LineReader::rewind()
{
    if (m_file) {
        m_file->seek(0);
        m_buf.clear();
        m_eof = false;
    }
    m_pos = 0;
    m_started = false;
}

bool LineReader::fill()
{
    if (m_eof)
        return false;
    const QByteArray more = m_file->read(kChunk);
    if (more.isEmpty()) {
        m_eof = true;
        return false;
    }
    m_buf.remove(0, m_pos);
    m_pos = 0;
    m_buf.append(more);
    return true;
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
        qsizetype end = -1;
        for (qsizetype i = scanFrom; i < m_buf.size(); ++i) {
            const char c = m_buf.at(i);
            if (c == '\r' || c == '\n') {
                end = i;
                break;
            }
        }
        if (end >= 0) {
            // A CR at the end of what is read so far may have its LF in the next chunk.
            if (m_buf.at(end) == '\r' && end + 1 == m_buf.size() && !m_eof) {
                const qsizetype offset = end - m_pos;
                fill();
                end = m_pos + offset;
            }
            line = decodeImportLine(m_buf.mid(m_pos, end - m_pos));
            qsizetype after = end + 1;
            if (m_buf.at(end) == '\r' && after < m_buf.size() && m_buf.at(after) == '\n')
                ++after;
            m_pos = after;
            return true;
        }
        const qsizetype scanned = m_buf.size() - m_pos;
        if (!fill()) {
            if (m_pos >= m_buf.size())
                return false;
            line = decodeImportLine(m_buf.mid(m_pos));
            m_pos = m_buf.size();
            return true;
        }
        scanFrom = m_pos + scanned;
    }
}

} // namespace import
