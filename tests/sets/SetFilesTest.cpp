/*
 * Checks the set-file helpers against a scratch folder: which names a set may take, how a marker
 * path is derived from an index path, which files count as versions of a set and which version
 * comes next, and how the header is written and both files opened. Each test gets its own
 * QTemporaryDir, so files touched in one test never show up in another.
 */
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/RecordFile.h"
#include "sets/SetFiles.h"
#include "support/ErrorOf.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sets;
using common::RecordFile;
using testing_support::errorOf;

namespace {

class SetFilesTest : public ::testing::Test {
protected:
    // Returns the folder with a trailing slash, the form the helpers here are given and the form
    // touch() appends names to.
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    void touch(const QString &name)
    {
        QFile f(folder() + name);
        // An ASSERT in a void helper only ends touch(); the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SetFilesTest, SetNamesAreCheckedAsAWhole)
{
    // Twenty-five characters is the longest accepted name; the 26-character one below fails on
    // length alone.
    for (const char *good : {"PANEL", "quick---", "a b", "Panel.7", "1234567890123456789012345"})
        EXPECT_TRUE(isValidSetName(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "a:b", "a*", "a?", "a\"b", "a<b", "a>b", "a|b", "a\tb",
                            "12345678901234567890123456"})
        EXPECT_FALSE(isValidSetName(QString::fromLatin1(bad))) << bad;
}

TEST_F(SetFilesTest, MarkerPathComesFromTheIndexPath)
{
    // An 'i' in either case becomes a lowercase 'm' and the two digits stay; only the last dot
    // counts, so dots in the folder or set name are left alone.
    EXPECT_EQ(markerPathFor("/data/PANEL.i07"), "/data/PANEL.m07");
    EXPECT_EQ(markerPathFor("/data/PANEL.I07"), "/data/PANEL.m07");
    EXPECT_EQ(markerPathFor("/da.ta/my.set.i00"), "/da.ta/my.set.m00");
}

TEST_F(SetFilesTest, VersionsAreFoundByExactPatternRegardlessOfCase)
{
    for (const char *f : {"PANEL.i00", "panel.I03", "PANEL.IDT", "PANEL.IMP", "PANEL.iii", "PANEL.i3", "PANELS.i09",
                          "PANEL.i1x", "PANEL.m05", "PAN.i08", "PANEL.i00.Ab12Cd.pelk-tmp", "PANEL.i00.pelk-swap"})
        touch(QString::fromLatin1(f));
    // Matching ignores case in both name and extension but needs exactly "i" plus two digits, so
    // IDT, iii, i3, i1x, m05, a longer or shorter name, and the temp and swap leftovers are all
    // skipped.
    EXPECT_EQ(findSetIndexFiles(folder(), "PANEL"), QStringList({"PANEL.i00", "panel.I03"}));
    // The highest version found is 03, so the next is 4; with no match the count starts at 1.
    EXPECT_EQ(nextVersion(folder(), "PANEL"), 4);
    EXPECT_EQ(nextVersion(folder(), "Panel"), 4);
    EXPECT_EQ(nextVersion(folder(), "NONE"), 1);
    EXPECT_EQ(versionText(4), "04");
    // The text is at least two digits, and wider when needed.
    EXPECT_EQ(versionText(100), "100");
    // A name with a path separator finds nothing, even though the folder holds files.
    EXPECT_TRUE(findSetIndexFiles(folder(), "../x").isEmpty());
}

TEST_F(SetFilesTest, HeaderIsWrittenAsTheFirst190BytesAndOpenedForLabelEntry)
{
    testing_support::ScriptedUi ui;
    common::AppState st(ui);
    st.IdxPath = folder() + "NEW.i00";
    st.MrkPath = markerPathFor(st.IdxPath);

    common::SetHeader h;
    h.SetJust = "0";
    h.SetLines = 3;
    h.SetDbl = -1;
    h.SetStamp = common::kCurrentSetStamp;
    writeSetHeader(st.IdxPath, h);
    EXPECT_EQ(QFileInfo(st.IdxPath).size(), 190);
    EXPECT_EQ(readSetHeader(st.IdxPath).SetLines, 3);
    // SetDbl -1 doubles the 3 lines to 6 per label; 0 leaves 3.
    EXPECT_EQ(labLinesFor(h), 6);
    h.SetDbl = 0;
    EXPECT_EQ(labLinesFor(h), 3);

    openSetFiles(st);
    ASSERT_TRUE(st.SetIdxFile.isOpen());
    ASSERT_TRUE(st.SetMrkFile.isOpen());
    EXPECT_EQ(st.SetIdxFile.recordLength(), 38);
    EXPECT_EQ(st.SetMrkFile.recordLength(), 124);
    // A file holding only the 190-byte header counts as zero markers.
    EXPECT_EQ(markerCountForLength(QFileInfo(st.IdxPath).size()), 0);
    EXPECT_EQ(QFileInfo(st.MrkPath).size(), 0);
    closeSetFiles(st);

    // A failure on the second file leaves neither open.
    st.MrkPath = folder() + "missing/NEW.m00";
    EXPECT_EQ(errorOf([&] { openSetFiles(st); }), common::ErrPathNotFound);
    // openSetFiles closes the index file it had already opened when the marker file fails.
    EXPECT_FALSE(st.SetIdxFile.isOpen());
    EXPECT_EQ(errorOf([&] { readSetHeader(folder() + "none.i00"); }), common::ErrFileNotFound);
}
