// Label entry goes on with its own set, whatever the other work windows do to other sets
// meanwhile, and the File Entry Screen makes the set its Name box names.
#include "batchprint/BatchPrintFixture.h"
#include "common/MessageTable.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "entry/EntryDialogs.h"
#include "entry/RealLabelEntry.h"
#include "entry/frmLabEnt.h"
#include "entry/frmRngDel.h"
#include "import/TextLayouts.h"
#include "import/frmImp.h"
#include "import/frmImport.h"
#include "platform/PrinterFonts.h"
#include "printing/frmLabprt.h"
#include "setops/frmSetChg.h"
#include "sets/SetEntry.h"
#include "sets/StoredMarkers.h"
#include "sets/frmsethd.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <string>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// What another window does while label entry holds the 2-line set A.
enum class Step {
    BatchPrintOneLineSet,  // the print selection screen prints the 1-line set U
    ImportOneLineSet,      // a new 1-line set I1 is imported
    ImportThreeLineSet,    // a new 3-line set I3 is imported
    AddToPrintList,        // the 3-line set B is added to the print selection screen's list
    PrintAlignment,        // B added, then an alignment test printed
    ChangeFileLeftByExit,  // Change File opened on B and left by Exit
    GlobalLeftByExit,      // Global expand and fill opened on U and left by Exit
};

// What label entry does next.
enum class Finish {
    TypeTwoMarkers,
    TypeAMarker,
    SaveThenTypeAMarker,
    // Deletes A's first marker, then changes the marker label entry shows and types a new one.
    RangeDeleteThenEditAndTypeAMarker,
};

struct Row {
    const char *name;
    Step step;
    Finish finish;
};

// Test names stay the same from build to build.
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

const QStringList kTyped[] = {{"N1-1", "N1-2"}, {"N2-1", "N2-2"}};

// The sets in the data folder: A, label entry's, 2 lines; B 3 lines; U 1 line.
class OwnSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(c.f.path("in")));
        c.f.copyShipped(platform::kResidentFontsFile);
        c.f.writeSettings({{"DimpPth", c.f.path("in")}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"},
                           {"DJust", 0}, {"OpenImport", 0}});
        c.st.AccessLevel = 1;
        c.st.SetFileStamp = common::kCurrentSetStamp;
        entry::registerEntryWindows(c.st);
        entry::registerEntryDialogs(c.st.windows);
        import::registerImportWindows(c.st.windows);
        setops::registerSetOpsWindows(c.st.windows);
        QList<FixtureMarker> a;
        for (const Marker &m : kA)
            a.append(FixtureMarker{m.lines});
        c.writeSet("A.I00", 68, a, false, 2);
        c.writeSet("B.I00", 68, {{{"B1-1", "B1-2", "B1-3"}}}, false, 3);
        c.writeSet("U.I00", 68, {{{"U1"}}}, false, 1);
    }
    void TearDown() override
    {
        closeEveryWindow();
        sets::closeSetFiles(c.st);
    }

    QString data(const QString &name) const { return c.f.path("data/" + name); }

    // The md5 of every file of every set in the data folder but the one named.
    std::map<std::string, std::string> setFilesBut(const QString &setName) const
    {
        static const QRegularExpression setFile(QStringLiteral("\\.[im]\\d\\d$"),
                                                QRegularExpression::CaseInsensitiveOption);
        std::map<std::string, std::string> out;
        for (const QString &name : QDir(c.f.path("data")).entryList(QDir::Files))
            if (setFile.match(name).hasMatch() && name.section('.', 0, 0).compare(setName, Qt::CaseInsensitive) != 0)
                out[name.toStdString()] =
                    QCryptographicHash::hash(fileBytes(data(name)), QCryptographicHash::Md5).toHex().toStdString();
        return out;
    }

    void openLabelEntryOnA()
    {
        c.st.CurSetName = "A";
        c.st.IdxPath = data("A.I00");
        w = openLabelEntry(c.st, c.f.databasePath());
        ASSERT_TRUE(w);
    }

    // The operator comes back to label entry and clicks its first line.
    void backToLabelEntry()
    {
        ASSERT_TRUE(w);
        w->activateWindow();
        ASSERT_TRUE(waitActive(w));
        QTest::mouseClick(w->txtLab[0], Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->txtLab[0]->hasFocus(); }));
    }

    // Types at the end of each line of the grid from the caret on, each line ended by Return,
    // as the operator does.
    void typeMarker(const QStringList &lines)
    {
        for (const QString &line : lines) {
            QWidget *at = QApplication::focusWidget();
            ASSERT_TRUE(at && at->window() == w.data()) << "the caret has left label entry";
            QTest::keyClick(at, Qt::Key_End);
            QTest::keyClicks(at, line);
            QTest::keyClick(at, Qt::Key_Return);
        }
    }

    // Imports a new set NAME of `lines` lines from a text file through the import chooser.
    void importNewSet(const QString &name, int lines)
    {
        {
            QFile in(c.f.path("in/" + name + ".txt"));
            ASSERT_TRUE(in.open(QIODevice::WriteOnly));
            for (int i = 1; i <= lines; ++i)
                in.write(QStringLiteral("%1-%2\r\n").arg(name).arg(i).toLatin1());
        }
        auto *chooser = qobject_cast<import::frmImp *>(
            c.st.windows.show(c.st, "frmImp",
                              {{"caption", "Import"}, {"filimp", "*.*"}, {"txtPattern", "*.*"},
                               {"lblType", QString::number(import::kStraight)}}));
        ASSERT_TRUE(chooser && chooser->picker->clickFile(name + ".txt"));
        chooser->cmdAcpt_Click();
        import::frmImport *d = chooser->dialog();
        ASSERT_TRUE(d);
        d->txtsetNme->setText(name);
        d->txtLines->setText(QString::number(lines));
        c.ui.answer();
        d->cmdImp_Click();
        ASSERT_EQ(c.ui.boxes.back().text, common::LangMsg(c.st, 328));
        ASSERT_FALSE(common::paths::findExisting(c.f.path("data/"), name + ".I00").isEmpty());
    }

    // Shows a set window as the Open Set chooser does and leaves it by Exit.
    void openAndExit(const QString &window, const common::Presets &presets)
    {
        QPointer<QWidget> other = c.st.windows.show(c.st, window, presets);
        ASSERT_TRUE(other && waitActive(other));
        auto *exit = other->findChild<QPushButton *>("CmdCancel");
        ASSERT_TRUE(exit);
        exit->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !other || !other->isVisible(); }));
    }

    void doStep(Step step)
    {
        switch (step) {
        case Step::BatchPrintOneLineSet:
            ASSERT_TRUE(c.open());
            ASSERT_EQ(c.add("U.I00"), "");
            EXPECT_EQ(c.print(), "Labels to print - Default = 1");
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.pieces("Office") == "U1"; }));
            return;
        case Step::ImportOneLineSet:
            return importNewSet("I1", 1);
        case Step::ImportThreeLineSet:
            return importNewSet("I3", 3);
        case Step::AddToPrintList:
            ASSERT_TRUE(c.open());
            ASSERT_EQ(c.add("B.I00"), "");
            return;
        case Step::PrintAlignment:
            ASSERT_TRUE(c.open());
            ASSERT_EQ(c.add("B.I00"), "");
            c.dlg->cmdAlgn->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return c.pieces("Office").startsWith("B1-1"); }));
            return;
        case Step::ChangeFileLeftByExit:
            return openAndExit("frmSetChg", {{"txtsetNme", "B"}, {"lblDNme", "B"}, {"lblfilName", "B.I00"}});
        case Step::GlobalLeftByExit:
            return openAndExit("frmGlobal", {{"lblDNme", "U"}, {"lblfilName", "U.I00"}, {"lblGlobal", "Global"}});
        }
    }

    // Label entry's finish; what A then holds.
    Markers finish(Finish how)
    {
        Markers expected = kA;
        auto typed = [&](int k) {
            typeMarker(kTyped[k]);
            expected.append(Marker{kTyped[k]});
        };
        backToLabelEntry();
        switch (how) {
        case Finish::TypeTwoMarkers:
            typed(0);
            typed(1);
            break;
        case Finish::TypeAMarker:
            typed(0);
            break;
        case Finish::SaveThenTypeAMarker:
            c.ui.answer();
            w->MnuSetSave->trigger();
            EXPECT_EQ(c.ui.boxes.back().text, common::LangMsg(c.st, 599));
            typed(0);
            break;
        case Finish::RangeDeleteThenEditAndTypeAMarker: {
            w->MnusetRange->trigger();
            QPointer<entry::frmRngDel> d = qobject_cast<entry::frmRngDel *>(c.st.windows.loaded("frmRngDel"));
            EXPECT_TRUE(d && waitActive(d));
            if (!d)
                break;
            d->txtDelFrm->setText("1");
            d->txtDelTo->setText("1");
            c.ui.answer(common::vbYes);
            d->cmdDel->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); }));
            backToLabelEntry();
            // Label entry comes back on the last marker left.
            EXPECT_EQ(gridOf(*w).join('|').toStdString(), kA[1].lines.join('|').toStdString());
            typeMarker({"-E", "-E"});
            expected = {Marker{{"A2-1-E", "A2-2-E"}}};
            typed(0);
            break;
        }
        }
        return expected;
    }

    static inline const Markers kA = {{{"A1-1", "A1-2"}}, {{"A2-1", "A2-2"}}};

    BatchPrintSetup c;
    QPointer<entry::frmLabEnt> w;
};

class OwnSetTable : public OwnSetTest, public ::testing::WithParamInterface<Row> {};

TEST_P(OwnSetTable, LabelEntryGoesOnWithItsOwnSetAndTheOtherSetKeepsEveryByte)
{
    const Row &row = GetParam();
    openLabelEntryOnA();
    const QByteArray headerOfA =
        fileBytes(data("A.I00")).left(common::kHeaderIndexRecords * common::kMarkerIndexLength);
    auto others = setFilesBut("A");
    doStep(row.step);
    // A set the step made keeps the bytes it was made with.
    for (const auto &[name, md5] : setFilesBut("A"))
        others.try_emplace(name, md5);

    const Markers expected = finish(row.finish);
    EXPECT_EQ(readMarkers(data("A.I00")), expected);
    EXPECT_EQ(fileBytes(data("A.I00")).left(headerOfA.size()), headerOfA) << "A's header";
    EXPECT_EQ(setFilesBut("A"), others);
}

const Row kRows[] = {
    {"BatchPrintOfAOneLineSetThenTwoMarkers", Step::BatchPrintOneLineSet, Finish::TypeTwoMarkers},
    {"ImportOfAOneLineSetThenTwoMarkers", Step::ImportOneLineSet, Finish::TypeTwoMarkers},
    {"ImportOfAThreeLineSetThenAMarker", Step::ImportThreeLineSet, Finish::TypeAMarker},
    {"PrintListAddThenSaveThenAMarker", Step::AddToPrintList, Finish::SaveThenTypeAMarker},
    {"ChangeFileLeftByExitThenSaveThenAMarker", Step::ChangeFileLeftByExit, Finish::SaveThenTypeAMarker},
    {"GlobalLeftByExitThenSaveThenAMarker", Step::GlobalLeftByExit, Finish::SaveThenTypeAMarker},
    {"PrintListAddThenRangeDeleteThenAnEditAndAMarker", Step::AddToPrintList,
     Finish::RangeDeleteThenEditAndTypeAMarker},
    {"PrintAlignmentThenSaveThenAMarker", Step::PrintAlignment, Finish::SaveThenTypeAMarker},
    {"BatchPrintThenSaveThenAMarker", Step::BatchPrintOneLineSet, Finish::SaveThenTypeAMarker},
    {"ImportOfAOneLineSetThenSaveThenAMarker", Step::ImportOneLineSet, Finish::SaveThenTypeAMarker},
    {"ChangeFileLeftByExitThenRangeDeleteThenAnEditAndAMarker", Step::ChangeFileLeftByExit,
     Finish::RangeDeleteThenEditAndTypeAMarker},
};

INSTANTIATE_TEST_SUITE_P(EachWindow, OwnSetTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST_F(OwnSetTest, FileEntryScreenMakesTheSetItsNameBoxNamesThoughAnImportCameBetween)
{
    QPointer<sets::frmsethd> screen = sets::ShowSetEntryNew(c.st);
    ASSERT_TRUE(screen && waitActive(screen));
    screen->txtsetNme->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(screen->txtsetNme, "S");
    screen->txtSetDsc->setText("Screen's own");
    screen->txtLines->setText("2");
    QTest::keyClick(screen->txtsetNme, Qt::Key_Tab);
    ASSERT_FALSE(screen->txtsetNme->hasFocus());

    importNewSet("T", 3);
    const auto others = setFilesBut("S");

    screen->activateWindow();
    ASSERT_TRUE(waitActive(screen));
    screen->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        w = qobject_cast<entry::frmLabEnt *>(c.st.windows.loaded("frmLabEnt"));
        return w && w->isVisible();
    }));
    EXPECT_EQ(setFilesBut("S"), others) << "T keeps every byte";
    const QString s = common::paths::findExisting(c.f.path("data/"), "S.I00");
    ASSERT_FALSE(s.isEmpty()) << "S is made";
    const common::SetHeader h = sets::readSetHeader(s);
    EXPECT_EQ(common::rtrimmed(h.SetDsc), "Screen's own");
    EXPECT_EQ(h.SetLines, 2);

    // Label entry is open on S.
    backToLabelEntry();
    typeMarker(kTyped[0]);
    EXPECT_EQ(readMarkers(s), Markers{Marker{kTyped[0]}});
    EXPECT_EQ(setFilesBut("S"), others);
}


// A hand-over from the File Entry Screen that fails changes nothing: label entry keeps A open,
// stores its next marker there and prints A.
TEST_F(OwnSetTest, AFailedHandOverLeavesLabelEntryOnItsSet)
{
    printing::registerWindows(c.st);
    const struct {
        const char *name;
        bool lockedElsewhere; // else a set of the name is imported between the name box and Accept
    } ways[] = {{"another program holds S", true}, {"S is made meanwhile, so the screen asks again", false}};
    Markers expected = kA;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        if (!w)
            openLabelEntryOnA();
        QPointer<sets::frmsethd> screen = sets::ShowSetEntryNew(c.st);
        ASSERT_TRUE(screen && waitActive(screen));
        screen->txtsetNme->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(screen->txtsetNme, way.lockedElsewhere ? "S" : "T");
        screen->txtLines->setText("3");
        QTest::keyClick(screen->txtsetNme, Qt::Key_Tab);
        common::FileLock other;
        if (way.lockedElsewhere)
            ASSERT_TRUE(sets::tryLockSet(other, data("S.i00")));
        else
            importNewSet("T", 1);
        screen->activateWindow();
        ASSERT_TRUE(waitActive(screen));
        c.ui.boxes.clear();
        if (way.lockedElsewhere)
            c.ui.answer();
        screen->cmdAccept->click();
        if (way.lockedElsewhere) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !screen; }));
            ASSERT_EQ(c.ui.boxes.size(), 1u) << "one box says why";
            EXPECT_TRUE(c.ui.boxes[0].text.contains("in use by another program")) << c.ui.boxes[0].text.toStdString();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([] {
                QWidget *ask = QApplication::activeWindow();
                return ask && ask->objectName() == "frmAskSet";
            })) << "the screen asks about the set now there";
            QApplication::activeWindow()->close();
            screen->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !screen; }));
        }
        EXPECT_EQ(c.st.IdxPath, data("A.I00"));
        EXPECT_EQ(c.st.CurSetName, "A");
        EXPECT_EQ(c.st.LabLines, 2);

        backToLabelEntry();
        c.ui.boxes.clear();
        typeMarker(kTyped[expected.size() - kA.size()]);
        EXPECT_TRUE(c.ui.boxes.empty()) << c.ui.boxes.front().text.toStdString();
        expected.append(Marker{kTyped[expected.size() - kA.size()]});
        EXPECT_EQ(readMarkers(data("A.I00")), expected);

        w->CmdPrint->click();
        QPointer<QWidget> print;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            print = c.st.windows.loaded("frmLabprt");
            return print && print->isVisible();
        }));
        EXPECT_EQ(print->findChild<QLineEdit *>("txtTo")->text(), QString::number(expected.size()));
        print->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !print || !print->isVisible(); }));
    }
}

} // namespace
