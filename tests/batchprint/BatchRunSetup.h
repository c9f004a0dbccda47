#pragma once

#include "batchprint/BatchRun.h"
#include "common/AppState.h"
#include "common/Database.h"
#include "sets/MarkerSetFixture.h"
#include "support/FakePrinters.h"
#include "support/RecordingComponent.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QDir>

namespace testing_support {

// The run's window on the screen, here a window on nothing.
struct NoScreen : batchprint::BatchHost {
    void showWait(bool) override {}
    void showProgress(qint64, qint64) override {}
    void clearProgress() override {}
    void showPrinter(const QString &) override {}
    void showFont(const QString &) override {}
    void letEventsRun() override {}
};

// A batch run without its screen, in a program folder with the seed catalogue, printing on
// the thermal label printer "PELK-T1_Thermal" (the default label printer), which records.
class BatchRunSetup {
public:
    BatchRunSetup()
    {
        f.makeDatabase(true);
        f.installInto(st);
        st.setPrinterSystem(std::make_unique<FakePrinters>(
            QList<platform::PrinterInfo>{{"PELK-T1_Thermal", "usb"}, {"Office", "cups"}}, "PELK-T1_Thermal"));
        st.PrinterNames[0] = "PELK-T1_Thermal";
        st.PrinterObjectFor = [this](const QString &) { return printer; };
        db.Open(QDir(f.dir()).filePath(common::db::Database::FileName));
        rsProd = db.OpenRecordset("tblProd");
        rsStyle = db.OpenRecordset("tblStyle");
        run = std::make_unique<batchprint::BatchRun>(st, screen, *rsProd, *rsStyle, batchprint::makeBatchSteps());
    }

    // A set of one-line markers of the product in the data folder; its list entry.
    QString writeSet(const QString &fileName, qint16 product, const QList<FixtureMarker> &markers, qint16 lines = 1)
    {
        common::SetHeader h = fixtureHeader(lines);
        h.SetProd = product;
        const QString path = f.path("data/" + fileName);
        writeFixtureSet(path, h, markers);
        return QString("%1 - ").arg(product, 3, 10, QLatin1Char('0')) + path;
    }

    // Prints the list with the prompt confirmed.
    batchprint::RunEnd print(const QStringList &entries, const batchprint::RunOptions &options = {})
    {
        ui.answer(common::vbOK);
        return run->PrintList(entries, options);
    }

    // The labels printed, their lines joined by "/".
    QStringList labels(int linesPerLabel = 1) const
    {
        QStringList out, label;
        for (const auto &o : printer->outputs) {
            if (o.op != QLatin1String("print"))
                continue;
            label << o.text;
            if (label.size() == linesPerLabel) {
                out << label.join('/');
                label.clear();
            }
        }
        return out;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>("PELK-T1_Thermal");
    common::db::Database db;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    NoScreen screen;
    std::unique_ptr<batchprint::BatchRun> run;
};

// An office printer as the default label printer: its sets print through a print job.
struct OfficeRun : BatchRunSetup {
    OfficeRun()
    {
        st.PrinterNames[0] = "Office";
        component->queues = {"Office"};
        st.PrintComponentFor = [this] { return component; };
    }
    std::shared_ptr<RecordingComponent> component = std::make_shared<RecordingComponent>();
};

} // namespace testing_support
