/*
 * Each test opens the frmDeflt window by name, changes its boxes, lists and tabs as an operator
 * would, and then reads back the settings row, the printer row or the message table the window
 * leaves behind. A QPointer on the window turns null only once the window object is deleted, and
 * that happens after the click returns, so each close is awaited with QTest::qWaitFor. A test that
 * expects a box calls ui.answer() before the step that raises it. The tests cover built-in values
 * on an empty table, round trips of every column, field checks on leaving and on Accept, printer
 * slots, language files, and failures that must leave the database as it was.
 */
#include "DefaultsFixture.h"

#include "common/Errors.h"
#include "defaults/frmDeflt.h"
#include "sets/FolderPicker.h"
#include "shell/Startup.h"
#include "support/FileFaultScope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using defaults::frmDeflt;
using defaults_testing::DefaultsFixture;

namespace {

class DefaultsWindowTest : public DefaultsFixture {
protected:
    // Tests that expect the window to close hold this pointer in a QPointer, because a plain
    // pointer would dangle once the window is deleted.
    frmDeflt *openEditor() { return open<frmDeflt>("frmDeflt"); }

    // Leaves a box for another, as the operator's Tab would.
    static void leave(QWidget *to) { to->setFocus(Qt::TabFocusReason); }

    // A row whose every column holds a value other than its built-in one.
    QList<QPair<QString, QVariant>> fullRow()
    {
        // Each path is padded with blanks to 250 characters, the width paths are stored at, so
        // reading the row and writing it back compares equal; an unpadded value would differ from
        // what Accept writes.
        const QString imp = QString("/tmp/csv").leftJustified(250);
        // DelimitsLine 0 differs from the built-in value, because an empty table makes Accept
        // store 1. XlColumn4 and XlColumn5 are left at 0.
        return {{"DataDir", "/data/elsewhere"}, {"DimpPth", imp}, {"DexpPth", QString("/tmp/xl").leftJustified(250)},
                {"Dfont", "Arial"}, {"DPoint", 12.0}, {"DProd", 10}, {"DJust", 1}, {"DBold", 1}, {"DLands", 1},
                {"DDblSd", 1}, {"DOddEvn", 1}, {"DVarCop", 1}, {"DMirr", "|"}, {"PrtOvly", 1}, {"OvlPer", 7},
                {"DtMark", 1}, {"DLang", "eng"}, {"DLabel", "/opt/label"}, {"Dwinver", 1}, {"AlphaNum", true},
                {"DftSort", 1}, {"Display", 2}, {"DvJust", 2}, {"DftMetric", 1}, {"DSpare1", "one"},
                {"DSpare2", "two"}, {"DSpare3", "three"}, {"DSpare4", "four"}, {"DSpare5", "five"}, {"DZero", 1},
                {"DDfltFont", 1}, {"DBlank", 1}, {"Dunder", 1}, {"DmirDbl", 1}, {"DTop", -200}, {"DLeft", 15},
                {"DAuto", 2}, {"BackWardPrint", true}, {"Side_Side", 1}, {"DSerNum", "#"}, {"DSerAlpha", "@"},
                {"FillPrint", 1}, {"UseGraphics", 1}, {"OpenImport", 1}, {"ImportLines", 4}, {"DelimitsLine", 0},
                {"UseLstColmn", 1}, {"OverwriteFile", 1}, {"XlCopies", 66}, {"XlExcludeRows", 3},
                {"XlColumn1", 67}, {"XlColumn2", 68}, {"XlColumn3", 69}, {"XlColumn4", 0}, {"XlColumn5", 0},
                {"XlImpLines", 3}, {"First_Column", 1}};
    }

    static QVariant column(const QVariantList &row, const char *name)
    {
        // Looks the column up by name in the table description, so the tests do not depend on
        // column order; QList::value returns an invalid QVariant for an index outside the row
        // instead of failing.
        return row.value(common::db::findTable("tblDeflt")->columnIndex(name));
    }
};

} // namespace

TEST_F(DefaultsWindowTest, WithoutSettingsRowTheBuiltInsShowAndAcceptAddsTheRow)
{
    // With no settings row in the table, every value the window shows below is a built-in one.
    ASSERT_TRUE(settingsRow().isEmpty());
    QPointer<frmDeflt> w = openEditor();
    EXPECT_EQ(w->windowTitle(), "System Defaults Maintenance");
    EXPECT_EQ(w->lblFont->text(), "Arial");
    EXPECT_EQ(w->txtProd->text(), "68");
    EXPECT_EQ(w->lblPoint->text(), "10");
    EXPECT_TRUE(w->OptJust[2]->isChecked()) << "Center";
    EXPECT_TRUE(w->opttherm[0]->isChecked()) << "Top";
    EXPECT_EQ(w->txtMir->text(), "/");
    EXPECT_EQ(w->txtSerNum->text(), "$");
    EXPECT_EQ(w->txtSerAlpha->text(), "!");
    EXPECT_TRUE(w->Optmet[0]->isChecked()) << "Imperial";
    EXPECT_TRUE(w->OptAuto[0]->isChecked()) << "Main Menu";
    EXPECT_EQ(w->txtTop->text(), "0");
    EXPECT_EQ(w->txtLeft->text(), "0");
    EXPECT_EQ(w->lblLang->text(), "eng");
    EXPECT_EQ(w->txtImpLines->text(), "1");
    EXPECT_TRUE(w->OptDelimits[0]->isChecked()) << "Lines";
    // Boxes 0, 1 and 7 show 0. The line boxes 2 to 6 stay hidden, since the spreadsheet test shows
    // that only a line count in box 7 reveals them.
    for (int i : {0, 1, 7})
        EXPECT_EQ(w->txtXlDflt[i]->text(), "0") << i;
    for (int i = 2; i <= 6; ++i)
        EXPECT_TRUE(w->txtXlDflt[i]->isHidden()) << i;
    EXPECT_EQ(w->lblDspl[0]->text(), "");
    EXPECT_EQ(w->lblDspl[1]->text(), "");
    for (QCheckBox *box : w->findChildren<QCheckBox *>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // The product combo starts on the entry for the built-in product 68; its text begins with the
    // product name and ends with = 68.
    EXPECT_TRUE(w->comProd->currentText().startsWith("WMK-T1507-1 - "));
    EXPECT_TRUE(w->comProd->currentText().endsWith("= 68"));

    // Accept with nothing changed must still write a row and raise no box.
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_TRUE(ui.boxes.empty());
    const QVariantList r = settingsRow();
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(column(r, "DRecNo").toInt(), 1);
    EXPECT_EQ(column(r, "DLang").toString(), "eng");
    EXPECT_EQ(column(r, "Dfont").toString(), "Arial");
    EXPECT_EQ(column(r, "DProd").toInt(), 68);
    EXPECT_EQ(column(r, "DPoint").toFloat(), 10.0f);
    EXPECT_EQ(column(r, "DJust").toInt(), 2);
    EXPECT_EQ(column(r, "DelimitsLine").toInt(), 1);
    // An empty import path is stored as 250 blanks, not as an empty string.
    EXPECT_EQ(column(r, "DimpPth").toString(), QString(250, ' '));
    EXPECT_TRUE(column(r, "DataDir").isNull()) << "a column nobody writes stays empty";
    // The language did not change, so ReloadCaptions stays 0; the language test shows -1 after a
    // change.
    EXPECT_EQ(st.ReloadCaptions, 0);

    // The next start reads that row and finds its message table.
    common::db::Database d;
    d.Open(folder.databasePath());
    auto rs = common::db::OpenSettingsRow(d);
    // resolveSettings takes the language code from the stored row, and the message table opened
    // from it must give message 381 as the window's own title.
    const shell::StartupSettings next = shell::resolveSettings(folder.dir(), *rs);
    testing_support::ScriptedUi otherUi;
    common::AppState later(otherUi);
    later.AppDir = folder.dir();
    common::OpenLanguageFile(later, next.languageCode);
    EXPECT_EQ(common::LangMsg(later, 381), "System Defaults Maintenance");
}

TEST_F(DefaultsWindowTest, LoadAndAcceptKeepEveryColumn)
{
    folder.writeSettings(fullRow());
    // Kept so the row can be compared column by column after an Accept that changed nothing.
    const QVariantList before = settingsRow();
    QPointer<frmDeflt> w = openEditor();
    // The import path is shown without its padding blanks.
    EXPECT_EQ(w->lblDspl[0]->text(), "/tmp/csv");
    EXPECT_EQ(w->txtXlDflt[0]->text(), "B");
    EXPECT_EQ(w->txtXlDflt[2]->text(), "C");
    EXPECT_TRUE(w->OptDelimits[1]->isChecked()) << "0 shows Marker";
    EXPECT_TRUE(w->chkBackward->isChecked());
    EXPECT_TRUE(w->txtXlDflt[2]->isHidden()) << "consecutive columns hide the line boxes";
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    const QVariantList after = settingsRow();
    ASSERT_EQ(after.size(), before.size());
    // Each failure names its column, so a column the window loses on a round trip is easy to spot.
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << common::db::findTable("tblDeflt")->columns[i].name.toStdString();

    // Long paths are cut, an empty mirror stores one blank, and only the lines asked for keep
    // their columns.
    w = openEditor();
    // 300 characters are set so the cut to 250 shows in the stored value.
    w->lblDspl[0]->setText(QString(300, 'p'));
    w->txtMir->clear();
    // The loaded row has consecutive columns on, so this click turns them off and brings the line
    // boxes back.
    w->chkConsecutive->click();
    w->txtXlDflt[7]->setText("2");
    w->txtXlDflt[2]->setText("C");
    w->txtXlDflt[3]->setText("");
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    const QVariantList cut = settingsRow();
    EXPECT_EQ(column(cut, "DimpPth").toString(), QString(250, 'p'));
    EXPECT_EQ(column(cut, "DMirr").toString(), " ");
    // Two lines are asked for. XlColumn1 keeps 67, since box 2 is given back the C it showed for
    // it. Box 3 is left empty and stores 0, and the columns for lines three to five are cleared,
    // although the row held 69 for the third.
    QList<int> xl;
    for (const char *c : {"XlColumn1", "XlColumn2", "XlColumn3", "XlColumn4", "XlColumn5", "XlImpLines"})
        xl << column(cut, c).toInt();
    EXPECT_EQ(xl, (QList<int>{67, 0, 0, 0, 0, 2}));
}

TEST_F(DefaultsWindowTest, ANewLanguageReopensTheMessageTable)
{
    // Only Language.us gets a message; the other three files are created empty to test which names
    // the list offers.
    folder.writeLanguage("Language.us", {{381, "US Defaults"}});
    for (const char *other : {"Language.x", "Language.abcd", "Language.fr"}) {
        QFile f(folder.path(other));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QPointer<frmDeflt> w = openEditor();
    QStringList offered;
    for (int i = 0; i < w->filLang->count(); ++i)
        offered << w->filLang->item(i)->text();
    // Language.x and Language.abcd are left out, while eng, fr and us show in name order.
    EXPECT_EQ(offered, (QStringList{"Language.eng", "Language.fr", "Language.us"}));
    EXPECT_EQ(w->filLang->currentItem()->text(), "Language.eng");

    // Choosing a row shows the code after the dot at once, before Accept.
    w->filLang->setCurrentRow(2);
    EXPECT_EQ(w->lblLang->text(), "us");
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    // A changed language sets ReloadCaptions to -1 and opens the new table, so message 381 now
    // reads US Defaults.
    EXPECT_EQ(st.ReloadCaptions, -1);
    EXPECT_EQ(common::LangMsg(st, 381), "US Defaults");
    // The code is stored padded with a blank to three characters.
    EXPECT_EQ(column(settingsRow(), "DLang").toString(), "us ");

    // Unchanged: the open table stays.
    const QString openPath = st.Lang.path();
    w = openEditor();
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(st.ReloadCaptions, 0);
    EXPECT_EQ(st.Lang.path(), openPath);

    // A file removed after it was chosen is not opened.
    w = openEditor();
    w->filLang->setCurrentRow(1);
    EXPECT_EQ(w->lblLang->text(), "fr");
    // The file is removed after it was chosen, so the failure comes only when Accept tries to open
    // it.
    ASSERT_TRUE(QFile::remove(folder.path("Language.fr")));
    ui.answer();
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The error box is the only box. The open table, ReloadCaptions and the stored code all stay
    // as they were, and the window still closes.
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 53 = ")) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(st.Lang.path(), openPath);
    EXPECT_EQ(st.ReloadCaptions, 0);
    EXPECT_EQ(column(settingsRow(), "DLang").toString(), "us ");
}

TEST_F(DefaultsWindowTest, SpreadsheetBoxesOnTheTab)
{
    frmDeflt *w = openEditor();
    // Opening the spreadsheet tab gives the top margin box the focus.
    w->SSTab1->setCurrentIndex(2);
    EXPECT_TRUE(w->txtTop->hasFocus());

    auto &xl = w->txtXlDflt;
    xl[7]->setFocus();
    // Box 7 holds the number of import lines. Leaving it with 3 fills line boxes 2 to 4 with A, B
    // and C and shows them, while box 5 stays hidden.
    xl[7]->setText("3");
    leave(xl[1]);
    EXPECT_EQ((QStringList{xl[2]->text(), xl[3]->text(), xl[4]->text()}), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(xl[4]->isHidden());
    EXPECT_TRUE(xl[5]->isHidden());

    // 15 is outside 1 to 10, so leaving the box resets it to 1 and raises the first of three
    // boxes.
    xl[1]->setText("15");
    ui.answer();
    leave(xl[3]);
    EXPECT_EQ(xl[1]->text(), "1");
    // An empty line column is filled with A and raises no box, so the message list below has no
    // entry for it.
    xl[3]->setText("");
    leave(xl[0]);
    EXPECT_EQ(xl[3]->text(), "A") << "an empty line column becomes A without a word";
    // ab is refused with the A-to-Z box and replaced by A.
    xl[0]->setText("ab");
    ui.answer();
    leave(xl[7]);
    EXPECT_EQ(xl[0]->text(), "A");
    // 7 lines exceed the maximum of 5. The count drops to 5 and line box 6 opens holding E, the
    // fifth in the A, B, C run.
    xl[7]->setText("7");
    ui.answer();
    leave(w->txtImpLines);
    EXPECT_EQ(xl[7]->text(), "5");
    EXPECT_EQ(xl[6]->text(), "E");
    EXPECT_FALSE(xl[6]->isHidden());
    // 0 import lines is raised to 1 with no box, which is why only three messages are expected.
    w->txtImpLines->setText("0");
    leave(w->txtTop);
    EXPECT_EQ(w->txtImpLines->text(), "1");

    std::vector<QString> messages;
    for (const auto &b : ui.boxes)
        messages.push_back(b.text);
    EXPECT_EQ(messages, (std::vector<QString>{"Must be between 1 and 10", "Must be between A and Z",
                                              "The Maximum number of lines to import is 5"}));

    // Consecutive columns hide the line count and line boxes but not box 0; turning them off again
    // brings back box 6 with the letter it held.
    w->chkConsecutive->click();
    EXPECT_TRUE(xl[7]->isHidden());
    EXPECT_TRUE(xl[2]->isHidden());
    EXPECT_FALSE(xl[0]->isHidden());
    w->chkConsecutive->click();
    EXPECT_FALSE(xl[6]->isHidden());
    EXPECT_EQ(xl[6]->text(), "E");
}

TEST_F(DefaultsWindowTest, MarginChecksComeBackAfterAPressThatSlidOffCancel)
{
    QPointer<frmDeflt> w = openEditor();
    w->SSTab1->setCurrentIndex(2);
    w->txtTop->setText("5000");
    // Pressing Cancel and releasing 20 pixels outside it is no click. The window must stay, and
    // its checks must still run when the top box is left.
    QTest::mousePress(w->cmdCancel, Qt::LeftButton);
    QTest::mouseRelease(w->cmdCancel, Qt::LeftButton, {}, QPoint(-20, -20));
    ASSERT_TRUE(w);
    ui.answer();
    leave(w->txtLeft);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Illegal Top Margin");
    // A refused margin keeps the focus in its box.
    EXPECT_TRUE(w->txtTop->hasFocus());

    // 12.9 is cut to 12 rather than rounded.
    w->txtTop->setText("12.9");
    leave(w->txtLeft);
    EXPECT_EQ(w->txtTop->text(), "12");

    // Cancel itself checks nothing, whatever the fields hold.
    w->txtLeft->setText("5000");
    QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(settingsRow().isEmpty());
}

TEST_F(DefaultsWindowTest, AcceptChecksEveryFieldAgainAndStoresNoRefusedValue)
{
    QPointer<frmDeflt> w = openEditor();
    w->SSTab1->setCurrentIndex(1);
    // 999 names no product, so Accept refuses it, keeps the window open and puts the focus back in
    // the product box.
    w->txtProd->setText("999");
    ui.answer();
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Product code not found");
    EXPECT_TRUE(w->txtProd->hasFocus());

    // A value put in without leaving its box is refused too.
    w->txtProd->setText("5");
    // Changing the tab moves the focus off the box, so 5 is checked and passes before abc is put
    // in its place.
    w->SSTab1->setCurrentIndex(0);
    w->txtProd->setText("abc");
    ui.answer();
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, "Product code not found");
    EXPECT_TRUE(w->txtProd->hasFocus());
    w->txtProd->setText("5");
    w->SSTab1->setCurrentIndex(0);
    // With the product valid, the margin is the next refusal. The window stays and no row has been
    // written yet.
    w->txtLeft->setText("1001");
    ui.answer();
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[2].text, "Illegal Left Margin");
    EXPECT_TRUE(w->txtLeft->hasFocus());
    EXPECT_TRUE(w);
    EXPECT_TRUE(settingsRow().isEmpty());

    // -2.5 passes and is stored as -3, together with product 5; the refusals before it left no
    // mark in the row.
    w->txtLeft->setText("-2.5");
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(column(settingsRow(), "DProd").toInt(), 5);
    EXPECT_EQ(column(settingsRow(), "DLeft").toInt(), -3);
}

TEST_F(DefaultsWindowTest, FontChoiceSetsThePointCode)
{
    frmDeflt *w = openEditor();
    w->SSTab1->setCurrentIndex(1);
    // Picks a font by its exact list text and makes it current, as the operator's choice would.
    auto choose = [&](const QString &font) {
        const auto items = w->Listfonts->findItems(font, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << font.toStdString();
        w->Listfonts->setCurrentItem(items.first());
    };
    // A printer font sets its own point code: 612 for Courier 10cpi and 624 for Courier 5cpi.
    choose("Courier 10cpi");
    EXPECT_EQ(w->lblFont->text(), "Courier 10cpi");
    EXPECT_EQ(w->lblPoint->text(), "612");
    EXPECT_TRUE(w->lstStyle->selectedItems().isEmpty()) << "600 to 699 are never listed";
    choose("Courier 5cpi");
    EXPECT_EQ(w->lblPoint->text(), "624");
    QString plain;
    // The first entry without cpi in its text is taken as a plain font.
    for (int i = 0; i < w->Listfonts->count() && plain.isEmpty(); ++i)
        if (!w->Listfonts->item(i)->text().contains("cpi"))
            plain = w->Listfonts->item(i)->text();
    ASSERT_FALSE(plain.isEmpty());
    choose(plain);
    // Going back to a plain font resets the point to 10 and raises no box.
    EXPECT_EQ(w->lblPoint->text(), "10") << "a printer code does not suit a plain font";
    EXPECT_TRUE(ui.boxes.empty());

    // The combo hands its product code over.
    for (int i = 0; i < w->comProd->count(); ++i) {
        if (w->comProd->itemText(i).endsWith("= 123")) {
            w->comProd->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, so the signal is sent by hand, as an
            // operator's choice would send it.
            emit w->comProd->activated(i);
        }
    }
    EXPECT_EQ(w->txtProd->text(), "123");
}

TEST_F(DefaultsWindowTest, PrinterSlots)
{
    // The fax queue is installed but, as the list below shows, not offered.
    printers->installed = {{"Fax One", "fax:"}, {"Office", "CUPS:"}, {"Zebra", "usb:"}};
    {
        common::db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblPrt");
        rs->setIndex("RecIndx");
        rs->Seek("=", 1);
        rs->NoMatch() ? rs->AddNew() : rs->Edit();
        // Blanks every slot first. Names go into odd columns 1 to 21 and codes of -1 into even
        // columns 2 to 20; for example n = 0 sets only column 1 and n = 10 sets columns 20 and 21.
        // Column 0, the key sought above, is left alone.
        for (int n = 0; n <= 10; ++n) {
            if (n)
                rs->setValue(2 * n, -1);
            rs->setValue(2 * n + 1, "");
        }
        // Slot 1 (columns 2 and 3) gets code 5 on a queue that is not installed, and slot 2
        // (columns 4 and 5) gets code 68 on Office; column 1 holds the default printer.
        rs->setValue(0, 1);
        rs->setValue(1, "Zebra");
        rs->setValue(2, 5);
        rs->setValue(3, "Gone"); // a queue that is away just now
        rs->setValue(4, 68);
        rs->setValue(5, "Office");
        rs->Update();
    }
    // A sentinel name that shows whether Accept reloads the slot tables.
    st.PrinterNames[5] = "untouched by a load";

    QPointer<frmDeflt> w = openEditor();
    EXPECT_EQ(st.printers().currentPrinter(), "Zebra") << "the default label printer is made current";
    EXPECT_EQ(st.WinPrinterIndex, 1) << "positions count the fax queue";
    QStringList listed;
    for (int i = 0; i < w->lstPrt->count(); ++i)
        listed << w->lstPrt->item(i)->text();
    // The fax queue is not listed; the last entry clears a slot.
    EXPECT_EQ(listed, (QStringList{"Office", "Zebra", "None: Remove"}));
    EXPECT_EQ(w->lblPrtDflt->text(), "Zebra");
    // Window row 0 is row slot 1. Its queue Gone is not installed, so the name shows empty while
    // its product, code 5, still shows.
    EXPECT_EQ(w->lblPrt[0]->text(), "");
    EXPECT_TRUE(w->lblDspProd[0]->text().startsWith("005 - WMK-T1005-1 - "));
    EXPECT_EQ(w->lblPrt[1]->text(), "Office");
    EXPECT_EQ(w->lblDspProd[1]->text(), "68 = WMK-T1507-1");

    w->SSTab1->setCurrentIndex(3);
    // No slot is current until one is chosen on the printer tab.
    EXPECT_EQ(w->CurSlot, -1);
    EXPECT_FALSE(w->lblchoice[0]->isHidden());
    QTest::mouseDClick(w->lblPrt[5], Qt::LeftButton);
    EXPECT_EQ(w->CurSlot, 2) << "climbs while the row above is incomplete";
    EXPECT_FALSE(w->lblchoice[3]->isHidden());
    EXPECT_TRUE(w->lblchoice[0]->isHidden());
    QTest::mouseDClick(w->lblchoice[3], Qt::LeftButton);
    EXPECT_EQ(w->CurSlot, 2) << "the next row waits for this one";

    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    QVariantList r = printerRow();
    EXPECT_EQ(r[1].toString(), "Zebra");
    EXPECT_EQ(r[2].toInt(), 5) << "an untouched slot of an absent queue stays";
    EXPECT_EQ(r[3].toString(), "Gone");
    EXPECT_EQ(r[4].toInt(), 68);
    EXPECT_EQ(r[5].toString(), "Office");
    EXPECT_EQ(st.PrinterNames[5], "untouched by a load") << "no change, no reload";

    // A product put into a row without a printer empties that row.
    w = openEditor();
    w->SSTab1->setCurrentIndex(3);
    QTest::mouseDClick(w->lblPrt[0], Qt::LeftButton);
    ASSERT_EQ(w->CurSlot, 0);
    dblClickItem(w->lstProd, 0);
    EXPECT_TRUE(w->lblDspProd[0]->text().startsWith(w->lstProd->item(0)->text()));
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    r = printerRow();
    // Slot 1 is now cleared to code -1 and an empty name, and slot 2 keeps 68.
    EXPECT_EQ(r[2].toInt(), -1);
    EXPECT_EQ(r[3].toString(), "");
    EXPECT_EQ(r[4].toInt(), 68);
    // The change makes Accept reload the slot tables. The sentinel in PrinterNames[5] is gone, and
    // index 2 holds slot 2's Office and 68, so these tables are indexed by row slot number.
    EXPECT_EQ(st.PrinterNames[5], "") << "a change reloads the slot table";
    EXPECT_EQ(st.PrinterNames[2], "Office");
    EXPECT_EQ(st.PrinterCodes[2], 68);
}

TEST_F(DefaultsWindowTest, ADatabaseFailureWritesNothingAndKeepsTheWindow)
{
    // DBold 0 in the stored row makes the later 1 a visible change.
    folder.writeSettings({{"DLang", "eng"}, {"DBold", 0}});
    const QVariantList before = settingsRow();
    QPointer<frmDeflt> w = openEditor();
    w->chkBold->setChecked(true);
    // The printer row refuses a name longer than its column, after the settings row was written.
    w->lblPrtDflt->setText(QString(70, 'x'));
    ui.answer();
    w->cmdAccept->click();
    // The printer row write fails, raising one error box, and the window stays open. The settings
    // row, written before that failure, must be back as it was.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 3163 = ")) << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(w);
    EXPECT_EQ(settingsRow(), before);

    // A name that fits lets the same Accept go through and store the bold choice.
    w->lblPrtDflt->setText("Office");
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(column(settingsRow(), "DBold").toInt(), 1);
}

TEST_F(DefaultsWindowTest, AFontsListThatCannotBeReadIsOneBoxNamingItAndOpensNothing)
{
    int reads = 0;
    testing_support::FileFaultScope faults([&](common::FileStep step, const QString &path) {
        // Past a thousand they go through, so that a reader that keeps trying ends all the same.
        if (step == common::FileStep::Read && path == folder.path(platform::kResidentFontsFile) && ++reads <= 1000)
            throw common::PelkError(common::ErrDeviceIO);
    });
    ui.answer();
    // The window is not shown when its fonts list cannot be read.
    EXPECT_FALSE(st.windows.show(st, "frmDeflt"));
    EXPECT_EQ(reads, 1) << "a failed read is no end of the file, nor one to try again";
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The one box names the file and the system's reason.
    EXPECT_EQ(ui.boxes[0].text, "Error 57 = PrinterFonts.txt could not be read: Input/output error");
}

TEST_F(DefaultsWindowTest, ClickingTheMainWindowClosesWithoutWriting)
{
    QWidget main;
    main.setWindowTitle("main");
    main.show();
    QPointer<frmDeflt> w = openEditor();
    w->chkBold->setChecked(true);
    // Activating another window closes the editor as a cancel would: nothing is written, and
    // Office, the printer current before the window opened, is current again.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_TRUE(settingsRow().isEmpty());
    EXPECT_EQ(st.printers().currentPrinter(), "Office") << "the printer current before is current again";
}

TEST_F(DefaultsWindowTest, PathPickersEditTheChosenPath)
{
    for (const char *sub : {"csv", "xl/sub", "other"})
        ASSERT_TRUE(QDir().mkpath(folder.path(sub)));
    // Both stored paths point to folders that exist, so the lists can move to them.
    folder.writeSettings({{"DimpPth", folder.path("csv")}, {"DexpPth", folder.path("xl")}});
    QPointer<frmDeflt> w = openEditor();
    EXPECT_EQ(w->picker->dirPath(), QDir::currentPath()) << "the lists start in the current folder";

    // Without choosing a path, the lists edit the CSV path.
    ASSERT_TRUE(w->picker->setDirPath(folder.path("other")));
    EXPECT_EQ(w->lblDspl[0]->text(), folder.path("other"));

    // Clicking the second path's label makes it the edited one. PathIdx becomes 1, both of its
    // labels turn bold, and the lists move to its stored folder, leaving the CSV path as it was.
    QTest::mouseClick(w->lblPath[1], Qt::LeftButton);
    EXPECT_EQ(w->PathIdx, 1);
    EXPECT_TRUE(w->lblPath[1]->font().bold());
    EXPECT_TRUE(w->lblDspl[1]->font().bold());
    EXPECT_FALSE(w->lblPath[0]->font().bold());
    EXPECT_EQ(w->picker->dirPath(), folder.path("xl"));
    EXPECT_EQ(w->lblDspl[1]->text(), folder.path("xl"));
    EXPECT_EQ(w->lblDspl[0]->text(), folder.path("other"));
    ASSERT_TRUE(w->picker->setDirPath(folder.path("xl/sub")));
    EXPECT_EQ(w->lblDspl[1]->text(), folder.path("xl/sub"));

    // A double-click empties the path without moving the lists.
    QTest::mouseDClick(w->lblDspl[1], Qt::LeftButton);
    EXPECT_EQ(w->lblDspl[1]->text(), "");
    EXPECT_EQ(w->picker->dirPath(), folder.path("xl/sub")) << "emptying a path leaves the lists";

    // A path whose folder is gone leaves the lists where they are.
    w->lblDspl[0]->setText(folder.path("gone"));
    QTest::mouseClick(w->lblDspl[0], Qt::LeftButton);
    EXPECT_EQ(w->picker->dirPath(), folder.path("xl/sub"));
    EXPECT_EQ(w->lblDspl[0]->text(), folder.path("gone"));

    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    // The emptied export path is stored as 250 blanks, and the path to the missing folder is
    // stored as typed, padded.
    EXPECT_EQ(column(settingsRow(), "DexpPth").toString(), QString(250, ' '));
    EXPECT_EQ(column(settingsRow(), "DimpPth").toString().trimmed(), folder.path("gone"));
}
