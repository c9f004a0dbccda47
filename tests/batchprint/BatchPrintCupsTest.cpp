/*
 * Drives the print selection screen against a private print scheduler with real queues and checks
 * what each queue received. installProgram prepares the folder and program state before the screen
 * opens; each test then picks sets, presses Add and then Print or the alignment test, and reads
 * the finished PDF jobs back through lpstat and PDF text. FileSizeLimit caps file growth for a
 * scope so that writing the print file fails as on a full disk. Results are polled for up to 30
 * seconds because the scheduler produces job files on its own schedule.
 */
#include "batchprint/frmprint.h"
#include "common/AppState.h"
#include "platform/PrinterForms.h"
#include "sets/FolderPicker.h"
#include "sets/MarkerSetFixture.h"
#include "support/PdfText.h"
#include "support/PrivateCups.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sys/resource.h>

namespace {

using namespace testing_support;

// The queue of every job the scheduler has had, by job number.
std::map<QString, QString> jobQueues(const PrivateCups &cups)
{
    std::map<QString, QString> out;
    // A listing line starts "<queue>-<job> "; the greedy \S+ gives back to the last hyphen before
    // digits, so "PELK-T1_Thermal-12 ..." yields queue "PELK-T1_Thermal" and the key "job-12.pdf",
    // which is the form the tests look up from jobFiles().
    static const QRegularExpression line(R"(^(\S+)-(\d+)\s)", QRegularExpression::MultilineOption);
    // -W all lists completed jobs too, so jobs that already finished still map to their queue.
    const QString listing = cups.run("/usr/bin/lpstat", {"-W", "all", "-o"});
    for (auto it = line.globalMatch(listing); it.hasNext();) {
        const auto m = it.next();
        out["job-" + m.captured(2) + ".pdf"] = m.captured(1);
    }
    return out;
}

// The program folder with the seed catalogue and the printer forms, the queues' default as the
// program's current printer, and the print selection screen ready to open.
void installProgram(TestProgramFolder &f, common::AppState &st)
{
    f.makeDatabase(true);
    f.copyShipped(platform::kPrinterFormsFile);
    f.installInto(st);
    // The scheduler's default queue becomes the program's current printer, with its index stored
    // as qint16.
    st.WinPrinterName = st.printers().currentPrinter();
    st.WinPrinterIndex = static_cast<qint16>(st.printers().indexOf(st.WinPrinterName));
    // The screens must be registered before st.windows.show can open "frmprint".
    batchprint::registerWindows(st);
}

// A list of two products, one on the thermal queue its slot names and one on the default
// queue, prints one document on each queue, one page a label.
TEST(BatchPrintCupsTest, EachProductGroupPrintsOnItsOwnQueue)
{
    PrivateCups cups;
    // An empty result means the scheduler started; the last argument names its default queue.
    const QString failed =
        cups.startWith({{"PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels"}, {"Office", "Office Laser", "Office printer"}}, "Office");
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    installProgram(f, st);
    ASSERT_EQ(st.WinPrinterName, "Office");
    // Slot 0 is the default label printer; slot 1 sends product 30 to the thermal queue.
    st.PrinterNames[0] = "Office";
    st.PrinterNames[1] = "PELK-T1_Thermal";
    st.PrinterCodes[1] = 30;

    common::SetHeader therm = fixtureHeader(2);
    therm.SetProd = 30;
    // T-1 once and T-2 with two copies give three thermal labels, one page each.
    writeFixtureSet(f.path("data/THERM.I01"), therm, {{{"T-1", "Thermal"}}, {{"T-2", "Thermal"}, 2}});
    writeFixtureSet(f.path("data/OFFICE.I01"), fixtureHeader(1), {{{"O-$"}, 1, "      ", 0, {{1, 2, 1, 1}}}});

    QPointer<batchprint::frmprint> dlg = qobject_cast<batchprint::frmprint *>(st.windows.show(st, "frmprint"));
    ASSERT_TRUE(dlg);
    for (const char *set : {"OFFICE.I01", "THERM.I01"}) {
        ASSERT_TRUE(dlg->picker->clickFile(set));
        dlg->cmdAdd->click();
    }
    ASSERT_EQ(dlg->lstPrint->count(), 2);
    // The answer is queued before the click because the count prompt is shown inside the click
    // handler.
    ui.answer(common::vbOK);
    dlg->cmdprint->click();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Labels to print - Default = 2 - Printer #1 = 3");
    // Deferred deletes are run so the QPointer clears if printing closed the dialog with
    // deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dlg);

    ASSERT_TRUE(QTest::qWaitFor([&] { return cups.jobFiles().size() == 2; }, 30000));
    std::map<QString, QString> queues;
    // Both job files can exist before lpstat lists both jobs, so the mapping is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (queues = jobQueues(cups)).size() == 2; }, 30000));
    std::map<QString, QString> pages, words;
    for (const QString &job : cups.jobFiles()) {
        const QString pdf = cups.outDir() + "/" + job;
        pages[queues[job]] = pdfInfo(pdf, R"(Pages:\s+(\d+))");
        QStringList text;
        for (const PdfWord &w : pdfWords(pdf))
            text << w.text;
        words[queues[job]] = text.join(' ');
    }
    EXPECT_EQ(pages["PELK-T1_Thermal"], "3");
    EXPECT_EQ(words["PELK-T1_Thermal"], "T-1 Thermal T-2 Thermal T-2 Thermal");
    EXPECT_EQ(pages["Office"], "2");
    EXPECT_EQ(words["Office"], "O-1 O-2");
}

// Files may not grow past `bytes` while it lives, as on a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &m_old), 0);
        rlimit tight = m_old;
        // Only the soft limit is lowered; the hard limit stays, so the destructor can raise it
        // back.
        tight.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

// An alignment test whose document does not reach the queue whole is one box with the words
// of what went wrong and skips nothing, and once the fault is gone Print sends every label.
TEST(BatchPrintCupsTest, AnAlignmentTestThatPrintsNothingSkipsNothing)
{
    const struct {
        const char *name;
        bool queueRefuses; // else the print file is cut short by a full disk
        const char *box;
    } cases[] = {
        {"the queue refuses", true, R"(^The printer PELK-T1_Thermal refused the document: )"},
        {"the print file written short", false,
         R"(^PELK-T1_Thermal: The print file \S+ could not be written: File too large$)"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        PrivateCups cups;
        const QString failed =
            cups.startWith({{"PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels"}}, "PELK-T1_Thermal");
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        TestProgramFolder f;
        ScriptedUi ui;
        common::AppState st{ui};
        installProgram(f, st);
        f.writeProduct(30, {{"LabsForm", 4}});
        st.PrinterNames[0] = "PELK-T1_Thermal";
        common::SetHeader therm = fixtureHeader(1);
        therm.SetProd = 30;
        writeFixtureSet(f.path("data/P5.I01"), therm, {{{"P5-$"}, 1, "      ", 0, {{1, 6, 1, 1}}}});

        QPointer<batchprint::frmprint> dlg = qobject_cast<batchprint::frmprint *>(st.windows.show(st, "frmprint"));
        ASSERT_TRUE(dlg);
        ASSERT_TRUE(dlg->picker->clickFile("P5.I01"));
        dlg->cmdAdd->click();
        ASSERT_EQ(dlg->lstPrint->count(), 1);

        // Set by cups.run to whether the command succeeded.
        bool ok = false;
        if (k.queueRefuses) {
            // A rejecting queue refuses every new job handed to it.
            cups.run("/usr/sbin/cupsreject", {"PELK-T1_Thermal"}, &ok);
            ASSERT_TRUE(ok);
        }
        {
            // The limit lives only for the alignment click; the scope closes before the results
            // are read, so the later Print writes normally.
            std::optional<FileSizeLimit> full;
            if (!k.queueRefuses)
                full.emplace(2000);
            ui.answer();
            dlg->cmdAlgn->click();
        }
        // A failed alignment test leaves the dialog open, shows exactly one box, enables the
        // button again and records no skipped labels.
        ASSERT_TRUE(dlg);
        ASSERT_EQ(ui.boxes.size(), 1u);
        const QString prefix = "Printer error, check printer setup\n\n";
        EXPECT_TRUE(ui.boxes[0].text.startsWith(prefix)) << ui.boxes[0].text.toStdString();
        EXPECT_TRUE(QRegularExpression(k.box).match(ui.boxes[0].text.mid(prefix.size())).hasMatch())
            << ui.boxes[0].text.toStdString();
        EXPECT_TRUE(dlg->cmdAlgn->isEnabled());
        EXPECT_EQ(dlg->lblSkip->text(), "");

        if (k.queueRefuses) {
            // The queue accepts jobs again before Print so the second half checks that nothing was
            // lost.
            cups.run("/usr/sbin/cupsaccept", {"PELK-T1_Thermal"}, &ok);
            ASSERT_TRUE(ok);
        }
        ui.answer(common::vbOK);
        dlg->cmdprint->click();
        ASSERT_EQ(ui.boxes.size(), 2u);
        // The single marker yields six labels, P5-1 through P5-6, all sent in one job.
        EXPECT_EQ(ui.boxes[1].text, "Labels to print - Default = 6");
        ASSERT_TRUE(QTest::qWaitFor([&] { return cups.jobFiles().size() == 1; }, 30000));
        QStringList text;
        for (const PdfWord &w : pdfWords(cups.outDir() + "/" + cups.jobFiles().first()))
            text << w.text;
        EXPECT_EQ(text.join(' '), "P5-1 P5-2 P5-3 P5-4 P5-5 P5-6");
    }
}

} // namespace
