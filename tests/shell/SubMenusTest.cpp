/*
 * Drives the import, edit and directory sub-menus through the window registry in AppState, with
 * the windows they open replaced by recorders. The fixture registers the real sub-menus, then
 * gives each target window name a factory that makes a plain QWidget and a show callback that
 * appends the name and presets to opened. The destructor deletes whatever the registry still holds
 * for both groups. Tests open a menu, click one of its buttons, and then check opened, the
 * scripted UI's message boxes and beeps, and whether the menu is still visible.
 */
#include "common/AppState.h"
#include "shell/SubMenus.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace common;
using namespace shell;

namespace {

// One showing of a target window: its registered name and the presets it was shown with.
struct Opened {
    QString window;
    Presets presets;
};

// The sub-menus registered as the program registers them, and stand-ins for the windows
// they open that record what they were shown with.
class SubMenuTest : public ::testing::Test {
protected:
    SubMenuTest()
    {
        folder.copyShipped("Language.eng");
        st.AppDir = folder.dir();
        OpenLanguageFile(st, "eng");
        registerSubMenus(st.windows);
        // Registered after registerSubMenus, so each of these names is tied to a recorder that the
        // sub-menu buttons reach.
        for (const char *name : {"frmImp", "frmRenme", "frmMoveSet", "frmGetSet", "FrmDir", "FrmADir"})
            st.windows.registerWindow(
                name, [](AppState &) { return new QWidget; },
                [this, name](QWidget *, const Presets &p) { opened.push_back({QLatin1String(name), p}); });
    }
    ~SubMenuTest() override
    {
        for (const char *name : {"frmImp", "frmRenme", "frmMoveSet", "frmGetSet", "FrmDir", "FrmADir"})
            delete st.windows.loaded(name);
        for (const char *name : {"frmIMenu", "frmEMenu", "frmDmenu"})
            delete st.windows.loaded(name);
    }

    SubMenu *open(const char *name)
    {
        // A sub-menu closed before is gone once its deletion has run; each opening is afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // qobject_cast gives null if the window shown is not a SubMenu, and the tests then stop at
        // ASSERT_TRUE.
        return qobject_cast<SubMenu *>(st.windows.show(st, name));
    }

    testing_support::TestProgramFolder folder;
    testing_support::ScriptedUi ui;
    AppState st{ui};
    std::vector<Opened> opened;
};

} // namespace

TEST_F(SubMenuTest, ImportButtonsPresetTheChooserByType)
{
    // A language of our own shows which texts come from the table and which are fixed.
    folder.writeLanguage("Language.tst", {{305, "T1"}, {312, "T3"}, {313, "T2"}, {315, "T5"}, {316, "T6"}, {317, "T7"},
                                          {318, "T8"}, {447, "Importer"}, {452, "B1"}, {455, "Tableur"}, {477, "Annuler"}});
    OpenLanguageFile(st, "tst");
    const struct {
        QString title, pattern;
        bool locked;
    } cases[] = {
        {"T1", "*.*", false},     {"T2", "*.*", false},   {"T3", "*.txt", false}, {"Excel worksheet import", "*.xls?", true},
        {"T5", "*.ind", true},    {"T6", "*.dta", true},  {"T7", "*.xmt", true},  {"T8", "*.txt", false},
    };
    // Button i selects import type i + 1. For example, button 4 is type 5, with caption T5,
    // pattern *.ind, txtPattern disabled and lblType "5", whenever that type opens a chooser.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        QPointer<SubMenu> menu = open("frmIMenu");
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->windowTitle(), QStringLiteral("Importer"));
        EXPECT_EQ(menu->buttons[0]->text(), QStringLiteral("B1"));
        EXPECT_EQ(menu->buttons[3]->text(), QStringLiteral("Excel")) << "never taken from the table";
        EXPECT_EQ(menu->cmdCan->text(), QStringLiteral("Annuler"));
        const size_t before = opened.size();
        menu->buttons[i]->click();
        // The QPointer becomes null if the closed menu has been deleted, and that counts as
        // closed.
        EXPECT_FALSE(menu && menu->isVisible()) << "closes once the chooser is shown";

        if (!importTypeOpens(i + 1)) {
            EXPECT_EQ(opened.size(), before) << "types without a reader yet open nothing";
            continue;
        }
        ASSERT_EQ(opened.size(), before + 1);
        EXPECT_EQ(opened.back().window, QStringLiteral("frmImp"));
        // The presets are compared in order, so the disabled flag must come between txtPattern and
        // lblType.
        Presets want{{"caption", cases[i].title}, {"filimp", cases[i].pattern}, {"txtPattern", cases[i].pattern}};
        if (cases[i].locked)
            want.append({"txtPattern.enabled", false});
        want.append({"lblType", QString::number(i + 1)});
        EXPECT_EQ(opened.back().presets, want);
    }
    // The import menu beeps at no access level, because it makes no level check.
    EXPECT_EQ(ui.beeps, 0) << "no access test at any level";
}

TEST_F(SubMenuTest, EditAndDirectoryButtonsByAccessLevel)
{
    const struct {
        const char *menu;
        int button;
        int lowestLevel; // the lowest level allowed: 3 bottom, 2 middle, 1 top
        Opened target;
    } cases[] = {
        {"frmEMenu", 0, 3, {"frmRenme", {{"OptreCopy(0)", true}}}},
        {"frmEMenu", 1, 3, {"frmRenme", {{"OptreCopy(1)", true}}}},
        {"frmEMenu", 2, 2, {"frmMoveSet", {}}},
        {"frmEMenu", 3, 2, {"frmGetSet", {{"lblOpen", "Sort"}, {"caption", "Sort File"}}}},
        {"frmEMenu", 4, 2, {"frmGetSet", {{"lblOpen", "Global"}, {"caption", "Global expand and fill"}}}},
        {"frmEMenu", 5, 2, {"frmGetSet", {{"lblOpen", "Mirror"}, {"caption", "Global Mirror"}}}},
        {"frmEMenu", 6, 2, {"frmGetSet", {{"lblOpen", "Change"}, {"caption", "Change a File"}}}},
        {"frmDmenu", 0, 2, {"FrmADir", {}}},
        {"frmDmenu", 1, 3, {"FrmDir", {{"lblChng", "Change"}}}},
        {"frmDmenu", 2, 1, {"FrmDir", {{"lblChng", "Delete"}}}},
    };
    for (const auto &c : cases) {
        for (quint8 level : {1, 2, 3}) {
            SCOPED_TRACE(QStringLiteral("%1 button %2 level %3").arg(c.menu).arg(c.button).arg(level).toStdString());
            st.AccessLevel = level;
            QPointer<SubMenu> menu = open(c.menu);
            ASSERT_TRUE(menu);
            const size_t openedBefore = opened.size();
            const size_t boxesBefore = ui.boxes.size();
            const int beepsBefore = ui.beeps;
            // Level 1 is the highest. For example, the delete button of frmDmenu has lowestLevel
            // 1, so levels 2 and 3 are refused.
            const bool allowed = level <= c.lowestLevel;
            if (!allowed)
                ui.answer(vbOK);
            menu->buttons[c.button]->click();
            if (allowed) {
                ASSERT_EQ(opened.size(), openedBefore + 1);
                EXPECT_EQ(opened.back().window, c.target.window);
                EXPECT_EQ(opened.back().presets, c.target.presets);
                EXPECT_EQ(ui.boxes.size(), boxesBefore);
                EXPECT_FALSE(menu && menu->isVisible());
                continue;
            }
            EXPECT_EQ(opened.size(), openedBefore);
            EXPECT_EQ(ui.beeps, beepsBefore + 1);
            ASSERT_EQ(ui.boxes.size(), boxesBefore + 1);
            EXPECT_EQ(ui.boxes.back().text, QStringLiteral("Improper level of access - please consult system administrator"));
            EXPECT_EQ(ui.boxes.back().icon, MsgIcon::Critical);
            EXPECT_EQ(st.MsgAnswer, vbOK);
            // A refusal leaves the edit sub-menu open and closes the directory sub-menu.
            const bool staysOpen = QLatin1String(c.menu) == QLatin1String("frmEMenu");
            EXPECT_EQ(menu && menu->isVisible(), staysOpen);
            if (menu)
                menu->close();
        }
    }
}

TEST_F(SubMenuTest, EscapeCancelAndAnotherWindowCloseWithoutActing)
{
    // Level 1 allows every button, so access plays no part in these closings.
    st.AccessLevel = 1;
    for (const char *name : {"frmIMenu", "frmEMenu", "frmDmenu"}) {
        SCOPED_TRACE(name);
        QPointer<SubMenu> menu = open(name);
        ASSERT_TRUE(menu);
        ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
        // The focus on a button shows that Escape closes the menu even when a button has the key.
        menu->buttons[1]->setFocus();
        QTest::keyClick(menu->buttons[1], Qt::Key_Escape);
        EXPECT_FALSE(menu && menu->isVisible()) << "Escape";

        menu = open(name);
        menu->cmdCan->click();
        EXPECT_FALSE(menu && menu->isVisible()) << "Cancel";

        menu = open(name);
        ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // The menu closes when it loses activation, possibly after the other window becomes
        // active, so the check waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu || !menu->isVisible(); }, 1000)) << "another window became active";
    }
    // None of the three ways of closing may open a target window.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(ui.beeps, 0);
}
