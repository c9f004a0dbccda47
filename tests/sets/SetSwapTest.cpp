#include "common/AppState.h"
#include "common/FileLock.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "MarkerSetFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
    // What refuses the set PANEL.i00 when label entry opens it; none when it opens (it is then
    // closed again). A refusal leaves nothing open.
    std::optional<common::PelkError> openingRefused()
    {
        ScriptedUi ui;
        common::AppState st(ui);
        st.IdxPath = path("PANEL.i00");
        st.MrkPath = path("PANEL.m00");
        st.LineWdth = common::kLineWidth;
        try {
            openSetFiles(st);
        } catch (const common::PelkError &e) {
            EXPECT_FALSE(st.SetIdxFile.isOpen() || st.SetMrkFile.isOpen());
            return e;
        }
        closeSetFiles(st);
        return std::nullopt;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SetSwapTest, AnOpenFinishesASwapCutShortAfterItsJournal)
{
    write("PANEL.i00", fixtureHeader(2).encode());
    write("PANEL.m00", "old lines");
    // Never ours to remove: another set's temporary, and the aside copies older runs left.
    for (const char *other : {"OTHER.i00.Qq11Rr.pelk-tmp", "PANEL.IMP", "PANEL.MMP"})
        write(other, "keep");
    // The marker file cannot be renamed in: the swap stops with the new index in place.
    const QByteArray newIndex = fixtureHeader(3).encode();
    {
        FileFaultScope faults([&](common::FileStep step, const QString &to) {
            if (step == common::FileStep::Rename && to == path("PANEL.m00"))
                throw common::PelkError(common::ErrDiskFull);
        });
        SetRewrite rw(path("PANEL.i00"), path("PANEL.m00"));
        rw.newIndex(1).writeMany(1, newIndex);
        rw.newMarker(1).writeMany(1, "new lines");
        EXPECT_THROW(rw.commit(), SwapNotConfirmed);
    }
    EXPECT_EQ(fileBytes(path("PANEL.i00")), newIndex);
    EXPECT_EQ(fileBytes(path("PANEL.m00")), "old lines");
    EXPECT_TRUE(QFile::exists(path("PANEL.i00.pelk-swap")));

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

// A journal of the older version names the files but cannot show they are the ones it was
// written for: nothing is applied or removed, the set opens as it is, the operator is told, and
// no later swap replaces the journal.
TEST_F(SetSwapTest, AJournalThatCannotShowItsFilesIsLeftAloneAndSaidSo)
{
    const QByteArray index = fixtureHeader(2).encode();
    write("PANEL.i00", index);
    write("PANEL.m00", "lines of a set made later");
    write("PANEL.m00.Xy12Zw.pelk-tmp", "lines of a set deleted");
    const QByteArray journal = "PELKSWAP 1\nPANEL.i00.Ab34Cd.pelk-tmp\tPANEL.i00\nPANEL.m00.Xy12Zw.pelk-tmp\tPANEL.m00\n";
    write("PANEL.i00.pelk-swap", journal);
    const QStringList before = entries();

    ScriptedUi ui;
    common::AppState st(ui);
    st.IdxPath = path("PANEL.i00");
    st.MrkPath = path("PANEL.m00");
    st.LineWdth = common::kLineWidth;
    ui.answer();
    openSetFiles(st);
    closeSetFiles(st);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("PANEL.i00.pelk-swap")) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(fileBytes(path("PANEL.m00")), "lines of a set made later");
    EXPECT_EQ(fileBytes(path("PANEL.i00")), index);
    EXPECT_EQ(entries(), before);

    SetRewrite rw(path("PANEL.i00"), path("PANEL.m00"));
    rw.newIndex(1).writeMany(1, "new index");
    rw.newMarker(1).writeMany(1, "new lines");
    try {
        rw.commit();
        ADD_FAILURE() << "swapped in over a journal left alone";
    } catch (const common::PelkError &e) {
        EXPECT_EQ(e.number(), common::ErrFileAlreadyExists);
        EXPECT_TRUE(e.description().contains("PANEL.i00.pelk-swap")) << e.description().toStdString();
    }
    EXPECT_EQ(fileBytes(path("PANEL.i00.pelk-swap")), journal);
    EXPECT_EQ(fileBytes(path("PANEL.i00")), index);
}

// A folder the operator may only read: the lock file cannot be made there. As root a folder
// without write rights still lets us write, so the file seam refuses the lock file instead.
TEST_F(SetSwapTest, ASetInAFolderWeMayNotWriteIsReadWithoutALockAndNeverChanged)
{
    QList<FixtureMarker> markers{{{"A", "B"}}};
    writeFixtureSet(path("PANEL.i00"), fixtureHeader(2), markers);
    const QByteArray idxBefore = fileBytes(path("PANEL.i00")), mrkBefore = fileBytes(path("PANEL.m00"));
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const bool folderRefusesUs = ::access(folder.constData(), W_OK) != 0;
    FileFaultScope faults;
    if (!folderRefusesUs)
        faults.set([&](common::FileStep step, const QString &p) {
            if (step == common::FileStep::Open && p == setLockPath(path("PANEL.i00")))
                throw common::PelkError(common::ErrPermissionDenied);
        });

    // Previewed and read as the chooser, printing and copying read it.
    EXPECT_EQ(recoverSetIfFree(path("PANEL.i00")), QString());
    EXPECT_EQ(readSetHeader(path("PANEL.i00")).SetLines, 2);

    // Opened for label entry: refused, naming the folder.
    const auto refused = openingRefused();
    ASSERT_TRUE(refused) << "opened for writing";
    EXPECT_EQ(refused->number(), common::ErrPermissionDenied);
    EXPECT_TRUE(refused->description().contains(dir.path())) << refused->description().toStdString();
    faults.clear();
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    EXPECT_EQ(fileBytes(path("PANEL.i00")), idxBefore);
    EXPECT_EQ(fileBytes(path("PANEL.m00")), mrkBefore);
    EXPECT_EQ(entries(), QStringList({"PANEL.i00", "PANEL.m00"}));
}

// Set files the operator may only read, in a folder where the set can be locked: the box names
// the set and says it is read-only, as it says of a folder. As root the file seam refuses.
TEST_F(SetSwapTest, ReadOnlySetFilesAreRefusedByName)
{
    const struct {
        const char *file;
        const char *said;
    } cases[] = {
        {"PANEL.i00", "The set PANEL.i00 is read-only: it can be looked at, printed and copied, but not changed."},
        {"PANEL.m00", "The set PANEL.i00 is read-only (its file PANEL.m00): it can be looked at, printed and "
                      "copied, but not changed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        writeFixtureSet(path("PANEL.i00"), fixtureHeader(2), {{{"A", "B"}}});
        const QByteArray file = QFile::encodeName(path(c.file));
        ASSERT_EQ(::chmod(file.constData(), 0444), 0);
        FileFaultScope faults;
        if (::access(file.constData(), W_OK) == 0)
            faults.set([&](common::FileStep step, const QString &p) {
                if (step == common::FileStep::Open && p == path(c.file))
                    throw common::PelkError(common::ErrPermissionDenied);
            });
        const auto refused = openingRefused();
        ASSERT_TRUE(refused) << "opened for writing";
        EXPECT_EQ(refused->number(), common::ErrPermissionDenied);
        EXPECT_EQ(refused->description().toStdString(), c.said);
        faults.clear();
        ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    }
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

// Deleting a data folder removes its lock file while it holds it. A program that opened the old
// file just before takes its lock on the removed file; that lock holds nothing, so the set's lock
// is taken again on the file at the path, where a third program may hold it.
TEST_F(SetSwapTest, ALockOnALockFileRemovedMeanwhileNeverCounts)
{
    for (const bool thirdTakesIt : {true, false}) {
        SCOPED_TRACE(thirdTakesIt ? "a third program locks the set on the new file" : "the lock file is only removed");
        common::FileLock late, third;
        bool removed = false;
        FileFaultScope faults([&](common::FileStep step, const QString &p) {
            if (step != common::FileStep::Lock || removed)
                return;
            removed = true;
            ASSERT_TRUE(QFile::remove(p));
            if (thirdTakesIt)
                ASSERT_TRUE(tryLockSet(third, path("PANEL.i00")));
        });
        EXPECT_EQ(tryLockSet(late, path("PANEL.i00")), !thirdTakesIt);
        EXPECT_TRUE(removed);
        faults.clear();
        // Whoever holds the set holds it on the file now at the path.
        const QString lockFile = setLockPath(path("PANEL.i00"));
        ASSERT_TRUE(QFile::exists(lockFile));
        common::FileLock fresh;
        EXPECT_FALSE(tryLockSet(fresh, path("PANEL.i00")));
        late.release();
        third.release();
        ASSERT_TRUE(QFile::remove(lockFile));
    }
}
