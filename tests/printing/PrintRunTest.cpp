/*
 * Checks label printing runs through the dialog against a recording printer. Each test writes a
 * marker set, opens frmLabprt, fills in fields and clicks OK or Align. It then compares the
 * recorded outputs, rendered as a trace of texts, page breaks, document ends and kills, plus their
 * twip positions. SetUp installs a printer factory that builds a fresh WatchedPrinter for each run
 * and stores it in rec. stock edits product 68 in tblProd before a set is opened, and ok queues
 * the OK answer and returns the count box's text. Stand-alone tests call textTop, PlaceAcross and
 * CheckMaxlines directly.
 */
#include "LabelPrintFixture.h"
#include "common/AppState.h"
#include "common/Database.h"
#include "entry/RealLabelEntry.h"
#include "printing/PrintRun.h"
#include "printing/RunSteps.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/FakePrinters.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using printing::frmLabprt;
using testing_support::FixtureMarker;

// A recording printer that lets a test act while a run prints.
class WatchedPrinter : public testing_support::RecordingPrinter {
public:
    using RecordingPrinter::RecordingPrinter;
    // Records the text first, then calls the hook. A test can therefore act mid-run, for example
    // cancel, with the triggering text already in outputs.
    void print(const QString &text, bool continueLine = false) override
    {
        RecordingPrinter::print(text, continueLine);
        if (onPrint && !text.isEmpty())
            onPrint(text);
    }
    // Unset unless a test sets it, in which case the printer only records.
    std::function<void(const QString &)> onPrint;
};

class PrintRunTest : public testing_support::LabelPrintFixture {
protected:
    void SetUp() override
    {
        LabelPrintFixture::SetUp();
        // Every printer the run asks for replaces rec. A test therefore reads only the latest
        // run's outputs, and a run that never takes a printer leaves rec as it was, or null after
        // reset.
        st.PrinterObjectFor = [this](const QString &queue) {
            rec = std::make_shared<WatchedPrinter>(queue);
            return rec;
        };
    }

    // Product 68 (1.5 x 0.75 in, one across, continuous) with these columns changed.
    void stock(const QList<QPair<QString, QVariant>> &columns)
    {
        common::db::Database db;
        db.Open(f.databasePath());
        auto rs = db.OpenRecordset("tblProd");
        rs->setIndex("ProdIdx");
        // Seeks product 68 through ProdIdx and writes each named column with Edit and Update. It
        // must run before open so the set picks up the changed stock.
        rs->Seek("=", 68);
        rs->Edit();
        for (const auto &[column, value] : columns)
            rs->setValue(column, value);
        rs->Update();
    }

    frmLabprt *open(const QList<FixtureMarker> &markers, int setLines = 1, bool doubleSided = false)
    {
        return openSet(markers, setLines, doubleSided);
    }
    static QList<FixtureMarker> plain(int n) { return plainMarkers(n); }

    // OK with the count confirmed; the box's text comes back.
    QString ok()
    {
        // Old outputs are cleared so trace shows only this run. rec is null before the first run,
        // or after a test resets it.
        if (rec)
            rec->outputs.clear();
        ui.answer(common::vbOK);
        const size_t shown = ui.boxes.size();
        dlg->cmdOk->click();
        // Returns the first box raised by this click rather than the last, so a later error box
        // cannot hide the count text. It returns empty when no box appeared.
        return ui.boxes.size() > shown ? ui.boxes[shown].text : QString();
    }

    // The printed texts, "|" for a new page, "#" for a document ended, "X" killed.
    QString trace() const
    {
        QStringList out;
        for (const auto &o : rec->outputs) {
            if (o.op == "print") {
                // Empty prints are skipped so the trace holds only visible label text.
                if (!o.text.isEmpty())
                    out << o.text;
            } else {
                // Any operation other than print, newPage and endDoc shows as X, which is how a
                // killed document appears.
                out << (o.op == "newPage" ? "|" : o.op == "endDoc" ? "#" : "X");
            }
        }
        return out.join(' ');
    }
    QStringList printed() const
    {
        QStringList out;
        for (const auto &o : rec->outputs)
            if (o.op == "print" && !o.text.isEmpty())
                out << o.text;
        return out;
    }
    const testing_support::RecordingPrinter::Output &firstPrint(const QString &text) const
    {
        for (const auto &o : rec->outputs)
            if (o.op == "print" && o.text == text)
                return o;
        // A static empty Output is returned after the failure is recorded, so callers can still
        // read fields without crashing.
        static const testing_support::RecordingPrinter::Output none;
        ADD_FAILURE() << "not printed: " << text.toStdString();
        return none;
    }

    std::shared_ptr<WatchedPrinter> rec;
};

TEST_F(PrintRunTest, CopiesMarkersOrderAndOddEven)
{
    // The setting is written before the dialog opens, because the odd/even buttons used below
    // depend on it.
    f.writeSettings({{"DOddEvn", 1}});
    ASSERT_TRUE(open(plain(3)));
    dlg->txtTo->setText("2");
    dlg->txtCopy->setText("2");
    // Range 1 to 2 with two copies gives 2 × 2 = 4 labels. Copies repeat the whole range rather
    // than each label.
    EXPECT_EQ(ok(), "4 label(s) will be printed ");
    // A label printer: every label a page of its own, none after the last.
    EXPECT_EQ(trace(), "W-1 | W-2 | W-1 | W-2 #");
    // Backward reverses the range inside each copy.
    dlg->chkBckwrd->setChecked(true);
    ok();
    EXPECT_EQ(trace(), "W-2 | W-1 | W-2 | W-1 #");

    struct Case {
        int choice;
        const char *labels;
    } cases[] = {{1, "W-3 | W-1 #"}, {2, "W-2 #"}, {0, "W-3 | W-2 | W-1 #"}};
    dlg->txtTo->setText("3");
    dlg->txtCopy->setText("1");
    for (const Case &c : cases) {
        dlg->optodd[static_cast<size_t>(c.choice)]->setChecked(true);
        ok();
        EXPECT_EQ(trace(), c.labels) << c.choice;
    }
    // The progress field reads 0% once the runs finish.
    EXPECT_EQ(dlg->txtCount->text(), "0%");
}

TEST_F(PrintRunTest, SerialLevelsPrintEveryCombination)
{
    const QString longLine = QString(120, 'x') + "$$";
    ASSERT_TRUE(open({
        {{"$/$"}, 1, "      ", 0, {{1, 2, 1, 1}, {0, 1, 1, 2}}},
        {{"!-$$"}, 1, "      ", 0, {{'A', 'C', 1, 1}, {1, 10, 1, 2}}},
        {{"$$$$$$$$$-$"}, 1, "      ", 0, {{5, 5, 1, 1}, {7, 7, 1, 1}}},
        {{longLine}, 1, "      ", 0, {{1000, 1000, 1, 1}}},
        {{"No $ yet"}, 2, "      ", 0, {}}, // a run whose group is not in use prints as typed
        {{"$"}, 1, "      ", 0, {{1, 10, 4, 1}}},
    }));
    dlg->txtTo->setText("5");
    // The count is 4 for "$/$" (2 × 2), 30 for three letters × 10 numbers, 1 each for the next two
    // markers, and 2 copies of the plain marker, giving 38. The sixth marker is outside range 1 to
    // 5.
    EXPECT_EQ(ok(), "38 label(s) will be printed ");
    const QStringList labels = printed();
    ASSERT_EQ(labels.size(), 38);
    // The first level varies slowest: 1/0, 1/1, 2/0, 2/1.
    EXPECT_EQ(labels.mid(0, 4), QStringList({"1/0", "1/1", "2/0", "2/1"}));
    // Letters are the outer level and the two-place number the inner one, so A-01 … A-10 is
    // followed by B-01. Index 33 is the thirtieth letter label.
    EXPECT_EQ(labels[4], "A-01");
    EXPECT_EQ(labels[13], "A-10");
    EXPECT_EQ(labels[14], "B-01");
    EXPECT_EQ(labels[33], "C-10");
    EXPECT_EQ(labels[34], "0000005-7");
    EXPECT_EQ(labels[35], QString(120, 'x') + "10");
    EXPECT_EQ(labels.mid(36), QStringList({"No $ yet", "No $ yet"}));

    dlg->txtFrm->setText("6");
    dlg->txtTo->setText("6");
    dlg->chkBckwrd->setChecked(true);
    ok();
    // Run backward, the level 1 to 10 with step 4 counts down from the top: 10, 6, 2.
    EXPECT_EQ(printed(), QStringList({"10", "6", "2"}));
}

TEST(PlacementTest, TextTopForEachPlacement)
{
    struct Case {
        const char *name;
        int vert, kind;
        bool stock10, brivon;
        qint32 top, T, pageHeight;
        qint32 expected;
    } cases[] = {
        {"bottom", 1, 1, false, false, 100, 0, 5000, 520},
        {"center", 2, 1, false, false, 100, 0, 5000, 310},
        {"sheet stock keeps its set-up top", 0, 0, true, false, 172, 72, 5000, 172},
        {"page printer adds the adjustment once", 2, 0, false, false, 0, 72, 5000, 72},
        {"brivon ip clamps at 0", 0, 1, false, true, 100, 0, 5000, 0},
        {"page bottom", 0, 1, false, false, 4900, 0, 5000, 4400},
    };
    // With three lines of 200 the block is 600 high. The bottom case expects 520 from a top of 100
    // on a 1000-high label. The page-bottom case pulls a top of 4900 up to 4400, so the block ends
    // at the page height of 5000.
    for (const Case &c : cases) {
        printing::Placement p;
        p.PrtTop = c.top;
        p.VertJust = c.vert;
        p.PrtKind = static_cast<quint8>(c.kind);
        p.labelStock10 = c.stock10;
        p.brivonIP = c.brivon;
        p.lines = 3;
        p.LinPinch = 200;
        p.LabHt = 1000;
        p.LabWdth = 2000;
        p.heightA = 180;
        p.heightT = 200;
        p.pageHeight = c.pageHeight;
        p.T = c.T;
        EXPECT_EQ(printing::textTop(p), c.expected) << c.name;
    }
}

TEST_F(PrintRunTest, BottomPlacementOnALabelPrinter)
{
    ASSERT_TRUE(open({{{"Top", "Next"}}}, 2));
    dlg->OptVert[1]->setChecked(true);
    ok();
    // Set-up top 30; two lines of 240 under a text 240 high end at the label's height 1070.
    EXPECT_EQ(firstPrint("Top").y, 30 + 1070 - 480);
    EXPECT_EQ(firstPrint("Next").y, 30 + 1070 - 240);
    // 90 is the set-up left margin of the first column.
    EXPECT_EQ(firstPrint("Top").x, 90);
}

TEST_F(PrintRunTest, ThreeAcrossFlushesTheLastRowWithoutAPageAfterIt)
{
    stock({{"LabAcross", 3}, {"HorzRep", 1000}});
    ASSERT_TRUE(open(plain(7)));
    ok();
    // Seven labels three across fill two rows and leave W-7 alone in a third. The last row ends
    // the document with no page break after it.
    EXPECT_EQ(trace(), "W-1 W-2 W-3 | W-4 W-5 W-6 | W-7 #");
    // Each column is 1000 twips (HorzRep) right of the last: 90, 1090, 2090.
    EXPECT_EQ(firstPrint("W-2").x, 1090);
    EXPECT_EQ(firstPrint("W-3").x, 2090);
    // Flushing the partial last row leaves no column skip carried into the next run.
    EXPECT_EQ(printing::labelPrintState(st).ColSkip, 0);
}

TEST_F(PrintRunTest, StartColumnAndCopiesOnRowsPerPageStockDrawEveryCopy)
{
    stock({{"LabAcross", 3}, {"HorzRep", 1000}, {"LabsPage", 2}});
    ASSERT_TRUE(open({{{"W-1"}, 3}}));
    dlg->txtCols->setText("2");
    EXPECT_EQ(ok(), "3 label(s) will be printed ");
    // Columns 2 and 3, the page full after them, then column 1 of the next row.
    EXPECT_EQ(trace(), "W-1 W-1 | W-1 #");
    // The first copy lands in column 2, at 90 + 1000.
    EXPECT_EQ(firstPrint("W-1").x, 1090);
    EXPECT_EQ(rec->outputs.back().op, "endDoc");
}

// Laser sheets (the stock made a sheet of 20 rows of 7, 720 twips apart, Letter) on the
// office printer: the rows of the first sheet from the start row on, below the top margin,
// all on page 1; the row after them at the top of page 2.
TEST_F(PrintRunTest, ALaserSheetHoldsAllItsRows)
{
    st.PrinterCodes[1] = -1; // the product prints on the office printer
    stock({{"labtype", 10}, {"LabAcross", 7}, {"HorzRep", 1620}, {"LabsPage", 20}, {"VertRep", 720}, {"LabHt", 710},
           {"TopMarg", 720}, {"FormName", "Letter"}});
    struct Case {
        int startRow;
        const char *top;
        qint64 topTwips;
    } cases[] = {{1, "0", 720}, {4, "0", 720}, {1, "400", 1296}, {4, "400", 1296}};
    for (const Case &k : cases) {
        SCOPED_TRACE(QString("start row %1, top %2").arg(k.startRow).arg(k.top).toStdString());
        // Rows from the start row to 20 on sheet one plus one full row on sheet two, at 7 labels a
        // row. For example, start row 4 gives (20 − 4 + 2) × 7 = 126.
        const int labels = (20 - k.startRow + 2) * 7;
        ASSERT_TRUE(open({{{"L"}, labels}}));
        dlg->txtRows->setText(QString::number(k.startRow));
        dlg->txtTop->setText(k.top);
        EXPECT_EQ(ok(), QString("%1 label(s) will be printed ").arg(labels));
        // Collects each page's distinct row positions. Consecutive prints at the same y belong to
        // one row.
        std::vector<std::vector<qint64>> rows(1); // the row places of each page
        for (const auto &o : rec->outputs) {
            if (o.op == "newPage")
                rows.emplace_back();
            else if (o.op == "print" && !o.text.isEmpty() && (rows.back().empty() || rows.back().back() != o.y))
                rows.back().push_back(static_cast<qint64>(o.y));
        }
        std::vector<std::vector<qint64>> want(2);
        for (int r = k.startRow; r <= 20; ++r)
            want[0].push_back(k.topTwips + qint64(r - 1) * 720);
        want[1].push_back(k.topTwips);
        EXPECT_EQ(rows, want);
        EXPECT_EQ(printed().size(), labels);
    }
}

// Variable Copies 2 on label printers of both families, one and three across, with a marker
// of two copies (A) and one of none of its own (B): the labels drawn are those counted, each
// once, and the printer makes one copy of the document on pages one form long.
TEST_F(PrintRunTest, VariableCopiesDrawTheLabelsCounted)
{
    f.writeSettings({{"DVarCop", 1}});
    // A second label printer is added so both printer families in the cases exist.
    printers->installed.append({"PELK-T2_Labels", "usb", "Labels", "PELK-T2 Label Printer"});
    struct Case {
        const char *printer;
        int across;
        const char *trace;
    } cases[] = {{"Thermal", 1, "A | A | B | B #"},
                 {"PELK-T2_Labels", 1, "A | A | B | B #"},
                 {"Thermal", 3, "A A B | B #"},
                 {"PELK-T2_Labels", 3, "A A B | B #"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(QString("%1, %2 across").arg(k.printer).arg(k.across).toStdString());
        st.PrinterNames[1] = k.printer;
        stock({{"LabAcross", k.across}, {"HorzRep", k.across == 1 ? 0 : 1000}});
        ASSERT_TRUE(open({{{"A"}, 2}, {{"B"}, 1}}));
        dlg->txtVar->setText("2");
        // The count and trace show each label drawn twice (A A B B) from four counted labels.
        EXPECT_EQ(ok(), "4 label(s) will be printed ");
        EXPECT_EQ(trace(), k.trace);
        // The printer itself makes one copy; the repeats are drawn pages. Each page is one form,
        // 1260 twips high.
        EXPECT_EQ(rec->copies, 1);
        EXPECT_EQ(rec->height(), 1260);
    }
}

TEST_F(PrintRunTest, FillWhilePrintingRepeatsTheLines)
{
    f.writeSettings({{"FillPrint", 1}});
    // 1500 / 240 = 6 lines fit, so a two-line marker prints three times.
    stock({{"LabHt", 1500}}); // six lines of 240 fit: three repeats of two lines
    ASSERT_TRUE(open({{{"A", "B"}}}, 2));
    dlg->chkFill->click();
    ok();
    EXPECT_EQ(trace(), "A B A B A B #");
}

TEST_F(PrintRunTest, DoubleSidedPrintsSideTwoAfterTheMessageFilledFromTheRight)
{
    f.writeSettings({{"DDblSd", 1}});
    stock({{"LabAcross", 3}, {"HorzRep", 1000}});
    ASSERT_TRUE(open({{{"A1", "A2"}}, {{"B1", "B2"}}}, 1, true));
    ASSERT_TRUE(dlg->OptSide[0]->isChecked());
    // Two answers are queued: one for the side-one message and one for the count box of side two.
    ui.answer(common::vbOK).answer(common::vbOK); // 219, then the count of side 2
    ok();
    // Side one prints each marker's first line and side two the second lines in the opposite
    // order. A document end follows each side.
    EXPECT_EQ(trace(), "A1 B1 # B2 A2 #");
    EXPECT_EQ(ui.boxes.at(ui.boxes.size() - 2).text, "One side completed printing");
    // After side one the dialog switches itself to side two.
    EXPECT_TRUE(dlg->OptSide[1]->isChecked());
    // Side 1 from the left, side 2 from the right.
    EXPECT_EQ(firstPrint("A1").x, 90);
    EXPECT_EQ(firstPrint("B1").x, 1090);
    // On side two the first marker fills from the right: A2 sits in column 3 at 2090 and B2 in
    // column 2.
    EXPECT_EQ(firstPrint("A2").x, 2090);
    EXPECT_EQ(firstPrint("B2").x, 1090);
}

TEST_F(PrintRunTest, AlignmentPrintAndTheRunAfterIt)
{
    // Alignment prints one form of 4 rows. Starting at column 2 gives 2 + 3 × 3 = 11 labels, which
    // is why W-1 to W-11 are expected.
    stock({{"LabAcross", 3}, {"HorzRep", 1000}, {"LabsForm", 4}});
    ASSERT_TRUE(open(plain(20)));
    dlg->txtCols->setText("2");
    // rec is reset so the assertion proves alignment took a printer of its own.
    rec.reset();
    dlg->cmdAlgn->click(); // no count box
    ASSERT_TRUE(rec);
    QStringList expected;
    for (int k = 1; k <= 11; ++k)
        expected << QString("W-%1").arg(k);
    EXPECT_EQ(printed(), expected);
    EXPECT_TRUE(trace().endsWith("W-11 #"));
    // After the alignment print the start column returns to 1.
    EXPECT_EQ(dlg->txtCols->text(), "1");
    EXPECT_TRUE(dlg->cmdAlgn->isEnabled());

    // The next run leaves out exactly what the alignment printed.
    EXPECT_EQ(ok(), "20 label(s) will be printed ");
    expected.clear();
    for (int k = 12; k <= 20; ++k)
        expected << QString("W-%1").arg(k);
    EXPECT_EQ(printed(), expected);

    // An alignment print stopped by its top adjustment printed nothing, so nothing is left out.
    dlg->txtTop->setText("800");
    ui.answer();
    rec->outputs.clear();
    dlg->cmdAlgn->click();
    EXPECT_EQ(ui.boxes.back().text, "Illegal Top Margin");
    EXPECT_EQ(trace(), "");
    dlg->txtTop->setText("0");
    ok();
    // The run after the failed alignment prints all 20 from W-1.
    EXPECT_EQ(printed().size(), 20);
    EXPECT_EQ(printed().first(), "W-1");
}

TEST_F(PrintRunTest, AnOddFilterLeavingNoLabelStartsNoJob)
{
    f.writeSettings({{"DOddEvn", 1}});
    ASSERT_TRUE(open(plain(3)));
    dlg->txtFrm->setText("2");
    dlg->txtTo->setText("2");
    dlg->optodd[1]->setChecked(true);
    // Range 2 to 2 with the odd filter leaves nothing, so the count is 0 and no printer is asked
    // for.
    EXPECT_EQ(ok(), "0 label(s) will be printed ");
    EXPECT_EQ(trace(), "");
    EXPECT_EQ(dlg->txtCount->text(), "0%");
}

TEST_F(PrintRunTest, CancelKillsTheDocumentAndClosesTheDialogAfterTheLoop)
{
    QWidget entry; // label entry stands in
    entry.show();
    ASSERT_TRUE(open(plain(5)));
    rec.reset();
    // The factory is replaced so every new printer cancels on W-2 while checking which controls
    // the run disabled.
    st.PrinterObjectFor = [this, &entry](const QString &queue) {
        rec = std::make_shared<WatchedPrinter>(queue);
        rec->onPrint = [this, &entry](const QString &text) {
            if (text != "W-2")
                return;
            EXPECT_FALSE(entry.isEnabled());
            EXPECT_FALSE(dlg->cmdOk->isEnabled());
            EXPECT_FALSE(dlg->framLab->isEnabled());
            EXPECT_TRUE(dlg->cmdCan->isEnabled());
            // Closing the window during the loop only requests the cancel, so the dialog stays
            // visible until the cancel takes effect.
            dlg->close(); // the window closing under the loop only asks for the cancel
            EXPECT_TRUE(dlg->isVisible());
            dlg->cmdCan->click();
        };
        return rec;
    };
    ok();
    // The kill comes after W-2's page break, and nothing more is printed.
    EXPECT_EQ(trace(), "W-1 | W-2 | X");
    // The dialog is deleted after the run loop ends, which the QPointer turning null shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    // The entry window is re-enabled once the run is over.
    EXPECT_TRUE(entry.isEnabled());
}

TEST_F(PrintRunTest, AfterARunTypingLandsInTheGridLineLabelEntryLeft)
{
    readyLabelEntry(plain(3), 2);
    QPointer<entry::frmLabEnt> entryWin = testing_support::openLabelEntry(st, f.databasePath());
    ASSERT_TRUE(entryWin);

    // The same checks run once for a finished run and once for a run cancelled on its first print.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "finished");
        entryWin->txtLab[1]->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return entryWin->txtLab[1]->hasFocus(); }));
        entryWin->txtLab[1]->clear();
        entryWin->CmdPrint->click();
        // CmdPrint opened the dialog itself, so it is fetched from the loaded windows.
        dlg = qobject_cast<frmLabprt *>(st.windows.loaded("frmLabprt"));
        ASSERT_TRUE(dlg);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        rec.reset();
        st.PrinterObjectFor = [&](const QString &queue) {
            rec = std::make_shared<WatchedPrinter>(queue);
            if (cancelled)
                rec->onPrint = [&](const QString &) { dlg->cmdCan->click(); };
            return rec;
        };
        EXPECT_EQ(ok(), "3 label(s) will be printed ");
        ASSERT_TRUE(rec);
        EXPECT_EQ(printed().size(), cancelled ? 1 : 3);
        // A finished run leaves the dialog open, so it is closed here. A cancelled one has already
        // closed.
        if (dlg)
            dlg->cmdCan->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg; }));

        // Back in label entry, as after any dialog.
        entryWin->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(entryWin));
        // Typed keys must reach the grid line that had focus before printing, as lowercase text.
        QTest::keyClick(entryWin->windowHandle(), Qt::Key_Z);
        QTest::keyClick(entryWin->windowHandle(), Qt::Key_Y);
        EXPECT_EQ(entryWin->txtLab[1]->text(), "zy");
        EXPECT_EQ(entryWin->focusWidget(), entryWin->txtLab[1]);
    }
    entryWin->close();
}

TEST(RunStepsTest, PlaceAcrossMirrorsSideTwoAndFillMeasuresTheRightSide)
{
    printing::AcrossBlock blk;
    blk.reset(3, 1);
    // On side two the columns are mirrored: column 1 fills index 2 and column 3 fills index 0.
    printing::PlaceAcross(blk, {"first"}, 1, true);
    printing::PlaceAcross(blk, {"third"}, 3, true);
    EXPECT_EQ(blk.columns[2].at(0), "first");
    EXPECT_EQ(blk.columns[0].at(0), "third");

    // 1440 / 160 = 9 lines: a two-line marker repeats 4 times, a three-line one not at all.
    EXPECT_EQ(printing::CheckMaxlines(true, 1440, 500, false, 160, 2).FillReps, 4);
    EXPECT_FALSE(printing::CheckMaxlines(true, 1440, 500, false, 160, 3).FillOn);
    // A sideways set measures the label's width.
    EXPECT_EQ(printing::CheckMaxlines(true, 500, 1440, true, 160, 2).FillReps, 4);
}

} // namespace
