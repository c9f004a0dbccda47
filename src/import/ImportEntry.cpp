/*
 * Fills the import dialog's header boxes from the settings row, builds the product, point-code and
 * font lists from the recordsets and printer fonts, and runs the checks of a press of Import. The
 * checks go in a fixed order and stop at the first refusal, which carries a message number and the
 * box that takes the focus. Several functions move the current index or row of the recordset they
 * are handed, and productChoices leaves "ProdIdx" current. importHeader gives a new set blank
 * constants and the boxes' values; an append keeps the stored header.
 */
#include "import/ImportEntry.h"

#include "common/Database.h"
#include "common/RecordFile.h"
#include "import/ImportRules.h"
#include "sets/PointRules.h"
#include "sets/SetEntryLogic.h"

#include <algorithm>

namespace import {

using common::rtrimmed;

namespace {
// The width a sideways label is given in place of its stored LabWdth, whatever that column holds.
constexpr qint16 kLandscapeLength = 5040;

// A column's value as text with trailing blanks removed.
QString text(const common::db::Recordset &rs, const char *column)
{
    return rtrimmed(rs.value(QLatin1String(column)).toString());
}

int number(const common::db::Recordset &rs, const char *column) { return rs.value(QLatin1String(column)).toInt(); }
} // namespace

ImportDefaults readImportDefaults(const common::db::Recordset &settingsRow)
{
    ImportDefaults d;
    // Without a positioned row every field keeps the default of ImportDefaults.
    if (settingsRow.NoMatch())
        return d;
    auto num = [&settingsRow](const char *c) { return number(settingsRow, c); };
    // DProd is read as a number, so the box shows its decimal form, such as "68".
    d.prodText = QString::number(num("DProd"));
    d.pointText = sets::singleText(settingsRow.value(QStringLiteral("DPoint")).toFloat());
    d.font = text(settingsRow, "DFont");
    // Only three alignment options exist: a stored 5 becomes 2 and a stored -1 becomes 0.
    d.just = std::clamp(num("DJust"), 0, 2);
    // Only exactly 1 ticks the box; 0, -1 or any other value leaves it off.
    d.doubleSided = num("DDblSd") == 1;
    d.landscape = num("DLands") == 1;
    d.sort = static_cast<quint8>(num("DftSort"));
    d.metric = static_cast<quint8>(num("DftMetric"));
    d.defaultFontOnly = static_cast<quint8>(num("DDfltFont"));
    d.openImport = static_cast<quint8>(num("OpenImport"));
    d.overwrite = static_cast<quint8>(num("OverwriteFile"));
    return d;
}

QString productEntry(const common::db::Recordset &rsProd, quint8 metric, bool byMetric)
{
    // With byMetric false the description column of metric 0 is used whatever the metric option
    // is.
    return sets::productRowText(rsProd, sets::productDescColumn(byMetric ? metric : 0));
}

bool seekImportProduct(common::db::Recordset &rsProd, double code, bool mustBeActive)
{
    rsProd.setIndex(QStringLiteral("ProdIdx"));
    // The seek uses the integer part, so a code of 68.5 seeks product 68; the test below then
    // refuses it even though row 68 may have been found.
    rsProd.Seek(QStringLiteral("="), static_cast<int>(code));
    if (rsProd.NoMatch() || code != static_cast<int>(code))
        return false;
    // An inactive product is refused only when mustBeActive is set.
    return !mustBeActive || rsProd.value(QStringLiteral("Active")).toBool();
}

LabelSize labelSizeOf(const common::db::Recordset &rsProd)
{
    LabelSize s{static_cast<qint16>(number(rsProd, "LabWdth")), static_cast<qint16>(number(rsProd, "LabHt")),
                number(rsProd, "labtype") == 6};
    // Only the width is replaced; the height stays as stored.
    if (s.sideways)
        s.width = kLandscapeLength;
    return s;
}

ProductChoices productChoices(common::db::Recordset &rsProd, quint8 sort, quint8 metric, double wanted)
{
    ProductChoices out;
    // A sort of 1 uses "ProdIdx"; any other value uses "ProdIdx2".
    rsProd.setIndex(sort == 1 ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
    for (rsProd.MoveFirst(); !rsProd.IsEOF(); rsProd.MoveNext()) {
        const QString entry = productEntry(rsProd, metric, true);
        // Inactive products are left out of the list but can still be the chosen one, so chosen
        // may name an entry absent from items.
        if (rsProd.value(QStringLiteral("Active")).toBool())
            out.items.append(entry);
        // The int code is compared with the double, so a wanted code with a fraction never
        // matches; when several rows share the code, the last one read wins.
        if (number(rsProd, "ProdCode") == wanted) {
            out.chosen = entry;
            out.chosenSize = labelSizeOf(rsProd);
        }
    }
    // Puts "ProdIdx" back as the current index, so a later seek by code does not run on
    // "ProdIdx2".
    rsProd.setIndex(QStringLiteral("ProdIdx"));
    return out;
}

ChoiceList pointChoices(common::db::Recordset &rsStyle, float wanted)
{
    ChoiceList out;
    rsStyle.setIndex(QStringLiteral("StyleIdx"));
    for (rsStyle.MoveFirst(); !rsStyle.IsEOF(); rsStyle.MoveNext()) {
        const sets::StyleRow row = sets::currentStyleRow(rsStyle);
        // Fixed-pitch codes 600 to 699 are left out: 612 is skipped, while 712 and 12 are listed.
        if (row.PointSiz < 600 || row.PointSiz > 699) {
            out.items.append(sets::pointRowText(row.PointSiz, row.Desc));
            // selected is the position within items; if more than one row matches wanted, the last
            // one wins.
            if (row.PointSiz == wanted)
                out.selected = static_cast<int>(out.items.size()) - 1;
        }
    }
    return out;
}

ChoiceList fontChoices(const QStringList &printerFonts, const QString &wanted, quint8 defaultFontOnly,
                       bool existingSet)
{
    const bool fixedDefault = isCpiFont(wanted);
    QStringList listed;
    QString chosen;
    for (const QString &font : printerFonts) {
        const QString name = font.trimmed();
        // Names are trimmed before the length test, and " PS" is matched case-sensitively, so
        // "Courier PS" is left out but "Courier ps" is listed.
        if (name.size() >= 21 || name.contains(QLatin1String(" PS")))
            continue;
        if (defaultFontOnly == 1 && fixedDefault) {
            // For a "cpi" default only "cpi" fonts whose first six trimmed characters match are
            // listed: with wanted "Courier 10cpi", "Courier 12cpi" is listed and "Arial" is not.
            if (name.left(6) == wanted.trimmed().left(6) && isCpiFont(name)) {
                listed.append(font);
                if (name == wanted.trimmed())
                    chosen = font;
            }
        } else if (defaultFontOnly == 1) {
            if (rtrimmed(font) == wanted) {
                listed.append(font);
                chosen = font;
            }
        } else {
            listed.append(font);
            // For an existing set nothing is chosen here, so the box starts with no selection.
            if (!existingSet && rtrimmed(font) == wanted)
                chosen = font;
        }
    }
    // Sorting comes before the lookup, so selected is the chosen font's position in the sorted
    // list; entries keep their untrimmed spelling.
    listed.sort();
    return {listed, chosen.isEmpty() ? -1 : static_cast<int>(listed.indexOf(chosen))};
}

platform::MeasureFont importFont(const QString &fontText, const QString &pointText)
{
    const float point = static_cast<float>(sets::numberOfText(pointText));
    // A fixed-pitch code measures by its pitch, never as a point size of 600 and more.
    platform::MeasureFont font{rtrimmed(fontText), point, false, 0};
    // Otherwise pitch stays 0, which ImportRun::measure reads as a font for which a point size may
    // be proposed.
    if (sets::pointBase(point) > 0)
        font.pitch = sets::CalcPitch(point);
    return font;
}

std::optional<QString> cpiFontPoint(const QString &fontText)
{
    if (!isCpiFont(fontText))
        return std::nullopt;
    // fontCpi gives 0 when the name holds no figures, and cpiPointText's empty result then becomes
    // an empty text rather than no value.
    return sets::cpiPointText(fontCpi(fontText)).value_or(QString());
}

std::optional<QString> printerFontNamed(const QStringList &printerFonts, const QString &fontText)
{
    const QString font = rtrimmed(fontText);
    // The first printer font that matches is returned in its own spelling, trailing blanks
    // included.
    for (const QString &f : printerFonts)
        if (rtrimmed(f) == font)
            return f;
    return std::nullopt;
}

int cpiFontRefusal(const QString &fontText, const QString &pointText)
{
    if (!isCpiFont(fontText))
        return 0;
    // This uses the point-code rule, not fontCpi's rule.
    const float cpi = pointCodeCpi(fontText);
    if (cpi <= 0)
        return 93;
    // For "Courier 10cpi", cpi is 10 and cpiPoint is 120 / 10 = 12, so point codes 12, 612, 712
    // and 812 pass; 10 gives 97.
    return fixedPitchFits(static_cast<float>(sets::numberOfText(pointText)), 120.0f / cpi) ? 0 : 97;
}

ImportCheckResult checkImportFields(const ImportCheckFields &f, const std::function<std::optional<int>()> &findProduct,
                                    const std::function<std::optional<int>()> &findPoint)
{
    ImportCheckResult out;
    // The refusal is stored in out and a copy is returned, so a refusal after the lines check
    // still carries maxLines.
    auto refuse = [&out](int message, ImportFocus focus, bool unlessDisabled = false) {
        out.refusal = ImportRefusal{message, focus, unlessDisabled};
        return out;
    };
    // Both boxes are tested before any lookup, so findProduct never runs on an empty box.
    if (rtrimmed(f.prodText).isEmpty() || rtrimmed(f.pointText).isEmpty())
        return refuse(86, ImportFocus::Product);
    // findPoint runs only once the product has been found, and the font pitch is checked only once
    // both have been found.
    const std::optional<int> height = findProduct();
    if (!height)
        return refuse(89, ImportFocus::Product, true);
    const std::optional<int> linPinch = findPoint();
    if (!linPinch)
        return refuse(93, ImportFocus::Point, true);
    if (isCpiFont(f.fontText) && pointCodeCpi(f.fontText) <= 0)
        return refuse(93, ImportFocus::Font, true);
    // A label height of 1440 with a line height of 240 gives 6 lines.
    out.maxLines = static_cast<qint16>(maxLinesFor(*height, *linPinch));
    // An append takes the stored line count as it stands and skips checkImportLines against
    // maxLines.
    if (f.storedLines) {
        out.lines = *f.storedLines;
    } else if (const int message = checkImportLines(f.linesText, *out.maxLines, out.lines)) {
        return refuse(message, ImportFocus::Lines);
    }
    // The file's count is compared with the lines box text: a file giving 3 lines while the box
    // reads 4 is refused with 88.
    if (f.fileLines != 0 && sets::numberOfText(f.linesText) != f.fileLines)
        return refuse(88, ImportFocus::Lines);
    out.doubleSided = f.storedLines ? f.storedDoubleSided : f.doubleSided;
    // One line per marker allows neither several lines nor a second side, so 2 lines, or 1 line
    // double-sided, gives 303.
    if (f.oneLinePerMarker && (out.lines > 1 || out.doubleSided))
        return refuse(303, ImportFocus::Lines, true);
    if (rtrimmed(f.fontText).isEmpty())
        return refuse(86, ImportFocus::Font);
    return out;
}

DelimitedCounts delimitedCounts(const ImportRequest &request)
{
    DelimitedCounts c;
    const auto fields = static_cast<qint16>(request.scan.fields);
    // Four fields in Lines mode give 4 lines, or 3 shown with a copies field; in Marker mode they
    // give 1 line and 4 marker fields.
    c.lines = request.linesMode ? fields : 1;
    if (!request.linesMode)
        c.markerFields = fields;
    c.shownLines = request.copiesField && request.linesMode ? c.lines - 1 : c.lines;
    return c;
}

WidthOffer widthOffer(int type, qint32 widestTwips, int proposedSize)
{
    WidthOffer o;
    o.figures = type == kWorkbook;
    // Only a workbook gets figures; every other type returns an offer with empty texts.
    if (!o.figures)
        return o;
    // The sentence is built even when proposedSize is 0; newSize tells whether it applies.
    o.newSize = proposedSize > 0;
    o.sizeSentence = QStringLiteral("Font size %1 Points will allow import to proceed without losing data.").arg(proposedSize);
    o.sizeText = QString::number(proposedSize);
    // Twips to inches at 1440 per inch: a widest line of 4320 twips gives "3.00".
    o.neededText = QString::number(widestTwips / 1440.0, 'f', 2);
    return o;
}

TextLayout importLayout(const ImportRequest &request, int lines, const QString &scores, int markerFields)
{
    TextLayout layout;
    layout.type = request.type;
    layout.lines = lines;
    layout.delim = request.delim;
    layout.linesMode = request.linesMode;
    layout.copiesField = request.copiesField;
    // A negative scores text such as "-2" counts as 0.
    layout.scores = std::max<int>(0, sets::toWholeNumber(sets::numberOfText(scores)));
    layout.markerFields = markerFields;
    return layout;
}

common::SetHeader importHeader(const ImportHeaderFields &f, const common::SetHeader *stored)
{
    common::SetHeader h;
    if (stored) {
        h = *stored;
    } else {
        // A new set has blank constants: three of 20 spaces and one of 18.
        h.SetCon1 = h.SetCon2 = h.SetCon3 = QString(20, QLatin1Char(' '));
        h.SetCon4 = QString(18, QLatin1Char(' '));
        h.SetLines = f.lines;
        // True is stored as -1 and false as 0, as in SetLand below.
        h.SetDbl = f.doubleSided ? -1 : 0;
        h.SetProd = sets::toWholeNumber(sets::numberOfText(f.prodText));
        h.SetPoint = f.point;
        // The font name is cut to 20 characters after its trailing blanks are removed.
        h.SetFont = rtrimmed(f.fontText).left(20);
    }
    // These fields come from the boxes whether or not the set is an append.
    h.SetNme = f.name;
    h.SetDsc = f.description;
    h.SetJust = QString::number(f.just);
    h.SetLand = f.landscape ? -1 : 0;
    // The stamp is always the current one, which suits an append only after headerToAppendTo has
    // converted an older layout.
    h.SetStamp = common::kCurrentSetStamp;
    return h;
}

int justIndex(const QString &setJust)
{
    // "0" maps to 0 and "1" to 1; any other text, the empty one included, maps to 2.
    return setJust == QLatin1String("0") ? 0 : setJust == QLatin1String("1") ? 1 : 2;
}

} // namespace import
