/*
 * Tests how startup turns the tblDeflt settings row into StartupSettings, how a saved data folder
 * that no longer exists falls back, and how shutdown writes settings back. The fixture makes a
 * database in a throwaway program folder and keeps it open as mainDb. writeRow inserts the row
 * with DRecNo 1, resolve reads it through OpenSettingsRow as startup does, and stored looks up
 * that row by IdxRec after the code under test has written to it.
 */
#include "common/Database.h"
#include "shell/Startup.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace common;
using namespace shell;
using testing_support::TestProgramFolder;

namespace {

// QVariant fields let a case store a null as well as a value.
struct SettingsRow {
    QVariant dataDir, lang, display, dauto;
};

class StartupTest : public ::testing::Test {
protected:
    StartupTest()
    {
        folder.makeDatabase(false);
        mainDb.Open(folder.databasePath());
    }

    void writeRow(const SettingsRow &r)
    {
        auto rs = mainDb.OpenRecordset("tblDeflt");
        rs->AddNew();
        rs->setValue("DRecNo", 1);
        rs->setValue("DataDir", r.dataDir);
        rs->setValue("DLang", r.lang);
        rs->setValue("Display", r.display);
        rs->setValue("DAuto", r.dauto);
        rs->Update();
    }

    StartupSettings resolve()
    {
        auto rs = db::OpenSettingsRow(mainDb);
        return resolveSettings(folder.dir(), *rs);
    }

    QVariant stored(const char *column)
    {
        auto rs = mainDb.OpenRecordset("tblDeflt");
        rs->setIndex("IdxRec");
        rs->Seek("=", 1);
        // A missing row gives a null QVariant, so a check reads it as empty.
        return rs->NoMatch() ? QVariant() : rs->value(column);
    }

    TestProgramFolder folder;
    db::Database mainDb;
};

} // namespace

// The built-in values are a data folder named data under the program folder, language eng, display
// 2 and start action 0.
TEST_F(StartupTest, NoRowUsesTheBuiltInValues)
{
    const StartupSettings s = resolve();
    EXPECT_TRUE(s.useBuiltIn);
    EXPECT_EQ(s.dataDir, folder.dir() + "data");
    EXPECT_EQ(s.languageCode, QStringLiteral("eng"));
    EXPECT_EQ(s.panelDisplay, 2);
    EXPECT_EQ(s.startAction, 0);
}

TEST_F(StartupTest, SettingsRowResolution)
{
    // A blank or null folder makes the whole row be ignored. A folder is trimmed of spaces but
    // keeps its trailing separator. A two-letter code such as "us" comes back padded to "us ". A
    // null Display or DAuto gives 2 and 0. A relative folder such as "sets" is joined to the
    // program folder.
    struct Case {
        SettingsRow row;
        QString dataDir, lang;
        int display, action;
        bool builtIn;
    } cases[] = {
        {{"   ", "spa", 1, 1}, folder.dir() + "data", "eng", 2, 0, true}, // blank folder: the row is not used
        {{QVariant(), "spa", 1, 1}, folder.dir() + "data", "eng", 2, 0, true},
        {{" /srv/markers/ ", "spa", 1, 2}, "/srv/markers/", "spa", 1, 2, false}, // trailing separator kept
        {{"/srv/markers", "us", QVariant(), QVariant()}, "/srv/markers", "us ", 2, 0, false},
        {{"sets", "eng", 3, 0}, folder.dir() + "sets", "eng", 3, 0, false}, // relative to the program folder
    };
    // Each case first deletes the row left by the case before, so the table holds at most one row.
    for (const auto &c : cases) {
        {
            auto rs = mainDb.OpenRecordset("tblDeflt");
            if (rs->RecordCount())
                rs->Delete();
        }
        writeRow(c.row);
        const StartupSettings s = resolve();
        // The stored data folder labels each case, which tells apart the cases that fail.
        const auto label = c.row.dataDir.toString().toStdString();
        EXPECT_EQ(s.dataDir, c.dataDir) << label;
        EXPECT_EQ(s.languageCode, c.lang) << label;
        EXPECT_EQ(s.panelDisplay, c.display) << label;
        EXPECT_EQ(s.startAction, c.action) << label;
        EXPECT_EQ(s.useBuiltIn, c.builtIn) << label;
    }
}

TEST_F(StartupTest, DataFolderThatNoLongerExists)
{
    QDir(folder.dir()).mkdir("present");
    // An existing folder comes back as given. A missing one falls back to data under the program
    // folder.
    EXPECT_EQ(checkedDataFolder(folder.dir(), folder.dir() + "present"), folder.dir() + "present");
    EXPECT_EQ(checkedDataFolder(folder.dir(), "/no/such/folder"), folder.dir() + "data");
    EXPECT_FALSE(QDir(folder.dir() + "data").exists()) << "the fallback is not created here";
}

// saveSettingsAtShutdown only updates the row and never inserts one. true is stored as Display 1
// and false as 2, and a blank folder is stored as the program folder plus data.
TEST_F(StartupTest, ShutdownWritesOnlyAnExistingRow)
{
    saveSettingsAtShutdown(folder.dir(), "/srv/markers", true);
    EXPECT_EQ(mainDb.OpenRecordset("tblDeflt")->RecordCount(), 0) << "no row is created";

    writeRow({"/old", "eng", 2, 0});
    saveSettingsAtShutdown(folder.dir(), "/srv/markers", true);
    EXPECT_EQ(stored("DataDir").toString(), QStringLiteral("/srv/markers"));
    EXPECT_EQ(stored("Display").toInt(), 1);
    saveSettingsAtShutdown(folder.dir(), "  ", false);
    EXPECT_EQ(stored("DataDir").toString(), folder.dir() + "data");
    EXPECT_EQ(stored("Display").toInt(), 2);

    // A broken database is ignored.
    saveSettingsAtShutdown("/no/such/folder/", "/x", false);
}
