#pragma once

#include <QString>

namespace platform {
class PrinterObject;
}

namespace printing {

// The font size the printer object takes for a point code (Changefont98): a "cpi" font
// prints at 24 for codes between 700 and 800, else 12; other fonts at the code, less 800
// above 800.
double Changefont98Size(bool cpiFont, double pointCode);

// The size handed to a print job of the printing component (Changefontnt), as a whole number.
qint16 ChangefontntSize(bool cpiFont, double pointCode, const QString &fontName);

// Opens the page with an empty line and sets the set's font, its size and weight.
void Changefont98(platform::PrinterObject &printer, const QString &labFont, bool cpiFont, double pointCode, bool bold);

// Prints one line with every "0" in the font "Terminal", then ends the line.
void PrtZero(platform::PrinterObject &printer, QString text);

// The position of the first 6 or 9 of the text, -1 when it holds neither.
qsizetype nextUnderlined(const QString &text);

// Prints one line, the digits 6 and 9 underlined when underOn, then ends the line.
void UndrLine(platform::PrinterObject &printer, QString text, bool underOn);

} // namespace printing
