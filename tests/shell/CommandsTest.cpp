/*
 * Builds the main window on the fixture's shared state and loads it, then registers every work
 * window by name with a factory making a plain widget and a callback that records the window name
 * and its presets in `opened`. Program launches are recorded in `started` instead of run. Each
 * test sets an access level with `login`, runs commands by entry name through `commands().run`,
 * and judges the outcome from `opened`, `started`, the main window's state and the boxes, beeps
 * and help calls that `ui` records.
 */
#include "ShellFixture.h"
#include "shell/Commands.h"
#include "support/WindowSteps.h"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QVBoxLayout>

using namespace common;
using namespace shell;

namespace {

// Every work window the main window opens, recorded with its presets.
struct Opened {
    QString window;
    Presets presets;
};

class CommandsTest : public shell_testing::ShellFixture {
protected:
    // `Form_Load` must succeed before registration so the main window is ready to open work
    // windows. The launcher returns true, so a start counts as done and shows no error box.
    CommandsTest()
    {
        w = std::make_unique<MdiPelk>(st);
        EXPECT_TRUE(w->Form_Load());
        for (const char *name : {"frmsethd", "frmGetSet", "frmSetDel", "frmprint", "frmprtst", "frmExport", "frmRenme",
                                 "frmMoveSet", "FrmDir", "FrmADir", "frmImp", "frmPass", "frmprdact", "frmDeflt",
                                 "frmAbout", "frmIMenu", "frmEMenu", "frmDmenu", "RepairFileDialog"}) {
            // Each callback captures the string literal `name`, which outlives the fixture, so
            // every later open of that window is appended with its presets.
            st.windows.registerWindow(
                name, [](AppState &) { return new QWidget; },
                [this, name](QWidget *, const Presets &p) { opened.append({name, p}); });
        }
        w->commands().startProgram = [this](const QString &program) {
            started << program;
            return true;
        };
    }
    // Only top-level widgets whose object name starts with "frm" are deleted here, and never the
    // main window itself.
    ~CommandsTest() override
    {
        testing_support::deleteWindows(
            [this](QWidget *top) { return top != w.get() && top->objectName().startsWith("frm"); });
    }

    // Level 0 means logged out. Any level from 1 to 3 counts as logged in, and a smaller number
    // grants more.
    void login(int level)
    {
        st.AccessLevel = static_cast<quint8>(level);
        w->LoggedIn = level > 0;
    }

    std::unique_ptr<MdiPelk> w;
    QList<Opened> opened;
    QStringList started;
};

} // namespace

// For each entry point and each level from 0 to 3, level 0 is ignored silently and a level above
// `maxLevel` is refused with one beep and one critical box. Any other level runs the command. For
// example, "MnuDelSet" has `maxLevel` 1, so it runs at level 1 and is refused at levels 2 and 3.
TEST_F(CommandsTest, EveryEntryPointPassesTheGateOfItsLevel)
{
    // The highest (largest) level allowed for each entry point.
    struct Entry {
        const char *name;
        int maxLevel;
    };
    const Entry entries[] = {
        {"MnuNew", 2},     {"cmdNew", 2},     {"cmdmenu(0)", 2}, {"MnuOpn", 3},     {"cmdopen", 3},
        {"cmdmenu(1)", 3}, {"MnuQck", 3},     {"cmdQuick", 3},   {"cmdmenu(2)", 3}, {"MnuDelSet", 1},
        {"cmdDel", 1},     {"cmdmenu(3)", 1}, {"MnuPrt", 3},     {"cmdPrint", 3},   {"cmdmenu(4)", 3},
        {"cmdmenu(5)", 3}, {"cmdmenu(6)", 3}, {"cmdmenu(7)", 3}, {"MnuSysDef", 1},  {"cmdmenu(8)", 1},
        {"MnuPrtUn", 3},   {"MnuImpAsc", 3},  {"MnuImpDel", 3},  {"MnuImpCop", 3},  {"MnuImpExcel", 3},
        {"MnuImpTp1", 3},  {"MnuImptp2", 3},  {"MnuImpXmt", 3},  {"MnuImptp3", 3},  {"MnuExport", 2},
        {"MnuRenmSet", 3}, {"MnuCopySet", 3}, {"MnuMovSet", 3},  {"MnuSort", 3},    {"MnuGlobal", 3},
        {"MnuGlobMir", 3}, {"MnuChg", 3},     {"MnuAddDir", 2},  {"MnuChgDir", 3},  {"cmdDir", 3},
        {"MnuDelDir", 1},  {"MnuProdAct", 1}, {"MnuRepair", 3},  {"MnuBack", 3},    {"MnuRest", 2},
        {"MnuPassword", 1}, {"MnuAbout", 3},  {"MnuDMenu", 3},
    };
    for (const auto &e : entries) {
        for (int level = 0; level <= 3; ++level) {
            login(level);
            opened.clear();
            started.clear();
            ui.boxes.clear();
            ui.beeps = 0;
            const QString panelCaption = w->MnuDMenu->text();
            const bool refused = level > e.maxLevel;
            // An answer is queued only where the refusal box is expected, so the scripted box has
            // a reply.
            if (level > 0 && refused)
                ui.answer();
            w->commands().run(e.name);

            // "MnuDMenu" opens no window and starts no program. It toggles the panel, which shows
            // as a change in its own caption, so a changed caption also counts as running.
            const bool ran = !opened.isEmpty() || !started.isEmpty() || w->MnuDMenu->text() != panelCaption;
            const std::string what = std::string(e.name) + " at level " + std::to_string(level);
            if (level == 0) {
                EXPECT_FALSE(ran) << what;
                EXPECT_EQ(ui.beeps, 0) << what;
                EXPECT_TRUE(ui.boxes.empty()) << what;
            } else if (refused) {
                EXPECT_FALSE(ran) << what;
                EXPECT_EQ(ui.beeps, 1) << what;
                ASSERT_EQ(ui.boxes.size(), 1u) << what;
                EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Improper level of access - please consult system administrator"));
                EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Critical);
            } else {
                EXPECT_TRUE(ran) << what;
                EXPECT_EQ(ui.beeps, 0) << what;
            }
            // Toggling the panel back keeps `panelCaption` the same for the next level and entry.
            if (QString(e.name) == "MnuDMenu" && w->MnuDMenu->text() != panelCaption)
                w->commands().run("MnuDMenu"); // back as it was
        }
    }
}

// "cmdQuick" resets `ExistingSet` from -1 to 0 and opens the set header window with a fixed name
// it cannot edit.
TEST_F(CommandsTest, PresetsOfTheWindowsOpened)
{
    login(1);
    st.ExistingSet = -1;
    w->commands().run("cmdQuick");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].window, QStringLiteral("frmsethd"));
    EXPECT_EQ(st.ExistingSet, 0);
    EXPECT_TRUE(opened[0].presets.contains({"txtsetNme", "quick---"}));
    EXPECT_TRUE(opened[0].presets.contains({"txtSetDsc", "File will not be saved upon exit"}));
    EXPECT_TRUE(opened[0].presets.contains({"txtsetNme.enabled", false}));

    struct Case {
        const char *entry, *window, *key, *value;
    } cases[] = {
        {"MnuOpn", "frmGetSet", "lblOpen", "Open"},
        {"MnuSort", "frmGetSet", "caption", "Sort File"},
        {"MnuChg", "frmGetSet", "lblOpen", "Change"},
        {"MnuGlobal", "frmGetSet", "caption", "Global expand and fill"},
        {"MnuGlobMir", "frmGetSet", "lblOpen", "Mirror"},
        {"MnuCopySet", "frmRenme", "OptreCopy(1)", nullptr},
        {"MnuDelDir", "FrmDir", "lblChng", "Delete"},
        {"MnuImpDel", "frmImp", "txtPattern", "*.txt;*.csv"},
        {"MnuImpDel", "frmImp", "lblType", "2"},
        {"MnuImptp3", "frmImp", "lblType", "8"},
        {"MnuImpTp1", "frmImp", "lblType", "5"},
        {"MnuImptp2", "frmImp", "lblType", "6"},
        {"MnuImpXmt", "frmImp", "lblType", "7"},
    };
    for (const auto &c : cases) {
        opened.clear();
        w->commands().run(c.entry);
        ASSERT_EQ(opened.size(), 1) << c.entry;
        EXPECT_EQ(opened[0].window, QString(c.window)) << c.entry;
        // A null value in a case means the key is expected to hold boolean true rather than text,
        // as for "OptreCopy(1)".
        const QVariant want = c.value ? QVariant(QString(c.value)) : QVariant(true);
        EXPECT_TRUE(opened[0].presets.contains({c.key, want})) << c.entry << " " << c.key;
    }
    opened.clear();
    w->commands().run("MnuImpAsc");
    // Import codes 1 to 3 leave the pattern box enabled, while codes 4 and 8 disable it.
    EXPECT_FALSE(opened[0].presets.contains({"txtPattern.enabled", false})) << "codes 1 to 3 leave the box enabled";
    opened.clear();
    w->commands().run("MnuImptp3");
    EXPECT_TRUE(opened[0].presets.contains({"txtPattern.enabled", false}));
    opened.clear();
    w->commands().run("MnuImpExcel");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].presets.contains({"lblType", QString("4")}));
    EXPECT_TRUE(opened[0].presets.contains({"txtPattern.enabled", false}));
}

// The chooser is registered here without an open callback and given an "lblOpen" label. The second
// command must reuse the loaded window and rewrite both its label and its title for the new mode.
TEST_F(CommandsTest, AStillLoadedWindowTakesTheNewMode)
{
    login(3);
    st.windows.registerWindow("frmGetSet", [](AppState &) {
        auto *chooser = new QWidget;
        (new QLabel(chooser))->setObjectName("lblOpen");
        return chooser;
    });
    w->commands().run("MnuOpn");
    QWidget *first = st.windows.loaded("frmGetSet");
    ASSERT_NE(first, nullptr);
    w->commands().run("MnuGlobal");
    EXPECT_EQ(st.windows.loaded("frmGetSet"), first);
    EXPECT_EQ(first->findChild<QLabel *>("lblOpen")->text(), QStringLiteral("Global"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Global expand and fill"));
}

// The toolbar and panel ask first, with No as the default button. Answering No keeps the window
// shown, and Yes hides it.
TEST_F(CommandsTest, ExitAsksFromToolbarAndPanelOnly)
{
    login(0); // exit needs no login
    ui.answer(vbNo);
    w->commands().run("cmdExit");
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Ok to exit Brivon Label Printing Software?"));
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);
    ui.answer(vbYes);
    w->commands().run("cmdmenu(9)");
    EXPECT_FALSE(w->isVisible());

    // A second window on the same state shows that the menu exit closes without asking, so the box
    // count stays at the two boxes from before.
    MdiPelk other(st);
    ASSERT_TRUE(other.Form_Load());
    other.commands().run("MnuExit");
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(ui.boxes.size(), 2u) << "no question from the menu";
}

// The launcher fails every start, so restore tries "pkbackup" and then "backup", and then shows
// two boxes, each needing one of the two queued answers.
TEST_F(CommandsTest, BackupWithNeitherProgramAndHelp)
{
    login(2);
    w->commands().startProgram = [this](const QString &program) {
        started << program;
        return false;
    };
    ui.answer().answer();
    w->commands().run("MnuRest");
    EXPECT_EQ(started, QStringList({"pkbackup", "backup"}));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Dos (pkbackup) or Win95 (Backup) not found or invalid path"));
    EXPECT_EQ(ui.boxes[1].text, QStringLiteral("If Win95, Install backup and make path Win 3.1 capable."));

    login(0);
    w->commands().run("cmdHelp");
    EXPECT_EQ(ui.helpContexts, std::vector<int>{1}) << "help needs no login";
    EXPECT_EQ(w->property("helpContext").toInt(), 43);
}
