/*
 * Drives the product maintenance window ProdMnt as an operator would, and checks what it shows and
 * what it stores. Each test makes a fresh program folder holding a database and the English
 * language file, then loads and activates the form. It gives fields focus before typing into them,
 * leaves them, clicks buttons or presses keys, while ScriptedUi answers queued message boxes and
 * records their texts in order. Stored rows are read back through a second Database connection on
 * the same file, which also plays another program changing rows at the same time. Measures typed
 * in inches or centimetres are stored as whole numbers of twips.
 */
#include "labelstock/ProdMnt.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/Schema.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace labelstock;
using common::vbCancel;
using common::vbOK;
using testing_support::ScriptedUi;
using testing_support::TestProgramFolder;

namespace {

// Tivara started in a program folder of its own.
struct Tivara {
    // With seedRows false the product table starts empty; the language file is copied so captions
    // can load, and AppDir points the form at the folder.
    explicit Tivara(bool seedRows = true)
    {
        f.makeDatabase(seedRows);
        f.copyShipped("Language.eng");
        st.AppDir = f.dir();
    }

    // Form_Load must succeed before the window is shown. The test waits until the window is
    // active, so the focus changes on which field checks run reach it.
    void start()
    {
        w = std::make_unique<ProdMnt>(st);
        ASSERT_TRUE(w->Form_Load());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    // Puts the focus in a field, as Tab or a click would, and types over its text.
    void type(QLineEdit *field, const QString &text)
    {
        // Focus comes first so that entering and later leaving the field runs its own handling.
        // setText sends no key events, so keyboard filtering is not exercised here.
        field->setFocus(Qt::TabFocusReason);
        field->setText(text);
    }
    void leaveTo(QWidget *next) { next->setFocus(Qt::TabFocusReason); }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    void retrieve(const QString &code)
    {
        type(w->txtProd, code);
        click(w->cmdret);
    }

    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto &b : ui.boxes)
            out << b.text;
        return out;
    }

    // A product row as another connection reads it.
    std::unique_ptr<common::db::Recordset> row(common::db::Database &db, int code)
    {
        // Seeks the code on the ProdIdx index; the caller checks NoMatch, because the recordset
        // may stand on no row.
        auto rs = db.OpenRecordset("tblProd");
        rs->setIndex("ProdIdx");
        rs->Seek("=", code);
        return rs;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    std::unique_ptr<ProdMnt> w;
};

// A widget counts as shown only when it would be visible along with its window and is also
// enabled.
bool shown(const QWidget *w) { return w->isVisibleTo(w->window()) && w->isEnabled(); }

} // namespace

TEST(ProdMntTest, StartsWithCaptionsFromTheLanguageFileAndMakesNoFile)
{
    // A new window has 0 in the type field, no list row selected and an empty mode word.
    Tivara t;
    t.start();
    EXPECT_EQ(t.w->windowTitle(), "Product File Maintenance");
    EXPECT_EQ(t.w->cmdAccpt->text(), "&Insert");
    EXPECT_EQ(t.w->chkMet->text(), "Display in metric?");
    EXPECT_EQ(t.w->lblDisplay->text(), "Measures are in - INCHES");
    EXPECT_EQ(t.w->findChild<QLabel *>("lblRows")->text(), "No. of rows");
    EXPECT_EQ(t.w->txttype->text(), "0");
    EXPECT_EQ(t.w->lstType->currentRow(), -1);
    EXPECT_EQ(t.w->modeWord(), "");
    EXPECT_EQ(QDir(t.f.dir()).entryList({"Language.*"}, QDir::Files), QStringList{"Language.eng"})
        << "the missing Language.us is not made";
}

TEST(ProdMntTest, MissingDatabaseIsReportedAndEndsTheProgram)
{
    // No database is made in this folder, so Form_Load fails; the single OK answer goes to the
    // error box, whose text starts with the error number.
    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st(ui);
    st.AppDir = f.dir();
    ProdMnt w(st);
    ui.answer(vbOK);
    EXPECT_FALSE(w.Form_Load());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 3024 = ")) << ui.boxes[0].text.toStdString();
}

TEST(ProdMntTest, BrowsesInCodeOrder)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    // Browsing follows product codes: First gives 5, Next gives 10, and Last gives 123.
    t.click(w.cmdFrst);
    EXPECT_EQ(w.txtProd->text(), "5");
    EXPECT_EQ(w.modeWord(), "Edit");
    t.click(w.cmdNxt);
    EXPECT_EQ(w.txtProd->text(), "10");
    EXPECT_EQ(w.txtDesc1->text(), "WMK-D1003-1");
    t.click(w.cmdPrev);
    EXPECT_EQ(w.txtProd->text(), "5");

    // Past the first: nothing shown, the mode word blanked, so Update refuses.
    t.click(w.cmdPrev);
    EXPECT_EQ(w.txtProd->text(), "5");
    EXPECT_EQ(w.modeWord(), "");
    t.ui.answer(vbOK);
    t.click(w.cmdUpdte);
    EXPECT_EQ(t.boxTexts(), QStringList{"Either this Product does not exist OR you have not properly RETRIEVED the Product"});
    t.click(w.cmdNxt);
    EXPECT_EQ(w.txtProd->text(), "10") << "the table still stands on the first row";

    t.click(w.cmdLst);
    EXPECT_EQ(w.txtProd->text(), "123");
    EXPECT_EQ(w.modeWord(), "Edit");
    // Next past the last row keeps 123 shown and clears the mode word; Prev then steps back to 83.
    t.click(w.cmdNxt);
    EXPECT_EQ(w.txtProd->text(), "123");
    EXPECT_EQ(w.modeWord(), "");
    t.click(w.cmdPrev);
    EXPECT_EQ(w.txtProd->text(), "83");
}

TEST(ProdMntTest, BrowsingAnEmptyTableSaysSo)
{
    Tivara t(false);
    t.start();
    // Two OK answers are queued for the two empty-table boxes; Next and Prev afterwards leave the
    // code field empty.
    t.ui.answer(vbOK).answer(vbOK);
    t.click(t.w->cmdFrst);
    t.click(t.w->cmdLst);
    EXPECT_EQ(t.boxTexts(), (QStringList{"Product file is empty", "Product file is empty"}));
    EXPECT_TRUE(t.w->txtProd->hasFocus());
    t.click(t.w->cmdNxt);
    t.click(t.w->cmdPrev);
    EXPECT_EQ(t.w->txtProd->text(), "");
}

TEST(ProdMntTest, RetrieveFindsTheCodeAndRefusesUnknownOnes)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    // The code is read as a number, so 068 finds and shows 68; widths show four decimals.
    t.retrieve("068");
    EXPECT_EQ(w.txtProd->text(), "68");
    EXPECT_EQ(w.txtWidth->text(), "1.5000");
    EXPECT_EQ(w.lstType->currentItem()->text(), " 5 - Thermal Transfer");

    t.ui.answer(vbOK).answer(vbOK);
    // An unknown code and a blank one get different boxes, and both put the focus back in the code
    // field.
    t.retrieve("999");
    t.retrieve("   ");
    EXPECT_EQ(t.boxTexts(), (QStringList{"Product code not on file", "Invalid Product code"}));
    EXPECT_TRUE(w.txtProd->hasFocus());
    EXPECT_EQ(w.txtDesc1->text(), "WMK-T1507-1") << "the fields keep what they showed";
}

TEST(ProdMntTest, ProductCodeTakesDigitsOnlyFromTheKeyboard)
{
    Tivara t;
    t.start();
    t.w->txtProd->setFocus();
    // Letters, '-' and '.' are dropped: "1a-2.b" leaves 12, Backspace makes it 1, and "34" gives
    // 134.
    QTest::keyClicks(t.w->txtProd, "1a-2.b");
    QTest::keyClick(t.w->txtProd, Qt::Key_Backspace);
    QTest::keyClicks(t.w->txtProd, "34");
    EXPECT_EQ(t.w->txtProd->text(), "134");
}

TEST(ProdMntTest, InsertedProductIsFoundThroughAnotherConnection)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    common::db::Database pelk;
    pelk.Open(t.f.databasePath()); // the main program, open at the same time

    t.type(w.txtProd, "200");
    t.type(w.txtDesc1, "NEW-1");
    t.type(w.txtDesc2, "1 x 0.5 in");
    // By now the code field has been left holding a code not on file, and that sets the mode word
    // to AddNew.
    EXPECT_EQ(w.modeWord(), "AddNew");
    t.type(w.txtcols, "2");
    t.type(w.txtWidth, "1");
    // A comma is taken as the decimal sign too, and the value is shown back as 1.2500.
    t.type(w.txtHorz, "1,25");
    t.type(w.txtLen, "0.5");
    EXPECT_EQ(w.txtWidth->text(), "1.0000");
    EXPECT_EQ(w.txtHorz->text(), "1.2500");
    t.type(w.txtVert, "0.75");
    t.type(w.txtLft, "0.0625");
    t.click(w.cmdAccpt);

    // A successful Insert shows no box, clears the window and gives the code field focus.
    EXPECT_TRUE(t.ui.boxes.empty()) << t.boxTexts().join(" | ").toStdString();
    EXPECT_EQ(w.modeWord(), "");
    EXPECT_EQ(w.txtProd->text(), "");
    EXPECT_TRUE(w.txtProd->hasFocus());

    auto rs = t.row(pelk, 200);
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->value("Desc_1").toString().trimmed(), "NEW-1");
    EXPECT_TRUE(rs->value("Active").toBool());
    // Sizes are stored as twips less an allowance of 10, so 1 inch is 1440 − 10 = 1430 and 0.5
    // inch is 720 − 10 = 710. Repeats and margins are plain twips: 1.25 × 1440 = 1800, 0.75 × 1440
    // = 1080, and 0.0625 × 1440 = 90.
    EXPECT_EQ(rs->value("LabWdth").toInt(), 1430);
    EXPECT_EQ(rs->value("HorzRep").toInt(), 1800);
    EXPECT_EQ(rs->value("LabHt").toInt(), 710);
    EXPECT_EQ(rs->value("VertRep").toInt(), 1080);
    EXPECT_EQ(rs->value("LeftMarg").toInt(), 90);
    EXPECT_EQ(rs->value("labtype").toInt(), 0);
}

TEST(ProdMntTest, MetricEntryIsStoredAsTwips)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    t.retrieve("5");
    w.chkMet->click(); // shows the record again in centimetres
    EXPECT_EQ(w.lblDisplay->text(), "Measures are in - CENTIMETERS");
    EXPECT_EQ(w.txtWidth->text(), "2.5397");

    // Typing a new code over the product on show, then the rest of the fields, inserts a new
    // product measured in centimetres.
    t.type(w.txtProd, "201");
    t.type(w.txtDesc1, "METRIC-1");
    t.type(w.txtcols, "1");
    t.type(w.txtWidth, "1");
    t.type(w.txtLen, "2,5");
    t.type(w.txtVert, "2.5");
    t.type(w.txtLft, "0.5");
    t.click(w.cmdAccpt);
    EXPECT_TRUE(t.ui.boxes.empty()) << t.boxTexts().join(" | ").toStdString();

    common::db::Database db;
    db.Open(t.f.databasePath());
    auto rs = t.row(db, 201);
    ASSERT_FALSE(rs->NoMatch());
    // 1 cm is 1440 / 2.54 ≈ 567 twips, less 10 gives 557. 2.5 cm ≈ 1417, stored as 1407 for the
    // height and 1417 for the repeat. 0.5 cm ≈ 283. A single column stores no horizontal repeat.
    EXPECT_EQ(rs->value("LabWdth").toInt(), 557);
    EXPECT_EQ(rs->value("LabHt").toInt(), 1407);
    EXPECT_EQ(rs->value("VertRep").toInt(), 1417);
    EXPECT_EQ(rs->value("LeftMarg").toInt(), 283);
    EXPECT_EQ(rs->value("HorzRep").toInt(), 0);

    t.retrieve("201");
    EXPECT_EQ(w.txtLen->text(), "2.4991");
    w.chkMet->click();
    // Back in inches the width is 557 + 10 = 567 twips, and 567 / 1440 = 0.39375 is shown as
    // 0.3938.
    EXPECT_EQ(w.txtWidth->text(), "0.3938");
}

TEST(ProdMntTest, DuplicateCodeAndPartNumberAreRefused)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;

    // A code on file, not displayed: Insert refuses for want of "AddNew".
    t.type(w.txtProd, "5");
    // The Cancel answers the question asked when the code field is left with a code on file; the
    // focus then returns to that field, and the part number keeps its text.
    t.ui.answer(vbCancel);
    t.type(w.txtDesc1, "ANOTHER-1");
    t.leaveTo(w.txtDesc2);
    EXPECT_TRUE(w.txtProd->hasFocus());
    EXPECT_EQ(w.txtDesc1->text(), "ANOTHER-1");
    t.type(w.txtcols, "1");
    t.type(w.txtLen, "1");
    t.type(w.txtVert, "1");
    t.ui.answer(vbOK);
    t.click(w.cmdAccpt);
    EXPECT_EQ(t.boxTexts(), (QStringList{"Product Already Exist, do you wish to display",
                                         "This product already exists, can't add new record with the same product code"}));

    // A new code with a part number on file (in other letter case): the database refuses it.
    t.ui.boxes.clear();
    t.type(w.txtProd, "202");
    // This part number differs from one on file only in letter case and trailing spaces. After the
    // refusal the mode stays AddNew and the typed text stays, so the entry can be corrected and
    // tried again.
    t.type(w.txtDesc1, "wmk-t1005-1  ");
    t.leaveTo(w.txtDesc2);
    ASSERT_EQ(w.modeWord(), "AddNew");
    t.ui.answer(vbOK);
    t.click(w.cmdAccpt);
    EXPECT_EQ(t.boxTexts(), QStringList{"Error Inserting - Duplicate Prod. code or Part Number"});
    EXPECT_EQ(w.modeWord(), "AddNew");
    EXPECT_EQ(w.txtDesc1->text(), "wmk-t1005-1  ");

    // The code stored by the other program after the lookup: refused the same way.
    common::db::Database pelk;
    pelk.Open(t.f.databasePath());
    auto other = pelk.OpenRecordset("tblProd");
    // The other connection stores code 202 after the window's lookup, so only the database's own
    // duplicate check can refuse this Insert, and the other row stays as it was stored.
    other->AddNew();
    other->setValue("ProdCode", 202);
    other->setValue("Desc_1", "OTHER-202");
    other->Update();
    t.ui.boxes.clear();
    w.txtDesc1->setText("NEW-202");
    t.ui.answer(vbOK);
    t.click(w.cmdAccpt);
    EXPECT_EQ(t.boxTexts(), QStringList{"Error Inserting - Duplicate Prod. code or Part Number"});
    EXPECT_EQ(t.row(pelk, 202)->value("Desc_1").toString(), "OTHER-202");

    // Update to another product's part number leaves the stored row as it was.
    t.ui.boxes.clear();
    t.retrieve("10");
    // After the failed Update the mode stays Edit and row 10 is unchanged.
    w.txtDesc1->setText("WMK-T1005-1");
    t.ui.answer(vbOK);
    t.click(w.cmdUpdte);
    EXPECT_EQ(t.boxTexts(), QStringList{"Error in updating Product - Duplicate key or bad key"});
    EXPECT_EQ(w.modeWord(), "Edit");
    EXPECT_EQ(t.row(pelk, 10)->value("Desc_1").toString().trimmed(), "WMK-D1003-1");
}

TEST(ProdMntTest, UpdateRewritesTheShownRowAndKeepsTheActiveFlagOfTheOtherProgram)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    t.retrieve("80"); // laser
    common::db::Database pelk;
    pelk.Open(t.f.databasePath());
    // The other connection clears Active after the window has read the row, and the stored false
    // must still be there after the window's Update.
    auto other = t.row(pelk, 80);
    other->Edit();
    other->setValue("Active", false);
    other->Update();

    // A top margin of 0.5 inch is 720 twips, and the rows field is stored in LabsPage.
    t.type(w.txtTop, "0.5");
    t.type(w.txtRows, "12");
    t.click(w.cmdUpdte);
    EXPECT_TRUE(t.ui.boxes.empty()) << t.boxTexts().join(" | ").toStdString();
    EXPECT_EQ(w.modeWord(), "");
    auto rs = t.row(pelk, 80);
    EXPECT_EQ(rs->value("TopMarg").toInt(), 720);
    EXPECT_EQ(rs->value("LabsPage").toInt(), 12);
    EXPECT_FALSE(rs->value("Active").toBool());
}

TEST(ProdMntTest, ChecksBeforeAWriteCopyTheSizeIntoTheRepeat)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    t.type(w.txtProd, "203");
    t.type(w.txtDesc1, "TWO-UP");
    t.type(w.txtcols, "2");
    t.type(w.txtWidth, "1");
    t.type(w.txtLen, "0.5");
    t.type(w.txtVert, "0.5");
    // setText without focus puts 0 into the repeat field with no check on leaving it. With two
    // columns, the check before the write refuses it and copies the width, 1.0000, into the field,
    // so the second Insert passes with no further box.
    w.txtHorz->setText("0");
    t.ui.answer(vbOK);
    t.click(w.cmdAccpt);
    EXPECT_EQ(t.boxTexts(), QStringList{"You must have a horizontal repeat => Label Width"});
    EXPECT_EQ(w.txtHorz->text(), "1.0000");
    t.click(w.cmdAccpt);
    EXPECT_EQ(t.ui.boxes.size(), 1u) << "the second Insert passes";
}

TEST(ProdMntTest, LayoutFollowsTheStoredLabelType)
{
    struct Case {
        const char *code;
        bool rows, offset, tops, linetop;
    };
    // Each case starts a fresh window so no layout carries over; code 60 stores a type the list
    // lacks and is laid out like the dot matrix and thermal transfer cases.
    const std::vector<Case> cases{
        {"10", false, false, true, true}, // dot matrix
        {"20", true, true, false, false}, // dot matrix wide
        {"5", false, false, true, true},  // thermal transfer
        {"80", true, false, true, true},  // laser
        {"60", false, false, true, true}, // a type the list does not hold
    };
    for (const auto &c : cases) {
        Tivara t;
        t.start();
        ProdMnt &w = *t.w;
        t.retrieve(c.code);
        EXPECT_EQ(shown(w.txtRows) && shown(w.lblRows), c.rows) << c.code;
        EXPECT_EQ(shown(w.txtOffset) && shown(w.lblOffset), c.offset) << c.code;
        EXPECT_EQ(shown(w.txtTop) && shown(w.TxtTop1) && shown(w.lblTop), c.tops) << c.code;
        EXPECT_EQ(w.diagram().isElementVisible("linetop"), c.linetop) << c.code;
        EXPECT_FALSE(shown(w.txtLft1)) << "the dot-matrix margin is never shown";
    }
}

TEST(ProdMntTest, LeavingTheTypeFieldsAppliesTheirLayout)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    // "05" is shown back as 5 and selects its list row, and "x" becomes 0. A type not in the list
    // keeps its text and shows a box, but the focus still moves on.
    t.type(w.txttype, "05");
    t.leaveTo(w.txtForm);
    EXPECT_EQ(w.lstType->currentItem()->text(), " 5 - Thermal Transfer");
    EXPECT_EQ(w.txttype->text(), "5");
    EXPECT_TRUE(shown(w.txtRows) && shown(w.txtTop) && shown(w.lblTop1));
    EXPECT_FALSE(w.lblOffset->isVisibleTo(&w));

    t.type(w.txttype, "x");
    t.leaveTo(w.txtForm);
    EXPECT_EQ(w.txttype->text(), "0");
    EXPECT_FALSE(shown(w.txtRows));

    t.ui.answer(vbOK);
    t.type(w.txttype, "6");
    t.leaveTo(w.txtForm);
    EXPECT_EQ(t.boxTexts(), QStringList{"Label type does not exist"});
    EXPECT_EQ(w.txttype->text(), "6");
    EXPECT_TRUE(w.txtForm->hasFocus());

    // The list: type 1 shows the wide-type fields and hides the top-margin captions.
    w.lstType->setFocus(Qt::TabFocusReason);
    // Choosing list row 1 and then leaving the list writes 1 into the type field and lays the
    // window out for that type.
    w.lstType->setCurrentRow(1);
    t.leaveTo(w.txtForm);
    EXPECT_EQ(w.txttype->text(), "1");
    EXPECT_TRUE(shown(w.txtOffset) && shown(w.lblOffset) && shown(w.txtRows));
    EXPECT_FALSE(w.lblTop->isVisibleTo(&w));
}

TEST(ProdMntTest, LengthFieldsCheckTheirEntryAndShowTheirMeasure)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    // Entering a length field puts its help text in lbltask and shows its measure lines and label
    // on the diagram.
    t.type(w.txtWidth, "");
    EXPECT_EQ(w.lbltask->text(), "The width a label in inches - up to 4 decimal places");
    EXPECT_TRUE(w.diagram().isElementVisible("Linea(3)"));
    EXPECT_TRUE(w.diagram().isElementVisible("lblA"));
    // A value above 15 is refused: the box shows, the focus comes back and the text is kept.
    w.txtWidth->setText("20");
    t.ui.answer(vbOK);
    t.leaveTo(w.txtLen);
    EXPECT_EQ(t.boxTexts(), QStringList{"Value can not exceed 15"});
    EXPECT_TRUE(w.txtWidth->hasFocus());
    EXPECT_EQ(w.txtWidth->text(), "20");
    EXPECT_TRUE(w.diagram().isElementVisible("lblA")) << "back in the field, its measure shows again";

    // A comma entry is accepted and rewritten with four decimals; the width's measure label hides
    // and another diagram line shows.
    w.txtWidth->setText("1,5");
    t.leaveTo(w.txtLen);
    EXPECT_EQ(w.txtWidth->text(), "1.5000");
    EXPECT_FALSE(w.diagram().isElementVisible("lblA"));
    EXPECT_TRUE(w.diagram().isElementVisible("linec(3)"));

    // After switching to centimetres, the help text names the new unit.
    w.chkMet->click();
    t.leaveTo(w.txtVert);
    t.type(w.txtLen, "");
    EXPECT_EQ(w.lbltask->text(), "The Length a label in centimeters - up to 4 decimal places");

    // Columns: 2.5 refused, 1 turns the horizontal repeat off.
    t.ui.boxes.clear();
    t.ui.answer(vbOK);
    // Columns must be a whole number; a single column sets the horizontal repeat to 0 and disables
    // that field.
    t.type(w.txtcols, "2.5");
    t.leaveTo(w.txtWidth);
    EXPECT_EQ(t.boxTexts(), QStringList{"columns must be a whole number"});
    EXPECT_TRUE(w.txtcols->hasFocus());
    w.txtcols->setText("1");
    t.leaveTo(w.txtWidth);
    EXPECT_EQ(w.txtHorz->text(), "0");
    EXPECT_FALSE(w.txtHorz->isEnabled());
}

TEST(ProdMntTest, DeleteAsksFirst)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    common::db::Database pelk;
    pelk.Open(t.f.databasePath());

    t.retrieve("5");
    // Delete asks with OK and Cancel buttons; Cancel clears the window but keeps the row.
    t.ui.answer(vbCancel);
    t.click(w.cmdDelete);
    EXPECT_EQ(t.boxTexts(), QStringList{"Are you sure you wish to delete this product"});
    EXPECT_EQ(t.ui.boxes[0].buttons, common::MsgButtons::OKCancel);
    EXPECT_EQ(w.txtProd->text(), "") << "Cancel clears the window";
    EXPECT_FALSE(t.row(pelk, 5)->NoMatch());

    t.ui.boxes.clear();
    // With nothing retrieved after the Cancel, an OK to the question is followed by a refusal.
    t.ui.answer(vbOK).answer(vbOK);
    t.click(w.cmdDelete);
    EXPECT_EQ(t.boxTexts(), (QStringList{"Are you sure you wish to delete this product", "Can't delete"}));

    t.ui.boxes.clear();
    t.retrieve("5");
    // Once confirmed, the row is gone as the other connection sees it, and the mode word is empty.
    t.ui.answer(vbOK).answer(vbOK);
    t.click(w.cmdDelete);
    EXPECT_EQ(t.boxTexts(), (QStringList{"Are you sure you wish to delete this product", "Product code delete"}));
    EXPECT_TRUE(t.row(pelk, 5)->NoMatch());
    EXPECT_EQ(w.modeWord(), "");
    t.click(w.cmdNxt);
    EXPECT_EQ(w.txtProd->text(), "10") << "Next goes on from the deleted row";
}

TEST(ProdMntTest, AccessKeyLeavesTheFieldBeforeItsCommandRuns)
{
    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    t.type(w.txtProd, "204");
    t.type(w.txtcols, "1");
    t.type(w.txtLen, "1");
    t.type(w.txtVert, "1");
    t.type(w.txtDesc1, "KEYS-1");
    QTest::keyClick(w.txtDesc1, Qt::Key_I, Qt::AltModifier);
    common::db::Database db;
    db.Open(t.f.databasePath());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.row(db, 204)->NoMatch(); }, 2000))
        << "leaving the part number made the mode word AddNew, so Insert wrote the row";
    EXPECT_TRUE(t.ui.boxes.empty()) << t.boxTexts().join(" | ").toStdString();
}

namespace {

// Every column of every product as another connection reads them, one "column=value" each.
QList<QStringList> allProducts(const QString &databasePath)
{
    common::db::Database db;
    db.Open(databasePath);
    auto rs = db.OpenRecordset("tblProd");
    rs->setIndex("ProdIdx");
    const auto &columns = common::db::findTable("tblProd")->columns;
    QList<QStringList> rows;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = rs->value(i);
            row << columns[i].name + "=" + (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << row;
    }
    return rows;
}

} // namespace

TEST(ProdMntTest, UpdateWithoutChangesStoresEveryProductAsItWas)
{
    // Runs once in inches and once in centimetres, each time in a fresh folder.
    for (const bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "centimetres" : "inches");
        Tivara t;
        t.start();
        ProdMnt &w = *t.w;
        const QList<QStringList> before = allProducts(t.f.databasePath());
        ASSERT_GT(before.size(), 10);
        w.chkMet->setChecked(metric);
        // Each product is retrieved by its first column's value and updated without changes. Every
        // column must then equal what was stored before, so showing a measure and reading it back
        // gives the same whole number in either unit.
        for (const QStringList &row : before) {
            t.retrieve(row[0].section('=', 1));
            ASSERT_EQ(w.modeWord(), "Edit") << row[0].toStdString();
            t.click(w.cmdUpdte);
            ASSERT_TRUE(t.ui.boxes.empty()) << row[0].toStdString() << ": "
                                            << t.boxTexts().join(" | ").toStdString();
        }
        const QList<QStringList> after = allProducts(t.f.databasePath());
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i].join(' ').toStdString(), before[i].join(' ').toStdString());

        // A measure the operator types still follows the entry rule.
        t.retrieve("68");
        // Typed values are rounded to whole twips: 0.5001 × 1440 = 720.1 gives 720, and 1.0005 cm
        // ≈ 567.2 gives 567.
        t.type(w.txtTop, metric ? "1.0005" : "0.5001");
        t.click(w.cmdUpdte);
        EXPECT_TRUE(t.ui.boxes.empty()) << t.boxTexts().join(" | ").toStdString();
        common::db::Database db;
        db.Open(t.f.databasePath());
        EXPECT_EQ(t.row(db, 68)->value("TopMarg").toInt(), metric ? 567 : 720);
    }
}

TEST(ProdMntTest, CommaLocaleShowsAndTakesTheSameNumbers)
{
    // The German locale uses a comma as its decimal sign. Restore puts the old default back when
    // the test ends, also when a failed ASSERT returns early.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Restore {
        QLocale l;
        ~Restore() { QLocale::setDefault(l); }
    } restore{saved};

    Tivara t;
    t.start();
    ProdMnt &w = *t.w;
    // A label shorter than one inch.
    {
        common::db::Database db;
        db.Open(t.f.databasePath());
        auto rs = t.row(db, 68);
        rs->Edit();
        // The stored height is set so the window shows exactly 0,5000, and an Update without
        // changes must then pass with no box.
        rs->setValue("LabHt", 720 - kSizeAllowance);
        rs->Update();
    }
    t.retrieve("68");
    ASSERT_EQ(w.txtLen->text(), "0,5000");
    t.click(w.cmdUpdte);
    EXPECT_TRUE(t.ui.boxes.empty()) << t.boxTexts().join(" | ").toStdString();

    t.retrieve("68");
    // "0,75" is shown back as 0,7500 and stored as 0.75 × 1440 = 1080 less the allowance.
    t.type(w.txtLen, "0,75");
    t.leaveTo(w.txtVert);
    EXPECT_EQ(w.txtLen->text(), "0,7500");
    t.click(w.cmdUpdte);
    EXPECT_TRUE(t.ui.boxes.empty()) << t.boxTexts().join(" | ").toStdString();
    common::db::Database db;
    db.Open(t.f.databasePath());
    EXPECT_EQ(t.row(db, 68)->value("LabHt").toInt(), 1080 - kSizeAllowance);
}
