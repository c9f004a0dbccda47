#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "platform/PrinterFonts.h"
#include "sets/Conversion.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"
#include "sets/frmGetSet.h"
#include "sets/frmsethd.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"
#include "MarkerSetFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace sets;
using testing_support::ScriptedUi;

namespace {

// Stands in for a window of a later subsystem: labels and boxes under the names the chooser fills.
QWidget *makeTargetWindow(const QStringList &controls)
{
    // A parentless Qt::Window can be shown and activated like a real form. WA_DeleteOnClose makes
    // closing destroy it, which the mode test waits for through a QPointer before it loads the
    // next case.
    auto *w = new QWidget(nullptr, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &name : controls) {
        // Names starting with "txt" become line edits and all others labels, so "txtsetNme" is a
        // QLineEdit and "lblDNme" a QLabel; textOf reads either kind.
        auto *l = name.startsWith("txt") ? static_cast<QWidget *>(new QLineEdit(w)) : new QLabel(w);
        l->setObjectName(name);
    }
    return w;
}

// Looks for a label first, then a line edit, by object name. It returns "<missing>" when neither
// exists, so a failed comparison shows the control is absent rather than looking like an empty
// text.
QString textOf(QWidget *w, const char *control)
{
    if (auto *l = w->findChild<QLabel *>(control))
        return l->text();
    if (auto *e = w->findChild<QLineEdit *>(control))
        return e->text();
    return "<missing>";
}

class GetSetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        // mkpath also creates data/SETS, the folder every test writes its sets into and enters.
        ASSERT_TRUE(QDir().mkpath(f.path("data/SETS/sub")));
        // makeSet stamps its headers with the same kCurrentSetStamp, so those sets match the
        // program's stamp and only the hand-written old layouts lack it.
        st.SetFileStamp = common::kCurrentSetStamp;
        // One fake printer, "Label" on "usb", which is also the default; PrinterNames[0] names
        // that same printer.
        st.setPrinterSystem(std::make_unique<testing_support::FakePrinters>(QList<platform::PrinterInfo>{{"Label", "usb"}}, "Label"));
        st.PrinterNames[0] = "Label";
        registerSetWindows(st.windows);
        st.windows.registerWindow("frmSetChg", [](common::AppState &) {
            return makeTargetWindow({"txtsetNme", "lblDNme", "lblfilName"});
        });
        st.windows.registerWindow("frmGlobal", [](common::AppState &) {
            return makeTargetWindow({"lblDNme", "lblfilName", "lblGlobal"});
        });
        // main plays the main window whose caption the chooser rewrites on a hand-over. Its title
        // starts as "main", so the escape test can show that the title was left untouched.
        main.setObjectName("MdiPelk");
        main.setWindowTitle("main");
        main.show();
    }
    void TearDown() override
    {
        // Closes whichever of these windows is still loaded, so no window from one test reaches
        // the next.
        for (const char *name : {"frmGetSet", "frmsethd", "frmSetChg", "frmGlobal"})
            if (QWidget *w = st.windows.loaded(name))
                w->close();
        // Runs the deletions queued by closing, so every window is gone before closeSetFiles
        // releases a set that frmsethd may have opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeSetFiles(st);
    }

    // With no name it gives the folder without a trailing separator; sets("ABC.i01") gives
    // ".../data/SETS/ABC.i01". These are the forms compared against lblCurSet, dirPath and
    // PreviewPath.
    QString sets(const QString &name = {}) const { return f.path("data/SETS") + (name.isEmpty() ? "" : "/" + name); }

    // A current-layout set: header (product, point 10, lines) and an empty marker file.
    void makeSet(const QString &idxName, qint16 lines = 3, qint16 prod = 68, const QString &dsc = "  Stored panel  ")
    {
        common::SetHeader h;
        // The blanks around the default description are deliberate: the Open test expects the
        // preview to show "Stored panel" trimmed.
        h.SetDsc = dsc;
        h.SetProd = prod;
        h.SetPoint = 10;
        h.SetJust = "0";
        h.SetLines = lines;
        h.SetFont = "Arial";
        h.SetStamp = common::kCurrentSetStamp;
        writeSetHeader(sets(idxName), h);
        // markerPathFor names the marker file for the index; opening it for writing leaves it
        // present and empty.
        QFile m(markerPathFor(sets(idxName)));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    }

    // Passes the mode in lblOpen and the caption text from LangMsg. The result is checked with
    // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void.
    frmGetSet *openChooser(const char *mode, int caption)
    {
        w = qobject_cast<frmGetSet *>(
            st.windows.show(st, "frmGetSet", {{"lblOpen", QString(mode)}, {"caption", common::LangMsg(st, caption)}}));
        EXPECT_TRUE(w && testing_support::waitActive(w));
        return w;
    }

    // Goes into SETS as the operator does: highlight it in the folder list and leave the list.
    void enterSetsFolder()
    {
        // Walks the whole folder tree; if more than one item reads "SETS", the last one found is
        // used.
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItemIterator it(w->dirGetSet); *it; ++it)
            if ((*it)->text(0) == "SETS")
                item = *it;
        ASSERT_TRUE(item);
        // The tree must have focus for the Tab to leave it. Selecting the item alone does not
        // change the folder: the wait below only passes once the list has been left and dirPath
        // has become SETS.
        w->dirGetSet->setFocus(Qt::OtherFocusReason);
        w->dirGetSet->setCurrentItem(item);
        QTest::keyClick(w->dirGetSet, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->dirPath() == sets(); })) << w->dirPath().toStdString();
    }

    void mouseClickFile(const QString &name)
    {
        // Exactly one match is required, so the click cannot land on the wrong entry.
        const auto found = w->filGetSet->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // The click is handled once the mouse is released: its first step names the file.
        w->lblCurSet->clear();
        // Clicks the centre of the item's rectangle, given in viewport coordinates.
        QTest::mouseClick(w->filGetSet->viewport(), Qt::LeftButton, {},
                          w->filGetSet->visualItemRect(found.first()).center());
        // !w covers a chooser that is destroyed before its label changes, since the QPointer then
        // reads null.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w || w->lblCurSet->text().endsWith("/" + name); }));
    }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < w->filGetSet->count(); ++i)
            names << w->filGetSet->item(i)->text();
        return names;
    }

    // Members are built in declaration order: ui must exist before st, which is constructed with
    // it.
    testing_support::TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QWidget main;
    // A QPointer turns null when the chooser is destroyed, which tests use to wait for it to
    // close.
    QPointer<frmGetSet> w;
};

} // namespace

TEST_F(GetSetWindowTest, OpenHandsTheChosenSetToSetEntryAndMakesItsFolderTheDataFolder)
{
    // A current-layout set with three lines and product 68, using the default padded description.
    makeSet("ABC.i01");
    openChooser("Open", 245);
    EXPECT_EQ(w->windowTitle(), "Open File");
    // The test sets no CurDataDir, so the chooser opens at the program's data folder.
    EXPECT_EQ(w->lblCurSet->text(), f.path("data"));
    enterSetsFolder();
    EXPECT_EQ(w->lblCurSet->text(), sets());
    EXPECT_EQ(listed(), QStringList({"ABC.i01"}));

    mouseClickFile("ABC.i01");
    EXPECT_EQ(w->lblCurSet->text(), sets("ABC.i01"));
    EXPECT_EQ(w->PreviewPath, sets("ABC.i01"));
    // The stored description "  Stored panel  " is shown trimmed.
    EXPECT_EQ(w->lblSetdsc->text(), "Stored panel");
    EXPECT_EQ(w->lblSetProd->text(), "Prod. Code: 68 - WMK-T1507-1  Point Size: 10  Lines: 3");
    // Previewing a current set raises no box.
    EXPECT_TRUE(ui.boxes.empty());

    // Return in the file list accepts, as cmdAccept does.
    QTest::keyClick(w->filGetSet, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; })) << "the chooser closes on a hand-over";
    auto *entry = qobject_cast<frmsethd *>(st.windows.loaded("frmsethd"));
    ASSERT_TRUE(entry && entry->isVisible());
    EXPECT_EQ(entry->lblfilName->text(), "ABC.i01");
    EXPECT_EQ(entry->txtsetNme->text(), "ABC");
    // CurDataDir may carry a trailing separator, so it is compared after withoutTrailingSep;
    // CfgDataDir is compared exactly.
    EXPECT_EQ(common::paths::withoutTrailingSep(st.CurDataDir), sets());
    EXPECT_EQ(st.CfgDataDir, sets());
    EXPECT_TRUE(main.windowTitle().endsWith("(" + sets() + ")")) << main.windowTitle().toStdString();
    // A hand-over sets ExistingSet to -1; the refusal tests expect it to stay 0.
    EXPECT_EQ(st.ExistingSet, -1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(GetSetWindowTest, RefusalsKeepTheChooserOpenWithTheFocusInTheFileList)
{
    for (const char *name : {"name.i00", "name.i07", "name.i15", "name.i23", "name.i31"})
        makeSet(name);
    // A copy whose suffix lacks the "i". The listing below leaves it out, so only index names are
    // offered.
    QFile(sets("name.i00")).copy(sets("name.20"));
    st.CurDataDir = sets() + "/"; // a trailing separator goes at load
    openChooser("Open", 245);
    EXPECT_EQ(st.CurDataDir, sets());
    EXPECT_EQ(listed(), QStringList({"name.i00", "name.i07", "name.i15", "name.i23", "name.i31"}));

    // One queued reply for the "No File selected" box that Accept raises with nothing picked.
    ui.answer();
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "No File selected");

    mouseClickFile("name.i31");
    EXPECT_EQ(w->lblCurSet->text(), sets("name.i31"));
    // A click on name.i31 names the file but fills in no product line.
    EXPECT_TRUE(w->lblSetProd->text().isEmpty()) << "no preview for a version the chooser refuses";
    // lblWait is shown beforehand, so the check after the refusal proves that the refusal hides it
    // again.
    w->lblWait->show();
    ui.answer();
    w->cmdAccept->click();
    // Waits because the refusal box may come after click() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.boxes.size() >= 2; }));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, "illegal File selected");
    EXPECT_FALSE(w->lblWait->isVisibleTo(w));
    ASSERT_TRUE(w && w->isVisible());
    // Focus returns to the file list, so the operator can pick again at once.
    EXPECT_EQ(QApplication::focusWidget(), w->filGetSet);
    // The main caption is rebuilt with the data folder, not SETS, because a refused set changes no
    // folder.
    EXPECT_EQ(main.windowTitle(), common::LangMsg(st, 1) + f.path("data") + ")") << "caption refreshed, folder unchanged";
    EXPECT_FALSE(st.windows.loaded("frmsethd"));
}

TEST_F(GetSetWindowTest, UnknownProductKeepsThePreviousPreviewLine)
{
    makeSet("GOOD.i00");
    // Two lines, a product code the preview cannot look up, and a different description.
    makeSet("LOST.i00", 2, 9999, "Lost stock");
    st.CurDataDir = sets();
    openChooser("Open", 245);
    mouseClickFile("GOOD.i00");
    // The product line from GOOD.i00, kept so the next click can be compared against it.
    const QString goodLine = w->lblSetProd->text();
    ASSERT_FALSE(goodLine.isEmpty());

    // The product box comes during the click itself, so its reply is queued first.
    ui.answer();
    mouseClickFile("LOST.i00");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Product code not found");
    // The description line is updated even though the product line is not.
    EXPECT_EQ(w->lblSetdsc->text(), "Lost stock");
    EXPECT_EQ(w->lblSetProd->text(), goodLine);
}

TEST_F(GetSetWindowTest, OlderLayoutIsConvertedOnTheFirstClickOnly)
{
    // An old set: 188 header bytes plus 4 unused (no stamp), no markers, an empty marker file.
    common::SetHeader h;
    h.SetDsc = "Old panel";
    h.SetProd = 68;
    h.SetPoint = 10;
    h.SetJust = "2";
    h.SetLines = 2;
    h.SetFont = "Arial";
    QByteArray old = h.encode().left(188) + QByteArray(4, '\0');
    {
        // Writes the old header and creates the marker file directly under the name OLD.m00.
        QFile idx(sets("OLD.i00"));
        ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
        idx.write(old);
        QFile mrk(sets("OLD.m00"));
        ASSERT_TRUE(mrk.open(QIODevice::WriteOnly));
    }
    st.CurDataDir = sets();
    openChooser("Open", 245);

    ui.answer();
    mouseClickFile("OLD.i00");
    // At least the conversion notice must appear; the first box is the one checked.
    ASSERT_GE(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "This is an older version of the data file, the system will now convert it to a newer format.");
    // After the first click, the header on disk carries the current stamp.
    EXPECT_EQ(readSetHeader(sets("OLD.i00")).SetStamp, common::kCurrentSetStamp);
    EXPECT_EQ(w->lblSetdsc->text(), "Old panel");
    EXPECT_EQ(w->lblSetProd->text(), "Prod. Code: 68 - WMK-T1507-1  Point Size: 10  Lines: 2");
    EXPECT_FALSE(w->lblWait->isVisibleTo(w));

    // The second click must raise no further box, because the set now has the current layout.
    const size_t shown = ui.boxes.size();
    mouseClickFile("OLD.i00");
    EXPECT_EQ(ui.boxes.size(), shown) << "a converted set is previewed without a word";
}

// Another Pelk converts the set while the chooser's notice is up: the chooser never converts the
// converted set again as if it were old, says it was changed meanwhile, and shows it as it stands.
TEST_F(GetSetWindowTest, ASetConvertedMeanwhileIsShownAsItStands)
{
    // Product 68 is made 2 by 1 inches so that ConvertRecords, run by the second program, can size
    // the old set's lines.
    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd"), rsStyle = db.OpenRecordset("tblStyle");
    testing_support::makeProduct68TwoByOneInches(*rsProd);
    common::SetHeader h = testing_support::fixtureHeader(2);
    h.SetDsc = "Old panel";
    testing_support::writeOldFixtureSet(sets("OLD.i00"), h, {{{"A1", "A2"}, 1}, {{"B1", "B2"}, 3}});
    st.CurDataDir = sets();
    openChooser("Open", 245);

    // A second AppState with its own scripted UI plays the other program.
    ScriptedUi otherUi;
    common::AppState other{otherUi};
    other.SetFileStamp = common::kCurrentSetStamp;
    QByteArray converted;
    // Runs for each box shown. Only on the first conversion notice, and only once, it converts the
    // set through the other AppState and keeps the resulting marker file bytes.
    ui.onBox = [&](const ScriptedUi::Box &box) {
        if (!box.text.startsWith("This is an older version") || !converted.isEmpty())
            return;
        ASSERT_TRUE(ConvertRecords(other, sets("OLD.i00"), *rsProd, *rsStyle));
        converted = testing_support::fileBytes(sets("OLD.m00"));
    };
    // Two replies: one for the notice, one for the changed-meanwhile box.
    ui.answer().answer();
    mouseClickFile("OLD.i00");
    QStringList told;
    for (const auto &box : ui.boxes)
        told << box.text;
    EXPECT_EQ(told, QStringList({"This is an older version of the data file, the system will now convert it to a "
                                 "newer format.",
                                 "The set's file OLD.i00 was changed by another window or program since it was "
                                 "shown. Nothing was written."}));
    ASSERT_FALSE(converted.isEmpty());
    // The marker file still holds the other program's conversion, so the chooser wrote nothing
    // over it.
    EXPECT_EQ(testing_support::fileBytes(sets("OLD.m00")), converted);
    EXPECT_EQ(readSetHeader(sets("OLD.i00")).SetStamp, common::kCurrentSetStamp);
    EXPECT_EQ(w->lblSetdsc->text(), "Old panel");
    EXPECT_FALSE(w->lblWait->isVisibleTo(w));
}

// The set label entry holds, beside a swap journal that recovery leaves alone, is previewed with
// the journal's notice: label entry's lock is no other program's.
TEST_F(GetSetWindowTest, TheSetLabelEntryHoldsBesideAJournalLeftAloneIsPreviewed)
{
    makeSet("S.i00");
    {
        // The journal sits beside the index under the index name plus ".pelk-swap".
        QFile journal(sets("S.i00.pelk-swap"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("copied from the old machine\n");
    }
    st.LineWdth = common::kLineWidth;
    ui.answer(); // the notice as label entry opens it
    // Holds the set open as label entry does, so the chooser previews a set that is already held.
    openSetFiles(st, {sets("S.i00"), sets("S.m00")});
    // Drops the boxes raised while opening, so boxes[0] below is the chooser's.
    ui.boxes.clear();
    st.CurDataDir = sets();
    openChooser("Open", 245);
    ui.answer();
    mouseClickFile("S.i00");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("The file S.i00.pelk-swap was left by an interrupted change"))
        << ui.boxes[0].text.toStdString();
    EXPECT_EQ(w->lblSetdsc->text(), "Stored panel");
}

TEST_F(GetSetWindowTest, HeaderUnreadableAfterOneConversionEndsThePreviewWithTheErrorBox)
{
    makeSet("BAD.i00");
    QByteArray bytes;
    {
        QFile idx(sets("BAD.i00"));
        ASSERT_TRUE(idx.open(QIODevice::ReadWrite));
        // Offset 81 is where the test places the length word it corrupts.
        idx.seek(81);
        idx.write(QByteArray("\x05\x00", 2)); // a justification of five characters runs past the record
        idx.close();
        // The file is read back after the change, so the final comparison shows that the failed
        // conversion left these exact bytes.
        ASSERT_TRUE(idx.open(QIODevice::ReadOnly));
        bytes = idx.readAll();
    }
    st.CurDataDir = sets();
    openChooser("Open", 245);
    // Two replies: the old-format notice and the conversion's error box.
    ui.answer().answer();
    mouseClickFile("BAD.i00");
    ASSERT_EQ(ui.boxes.size(), 2u) << "the notice and the conversion's failure; nothing more is read";
    EXPECT_EQ(ui.boxes.front().text, "Old file format - Will Convert");
    EXPECT_TRUE(ui.boxes.back().text.startsWith("Error 59 = ")) << ui.boxes.back().text.toStdString();
    QFile idx(sets("BAD.i00"));
    ASSERT_TRUE(idx.open(QIODevice::ReadOnly));
    EXPECT_EQ(idx.readAll(), bytes);
    // The preview stops at the error: no description is filled in.
    EXPECT_TRUE(w->lblSetdsc->text().isEmpty());
    EXPECT_FALSE(w->lblWait->isVisibleTo(w));
}

TEST_F(GetSetWindowTest, RefusedConversionOpensNothingAndLeavesTheSetAsItWas)
{
    // An old set whose product the database no longer holds.
    common::SetHeader h;
    h.SetDsc = "Old panel";
    h.SetProd = 999;
    h.SetPoint = 10;
    h.SetLines = 2;
    h.SetFont = "Arial";
    {
        QFile idx(sets("OLD.i00"));
        ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
        idx.write(h.encode().left(188) + QByteArray(4, '\0'));
        QFile mrk(sets("OLD.m00"));
        ASSERT_TRUE(mrk.open(QIODevice::WriteOnly));
        // A non-empty marker file, so the before-and-after comparison covers real content.
        mrk.write(QByteArray(52, 'x'));
    }
    // Returns the file's bytes, or an empty array when it cannot be opened.
    const auto bytes = [&](const char *name) {
        QFile file(sets(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray idxBefore = bytes("OLD.i00"), mrkBefore = bytes("OLD.m00");
    st.CurDataDir = sets();
    openChooser("Open", 245);

    // Two replies: the conversion notice and the refusal.
    ui.answer().answer();
    mouseClickFile("OLD.i00");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, "Error - Could not find the product for this data file.");
    EXPECT_TRUE(w->lblSetdsc->text().isEmpty());

    // Accept tries the conversion again and stops with the same refusal.
    ui.answer().answer();
    QTest::keyClick(w->filGetSet, Qt::Key_Return);
    ASSERT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(ui.boxes[3].text, "Error - Could not find the product for this data file.");
    EXPECT_TRUE(w) << "the chooser stays";
    EXPECT_FALSE(st.windows.loaded("frmsethd"));
    // ExistingSet stays 0 because nothing was handed over.
    EXPECT_EQ(st.ExistingSet, 0);
    EXPECT_EQ(bytes("OLD.i00"), idxBefore);
    EXPECT_EQ(bytes("OLD.m00"), mrkBefore);
}

TEST_F(GetSetWindowTest, OtherModesHandTheSetToTheirWindows)
{
    makeSet("ONE.i02", 1);
    makeSet("TWO.i03", 2);
    st.CurDataDir = sets();

    // Each case gives the mode, the caption message for LangMsg, the file to click, the window
    // expected to receive it, and the text each control of that window should hold.
    struct Case {
        const char *mode;
        int caption;
        const char *file;
        const char *window;
        QList<QPair<const char *, QString>> members;
    };
    const Case cases[] = {
        {"Change", 251, "TWO.i03", "frmSetChg", {{"txtsetNme", "TWO"}, {"lblDNme", "TWO"}, {"lblfilName", "TWO.i03"}}},
        {"Global", 265, "ONE.i02", "frmGlobal", {{"lblDNme", "ONE"}, {"lblfilName", "ONE.i02"}, {"lblGlobal", "Global"}}},
        {"Mirror", 35, "TWO.i03", "frmGlobal", {{"lblDNme", "TWO"}, {"lblfilName", "TWO.i03"}, {"lblGlobal", "Mirror"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts again from the data folder with ExistingSet 0, so the checks below
        // belong to this case alone.
        st.CurDataDir = st.CfgDataDir = f.path("data");
        st.ExistingSet = 0;
        openChooser(c.mode, c.caption);
        enterSetsFolder();
        mouseClickFile(c.file);
        w->cmdAccept->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));
        QWidget *target = st.windows.loaded(c.window);
        ASSERT_TRUE(target && target->isVisible());
        for (const auto &[control, value] : c.members)
            EXPECT_EQ(textOf(target, control), value) << control;
        EXPECT_EQ(st.CfgDataDir, sets());
        EXPECT_EQ(st.ExistingSet, -1);
        QPointer<QWidget> closing(target);
        target->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !closing; }));
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(GetSetWindowTest, GlobalRefusesASetOfMoreThanOneLine)
{
    makeSet("TWO.i03", 2);
    st.CurDataDir = sets();
    openChooser("Global", 265);
    mouseClickFile("TWO.i03");
    ui.answer();
    // Accept is where the line count is checked; the click that picked the set raised no box.
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Lines must be set to 1 for Global fill");
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_FALSE(st.windows.loaded("frmGlobal"));
    EXPECT_EQ(st.ExistingSet, 0);
}

TEST_F(GetSetWindowTest, SortAsksRunsTheSortInPlaceAndStaysOpen)
{
    makeSet("S.i05");
    st.CurDataDir = sets();
    QStringList sortedPaths;
    bool sortSucceeds = true;
    // The sort hook records the path being sorted and checks that lblWait is visible meanwhile. It
    // writes "1" into lblView, so the check after the sort proves the chooser clears it.
    st.SortSet = [&](QWidget &chooser) {
        sortedPaths << chooser.findChild<QLabel *>("lblCurSet")->text();
        EXPECT_TRUE(chooser.findChild<QLabel *>("lblWait")->isVisibleTo(&chooser));
        chooser.findChild<QLabel *>("lblView")->setText("1");
        return sortSucceeds;
    };
    // Opened for Open, then shown again for Sort while still open: the new presets rule.
    openChooser("Open", 245);
    // Showing the chooser again while it is open returns the same window, now with the Sort
    // presets and title.
    frmGetSet *first = w;
    openChooser("Sort", 618);
    ASSERT_EQ(w, first);
    EXPECT_EQ(w->windowTitle(), "Sort File");
    mouseClickFile("S.i05");

    // vbNo answers the "Ok to Sort" question.
    ui.answer(common::vbNo);
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Ok to Sort File?.i0");
    EXPECT_EQ(ui.boxes[0].buttons, common::MsgButtons::YesNo);
    // The question offers Yes and No, with the second button as the default.
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);
    // The reply is kept in st.MsgAnswer, and with No the hook never runs.
    EXPECT_EQ(st.MsgAnswer, common::vbNo);
    EXPECT_TRUE(sortedPaths.isEmpty());

    // Yes to the question, then one reply for the completion box, which becomes boxes[2] after the
    // earlier question.
    ui.answer(common::vbYes).answer();
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.boxes.size() >= 3; }));
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[2].text, "Sort Completed...");
    EXPECT_EQ(sortedPaths, QStringList({sets("S.i05")}));
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_FALSE(w->lblWait->isVisibleTo(w));
    EXPECT_TRUE(w->lblView->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->filGetSet);
    // Sorting hands nothing over, so ExistingSet stays 0 and the chooser stays open.
    EXPECT_EQ(st.ExistingSet, 0);

    // A sort that did not happen is not reported as done.
    sortSucceeds = false;
    ui.answer(common::vbYes);
    w->cmdAccept->click();
    // One new box, the question, and no "Sort Completed..."; the hook still ran a second time.
    EXPECT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(sortedPaths.size(), 2);
}

TEST_F(GetSetWindowTest, EscapeAndAnotherWindowCloseTheChooserWithoutChange)
{
    makeSet("ABC.i01");
    openChooser("Open", 245);
    enterSetsFolder();
    // Escape in the file list closes the chooser.
    QTest::keyClick(w->filGetSet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));


    openChooser("Open", 245);
    // Activating the main window closes a chooser that is still open.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));
    // Neither close changed the data folders, the main caption or the boxes.
    EXPECT_EQ(st.CurDataDir, f.path("data"));
    EXPECT_EQ(st.CfgDataDir, f.path("data"));
    EXPECT_EQ(main.windowTitle(), "main");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(GetSetWindowTest, DriveThatCannotBeReadGoesBackSilently)
{
    openChooser("Open", 245);
    // The drive box starts on a valid entry that PrevDrive matches.
    const int before = w->drivSet->currentIndex();
    ASSERT_GE(before, 0);
    EXPECT_EQ(w->PrevDrive, w->drivSet->currentData().toString());
    // A drive entry pointing at a path that does not exist. Choosing it puts the box back at the
    // previous index, with no box raised (checked at the end).
    w->drivSet->addItem("gone", f.path("no such drive"));
    w->drivSet->setCurrentIndex(w->drivSet->count() - 1);
    EXPECT_EQ(w->drivSet->currentIndex(), before);
    EXPECT_EQ(w->dirPath(), f.path("data"));

    // The home folder is always offered; choosing it makes it the folder.
    const int home = w->drivSet->findData(QDir::homePath());
    ASSERT_GE(home, 0);
    // Choosing home moves the folder list, the path label and PrevDrive together.
    w->drivSet->setCurrentIndex(home);
    EXPECT_EQ(w->dirPath(), QDir::homePath());
    EXPECT_EQ(w->lblCurSet->text(), QDir::homePath());
    EXPECT_EQ(w->PrevDrive, QDir::homePath());
    EXPECT_TRUE(ui.boxes.empty());
}
