#include "import/LineReader.h"

#include "common/Cp1252.h"
#include "common/Errors.h"
#include "common/FileFaults.h"
#include "common/Paths.h"

#include <QFileInfo>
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
const char *byteLineEnd(const char *from, const char *to)
{
    for (const char *p = from; p < to; ++p)
        if (*p == '\r' || *p == '\n')
            return p;
    return to;
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr QChar kMark(0xFEFF);

// Programs that write text in pieces may start each piece with a mark; it shows nothing.
QString withoutMarks(QString text)
{
    text.remove(kMark);
    return text;
}

QString decodeLine(const char *p, qsizetype n)
{
    if (isAscii(p, n))
        return QString::fromLatin1(p, n);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(p, n));
    if (!utf8.hasError())
        return withoutMarks(std::move(text));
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

LineReader::LineReader(const QString &path) : m_file(std::make_unique<common::FaultableFile>(path)), m_path(path)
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
    // Moved down in place: the buffer keeps its room, and a long run of reads allocates nothing.
    const qsizetype had = m_buf.size() - m_pos;
    if (m_pos > 0)
        std::memmove(m_buf.data(), m_buf.constData() + m_pos, size_t(had));
    m_pos = 0;
    m_buf.resize(had + kChunk);
    const qint64 got = m_file->read(m_buf.data() + had, kChunk);
    m_buf.resize(had + std::max<qint64>(got, 0));
    // A failed read is no end of the file: what follows it was never read.
    if (got < 0)
        throw SourceReadFailed(common::ErrDeviceIO, QStringLiteral("%1 could not be read: %2")
                                                        .arg(QFileInfo(m_path).fileName(), m_file->errorString()));
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_read += got;
    if (m_progress && !m_progress(m_read, m_size))
        throw ReadCancelled{};
    return true;
}

void LineReader::readMark()
{
    while (m_buf.size() - m_pos < 3 && fill()) {
    }
    const QByteArray head = m_buf.mid(m_pos, 3);
    if (head == QByteArray(kUtf8Mark)) {
        m_pos += 3;
    } else if (head.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16LE;
        m_pos += 2;
    } else if (head.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16BE;
        m_pos += 2;
    } else {
        m_encoding = Encoding::Bytes;
    }
}

char16_t LineReader::unitAt(qsizetype at) const
{
    const auto *p = reinterpret_cast<const uchar *>(m_buf.constData() + at);
    switch (m_encoding) {
    case Encoding::Utf16LE:
        return char16_t(p[0] | p[1] << 8);
    case Encoding::Utf16BE:
        return char16_t(p[0] << 8 | p[1]);
    default:
        return p[0];
    }
}

qsizetype LineReader::lineEnd(qsizetype from, qsizetype to) const
{
    if (m_encoding == Encoding::Bytes)
        return byteLineEnd(m_buf.constData() + from, m_buf.constData() + to) - m_buf.constData();
    for (qsizetype at = from; at < to; at += 2) {
        const char16_t u = unitAt(at);
        if (u == u'\r' || u == u'\n')
            return at;
    }
    return to;
}

qsizetype LineReader::markAt(qsizetype at) const
{
    if (m_encoding == Encoding::Bytes)
        return m_buf.size() - at >= 3 && std::memcmp(m_buf.constData() + at, kUtf8Mark, 3) == 0 ? 3 : 0;
    return m_buf.size() - at >= 2 && unitAt(at) == u'\uFEFF' ? 2 : 0;
}

qsizetype LineReader::afterLineEnd(qsizetype end)
{
    const qsizetype u = unit();
    if (unitAt(end) != u'\r')
        return end + u;
    // A CR and the LF after it are one line end, marks between them or a chunk's end too. The
    // line is decoded by now, so the marks are dropped as they are passed.
    m_pos = end + u;
    qsizetype dropped = 0, markLength = 0;
    for (;;) {
        while (m_buf.size() - m_pos < 3 && fill()) {
        }
        const qsizetype mark = markAt(m_pos);
        if (mark == 0)
            break;
        m_pos += mark;
        markLength = mark;
        ++dropped;
    }
    if (m_buf.size() - m_pos >= u && unitAt(m_pos) == u'\n')
        return m_pos + u;
    if (dropped > 0) {
        // Without an LF they start the next line, which reads them as it always has: as many as
        // reach past what a line keeps are enough for that.
        const qsizetype marks = qMin(dropped, kMaxLineBytes * u / markLength + 1);
        m_buf.insert(m_pos, QByteArray(m_encoding == Encoding::Bytes     ? kUtf8Mark
                                       : m_encoding == Encoding::Utf16LE ? "\xFF\xFE"
                                                                         : "\xFE\xFF")
                                .repeated(marks));
    }
    return m_pos;
}

qsizetype LineReader::capCut() const
{
    if (m_encoding == Encoding::Bytes)
        return cutAtCharacter(m_buf.constData() + m_pos, kMaxLineBytes);
    const qsizetype cut = kMaxLineBytes * 2;
    return QChar::isHighSurrogate(unitAt(m_pos + cut - 2)) ? cut - 2 : cut;
}

qsizetype LineReader::keptLength(qsizetype length)
{
    const qsizetype kept = m_kept >= 0 ? m_kept : length > kMaxLineBytes * unit() ? capCut() : length;
    m_kept = -1;
    return kept;
}

QString LineReader::decode(qsizetype length) const
{
    const char *p = m_buf.constData() + m_pos;
    if (m_encoding == Encoding::Bytes)
        return decodeLine(p, length);
    QStringDecoder utf16(m_encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    QString text = withoutMarks(utf16.decode(QByteArrayView(p, length & ~qsizetype(1))));
    // Half a character at the end of a cut-short file still shows that something was there.
    if (length & 1)
        text += QChar::ReplacementCharacter;
    return text;
}

bool LineReader::next(QString &line)
{
    if (!m_started) {
        m_started = true;
        readMark();
    }
    const qsizetype u = unit();
    // Only whole units are looked at: the rest of a character may come with the next chunk.
    const auto wholeEnd = [&] { return m_pos + (m_buf.size() - m_pos) / u * u; };
    qsizetype scanFrom = m_pos;
    for (;;) {
        qsizetype whole = wholeEnd();
        const qsizetype end = lineEnd(scanFrom, whole);
        if (end < whole) {
            line = decode(keptLength(end - m_pos));
            m_pos = afterLineEnd(end);
            return true;
        }
        // Bytes past the cap are scanned for the line end and dropped, never kept; a part of a
        // character after the whole units stays, so that the next chunk goes on from it.
        if (whole - m_pos > kMaxLineBytes * u) {
            if (m_kept < 0)
                m_kept = capCut();
            m_buf.remove(m_pos + kMaxLineBytes * u, whole - m_pos - kMaxLineBytes * u);
        }
        const qsizetype scanned = wholeEnd() - m_pos;
        if (!fill()) {
            if (m_pos >= m_buf.size())
                return false;
            line = decode(keptLength(m_buf.size() - m_pos));
            m_pos = m_buf.size();
            // Marks after the last line end make no line of their own.
            return !line.isEmpty();
        }
        scanFrom = m_pos + scanned;
    }
}

} // namespace import
