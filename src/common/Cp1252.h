#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace common {

// Windows-1252, the code page of the set files and the language files.
bool isCp1252(QChar c);
bool isCp1252(const QString &text);

// Undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control character of the
// same value, so every byte round-trips.
QString decodeCp1252(const QByteArray &bytes);

// Whether the character of a byte is white space as QString::trimmed() sees it.
constexpr bool isCp1252Space(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return b == 0x20 || (b >= 0x09 && b <= 0x0D) || b == 0xA0;
}

// The bytes of text with the white space at both ends left out.
QByteArrayView trimmedCp1252(QByteArrayView text);

// The character of one byte.
QChar cp1252Char(char byte);

// The byte of one character; none when the code page cannot hold it.
std::optional<char> encodeCp1252(QChar c);

// Refuses text that the code page cannot hold.
std::optional<QByteArray> encodeCp1252(const QString &text);

} // namespace common
