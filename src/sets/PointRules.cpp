/*
 * Converts between point codes, pitches and their text for the style and product recordsets of a
 * set. A code from 600 to 899 carries a size over its hundreds base, and the pitch in characters
 * per inch is 120 over that size; a font whose name contains "cpi" gets its pitch from the digits
 * before "cpi" and a matching 600-based code. DsplLines seeks both recordsets to bound the lines
 * per label side, and GetFontsForPrinter builds the sorted font list with its chosen entry.
 * Nothing is kept between calls, though the recordset functions move the recordsets' index and
 * position.
 */
#include "sets/PointRules.h"

#include "common/Database.h"
#include "common/Numbers.h"
#include "common/RecordFile.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace sets {

double numberOfText(const QString &text) { return common::leadingNumber(text); }

qint16 toWholeNumber(double value) { return common::toWhole<qint16>(value); }

QString singleText(float value)
{
    return QString::number(static_cast<double>(value), 'g', 7);
}

float pointBase(float code)
{
    if (code >= 600 && code <= 699)
        return 600;
    if (code >= 700 && code <= 799)
        return 700;
    if (code >= 800 && code <= 899)
        return 800;
    return 0;
}

// A code outside 600 to 899 keeps a base of 0, so its whole value is the size. Example: 612 gives
// size 12 and pitch 10; 600 gives size 0 and pitch 0.
float CalcPitch(float code)
{
    const float size = code - pointBase(code);
    return size == 0 ? 0.0f : 120.0f / size;
}

int cpiPosition(const QString &fontText)
{
    // The position is 1-based and 0 when "cpi" is absent, since indexOf gives -1; the search is
    // case-sensitive.
    return static_cast<int>(fontText.indexOf(QLatin1String("cpi"))) + 1;
}

float CharPerInch(const QString &fontText, int cpiPos)
{
    // Takes the last two characters before "cpi", or three when a "." appears, so "Courier 12cpi"
    // gives 12.
    const QString head = common::rtrimmed(fontText.left(std::max(cpiPos - 1, 0)));
    const QString digits = head.right(head.contains(QLatin1Char('.')) ? 3 : 2);
    return static_cast<float>(numberOfText(digits));
}

std::optional<QString> cpiPointText(float fontCpi)
{
    if (fontCpi <= 0)
        return std::nullopt;
    // Example: 12 cpi gives 10, shown as "610".
    const float cpiPoint = 120.0f / fontCpi;
    return singleText(cpiPoint + 600.0f);
}

bool cpiPointFits(const QString &fontText, float pointCode)
{
    // A font without "cpi" accepts any code.
    const int cpiPos = cpiPosition(fontText);
    if (cpiPos == 0)
        return true;
    const float fontCpi = CharPerInch(fontText, cpiPos);
    if (fontCpi <= 0)
        return false; // no pitch to derive a code from: nothing belongs to it
    const float cpiPoint = 120.0f / fontCpi;
    // Only codes above 700 use the 700 base; 800-based codes are measured from 700 here.
    const float base = pointCode > 700 ? 700.0f : 600.0f;
    return static_cast<float>(toWholeNumber(pointCode - base)) == cpiPoint;
}

bool isReservedPointCode(float code) { return code > 600 && code < 800; }

int chkfontpointForChangeSet(float code, const QString &fontText)
{
    // Unlike cpiPosition, this test ignores case; 598 and 597 are returned as given, and 0 means
    // the pair is accepted.
    if (fontText.contains(QLatin1String("cpi"), Qt::CaseInsensitive))
        return (code < 600 || code > 800) ? 598 : 0;
    return isReservedPointCode(code) ? 597 : 0;
}

QString pointRowText(float pointSiz, const QString &desc)
{
    return singleText(pointSiz) + QStringLiteral(" - ") + desc;
}

// Reads back the leading code of a row built by pointRowText, such as "612 - Courier".
float pointOfRow(const QString &row) { return static_cast<float>(numberOfText(row.section(QLatin1Char(' '), 0, 0))); }

QString pointCodeOfRow(const QString &row) { return singleText(pointOfRow(row)); }

StyleRow currentStyleRow(const common::db::Recordset &rsStyle)
{
    return StyleRow{rsStyle.value(QStringLiteral("PointSiz")).toFloat(), rsStyle.value(QStringLiteral("Desc")).toString(),
                    static_cast<qint16>(rsStyle.value(QStringLiteral("LinPinch")).toInt())};
}

std::optional<StyleRow> getstyle(common::db::Recordset &rsStyle, const QString &pointText)
{
    rsStyle.setIndex(QStringLiteral("StyleIdx"));
    // The code is narrowed to float precision before the seek, matching PointSiz, which is read as
    // a float.
    rsStyle.Seek(QStringLiteral("="), static_cast<double>(static_cast<float>(numberOfText(pointText))));
    if (rsStyle.NoMatch())
        return std::nullopt;
    return currentStyleRow(rsStyle);
}

int approxChars(float curPitch, int widthTwips)
{
    // Twips over 1440 are inches, so 2880 twips at pitch 10 gives 20 characters, rounded down.
    return static_cast<int>(std::floor(widthTwips / 1440.0 * curPitch));
}

QString ShowApproxChars(float curPitch, qint16 prodWidth, qint16 prodHeight, bool landscape,
                        const QString &chrsCaption)
{
    // Landscape measures along the product height instead of its width.
    const int n = approxChars(curPitch, landscape ? prodHeight : prodWidth);
    return QStringLiteral(" Aprx.  %1 %2 ").arg(n).arg(chrsCaption);
}

int lineCapacity(int dimTwips, int linPinch)
{
    // Integer division: 1440 twips at 240 per line gives 6 lines; a zero or negative LinPinch
    // gives 0 rather than dividing by it.
    return linPinch > 0 ? dimTwips / linPinch : 0;
}

qint16 clampedCapacity(int capacity)
{
    return static_cast<qint16>(std::clamp(capacity, 0, kMostLinesPerSide));
}

QString fitLinesText(const QString &linesText, qint16 maxLines)
{
    // Empty text or a number above the limit becomes the limit; anything else stays as the
    // operator typed it.
    if (linesText.trimmed().isEmpty() || numberOfText(linesText) > maxLines)
        return QString::number(maxLines);
    return linesText;
}

std::optional<LinesFit> DsplLines(common::db::Recordset &rsProd, common::db::Recordset &rsStyle,
                                  const QString &prodText, const QString &pointText, bool landscape,
                                  const QString &linesText)
{
    rsProd.setIndex(QStringLiteral("ProdIdx"));
    rsProd.Seek(QStringLiteral("="), toWholeNumber(numberOfText(prodText)));
    if (rsProd.NoMatch())
        return std::nullopt;
    const auto style = getstyle(rsStyle, pointText);
    if (!style)
        return std::nullopt;
    // Lines stack along the label's width in landscape and its height otherwise.
    const int dim = rsProd.value(landscape ? QStringLiteral("LabWdth") : QStringLiteral("LabHt")).toInt();
    const qint16 maxLines = clampedCapacity(lineCapacity(dim, style->LinPinch));
    return LinesFit{maxLines, fitLinesText(linesText, maxLines)};
}

FontChoice GetFontsForPrinter(const QStringList &printerFonts, quint8 DFontYN, qint16 Dfltint,
                              const QString &fontFieldText, const QString &defaultFontName, qint16 existingSet)
{
    FontChoice out;
    const QString field = common::rtrimmed(fontFieldText);
    const QString dflt = defaultFontName.trimmed();
    for (const QString &raw : printerFonts) {
        const QString name = raw.trimmed();
        // Names of 21 or more characters and any containing " PS" never appear in the list.
        if (name.size() >= 21 || name.contains(QLatin1String(" PS")))
            continue;
        // With a default font and Dfltint -1, only cpi fonts sharing the default's first six
        // characters are listed; with a default otherwise, only the field's own font; without one,
        // every font, and text stays empty unless existingSet is 0 and the field matches.
        if (DFontYN == 1 && Dfltint == -1) {
            if (name.contains(QLatin1String("cpi"), Qt::CaseInsensitive) && name.left(6) == dflt.left(6)) {
                out.items.append(name);
                if (name == dflt)
                    out.text = name;
            }
        } else if (DFontYN == 1) {
            if (name == field) {
                out.items.append(name);
                out.text = name;
            }
        } else {
            out.items.append(name);
            if (existingSet == 0 && name == field)
                out.text = name;
        }
    }
    std::sort(out.items.begin(), out.items.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

} // namespace sets
