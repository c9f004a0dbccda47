/*
 * Turns the settings row and a stock row into what the label printing dialog opens with, and
 * judges the values typed into its boxes. readPrintSettings copies the row into PrintSettings,
 * keeping the built-in values when no row matches. planOptions derives enabled boxes and starting
 * texts from the settings, the stock's across and per-page counts, its type and the printer kind.
 * The remaining functions turn point codes into pitch and refuse or clamp box texts.
 */
#include "printing/LabprtRules.h"

#include "common/Database.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"

#include <limits>

namespace printing {

PrintSettings readPrintSettings(common::db::Database &db)
{
    PrintSettings s;
    auto rs = common::db::OpenSettingsRow(db);
    // With no row, the built-in values stand and row stays false.
    if (rs->NoMatch())
        return s;
    s.row = true;
    const auto v = [&](const char *column) { return rs->value(QLatin1String(column)); };
    // Any nonzero value becomes the -1 flag; BackDflt does the same through toBool.
    s.BoldDflt = v("DBold").toInt() != 0 ? -1 : 0;
    s.VarCopOn = static_cast<qint16>(v("DVarCop").toInt());
    s.OddEvnOn = static_cast<qint16>(v("DOddEvn").toInt());
    s.UnderOn = static_cast<quint8>(v("Dunder").toInt());
    s.TopDflt = static_cast<qint16>(v("DTop").toInt());
    s.LeftDflt = static_cast<qint16>(v("DLeft").toInt());
    s.ZeroSlash = static_cast<quint8>(v("DZero").toInt());
    s.DblSdDflt = static_cast<quint8>(v("DDblSd").toInt());
    s.SerNumChr = v("DSerNum").toString();
    s.SerAlphaChr = v("DSerAlpha").toString();
    s.FillPrint = static_cast<quint8>(v("FillPrint").toInt());
    s.UseGraphics = static_cast<quint8>(v("UseGraphics").toInt());
    s.BackDflt = v("BackWardPrint").toBool() ? -1 : 0;
    s.DvJust = static_cast<qint16>(v("DvJust").toInt());
    return s;
}

OptionPlan planOptions(const PrintSettings &s, const StockRow &prod, quint8 prtKind, bool templateExists)
{
    OptionPlan p;
    // A two-sided default shows the side frame and leaves backward printing off; BackDflt applies
    // only to one-sided printing.
    if (s.DblSdDflt == 1) {
        p.sideFrame = true;
        p.txtCols = QStringLiteral("1"); // and disabled, until a multi-across stock enables it
    } else {
        p.backwards = s.BackDflt != 0;
    }
    p.oddEvenFrame = s.OddEvnOn == 1;
    p.fill = s.FillPrint == 1;
    p.bold = s.BoldDflt != 0;
    p.varCopies = s.VarCopOn == 1;
    // A multi-across stock resets the column box to "1", whatever the sides setting.
    if (prod.LabAcross > 1) {
        p.colsEnabled = true;
        p.txtCols = QStringLiteral("1");
        p.CurAcross = prod.LabAcross;
    }
    if (prod.LabsPage > 1) {
        p.rowsEnabled = true;
        p.txtRows = QStringLiteral("1");
    }
    p.txtLeft = QString::number(s.LeftDflt);
    // The top box is fixed at "0" only for a stock type other than 10 on printer kind 0. Otherwise
    // it is enabled with the default.
    if (prod.LabType != 10 && prtKind == 0) {
        p.txtTop = QStringLiteral("0");
    } else {
        p.topEnabled = true;
        p.txtTop = QString::number(s.TopDflt);
    }
    if (prtKind != 0) {
        p.vertEnabled = true;
        // Without a settings row there is no choice to show: Top stands.
        p.vertChoice = s.row && s.DvJust >= 0 && s.DvJust <= 2 ? s.DvJust : 0;
    }
    p.alignEnabled = prod.LabType != 10;
    // Graphics printing needs both the setting and an existing template.
    p.UseBtw = s.UseGraphics == 1 && templateExists;
    return p;
}

float cpiPitchOf(float P)
{
    // 812 gives 120 / 12 = 10 cpi, 710 gives 12, and 15 gives 8. Exactly 800 falls to the next
    // branch: 120 / 100 = 1.2. A code of 0 gives 0.
    if (P > 800)
        return 120.0f / (P - 800);
    if (P > 700)
        return 120.0f / (P - 700);
    if (P > 600)
        return 120.0f / (P - 600);
    return P != 0 ? 120.0f / P : 0;
}

QString refusal(common::AppState &st, LabprtField field, const QString &text, const FieldLimits &limits)
{
    const double v = common::leadingNumber(text);
    switch (field) {
    case LabprtField::Cols:
        // With 3 across, 0 and 4 are refused with message 241, while 3 stands.
        return v < 1 || v > limits.LabAcross ? common::LangMsg(st, 241) : QString();
    case LabprtField::Rows:
        return v < 1 || v > limits.LabsPage ? common::LangMsg(st, 242) : QString();
    case LabprtField::Copy:
        // Copies must lie between 1 and 15000.
        return v < 1 || v > 15000 ? common::LangMsg(st, 235) : QString();
    case LabprtField::Frm:
    case LabprtField::To:
        // The message is followed by a space and the marker's total, e.g. message 237 then " 40".
        return v < 1 || v > limits.MrkTotal ? common::LangMsg(st, 237) + QLatin1Char(' ') + QString::number(limits.MrkTotal)
                                            : QString();
    case LabprtField::Left:
        // Left and Top have only an upper bound of 1000; any lower value stands.
        return v > 1000 ? common::LangMsg(st, 470) : QString();
    case LabprtField::Top:
        return v > 1000 ? common::LangMsg(st, 469) : QString();
    }
    return {};
}

qint32 varCopiesOf(const QString &text)
{
    const double v = common::leadingNumber(text);
    // A value beyond the 32-bit range gives 10000.
    if (v > std::numeric_limits<qint32>::max())
        return 10000;
    return common::toWhole<qint32>(v);
}

VarCopiesLeave varCopiesOnLeave(const QString &text)
{
    const double v = common::leadingNumber(text);
    // Below 1 gives 1 and leaves the text as it is. Above 10000 gives 10000 and rewrites the text,
    // so "20000" becomes "10000".
    if (v < 1)
        return {1, {}};
    if (v > 10000)
        return {10000, QStringLiteral("10000")};
    return {common::toWhole<qint32>(v), {}};
}

} // namespace printing
