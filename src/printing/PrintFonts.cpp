/*
 * Font helpers for the printer object: point sizes derived from a point code, a font set-up that
 * begins with an empty line, and two line printers. The line printers split the text into pieces
 * that stay on the current line, switching font or underline for single characters, and a final
 * print ends the line.
 */
#include "printing/PrintFonts.h"

#include "common/Numbers.h"
#include "platform/PrinterObject.h"

namespace printing {

double Changefont98Size(bool cpiFont, double pointCode)
{
    // For example, a cpi font gives 24 for code 750 and 12 for code 650; any other font gives 10
    // for code 810 and 12 for code 12.
    if (cpiFont)
        return pointCode > 700 && pointCode < 800 ? 24 : 12;
    return pointCode > 800 ? pointCode - 800 : pointCode;
}

qint16 ChangefontntSize(bool cpiFont, double pointCode, const QString &fontName)
{
    double size = pointCode > 800 ? pointCode - 800 : pointCode;
    if (cpiFont) {
        // For example, a cpi font at code 612 gives 12 whether or not its name holds "amt", but a
        // cpi font at code 650 not named with "amt" gives 50.
        if (pointCode > 700)
            size = 24;
        else if (fontName.toLower().contains(QLatin1String("amt")))
            size = 12;
        else
            size = pointCode - 600;
    }
    return common::toWhole<qint16>(size);
}

void Changefont98(platform::PrinterObject &printer, const QString &labFont, bool cpiFont, double pointCode, bool bold)
{
    printer.printEmptyLine();
    printer.setFontName(labFont.trimmed());
    printer.setFontSize(Changefont98Size(cpiFont, pointCode));
    printer.setFontBold(bold);
}

void PrtZero(platform::PrinterObject &printer, QString text)
{
    const QString font = printer.fontName();
    // Each pass prints the text before the zero, then the zero in Terminal, restores the font and
    // searches what is left. For example, "10a0" prints "1", zero, "a", zero and then an empty
    // print that ends the line.
    for (qsizetype zero = text.indexOf(QLatin1Char('0')); zero >= 0; zero = text.indexOf(QLatin1Char('0'))) {
        if (zero > 0)
            printer.print(text.left(zero), true);
        printer.setFontName(QStringLiteral("Terminal"));
        printer.print(QStringLiteral("0"), true);
        printer.setFontName(font);
        text = text.mid(zero + 1);
    }
    printer.print(text);
}

qsizetype nextUnderlined(const QString &text)
{
    const qsizetype six = text.indexOf(QLatin1Char('6'));
    const qsizetype nine = text.indexOf(QLatin1Char('9'));
    // When only one of the two digits is present its position is returned, because the other
    // search gave -1.
    return six < 0 ? nine : nine < 0 ? six : std::min(six, nine);
}

void UndrLine(platform::PrinterObject &printer, QString text, bool underOn)
{
    if (underOn) {
        for (qsizetype p = nextUnderlined(text); p >= 0; p = nextUnderlined(text)) {
            if (p > 0)
                printer.print(text.left(p), true);
            printer.setFontUnderline(true);
            printer.print(text.mid(p, 1), true);
            printer.setFontUnderline(false);
            text = text.mid(p + 1);
        }
    }
    printer.print(text);
}

} // namespace printing
