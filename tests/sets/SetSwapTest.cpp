#include "common/AppState.h"
#include "common/FileLock.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"
#include "support/ScriptedUi.h"
#include "MarkerSetFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sets;
using namespace testing_support;

namespace {

class SetSwapTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SetSwapTest, AnOpenFinishesASwapCutShortAfterItsJournal)
{
    // Killed after the index went in: the new marker file still waits under its own name.
    const QByteArray newIndex = fixtureHeader(2).encode();
    write("PANEL.i00", newIndex);
    write("PANEL.m00", "old lines");
    write("PANEL.m00.Xy12Zw.pelk-tmp", "new lines");
    write("PANEL.i00.pelk-swap", "PELKSWAP 1\nPANEL.i00.Ab34Cd.pelk-tmp\tPANEL.i00\nPANEL.m00.Xy12Zw.pelk-tmp\tPANEL.m00\n");
    // Never ours to remove: another set's temporary, and the aside copies older runs left.
    for (const char *other : {"OTHER.i00.Qq11Rr.pelk-tmp", "PANEL.IMP", "PANEL.MMP"})
        write(other, "keep");

    ScriptedUi ui;
    common::AppState st(ui);
    st.IdxPath = path("PANEL.i00");
    st.MrkPath = path("PANEL.m00");
    st.LineWdth = common::kLineWidth;
    openSetFiles(st);
    closeSetFiles(st);
    EXPECT_EQ(fileBytes(path("PANEL.m00")), "new lines");
    EXPECT_EQ(fileBytes(path("PANEL.i00")), newIndex);
    EXPECT_EQ(entries(), QStringList({"OTHER.i00.Qq11Rr.pelk-tmp", "PANEL.IMP", "PANEL.MMP", "PANEL.i00", "PANEL.m00"}));
}

TEST_F(SetSwapTest, TemporariesOfARunThatNeverSwappedGoAndAForeignJournalStopsEverything)
{
    write("panel.I00", "index");
    write("panel.m00", "lines");
    write("PANEL.i00.Ab34Cd.pelk-tmp", "half an index");
    write("Panel.M00.Xy12Zw.pelk-tmp", "half the lines");
    recoverSet(path("panel.I00"));
    EXPECT_EQ(entries(), QStringList({"panel.I00", "panel.m00"}));

    // A journal we did not write, or one naming files outside the set, changes nothing.
    const QByteArray journals[] = {"not a journal", "PELKSWAP 1\n../x.Ab34Cd.pelk-tmp\t../x\n",
                                   "PELKSWAP 1\nOTHER.i00.Ab34Cd.pelk-tmp\tOTHER.i00\n"};
    for (const QByteArray &j : journals) {
        write("panel.I00.pelk-swap", j);
        write("panel.I00.Ab34Cd.pelk-tmp", "new index");
        recoverSet(path("panel.I00"));
        EXPECT_EQ(fileBytes(path("panel.I00")), "index") << j.constData();
        EXPECT_EQ(entries().size(), 4) << j.constData();
    }
}

TEST_F(SetSwapTest, ARewriteReplacesBothFilesAndLeavesNothingElse)
{
    write("PANEL.i00", "old index");
    write("PANEL.m00", "old lines");
    {
        SetRewrite rw(path("PANEL.i00"), path("PANEL.m00"));
        rw.newIndex(1).writeMany(1, "new index");
        rw.newMarker(1).writeMany(1, "new lines");
        rw.commit();
    }
    EXPECT_EQ(fileBytes(path("PANEL.i00")), "new index");
    EXPECT_EQ(fileBytes(path("PANEL.m00")), "new lines");
    {
        // Abandoned before its commit: the set stays, the new files go.
        SetRewrite rw(path("PANEL.i00"), path("PANEL.m00"));
        rw.newIndex(1).writeMany(1, "abandoned");
    }
    EXPECT_EQ(fileBytes(path("PANEL.i00")), "new index");
    EXPECT_EQ(entries(), QStringList({"PANEL.i00", "PANEL.m00"}));
}

TEST_F(SetSwapTest, ASetIsLockedUnderEverySpellingOfItsNameAndNoOtherSetWithIt)
{
    common::FileLock held, other;
    ASSERT_TRUE(tryLockSet(held, path("PANEL.i00")));
    EXPECT_FALSE(tryLockSet(other, path("panel.I00"))) << "one set whatever the letter case";
    EXPECT_TRUE(tryLockSet(other, path("PANEL.i01"))) << "another version is another set";
    other.release();
    held.release();
    EXPECT_TRUE(tryLockSet(other, path("panel.I00"))) << "free again once let go";
    EXPECT_TRUE(entries().isEmpty()) << "the folder's lock file is hidden";
}
