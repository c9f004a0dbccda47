/*
 * Tests the rules behind the set chooser: which names count as set files, the order of the checks
 * that accept or refuse a file, mode words, the preview line, name helpers and the drive a folder
 * lies on. Each function is called directly on literal names, and files are created only for
 * listing.
 */
#include "sets/GetSetRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sets;

TEST(GetSetRules, ListsVersionsZeroToNinetyNineOnly)
{
    QTemporaryDir dir;
    for (const char *name : {"name.i00", "name.i07", "name.i15", "name.i23", "name.i31", "OTHER.I05", "a.b.i2x",
                             "name.20", "name.m00", "name.IDT", "name.ix0", "name.i0", "name.i000", "plain"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder with a set-like name is not listed; only files are.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.i01"));

    // Sorted with case ignored; m00, IDT, i0, i000, ix0 and extensionless names are left out.
    EXPECT_EQ(listSetFiles(dir.path()),
              QStringList({"a.b.i2x", "name.i00", "name.i07", "name.i15", "name.i23", "name.i31", "OTHER.I05"}));
}

TEST(GetSetRules, AcceptChecksRunInOrder)
{
    struct Case {
        const char *mode;
        const char *file;
        qint16 lines;
        std::optional<int> refusal;
    };
    // An empty name is refused with 354 first; for Global a line count other than 1 gives 368;
    // then i31 and i99 get 254.
    const Case cases[] = {
        {"Open", "name.i00", 3, std::nullopt},
        {"Open", "name.i07", 3, std::nullopt},
        {"Open", "name.i15", 3, std::nullopt},
        {"Open", "name.i23", 3, std::nullopt},
        {"Open", "NAME.I29", 3, std::nullopt},
        {"Open", "name.i31", 3, 254},
        {"Sort", "name.i99", 3, 254},
        {"Open", "", 3, 354},
        {"Global", "", 2, 354},
        {"Global", "name.i00", 2, 368},
        {"Global", "name.i31", 2, 368}, // the lines check comes before the version check
        {"Global", "name.i00", 1, std::nullopt},
        {"Global", "name.i31", 1, 254},
        {"Mirror", "name.i00", 2, std::nullopt}, // only "Global" asks for one line
    };
    for (const Case &c : cases)
        EXPECT_EQ(acceptRefusal(c.mode, c.file, c.lines), c.refusal) << c.mode << " " << c.file << " " << c.lines;
}

TEST(GetSetRules, ModeWordsAreTakenAsWritten)
{
    // Only exact, case-matching words give Open, Change or Sort; anything else, even "open", gives
    // Global.
    EXPECT_EQ(chooserModeOf("Open"), ChooserMode::Open);
    EXPECT_EQ(chooserModeOf("Change"), ChooserMode::Change);
    EXPECT_EQ(chooserModeOf("Sort"), ChooserMode::Sort);
    EXPECT_EQ(chooserModeOf("Global"), ChooserMode::Global);
    EXPECT_EQ(chooserModeOf("Mirror"), ChooserMode::Global);
    EXPECT_EQ(chooserModeOf("open"), ChooserMode::Global);
}

TEST(GetSetRules, PreviewLineAndHandOverNames)
{
    const PreviewWords words{"Prod. Code:", "Point Size:", "Lines:"};
    // Parts are separated by two blanks, and 10.0 prints as 10 while 8.5 keeps its decimal.
    EXPECT_EQ(previewLine(words, 68, "TAG-100", 10.0f, 3), "Prod. Code: 68 - TAG-100  Point Size: 10  Lines: 3");
    EXPECT_EQ(previewLine(words, 7, "X", 8.5f, 17), "Prod. Code: 7 - X  Point Size: 8.5  Lines: 17");

    // versionWord gives the dot and the first two extension characters in lower case;
    // nameLessExtension drops only the last extension.
    EXPECT_EQ(versionWord("ABC.I07"), ".i0");
    EXPECT_EQ(nameLessExtension("ABC.i01"), "ABC");
    EXPECT_EQ(nameLessExtension("a.b.i01"), "a.b");
    EXPECT_EQ(chosenFilePath("/sets", "ABC.i01"), "/sets/ABC.i01");
    EXPECT_EQ(chosenFilePath("/", "ABC.i01"), "/ABC.i01");
}

TEST(GetSetRules, FolderLiesOnTheDriveWithTheLongestRoot)
{
    const QList<DriveEntry> drives{{"/", "/"}, {"/home/u", "/home/u"}, {"/home/u/usb", "/home/u/usb [USB]"}};
    // The longest root that the folder equals or lies under wins; /home/user2 only shares
    // characters with /home/u, so it falls back to "/".
    EXPECT_EQ(driveIndexOf("/home/u/sets", drives), 1);
    EXPECT_EQ(driveIndexOf("/home/u", drives), 1);
    EXPECT_EQ(driveIndexOf("/home/u/usb/x", drives), 2);
    EXPECT_EQ(driveIndexOf("/home/user2", drives), 0); // a name that only starts like a root
    EXPECT_EQ(driveIndexOf("/", drives), 0);
    EXPECT_EQ(driveIndexOf("/x", QList<DriveEntry>{{"/home/u", "/home/u"}}), -1);

    // The chain runs from the root down to the target, both included.
    EXPECT_EQ(folderChain("/home/u", "/home/u/a/b"), QStringList({"/home/u", "/home/u/a", "/home/u/a/b"}));
    EXPECT_EQ(folderChain("/", "/a"), QStringList({"/", "/a"}));
    EXPECT_EQ(folderChain("/home/u", "/home/u"), QStringList({"/home/u"}));
}
