// A workbook import end to end: the chooser for code 4 hands the worksheets and columns to the
// import dialog, whose run measures the cells, proposes a smaller size for a cell too wide and
// writes the rows as markers of the set.
#include "WorkbookFiles.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "import/ImportRules.h"
#include "import/LineReader.h"
#include "import/frmImp.h"
#include "import/frmImport.h"
#include "platform/PrinterFonts.h"
#include "sets/FolderPicker.h"
#include "sets/SetFiles.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace import;
using namespace importtest;
using testing_support::ScriptedUi;

namespace {

// Each test runs in its own program folder, with a database, the resident fonts file, a books
// folder and the import windows registered in st.
class WorkbookImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        ASSERT_TRUE(QDir().mkpath(f.path("books")));
        registerImportWindows(st.windows);
    }
    // Shown windows are closed before the set files they may still use.
    void TearDown() override
    {
        testing_support::closeShownWindows();
        sets::closeSetFiles(st);
    }
    QString book(const std::vector<QStringList> &sheets)
    {
        // Always the same path, so each call replaces the workbook written before.
        const QString path = f.path("books/list.xlsx");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bookPackage(sheets));
        return path;
    }
    frmImport *dialog(const SpreadsheetHandOver &h)
    {
        // The dialog reads these default settings when it is built, so they are written first.
        f.writeSettings({{"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}, {"DJust", 2}});
        ImportRequest r;
        r.path = h.path;
        r.type = kWorkbook;
        r.caption = "Excel worksheet import";
        r.workbook = h;
        auto *d = new frmImport(st, r);
        d->show();
        return d;
    }
    // The chooser as the main window opens it for a workbook import.
    frmImp *workbookChooser()
    {
        // lblType "4" selects the workbook kind of chooser; the pattern limits the file list to
        // workbook names.
        auto *c = static_cast<frmImp *>(st.windows.show(st, "frmImp",
                                                         {{"caption", "Excel worksheet import"}, {"filimp", "*.xls?"},
                                                          {"txtPattern", "*.xls?"}, {"lblType", "4"}}));
        EXPECT_TRUE(QTest::qWaitForWindowActive(c));
        return c;
    }
    QString dataFile(const QString &name) const { return common::paths::join(st.CfgDataDir, name); }
    // The markers of a new set: each one's lines and copies.
    std::vector<std::pair<QStringList, int>> markers(const QString &set, int lines)
    {
        std::vector<std::pair<QStringList, int>> out;
        const QString idx = dataFile(set + ".I00");
        common::RecordFile index(idx, common::kMarkerIndexLength, common::RecordFile::Mode::Read);
        common::RecordFile mrk(dataFile(set + ".M00"), common::kMarkerLineLength, common::RecordFile::Mode::Read);
        QByteArray rec;
        // The marker count comes from the index file's size. Markers follow the
        // kHeaderIndexRecords header records, so marker k is read at k + kHeaderIndexRecords, and
        // its lines are the consecutive line records from MrkFirst.
        for (qint64 k = 1; k <= sets::markerCountForLength(QFile(idx).size()); ++k) {
            index.read(k + common::kHeaderIndexRecords, rec);
            const auto m = common::MarkerIndexRecord::decode(rec);
            QStringList texts;
            for (int j = 0; j < lines; ++j) {
                mrk.read(m.MrkFirst + j, rec);
                texts << common::MarkerLineRecord::decode(rec).Text.trimmed();
            }
            out.emplace_back(texts, m.MrkCopies);
        }
        return out;
    }

    // ui comes before st, which is built from it, because members are constructed in declaration
    // order.
    testing_support::TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
};

TEST_F(WorkbookImportTest, RowsOfTwoSheetsBecomeMarkers)
{
    SpreadsheetHandOver h;
    // Exclude "1" drops Sheet1's header row. With copies from column B, 2.6 gives 3 copies, while
    // a blank copies cell and W3's 0 each give 1. The row of blank text cells with copies 5 gives
    // no marker.
    h.path = book({{"head|copies|x", "W1|2.6|T1", "W2||T2"}, {"", "W3|0|T3", "  |5|  "}});
    h.copies = "B";
    h.exclude = "1";
    h.lineSlots = {"C", "A", "@", "@", "@"};
    h.lines = "2";
    h.consecutive = "0";
    h.sheets = {"Sheet1", "Sheet2"};
    frmImport *d = dialog(h);
    EXPECT_EQ(d->lblOLines->text(), " No. of lines: 2");
    EXPECT_TRUE(d->lblLen->text().startsWith(common::LangMsg(st, 402) + " 0."));
    d->txtsetNme->setText("book");
    d->txtLines->setText("2");
    ui.answer();
    // The import ends with a message box, recorded in ui.boxes; LangMsg 328 is the text expected
    // on success.
    d->cmdImp_Click();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, common::LangMsg(st, 328));
    const auto written = markers("book", 2);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], std::make_pair(QStringList{"T1", "W1"}, 3));
    EXPECT_EQ(written[1], std::make_pair(QStringList{"T2", "W2"}, 1));
    EXPECT_EQ(written[2], std::make_pair(QStringList{"T3", "W3"}, 1));
}

TEST_F(WorkbookImportTest, TooWideCellProposesASmallerSize)
{
    SpreadsheetHandOver h;
    // Fifteen W's in one cell do not fit at the default 10 points.
    h.path = book({{"WWWWWWWWWWWWWWW|1", "short|2"}});
    h.copies = "0";
    h.exclude = "0";
    h.consecutive = "1";
    h.sheets = {"Sheet1"};
    frmImport *d = dialog(h);
    d->txtsetNme->setText("wide");
    d->txtLines->setText("1");
    d->cmdImp_Click();
    // The import stops at the size proposal, and no set file exists until the proposed size is
    // accepted.
    ASSERT_TRUE(d->FramSet->isVisible());
    ASSERT_TRUE(d->cmdChngFont->isVisible());
    const QString size = d->lblNewFontSize->text();
    EXPECT_GE(size.toInt(), 5);
    EXPECT_LT(size.toInt(), 10);
    EXPECT_EQ(d->lbltmpFont->text(), "Font size " + size + " Points will allow import to proceed without losing data.");
    EXPECT_FALSE(QFile::exists(dataFile("wide.I00")));
    ui.answer();
    // Accepting imports at the proposed size, and the set header then records that size.
    d->cmdChngFont->click();
    EXPECT_EQ(ui.boxes.back().text, common::LangMsg(st, 328));
    EXPECT_EQ(sets::readSetHeader(dataFile("wide.I00")).SetPoint, size.toFloat());
    const auto written = markers("wide", 1);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].first, QStringList{"WWWWWWWWWWWWWWW"}) << "nothing cut at the proposed size";
}

TEST_F(WorkbookImportTest, ChooserListsTheWorksheetsAndHandsThemOver)
{
    // First_Column 0 shows the column boxes, and XlColumn1 presets the first one to B; XlImpLines
    // 1 becomes the dialog's line count.
    f.writeSettings({{"DexpPth", f.path("books")}, {"First_Column", 0}, {"XlImpLines", 1}, {"XlColumn1", int('B')},
                     {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}});
    book({{"a|b", "c|d"}, {"e"}});
    auto *c = workbookChooser();
    ASSERT_TRUE(c && c->isActiveWindow());
    EXPECT_TRUE(c->xl->FrameWorkSheet->isVisible());
    EXPECT_TRUE(c->cmdViewFile->isVisible());
    EXPECT_EQ(c->xl->txtImpColmn[0]->text(), "B");
    ASSERT_TRUE(c->picker->clickFile("list.xlsx"));
    // Opening the file lists its worksheets and selects the first, whose name shows in the label.
    emit c->picker->fileDoubleClicked();
    ASSERT_EQ(c->xl->lstWorkSheet->count(), 2);
    EXPECT_EQ(c->xl->lblWorkSheet->text(), "Sheet1");
    c->cmdAcpt->click();
    frmImport *d = c->dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lblOLines->text(), " No. of lines: 1");
}

// The chooser's list, its preview and its Accept check, the dialog's load and the import run
// all use one reading of the workbook.
TEST_F(WorkbookImportTest, OneReadingServesTheWholeImport)
{
    f.writeSettings({{"DexpPth", f.path("books")}, {"First_Column", 1}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}});
    book({{"W1|x", "W2|y"}});
    int opened = 0;
    // Counts readings of the workbook; the list, the preview, Accept, the dialog's load and its
    // activation must all share one.
    st.OpenWorkbook = [&opened](const QString &path, const ReadProgress &progress) {
        ++opened;
        return SpreadsheetReader::open(path, {}, progress);
    };
    auto *c = workbookChooser();
    ASSERT_TRUE(c && c->isActiveWindow());
    ASSERT_TRUE(c->picker->clickFile("list.xlsx"));
    emit c->picker->fileDoubleClicked();
    ASSERT_EQ(c->xl->lstWorkSheet->count(), 1);
    c->cmdViewFile->click();
    EXPECT_EQ(c->xl->MSFlexGridXl->rowCount(), 2);
    c->cmdAcpt->click();
    frmImport *d = c->dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lblOLines->text(), " No. of lines: 2");
    // Activation measures again, from the same reading.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    // Runs the measuring that activation posts, so it happens before the import rather than during
    // it.
    QCoreApplication::sendPostedEvents();
    d->txtsetNme->setText("once");
    d->txtLines->setText("2");
    ui.answer();
    d->cmdImp_Click();
    EXPECT_EQ(ui.boxes.back().text, common::LangMsg(st, 328));
    EXPECT_EQ(markers("once", 2).size(), 2u);
    EXPECT_EQ(opened, 1);
}

// A long reading shows a Cancel that stops it without a word; meanwhile the rest of the window
// takes no input. A reading that ends in a refusal takes its notice away before the message.
// Closing the window stops the reading too, and the window closes after it.
TEST_F(WorkbookImportTest, LongReadingStopsAtItsCancelOrWhenTheWindowCloses)
{
    f.writeSettings({{"DexpPth", f.path("books")}, {"First_Column", 1}});
    book({{"W1|x"}});
    QPointer<frmImp> c;
    // Returns null once the chooser is gone, since QPointer clears itself, or while the reading's
    // Cancel is hidden.
    auto cancelButton = [&]() -> QPushButton * {
        auto *b = c ? c->findChild<QPushButton *>("cmdCancelReading") : nullptr;
        return b && b->isVisible() ? b : nullptr;
    };
    int opened = 0, stopped = 0;
    bool refuse = false;
    st.OpenWorkbook = [&](const QString &, const ReadProgress &progress) -> std::unique_ptr<SpreadsheetReader> {
        ++opened;
        // The 20-second bound ends the loop if nothing stops the reading; the WorkbookError after
        // it then fails the expectations.
        const QDeadlineTimer bound(20000);
        try {
            // Only progress() can throw ReadCancelled here; it is counted and passed on.
            while (!bound.hasExpired()) {
                progress();
                // The refusal is thrown only once the reading's Cancel is visible, so its notice
                // is up, and the test can check that the notice is gone before the box appears.
                if (refuse && cancelButton())
                    throw WorkbookError("The workbook list.xlsx cannot be read: refused");
            }
        } catch (const ReadCancelled &) {
            ++stopped;
            throw;
        }
        throw WorkbookError("the reading was never stopped");
    };
    c = workbookChooser();
    ASSERT_TRUE(c && c->isActiveWindow());
    ASSERT_TRUE(c->picker->clickFile("list.xlsx"));

    // The operator's hand, as the reading lets window events run.
    std::function<void(QPushButton *)> hand;
    // Every 10 ms, while the reading's Cancel is shown, the current hand acts; the timer fires
    // only while the reading lets events run.
    QTimer handTimer;
    QObject::connect(&handTimer, &QTimer::timeout, [&] {
        if (QPushButton *cancel = cancelButton())
            hand(cancel);
    });
    handTimer.start(10);

    hand = [&](QPushButton *cancel) {
        QTest::keyClicks(c->xl->txtXlColCopy, "D");
        QTest::mouseClick(c->cmdCan, Qt::LeftButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
    };
    emit c->picker->fileDoubleClicked();
    // The typed D and the chooser's Cancel reached nothing; only the reading's Cancel took effect,
    // and a cancelled reading shows no box.
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(c->xl->lstWorkSheet->count(), 0);
    EXPECT_EQ(c->findChild<QLabel *>("lblReading"), nullptr);
    EXPECT_EQ(c->xl->txtXlColCopy->text(), "0") << "typing went nowhere";
    EXPECT_TRUE(c->isVisible()) << "the chooser's own Cancel was not pressed";

    hand = [](QPushButton *) {};
    refuse = true;
    bool noticeAtBox = true;
    // Records whether the notice still existed at the moment the box was shown.
    ui.onBox = [&](const ScriptedUi::Box &) { noticeAtBox = c->findChild<QLabel *>("lblReading") != nullptr; };
    ui.answer();
    emit c->picker->fileDoubleClicked();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.back().text, "The workbook list.xlsx cannot be read: refused");
    EXPECT_FALSE(noticeAtBox) << "the message can be answered";
    refuse = false;

    // Closing during a reading stops it as a cancel would, with no message, and the window goes
    // once the reading ends.
    hand = [&](QPushButton *) { c->close(); };
    emit c->picker->fileDoubleClicked();
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c || !c->isVisible(); }));
    // One reading per double-click: three in all.
    EXPECT_EQ(opened, 3);
}

// A workbook refused while it is read is not kept: the next use reads it afresh.
TEST_F(WorkbookImportTest, RefusedReadingIsLetGo)
{
    f.writeSettings({{"DexpPth", f.path("books")}, {"First_Column", 1}});
    book({{"W1|x", "W2|y"}});
    int opened = 0;
    st.OpenWorkbook = [&opened](const QString &path, const ReadProgress &progress) {
        ++opened;
        ReaderLimits limits;
        // The sheet holds 4 cells, one more than this limit allows.
        limits.storedCells = 3;
        return SpreadsheetReader::open(path, limits, progress);
    };
    auto *c = workbookChooser();
    ASSERT_TRUE(c && c->isActiveWindow());
    ASSERT_TRUE(c->picker->clickFile("list.xlsx"));
    emit c->picker->fileDoubleClicked();
    ASSERT_EQ(c->xl->lstWorkSheet->count(), 1);
    // Each preview is refused with the same message, and a refused reading is not kept for the
    // next one.
    for (int view = 1; view <= 2; ++view) {
        ui.answer();
        c->cmdViewFile->click();
        ASSERT_EQ(ui.boxes.size(), std::size_t(view));
        EXPECT_EQ(ui.boxes.back().text, "The workbook list.xlsx cannot be read: the worksheet has more than 3 cells");
    }
    EXPECT_EQ(opened, 2) << "the list's reading served the first view, the second read the workbook again";
}

// Running out of memory while a workbook is read is the error box; the chooser stays usable.
TEST_F(WorkbookImportTest, OutOfMemoryWhileReadingIsTheErrorBox)
{
    f.writeSettings({{"DexpPth", f.path("books")}, {"First_Column", 1}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}});
    book({{"W1|x"}});
    // A bad_alloc from the reader is shown as error 7 with the out-of-memory description.
    st.OpenWorkbook = [](const QString &, const ReadProgress &) -> std::unique_ptr<SpreadsheetReader> {
        throw std::bad_alloc();
    };
    auto *c = workbookChooser();
    ASSERT_TRUE(c && c->isActiveWindow());
    ASSERT_TRUE(c->picker->clickFile("list.xlsx"));
    ui.answer();
    emit c->picker->fileDoubleClicked();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, QString("Error 7 = %1").arg(common::PelkError(common::ErrOutOfMemory).description()));
    // Nothing is listed after the failure, but the chooser stays open for another try.
    EXPECT_EQ(c->xl->lstWorkSheet->count(), 0);
    EXPECT_TRUE(c->isVisible());
}

} // namespace
