/*
 * Tests the password maintenance window frmPass and the checkPasswords rule it applies.
 * checkPasswords takes three LevelEntry values, each either typed text or a mark that the stored
 * password is kept. It returns nothing when the entries are accepted, or a refusal with a message
 * number and the index of the box at fault. The window tests type into the three boxes, call the
 * Accept or Cancel handlers, and read columns 1 to 3 of the tblspec row back.
 */
#include "ShellFixture.h"
#include "shell/ShellWindows.h"
#include "shell/frmPass.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace common;
using namespace shell;

namespace {

// The first member marks whether the stored password is kept, and the second holds the text typed.
LevelEntry typed(const char *t) { return {false, t}; }
LevelEntry stored() { return {true, {}}; }

class PasswordMaintenanceTest : public shell_testing::ShellFixture {
protected:
    // Reads columns 1 to 3 of the first tblspec row; each test calling it has a row stored by
    // then.
    std::array<QString, 3> storedColumns()
    {
        db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblspec");
        rs->MoveFirst();
        return {rs->value(1).toString(), rs->value(2).toString(), rs->value(3).toString()};
    }
};

} // namespace

TEST(PasswordRules, LengthAndOrder)
{
    struct Case {
        std::array<LevelEntry, 3> levels;
        int message, box; // message 0: accepted
    } cases[] = {
        {{typed(""), typed(""), typed("")}, 0, 0},
        {{typed("top1"), typed(""), typed("")}, 0, 0},
        {{typed("top1"), typed("mid2"), typed("")}, 0, 0},
        {{stored(), stored(), typed("low3")}, 0, 0},
        {{typed(""), typed("mid2"), typed("")}, 535, 0},
        {{typed(""), typed(""), typed("low3")}, 536, 1}, // level two is what is missing
        {{typed("top1"), typed(" "), stored()}, 536, 1},
        {{typed("ab"), typed(""), typed("")}, 537, 0},
        {{typed("top1"), typed(" x "), typed("")}, 537, 1},
    };
    for (const auto &c : cases) {
        // Worked case: for top1 and " x ", trimming the blanks leaves one character in box 1,
        // under three, so the refusal is 537 on box 1; a lone blank counts as empty, so it gives
        // 536 instead.
        const auto refusal = checkPasswords(c.levels);
        if (c.message == 0) {
            EXPECT_FALSE(refusal.has_value()) << c.levels[0].typed.toStdString() << "/" << c.levels[1].typed.toStdString();
        } else {
            ASSERT_TRUE(refusal.has_value()) << c.message;
            EXPECT_EQ(refusal->message, c.message);
            EXPECT_EQ(refusal->box, c.box);
        }
    }
}

TEST_F(PasswordMaintenanceTest, NoRowThenNewPasswordsAreStoredHashed)
{
    auto *w = new frmPass(st);
    for (QLineEdit *box : w->txtLevel)
        EXPECT_TRUE(box->text().isEmpty());
    // Only the first two boxes are filled, so level three is stored empty.
    QTest::keyClicks(w->txtLevel[0], "top1");
    QTest::keyClicks(w->txtLevel[1], "mid2");
    EXPECT_EQ(w->txtLevel[0]->displayText(), "****") << "each character shows as a star";
    w->cmdAccept_Click();
    const auto cols = storedColumns();
    EXPECT_TRUE(verifyPassword("top1", cols[0]));
    EXPECT_TRUE(verifyPassword("mid2", cols[1]));
    // An empty level is stored as 20 blanks rather than as a hash.
    EXPECT_EQ(cols[2], QString(20, ' ')) << "an empty level";
    EXPECT_FALSE(cols[0].contains("top1"));
}

TEST_F(PasswordMaintenanceTest, StoredPasswordsAreNeverShownAndKeptUntouched)
{
    storePasswords("top1", "mid2", "low3");
    const auto before = storedColumns();
    {
        auto *w = new frmPass(st);
        for (QLineEdit *box : w->txtLevel) {
            EXPECT_FALSE(box->text().isEmpty()) << "a box stands for the stored password";
            EXPECT_NE(box->text(), QStringLiteral("top1"));
        }
        // Level 3 emptied, level 2 retyped, level 1 untouched.
        w->txtLevel[2]->selectAll();
        QTest::keyClick(w->txtLevel[2], Qt::Key_Delete);
        w->txtLevel[1]->selectAll();
        QTest::keyClicks(w->txtLevel[1], "newmid");
        EXPECT_EQ(w->txtLevel[1]->text(), QStringLiteral("newmid"));
        w->cmdAccept_Click();
    }
    const auto after = storedColumns();
    // The untouched box keeps the exact stored hash; it is not rehashed.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_TRUE(verifyPassword("newmid", after[1]));
    EXPECT_EQ(after[2], QString(20, ' '));
}

TEST_F(PasswordMaintenanceTest, RefusalsKeepTheWindowAndWriteNothing)
{
    storePasswords("top1", "", "");
    const auto before = storedColumns();
    auto *w = new frmPass(st);
    w->show();
    w->txtLevel[0]->selectAll();
    QTest::keyClick(w->txtLevel[0], Qt::Key_Delete);
    QTest::keyClicks(w->txtLevel[2], "low3");
    // A reply is queued for the refusal box Accept raises.
    ui.answer();
    w->cmdAccept_Click();
    EXPECT_EQ(ui.boxes.back().text, QStringLiteral("You must have a level two"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(storedColumns(), before);
    // Cancel closes without writing, so the stored columns stay as before.
    w->cmdCan_Click();
    EXPECT_EQ(storedColumns(), before);
}

// The database cannot be read as the window opens (held by another program, or gone for a
// moment): boxes that stood for no passwords would have Accept write blanks over all three.
TEST_F(PasswordMaintenanceTest, AWindowThatCouldNotReadThePasswordsDoesNotOpen)
{
    storePasswords("top1", "mid2", "low3");
    const auto before = storedColumns();
    registerShellWindows(st.windows);
    const QString db = folder.databasePath();
    // Renaming the database away makes the read fail as the window opens. It is renamed back
    // before the checks so storedColumns can read it.
    ASSERT_TRUE(QFile::rename(db, db + ".away"));
    ui.answer();
    QWidget *w = st.windows.show(st, "frmPass");
    ASSERT_TRUE(QFile::rename(db + ".away", db));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 3024 = ")) << ui.boxes[0].text.toStdString();
    // show returns null because the window refused to open.
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(storedColumns(), before);
}
