/*
 * Runs the set import dialog on files written under the test program folder's "in" directory, then
 * checks the set files it leaves in the data directory and the message boxes it raises. Each test
 * writes an input file, opens frmImport through dialog(), and calls press() once for each incoming
 * set. Before a box is expected, ui.answer() is called with the reply it should get, and ui.boxes
 * keeps every box that was shown. SetUp must build the database, install the folder into st and
 * register the import windows before any dialog opens. TearDown closes whatever windows are still
 * shown.
 */
#include "common/AppState.h"
#include "common/Paths.h"
#include "import/VornFiles.h"
#include "import/frmImp.h"
#include "import/frmImport.h"
#include "platform/PrinterFonts.h"
#include "sets/FolderPicker.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/WindowSteps.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace import;
using testing_support::ScriptedUi;

namespace {

class SetImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        // dialog() and inFile() resolve every file name under "in", so the directory must exist
        // before a test writes or opens anything.
        ASSERT_TRUE(QDir().mkpath(f.path("in")));
        registerImportWindows(st.windows);
    }
    void TearDown() override
    {
        testing_support::closeShownWindows();
    }
    void inFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(f.path("in/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Returns nullptr when the dialog closes itself while loading a refused or empty file, and
    // schedules its deletion. Otherwise it shows the window, which TearDown closes later.
    frmImport *dialog(const QString &file, int type)
    {
        ImportRequest r;
        r.path = f.path("in/" + file);
        r.type = type;
        r.caption = "Import";
        auto *d = new frmImport(st, r);
        if (d->closedAtLoad()) {
            d->deleteLater();
            return nullptr;
        }
        d->show();
        return d;
    }
    // Each call fills the lines box and clicks Import once, which handles one incoming set.
    void press(frmImport *d, const QString &lines)
    {
        d->txtLines->setText(lines);
        d->cmdImp_Click();
    }
    QString msg(int n) { return common::LangMsg(st, n); }
    QString dataFile(const QString &name) const { return common::paths::join(st.CfgDataDir, name); }
    QStringList dataFiles() const { return QDir(st.CfgDataDir).entryList(QDir::Files); }
    // The first line of each marker of a set.
    QStringList firstLines(const QString &idx, const QString &mrk)
    {
        const common::SetHeader h = sets::readSetHeader(dataFile(idx));
        // A double-sided set (SetDbl == -1) stores both sides of a marker, so a marker spans twice
        // SetLines records. For example, 2 lines double-sided gives 4 records a marker.
        const int lines = h.SetLines * (h.SetDbl == -1 ? 2 : 1);
        common::RecordFile m(dataFile(mrk), common::kMarkerLineLength, common::RecordFile::Mode::Read);
        // The marker count comes from the index file's size, and the marker file must hold exactly
        // lines records for each marker.
        const qint64 markers = sets::markerCountForLength(QFile(dataFile(idx)).size());
        EXPECT_EQ(m.recordCount(), markers * lines) << idx.toStdString();
        QStringList out;
        QByteArray rec;
        for (qint64 k = 0; k < markers; ++k) {
            // Records count from 1, so marker k starts at k*lines+1. With 2 lines, marker 0 is
            // record 1 and marker 1 is record 3.
            m.read(k * lines + 1, rec);
            out.append(common::MarkerLineRecord::decode(rec).Text.trimmed());
        }
        return out;
    }

    testing_support::TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
};

// An xmt header line: "8", the name padded to 20 characters, then " 10 " and CRLF.
QByteArray xmtHeader(const char *name) { return "8" + QByteArray(name).leftJustified(20) + " 10 \r\n"; }

} // namespace

TEST_F(SetImportWindowTest, XmtSetsAreWrittenOnePerPressWithTheirProducts)
{
    // Three sets follow: A with two lines, B with one, then A again with one, closed by "5". The
    // "7" line after each header gives the line count that lblOLines shows.
    inFile("f.xmt", xmtHeader("A") + "7   2\r\n6a1\r\n6a2\r\n" + xmtHeader("B") + "7   1\r\n6b\r\n" + xmtHeader("A") +
                        "7   1\r\n6c\r\n5\r\n");
    // An older, longer version 01 of the set.
    testing_support::writeFixtureSet(dataFile("x.i01"), testing_support::fixtureHeader(1),
                                     {{{"old1"}}, {{"old2"}}, {{"old3"}}, {{"old4"}}});
    frmImport *d = dialog("f.xmt", kXmt);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lblOLines->text(), msg(398) + " 2");
    d->txtsetNme->setText("x");
    ui.answer();
    // One line for a two-line set is refused with message 88 and writes nothing.
    press(d, "1");
    EXPECT_EQ(ui.boxes.back().text, msg(88)) << "the set's line count is prescribed";
    ui.boxes.clear();
    // The right count writes set 1 as x.I00 and moves straight on to set B, with the set name box
    // now locked.
    press(d, "2");
    EXPECT_TRUE(ui.boxes.empty()) << "no Import Completed between sets";
    EXPECT_FALSE(d->txtsetNme->isEnabled());
    EXPECT_EQ(d->lblOLines->text(), msg(398) + " 1");

    d->txtProd->setText("60");
    // Yes answers the overwrite question that set B's write raises about the existing x.i01.
    ui.answer(common::vbYes);
    press(d, "1");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, msg(294) + " x.i01") << "the old version 01 is asked about first, by name";
    EXPECT_EQ(d->txtProd->text(), "68") << "set 3 is named A again";
    EXPECT_EQ(d->txtLines->text(), "1");

    ui.answer();
    press(d, "1");
    EXPECT_EQ(ui.boxes.back().text, msg(328));
    EXPECT_EQ(firstLines("x.I00", "x.M00"), QStringList({"a1"}));
    // The old x.i01 had four markers, and the new one holds only "b". The old markers are removed,
    // not left past the new end.
    EXPECT_EQ(firstLines("x.i01", "x.m01"), QStringList({"b"})) << "no old markers past the new end";
    EXPECT_EQ(firstLines("x.i02", "x.m02"), QStringList({"c"}));
    EXPECT_EQ(sets::readSetHeader(dataFile("x.i01")).SetProd, 60);
    EXPECT_EQ(sets::readSetHeader(dataFile("x.i02")).SetProd, 68);
}

TEST_F(SetImportWindowTest, AnsweringNoToALaterVersionEndsTheRun)
{
    inFile("f.xmt", xmtHeader("A") + "7   1\r\n6a\r\n" + xmtHeader("B") + "7   1\r\n6b\r\n");
    testing_support::writeFixtureSet(dataFile("x.i01"), testing_support::fixtureHeader(1), {{{"old"}}});
    frmImport *d = dialog("f.xmt", kXmt);
    ASSERT_TRUE(d);
    d->txtsetNme->setText("x");
    press(d, "1");
    // No to overwriting x.i01 closes the dialog. The set already written stays, and the old
    // version is untouched.
    ui.answer(common::vbNo);
    press(d, "1");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(firstLines("x.I00", "x.M00"), QStringList({"a"}));
    EXPECT_EQ(firstLines("x.i01", "x.m01"), QStringList({"old"}));
}

TEST_F(SetImportWindowTest, EscapeOnAnOpenListClosesTheListAndTheNextEscapeCancels)
{
    inFile("f.xmt", xmtHeader("A") + "7   1\r\n6a\r\n");
    // QPointer turns null if the dialog is deleted when it closes, which the wait below allows
    // for.
    QPointer<frmImport> d = dialog("f.xmt", kXmt);
    ASSERT_TRUE(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QTest::keyClicks(d->txtsetNme, "x");
    // The first Escape on the open product list closes only the list and keeps the typed name.
    ASSERT_TRUE(testing_support::escapeClosesTheListOnly(d->comProd));
    EXPECT_EQ(d->txtsetNme->text(), "x");

    QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); })) << "the next Escape is Cancel";
    EXPECT_EQ(dataFiles(), QStringList());
}

TEST_F(SetImportWindowTest, RefusedAndEmptyFilesCloseTheDialogAtLoad)
{
    struct Case {
        const char *file;
        QByteArray bytes;
        int type;
        QString message;
    } cases[] = {
        {"r.xmt", xmtHeader("A") + "7 1\r\n6a\r\n6b\r\n\r\n", kXmt, msg(302) + " ( ) " + msg(374) + " 5"},
        {"e.xmt", "5\r\n" + xmtHeader("A"), kXmt, msg(304)},
        {"n.xmt", "9\r\n6a\r\n", kXmt, msg(304)},
        {"s.dta", QByteArray(100, '1'), kOtherType2, msg(311)},
    };
    for (const auto &c : cases) {
        inFile(c.file, c.bytes);
        ui.answer();
        EXPECT_FALSE(dialog(c.file, c.type)) << c.file;
        EXPECT_EQ(ui.boxes.back().text, c.message) << c.file;
    }
    EXPECT_EQ(dataFiles(), QStringList());
}

TEST_F(SetImportWindowTest, ForeignDatabaseSetsGetVersionsInTurn)
{
    testing_support::VornFiles v;
    // Sets 2 to 4 of a foreign database. Text a holds two lines joined by S, set 3 holds two
    // texts, and set 4 reuses c.
    for (int n = 2; n <= 4; ++n)
        v.dir(1, "set " + QString::number(n), 10, 1, " X", n);
    const qint16 a = v.text(1, "one" + testing_support::S + "two"), b = v.text(1, "three"), c = v.text(1, "four");
    v.set(2, {a});
    v.set(3, {b, c});
    v.set(4, {c});
    v.write(f.path("in"));
    frmImport *d = dialog("LABELS.ind", kOtherType1);
    ASSERT_TRUE(d);
    // The first offered set's description fills the description box, padded to 30 characters.
    EXPECT_EQ(d->txtSetDsc->text(), QString("set 2").leftJustified(30));
    d->txtsetNme->setText("v");
    press(d, "1");
    press(d, "1");
    // The first two presses write versions 00 and 01 without any box. Only the last set brings the
    // completion message 328.
    EXPECT_TRUE(ui.boxes.empty());
    ui.answer();
    press(d, "1");
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, msg(328));
    EXPECT_EQ(firstLines("v.I00", "v.M00"), QStringList({"one", "two"}));
    EXPECT_EQ(firstLines("v.i01", "v.m01"), QStringList({"three", "four"}));
    EXPECT_EQ(firstLines("v.i02", "v.m02"), QStringList({"four"}));
}

TEST_F(SetImportWindowTest, MalformedDatabasesAreRefusedBeforeAnythingIsWritten)
{
    testing_support::VornFiles v;
    v.dir(1, "d", 10, 1, " X", 1);
    v.text(1, "a");
    v.rec(30000, 1, 0);
    v.rec(4, 0, 1);
    v.rec(0, 21, 2);
    v.rec(0, 21, 1);
    v.write(f.path("in"), "LOOP");
    testing_support::VornFiles none;
    none.dir(1, "d", 10, 1, "  ", 1);
    none.text(1, "a");
    none.set(1, {21});
    none.write(f.path("in"), "NONE");
    // Two answers are queued, one for each refusal box.
    ui.answer().answer();
    EXPECT_FALSE(dialog("LOOP.ind", kOtherType1));
    EXPECT_FALSE(dialog("NONE.ind", kOtherType1));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, msg(311));
    // Both databases close the dialog at load: LOOP with message 311, NONE with 304.
    EXPECT_EQ(ui.boxes[1].text, msg(304)) << "a database that offers no set";
    EXPECT_EQ(dataFiles(), QStringList());
}

TEST_F(SetImportWindowTest, ChooserNeedsTheCompanionOfAnIndexFile)
{
    inFile("a.ind", "0123456789");
    inFile("b.ind", "0123456789");
    inFile("b.Set", "");
    // A pipe under the companion's name would hold a reader until something writes to it.
    inFile("c.ind", "0123456789");
    // The FIFO is created with mode 0600 under the companion name of c.ind.
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.path("in/c.Set")).constData(), 0600), 0);
    // The settings give the chooser its import folder and the default product, point size and
    // font.
    f.writeSettings({{"DimpPth", f.path("in")}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}});
    auto *c = static_cast<frmImp *>(st.windows.show(
        st, "frmImp", {{"caption", "Import"}, {"filimp", "*.ind"}, {"txtPattern", "*.ind"}, {"lblType", "5"}}));
    ASSERT_TRUE(c);
    // Each index file is refused with message 311 at Accept, and no import dialog opens: a.ind has
    // no companion, b.ind an empty one, c.ind a pipe.
    for (const char *file : {"a.ind", "b.ind", "c.ind"}) {
        ASSERT_TRUE(c->picker->clickFile(file));
        ui.answer();
        c->cmdAcpt_Click();
        EXPECT_EQ(ui.boxes.back().text, msg(311)) << file;
        EXPECT_FALSE(c->dialog());
    }
    QStringList files = QDir(f.path("in")).entryList(QDir::Files);
    files.sort();
    // Refusing a.ind does not create a companion file for it.
    EXPECT_EQ(files, QStringList({"a.ind", "b.Set", "b.ind", "c.ind"})) << "no companion created";
}
