/*
 * Maps between Windows-1252 bytes and Unicode. Only the bytes 0x80 to 0x9F go through the table;
 * every other byte equals its code point. Encoding searches the table backwards, so a character
 * outside the code page gives none, and encoding a whole text stops at the first such character.
 */
#include "common/Cp1252.h"

#include <cstring>

namespace common {

namespace {

// 0x80..0x9F; 0 marks the five undefined bytes.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<char> toByte(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i) {
        // An empty slot stands for the control character of its own value. So U+0081 encodes as
        // 0x81, while U+0080 matches nothing, because slot 0 holds U+20AC.
        const char16_t mapped = kHigh[i] ? kHigh[i] : char16_t(0x80 + i);
        if (mapped == u)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

bool isCp1252(QChar c) { return toByte(c.unicode()).has_value(); }

std::optional<char> encodeCp1252(QChar c) { return toByte(c.unicode()); }

bool isCp1252(const QString &text)
{
    for (QChar c : text)
        if (!isCp1252(c))
            return false;
    return true;
}

QChar cp1252Char(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0x80 && b < 0xA0)
        return QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(b));
    return QChar(char16_t(b));
}

QByteArrayView trimmedCp1252(QByteArrayView text)
{
    const char *from = text.data(), *to = from + text.size();
    // Stored lines end in long runs of blanks: those go eight at a time.
    constexpr quint64 kEightBlanks = 0x2020202020202020ull;
    // The comma expression reads the last eight bytes without needing alignment. Only plain blanks
    // go in this fast loop; the byte loops below take the rest, tabs included.
    for (quint64 eight; to - from >= 8 && (std::memcpy(&eight, to - 8, 8), eight == kEightBlanks);)
        to -= 8;
    while (to > from && isCp1252Space(to[-1]))
        --to;
    while (from < to && isCp1252Space(*from))
        ++from;
    return QByteArrayView(from, to - from);
}

QString decodeCp1252(const QByteArray &bytes)
{
    // One byte gives one UTF-16 unit, so the size is known before filling.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (char ch : bytes)
        *to++ = cp1252Char(ch);
    return out;
}

std::optional<QByteArray> encodeCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const auto b = toByte(c.unicode());
        if (!b)
            return std::nullopt;
        out.append(*b);
    }
    return out;
}

} // namespace common
