#include "batchprint/BatchRun.h"

#include "common/AppState.h"
#include "platform/PrinterObject.h"
#include "printing/PrintFonts.h"
#include "printing/PrinterKind.h"

namespace batchprint {

namespace {

// Until the set-up per printer kind and the row-printing loops are in, every label goes on
// a page of its own, at the product's margins on the printer object.
class PagePerLabel final : public BatchSteps {
public:
    void kindAndPath(BatchRun &run) override
    {
        const QString current = run.st.printers().currentPrinter();
        platform::PrinterInfo info{current, {}, {}, {}};
        if (const auto installed = run.st.printers().printers())
            for (const platform::PrinterInfo &p : *installed)
                if (p.deviceName == current)
                    info = p;
        run.s.PrtKind = printing::GetPrinterKind(info).PrtKind;
        run.s.PrtPath = QStringLiteral("9x");
    }

    void topOffset(BatchRun &run) override
    {
        run.s.TopPos = std::max<qint32>(run.prod.TopMarg + printing::adjustmentTwips(run.options.txtTop), 0);
    }

    bool setUpGroup(BatchRun &run) override
    {
        platform::PrinterObject &printer = run.printerObject();
        run.host.showPrinter(printer.deviceName());
        printer.setOrientation(run.SetHdr.SetLand != 0 ? 2 : 1);
        m_pageUsed = false;
        return true;
    }

    void setUpSet(BatchRun &run) override
    {
        platform::PrinterObject &printer = run.printerObject();
        const QString font = run.SetHdr.SetFont.trimmed();
        printer.setFontName(font);
        printer.setFontSize(printing::Changefont98Size(font.contains(QLatin1String("cpi"), Qt::CaseInsensitive),
                                                       run.PointSiz));
        printer.setFontBold(run.options.bold);
        run.s.lMarg = std::max<qint32>(run.prod.LeftMarg + printing::adjustmentTwips(run.options.txtLeft), 0);
        run.s.RowGap = 0;
        run.s.CopiesPer = run.s.VarCopies;
    }

    void printLabels(BatchRun &run) override
    {
        run.s.PrtError = false;
        if (run.s.FlushRow)
            return; // no rows are held back
        platform::PrinterObject &printer = run.printerObject();
        try {
            for (qint32 copy = 0; copy < run.s.LabCopies; ++copy) {
                if (m_pageUsed)
                    printer.newPage();
                m_pageUsed = true;
                run.s.iY = run.s.TopPos;
                for (int i = run.s.FirstLine; i <= run.s.LastLine; ++i) {
                    printer.CurrentX = run.s.lMarg;
                    printer.CurrentY = run.s.iY;
                    printer.print(run.s.PrtLine.value(i));
                    run.s.iY += run.s.linsize;
                }
                ++run.s.SlotDone;
                if (run.labelCounted())
                    return;
            }
        } catch (const platform::PrinterError &) {
            run.s.PrtError = true;
        }
    }

    void endDocument(BatchRun &run) override
    {
        m_pageUsed = false;
        try {
            run.printerObject().endDoc();
        } catch (const platform::PrinterError &) {
            run.s.PrtError = true;
        }
    }

    void discardDocument(BatchRun &run) override
    {
        m_pageUsed = false;
        try {
            run.printerObject().killDoc();
        } catch (const platform::PrinterError &) {
        }
    }

private:
    bool m_pageUsed = false;
};

} // namespace

std::unique_ptr<BatchSteps> makeBatchSteps() { return std::make_unique<PagePerLabel>(); }

} // namespace batchprint
