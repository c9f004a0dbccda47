/*
 * Checks the guard that keeps one copy of the program running, from both sides: real program
 * processes started against a shared runtime folder, and an in-process SingleInstance playing the
 * running copy. The socket file whose appearance marks a running copy lives in that runtime
 * folder, so copies given the same folder see each other. settingsRow takes before-and-after
 * snapshots to show that a second start leaves the settings table alone. The last two tests check
 * how writeProfileHandle rewrites the profile file.
 */
#include "common/Database.h"
#include "common/Errors.h"
#include "shell/SingleInstance.h"
#include "support/FileFaultScope.h"
#include "support/TestProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QLocalSocket>
#include <gtest/gtest.h>

using namespace shell;
using testing_support::TestProgramFolder;

namespace {

// Starts the real program in a program folder, with its own runtime and config folders.
std::unique_ptr<QProcess> startPelk(const QString &programDir, const QString &userDir)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The socket lives in the runtime folder, so each test's temporary folder keeps its copies
    // apart from any other running copy.
    env.insert("XDG_RUNTIME_DIR", userDir);
    // The profile is written under this folder, which is where the first test reads MdiPelk.INI.
    env.insert("XDG_CONFIG_HOME", userDir + "/config");
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(programDir);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(PELK_BINARY, {});
    return p;
}

// Flattens every value of every tblDeflt row into one '|'-joined string, so two snapshots compare
// equal only when no stored value changed.
QString settingsRow(const QString &dbPath)
{
    common::db::Database d;
    d.Open(dbPath);
    auto rs = d.OpenRecordset("tblDeflt");
    QStringList out;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        for (int i = 0; i < rs->table().columns.size(); ++i)
            out << rs->value(i).toString();
    return out.join('|');
}

} // namespace

TEST(SingleInstanceTest, SecondStartRestoresTheFirstAndEndsWithoutTouchingSettings)
{
    TestProgramFolder folder;
    folder.copyShipped("Language.eng");
    folder.makeDatabase(true);
    {
        common::db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblDeflt");
        rs->AddNew();
        rs->setValue("DRecNo", 1);
        rs->setValue("DataDir", folder.dir() + "data");
        rs->setValue("DLang", "eng");
        rs->setValue("Display", 1);
        rs->Update();
    }
    const QString before = settingsRow(folder.databasePath());
    QTemporaryDir user;

    auto first = startPelk(folder.dir(), user.path());
    ASSERT_TRUE(first->waitForStarted());
    // The socket file existing shows that the first copy has taken the running role; the second
    // copy is started only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(user.path() + "/Pelk.socket"); }, 20000));

    // The second copy must end on its own with code 0, leave the first running, and write nothing
    // to tblDeflt.
    auto second = startPelk(folder.dir(), user.path());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy goes on";
    EXPECT_EQ(settingsRow(folder.databasePath()), before);

    QFile ini(user.path() + "/config/MdiPelk.INI");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // The profile must hold a [Background] section whose Hwnd value is a space followed by digits.
    EXPECT_TRUE(text.contains(QRegularExpression("\\[Background\\]\\nHwnd= \\d+\\n"))) << text.toStdString();

    first->kill();
    first->waitForFinished();
}

TEST(SingleInstanceTest, RunningCopyIsAskedToRestoreItsWindow)
{
    QTemporaryDir user;
    // The test process itself is the running copy here, and the started program is only the second
    // copy.
    SingleInstance running(user.path());
    ASSERT_EQ(running.acquire(), SingleInstance::Result::First);
    QList<int> keys;
    running.onKeyUp = [&](int key) { keys << key; };

    TestProgramFolder folder; // the second copy never gets as far as its program folder
    auto second = startPelk(folder.dir(), user.path());
    // qWaitFor processes events while it waits, which lets the in-process SingleInstance read what
    // the second copy sends before the key list is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(keys, QList<int>({SingleInstance::kRestoreKey}));
}

// One mebibyte of digits with no line end: the running copy must hang up and report no key.
TEST(SingleInstanceTest, ALineLongerThanAKeyIsCutOff)
{
    QTemporaryDir user;
    SingleInstance running(user.path());
    ASSERT_EQ(running.acquire(), SingleInstance::Result::First);
    QList<int> keys;
    running.onKeyUp = [&](int key) { keys << key; };

    QLocalSocket flood;
    flood.connectToServer(QDir(user.path()).filePath("Pelk.socket"));
    ASSERT_TRUE(flood.waitForConnected(5000));
    flood.write(QByteArray(1 << 20, '7'));
    EXPECT_TRUE(QTest::qWaitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 20000))
        << "the running copy hangs up instead of keeping the line";
    EXPECT_TRUE(keys.isEmpty());
}

// Only the Hwnd value under [Background] changes, from 5 to 1234. Other sections, keys, their
// order and the space after '=' are all kept.
TEST(SingleInstanceTest, ProfileKeepsOtherEntries)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/MdiPelk.INI";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Other]\nKey=1\n[Background]\nHwnd= 5\nMore=x\n");
    f.close();
    writeProfileHandle(path, 1234);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Other]\nKey=1\n[Background]\nHwnd= 1234\nMore=x\n"));
}

TEST(SingleInstanceTest, AProfileThatCannotBeReadIsLeftAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/MdiPelk.INI";
    const QByteArray before("[Other]\nKey=1\n[Background]\nHwnd= 5\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    int reads = 0;
    {
        // Every read of this path throws ErrDeviceIO. The counter stops throwing after 1000 reads,
        // so a retry loop could not run forever.
        testing_support::FileFaultScope faults([&](common::FileStep step, const QString &at) {
            if (step == common::FileStep::Read && at == path && ++reads <= 1000)
                throw common::PelkError(common::ErrDeviceIO);
        });
        writeProfileHandle(path, 1234);
    }
    // A single read attempt shows that a failed read is not retried, and the file must come out
    // unchanged.
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    // A missing profile is no failed read: it is made.
    ASSERT_TRUE(QFile::remove(path));
    // With no file at all, one holding only the [Background] section is created.
    writeProfileHandle(path, 1234);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Background]\nHwnd= 1234\n"));
}
