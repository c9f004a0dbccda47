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

#include <memory>
#include <optional>
#include <tuple>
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
        const qint32 before = run.s.TopPos;
        placeTop(run, input(run));
        run.s.iY += run.s.TopPos - before;
    }

    bool setUpGroup(BatchRun &run) override
    {
        platform::PrinterObject &printer = run.printerObject();
        const QString device = run.printer().deviceName;
        run.host.showPrinter(device);
        // Nothing of the group before carries over: each group is set up as if printed alone.
        BatchSetup fresh;
        fresh.OpSys = b.OpSys;
        fresh.PrtKind = b.PrtKind;
        fresh.PrtPath = b.PrtPath;
        fresh.TopPos = b.TopPos;
        b = fresh;
        m_in = input(run);
        m_feedIn.reset();
        m_sideways = m_in.SetLand;
        m_drawnAtStart = run.s.LabsDrawn;
        run.s.PrtJob.reset();
        const SetupResult r =
            batchprint::setUpGroup(b, m_in, device, printer, run.printComponent(), run.st.ui, m_PrtObj, run.s.PrtJob);
        switch (r.status) {
        case SetupStatus::Failed:
            run.s.FontRefused = r.fontError;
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
        m_jobFont = jobFontOf(b);
        // A cut sheet begins at the start row's place, where its first label is.
        if (m_in.prod.LabType == 10 && !m_in.SetLand && b.CurRow > 1)
            run.s.iY = static_cast<qint32>(run.s.TopPos + qint64(b.CurRow - 1) * m_in.prod.VertRep);
        return true;
    }

    bool setUpSet(BatchRun &run) override
    {
        const SetupInput in = input(run);
        // Every set in its own font, as it prints alone.
        BatchSetup font = b;
        font.CpiFont = cpiFontOf(b.PrtPath, in.SetFont);
        if (b.PrtPath == kPath2k)
            Changefontnt(font, in);
        // On the job in hand the font is tried before anything of the set is taken, so that a
        // refusal leaves the rows of the sets before it as they were, to go to the printer.
        if (b.PrtPath == kPath2k && in.SetLand == m_sideways) {
            if (const int FontErr = takeJobFont(run, font)) {
                run.s.FontRefused = FontErr;
                return false;
            }
        }
        // A feed held from the set before is made as that set would have made it.
        if (run.s.FeedDue != RunState::Feed::None && !m_feedIn)
            m_feedIn = m_in;
        m_in = in;
        b = font;
        if (m_in.SetLand != m_sideways && !newDocument(run))
            return false;
        if (b.PrtPath == kPath9x)
            Changefont98(b, m_in, run.printerObject());
        b.RowGap = rowGap(b, m_in);
        run.s.RowGap = b.RowGap;
        b.Pitch = batchPitch(m_in.PointSiz);
        run.s.lMarg = b.LeftPos;
        m_look = lookOf(m_in, printing::justificationCode(run.SetHdr.SetJust), run.s, b);
        return true;
    }

    void printLabels(BatchRun &run) override
    {
        LoopContext c(run.s, b, m_in);
        c.justCode = printing::justificationCode(run.SetHdr.SetJust);
        c.CurAcross = run.CurAcross;
        c.underline = run.options.underline;
        c.labelCounted = [&run] { return run.labelCounted(); };
        c.placeAcross = [&run](int column) { run.PlaceAcross(column); };
        c.look = m_look;
        if (m_feedIn) {
            c.feedIn = &*m_feedIn;
            c.setUpAgain = [this, &run] {
                if (b.PrtPath == kPath9x) {
                    Changefont98(b, m_in, run.printerObject());
                    return;
                }
                // A job made again for an offset feed took the font of the set that made the feed due.
                m_jobFont = jobFontOf(b);
                Changefontnt(b, m_in);
                if (const int FontErr = takeJobFont(run, b)) {
                    run.st.ui.messageBox(QStringLiteral("Font error = ") + QString::number(FontErr));
                    throw platform::PrinterError("Font error");
                }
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
    // The top offset against the page and the font the queue's printer object had when it was
    // made, before any set-up: what the set-ups of earlier sets and groups left on it, a form's
    // length, a label's height or a font, is none of this set's, which is placed as when printed
    // alone.
    void placeTop(BatchRun &run, const SetupInput &in)
    {
        const auto [heightTEST, heightT] = run.textHeightsAsMade();
        b.TopPos = batchprint::topOffset(b, in, heightTEST, heightT, run.pageHeightAsMade());
        run.s.TopPos = b.TopPos;
    }

    // The job font of `font` on the job in hand, when it is not the font in force: 0, or the job's
    // answer when it refused it.
    int takeJobFont(BatchRun &run, const BatchSetup &font)
    {
        const JobFont wanted = jobFontOf(font);
        if (!run.s.PrtJob || wanted == m_jobFont)
            return 0;
        if (const int FontErr = run.s.PrtJob->chooseFont(font.JobFontName, font.JobFontSize, font.JobBold); FontErr != 0)
            return FontErr;
        m_jobFont = wanted;
        return 0;
    }

    // A document lies one way, as its first page (the queue takes its page from that one): a set of
    // the other orientation goes in a document of its own, the one before it handed to the printer,
    // and set up as the set's group is when it prints alone, on a new sheet or form.
    bool newDocument(BatchRun &run)
    {
        try {
            if (run.s.PrtJob)
                std::exchange(run.s.PrtJob, nullptr)->release();
            else if (b.PrtPath == kPath9x && run.s.LabsDrawn > std::max(run.s.LabsAccepted, m_drawnAtStart))
                run.printerObject().endDoc();
        } catch (const platform::PrinterError &e) {
            run.s.PrtError = true;
            run.s.PrtWords = QString::fromStdString(e.what());
            return false;
        }
        run.s.LabsAccepted = run.s.LabsDrawn;
        run.s.FeedDue = RunState::Feed::None;
        if (!setUpGroup(run))
            return false;
        run.s.iY = run.s.TopPos;
        b.CurRow = b.PageRows > 1 ? 1 : 0;
        return true;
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
    std::unique_ptr<printing::ComponentPrinter> m_PrtObj;
    // How the set in hand's labels print.
    std::shared_ptr<const LabelLook> m_look;
    // The orientation of the document's pages, or of the job in hand.
    bool m_sideways = false;
    // LabsDrawn when the group's document began.
    qint64 m_drawnAtStart = 0;
    // The font the job in hand draws in.
    JobFont m_jobFont;
};

} // namespace

std::unique_ptr<BatchSteps> makeBatchSteps() { return std::make_unique<PrinterSteps>(); }

} // namespace batchprint
