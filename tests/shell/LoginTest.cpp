/*
 * Drives the main window's password prompt with Qt key events and checks the resulting access
 * level, login flag, try counter and message boxes. Each test first stores passwords through the
 * fixture, then calls start() to load the form, then types entries. Before any step that should
 * raise a message box, ui.answer() queues a reply for the scripted UI. The master-password tests
 * write and read a hash in the program folder. The last test calls hashPassword and verifyPassword
 * directly, covering the earlier PBKDF2 stored form and stored costs that are out of range.
 */
#include "ShellFixture.h"

#include <QLineEdit>
#include <QApplication>
#include <QToolButton>
#include "common/Errors.h"
#include <QPasswordDigestor>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace common;
using namespace shell;

namespace {

// Both helpers work on the fixture's shared AppState st, so the access level a test reads is the
// one the window it started set.
class LoginTest : public shell_testing::ShellFixture {
protected:
    // Starts the main window and types the entry into the prompt, then Enter.
    std::unique_ptr<MdiPelk> start()
    {
        auto w = std::make_unique<MdiPelk>(st);
        // A failed load is recorded as a test failure, but the window is still returned so later
        // checks can run and report.
        EXPECT_TRUE(w->Form_Load());
        return w;
    }
    void type(MdiPelk &w, const QString &entry)
    {
        QTest::keyClicks(w.txtPass, entry);
        QTest::keyClick(w.txtPass, Qt::Key_Return);
    }
};

} // namespace

TEST_F(LoginTest, ThePromptShowsAStarForEachCharacter)
{
    storePasswords("alpha1", "", "");
    auto w = start();
    QTest::keyClicks(w->txtPass, "alp");
    // displayText gives the masked form, so three key clicks must show exactly three stars.
    EXPECT_EQ(w->txtPass->displayText(), "***");
    w->close();
}

TEST_F(LoginTest, StoredPasswordsAgainstEntries)
{
    struct Case {
        const char *p1, *p2, *p3, *entry;
        int level; // 0: refused with message 539
    } cases[] = {
        {"alpha1", "", "", "alpha1", 1},
        {"alpha1", "", "", "", 2},           // an empty level is met by an empty entry
        {"alpha1", "", "", "ALPHA1", 0},     // case counts
        {"alpha1", "", "", "  alpha1 ", 1},  // blanks around are trimmed
        {"alpha1", "beta22", "", "", 3},
        {"alpha1", "beta22", "gamma3", "", 0},
        {"alpha1", "beta22", "gamma3", "gamma3", 3},
        {"alpha1", "same99", "same99", "same99", 2}, // the higher level wins
    };
    // Each case removes the stored row before writing its own, so it runs against its three
    // passwords alone.
    for (const auto &c : cases) {
        { // the stored row for this case
            db::Database d;
            d.Open(folder.databasePath());
            auto rs = d.OpenRecordset("tblspec");
            // RecordCount is checked first so Delete is not called on an empty table, as in the
            // first case.
            if (rs->RecordCount())
                rs->Delete();
        }
        storePasswords(c.p1, c.p2, c.p3);
        auto w = start();
        // Passwords are stored, so loading must leave the level at 0; any later rise can only come
        // from the typed entry.
        ASSERT_EQ(st.AccessLevel, 0) << c.entry;
        ASSERT_TRUE(w->txtPass->isVisible());
        // A refusal raises a message box, so its reply is queued before typing.
        if (c.level == 0)
            ui.answer();
        type(*w, c.entry);
        // Worked case: with alpha1, beta22 and gamma3 all set, an empty entry matches none of them
        // and the level stays 0; with only the first two set, the empty third slot matches it and
        // the level is 3.
        EXPECT_EQ(st.AccessLevel, c.level) << c.p1 << "/" << c.p2 << "/" << c.p3 << " <- '" << c.entry << "'";
        EXPECT_EQ(w->LoggedIn, c.level > 0);
        if (c.level == 0) {
            EXPECT_EQ(ui.boxes.back().text, QStringLiteral("Incorrect password"));
            EXPECT_EQ(w->LoginTries, 1);
        } else {
            EXPECT_FALSE(w->txtPass->isVisible());
        }
        EXPECT_TRUE(w->txtPass->text().isEmpty()) << "the box is emptied either way";
        w->close();
    }
}

TEST_F(LoginTest, ShortEntriesAreNoTryAndTheThirdFailureEndsTheProgram)
{
    storePasswords("alpha1", "beta22", "gamma3");
    auto w = start();
    ui.answer();
    // Two characters is under the three-character minimum, so the entry is refused without adding
    // to LoginTries.
    type(*w, "ab");
    EXPECT_EQ(ui.boxes.back().text, QStringLiteral("Password must be from 3 to 10 characters"));
    EXPECT_EQ(w->LoginTries, 0);

    // Three replies are queued, one for the refusal box of each wrong entry that follows.
    ui.answer().answer().answer();
    type(*w, "wrong1");
    type(*w, "wrong2");
    EXPECT_TRUE(w->isVisible()) << "after the second failure the prompt waits again";
    type(*w, "wrong3");
    EXPECT_EQ(w->LoginTries, 3);
    EXPECT_FALSE(w->isVisible()) << "the third failure closes the main window";
    EXPECT_EQ(st.AccessLevel, 0);
}

TEST_F(LoginTest, TheEntryIsWhatWasTypedNotWhatTheBoxShows)
{
    storePasswords("alpha1", "", "");
    auto w = start();
    // The X is erased by Backspace, so the characters typed come to alpha1.
    QTest::keyClicks(w->txtPass, "alphX");
    QTest::keyClick(w->txtPass, Qt::Key_Backspace);
    QTest::keyClicks(w->txtPass, "a1");
    // text() returns stars here, so the window must keep the typed characters apart from the box;
    // the level of 1 after Return shows that the kept entry is alpha1.
    EXPECT_EQ(w->txtPass->text(), QStringLiteral("******"));
    QTest::keyClick(w->txtPass, Qt::Key_Return);
    EXPECT_EQ(st.AccessLevel, 1);
}

TEST_F(LoginTest, LeavingThePromptTestsOnlyAnEntry)
{
    storePasswords("alpha1", "beta22", "gamma3");
    auto w = start();
    w->activateWindow();
    // Focus moves only take effect in the active window, so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->txtPass->setFocus();
    // MouseFocusReason stands for a click on another button; with an empty entry the focus is
    // expected back on the password box.
    w->cmdNew->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w->LoginTries, 0) << "leaving an empty prompt is not a try";
    EXPECT_EQ(QApplication::focusWidget(), w->txtPass);

    // Leaving the box with a wrong entry raises the refusal box, so a reply is queued.
    ui.answer();
    QTest::keyClicks(w->txtPass, "wrong1");
    w->cmdNew->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w->LoginTries, 1) << "leaving after a wrong password counts as Enter does";
}

TEST_F(LoginTest, MasterPasswordMatchesOnlyExactly)
{
    storePasswords("alpha1", "beta22", "gamma3");
    writeMasterPassword(folder.dir(), "OPENSAME");
    // A five-character master password is refused with PelkError, and the one written before stays
    // in place.
    EXPECT_THROW(writeMasterPassword(folder.dir(), "short"), PelkError);
    {
        auto w = start();
        // The reply is for the refusal of the entry with a leading blank.
        ui.answer();
        type(*w, " OPENSAME");
        EXPECT_EQ(st.AccessLevel, 0) << "no trimming for the master password";
        type(*w, "OPENSAME");
        // The exact master password gives level 1, although it matches none of the stored
        // passwords.
        EXPECT_EQ(st.AccessLevel, 1);
        w->close();
    }
    QFile ini(folder.dir() + "Installation.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("OPENSAME")) << "kept only as a hash";
}

// The installation's own tool, a program without windows, sets the password the login takes.
TEST_F(LoginTest, TheProgramFolderToolSetsTheMasterPassword)
{
    QProcess tool;
    // Forwarding the channels puts the tool's own output into the test log. The password goes in
    // on standard input, and closing the write channel lets the tool see the end of input.
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(PELK_MKPROGRAM, {"master-password", folder.dir()});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write("OPENSAME\n");
    tool.closeWriteChannel();
    // qWaitFor keeps the event loop running while it polls, for up to 60000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_TRUE(verifyPassword("OPENSAME", readMasterPassword(folder.dir())));
}

TEST_F(LoginTest, StartActionRunsOnlyAfterTheLogin)
{
    storePasswords("alpha1", "", "");
    writeSettings(1);
    auto w = std::make_unique<MdiPelk>(st);
    // The spy is attached before Form_Load, so a command emitted during start-up would be counted;
    // none may come before the password is accepted.
    QSignalSpy commands(w.get(), &MdiPelk::commandRequested);
    ASSERT_TRUE(w->Form_Load());
    EXPECT_EQ(commands.size(), 0);
    type(*w, "alpha1");
    ASSERT_EQ(commands.size(), 1);
    // The command name is the signal's first argument.
    EXPECT_EQ(commands[0][0].toString(), QStringLiteral("cmdmenu(1)"));
}

TEST(PasswordHash, StoredFormIsSaltedAndNotThePassword)
{
    const QString a = hashPassword("alpha1");
    const QString b = hashPassword("alpha1");
    EXPECT_NE(a, b) << "salted";
    EXPECT_FALSE(a.contains("alpha1"));
    // 128 characters is the upper bound the stored form must keep to.
    EXPECT_LE(a.size(), 128);
    EXPECT_TRUE(verifyPassword("alpha1", a));
    EXPECT_FALSE(verifyPassword("alpha2", a));
    EXPECT_FALSE(verifyPassword("alpha1", ""));
    EXPECT_FALSE(verifyPassword("alpha1", "alpha1")) << "a plain text is no stored form";
    EXPECT_TRUE(a.startsWith("$argon2id$")) << a.toStdString();
    EXPECT_TRUE(a.contains("m=65536,t=2,")) << "the library's interactive limits, not the test fixtures' least cost";

    // A least-cost hash verifies by the cost it carries.
    EXPECT_TRUE(verifyPassword("beta22", shell_testing::cheapHash("beta22")));
    // The cheap hash carries its own cost parameters, and verification reads them from the string.
    EXPECT_FALSE(verifyPassword("beta2", shell_testing::cheapHash("beta22")));
    EXPECT_FALSE(verifyPassword("alpha1", a.left(a.size() - 2))) << "a cut hash";

    // Hashes stored in the earlier form still log in.
    const QByteArray salt("0123456789abcdef");
    // Builds the earlier format by hand: scheme, iteration count 1000, base64 salt and the base64
    // of a 32-byte PBKDF2-SHA256 key, joined by $ signs.
    const auto earlier = [&](const char *plain) {
        return "$pbkdf2-sha256$1000$" + QString::fromLatin1(salt.toBase64()) + "$" +
               QString::fromLatin1(
                   QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain, salt, 1000, 32).toBase64());
    };
    EXPECT_TRUE(verifyPassword("gamma3", earlier("gamma3")));
    EXPECT_FALSE(verifyPassword("gamma4", earlier("gamma3")));

    // A stored cost above what the program ever stores is damage, refused at once.
    EXPECT_FALSE(verifyPassword("gamma3", "$pbkdf2-sha256$2147483647$" + QString::fromLatin1(salt.toBase64()) + "$AAAA"));
    // Raising the time cost t or the memory cost m in a genuine hash must be refused rather than
    // computed; one check is made for each parameter.
    QString dearer = a;
    dearer.replace("m=65536,t=2,", "m=65536,t=2000000,");
    EXPECT_FALSE(verifyPassword("alpha1", dearer));
    dearer = a;
    // m is in KiB, so 4194304 is 64 times the 65536 the program stores.
    dearer.replace("m=65536,", "m=4194304,");
    EXPECT_FALSE(verifyPassword("alpha1", dearer));
}
