/*
 * Works out the label page in twips from a product's stock row and the dialog's inputs. It writes
 * the results into LabelPrintState and sizes the printer object. There are three paths:
 * printerset98 for the printer-object run, printersetnt for the print-job run through the
 * component, and printerset_Btw, which sets only rows and copies for the label-design run. The
 * first two classify the printer with decideKind and then call NoRowsperpage, which finds the
 * labels per form by setting heights on the printer and reading them back. printerset98 returns
 * its errors with SetupFailed set to -1; printersetnt shows them in a box.
 */
#include "printing/PageSetup.h"

#include "common/Database.h"
#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/UiServices.h"
#include "platform/PrinterForms.h"
#include "platform/PrinterObject.h"
#include "platform/Printers.h"
#include "printing/PrintComponent.h"
#include "printing/PrintFonts.h"
#include "printing/PrinterKind.h"

#include <QDir>
#include <cmath>
#include <limits>

namespace printing {

namespace {

qint16 int16Of(const common::db::Recordset &rs, const char *column)
{
    // The column's value is read as an int and narrowed to 16 bits.
    return static_cast<qint16>(rs.value(QLatin1String(column)).toInt());
}

// A 16-bit result that does not fit is an overflow, as the set-up's arithmetic reports it.
qint16 fit16(qint64 v)
{
    // Thrown as error 6: 32767 passes, while 40000 throws.
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        throw common::PelkError(6, QStringLiteral("Overflow"));
    return static_cast<qint16>(v);
}

qint16 startRow(const StockRow &prod, const QString &txtRows)
{
    // Only stock with more than one row per page takes the typed starting row; any other stock
    // starts at row 0.
    return prod.LabsPage > 1 ? common::wholeNumberOf<qint16>(txtRows) : 0;
}

void decideKind(LabelPrintState &s, const platform::PrinterInfo &info)
{
    const PrinterKind k = GetPrinterKind(info);
    s.PrtKind = k.PrtKind;
    // The state's flags hold -1 for true and 0 for false.
    s.BrivonIP = k.BrivonIP ? -1 : 0;
}

} // namespace

StockRow readStockRow(const common::db::Recordset &rs)
{
    StockRow r;
    r.LabType = int16Of(rs, "labtype");
    r.LabAcross = int16Of(rs, "LabAcross");
    r.LabsPage = int16Of(rs, "LabsPage");
    r.LabHt = int16Of(rs, "LabHt");
    r.LabWdth = int16Of(rs, "LabWdth");
    r.HorzRep = int16Of(rs, "HorzRep");
    r.VertRep = int16Of(rs, "VertRep");
    r.VertRepTherm = int16Of(rs, "VertRepTherm");
    r.TopMarg = int16Of(rs, "TopMarg");
    r.LeftMarg = int16Of(rs, "LeftMarg");
    r.LeftMarg_1 = int16Of(rs, "LeftMarg_1");
    r.PelkTMarg = int16Of(rs, "PelkTMarg");
    r.PelkLMarg = int16Of(rs, "PelkLMarg");
    r.LabsForm = int16Of(rs, "LabsForm");
    r.PageOffset = int16Of(rs, "Pageoffset");
    r.FormName = rs.value(QStringLiteral("FormName")).toString();
    return r;
}

qint32 adjustmentTwips(const QString &text)
{
    // A typed 250 gives 250 / 1000 * 1440 = 360 twips; the clamp keeps huge input within 32 bits.
    const double v = std::floor(common::leadingNumber(text) / 1000.0 * 1440.0);
    return static_cast<qint32>(std::clamp(v, -2147483648.0, 2147483647.0));
}

void NoRowsperpage(LabelPrintState &s, const StockRow &prod, const QString &deviceName, platform::PrinterObject &printer)
{
    // Type 10 stock puts one label on each form, and the form's height is one vertical repeat.
    if (prod.LabType == 10) {
        s.VertStep = prod.VertRep;
        printer.setHeight(prod.VertRep);
        s.LabsPerForm = 1;
        return;
    }
    // The count is clamped into a byte: 300 becomes 255, and -3 becomes 0.
    const auto byte = [](int v) { return static_cast<quint8>(std::clamp(v, 0, 255)); };
    s.LabsPerForm = byte(prod.LabsForm);
    // Only kind 0 printers search; other kinds keep LabsForm as the count.
    if (s.PrtKind != 0)
        return;
    const bool nt = s.OsName == kWinNT;
    // The count is a byte: a driver that never keeps a height below 11 inches ends the
    // search at 255 with the count it started with.
    for (int n = std::max<int>(prod.LabsForm, 0); n <= 255; ++n) {
        const qint64 wanted = qint64(n) * prod.VertRep;
        if (nt) {
            printer.setHeight(static_cast<int>(std::min<qint64>(wanted, std::numeric_limits<int>::max())));
            // The doubled count holds only until a later exact fit sets LabsPerForm to n.
            if (halfInchFormRefused(prod.FormName, deviceName)) {
                s.NtFormName = QStringLiteral("PELK-1.00");
                s.LabsPerForm = byte(2 * prod.LabsForm);
            }
        } else {
            // Here the height asked is 2 twips over the wanted length, and a count is taken only
            // when the printer reports back exactly the wanted length.
            printer.setHeight(static_cast<int>(std::min<qint64>(wanted + 2, std::numeric_limits<int>::max())));
        }
        const int h = printer.height();
        // 15840 twips is 11 inches; the search ends there with the count it has.
        if (h >= 15840)
            return;
        if (h == wanted) {
            s.LabsPerForm = byte(n);
            return;
        }
    }
}

std::optional<common::PelkError> printerset98(LabelPrintState &s, const PageSetupInput &in,
                                              const platform::PrinterInfo &info, platform::PrinterObject &printer)
{
    const StockRow &p = in.prod;
    // Every step runs inside the try, so 16-bit overflows, a zero height and printer errors all
    // come back as the returned error.
    try {
        decideKind(s, info);
        s.SetupFailed = 0;
        // Unlike printersetnt, this match ignores case.
        s.CpiFont = in.SetFont.toLower().contains(QLatin1String("cpi")) ? -1 : 0;
        const qint64 T = adjustmentTwips(in.txtTop);
        const qint64 L = adjustmentTwips(in.txtLeft);
        // Stock margins and typed adjustments apply only to type 10 stock or printers of a kind
        // other than 0; a kind 0 printer with other stock gets top 0 and left LeftMarg_1.
        const bool M = p.LabType == 10 || s.PrtKind != 0;
        const bool kind2 = s.PrtKind == 2;
        const qint64 brivon = s.BrivonIP ? 160 : 0;
        // Sideways, the roles swap: the stock's left margin and the 160 extra go to the top, and
        // its top margin goes to the left, while each typed adjustment stays on its own axis.
        if (!s.Sideways) {
            s.PrtTop = M ? static_cast<qint32>((kind2 ? p.PelkTMarg : p.TopMarg) + T) : 0;
            s.PrtLeft = M ? static_cast<qint32>((kind2 ? p.PelkLMarg : p.LeftMarg) + L + brivon) : p.LeftMarg_1;
        } else {
            s.PrtTop = M ? static_cast<qint32>((kind2 ? p.PelkLMarg : p.LeftMarg) + T + brivon) : p.LeftMarg_1;
            s.PrtLeft = M ? static_cast<qint32>((kind2 ? p.PelkTMarg : p.TopMarg) + L) : 0;
        }
        // The match on this device name ignores case.
        if (info.deviceName.toLower().contains(QLatin1String("pelk-t2m")))
            s.PrtLeft += 216;

        const qint64 across = qint64(p.LabAcross) * p.HorzRep;
        // For kinds other than 0, the width is at least 5040, and exactly 5040 for type 6 or a
        // zero HorzRep. For kind 0 it is left + labels + 720: with left 360 and 3 across at 2880,
        // that is 360 + 8640 + 720 = 9720.
        if (s.PrtKind != 0)
            s.PageWd = p.LabType == 6 || p.HorzRep == 0 ? 5040 : fit16(std::max<qint64>(s.PrtLeft + across, 5040));
        else
            s.PageWd = fit16(s.PrtLeft + (p.HorzRep == 0 ? p.LabWdth : across) + 720);

        if (p.LabType == 10) {
            s.VertStep = p.VertRep;
            // The form name is compared after trimming and ignoring case; a letter form takes a
            // 12240 x 15840 page, and any other form is one step high.
            if (p.FormName.trimmed().toLower() == QLatin1String("letter")) {
                printer.setHeight(15840);
                printer.setWidth(12240);
            } else {
                printer.setHeight(s.VertStep);
            }
        } else {
            printer.setWidth(s.PageWd);
            // The width is read back because the printer may keep a different one; fit16 throws if
            // that width does not fit in 16 bits.
            s.PageWd = fit16(printer.width());
            if (s.PrtKind == 0 || kind2) {
                NoRowsperpage(s, p, info.deviceName, printer);
                s.VertStep = p.VertRep;
                // The page is the count times the step: 3 forms of 1440 make 4320.
                s.PageHt = fit16(qint64(s.LabsPerForm) * s.VertStep);
                // No driver holds a user paper size here: the page is one form long.
                if (kind2)
                    printer.setHeight(s.PageHt);
            } else {
                // Other kinds print one label per page, one thermal repeat high, plus 122 when
                // BrivonIP is set.
                s.VertStep = fit16(qint64(p.VertRepTherm) + (s.BrivonIP ? 122 : 0));
                printer.setHeight(s.VertStep);
            }
        }
        // Kind 0 printers take the height the printer kept, not the computed one.
        if (s.PrtKind == 0)
            s.PageHt = fit16(printer.height());
        printer.setOrientation(in.SetLand ? 2 : 1);

        s.RowsPage = p.LabsPage;
        s.RowNo = startRow(p, in.txtRows);
        if (p.LabType == 1) {
            if (printer.height() == 0)
                throw common::PelkError(11, QStringLiteral("Division by zero"));
            // OffsetPages is the quotient made whole by toWhole; PageOffset is kept only when the
            // quotient was not whole. Offset 0 on a 15840 page gives exactly 1, so PageOffset
            // becomes 0.
            const double q = (double(p.PageOffset) + 15840.0) / printer.height();
            s.OffsetPages = common::toWhole<qint16>(q);
            s.PageOffset = s.OffsetPages != q ? p.PageOffset : 0;
        } else {
            s.OffsetPages = 0;
        }
        s.PrtCopies = s.VarCopies;
        Changefont98(printer, in.SetFont, s.CpiFont != 0, in.PointSiz, in.bold);
        return std::nullopt;
    } catch (const common::PelkError &e) {
        // State written before the error stays as it is; SetupFailed marks the set-up as unusable.
        s.SetupFailed = -1;
        return e;
    } catch (const platform::PrinterError &e) {
        s.SetupFailed = -1;
        return common::printerErrorOf(e);
    }
}

bool halfInchFormRefused(const QString &formName, const QString &deviceName)
{
    // The trimmed form name must match exactly, and the device name is matched with case.
    return formName.trimmed() == QLatin1String("PELK-0.50") && !deviceName.contains(QLatin1String("535")) &&
           !deviceName.contains(QLatin1String("6310"));
}

std::unique_ptr<ComponentPrinter> printersetnt(LabelPrintState &s, const PageSetupInput &in,
                                               const platform::PrinterInfo &info, platform::PrinterObject &printer,
                                               PrintComponent &component, const QString &programDir,
                                               common::UiServices &ui)
{
    const StockRow &p = in.prod;
    decideKind(s, info);
    // The component returns null for an empty queue name or one that is not installed.
    std::unique_ptr<ComponentPrinter> PrtObj = component.grabPrinter(info.deviceName);
    if (!PrtObj) {
        ui.messageBox(QStringLiteral("error in getting printer"));
        s.SetupFailed = -1;
        return nullptr;
    }
    s.SetupFailed = 0;
    s.CpiFont = in.SetFont.contains(QLatin1String("cpi")) ? -1 : 0;
    // On this path the top is the typed adjustment alone and the left is LeftMarg_1 plus its
    // adjustment, each at least 0; the other stock margins are not read.
    s.PrtTop = static_cast<qint32>(std::max<qint64>(adjustmentTwips(in.txtTop), 0));
    const qint64 L = adjustmentTwips(in.txtLeft);
    s.PrtLeft = static_cast<qint32>(std::max<qint64>(p.LeftMarg_1 + L, 0));
    // Every term is 16-bit, so the page stays far inside 32 bits.
    s.PageWd = static_cast<qint32>(s.PrtLeft + (p.HorzRep == 0 ? qint64(p.LabWdth) : qint64(p.LabAcross) * p.HorzRep) + 720);

    if (p.LabType == 5 || p.LabType == 6) {
        // No form of their own: the job takes the computed page, one label to it.
        printer.setWidth(s.PageWd);
        s.VertStep = p.VertRep;
        printer.setHeight(s.VertStep);
        s.NtFormName.clear();
        s.LabsPerForm = 1;
    } else {
        // For kind 0, NoRowsperpage may already switch to the one-inch form inside its search.
        s.NtFormName = p.FormName.trimmed();
        NoRowsperpage(s, p, info.deviceName, printer);
        // The search may end on an exact fit of LabsForm rows; a one-inch form in place of a
        // half-inch one still holds twice the rows, or every other row would be skipped.
        if (halfInchFormRefused(p.FormName, info.deviceName)) {
            s.NtFormName = QStringLiteral("PELK-1.00");
            s.LabsPerForm = static_cast<quint8>(std::clamp(2 * int(p.LabsForm), 0, 255));
        }
        s.VertStep = p.VertRep;
    }
    // For example, VertRep 1440 with 3 labels per form gives 4320.
    s.PageHt = static_cast<qint32>(qint64(s.VertStep) * s.LabsPerForm);

    // The form list supplies the named form's page, with the computed page passed in as well; the
    // result is checked against the printer's largest side before anything is kept.
    const platform::FormPage page = platform::formPage(
        platform::loadPrinterForms(QDir(programDir).filePath(platform::kPrinterFormsFile)), s.NtFormName, s.PageWd, s.PageHt);
    const qint64 most = PrtObj->maxPageSide();
    if (page.width > most || page.height > most) {
        ui.messageBox(QStringLiteral("The page of %1 x %2 inches does not fit the printer %3.")
                          .arg(page.width / 1440.0, 0, 'f', 2)
                          .arg(page.height / 1440.0, 0, 'f', 2)
                          .arg(info.deviceName));
        s.SetupFailed = -1;
        return nullptr;
    }
    // The component printer keeps the computed page for job forms that the form list lacks.
    PrtObj->setSetupPage(s.PageWd, s.PageHt);

    printer.setOrientation(in.SetLand ? 2 : 1);
    s.RowsPage = p.LabsPage;
    s.RowNo = startRow(p, in.txtRows);
    if (p.LabType == 1) {
        // Here OffsetPages is LabsPage, not computed from the height as in printerset98.
        s.OffsetPages = p.LabsPage;
        s.PageOffset = s.OffsetPages != 0 ? p.PageOffset : 0;
    } else {
        s.OffsetPages = 0;
    }
    s.PrtCopies = s.VarCopies; // a marker of one copy prints Variable Copies labels
    Changefontnt(s, in.SetFont, in.PointSiz, in.bold);
    return PrtObj;
}

void Changefontnt(LabelPrintState &s, const QString &SetFont, float pointCode, bool bold)
{
    s.NtFontName = SetFont;
    // Only trailing spaces are removed; leading ones stay in the name.
    while (s.NtFontName.endsWith(QLatin1Char(' ')))
        s.NtFontName.chop(1);
    s.NtFontSize = ChangefontntSize(s.CpiFont != 0, pointCode, SetFont);
    s.NtBold = bold ? -1 : 0;
}

void printerset_Btw(LabelPrintState &s, const StockRow &prod, const QString &txtRows, qint16 curAcross,
                    const platform::PrinterInfo &info, platform::PrinterObject &printer)
{
    decideKind(s, info);
    s.RowsPage = prod.LabsPage;
    s.RowNo = startRow(prod, txtRows);
    s.OffsetPages = 0;
    // With one label across, the printer is asked for the copies itself: if it takes them, the run
    // prints each label once, and otherwise the run repeats each label VarCopies times.
    if (curAcross == 1) {
        s.PrtCopies = 1;
        if (!printer.setCopies(s.VarCopies))
            s.PrtCopies = s.VarCopies;
    } else {
        s.PrtCopies = s.VarCopies;
    }
}

} // namespace printing
