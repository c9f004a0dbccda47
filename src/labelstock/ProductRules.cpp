/*
 * Holds the product window's rules that need no widgets: reading numbers out of typed text,
 * converting lengths between entered units and stored twips, refusing badly formed decimal
 * entries, choosing which type-dependent controls show, and checking a product before it is
 * written. Length texts pass through chngmetric and then numericValue, so a comma or a point may
 * separate the decimals. displayLength and storedTwips are the two directions of the twip
 * conversion, adding kSizeAllowance back or taking it off for width and length. The layout rules
 * edit a TypeLayout in place and leave alone whatever they do not name.
 */
#include "labelstock/ProductRules.h"

#include "common/RecordFile.h"

#include <cmath>

namespace labelstock {

using common::rtrimmed;

namespace {

const QString kAtLeastOneAcross = QStringLiteral("You must have at least 1 label across");

// Blanks are skipped anywhere in numericValue, even between digits: " 1 2" reads as 12.
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

double num(const QString &s) { return numericValue(s); }
double len(const QString &s) { return lengthValue(s); }

} // namespace

double numericValue(const QString &text)
{
    QString digits;
    bool seenPoint = false;
    bool seenSign = false;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        // A sign counts only before any digit or point and only once, and a plus is dropped: "5-"
        // stops at the minus and gives 5.
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !seenSign && digits.isEmpty()) {
            seenSign = true;
            if (c == QLatin1Char('-'))
                digits += c;
            continue;
        }
        // A second point ends the number: "1.2.3" reads as 1.2.
        if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            digits += c;
            continue;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            continue;
        }
        // Any other character ends the reading, so "1e5" gives 1 and "3,5" gives 3.
        break;
    }
    bool ok = false;
    // "-", "." and "-." alone read as nothing.
    const double v = digits.toDouble(&ok);
    // A digit string that does not read as a finite double gives 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

QString chngmetric(const QString &text)
{
    QString out = text;
    // Only the first comma changes: "1,2,3" becomes "1.2,3", which numericValue reads as 1.2.
    const qsizetype comma = out.indexOf(QLatin1Char(','));
    if (comma >= 0)
        out[comma] = QLatin1Char('.');
    return out;
}

double lengthValue(const QString &text) { return numericValue(chngmetric(text)); }

QString formatLength(double value, QChar decimalPoint)
{
    // The value passes through float first, so it is rounded to single precision before the four
    // decimals are written.
    const float single = static_cast<float>(value);
    QString s = QString::number(static_cast<double>(single), 'f', 4);
    if (decimalPoint != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), decimalPoint);
    return s;
}

QString DsplDecs1(const QString &text, QChar decimalPoint) { return formatLength(lengthValue(text), decimalPoint); }

QString displayLength(double stored, int factor, bool isSize, QChar decimalPoint)
{
    // Example: a stored width of 1430 twips in inches becomes (1430 + 10) / 1440 = "1.0000",
    // computed in float.
    const float twips = static_cast<float>(stored + (isSize ? kSizeAllowance : 0));
    return formatLength(twips / static_cast<float>(factor), decimalPoint);
}

double storedTwips(const QString &text, int factor, bool isSize)
{
    // The product is floored, not rounded: "1" inch as a size gives 1440 - 10 = 1430, and
    // "-0.0001" inch gives floor(-0.144) = -1.
    return std::floor(lengthValue(text) * factor) - (isSize ? kSizeAllowance : 0);
}

DecimalEntry dspldecs(const QString &entry, QChar decimalPoint)
{
    const QString text = chngmetric(entry);
    // The limit applies to the value after comma conversion, so "15" passes and "15.5" is refused;
    // a refusal returns the entry unchanged.
    if (numericValue(text) > 15)
        return {DecimalRefusal::TooLarge, entry};
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Every character after the point counts as a decimal: "1.23456" is refused, while "2,5" is
    // accepted and rewritten as "2.5000".
    if (point >= 0 && text.size() - point - 1 > 4)
        return {DecimalRefusal::TooManyDecimals, entry};
    return {DecimalRefusal::None, formatLength(numericValue(text), decimalPoint)};
}

QString decimalRefusalMessage(DecimalRefusal r)
{
    switch (r) {
    case DecimalRefusal::TooLarge:
        return QStringLiteral("Value can not exceed 15");
    case DecimalRefusal::TooManyDecimals:
        return QStringLiteral("Only 4 decimal places allowed");
    case DecimalRefusal::None:
        break;
    }
    return {};
}

const QStringList &labelTypeEntries()
{
    static const QStringList entries{QStringLiteral(" 0 - Dot Matrix"), QStringLiteral(" 1 - Dot Matrix Wide"),
                                     QStringLiteral(" 5 - Thermal Transfer"), QStringLiteral("10 - Laser")};
    return entries;
}

int labelTypeCode(const QString &entry) { return static_cast<int>(numericValue(entry.left(2))); }

std::optional<int> labelTypeIndex(const QString &typeText)
{
    const double type = numericValue(typeText);
    const QStringList &entries = labelTypeEntries();
    // The numeric type is compared with each int code, so "1.5" matches nothing and gives nullopt,
    // while a text with no number matches the 0 entry.
    for (int i = 0; i < entries.size(); ++i)
        if (labelTypeCode(entries[i]) == type)
            return i;
    return std::nullopt;
}

void DsplLabs(TypeLayout &l, int type)
{
    // Type 1 shows rows and offset and leaves the tops and the top edge as they were.
    if (type == 1) {
        l.rows(true);
        l.offset(true);
        return;
    }
    // Types 5 and 10 keep rows and offset as before, and any other type, unknown codes included,
    // hides them; every type but 1 then shows the tops and the top edge, and 10 also shows rows.
    if (type != 5 && type != 10) {
        l.rows(false);
        l.offset(false);
    }
    l.tops(true);
    l.linetop = true;
    if (type == 10)
        l.rows(true);
}

void ResetLabs(TypeLayout &l)
{
    l.rows(false);
    l.offset(false);
    l.linetop = false;
}

namespace {

// The type-1 and type-10 tail shared by the two entry rules.
void showOffsetNotTops(TypeLayout &l)
{
    l.lblOffset = true;
    l.lblTop = l.lblTop1 = false;
    l.txtOffset = true;
}

} // namespace

void listLeftLayout(TypeLayout &l, int type)
{
    // A type other than 1 or 10 hides rows and offset and changes nothing else.
    if (type != 1 && type != 10) {
        l.rows(false);
        l.offset(false);
        return;
    }
    l.rows(true);
    if (type == 1) {
        showOffsetNotTops(l);
        return;
    }
    // For type 10 the offset field keeps its state; only its label is hidden.
    l.lblTop = l.lblTop1 = true;
    l.lblOffset = false;
    l.txtTop = l.TxtTop1 = true;
    l.linetop = true;
}

void typeCodeLeftLayout(TypeLayout &l, int type)
{
    // Every code but 0, unknown ones included, shows rows, so type 5 gets rows here, though
    // DsplLabs leaves them as they were.
    if (type == 0) {
        ResetLabs(l);
        return;
    }
    l.rows(true);
    if (type == 1) {
        showOffsetNotTops(l);
        return;
    }
    l.tops(true);
    l.lblOffset = false;
    l.linetop = true;
}

LabelCheck testLabel(const ProductEntry &e)
{
    using Copy = LabelCheck::Copy;
    const bool wide = num(e.txttype) == 1;
    // Checks run in order and only the first failure is reported.
    if (rtrimmed(e.txtProd).isEmpty())
        return {QStringLiteral("You must have a product code")};
    if (rtrimmed(e.txtDesc1).isEmpty())
        return {QStringLiteral("You must have a Part Number")};
    if (num(e.txtcols) < 1)
        return {kAtLeastOneAcross};
    // The copy tells the caller which field may be copied into the failing one; a length equal to
    // the vertical repeat passes.
    if (num(e.txtcols) > 1 && len(e.txtHorz) <= 0)
        return {QStringLiteral("You must have a horizontal repeat => Label Width"), Copy::WidthToHorz};
    if (len(e.txtLen) <= 0)
        return {QStringLiteral("The label length must be geater than zero")};
    if (len(e.txtLen) > len(e.txtVert))
        return {QStringLiteral("The vertical repeat must be => Label length"), Copy::LenToVert};
    if (wide && num(e.txtRows) < 1)
        return {QStringLiteral("You must identify the number of rows for a wide format product")};
    // Only emptiness is checked for the offset, so "0" passes.
    if (wide && rtrimmed(e.txtOffset).isEmpty())
        return {QStringLiteral("Page offset must be 0 or greater")};
    return {};
}

QStringList insertLeaveMessages(const ProductEntry &e)
{
    QStringList out;
    if (num(e.txtcols) < 1)
        out << kAtLeastOneAcross;
    // Unlike testLabel, every applicable message is collected; a horizontal repeat of 0 skips the
    // width comparison.
    if (len(e.txtHorz) != 0 && len(e.txtWidth) > len(e.txtHorz))
        out << QStringLiteral("Horizontal repeat must be greater than Label width");
    if (len(e.txtLen) > len(e.txtVert))
        out << QStringLiteral("Vertical repeat must be greater than Label length");
    if (num(e.txttype) == 1 && num(e.txtRows) < 1)
        out << QStringLiteral("You must have at least 1 row in a Wide format");
    return out;
}

QString columnsRefusal(const QString &cols)
{
    if (num(cols) < 1)
        return kAtLeastOneAcross;
    // Any point refuses the value, even a whole one such as "2.0"; a value below 1 is reported
    // first.
    if (cols.contains(QLatin1Char('.')))
        return QStringLiteral("columns must be a whole number");
    return {};
}

} // namespace labelstock
