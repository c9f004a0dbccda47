#pragma once

#include "batchprint/frmprint.h"
#include "common/AppState.h"
#include "sets/FolderPicker.h"
#include "sets/MarkerSetFixture.h"
#include "support/FakePrinters.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>

namespace testing_support {

// A recording printer per queue, all writing one trace: "<queue>:<op> <text>", each with the
// program's current printer when it differs from the queue.
class TracePrinter : public RecordingPrinter {
public:
    TracePrinter(QString queue, QStringList &trace, common::AppState &st)
        : RecordingPrinter(std::move(queue)), trace(trace), st(st)
    {
    }
    void print(const QString &text, bool continueLine = false) override
    {
        log(QStringLiteral("print ") + text);
        RecordingPrinter::print(text, continueLine);
        if (onPrint)
            onPrint();
    }
    void newPage() override
    {
        log(QStringLiteral("newPage"));
        RecordingPrinter::newPage();
    }
    void endDoc() override
    {
        log(QStringLiteral("endDoc"));
        if (!refusal.isEmpty() && accepting-- <= 0)
            throw platform::PrinterError(refusal.toStdString());
        RecordingPrinter::endDoc();
    }
    void killDoc() override
    {
        log(QStringLiteral("killDoc"));
        RecordingPrinter::killDoc();
    }
    std::function<void()> onPrint;
    // Set: the printer's words as it refuses each document handed over, as a queue that
    // accepts no jobs does; but for the first `accepting` ones, handed over before it stopped.
    QString refusal;
    int accepting = 0;

private:
    void log(const QString &op)
    {
        const QString current = st.printers().currentPrinter();
        trace << name + QLatin1Char(':') + op + (current == name ? QString() : QStringLiteral(" (current ") + current + ')');
    }
    QStringList &trace;
    common::AppState &st;
};

// The print selection screen in a program folder of its own with the seed catalogue, the
// installed label printers "Office" (the default label printer) and "Therm", each drawing on
// a recording printer.
class BatchPrintSetup {
public:
    // Both are label printers, which draw on the printer object a label a page.
    explicit BatchPrintSetup(QList<platform::PrinterInfo> installed = {{"Office", "cups", {}, "PELK-T1 Label Printer"},
                                                                       {"Therm", "usb", {}, "PELK-T1 Label Printer"}})
    {
        f.makeDatabase(true);
        f.installInto(st);
        auto fake = std::make_unique<FakePrinters>(installed, installed.isEmpty() ? QString() : installed[0].deviceName);
        printers = fake.get();
        st.setPrinterSystem(std::move(fake));
        st.PrinterNames[0] = QStringLiteral("Office");
        st.WinPrinterName = QStringLiteral("Office");
        st.WinPrinterIndex = installed.isEmpty() ? -1 : 0;
        st.PrinterObjectFor = [this](const QString &queue) -> std::shared_ptr<platform::PrinterObject> {
            trace << QStringLiteral("choose ") + queue;
            auto &p = recorders[queue];
            if (!p)
                p = std::make_shared<TracePrinter>(queue, trace, st);
            return p;
        };
        batchprint::registerWindows(st);
    }
    ~BatchPrintSetup()
    {
        if (dlg)
            dlg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Slot `slot` prints product `code` on `printer`.
    void assign(int slot, qint16 code, const QString &printer)
    {
        st.PrinterCodes[static_cast<size_t>(slot)] = code;
        st.PrinterNames[static_cast<size_t>(slot)] = printer;
    }

    // A set in the data folder; its index file's full path.
    QString writeSet(const QString &fileName, qint16 product, const QList<FixtureMarker> &markers, bool landscape = false,
                     qint16 lines = 1, bool doubleSided = false)
    {
        common::SetHeader h = fixtureHeader(lines, doubleSided);
        h.SetNme = fileName.section('.', 0, 0);
        h.SetProd = product;
        h.SetLand = landscape ? -1 : 0;
        const QString path = f.path("data/" + fileName);
        writeFixtureSet(path, h, markers);
        return path;
    }

    batchprint::frmprint *open()
    {
        dlg = qobject_cast<batchprint::frmprint *>(st.windows.show(st, "frmprint"));
        return dlg;
    }

    // Chooses the file in the set list and presses Add; the box Add showed, "" for none.
    QString add(const QString &fileName)
    {
        const size_t before = ui.boxes.size();
        dlg->picker->refresh();
        if (!dlg->picker->clickFile(fileName))
            return QStringLiteral("<not listed>");
        ui.answer();
        dlg->cmdAdd->click();
        if (ui.boxes.size() == before) {
            ui.boxAnswers.pop_back();
            return {};
        }
        return ui.boxes.back().text;
    }

    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < dlg->lstPrint->count(); ++i)
            out << dlg->lstPrint->item(i)->text();
        return out;
    }

    // Print with the prompt answered so; the prompt's text.
    QString print(int answer = common::vbOK)
    {
        ui.answer(answer);
        const size_t before = ui.boxes.size();
        dlg->cmdprint->click();
        return ui.boxes.size() > before ? ui.boxes[before].text : QString();
    }

    QString pieces(const QString &queue) const
    {
        const auto it = recorders.find(queue);
        return it == recorders.end() ? QString() : it->second->pieces();
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    FakePrinters *printers = nullptr;
    QStringList trace;
    std::map<QString, std::shared_ptr<TracePrinter>> recorders;
    QPointer<batchprint::frmprint> dlg;
};

} // namespace testing_support
