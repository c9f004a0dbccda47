#pragma once

#include "common/AppState.h"
#include "platform/PrinterFonts.h"
#include "platform/PrinterForms.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/PdfText.h"
#include "support/PrivateCups.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace testing_support {

// The label printing dialog over a scheduler of the test's own with one queue, the default
// printer and the printer of every product. The scheduler starts before anything prints, so
// no document can reach another.
class CupsPrintSetup {
public:
    ~CupsPrintSetup()
    {
        if (dlg)
            dlg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sets::closeSetFiles(st);
    }

    // "" when the scheduler runs with the queue, else what went wrong.
    QString start(const QString &queue, const QString &makeAndModel, const QString &description)
    {
        const QString failed = cups.startWith({{queue, makeAndModel, description}}, queue);
        if (!failed.isEmpty())
            return failed;
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.copyShipped(platform::kPrinterFormsFile);
        f.installInto(st);
        printing::registerWindows(st);
        st.PrinterNames[0] = queue;
        st.WinPrinterName = st.printers().currentPrinter();
        st.WinPrinterIndex = static_cast<qint16>(st.printers().indexOf(st.WinPrinterName));
        return {};
    }

    // Opens the dialog on a set of these markers, as label entry does.
    printing::frmLabprt *open(const common::SetHeader &h, const QList<FixtureMarker> &markers)
    {
        st.IdxPath = f.path("data/wiring.i01");
        st.MrkPath = sets::markerPathFor(st.IdxPath);
        writeFixtureSet(st.IdxPath, h, markers);
        st.SetHdr = sets::readSetHeader(st.IdxPath);
        st.LabLines = sets::labLinesFor(st.SetHdr);
        sets::openSetFiles(st);
        dlg = qobject_cast<printing::frmLabprt *>(st.windows.show(st, "frmLabprt"));
        return dlg;
    }

    // OK with the count confirmed; the confirmation's text.
    QString ok()
    {
        ui.answer(common::vbOK);
        dlg->cmdOk->click();
        return ui.boxes.back().text;
    }

    // The PDF of the first job the queue wrote; "" when none came in time.
    QString firstJob() const
    {
        if (!QTest::qWaitFor([&] { return !cups.jobFiles().isEmpty(); }, 30000))
            return {};
        return cups.outDir() + "/" + cups.jobFiles().value(0);
    }

    // The words of the PDF, blank between them.
    static QString texts(const std::vector<PdfWord> &words)
    {
        QStringList out;
        for (const auto &w : words)
            out << w.text;
        return out.join(QLatin1Char(' '));
    }

    PrivateCups cups;
    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QPointer<printing::frmLabprt> dlg;
};

} // namespace testing_support
