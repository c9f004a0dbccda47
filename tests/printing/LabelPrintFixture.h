#pragma once

#include "common/AppState.h"
#include "entry/frmLabEnt.h"
#include "platform/PrinterFonts.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace testing_support {

// The label printing dialog over a set of product 68, with an office printer as the
// system's default and a thermal label printer assigned to the product.
class LabelPrintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.installInto(st);
        auto fake = std::make_unique<FakePrinters>(
            QList<platform::PrinterInfo>{{"Office", "CUPS:", "Office laser", "Generic PDF"},
                                         {"Thermal", "usb", "Labels", "PELK-T1 Thermal Label Printer"}},
            "Office");
        printers = fake.get();
        st.setPrinterSystem(std::move(fake));
        st.PrinterNames[0] = "Office";
        st.PrinterCodes[1] = 68;
        st.PrinterNames[1] = "Thermal";
        st.WinPrinterName = "Office";
        st.WinPrinterIndex = 0;
        printing::registerWindows(st);
    }
    void TearDown() override { closeDialog(); }

    void closeDialog()
    {
        if (dlg)
            dlg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sets::closeSetFiles(st);
    }

    // Opens the dialog on a set of these markers, as label entry does; one open at a time.
    printing::frmLabprt *openSet(const QList<FixtureMarker> &markers, int setLines = 1, bool doubleSided = false)
    {
        closeDialog();
        st.IdxPath = f.path("data/wiring.i01");
        st.MrkPath = sets::markerPathFor(st.IdxPath);
        writeFixtureSet(st.IdxPath, fixtureHeader(static_cast<qint16>(setLines), doubleSided), markers);
        st.SetHdr = sets::readSetHeader(st.IdxPath);
        st.LabLines = sets::labLinesFor(st.SetHdr);
        sets::openSetFiles(st);
        dlg = qobject_cast<printing::frmLabprt *>(st.windows.show(st, "frmLabprt"));
        return dlg;
    }

    // A set of these markers at data/wiring.i01 that label entry can open; closing label entry
    // shows a stand-in for the Open Set chooser.
    void readyLabelEntry(const QList<FixtureMarker> &markers, int setLines = 1)
    {
        f.copyShipped(platform::kResidentFontsFile);
        entry::registerEntryWindows(st);
        st.windows.registerWindow("frmGetSet", [](common::AppState &) {
            auto *w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
        st.IdxPath = f.path("data/wiring.i01");
        writeFixtureSet(st.IdxPath, fixtureHeader(static_cast<qint16>(setLines)), markers);
    }

    // Markers "W-1" to "W-n", one line each.
    static QList<FixtureMarker> plainMarkers(int n)
    {
        QList<FixtureMarker> list;
        for (int k = 1; k <= n; ++k)
            list.append({{QString("W-%1").arg(k)}});
        return list;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    FakePrinters *printers = nullptr;
    QPointer<printing::frmLabprt> dlg;
};

} // namespace testing_support
