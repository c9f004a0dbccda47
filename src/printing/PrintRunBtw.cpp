#include "printing/PrintRunBtw.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/SharedRoutines.h"
#include "platform/PrinterObject.h"
#include "platform/Printers.h"
#include "printing/LabelDesign.h"
#include "printing/MergeRun.h"
#include "printing/frmLabprt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRadioButton>

namespace printing {

namespace {

constexpr int kPrinterError = 482;

// The labels as merge records: one a label across, one a row with several across, every
// copy a record of its own so that the confirmed count is what prints.
class MergeLabels final : public BlockPrinter {
public:
    explicit MergeLabels(PrintRunBtw &run) : r(run) {}

    void PrintLabels(RunOutline &, const QStringList &PrtLine, bool EndPrt) override
    {
        LabelPrintState &s = r.s;
        const int across = r.st.CurAcross;
        eachCopy(r, PrtLine, EndPrt, [&] {
            QStringList record;
            if (across != 1) {
                for (const QStringList &column : r.AcrossBlk.columns)
                    for (int L = r.side.SideFirst; L <= r.side.SideLast; ++L)
                        record.append(column.value(L).trimmed());
                r.AcrossBlk.clearLines(r.side.SideFirst, r.side.SideLast);
                s.LabsUsed += across;
                r.labelsDrawn(std::exchange(m_placed, 0));
            } else {
                for (int L = r.side.SideFirst; L <= r.side.SideLast; ++L)
                    record.append(PrtLine.value(L).trimmed());
                ++s.LabsUsed;
                r.labelsDrawn(1);
            }
            s.ColSkip = 0;
            if (!r.merge->add(record)) {
                stopped();
                return false;
            }
            return !(EndPrt || r.labelCounted());
        });
    }

    void endDoc() override
    {
        if (!r.merge)
            return;
        switch (r.merge->finish()) {
        case MergeRun::Outcome::Failed:
            stopped();
            return;
        case MergeRun::Outcome::Cancelled:
            return;
        case MergeRun::Outcome::Printed:
        case MergeRun::Outcome::Nothing:
            break;
        }
        r.s.RunEnded = -1;
        QCoreApplication::processEvents();
        // The program had its moment to finish printing before it goes.
        common::WaitSeconds(2, r.st.Clock ? r.st.Clock : common::MonotonicClock(common::monotonicMs));
    }

    // Throwing away the merge ends its batch and deletes its files.
    void killDoc() override { r.merge.reset(); }

private:
    // A failed merge ends the run with its reason, its document thrown away as on any error, so
    // an alignment print that never printed leaves nothing to skip; a cancelled one ends at the
    // next check.
    void stopped()
    {
        if (r.merge->outcome() == MergeRun::Outcome::Failed)
            throw common::PelkError(kPrinterError, r.merge->error());
    }

    PrintRunBtw &r;
};

} // namespace

PrintRunBtw::PrintRunBtw(frmLabprt &d, common::AppState &state)
    : RunOutline(d, state), m_block(std::make_unique<MergeLabels>(*this))
{
}

PrintRunBtw::~PrintRunBtw() = default;

bool PrintRunBtw::ready()
{
    const qint16 code = st.SetHdr.SetProd;
    templatePath = findTemplate(st.AppDir, code);
    if (templatePath.isEmpty()) {
        st.ui.messageBox(QStringLiteral("Missing %1 Template.").arg(templateFileName(code)));
        return false;
    }
    program = labelDesignProgram(st);
    if (!program->installed()) {
        st.ui.messageBox(kNotInstalledMsg);
        return false;
    }
    st.BtwStarted = -1;
    QString why;
    const auto read = readLabelTemplate(templatePath, &why);
    if (!read) {
        common::ShowErrorBox(st, common::PelkError(kPrinterError, QStringLiteral("%1 could not be read: %2")
                                                                      .arg(QFileInfo(templatePath).fileName(), why)));
        return false;
    }
    tmpl = *read;
    const int sideLines = s.TwoSided ? st.LabLines / 2 : st.LabLines;
    const SideLinesRange range = SideRange(s.TwoSided != 0, dlg.OptSide[1]->isChecked(), sideLines);
    header = lineFieldNames(range.SideFirst + 1, range.SideLast + 1, st.CurAcross);
    for (const QString &name : std::as_const(header))
        if (!tmpl.fieldNames.contains(name)) {
            st.ui.messageBox(kFieldNamesMsg);
            return false;
        }
    return true;
}

bool PrintRunBtw::setUp()
{
    const QString queue = dlg.printer().deviceName;
    // The copies go into the records, so the printer's own count stays untouched.
    const auto unused = platform::makeQtPrinter(st.AppDir, {queue, {}});
    printerset_Btw(s, prod, fields.txtRows, st.CurAcross, dlg.printer(), *unused);
    s.PrtCopies = s.VarCopies;

    MergeRun::Options o;
    o.templatePath = templatePath;
    o.tmpl = tmpl;
    o.header = header;
    o.queue = queue;
    o.title = QStringLiteral("Pelk");
    o.clock = st.Clock;
    o.cancelled = [this] { return s.CancelReq != 0; };
    merge = std::make_unique<MergeRun>(*program, st.printers(), o);
    if (merge->outcome() == MergeRun::Outcome::Failed) {
        common::ShowErrorBox(st, common::PelkError(kPrinterError, merge->error()));
        return false;
    }
    return true;
}

BlockPrinter &PrintRunBtw::block() { return *m_block; }

} // namespace printing
