/*
 * Moves the defaults between the single settings record and the form the defaults window edits.
 * readSettings turns stored columns into box texts and choices, using built-in values for null
 * columns or when there is no recordset. writeSettings finds or adds that record and stores every
 * field back in its stored form, and acceptRefusal names the first field the window must refuse.
 * writeSettings reads the product code without checking it, so acceptRefusal has to pass first.
 */
#include "defaults/DefaultsSettings.h"

#include "common/Database.h"
#include "common/Numbers.h"
#include "common/RecordFile.h"
#include "defaults/DefaultsRules.h"
#include "sets/PointRules.h"

namespace defaults {

using common::rtrimmed;

namespace {

// Cut and blank-padded to the column width: "ab" at 4 gives "ab  ", and "abcdef" gives "abcd".
QString padded(const QString &s, int width) { return s.left(width).leftJustified(width, QLatin1Char(' ')); }

QString xlColumnName(int k) { return QStringLiteral("XlColumn%1").arg(k); }

} // namespace

// Both readSettings and writeSettings walk this list, so a flag added here is read and written as
// a 0 or 1 column.
const QStringList &flagColumns()
{
    static const QStringList columns{
        QStringLiteral("DBold"),       QStringLiteral("DLands"),        QStringLiteral("DDblSd"),
        QStringLiteral("DOddEvn"),     QStringLiteral("DVarCop"),       QStringLiteral("Dwinver"),
        QStringLiteral("DftSort"),     QStringLiteral("DZero"),         QStringLiteral("DDfltFont"),
        QStringLiteral("DBlank"),      QStringLiteral("Dunder"),        QStringLiteral("DmirDbl"),
        QStringLiteral("BackWardPrint"), QStringLiteral("Side_Side"),   QStringLiteral("FillPrint"),
        QStringLiteral("UseGraphics"), QStringLiteral("OpenImport"),    QStringLiteral("UseLstColmn"),
        QStringLiteral("OverwriteFile"), QStringLiteral("First_Column"),
    };
    return columns;
}

SettingsForm readSettings(const common::db::Recordset *rsDeflt)
{
    // With no recordset every value is null, so the form shows built-ins only.
    auto value = [rsDeflt](const QString &column) { return rsDeflt ? rsDeflt->value(column) : QVariant(); };
    auto text = [&](const char *column, const QString &builtIn) {
        const QVariant v = value(QLatin1String(column));
        return v.isNull() ? builtIn : v.toString();
    };
    auto number = [&](const QString &column, int builtIn) {
        const QVariant v = value(column);
        return v.isNull() ? builtIn : v.toInt();
    };
    // A stored option no button stands for shows the built-in one.
    auto option = [&](const char *column, int builtIn) {
        const int v = number(QLatin1String(column), builtIn);
        // Only 0 to 2 have buttons: a stored DJust of 5 shows as 2.
        return v >= 0 && v < 3 ? v : builtIn;
    };

    SettingsForm f;
    f.paths = {rtrimmed(text("DimpPth", {})), rtrimmed(text("DexpPth", {})), rtrimmed(text("DLabel", {}))};
    f.font = text("Dfont", QStringLiteral("Arial"));
    const QVariant point = value(QStringLiteral("DPoint"));
    f.point = point.isNull() ? QStringLiteral("10") : sets::singleText(point.toFloat());
    f.product = QString::number(number(QStringLiteral("DProd"), 68));
    f.just = option("DJust", 2);
    f.mirror = rtrimmed(text("DMirr", QStringLiteral("/")));
    f.language = text("DLang", QStringLiteral("eng")).trimmed();
    f.vJust = option("DvJust", 0);
    f.metric = option("DftMetric", 0);
    // Unlike metric, this keeps the stored value as it is, so a stored 7 shows as 0 but loads as
    // 7.
    f.loadedMetric = number(QStringLiteral("DftMetric"), 0);
    f.marginTop = QString::number(number(QStringLiteral("DTop"), 0));
    f.marginLeft = QString::number(number(QStringLiteral("DLeft"), 0));
    f.autoStart = option("DAuto", 0);
    f.serialNumber = text("DSerNum", QStringLiteral("$"));
    f.serialAlpha = text("DSerAlpha", QStringLiteral("!"));
    f.importLines = QString::number(number(QStringLiteral("ImportLines"), 1));
    f.delimitsLines = number(QStringLiteral("DelimitsLine"), 1) != 0;
    const QString copies = ColLetter(static_cast<qint16>(number(QStringLiteral("XlCopies"), 0)));
    // A copies code of 0 gives "" from ColLetter, which is shown as "0".
    f.xl[XlCopies] = copies.isEmpty() ? QStringLiteral("0") : copies;
    f.xl[XlExcludeRows] = QString::number(number(QStringLiteral("XlExcludeRows"), 0));
    for (int k = 1; k <= 5; ++k) {
        const QVariant v = value(xlColumnName(k));
        // A null column shows "0", while a stored 0 shows "" through ColLetter.
        f.xl[XlFirstLine + k - 1] = v.isNull() ? QStringLiteral("0") : ColLetter(static_cast<qint16>(v.toInt()));
    }
    f.xl[XlImpLines] = QString::number(number(QStringLiteral("XlImpLines"), 0));
    for (const QString &column : flagColumns())
        f.flags[column] = number(column, 0) != 0;
    return f;
}

void writeSettings(common::db::Recordset &rsDeflt, const SettingsForm &f, const QString &langCode)
{
    common::db::seekSettingsRow(rsDeflt);
    // With no settings row yet, a new one is added as record 1.
    if (rsDeflt.NoMatch()) {
        rsDeflt.AddNew();
        rsDeflt.setValue(QStringLiteral("DRecNo"), 1);
    } else {
        rsDeflt.Edit();
    }
    auto set = [&rsDeflt](const char *column, const QVariant &v) { rsDeflt.setValue(QLatin1String(column), v); };
    set("DimpPth", padded(f.paths[0], kPathWidths[0]));
    set("DexpPth", padded(f.paths[1], kPathWidths[1]));
    set("DLabel", padded(f.paths[2], kPathWidths[2]));
    set("Dfont", f.font);
    set("DPoint", static_cast<double>(static_cast<float>(common::leadingNumber(f.point))));
    set("DProd", *productCodeOf(f.product));
    set("DJust", f.just);
    set("DMirr", padded(f.mirror, 1));
    set("DLang", langCode);
    set("DvJust", f.vJust);
    set("DftMetric", f.metric);
    set("DTop", marginLeft(f.marginTop).text.toInt());
    set("DLeft", marginLeft(f.marginLeft).text.toInt());
    set("DAuto", f.autoStart);
    set("DSerNum", f.serialNumber);
    set("DSerAlpha", f.serialAlpha);
    set("ImportLines", wholeOf(f.importLines));
    set("DelimitsLine", f.delimitsLines ? 1 : 0);
    set("XlCopies", copiesColumnCode(f.xl[XlCopies]));
    set("XlExcludeRows", wholeOf(f.xl[XlExcludeRows]));
    // Only the lines asked for keep their columns.
    const int lines = wholeOf(f.xl[XlImpLines]);
    // With import lines "3", XlColumn1 to XlColumn3 take their boxes' codes, and XlColumn4 and
    // XlColumn5 take 0.
    for (int k = 1; k <= 5; ++k)
        rsDeflt.setValue(xlColumnName(k), k <= lines ? lineColumnCode(f.xl[XlFirstLine + k - 1]) : qint16(0));
    set("XlImpLines", lines);
    for (const QString &column : flagColumns())
        rsDeflt.setValue(column, f.flags.value(column) ? 1 : 0);
    rsDeflt.Update();
}

std::optional<AcceptRefusal> acceptRefusal(const SettingsForm &form, const std::function<bool(qint16)> &productExists)
{
    // Checks run in the order product, point, top margin, left margin; the first to fail gives its
    // message number and the field to return to. Any point verdict but Accepted refuses,
    // RefusedMoveOn included.
    const std::optional<qint16> code = productCodeOf(form.product);
    if (!code || !productExists(*code))
        return AcceptRefusal{89, AcceptField::Product};
    if (pointLeft(form.font, form.point) != PointVerdict::Accepted)
        return AcceptRefusal{97, AcceptField::Point};
    if (marginLeft(form.marginTop).refused)
        return AcceptRefusal{469, AcceptField::TopMargin};
    if (marginLeft(form.marginLeft).refused)
        return AcceptRefusal{470, AcceptField::LeftMargin};
    return std::nullopt;
}

} // namespace defaults
