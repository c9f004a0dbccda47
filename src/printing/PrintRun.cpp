/*
 * Runs a label print. RunOutline reads the dialog, checks the adjustments, counts and confirms the
 * labels, calls the path's setUp and then walks copies, markers and serial levels, handing each
 * label to the path's block printer. LabelBlockPrinter places copies into rows, skips alignment
 * positions, draws upright or sideways and feeds rows and pages; PrintLabels98 supplies drawing
 * and feeding on the printer object. The block printer reports back through skipForAlignment,
 * labelCounted and the flags in the shared LabelPrintState, which afterLabel turns into an End.
 * run wraps everything, and passes repeats pass for the second side of a two-sided set.
 */
#include "printing/PrintRun.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/SharedRoutines.h"
#include "platform/PrinterObject.h"
#include "platform/Printers.h"
#include "printing/PrintFonts.h"
#include "printing/SerialEngine.h"
#include "printing/frmLabprt.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <limits>
#include <optional>

namespace printing {

namespace {

RunFields readFields(const frmLabprt &d)
{
    RunFields f;
    f.txtFrm = d.txtFrm->text();
    f.txtTo = d.txtTo->text();
    f.txtCopy = d.txtCopy->text();
    f.txtCols = d.txtCols->text();
    f.txtRows = d.txtRows->text();
    f.txtTop = d.txtTop->text();
    f.txtLeft = d.txtLeft->text();
    f.backwards = d.chkBckwrd->isChecked();
    f.side2 = d.OptSide[1]->isChecked();
    f.bold = d.chkBold->isChecked();
    // Counting down lets option 1 override option 2 if both read checked; with neither checked the
    // default 0 (both) stays.
    for (int i = 2; i >= 1; --i)
        if (d.optodd[static_cast<size_t>(i)]->isChecked())
            f.oddEvenChoice = i;
    // The first checked option wins; -1 when none, and pass then leaves VertJust unchanged.
    for (int i = 0; i < 3 && f.vertChoice < 0; ++i)
        if (d.OptVert[static_cast<size_t>(i)]->isChecked())
            f.vertChoice = i;
    return f;
}

} // namespace

RunOutline::RunOutline(frmLabprt &d, common::AppState &state) : dlg(d), st(state), s(labelPrintState(state)) {}

RunOutline::~RunOutline() = default;

bool RunOutline::run()
{
    // A PelkError or PrinterError discards the document and shows a box, returning false; any
    // other exception also discards the run but is rethrown.
    std::optional<common::PelkError> failure;
    try {
        return passes();
    } catch (const common::PelkError &e) {
        failure = e;
    } catch (const platform::PrinterError &e) {
        failure = common::printerErrorOf(e);
    } catch (...) {
        discardRun();
        throw;
    }
    discardRun();
    common::ShowErrorBox(st, *failure);
    return false;
}

void RunOutline::discardRun()
{
    s.RunEnded = -1;
    s.ColSkip = 0;
    // Resetting to the current across count and line count drops any half-filled row.
    AcrossBlk.reset(st.CurAcross, st.LabLines);
    s.LabsDone = 0;
    // The document goes unprinted, so an alignment test that ends here leaves nothing to skip.
    LabsDrawn = 0;
    dlg.clearProgress();
    block().killDoc();
}

bool RunOutline::passes()
{
    // The loop repeats only for a second side: after a Done pass of a two-sided set printed from
    // side 1, message 219 is shown, side 2 is checked in the dialog and pass runs again, rereading
    // the fields so side2 is now set.
    for (;;) {
        const End end = pass();
        switch (end) {
        case End::Cancel:
            block().killDoc();
            s.RunEnded = -1;
            return true;
        case End::Alignment:
            // Alignment labels have been printed, so the document is ended rather than killed, and
            // the alignment button is re-enabled.
            block().endDoc();
            s.LabsDone = 0;
            dlg.clearProgress();
            dlg.cmdAlgn->setEnabled(true);
            return false;
        case End::Failed:
            discardRun();
            return false;
        case End::Refused:
        // No document was started for these ends, so there is nothing to end or kill.
        case End::Empty:
            s.LabsDone = 0;
            dlg.clearProgress();
            return false;
        case End::Done:
            break;
        }
        dlg.cmdCan->setFocus();
        if (s.TwoSided && !fields.side2 && printsSecondSide()) {
            st.ui.messageBox(common::LangMsg(st, 219));
            s.SecondPass = -1;
            dlg.OptSide[1]->setChecked(true);
            s.LabsDone = 0;
            dlg.clearProgress();
            continue;
        }
        s.LabsDone = 0;
        dlg.clearProgress();
        return false;
    }
}

RunOutline::End RunOutline::pass()
{
    fields = readFields(dlg);
    s.AlgnDone = 0;
    s.SetupFailed = 0;
    s.RunEnded = 0;
    LabsDrawn = 0;
    m_lastPercent = -1;
    s.LabInfoReady = -1;
    // A two-sided set prints half its lines per side; for example, LabLines 8 gives 4.
    SideLines = s.TwoSided ? st.LabLines / 2 : st.LabLines;
    s.SideLines = static_cast<qint16>(SideLines);
    prod = dlg.prod;

    T = adjustmentTwips(fields.txtTop);
    if (topAdjustmentRefused(T)) {
        st.ui.messageBox(common::LangMsg(st, 469));
        dlg.txtTop->setFocus();
        return End::Refused;
    }
    if (adjustmentTwips(fields.txtLeft) > prod.LabWdth) {
        st.ui.messageBox(common::LangMsg(st, 470));
        dlg.txtLeft->setFocus();
        return End::Refused;
    }
    s.RunCopies = common::wholeNumberOf<qint32>(fields.txtCopy);
    s.RunFrom = common::wholeNumberOf<qint32>(fields.txtFrm);
    s.RunTo = common::wholeNumberOf<qint32>(fields.txtTo);

    // CountLabels errors are shown here and refused before any document exists, so run's catch and
    // discardRun are not reached.
    CountRequest count;
    count.RunFrom = s.RunFrom;
    count.RunTo = s.RunTo;
    count.RunCopies = s.RunCopies;
    count.oddEven = s.OddEvnOn == 1;
    count.oddEvenChoice = fields.oddEvenChoice;
    count.VarCopies = s.VarCopies;
    count.LabLines = st.LabLines;
    count.placeholders = dlg.placeholders();
    qint64 total = 0;
    try {
        total = CountLabels(st.SetIdxFile, st.SetMrkFile, count);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return End::Refused;
    }
    dlg.lblWait->setVisible(false);
    s.LabTotal = static_cast<qint32>(std::min<qint64>(total, std::numeric_limits<qint32>::max()));

    // A normal run asks the operator to confirm the count; an alignment run confirms automatically
    // and caps LabTotal at AlgnCount.
    if (!s.AlgnRun) {
        const int answer = st.ui.messageBox(QString::number(s.LabTotal) + QLatin1Char(' ') + common::LangMsg(st, 236) +
                                                QLatin1Char(' '),
                                            common::MsgButtons::OKCancel);
        st.MsgAnswer = static_cast<qint16>(answer);
        if (answer != common::vbOK) {
            s.RunActive = 0;
            dlg.txtFrm->setFocus();
            return End::Refused;
        }
    } else {
        st.MsgAnswer = common::vbOK;
        if (fields.backwards && fields.side2 && prod.LabAcross > 0)
            s.AlgnCount = std::max<qint32>(0, s.AlgnCount - s.LabTotal % prod.LabAcross);
        if (s.AlgnCount < s.LabTotal)
            s.LabTotal = s.AlgnCount;
    }
    // Nothing to print: no document, no job.
    if (s.LabTotal <= 0)
        return End::Empty;

    common::BusyPointer busy;
    if (fields.vertChoice >= 0)
        s.VertJust = static_cast<qint16>(fields.vertChoice);
    LinPinch = dlg.LinPinch;
    // CheckMaxlines decides whether filling applies and how many repeats; FillOn is stored as -1
    // or 0.
    const FillPlan fill = CheckMaxlines(s.FillOn != 0, prod.LabHt, prod.LabWdth, s.Sideways != 0, LinPinch, st.LabLines);
    s.FillOn = fill.FillOn ? -1 : 0;
    s.FillReps = static_cast<qint16>(fill.FillReps);

    s.LabsUsed = 0;
    // A false result ends the pass as Failed, which passes turns into discardRun.
    if (!setUp())
        return End::Failed;
    s.RunActive = -1;
    s.RunEnded = 0;

    if (prod.LabAcross > 1) {
        // A ColSkip still nonzero from before is kept; otherwise txtCols 3 gives ColSkip 2,
        // meaning two positions of the first row are passed.
        if (s.ColSkip == 0)
            s.ColSkip = static_cast<qint16>(std::max(0, common::wholeNumberOf<qint32>(fields.txtCols) - 1));
    } else {
        s.ColSkip = 0;
    }
    s.LabsDone = 0;
    dlg.clearProgress();
    QCoreApplication::processEvents();
    if (fields.backwards && fields.side2 && prod.LabAcross > 0)
        s.ColSkip = static_cast<qint16>(s.LabTotal % prod.LabAcross);
    AcrossBlk.reset(st.CurAcross, st.LabLines);
    side = SideRange(s.TwoSided != 0, fields.side2, SideLines);

    return printLoops();
}

RunOutline::End RunOutline::afterLabel()
{
    if (s.AlgnDone)
        return End::Alignment;
    if (s.SetupFailed)
        return End::Failed;
    return End::Done;
}

// Copies are the outer loop, then markers in RevRange order, then serial levels. Each label goes
// to the block printer, and afterLabel turns the flags that the block printer set into an End.
RunOutline::End RunOutline::printLoops()
{
    const sets::SerialPlaceholders ph = dlg.placeholders();
    MarkerReader reader(st.SetIdxFile, st.SetMrkFile, st.LabLines);
    reader.takeAsHeld();
    for (qint32 k = 1; k <= s.RunCopies; ++k) {
        const MarkerPass p = RevRange(s.RunFrom, s.RunTo, fields.backwards);
        for (qint64 i = 0; i < p.count(); ++i) {
            const qint32 m = p.at(i);
            s.CurMarker = m;
            // Markers skipped by the odd/even choice are still polled for Cancel below.
            s.SkipMarker = s.OddEvnOn == 1 && skipMarker(m, fields.oddEvenChoice) ? -1 : 0;
            if (!s.SkipMarker) {
                const StoredMarker marker = reader.read(m);
                const QStringList LoadLine = LoadMarkerLines(marker.lines, s.Sideways != 0);
                // A marker's own copy count overrides the run's PrtCopies only when it is above 1.
                s.MrkCopiesRun = marker.rec.MrkCopies > 1 ? marker.rec.MrkCopies : s.PrtCopies;
                const SerialGroups groups = sets::serialGroups(marker.rec);
                const SerialScan scan = FindSerialFields(marker.lines, ph, groups);
                if (scan.SerCount() == 0) {
                    if (s.CancelReq)
                        return End::Cancel;
                    block().PrintLabels(*this, LoadLine, false);
                    if (const End e = afterLabel(); e != End::Done)
                        return e;
                } else {
                    End stop = End::Done;
                    // The first callback runs before each label and returns true to stop on
                    // Cancel; the second prints and returns true while the run goes on. stop
                    // carries the reason out.
                    LevelLoops(
                        LoadLine, scan, groups, fields.backwards,
                        [&] {
                            if (s.CancelReq)
                                stop = End::Cancel;
                            return stop != End::Done;
                        },
                        [&](const QStringList &PrtLine) {
                            block().PrintLabels(*this, PrtLine, false);
                            stop = afterLabel();
                            return stop == End::Done;
                        });
                    if (stop != End::Done)
                        return stop;
                }
            }
            // CancelReq is polled after each marker and each copy.
            if (s.CancelReq)
                return End::Cancel;
        }
        if (s.CancelReq)
            return End::Cancel;
    }
    // A row left partly filled is flushed once with EndPrt and LabLines empty lines.
    if (st.CurAcross != 1 && s.ColSkip != 0) {
        block().PrintLabels(*this, QStringList(st.LabLines), true);
        if (const End e = afterLabel(); e != End::Done)
            return e;
    }
    block().endDoc();
    s.RunEnded = -1;
    return End::Done;
}

// Positions are consumed without drawing while LabsDone < AlgnCount; the first time this test
// fails, AlgnSkip is cleared, so skipping does not resume in the run.
bool RunOutline::skipForAlignment()
{
    if (s.LabsDone < s.AlgnCount && s.AlgnSkip) {
        ++s.LabsUsed;
        return true;
    }
    s.AlgnSkip = 0;
    return false;
}

bool RunOutline::labelCounted()
{
    ++s.LabsDone;
    // With several across, positions are counted, so the count is capped to never show more than
    // the total.
    if (st.CurAcross > 1)
        s.LabsDone = std::min(s.LabsDone, s.LabTotal);
    const int percent = s.LabTotal > 0 ? static_cast<int>(qint64(s.LabsDone) * 100 / s.LabTotal) : 0;
    // Progress is redrawn only when the percentage changes, so 1000 labels give at most 101
    // updates.
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        dlg.showProgress(s.LabsDone, s.LabTotal);
    }
    // Cancel can be pressed only while window events run.
    QCoreApplication::processEvents();
    // An alignment run stops when LabsDone reaches AlgnCount; AlgnDone makes afterLabel return
    // Alignment.
    if (s.LabsDone == s.AlgnCount && s.AlgnRun) {
        s.AlgnDone = -1;
        s.RunEnded = -1;
        return true;
    }
    return false;
}

// The printer-object path.

qint32 textTop(const Placement &p)
{
    // For stock type 10 or a nonzero PrtKind, the text moves down from PrtTop for bottom (1) or
    // centre (2) justification; otherwise the text starts at 0 and T is added at the end. Example:
    // upright bottom, LabHt 1440, heightA 200, 3 lines, pinch 240 gives h = 680 and top += 760.
    qint64 top = p.PrtTop;
    if (p.labelStock10 || p.PrtKind != 0) {
        const qint64 pinch = p.LinPinch;
        if (p.VertJust == 1) {
            if (p.sideways) {
                top += p.LabWdth - p.lines * pinch;
            } else {
                const qint64 h = p.heightA + (p.lines - 1) * pinch;
                top += p.LabHt - h;
            }
        } else if (p.VertJust == 2) {
            if (p.sideways) {
                top += static_cast<qint64>(std::floor((p.LabWdth - p.lines * pinch) / 2.0));
            } else {
                // Centring counts the fill repeats: 3 lines, FillReps 2, pinch 240 and heightA 200
                // give h = 1400, so LabHt 1440 adds 20. A block taller than the label moves up by
                // the overflow.
                const qint64 h = p.heightA + (qint64(p.lines) * p.FillReps - 1) * pinch;
                top += p.LabHt < h ? p.LabHt - h : static_cast<qint64>(std::floor((p.LabHt - h) / 2.0));
            }
        }
    } else {
        top = 0;
    }
    if (p.brivonIP)
        top -= 144;
    top = std::max<qint64>(top, 0);
    const qint64 block = (p.lines - 1) * qint64(p.LinPinch) + p.heightT;
    // The text block is pulled up so its last line ends on the page.
    if (top + block > p.pageHeight)
        top = p.pageHeight - block;
    if (!p.labelStock10 && p.PrtKind == 0)
        top += p.T;
    return static_cast<qint32>(std::clamp<qint64>(top, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

int LabelBlockPrinter::justification() const { return justificationCode(m_r.st.SetHdr.SetJust); }

int justificationCode(const QString &setJust) { return common::wholeNumberOf<int>(setJust.trimmed()); }

// Example with a label 2880 wide and w 1000.5: right adds floor(1879.5) = 1879, centre adds
// floor(939.75) = 939.
qint64 justifiedX(int code, qint64 left, qint64 labelWidth, double w)
{
    if (code == 0)
        return left;
    if (code == 1)
        return left + static_cast<qint64>(std::floor(labelWidth - w));
    return left + static_cast<qint64>(std::floor((labelWidth - w) / 2.0));
}

// Filling prints the lines FillReps times, at least once.
int LabelBlockPrinter::repeats() const { return m_r.s.FillOn ? std::max<int>(m_r.s.FillReps, 1) : 1; }

// Decides each copy. Alignment-skipped positions are counted and may stop the run. With several
// across, the label goes into column ColSkip of AcrossBlk and is only counted until the row is
// full. Example with 3 across from ColSkip 0: the copies give Next, Next, then Draw.
BlockPrinter::CopyStep BlockPrinter::takeCopy(RunOutline &r, const QStringList &PrtLine, bool EndPrt)
{
    LabelPrintState &s = r.s;
    if (!EndPrt && r.skipForAlignment()) {
        if (r.fields.side2 && r.fields.backwards)
            s.ColSkip = 0;
        return r.labelCounted() ? CopyStep::Stop : CopyStep::Next;
    }
    const int across = r.st.CurAcross;
    if (across != 1 && !EndPrt) {
        ++s.ColSkip;
        PlaceAcross(r.AcrossBlk, PrtLine, s.ColSkip, r.fields.side2);
        ++m_placed;
        if (s.ColSkip < across)
            return r.labelCounted() ? CopyStep::Stop : CopyStep::Next;
    }
    return CopyStep::Draw;
}

void LabelBlockPrinter::PrintLabels(RunOutline &, const QStringList &PrtLine, bool EndPrt)
{
    RunOutline &r = m_r;
    LabelPrintState &s = r.s;
    const int across = r.st.CurAcross;
    eachCopy(r, PrtLine, EndPrt, [&] {
        // The last label, or a flushed row, gets no feed afterwards.
        const bool last = EndPrt || r.lastLabel();
        if (s.Sideways)
            drawSideways(PrtLine, across, last);
        else
            drawUpright(PrtLine, across, last);
        // Short-circuiting means labelCounted is not called for a flushed row or after a failed
        // feed.
        s.ColSkip = 0;
        // A feed that failed has ended the run.
        return !(EndPrt || s.SetupFailed || r.labelCounted());
    });
}

// Each line of the side is drawn once per fill repeat, with column c shifted right by c × HorzRep,
// and iY moves down one pinch per line.
void LabelBlockPrinter::drawUpright(const QStringList &PrtLine, int across, bool last)
{
    RunOutline &r = m_r;
    LabelPrintState &s = r.s;
    const int width = r.prod.LabWdth;
    const qint64 lMarg = s.PrtLeft;
    const int horz = r.prod.HorzRep;
    for (int rep = 0; rep < repeats(); ++rep)
        for (int L = r.side.SideFirst; L <= r.side.SideLast; ++L) {
            if (across == 1) {
                drawLine(PrtLine.value(L), lMarg, width, LineLayout::Upright);
            } else {
                for (int c = 0; c < across; ++c)
                    drawLine(r.AcrossBlk.columns[static_cast<size_t>(c)].value(L), lMarg + qint64(c) * horz, width,
                             LineLayout::Upright);
            }
            r.iY += r.LinPinch;
        }
    if (across == 1) {
        ++s.LabsUsed;
        r.labelsDrawn(1);
    } else {
        r.AcrossBlk.clearLines(r.side.SideFirst, r.side.SideLast);
        // LabsUsed counts the whole row, but LabsDrawn counts only the labels placed; a flushed
        // row of 3 across holding 2 adds 3 and 2.
        s.LabsUsed += across;
        r.labelsDrawn(std::exchange(m_placed, 0));
    }
    ++s.RowNo;
    feedUpright(across, last);
}

void LabelBlockPrinter::feedUpright(int across, bool last)
{
    RunOutline &r = m_r;
    LabelPrintState &s = r.s;
    if (s.RowsPage != 0) {
        if (last)
            return;
        // RowNo has already been incremented, so this is true after RowsPage rows. Type 1 stock
        // then uses offsetFeed; the next page begins at PrtTop with row 1.
        if (s.RowNo - 1 == s.RowsPage) {
            if (r.prod.LabType == 1)
                offsetFeed(across);
            else
                newPage(); // other sheet stock goes on to the next sheet rather than overprint
            r.iY = s.PrtTop;
            s.RowNo = 1;
        } else {
            r.iY += r.BlnkSpc;
            if (r.iY >= pageLimit(true, across)) {
                newPage();
                r.iY = s.PrtTop;
            }
        }
        return;
    }
    r.iY += r.BlnkSpc;
    // Without rows per page, a new page follows whenever iY passes the limit, and after every
    // label when one across with a nonzero PrtKind. At the last label iY still resets but no page
    // is started.
    if (r.iY >= pageLimit(false, across) || (across == 1 && s.PrtKind != 0)) {
        if (!last)
            newPage();
        r.iY = s.PrtTop;
    }
}

void LabelBlockPrinter::drawSideways(const QStringList &PrtLine, int across, bool last)
{
    RunOutline &r = m_r;
    LabelPrintState &s = r.s;
    const int width = r.prod.LabHt;
    const qint64 left = sidewaysLeft(across);
    const LineLayout layout = across == 1 ? LineLayout::SidewaysOne : LineLayout::SidewaysAcross;
    const auto column = [&](const QStringList &lines) {
        for (int rep = 0; rep < repeats(); ++rep)
            for (int L = r.side.SideFirst; L <= r.side.SideLast; ++L) {
                drawLine(lines.value(L).trimmed(), left, width, layout);
                r.iY += r.LinPinch;
            }
    };
    // Each sideways label starts at PrtTop; after column c, iY is moved to PrtTop + (c + 1) ×
    // HorzRep for the next column.
    r.iY = s.PrtTop;
    if (across == 1) {
        column(PrtLine);
        ++s.LabsUsed;
        r.labelsDrawn(1);
    } else {
        for (int c = 0; c < across; ++c) {
            column(r.AcrossBlk.columns[static_cast<size_t>(c)]);
            r.iY = s.PrtTop + (c + 1) * r.prod.HorzRep;
        }
        r.AcrossBlk.clearLines(r.side.SideFirst, r.side.SideLast);
        s.LabsUsed += across;
        ++s.RowNo;
        r.labelsDrawn(std::exchange(m_placed, 0));
    }
    if (!last)
        newPage();
    r.iY = s.PrtTop;
}

namespace {

// PrintLabels98: labels drawn on the printer object.
class PrintLabels98 final : public LabelBlockPrinter {
public:
    explicit PrintLabels98(PrintRun98 &run) : LabelBlockPrinter(run), r(run), p(run.Printer) {}

    void endDoc() override { p.endDoc(); }
    void killDoc() override { p.killDoc(); }

protected:
    void drawLine(const QString &text, qint64 left, int labelWidth, LineLayout layout) override
    {
        // The text width is measured only when the justification is not left; CurrentX is clamped
        // to the 16-bit range.
        const qint64 x = justifiedX(justification(), left, labelWidth, [&] { return p.textWidth(text); });
        p.CurrentY = r.iY;
        p.CurrentX = static_cast<double>(std::clamp<qint64>(x, -32768, 32767));
        // Slashed zeros apply only to upright lines; every other layout goes through UndrLine.
        if (layout == LineLayout::Upright && r.s.ZeroSlash == 1)
            PrtZero(p, text);
        else
            UndrLine(p, text, r.s.UnderOn == 1);
    }

    void newPage() override { p.newPage(); }

    qint64 pageLimit(bool rowsPerPage, int across) const override
    {
        // PageHt is used only without rows per page, several across and a nonzero PrtKind; every
        // other case uses the printer's height.
        return !rowsPerPage && across != 1 && r.s.PrtKind != 0 ? r.s.PageHt : p.height();
    }

    qint64 sidewaysLeft(int) const override { return r.s.PrtLeft; }

    void offsetFeed(int across) override
    {
        LabelPrintState &s = r.s;
        // Without a page offset, OffsetPages + 1 new pages are fed; for example, OffsetPages 2
        // gives 3.
        if (s.PageOffset == 0) {
            for (int i = 0; i <= s.OffsetPages; ++i)
                p.newPage();
            return;
        }
        // With an offset, the document is ended, a page sized to the offset is printed and ended,
        // and then the page size and font are restored.
        p.endDoc();
        p.setWidth(s.PageWd);
        p.setHeight(s.PageOffset + (across == 1 ? 15840 : 15844));
        p.printEmptyLine();
        p.endDoc();
        p.setWidth(s.PageWd + 2);
        p.setHeight(across == 1 ? s.PageHt : s.PageHt + 2);
        const PageSetupInput &in = r.setupInput;
        Changefont98(p, in.SetFont, s.CpiFont != 0, in.PointSiz, in.bold);
    }

private:
    PrintRun98 &r;
    platform::PrinterObject &p;
};

} // namespace

// Printer is declared before m_block, so it is bound before PrintLabels98's constructor reads
// run.Printer.
PrintRun98::PrintRun98(frmLabprt &d, common::AppState &state, platform::PrinterObject &printer)
    : RunOutline(d, state), Printer(printer), m_block(std::make_unique<PrintLabels98>(*this))
{
}

PrintRun98::~PrintRun98() = default;

BlockPrinter &PrintRun98::block() { return *m_block; }

// This reads prod and fields, so it must run after pass has filled them.
void RunOutline::fillSetupInput()
{
    setupInput.prod = prod;
    setupInput.SetFont = st.SetHdr.SetFont;
    setupInput.SetLand = st.SetHdr.SetLand != 0;
    setupInput.PointSiz = dlg.PointSiz;
    setupInput.bold = fields.bold;
    setupInput.txtTop = fields.txtTop;
    setupInput.txtLeft = fields.txtLeft;
    setupInput.txtRows = fields.txtRows;
}

bool PrintRun98::setUp()
{
    fillSetupInput();
    // On failure the error is shown here, and the false return makes pass end as Failed.
    if (auto failed = printerset98(s, setupInput, dlg.printer(), Printer)) {
        common::ShowErrorBox(st, *failed);
        dlg.cmdCan->setFocus();
        return false;
    }
    // Stock type 10 takes VertRep as its pitch. BlnkSpc is what the lines leave of it: VertStep
    // 1440 with 4 lines, pinch 240 and FillReps 1 gives 480.
    const qint64 pitch = prod.LabType == 10 ? prod.VertRep : s.VertStep;
    BlnkSpc = static_cast<qint32>(pitch - qint64(SideLines) * LinPinch * s.FillReps);

    Placement pl;
    pl.PrtTop = s.PrtTop;
    pl.VertJust = s.VertJust;
    pl.sideways = s.Sideways != 0;
    pl.labelStock10 = prod.LabType == 10;
    pl.brivonIP = s.BrivonIP != 0;
    pl.PrtKind = s.PrtKind;
    pl.lines = SideLines;
    pl.FillReps = s.FillReps;
    pl.LinPinch = LinPinch;
    pl.LabHt = prod.LabHt;
    pl.LabWdth = prod.LabWdth;
    // The heights are measured after printerset98 has set up the printer.
    pl.heightA = Printer.textHeight(QStringLiteral("A"));
    pl.heightT = Printer.textHeight(QStringLiteral("T"));
    pl.pageHeight = Printer.height();
    pl.T = T;
    s.PrtTop = textTop(pl);
    iY = s.PrtTop;
    // Type 10 stock several across that resumes at a later row moves down (RowNo − 1) rows; RowNo
    // 3 with VertStep 1440 adds 2880.
    if (prod.LabAcross > 1 && prod.LabType == 10 && s.RowNo != 1)
        iY += (s.RowNo - 1) * s.VertStep;
    return true;
}

} // namespace printing
