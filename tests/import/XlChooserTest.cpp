// The chooser's worksheet area on a window of its own: presets, the boxes' focus rules, the
// worksheet list, the preview and Accept's checks with their focus.
#include "WorkbookFiles.h"

#include "common/AppState.h"
#include "import/XlChooser.h"
#include "support/ScriptedUi.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace importtest;
using import::XlChooser;
using testing_support::ScriptedUi;

namespace {

// Hosts the chooser area beside a file list on a plain window. The list stands in for the next
// control in tab order and for the focus target checkForAccept is given.
class XlChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        st.AppDir = QStringLiteral(PELK_PROGRAM_DIR "/");
        window.resize(1100, 500);
        fileList = new QListWidget(&window);
        fileList->setGeometry(240, 10, 200, 300);
        area = new XlChooser(st, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Always book.xlsx in the temporary folder, replacing an earlier one.
    QString book(const std::vector<QStringList> &sheets, const QByteArray &extra = {})
    {
        return writeFile(dir, "book.xlsx", bookPackage(sheets, extra));
    }
    // Moves the focus from one box to the next control, as Tab would.
    void leave(QLineEdit *box)
    {
        // The box gets the focus first, so that moving it to the list triggers the box's focus-out
        // handling; qWaitFor is needed because focus changes arrive as events.
        box->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        fileList->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileList->hasFocus(); }));
    }
    // Empty when no box has been shown yet.
    QString lastBox() const { return ui.boxes.empty() ? QString() : ui.boxes.back().text; }

    QTemporaryDir dir;
    ScriptedUi ui;
    common::AppState st{ui};
    QWidget window;
    QListWidget *fileList = nullptr;
    XlChooser *area = nullptr;
};

TEST_F(XlChooserTest, PresetFromTheDefaults)
{
    XlChooser::Defaults d;
    d.XlCopies = 'C';
    // XlColumn[1] at 0 leaves the second box empty.
    d.XlExcludeRows = 2;
    d.XlColumn[0] = 'B';
    d.XlColumn[1] = 0;
    d.XlColumn[2] = 'D';
    d.XlColumn[3] = 'E';
    d.XlImpLines = 3;
    d.First_Column = 0;
    area->Preset(d);
    EXPECT_TRUE(area->FrameWorkSheet->isVisible());
    EXPECT_EQ(area->txtXlColCopy->text(), "C");
    EXPECT_EQ(area->txtExcludeRows->text(), "2");
    EXPECT_EQ(area->txtXlNoLines->text(), "3");
    // Only as many boxes as XlImpLines are shown and filled, so the fourth box stays empty
    // although XlColumn[3] is 'E'.
    const QString texts[5] = {"B", "", "D", "", ""};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(area->txtImpColmn[i]->text(), texts[i]) << i;
        EXPECT_EQ(area->txtImpColmn[i]->isVisible(), i < 3) << i;
    }
    EXPECT_EQ(area->lblImpColmn[3]->text(), "4TH Import ColumN");

    // With First_Column 1, the lines box and every column box are hidden and disabled, and copies
    // 0 shows as "0".
    d.First_Column = 1;
    d.XlCopies = 0;
    d.XlImpLines = 9;
    area->Preset(d);
    EXPECT_EQ(area->txtXlColCopy->text(), "0");
    EXPECT_FALSE(area->txtXlNoLines->isVisible());
    for (QLineEdit *b : area->txtImpColmn)
        EXPECT_FALSE(b->isVisible() || b->isEnabled());
    EXPECT_EQ(area->txtImpColmn[0]->text(), "B"); // the boxes keep their texts
}

TEST_F(XlChooserTest, BoxesOnLosingTheFocus)
{
    XlChooser::Defaults d;
    d.First_Column = 0;
    area->Preset(d);
    area->txtImpColmn[0]->setText("d");
    area->txtXlNoLines->setText("7");
    ui.answer();
    leave(area->txtXlNoLines);
    // Seven lines are cut to the maximum of 5 with a message. The boxes are then filled with
    // consecutive letters from the first box's text, d to h, while the lowercase d is kept.
    EXPECT_EQ(lastBox(), "The Maximum number of lines to import is 5");
    EXPECT_EQ(area->txtXlNoLines->text(), "5");
    const QString filled[5] = {"d", "e", "f", "g", "h"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(area->txtImpColmn[i]->text(), filled[i]);
    // Leaving a column box changes its text to upper case.
    leave(area->txtImpColmn[0]);
    EXPECT_EQ(area->txtImpColmn[0]->text(), "D");

    area->txtXlNoLines->setText("0");
    // Zero lines clears and hides every column box.
    leave(area->txtXlNoLines);
    for (QLineEdit *b : area->txtImpColmn)
        EXPECT_TRUE(b->text().isEmpty() && !b->isVisible());

    area->txtXlColCopy->setText("c");
    leave(area->txtXlColCopy);
    EXPECT_EQ(area->txtXlColCopy->text(), "C");
    // A blank copies column becomes "0", meaning no copies column.
    area->txtXlColCopy->setText(" ");
    leave(area->txtXlColCopy);
    EXPECT_EQ(area->txtXlColCopy->text(), "0");
}

TEST_F(XlChooserTest, ListPreviewAndAccept)
{
    XlChooser::Defaults d;
    d.First_Column = 0;
    d.XlImpLines = 1;
    d.XlColumn[0] = 'E';
    area->Preset(d);

    ui.answer();
    // The path is not read when no worksheet is chosen.
    area->cmdViewFile_Click("unused");
    EXPECT_EQ(lastBox(), "You must select a work sheet to import first.");
    EXPECT_FALSE(area->FrameView->isVisible());
    ui.answer();
    EXPECT_FALSE(area->checkForAccept("unused", fileList));
    EXPECT_EQ(lastBox(), "You must choose a worksheet to import.");
    // Without a worksheet, the focus goes to the control given to checkForAccept.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileList->hasFocus(); }));

    // Three worksheets; the first is 100 rows of 4 columns (last non-blank column D).
    QStringList rows;
    for (int r = 1; r <= 100; ++r)
        rows << QString("a%1|b|c|d").arg(r);
    const QString path = book({rows, {"x"}, {"y"}});
    area->ListWorkSheets(path);
    ASSERT_EQ(area->lstWorkSheet->count(), 3);
    EXPECT_EQ(area->lblWorkSheet->text(), "Sheet1");

    area->cmdViewFile_Click(path);
    EXPECT_TRUE(area->FrameView->isVisible());
    // The preview shows at most 40 of the 100 rows, and columns up to the last non-blank one, D.
    EXPECT_EQ(area->MSFlexGridXl->rowCount(), 40);
    EXPECT_EQ(area->MSFlexGridXl->columnCount(), 4);
    EXPECT_EQ(area->MSFlexGridXl->horizontalHeaderItem(3)->text(), "D");
    EXPECT_EQ(area->MSFlexGridXl->item(39, 0)->text(), "a40");
    area->cmdDone->click();
    EXPECT_FALSE(area->FrameView->isVisible());

    // No copies column: box 1 beyond LastCol is refused and takes the focus.
    ui.answer();
    // Box 1 still holds E from the defaults, one column past D.
    EXPECT_FALSE(area->checkForAccept(path, fileList));
    EXPECT_EQ(lastBox(), "You have entered an improper Columns 1 to import.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->txtImpColmn[0]->hasFocus(); }));

    // A copies column beyond LastCol is refused with the focus on the copies box.
    area->txtImpColmn[0]->setText("A");
    area->txtXlColCopy->setText("E");
    ui.answer();
    EXPECT_FALSE(area->checkForAccept(path, fileList));
    EXPECT_TRUE(lastBox().startsWith("You have entered an improper 'Columns for copies'"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->txtXlColCopy->hasFocus(); }));

    // Control-click on a selected worksheet deselects it but makes it the chosen one.
    area->txtXlColCopy->setText("D");
    const QRect third = area->lstWorkSheet->visualItemRect(area->lstWorkSheet->item(2));
    QTest::mouseClick(area->lstWorkSheet->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    const QRect first = area->lstWorkSheet->visualItemRect(area->lstWorkSheet->item(0));
    QTest::mouseClick(area->lstWorkSheet->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
    // The label names Sheet1, the worksheet last clicked, while the handover below sends only the
    // still-selected Sheet3.
    EXPECT_EQ(area->lblWorkSheet->text(), "Sheet1");
    ASSERT_TRUE(area->checkForAccept(path, fileList));
    const import::SpreadsheetHandOver h = area->handOver(path);
    EXPECT_EQ(h.sheets, QStringList{"Sheet3"});
    EXPECT_EQ(h.copies, "D");
    // First_Column 0 gives consecutive "0", and unused line slots are handed over as "@".
    EXPECT_EQ(h.consecutive, "0");
    EXPECT_EQ(h.lines, "1");
    EXPECT_EQ(h.lineSlots, (std::array<QString, 5>{"A", "@", "@", "@", "@"}));

    // A file that is no workbook: its message, an empty list, the chooser goes on.
    ui.answer();
    area->lstWorkSheet->clear();
    // An unreadable file gives its message and leaves the list empty without throwing.
    area->ListWorkSheets(writeFile(dir, "notes.xls", "plain text"));
    EXPECT_EQ(lastBox(), "This file is not a workbook the import can read");
    EXPECT_EQ(area->lstWorkSheet->count(), 0);
}

// A read that goes on shows a notice over the window until it ends; a short one shows none.
TEST_F(XlChooserTest, LongReadShowsANoticeOverTheWindow)
{
    auto notice = [this] { return window.findChild<QLabel *>("lblReading"); };
    {
        import::ReadingNotice reading(&window);
        const import::ReadProgress tick = reading.progress();
        // A single early tick is a short read and shows nothing.
        tick();
        EXPECT_EQ(notice(), nullptr);
        // Ticking for a while makes the notice appear.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            tick();
            return notice() != nullptr;
        }));
        EXPECT_TRUE(notice()->isVisible());
        EXPECT_TRUE(notice()->text().startsWith("Reading the workbook"));
    }
    // The notice goes away when the ReadingNotice is destroyed at the end of its scope.
    EXPECT_EQ(notice(), nullptr);
}

} // namespace
