/*
 * Works out how a batch run drives the printer: which path (printer object or print job) and
 * printer kind, the top offset and gap between rows, and the page, pitch, form height, start row
 * and page-offset feeds of a product group. kindAndPath fills PrtPath and PrtKind in the shared
 * BatchSetup, and every later function branches on them. setUpGroup picks a path: the job path
 * runs printersetnt, settles the font and starts a print job; the other runs printerset98 and sets
 * the orientation. PelkError and PrinterError are caught and returned as an Error result, and
 * printer errors become error 482.
 */
#include "batchprint/BatchSetup.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "common/UiServices.h"
#include "platform/PrinterObject.h"
#include "platform/Printers.h"
#include "platform/Version.h"
#include "printing/PrintComponent.h"
#include "printing/PrintFonts.h"
#include "printing/PrintRunNt.h"
#include "printing/PrinterKind.h"
#include "sets/PointRules.h"

#include <cmath>
#include <limits>

namespace batchprint {

namespace {

// A 16-bit value that does not fit is the set-up's overflow error.
qint16 fit16(qint64 v)
{
    // Throws rather than truncating; the set-up functions catch it as an Error result. For
    // example, 40000 twips passes 32767 and throws.
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        throw common::PelkError(6, QStringLiteral("Overflow"));
    return static_cast<qint16>(v);
}

// Saturates rather than wrapping: -3 gives 0 and 300 gives 255.
quint8 byteOf(qint64 v) { return static_cast<quint8>(std::clamp<qint64>(v, 0, 255)); }

bool laser(const printing::StockRow &p) { return p.LabType == 10; }

// Trimmed and case-blind, so " LETTER " matches.
bool isLetter(const QString &form) { return form.trimmed().compare(QLatin1String("letter"), Qt::CaseInsensitive) == 0; }

void rowsAndStart(BatchSetup &b, const SetupInput &in)
{
    // CurRow stays 0 on stock of one row per page; otherwise txtRows is held to 1..LabsPage, so
    // "9" on 6-row stock gives 6 and "0" gives 1.
    b.PageRows = in.prod.LabsPage;
    b.CurRow = 0;
    // A start row off the sheet would print past its end, or a first sheet of one row more.
    if (in.prod.LabsPage > 1)
        b.CurRow = std::clamp<qint16>(common::wholeNumberOf<qint16>(in.txtRows), 1, in.prod.LabsPage);
}

SetupResult errorResult(const common::PelkError &e) { return {SetupStatus::Error, e, 0}; }

} // namespace

void kindAndPath(BatchSetup &b, const platform::PrinterInfo &printer)
{
    // OpSys is filled only once; after that the stored name decides the path.
    if (b.OpSys.isEmpty())
        b.OpSys = platform::platformName();
    b.PrtPath = b.OpSys == printing::kWin9x ? kPath9x : kPath2k;
    b.PrtKind = printing::GetPrinterKind(printer).PrtKind;
    // A printer of any nonzero kind takes the printer-object path, whatever the platform.
    if (b.PrtKind != 0)
        b.PrtPath = kPath9x;
}

float batchPitch(float pointCode)
{
    // A pitch of zero or below falls back to 10.
    const float pitch = sets::CalcPitch(pointCode);
    return pitch > 0 ? pitch : 10.0f;
}

qint32 topOffset(const BatchSetup &b, const SetupInput &in, int heightTEST, int heightT, int printerHeight)
{
    const printing::StockRow &p = in.prod;
    qint64 top = 0;
    // The top offset starts at 0 unless the stock is laser or the kind is nonzero. Kind 1 reads
    // TopMarg and the others read PelkTMarg, plus the txtTop adjustment.
    if (laser(p) || b.PrtKind != 0) {
        top = qint64(b.PrtKind == 1 ? p.TopMarg : p.PelkTMarg) + printing::adjustmentTwips(in.txtTop);
        if (b.PrtKind != 0) {
            // Label height along the feed; a landscape set runs across the label, so its width is
            // used.
            const qint64 L = in.SetLand ? p.LabWdth : p.LabHt;
            // Bottom moves the block down by the height left under LabLines text lines. Center
            // moves it by half of what LabLines line pitches leave, floored: L 1440, LinPinch 240
            // and 4 lines give 240.
            if (in.vertChoice == 1)
                top += L - qint64(heightTEST) * in.LabLines;
            else if (in.vertChoice == 2)
                top += static_cast<qint64>(std::floor((L - qint64(in.LinPinch) * in.LabLines) / 2.0));
        }
    }
    top = std::max<qint64>(top, 0);
    // Pulled back so that the last line still ends on the page; no clamp follows.
    const qint64 block = qint64(in.LabLines - 1) * in.LinPinch + heightT;
    if (printerHeight < block + top)
        top = printerHeight - block;
    return static_cast<qint32>(std::clamp<qint64>(top, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint32 rowGap(const BatchSetup &b, const SetupInput &in)
{
    const qint64 lines = qint64(in.LabLines) * in.LinPinch;
    // Laser stock measures from VertRep and other stock from LabPitch. VertRep 1440 less 6 lines
    // of 180 leaves 360.
    return static_cast<qint32>(laser(in.prod) ? in.prod.VertRep - lines : b.LabPitch - lines);
}

bool NoRowsperpage(BatchSetup &b, const printing::StockRow &prod, platform::PrinterObject &printer)
{
    // Kinds other than 0 keep LabsForm as is and ask the driver nothing.
    b.FormLabs = byteOf(prod.LabsForm);
    if (b.PrtKind != 0)
        return true;
    // The count is bounded: a driver that keeps neither the length asked nor a page of 11
    // inches would otherwise be asked for ever longer pages.
    for (int n = std::max<int>(prod.LabsForm, 0); n <= 255; ++n) {
        // Asks for 2 twips over n rows. With VertRep 1440 and LabsForm 3, it asks for 4322; a
        // driver answering 4320 gives 3 labels per form. A driver answering 5760 moves on to n 4,
        // which it then matches.
        const qint64 wanted = qint64(n) * prod.VertRep;
        printer.setHeight(static_cast<int>(wanted + 2));
        const int h = printer.height();
        if (h >= 15840)
            return true;
        if (h == wanted) {
            b.FormLabs = byteOf(n);
            return true;
        }
    }
    // No match up to 255 rows: the callers return Unsettled, with no error.
    return false;
}

SetupResult printerset98(BatchSetup &b, const SetupInput &in, const QString &deviceName,
                         platform::PrinterObject &printer)
{
    const printing::StockRow &p = in.prod;
    try {
        // The left margin field depends on the kind; kind 2, or a device name containing "fm4",
        // adds 216.
        qint64 left = b.PrtKind == 0 ? p.LeftMarg_1 : b.PrtKind == 1 ? p.LeftMarg : p.PelkLMarg;
        if (b.PrtKind == 2 || deviceName.toLower().contains(QLatin1String("fm4")))
            left += 216;
        if (common::leadingNumber(in.txtLeft) != 0)
            left += printing::adjustmentTwips(in.txtLeft);
        b.LeftPos = static_cast<qint32>(std::clamp<qint64>(left, 0, std::numeric_limits<qint32>::max()));
        b.CpiFont = cpiFontOf(kPath9x, in.SetFont);

        const qint64 across = qint64(p.LabAcross) * p.HorzRep;
        // Other kinds get a page at least 5040 wide: LeftPos 216 with 3 labels across at 2880
        // gives 8856. Kind 0 adds 720 to the labels' width, or to one label's width when HorzRep
        // is 0.
        if (b.PrtKind != 0)
            b.PageWdth = p.HorzRep != 0 && b.LeftPos + across > 5040 ? fit16(b.LeftPos + across) : 5040;
        else
            b.PageWdth = fit16(b.LeftPos + (p.HorzRep == 0 ? qint64(p.LabWdth) : across) + 720);

        if (laser(p)) {
            // A Letter sheet gets a fixed 12240 by 15840 page. Other sheets keep the printer's
            // page and take the whole sheet as LabPitch.
            if (isLetter(p.FormName)) {
                printer.setHeight(15840);
                printer.setWidth(12240);
            } else {
                b.LabPitch = fit16(qint64(p.VertRep) * p.LabsPage);
            }
        } else {
            printer.setWidth(b.PageWdth);
            if (b.PrtKind == 1) {
                b.LabPitch = p.VertRepTherm;
                printer.setHeight(b.LabPitch);
            } else {
                if (!NoRowsperpage(b, p, printer))
                    return {SetupStatus::Unsettled, std::nullopt, 0};
                b.LabPitch = p.VertRep;
                b.FormHt = fit16(qint64(b.FormLabs) * b.LabPitch);
                // No driver holds a user paper size here: the page is one form long.
                if (b.PrtKind == 2)
                    printer.setHeight(b.FormHt);
            }
        }
        // Kind 0 takes the form height the driver ended with after NoRowsperpage.
        if (b.PrtKind == 0)
            b.FormHt = fit16(printer.height());
        rowsAndStart(b, in);

        if (p.LabType == 1) {
            if (printer.height() == 0)
                throw common::PelkError(11, QStringLiteral("Division by zero"));
            // Feeds are the page offset plus 15840, over the page height, rounded. PageOffset 720
            // on a 5400 page gives 3.07, so 3 feeds and PageOffs 720; PageOffs is 0 only when the
            // quotient is whole.
            const double q = (double(p.PageOffset) + 15840.0) / printer.height();
            b.OffsFeeds = fit16(static_cast<qint64>(std::nearbyint(q)));
            b.PageOffs = b.OffsFeeds == q ? 0 : p.PageOffset;
        } else {
            b.OffsFeeds = 0;
        }

        // The run makes every copy itself: a copy count on the printer would repeat the
        // whole document, not each label, and print more labels than were counted.
        b.CopiesPer = in.VarCopies;
        return {};
    } catch (const common::PelkError &e) {
        return errorResult(e);
    } catch (const platform::PrinterError &e) {
        return errorResult(common::PelkError(482, QString::fromStdString(e.what())));
    }
}

JobSetup printersetnt(BatchSetup &b, const SetupInput &in, const QString &deviceName,
                      platform::PrinterObject &printer, printing::PrintComponent &component,
                      common::UiServices &ui)
{
    const printing::StockRow &p = in.prod;
    JobSetup out;
    out.PrtObj = component.grabPrinter(deviceName);
    // No printer to hand: the message is shown and the result is Failed, with nothing in b
    // changed.
    if (!out.PrtObj) {
        ui.messageBox(QStringLiteral("error in getting printer"));
        out.result.status = SetupStatus::Failed;
        return out;
    }
    try {
        // This path always reads LeftMarg_1 and always adds the txtLeft adjustment.
        const qint64 left = qint64(p.LeftMarg_1) + printing::adjustmentTwips(in.txtLeft);
        b.LeftPos = static_cast<qint32>(std::clamp<qint64>(left, 0, std::numeric_limits<qint32>::max()));
        b.CpiFont = cpiFontOf(kPath2k, in.SetFont);
        qint64 width = b.LeftPos + (p.HorzRep == 0 ? qint64(p.LabWdth) : qint64(p.LabAcross) * p.HorzRep) + 720;
        // A landscape set drops the 720 margin.
        if (in.SetLand)
            width -= 720;
        b.PageWdth = fit16(width);

        if (laser(p)) {
            b.LabPitch = fit16(qint64(p.VertRep) * p.LabsPage);
            b.FormLabs = byteOf(p.LabsPage);
            // A sheet names its paper; without a name it is a Letter sheet.
            b.JobForm = p.FormName.trimmed().isEmpty() ? QStringLiteral("Letter") : p.FormName.trimmed();
        } else {
            printer.setWidth(b.PageWdth);
            b.JobForm = p.FormName.trimmed();
            if (!NoRowsperpage(b, p, printer)) {
                out.result.status = SetupStatus::Unsettled;
                return out;
            }
            // FormLabs is doubled for the replacement form, so FormHt below is twice the LabsForm
            // height.
            if (printing::halfInchFormRefused(b.JobForm, deviceName)) {
                b.JobForm = QStringLiteral("PELK-1.00");
                b.FormLabs = byteOf(qint64(p.LabsForm) * 2);
            }
            b.LabPitch = p.VertRep;
        }
        // A laser sheet of 10 labels at 1440 gives a FormHt of 14400.
        b.FormHt = fit16(qint64(b.FormLabs) * p.VertRep);
        rowsAndStart(b, in);
        if (p.LabType == 1) {
            b.OffsFeeds = p.LabsPage;
            b.PageOffs = p.LabsPage != 0 ? p.PageOffset : 0;
        } else {
            b.OffsFeeds = 0;
        }
        b.CopiesPer = in.VarCopies;
    } catch (const common::PelkError &e) {
        out.result = errorResult(e);
    } catch (const platform::PrinterError &e) {
        out.result = errorResult(common::PelkError(482, QString::fromStdString(e.what())));
    }
    // A form missing from the form list prints on the page worked out here.
    if (laser(p) && isLetter(b.JobForm))
        out.PrtObj->setSetupPage(12240, 15840);
    else
        out.PrtObj->setSetupPage(b.PageWdth, b.FormHt);
    return out;
}

bool cpiFontOf(const QString &path, const QString &setFont)
{
    // The job path's test has always heeded the case.
    if (path == kPath2k)
        return setFont.contains(QLatin1String("cpi"));
    return setFont.toLower().contains(QLatin1String("cpi"));
}

void Changefont98(const BatchSetup &b, const SetupInput &in, platform::PrinterObject &printer)
{
    Changefont98(b.CpiFont, in, printer);
}

void Changefont98(bool cpiFont, const SetupInput &in, platform::PrinterObject &printer)
{
    printer.setFontName(in.SetFont.trimmed());
    printer.setFontSize(printing::Changefont98Size(cpiFont, in.PointSiz));
    printer.setFontBold(in.bold);
}

void Changefontnt(BatchSetup &b, const SetupInput &in)
{
    b.JobFontName = in.SetFont;
    // Only trailing spaces go, and the size is worked out from the name as left.
    while (b.JobFontName.endsWith(QLatin1Char(' ')))
        b.JobFontName.chop(1);
    b.JobFontSize = printing::ChangefontntSize(b.CpiFont, in.PointSiz, b.JobFontName);
    b.JobBold = in.bold;
}

std::unique_ptr<printing::PrintJob> startJob(const BatchSetup &b, printing::ComponentPrinter &PrtObj,
                                             const QString &form, bool sideways, common::UiServices &ui,
                                             int &fontError)
{
    auto job = PrtObj.createPrintJob(form, printing::kPrintJobTitle, sideways);
    if (!job) {
        ui.messageBox(QStringLiteral("create print job error"));
        return nullptr;
    }
    // A refused font keeps its code for the run to show and aborts the job, with no message here.
    if (const int FontErr = job->chooseFont(b.JobFontName, b.JobFontSize, b.JobBold); FontErr != 0) {
        fontError = FontErr;
        job->abort();
        return nullptr;
    }
    return job;
}

SetupResult setUpGroup(BatchSetup &b, const SetupInput &in, const QString &deviceName,
                       platform::PrinterObject &printer, printing::PrintComponent &component, common::UiServices &ui,
                       std::unique_ptr<printing::ComponentPrinter> &PrtObj,
                       std::unique_ptr<printing::PrintJob> &PrtJob)
{
    if (b.PrtPath == kPath2k) {
        JobSetup js = printersetnt(b, in, deviceName, printer, component, ui);
        // An Error result goes on to start the job; only Failed and Unsettled stop here.
        if (js.result.status == SetupStatus::Failed || js.result.status == SetupStatus::Unsettled)
            return js.result;
        PrtObj = std::move(js.PrtObj);
        Changefontnt(b, in);
        int fontError = 0;
        PrtJob = startJob(b, *PrtObj, b.JobForm, in.SetLand, ui, fontError);
        if (!PrtJob)
            return {SetupStatus::Failed, std::nullopt, fontError};
        return js.result;
    }
    const SetupResult r = printerset98(b, in, deviceName, printer);
    if (r.status == SetupStatus::Unsettled)
        return r;
    // An Error result still sets the orientation: 2 for landscape, 1 for portrait.
    printer.setOrientation(in.SetLand ? 2 : 1);
    return r;
}

qint64 alignmentCount(qint64 labAcross, qint64 startColumn, qint64 formLabs)
{
    // Labels from the start column to the end of the first row, plus the form's other rows in
    // full. With 3 across, start column 2 and 4 rows: 2 + 9 = 11.
    const qint64 A = labAcross, F = formLabs;
    if (A <= 1)
        return std::max<qint64>(F, 1);
    const qint64 c = std::clamp<qint64>(startColumn, 1, A);
    qint64 count = 0;
    if (c == 1)
        count = A * F;
    else if (F <= 1)
        count = A - c + 1;
    else
        count = (A - c + 1) + A * (F - 1);
    return std::max<qint64>(count, 1);
}

} // namespace batchprint
