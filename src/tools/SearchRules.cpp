/*
 * Implements the text rules behind search, replace and Move/Copy over fixed-length marker line
 * records. LineMatcher turns a search text into code-page bytes, or into case keys when case does
 * not count. It finds candidates by testing only the first and the last byte, sixteen or
 * thirty-two places at a time where the processor allows, and then confirms each candidate with
 * matchesAt. Texts or lines whose upper case could get longer are compared as decoded, upper-cased
 * text instead. replaceInLine edits one line, checkMoveCopy validates the Move/Copy boxes, and
 * moveCopyRanges lays out the rebuilt index as ranges of old records.
 */
#include "tools/SearchRules.h"

#include "common/Cp1252.h"
#include "common/Errors.h"
#include "sets/PointRules.h"

#include <QHash>
#include <QtEndian>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// This is set only for 64-bit x86 with GCC-style compilers; whether AVX2 is present is still
// checked at run time.
#define PELK_WIDE_SCAN 1
#endif

namespace tools {

namespace {

// Bytes of the code page by their upper case: bytes with the same upper case share a key.
struct CaseKeys {
    // Each byte maps to the lowest byte with the same upper case, so two bytes are equal ignoring
    // case exactly when their keys are equal.
    std::array<unsigned char, 256> key{};
    // Bytes whose upper case is more than one character ("ß" gives "SS").
    QByteArray expanding;
};

const CaseKeys &caseKeys()
{
    static const CaseKeys keys = [] {
        CaseKeys k;
        QHash<QString, unsigned char> firstOf;
        for (int b = 0; b < 256; ++b) {
            const QString upper = common::decodeCp1252(QByteArray(1, static_cast<char>(b))).toUpper();
            if (upper.size() != 1)
                k.expanding.append(static_cast<char>(b));
            if (!firstOf.contains(upper))
                firstOf.insert(upper, static_cast<unsigned char>(b));
            // Bytes are visited in rising order, so the byte stored first for an upper case is the
            // lowest one: 'a' (0x61) gets the key of 'A' (0x41).
            k.key[b] = firstOf.value(upper);
        }
        return k;
    }();
    return keys;
}

// The cheap test a candidate's first or last byte must pass: (byte | orBits) == value for
// every byte of the same key as b. False when no such test exists.
bool byteFilter(unsigned char b, bool exact, unsigned char &orBits, unsigned char &value)
{
    orBits = 0;
    value = b;
    if (exact)
        return true;
    const CaseKeys &k = caseKeys();
    bool alone = true, foldable = true;
    for (int x = 0; x < 256; ++x) {
        if (x == b || k.key[x] != k.key[b])
            continue;
        alone = false;
        foldable = foldable && ((x | 0x20) == (b | 0x20));
    }
    // A byte with no other case form is compared exactly as it is.
    if (alone)
        return true;
    // Setting bit 0x20 makes all bytes of the key alike only when each one differs from b in that
    // bit alone, as 'A' and 'a' do: 0x41 | 0x20 == 0x61 | 0x20. Other bytes can pass this test
    // too, and matchesAt rejects them.
    orBits = 0x20;
    value = static_cast<unsigned char>(b | 0x20);
    return foldable;
}

} // namespace

QString blanksTrimmed(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

void padLineRecords(char *records, qsizetype count, int width)
{
    const int recordLength = width + 2;
    for (qsizetype r = 0; r < count; ++r) {
        char *rec = records + r * recordLength;
        // Each record starts with its text length as a little-endian 16-bit word. With width 40
        // and a length of 5, bytes 2 to 6 stay as they are and bytes 7 to 41 become blanks.
        const qint16 length = qFromLittleEndian<qint16>(rec);
        if (length < 0 || length > width)
            throw common::PelkError(common::ErrBadRecordLength);
        if (length < width)
            std::memset(rec + 2 + length, ' ', static_cast<size_t>(width - length));
    }
}

LineMatcher::LineMatcher(const QString &text, bool caseSensitive, int width)
    : m_text(caseSensitive ? text : text.toUpper()), m_exact(caseSensitive), m_width(width), m_recordLength(width + 2)
{
    // An empty text matches nothing, and the byte paths below need a non-empty needle for its
    // first and last byte.
    if (text.isEmpty()) {
        m_never = true;
        return;
    }
    const std::optional<QByteArray> bytes = common::encodeCp1252(text);
    if (m_exact) {
        // A line holds code-page characters only, and no more than its width of them.
        m_never = !bytes || bytes->size() > width;
        if (!m_never)
            m_needle = *bytes;
    } else {
        // Upper case can change a text's length or leave the code page; such texts, and lines,
        // are compared as text.
        m_oneByOne = !bytes || bytes->size() > width;
        if (!m_oneByOne) {
            for (const char c : *bytes) {
                if (caseKeys().expanding.contains(c))
                    m_oneByOne = true;
                m_needle.append(static_cast<char>(caseKeys().key[static_cast<unsigned char>(c)]));
            }
        }
    }
    if (m_never || m_oneByOne)
        return;
    const auto first = static_cast<unsigned char>(bytes->front()), last = static_cast<unsigned char>(bytes->back());
    // When no single OR test covers every case form of an end byte, the filter could skip real
    // matches, so text comparison is used instead.
    if (!byteFilter(first, m_exact, m_firstOr, m_firstValue) || !byteFilter(last, m_exact, m_lastOr, m_lastValue))
        m_oneByOne = true;
}

bool LineMatcher::holds(const QString &storedLine) const
{
    // The stored line is cut or blank-padded to exactly the width and encoded as one record, so it
    // goes through the same scan as the file's records.
    const QByteArray record =
        common::MarkerLineRecord{storedLine.left(m_width).leftJustified(m_width, QLatin1Char(' '))}.encode(m_recordLength);
    return firstHolding(record.constData(), 1) == 0;
}

bool LineMatcher::matchesAt(const unsigned char *s, qsizetype at) const
{
    const qsizetype n = m_needle.size();
    // Example: with a record length of 42 and a 5-byte needle, only offsets 2 to 37 in a record
    // can start a match. The scan runs over the whole buffer, so record edges are enforced here.
    const qsizetype offset = at % m_recordLength;
    // Within the text of one record: never the length word, never into the next record.
    if (offset < 2 || offset + n > m_recordLength)
        return false;
    if (m_exact)
        return std::memcmp(s + at, m_needle.constData(), static_cast<size_t>(n)) == 0;
    const CaseKeys &k = caseKeys();
    for (qsizetype i = 0; i < n; ++i)
        if (k.key[s[at + i]] != static_cast<unsigned char>(m_needle[i]))
            return false;
    return true;
}

#if defined(PELK_WIDE_SCAN)
__attribute__((target("avx2"))) qsizetype LineMatcher::firstCandidateWide(const unsigned char *s, qsizetype length,
                                                                        qsizetype &p, bool watch,
                                                                        unsigned char sharp) const
{
    const qsizetype n = m_needle.size();
    const __m256i sharps = _mm256_set1_epi8(static_cast<char>(sharp));
    const __m256i firstOr = _mm256_set1_epi8(static_cast<char>(m_firstOr));
    const __m256i firstValue = _mm256_set1_epi8(static_cast<char>(m_firstValue));
    const __m256i lastOr = _mm256_set1_epi8(static_cast<char>(m_lastOr));
    const __m256i lastValue = _mm256_set1_epi8(static_cast<char>(m_lastValue));
    // Both 32-byte loads, the one at p and the one at p + n − 1, must stay inside the buffer. With
    // length 420 and n of 5, the last step starts at p = 384.
    for (; p + 31 + n <= length; p += 32) {
        const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + p));
        // The watch looks only at raw bytes p to p + 31; later bytes are covered by later steps or
        // by the memchr after the loops.
        if (watch && _mm256_movemask_epi8(_mm256_cmpeq_epi8(raw, sharps)) != 0)
            return -2;
        const __m256i head = _mm256_or_si256(raw, firstOr);
        const __m256i tail =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + p + n - 1)), lastOr);
        auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(head, firstValue), _mm256_cmpeq_epi8(tail, lastValue))));
        while (mask != 0) {
            // Bits are taken lowest first, so the earliest confirmed place wins.
            const qsizetype at = p + std::countr_zero(mask);
            if (matchesAt(s, at))
                return at;
            mask &= mask - 1;
        }
    }
    return -1;
}
#else
qsizetype LineMatcher::firstCandidateWide(const unsigned char *, qsizetype, qsizetype &, bool, unsigned char) const
{
    return -1;
}
#endif

qsizetype LineMatcher::firstCandidate(const unsigned char *s, qsizetype length, bool watch, unsigned char sharp) const
{
    const qsizetype n = m_needle.size();
    qsizetype p = 0;
#if defined(PELK_WIDE_SCAN)
    // This is asked once per run; when wide scanning stops, p carries on into the 16-byte loop and
    // the byte-by-byte loop.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        if (const qsizetype at = firstCandidateWide(s, length, p, watch, sharp); at != -1)
            return at;
    }
#endif
#if defined(__SSE2__)
    // Sixteen places at a time: the first and the last byte of the text must both pass.
    const __m128i sharps = _mm_set1_epi8(static_cast<char>(sharp));
    const __m128i firstOr = _mm_set1_epi8(static_cast<char>(m_firstOr));
    const __m128i firstValue = _mm_set1_epi8(static_cast<char>(m_firstValue));
    const __m128i lastOr = _mm_set1_epi8(static_cast<char>(m_lastOr));
    const __m128i lastValue = _mm_set1_epi8(static_cast<char>(m_lastValue));
    for (; p + 15 + n <= length; p += 16) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + p));
        if (watch && _mm_movemask_epi8(_mm_cmpeq_epi8(raw, sharps)) != 0)
            return -2;
        const __m128i head = _mm_or_si128(raw, firstOr);
        const __m128i tail = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + p + n - 1)), lastOr);
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, firstValue), _mm_cmpeq_epi8(tail, lastValue))));
        while (mask != 0) {
            const qsizetype at = p + std::countr_zero(mask);
            if (matchesAt(s, at))
                return at;
            mask &= mask - 1;
        }
    }
#endif
    // Every byte before p has been looked at for `sharp`.
    if (watch && p < length && std::memchr(s + p, sharp, static_cast<size_t>(length - p)))
        return -2;
    for (; p + n <= length; ++p)
        if ((s[p] | m_firstOr) == m_firstValue && (s[p + n - 1] | m_lastOr) == m_lastValue && matchesAt(s, p))
            return p;
    return -1;
}

qsizetype LineMatcher::firstHolding(const char *records, qsizetype count) const
{
    if (m_never || count <= 0)
        return -1;
    const qsizetype length = count * m_recordLength;
    if (m_oneByOne)
        return firstHoldingOneByOne(records, count);
    // Lines with a character whose upper case is longer (the code page has one, "ß") are
    // compared as text; the scan looks out for it as it goes.
    const QByteArray &expanding = caseKeys().expanding;
    const bool watch = !m_exact && !expanding.isEmpty();
    // A single watched byte cannot cover several expanding bytes, so the whole buffer is searched
    // for each of them first.
    if (watch && expanding.size() > 1) {
        for (const char c : expanding)
            if (std::memchr(records, c, static_cast<size_t>(length)))
                return firstHoldingOneByOne(records, count);
    }
    const qsizetype at = firstCandidate(reinterpret_cast<const unsigned char *>(records), length,
                                        watch && expanding.size() == 1,
                                        watch ? static_cast<unsigned char>(expanding.front()) : 0);
    if (at == -2)
        return firstHoldingOneByOne(records, count);
    // A byte place becomes a record index: place 90 with a record length of 42 is record 2.
    return at < 0 ? -1 : at / m_recordLength;
}

qsizetype LineMatcher::firstHoldingOneByOne(const char *records, qsizetype count) const
{
    for (qsizetype r = 0; r < count; ++r) {
        const QString line =
            common::decodeCp1252(QByteArray::fromRawData(records + r * m_recordLength + 2, m_width));
        if ((m_exact ? line : line.toUpper()).contains(m_text))
            return r;
    }
    return -1;
}

LineReplacement replaceInLine(const QString &storedLine, const QString &search, const QString &replacement, int width)
{
    const QString line = storedLine.leftJustified(width, QLatin1Char(' '));
    if (search.isEmpty() || !line.contains(search))
        return {};
    const QString text = blanksTrimmed(line);
    const qsizetype p = text.indexOf(search);
    // Found only together with the line's padding.
    if (p < 0)
        return {};
    const QString result = text.left(p) + replacement + text.mid(p + search.size());
    // Example: with width 10, trimmed text "abcdefgh", search "cd" and replacement "xyzw", the
    // result is "abxyzwefgh", which is 10 characters and still fits.
    if (result.size() > width)
        return {LineReplacement::DoesNotFit, {}};
    return {LineReplacement::Replaced, result.leftJustified(width, QLatin1Char(' '))};
}

std::optional<MoveCopyRefusal> checkMoveCopy(const QString &from, const QString &to, const QString &moveTo,
                                             qint32 mrkCount)
{
    if (blanksTrimmed(from).isEmpty() || blanksTrimmed(to).isEmpty())
        return MoveCopyRefusal{423, MoveCopyRefusal::From};
    if (blanksTrimmed(moveTo).isEmpty())
        return MoveCopyRefusal{424, MoveCopyRefusal::MoveTo};
    const double a = sets::numberOfText(from), e = sets::numberOfText(to), b = sets::numberOfText(moveTo);
    if (a < 1 || a > mrkCount)
        return MoveCopyRefusal{425, MoveCopyRefusal::From};
    if (a > e || e > mrkCount)
        return MoveCopyRefusal{426, MoveCopyRefusal::To};
    // b may be one past the last marker, meaning after it: with 10 markers, 11 passes and 12 is
    // refused.
    if (b < 1 || b > static_cast<double>(mrkCount) + 1)
        return MoveCopyRefusal{427, MoveCopyRefusal::MoveTo};
    return std::nullopt;
}

QList<RecordRange> moveCopyRanges(MoveCopyKind kind, qint32 a, qint32 e, qint32 b, qint64 R)
{
    // In these ranges marker m is record m + 5 of the index, after header records 1 to 5.
    const qint64 A = a, E = e, B = b;
    if (kind == MoveCopyKind::Copy)
        return {{1, B + 4}, {R + 1, R + E - A + 1}, {B + 5, R}};
    // A b from a to e + 1 leaves the order as it is, so there is nothing to rewrite.
    if (B >= A && B <= E + 1)
        return {};
    // Example of moving down, with a 2, e 3, b 6 and R 12: the records are 1–6, 9–10, 7–8 and
    // 11–12, so markers 4 and 5 move ahead of 2 and 3, which end up just before marker 6.
    if (B > E)
        return {{1, A + 4}, {E + 6, B + 4}, {A + 5, E + 5}, {B + 5, R}};
    // Moving up puts the block a to e in front of marker b, and markers b to a − 1 follow it.
    return {{1, B + 4}, {A + 5, E + 5}, {B + 5, A + 4}, {E + 6, R}};
}

} // namespace tools
