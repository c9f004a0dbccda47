/*
 * Converts between a stored label-stock row and the window's field texts. displayRow reads each
 * column into the text the window shows, turning twip measures into the current unit through
 * displayLength. fillRow writes the texts back; on an update it first calls displayRow on the same
 * row to learn what that row shows, so that fields the operator left alone keep their stored
 * values. productKey gives the value both the lookup and the write use for the product code, and
 * languageFilePath picks the caption file.
 */
#include "labelstock/ProductRecord.h"

#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Paths.h"

#include "common/RecordFile.h"

#include <cmath>

namespace labelstock {

using common::rtrimmed;

namespace {

// The widths the second descriptions and the form name are padded to with blanks; leftJustified
// does not truncate by default, so a longer text is written whole.
constexpr int kDescWidth = 30;
constexpr int kFormNameWidth = 20;

QString textOf(const common::db::Recordset &rs, const char *column)
{
    const QVariant v = rs.value(QLatin1String(column));
    // A null column gives an empty text; otherwise trailing blanks are dropped and leading ones
    // kept.
    return v.isNull() ? QString() : rtrimmed(v.toString());
}

QString numberOf(const common::db::Recordset &rs, const char *column)
{
    const QVariant v = rs.value(QLatin1String(column));
    return v.isNull() ? QString() : QString::number(v.toInt());
}

// Stored nulls show as an empty field rather than as a measure of nothing.
QString lengthOf(const common::db::Recordset &rs, const char *column, int factor, QChar point, bool isSize = false)
{
    const QVariant v = rs.value(QLatin1String(column));
    return v.isNull() ? QString() : displayLength(v.toDouble(), factor, isSize, point);
}

} // namespace

QString storedTypeText(const common::db::Recordset &rs) { return numberOf(rs, "labtype"); }

ProductDisplay displayRow(const common::db::Recordset &rs, int factor, const ProductEntry &before, QChar point)
{
    ProductDisplay d;
    ProductEntry &e = d.entry;
    // Starting from before keeps txtOffset as the window had it for every type but 1, which alone
    // reads Pageoffset.
    e = before;
    e.txttype = storedTypeText(rs);
    e.txtProd = numberOf(rs, "ProdCode");
    e.txtDesc1 = textOf(rs, "Desc_1");
    e.txtDesc2 = textOf(rs, "Desc_2");
    e.txtDesc2m = textOf(rs, "Desc_2m");
    e.txtDesc2uk = textOf(rs, "Desc_2uk");
    // FormName is trimmed at both ends, while the other texts lose only their trailing blanks.
    e.txtForm = textOf(rs, "FormName").trimmed();
    e.txtpgform = numberOf(rs, "LabsForm");
    e.txtcols = numberOf(rs, "LabAcross");
    e.txtWidth = lengthOf(rs, "LabWdth", factor, point, true);
    d.horzEnabled = numericValue(e.txtcols) > 1;
    // With one column or none, including a null LabAcross, the horizontal repeat shows 0 and
    // horzEnabled is false, whatever HorzRep holds.
    e.txtHorz = d.horzEnabled ? lengthOf(rs, "HorzRep", factor, point) : QStringLiteral("0");
    e.txtLen = lengthOf(rs, "LabHt", factor, point, true);
    e.txtVert = lengthOf(rs, "VertRep", factor, point);
    e.txtVert_Therm = lengthOf(rs, "VertRepTherm", factor, point);
    e.txtLft = lengthOf(rs, "LeftMarg", factor, point);
    e.txtLft1 = lengthOf(rs, "LeftMarg_1", factor, point);
    e.txtLft2 = lengthOf(rs, "PelkLMarg", factor, point);
    e.txtTop = lengthOf(rs, "TopMarg", factor, point);
    e.TxtTop1 = lengthOf(rs, "PelkTMarg", factor, point);
    e.txtRows = numberOf(rs, "LabsPage");
    if (numericValue(e.txttype) == 1)
        e.txtOffset = lengthOf(rs, "Pageoffset", factor, point);
    return d;
}

QVariant productKey(const QString &codeText)
{
    // The code is rounded to the nearest whole number, and below 1e9 in magnitude the key is an
    // integer: "12.6" becomes 13 as a qint64, and a text with no number gives 0.
    const double v = std::nearbyint(numericValue(codeText));
    if (std::fabs(v) < 1e9)
        return QVariant(static_cast<qint64>(v));
    return QVariant(v);
}

void fillRow(common::db::Recordset &rs, const ProductEntry &e, int f, WriteKind kind, QChar point)
{
    const bool insert = kind == WriteKind::Insert;
    const bool wide = numericValue(e.txttype) == 1;
    // What the stored row shows now; only an edited row has one.
    const ProductEntry shown = insert ? ProductEntry{} : displayRow(rs, f, e, point).entry;
    // A field the operator left as the row showed it keeps the stored value.
    auto keptOr = [&](const char *column, const QString ProductEntry::*field, const QVariant &written) {
        // Example: VertRep stored as 1001 twips in cm shows 1001/567 as "1.7654"; rewriting that
        // text would give floor(1.7654 * 567) = floor(1000.98) = 1000, so the unchanged text keeps
        // 1001. A null stored value is replaced by the written one.
        if (!insert && e.*field == shown.*field && !rs.value(QLatin1String(column)).isNull())
            return rs.value(QLatin1String(column));
        return written;
    };
    auto length = [&](const char *column, const QString ProductEntry::*field) {
        return keptOr(column, field, storedTwips(e.*field, f, false));
    };
    auto size = [&](const char *column, const QString ProductEntry::*field) {
        return keptOr(column, field, storedTwips(e.*field, f, true));
    };
    // The value is written as a double with no rounding; a text without a number writes 0.
    auto number = [](const QString &text) { return QVariant(numericValue(text)); };
    auto padded = [&](const char *column, const QString ProductEntry::*field, int width) {
        return keptOr(column, field, (e.*field).leftJustified(width, QLatin1Char(' ')));
    };

    rs.setValue(QStringLiteral("ProdCode"), productKey(e.txtProd));
    // The part number is unique regardless of case; stored without trailing blanks, so that
    // it meets the part numbers already stored however they were padded.
    rs.setValue(QStringLiteral("Desc_1"), rtrimmed(e.txtDesc1));
    rs.setValue(QStringLiteral("Desc_2"), padded("Desc_2", &ProductEntry::txtDesc2, kDescWidth));
    rs.setValue(QStringLiteral("LabAcross"), number(e.txtcols));
    rs.setValue(QStringLiteral("LabsPage"), insert && !wide ? QVariant(0) : number(e.txtRows));
    rs.setValue(QStringLiteral("LabHt"), size("LabHt", &ProductEntry::txtLen));
    rs.setValue(QStringLiteral("VertRep"), length("VertRep", &ProductEntry::txtVert));
    rs.setValue(QStringLiteral("LabWdth"), size("LabWdth", &ProductEntry::txtWidth));
    // With at most one column the horizontal repeat is written as 0 whatever the field holds,
    // matching what displayRow shows.
    rs.setValue(QStringLiteral("HorzRep"),
                numericValue(e.txtcols) <= 1 ? QVariant(0) : length("HorzRep", &ProductEntry::txtHorz));
    // For every type but 1 this function does not set Pageoffset, so an edited row keeps the value
    // it had.
    if (wide)
        rs.setValue(QStringLiteral("Pageoffset"), length("Pageoffset", &ProductEntry::txtOffset));
    rs.setValue(QStringLiteral("labtype"), number(e.txttype));
    rs.setValue(QStringLiteral("TopMarg"), insert && !wide ? QVariant(0) : length("TopMarg", &ProductEntry::txtTop));
    rs.setValue(QStringLiteral("LeftMarg"), length("LeftMarg", &ProductEntry::txtLft));
    if (insert)
        rs.setValue(QStringLiteral("Active"), true);
    rs.setValue(QStringLiteral("Desc_2m"), padded("Desc_2m", &ProductEntry::txtDesc2m, kDescWidth));
    rs.setValue(QStringLiteral("Desc_2uk"), padded("Desc_2uk", &ProductEntry::txtDesc2uk, kDescWidth));
    rs.setValue(QStringLiteral("FormName"), padded("FormName", &ProductEntry::txtForm, kFormNameWidth));
    rs.setValue(QStringLiteral("LabsForm"), number(e.txtpgform));
    rs.setValue(QStringLiteral("LeftMarg_1"), length("LeftMarg_1", &ProductEntry::txtLft1));
    rs.setValue(QStringLiteral("VertRepTherm"), length("VertRepTherm", &ProductEntry::txtVert_Therm));
    rs.setValue(QStringLiteral("PelkLMarg"), length("PelkLMarg", &ProductEntry::txtLft2));
    rs.setValue(QStringLiteral("PelkTMarg"), length("PelkTMarg", &ProductEntry::TxtTop1));
}

QString languageFilePath(const QString &appDir, bool settingsRowFound, const QString &DLang)
{
    // Candidates are tried in order; the settings row's language goes first only when that row was
    // found, trimmed before languageFileName maps it.
    QStringList names;
    if (settingsRowFound)
        names << common::languageFileName(DLang.trimmed());
    names << QStringLiteral("Language.us") << QStringLiteral("Language.eng");
    for (const QString &name : names) {
        if (common::paths::fileExists(appDir, name))
            return common::paths::findExisting(appDir, name);
    }
    return {};
}

} // namespace labelstock
