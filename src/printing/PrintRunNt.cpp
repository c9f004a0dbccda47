/*
 * Prints labels through a print job of the printing component. setUp builds the printer object
 * with printersetnt, opens a job on the set-up's form with the job font through startJob, refuses
 * a top margin the text block cannot fit under, and sets the starting row iY. PrintLabelsNt then
 * draws each line into r.PrtJob, breaks pages and feeds offsets. Every path that ends the job
 * (endDoc, killDoc, the destructor, offsetFeed) takes PrtJob with std::exchange or tests it first,
 * so a job is released or aborted once and a null PrtJob means no job is open.
 */
#include "printing/PrintRunNt.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "printing/PageSetup.h"
#include "printing/PrintComponent.h"
#include "printing/frmLabprt.h"

#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <utility>

namespace printing {

namespace {

// PrintLabelsNt: labels printed through the run's print job.
class PrintLabelsNt final : public LabelBlockPrinter {
public:
    explicit PrintLabelsNt(PrintRunNt &run) : LabelBlockPrinter(run), r(run) {}

    void endDoc() override
    {
        // Releasing hands the job on to print. Nulling PrtJob keeps the destructor from aborting a
        // job already released.
        if (r.PrtJob)
            std::exchange(r.PrtJob, nullptr)->release();
    }
    void killDoc() override
    {
        // After endDoc, PrtJob is null and nothing is aborted.
        if (r.PrtJob)
            std::exchange(r.PrtJob, nullptr)->abort();
    }

protected:
    void drawLine(const QString &text, qint64 left, int labelWidth, LineLayout layout) override
    {
        const int code = justification();
        qint64 w = 0;
        // The width w only feeds justifiedX. Sideways across with justification code 0 never
        // measures and leaves w at 0. A fixed-pitch font is counted as characters divided by pitch
        // times 1440: 12 trimmed characters at pitch 10 give 1728. Otherwise the job measures the
        // text.
        if (layout == LineLayout::SidewaysAcross) {
            if (code != 0)
                w = r.PrtJob->printWidth(text);
        } else if (r.s.CpiFont && r.s.CpiPitch > 0) {
            // A printer's fixed-pitch font is as wide as its characters at its pitch.
            w = static_cast<qint64>(std::nearbyint(text.trimmed().size() / double(r.s.CpiPitch) * 1440.0));
        } else {
            w = r.PrtJob->printWidth(text);
        }
        // Each line is positioned afresh from the run's current row iY, then X from the
        // justification.
        r.PrtJob->setCurrentY(r.iY);
        r.PrtJob->setCurrentX(justifiedX(code, left, labelWidth, w));
        r.PrtJob->printText(text);
    }

    void newPage() override { r.PrtJob->newPage(); }
    // The page height is the limit whatever the arguments.
    qint64 pageLimit(bool, int) const override { return r.s.PageHt; }
    // One across starts at 0; several across start at PrtLeft.
    qint64 sidewaysLeft(int across) const override { return across == 1 ? 0 : r.s.PrtLeft; }

    void offsetFeed(int across) override
    {
        LabelPrintState &s = r.s;
        // Here OffsetPages + 1 page breaks are made, since the loop includes OffsetPages: 2 gives
        // three. With one across, PageOffset adds whole pages of PageHt. An offset of 2880 on a
        // PageHt of 1440 adds two more, and integer division drops any remainder.
        if (across == 1 || s.PageOffset == 0) {
            for (int i = 0; i <= s.OffsetPages; ++i)
                r.PrtJob->newPage();
            if (across == 1 && s.PageOffset != 0 && s.PageHt > 0)
                for (qint64 i = 0; i < s.PageOffset / s.PageHt; ++i)
                    r.PrtJob->newPage();
            return;
        }
        // Several across: the offset goes through a short job of its own between two jobs.
        for (int i = 0; i < s.OffsetPages; ++i)
            r.PrtJob->newPage();
        // Several across makes only OffsetPages breaks. It then releases the running job and feeds
        // through a one-page job whose form name depends on whether PageOffset is exactly 720.
        std::exchange(r.PrtJob, nullptr)->release();
        auto feed = r.PrtObj->createPrintJob(s.PageOffset == 720 ? QStringLiteral("PELK-0.50") : QStringLiteral("PELK-1.00"),
                                             kPrintJobTitle, r.setupInput.SetLand);
        // On failure PrtJob is already null, because the old job was released, and SetupFailed
        // flags the run.
        if (!feed) {
            r.st.ui.messageBox(QStringLiteral("create print job error"));
            s.SetupFailed = -1;
            return;
        }
        feed->newPage();
        feed->release();
        // The font is set again before the new job starts on NtFormName, and a failed start also
        // flags SetupFailed.
        Changefontnt(s, r.setupInput.SetFont, r.setupInput.PointSiz, r.setupInput.bold);
        if (!r.startJob(s.NtFormName))
            s.SetupFailed = -1;
    }

private:
    PrintRunNt &r;
};

} // namespace

PrintRunNt::PrintRunNt(frmLabprt &d, common::AppState &state, platform::PrinterObject &printer, PrintComponent &component)
    : RunOutline(d, state), Printer(printer), PrtComp(component), m_block(std::make_unique<PrintLabelsNt>(*this))
{
}

PrintRunNt::~PrintRunNt()
{
    // A run that ends without releasing its job throws the job away.
    if (PrtJob)
        PrtJob->abort();
}

BlockPrinter &PrintRunNt::block() { return *m_block; }

// PrtJob is replaced directly. Callers either have none open or have released it first.
bool PrintRunNt::startJob(const QString &form)
{
    PrtJob = PrtObj->createPrintJob(form, kPrintJobTitle, setupInput.SetLand);
    if (!PrtJob) {
        st.ui.messageBox(QStringLiteral("create print job error"));
        return false;
    }
    // A nonzero FontErr is shown by number. The new job is aborted and PrtJob is nulled, so no
    // half-set job stays.
    if (const int FontErr = PrtJob->chooseFont(s.NtFontName, s.NtFontSize, s.NtBold != 0); FontErr != 0) {
        st.ui.messageBox(QStringLiteral("Font error = ") + QString::number(FontErr));
        std::exchange(PrtJob, nullptr)->abort();
        return false;
    }
    return true;
}

bool PrintRunNt::setUp()
{
    // setupInput is filled before printersetnt and startJob read it.
    fillSetupInput();
    PrtObj = printersetnt(s, setupInput, dlg.printer(), Printer, PrtComp, st.AppDir, st.ui);
    // Either failure stops the run with RunActive cleared and focus on Cancel.
    if (!PrtObj || !startJob(s.NtFormName)) {
        s.RunActive = 0;
        dlg.cmdCan->setFocus();
        return false;
    }
    // The text block measured in the job's own font.
    const qint64 lines = st.LabLines;
    // The box's own state: the run has the dialog's frames disabled while it prints.
    if (!dlg.txtTop->testAttribute(Qt::WA_ForceDisabled)) {
        // Example: a "TEXT" height of 200 over 10 lines is a block of 2000. With a VertRep of
        // 2880, a top T above 880 is refused.
        const qint64 blockHeight = PrtJob->printHeight(QStringLiteral("TEXT")) * lines;
        if (T > prod.VertRep - blockHeight) {
            st.ui.messageBox(common::LangMsg(st, 469));
            dlg.txtTop->setFocus();
            return false;
        }
    }
    // The multiplication runs in 64 bits before the cast. Example: VertStep 1440, FillReps 1,
    // SideLines 5 and LinPinch 240 give 240.
    BlnkSpc = static_cast<qint32>(qint64(s.VertStep) - qint64(s.FillReps) * SideLines * LinPinch);
    // Page fit: the block ends on the form at the latest.
    const qint64 used = (lines - 1) * LinPinch + PrtJob->printHeight(QStringLiteral("T"));
    if (s.PrtTop + used > s.PageHt)
        s.PrtTop = static_cast<qint32>(s.PageHt - used);
    iY = s.PrtTop;
    return true;
}

} // namespace printing
