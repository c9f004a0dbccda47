#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace common {

// Windows-1252, the code page of the set files and the language files.
bool isCp1252(QChar c);
bool isCp1252(const QString &text);

// Undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control character of the
// same value, so every byte round-trips.
QString decodeCp1252(const QByteArray &bytes);

// The byte of one character; none when the code page cannot hold it.
std::optional<char> encodeCp1252(QChar c);

// Refuses text that the code page cannot hold.
std::optional<QByteArray> encodeCp1252(const QString &text);

} // namespace common
