#include "labelstock/ProductRecord.h"

#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Paths.h"

#include "common/RecordFile.h"

#include <cmath>

namespace labelstock {

using common::rtrimmed;

namespace {

constexpr int kDescWidth = 30;
constexpr int kFormNameWidth = 20;

QString textOf(const common::db::Recordset &rs, const char *column)
{
    const QVariant v = rs.value(QLatin1String(column));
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
    e = before;
    e.txttype = storedTypeText(rs);
    e.txtProd = numberOf(rs, "ProdCode");
    e.txtDesc1 = textOf(rs, "Desc_1");
    e.txtDesc2 = textOf(rs, "Desc_2");
    e.txtDesc2m = textOf(rs, "Desc_2m");
    e.txtDesc2uk = textOf(rs, "Desc_2uk");
    e.txtForm = textOf(rs, "FormName").trimmed();
    e.txtpgform = numberOf(rs, "LabsForm");
    e.txtcols = numberOf(rs, "LabAcross");
    e.txtWidth = lengthOf(rs, "LabWdth", factor, point, true);
    d.horzEnabled = numericValue(e.txtcols) > 1;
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
    const double v = std::nearbyint(numericValue(codeText));
    if (std::fabs(v) < 1e9)
        return QVariant(static_cast<qint64>(v));
    return QVariant(v);
}

void fillRow(common::db::Recordset &rs, const ProductEntry &e, int f, WriteKind kind)
{
    const bool insert = kind == WriteKind::Insert;
    const bool wide = numericValue(e.txttype) == 1;
    auto length = [f](const QString &text) { return QVariant(storedTwips(text, f, false)); };
    auto size = [f](const QString &text) { return QVariant(storedTwips(text, f, true)); };
    auto number = [](const QString &text) { return QVariant(numericValue(text)); };
    auto padded = [](const QString &text, int width) { return QVariant(text.leftJustified(width, QLatin1Char(' '))); };

    rs.setValue(QStringLiteral("ProdCode"), productKey(e.txtProd));
    // The part number is unique regardless of case; stored without trailing blanks, so that
    // it meets the part numbers already stored however they were padded.
    rs.setValue(QStringLiteral("Desc_1"), rtrimmed(e.txtDesc1));
    rs.setValue(QStringLiteral("Desc_2"), padded(e.txtDesc2, kDescWidth));
    rs.setValue(QStringLiteral("LabAcross"), number(e.txtcols));
    rs.setValue(QStringLiteral("LabsPage"), insert && !wide ? QVariant(0) : number(e.txtRows));
    rs.setValue(QStringLiteral("LabHt"), size(e.txtLen));
    rs.setValue(QStringLiteral("VertRep"), length(e.txtVert));
    rs.setValue(QStringLiteral("LabWdth"), size(e.txtWidth));
    rs.setValue(QStringLiteral("HorzRep"), numericValue(e.txtcols) <= 1 ? QVariant(0) : length(e.txtHorz));
    if (wide)
        rs.setValue(QStringLiteral("Pageoffset"), length(e.txtOffset));
    rs.setValue(QStringLiteral("labtype"), number(e.txttype));
    rs.setValue(QStringLiteral("TopMarg"), insert && !wide ? QVariant(0) : length(e.txtTop));
    rs.setValue(QStringLiteral("LeftMarg"), length(e.txtLft));
    if (insert)
        rs.setValue(QStringLiteral("Active"), true);
    rs.setValue(QStringLiteral("Desc_2m"), padded(e.txtDesc2m, kDescWidth));
    rs.setValue(QStringLiteral("Desc_2uk"), padded(e.txtDesc2uk, kDescWidth));
    rs.setValue(QStringLiteral("FormName"), padded(e.txtForm, kFormNameWidth));
    rs.setValue(QStringLiteral("LabsForm"), number(e.txtpgform));
    rs.setValue(QStringLiteral("LeftMarg_1"), length(e.txtLft1));
    rs.setValue(QStringLiteral("VertRepTherm"), length(e.txtVert_Therm));
    rs.setValue(QStringLiteral("PelkLMarg"), length(e.txtLft2));
    rs.setValue(QStringLiteral("PelkTMarg"), length(e.TxtTop1));
}

QString languageFilePath(const QString &appDir, bool settingsRowFound, const QString &DLang)
{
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
