/*
 * Checks the printer font list. Resident cpi fonts are read from a shipped file in the program
 * folder, one tab-separated name and family per line, and printerFonts places them ahead of the
 * installed families, here including Liberation Sans and Arial.
 */
#include "platform/PrinterFonts.h"
#include "support/TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(PrinterFontsTest, ResidentCpiFontsComeFromTheProgramFolderBeforeTheInstalledFamilies)
{
    testing_support::TestProgramFolder f;
    f.copyShipped(platform::kResidentFontsFile);
    const auto resident = platform::loadResidentFonts(f.path(platform::kResidentFontsFile));
    ASSERT_FALSE(resident.isEmpty());
    for (const auto &r : resident) {
        EXPECT_TRUE(r.name.contains("cpi")) << r.name.toStdString();
        EXPECT_LE(r.name.size(), 20);
        EXPECT_GT(r.cpi, 0);
    }

    const QStringList fonts = platform::printerFonts(f.dir());
    EXPECT_EQ(fonts.first(), resident.first().name);
    EXPECT_TRUE(fonts.contains("Courier 10cpi"));
    EXPECT_TRUE(fonts.contains("Liberation Sans")) << "installed scalable families are offered too";
    EXPECT_TRUE(fonts.contains("Arial")) << "the default font of a new set exists on every printer";

    QFile bad(f.path("fonts.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The comment line, the blank line and "Draft cpi", which has no number before cpi, are
    // skipped; a missing file gives an empty list.
    bad.write("# comment\nDraft cpi\tLiberation Mono\nGothic 5cpi\tLiberation Mono\n\n");
    bad.close();
    const auto parsed = platform::loadResidentFonts(f.path("fonts.txt"));
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0].name, "Gothic 5cpi");
    EXPECT_EQ(parsed[0].cpi, 5);
    EXPECT_EQ(parsed[0].family, "Liberation Mono");
    EXPECT_TRUE(platform::loadResidentFonts(f.path("none.txt")).isEmpty());
}
