#include "batchprint/BatchLoops.h"
#include "batchprint/BatchRun.h"
#include "batchprint/BatchSetup.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/SharedRoutines.h"
#include "common/UiServices.h"
#include "platform/PrinterObject.h"
#include "platform/Printers.h"
#include "printing/PrintComponent.h"
#include "printing/PrintRun.h"

#include <optional>
#include <utility>

namespace batchprint {

namespace {

// The batch set-up per printer kind and path, and the two print loops.
class PrinterSteps final : public BatchSteps {
public:
    void kindAndPath(BatchRun &run) override
    {
        batchprint::kindAndPath(b, run.printer());
        run.s.PrtKind = b.PrtKind;
        run.s.PrtPath = b.PrtPath;
    }

    void topOffset(BatchRun &run) override
    {
        platform::PrinterObject &printer = run.printerObject();
        m_textHeights = {printer.textHeight(QStringLiteral("TEST")), printer.textHeight(QStringLiteral("T"))};
        placeTop(run, input(run));
    }

    bool setUpGroup(BatchRun &run) override
    {
        platform::PrinterObject &printer = run.printerObject();
        const QString device = run.printer().deviceName;
        run.host.showPrinter(device);
        m_in = input(run);
        m_feedIn.reset();
        run.s.PrtJob.reset();
        const SetupResult r =
            batchprint::setUpGroup(b, m_in, device, printer, run.printComponent(), run.st.ui, m_PrtObj, run.s.PrtJob);
        switch (r.status) {
        case SetupStatus::Failed:
            return false;
        case SetupStatus::Unsettled:
            // A driver that never settles on a form length gets no document.
            run.st.MsgAnswer = static_cast<qint16>(run.st.ui.messageBox(common::LangMsg(run.st, 244), common::MsgButtons::OK,
                                                                        common::MsgIcon::Critical));
            return false;
        case SetupStatus::Error:
            common::ShowErrorBox(run.st, *r.error);
            run.s.PrtError = true;
            break;
        case SetupStatus::Ok:
            break;
        }
        run.s.CopiesPer = b.CopiesPer;
        // A cut sheet begins at the start row's place, where its first label is.
        if (m_in.prod.LabType == 10 && !m_in.SetLand && b.CurRow > 1)
            run.s.iY = static_cast<qint32>(run.s.TopPos + qint64(b.CurRow - 1) * m_in.prod.VertRep);
        return true;
    }

    void setUpSet(BatchRun &run) override
    {
        // A feed held from the set before is made as that set would have made it.
        if (run.s.FeedDue != RunState::Feed::None && !m_feedIn)
            m_feedIn = m_in;
        m_in = input(run);
        if (b.PrtPath == kPath9x)
            Changefont98(b, m_in, run.printerObject());
        b.RowGap = rowGap(b, m_in);
        run.s.RowGap = b.RowGap;
        b.Pitch = batchPitch(m_in.PointSiz);
        run.s.lMarg = b.LeftPos;
    }

    void printLabels(BatchRun &run) override
    {
        LoopContext c(run.s, b, m_in);
        c.justCode = printing::justificationCode(run.SetHdr.SetJust);
        c.CurAcross = run.CurAcross;
        c.underline = run.options.underline;
        c.labelCounted = [&run] { return run.labelCounted(); };
        c.placeAcross = [&run](int column) { run.PlaceAcross(column); };
        if (m_feedIn) {
            c.feedIn = &*m_feedIn;
            c.setUpAgain = [this, &run] {
                placeTop(run, m_in);
                if (b.PrtPath == kPath9x)
                    Changefont98(b, m_in, run.printerObject());
            };
        }
        if (b.PrtPath == kPath2k) {
            if (!m_PrtObj || !run.s.PrtJob) {
                run.s.PrtError = true;
                return;
            }
            PrintLabelsNt(c, *m_PrtObj, run.st.ui);
        } else {
            PrintLabels98(c, run.printerObject());
        }
        if (!c.feedIn)
            m_feedIn.reset();
    }

    void endDocument(BatchRun &run) override
    {
        try {
            if (run.s.PrtJob)
                std::exchange(run.s.PrtJob, nullptr)->release();
            else
                run.printerObject().endDoc();
        } catch (const platform::PrinterError &e) {
            run.s.PrtError = true;
            run.s.PrtWords = QString::fromStdString(e.what());
        }
    }

    void discardDocument(BatchRun &run) override
    {
        try {
            if (run.s.PrtJob)
                std::exchange(run.s.PrtJob, nullptr)->abort();
            else
                run.printerObject().killDoc();
        } catch (const platform::PrinterError &) {
        }
    }

private:
    // The top offset from the printer's page as it stands, with the text heights of the font that
    // the set's set-up found. A print job prints on its own form, so there the printer object's
    // page is only what the form searches of earlier sets left on the queue's object: a set is
    // placed against the page the object had before them, as it is when printed alone.
    void placeTop(BatchRun &run, const SetupInput &in)
    {
        const int height = b.PrtPath == kPath2k ? run.pageHeightAsMade() : run.printerObject().height();
        b.TopPos = batchprint::topOffset(b, in, m_textHeights.first, m_textHeights.second, height);
        run.s.TopPos = b.TopPos;
    }

    static SetupInput input(const BatchRun &run)
    {
        SetupInput in;
        in.prod = run.prod;
        in.SetFont = run.SetHdr.SetFont;
        in.SetLand = run.SetHdr.SetLand != 0;
        in.PointSiz = run.PointSiz;
        in.LinPinch = run.LinPinch;
        in.LabLines = run.SetHdr.SetLines;
        in.CurAcross = std::max<qint16>(run.prod.LabAcross, 1);
        in.VarCopies = run.s.VarCopies;
        in.txtTop = run.options.txtTop;
        in.txtLeft = run.options.txtLeft;
        in.txtRows = run.options.txtRows;
        in.bold = run.options.bold;
        in.vertChoice = run.options.vertChoice;
        return in;
    }

    BatchSetup b;
    SetupInput m_in;
    // The set-up of the set whose last label made the held feed due, once a later set is in hand.
    std::optional<SetupInput> m_feedIn;
    std::pair<int, int> m_textHeights; // of "TEST" and "T"
    std::unique_ptr<printing::ComponentPrinter> m_PrtObj;
};

} // namespace

std::unique_ptr<BatchSteps> makeBatchSteps() { return std::make_unique<PrinterSteps>(); }

} // namespace batchprint
