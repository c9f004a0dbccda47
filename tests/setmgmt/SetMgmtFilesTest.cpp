/*
 * Unit tests of the set-management functions: which names count as set files, how a typed folder
 * name becomes a path, folder comparison through spellings, copying and moving an index/marker
 * pair, removals cut short and finished later, the cleanup of a whole folder, and text export.
 * Pairs are written with writeFixtureSet, and lineAt on the marker's first line tells which copy a
 * pair holds. FileFaultScope throws PelkError at a chosen file step and path to cut an operation
 * short. The leftovers helper lists the .pelk- files left behind, so each test can check that a
 * failure left both pairs unchanged and no temporaries remain.
 */
#include "setmgmt/SetMgmtFiles.h"

#include "common/AppState.h"
#include "common/FileLock.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace setmgmt;
using namespace testing_support;

namespace {

QString at(const QTemporaryDir &d, const QString &name) { return d.path() + "/" + name; }

// Writes a one-marker set whose first line is firstLine, so later checks can tell a source pair
// from a target pair.
void makePair(const QString &idxPath, const QString &firstLine)
{
    writeFixtureSet(idxPath, fixtureHeader(1), {{{firstLine}}});
}

QStringList leftovers(const QTemporaryDir &d)
{
    // Hidden files are counted too; .pelk-locks does not count as a leftover.
    QStringList t = QDir(d.path()).entryList(QDir::Files | QDir::Hidden);
    t.removeIf([](const QString &n) { return !n.contains(".pelk-") || n == ".pelk-locks"; });
    return t;
}

// Index numbers 00 to 29 are managed; ABC.i30 and the markers are deletable but not managed;
// ABC.i2X is managed but not deletable; an upper-case extension is treated like a lower-case one;
// and ".i00" counts while "i00" does not.
TEST(SetMgmtRules, FileNameTests)
{
    struct Case {
        const char *name;
        bool managed, deletable;
    } cases[] = {
        {"ABC.i00", true, true},   {"ABC.I29", true, true},   {"ABC.i2X", true, false}, {"ABC.i30", false, true},
        {"ABC.i39", false, true},  {"ABC.m12", false, true},  {"ABC.M12", false, true}, {"ABC.i45", false, false},
        {"ABC.I0X", true, false},  {"ABC.TXT", false, false}, {"i00", false, false},    {".i00", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isManagedSetFile(c.name), c.managed) << c.name;
        EXPECT_EQ(isDeletableSetFile(c.name), c.deletable) << c.name;
    }
}

// Trailing blanks are trimmed and leading ones kept; a backslash becomes '/', and doubled or
// trailing separators are kept ("a\\b\" gives "a//b/"). A blank or empty name, ".", "..", a ".."
// part, a tab, or any part of 26 characters is refused.
TEST(SetMgmtRules, NewFolderNames)
{
    const QString n25(25, 'a'), n26(26, 'a');
    struct Case {
        QString typed;
        std::optional<QString> made;
    } cases[] = {
        {n25, n25},
        {n26, std::nullopt},
        {"ab\\" + n25, "ab/" + n25},
        {"ab\\" + n26, std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"ab\\..", std::nullopt},
        {"NEW   ", "NEW"},
        {"  NEW", "  NEW"},
        {"a\\\\b\\", "a//b/"},
        {"a\tb", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(newFolderName(c.typed), c.made) << c.typed.toStdString();
}

// A trailing separator, a change of case, a link and ".." all match; the empty path never does.
TEST(SetMgmtRules, SameFolderSeesThroughSpellings)
{
    QTemporaryDir d;
    ASSERT_TRUE(QDir().mkpath(at(d, "data/sub")));
    ASSERT_TRUE(QFile::link(at(d, "data"), at(d, "link")));
    EXPECT_TRUE(sameFolder(at(d, "data"), at(d, "data/")));
    EXPECT_TRUE(sameFolder(at(d, "data"), at(d, "DATA")));
    EXPECT_TRUE(sameFolder(at(d, "data"), at(d, "link/")));
    EXPECT_TRUE(sameFolder(at(d, "data"), at(d, "data/sub/..")));
    EXPECT_FALSE(sameFolder(at(d, "data"), at(d, "data/sub")));
    EXPECT_FALSE(sameFolder(at(d, "data"), ""));
}

TEST(SetMgmtPlacing, CopyReplacesATargetPairWholeAndMoveRemovesTheSource)
{
    QTemporaryDir d;
    ASSERT_TRUE(QDir().mkpath(at(d, "to")));
    makePair(at(d, "ABC.i05"), "new");
    makePair(at(d, "to/abc.I05"), "old");
    // The copy lands under the target's existing spelling abc.I05, and the marker under abc.m05.
    placeSetPair(at(d, "ABC.i05"), at(d, "to/ABC.i05"), Placing::Copy);
    // The target keeps its own spelling: one folder never holds two spellings of a set.
    EXPECT_EQ(QDir(at(d, "to")).entryList(QDir::Files), QStringList({"abc.I05", "abc.m05"}));
    EXPECT_EQ(fileBytes(at(d, "to/abc.I05")), fileBytes(at(d, "ABC.i05")));
    EXPECT_EQ(fileBytes(at(d, "to/abc.m05")), fileBytes(at(d, "ABC.m05")));

    // The move leaves no source files and no temporaries.
    placeSetPair(at(d, "ABC.i05"), at(d, "XYZ.i05"), Placing::Move);
    EXPECT_FALSE(QFile::exists(at(d, "ABC.i05")));
    EXPECT_FALSE(QFile::exists(at(d, "ABC.m05")));
    EXPECT_EQ(lineAt(at(d, "XYZ.m05"), 1), "new");
    EXPECT_TRUE(leftovers(d).isEmpty()) << leftovers(d).join(' ').toStdString();
}

// The words name the file that failed, the target's, never the source's.
TEST(SetMgmtPlacing, AFailureAtAnyStepBeforeTheSwapLeavesBothPairsAsTheyWere)
{
    // A pathPart ending in a dot matches only the temporaries named after a target file, never the
    // target itself; ".pelk-swap" hits the swap journal. The name given in the error is the one in
    // the table, such as XYZ.i05 for the marker temporary's sync.
    struct Fault {
        common::FileStep step;
        const char *pathPart;
        const char *named;
    } faults[] = {
        {common::FileStep::Open, "XYZ.m05.", "XYZ.m05"},  {common::FileStep::Write, "XYZ.m05.", "XYZ.m05"},
        {common::FileStep::Sync, "XYZ.m05.", "XYZ.i05"},  {common::FileStep::Write, "XYZ.i05.", "XYZ.i05"},
        {common::FileStep::Open, ".pelk-swap", "XYZ.i05"},
    };
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.pathPart);
        QTemporaryDir d;
        makePair(at(d, "ABC.i05"), "new");
        makePair(at(d, "XYZ.i05"), "old");
        const QByteArray oldIdx = fileBytes(at(d, "XYZ.i05")), oldMrk = fileBytes(at(d, "XYZ.m05"));
        FileFaultScope scope([&](common::FileStep step, const QString &path) {
            if (step == fault.step && path.contains(fault.pathPart))
                throw common::PelkError(common::ErrDiskFull);
        });
        // A failure leaves both pairs as they were, so the Move run starts from the same state as
        // the Copy run.
        for (const Placing how : {Placing::Copy, Placing::Move}) {
            QString said;
            try {
                placeSetPair(at(d, "ABC.i05"), at(d, "XYZ.i05"), how);
                ADD_FAILURE() << "placed";
            } catch (const common::PelkError &e) {
                said = e.description();
            }
            // The description is the error text, then ": ", then the target file's name.
            EXPECT_EQ(said.toStdString(), (common::errorDescription(common::ErrDiskFull) + ": " + fault.named).toStdString());
            EXPECT_EQ(fileBytes(at(d, "XYZ.i05")), oldIdx);
            EXPECT_EQ(fileBytes(at(d, "XYZ.m05")), oldMrk);
            EXPECT_TRUE(QFile::exists(at(d, "ABC.i05")) && QFile::exists(at(d, "ABC.m05")));
        }
        scope.clear();
        EXPECT_TRUE(leftovers(d).isEmpty()) << leftovers(d).join(' ').toStdString();
    }
}

// The second removal of Delete Set or a move failing: the box says the set went, and its marker
// file goes when the name is next used, before a set made afresh under it can take its lines.
// The first failing: the box says the set stayed.
TEST(SetMgmtRemoving, ARemovalCutShortSaysWhatHappenedAndIsFinishedLater)
{
    // A marker that stays gives a notice, and the call returns normally; an index that stays on
    // delete throws; an index that stays on a move gives the copied-but-not-removed notice, with
    // %1 as the target path.
    const struct {
        const char *name;
        bool move;
        const char *failing;
        const char *said; // what the operator is told: a notice, or the error raised
    } cases[] = {
        {"delete, marker stays", false, "ABC.m05",
         "The set ABC.i05 was deleted. Its marker file ABC.m05 could not be removed (Disk full); it is removed the "
         "next time a set of that name is used."},
        {"rename, marker stays", true, "ABC.m05",
         "The set ABC.i05 was renamed to XYZ.i05. Its marker file ABC.m05 could not be removed (Disk full); it is "
         "removed the next time a set of that name is used."},
        {"delete, index stays", false, "ABC.i05", "Disk full: ABC.i05"},
        {"rename, index stays", true, "ABC.i05", "The set ABC.i05 was copied to %1, but could not be removed from "
                                                 "where it was (Disk full): both are there now."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir d;
        makePair(at(d, "ABC.i05"), "old");
        const QByteArray idxBefore = fileBytes(at(d, "ABC.i05")), mrkBefore = fileBytes(at(d, "ABC.m05"));
        QString said;
        {
            FileFaultScope scope([&](common::FileStep step, const QString &path) {
                if (step == common::FileStep::Delete && path == at(d, c.failing))
                    throw common::PelkError(common::ErrDiskFull);
            });
            try {
                said = c.move ? placeSetPair(at(d, "ABC.i05"), at(d, "XYZ.i05"), Placing::Move)
                              : deleteSetPair(at(d, "ABC.i05"));
            } catch (const common::PelkError &e) {
                said = e.description();
            }
        }
        // Only the rename-and-index text holds %1; the others have no placeholder and come back
        // unchanged from arg.
        EXPECT_EQ(said, QString::fromLatin1(c.said).arg(QDir::toNativeSeparators(at(d, "XYZ.i05"))));
        if (c.move) {
            EXPECT_EQ(lineAt(at(d, "XYZ.m05"), 1), "old");
        }
        // When the index could not be removed, the whole set stays and nothing .pelk- is left.
        if (QByteArray(c.failing) == "ABC.i05") {
            EXPECT_EQ(fileBytes(at(d, "ABC.i05")), idxBefore);
            EXPECT_EQ(fileBytes(at(d, "ABC.m05")), mrkBefore);
            EXPECT_TRUE(leftovers(d).isEmpty()) << leftovers(d).join(' ').toStdString();
            continue;
        }
        EXPECT_FALSE(QFile::exists(at(d, "ABC.i05")));
        // A set made afresh under the name, as Set Entry makes one.
        ScriptedUi ui;
        common::AppState st(ui);
        st.IdxPath = at(d, "ABC.i05");
        st.MrkPath = at(d, "ABC.m05");
        st.LineWdth = common::kLineWidth;
        // A new set is opened under the old name; a record count of 0 shows that the stale marker
        // was removed first and not taken over.
        sets::openSetFilesWritingHeader(st, {st.IdxPath, st.MrkPath}, fixtureHeader(1));
        EXPECT_EQ(st.SetMrkFile.recordCount(), 0) << "the new set took over the old lines";
        sets::closeSetFiles(st);
        EXPECT_TRUE(leftovers(d).isEmpty()) << leftovers(d).join(' ').toStdString();
    }
}

// A rewrite of the set at idxPath to the pair at fromIdx, cut short once its journal is in place:
// the new files wait beside the old ones.
void cutRewrite(const QString &idxPath, const QString &fromIdx)
{
    // The rename onto idxPath is the step that fails, so commit throws after the journal and the
    // new files are written, and the old pair stays in use.
    FileFaultScope scope([&](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Rename && path == idxPath)
            throw common::PelkError(common::ErrDiskFull);
    });
    sets::SetRewrite rewrite(idxPath, sets::markerPathFor(idxPath));
    rewrite.newIndex(1).writeMany(1, fileBytes(fromIdx));
    rewrite.newMarker(1).writeMany(1, fileBytes(sets::markerPathFor(fromIdx)));
    EXPECT_THROW(rewrite.commit(), common::PelkError);
}

// Delete Folder's pass over a folder where several sets were left half changed, each its own way:
// every one is finished, before the question and once the folder's locks are held. A set held by
// another program with its swap cut short refuses the pass; those before it are finished, and it
// stays as it was until let go.
TEST(SetMgmtRemoving, DeleteFoldersPassFinishesEverySetItsLeftoversName)
{
    // The same scene is run against finishSwapsInFolder and against removeFolderSetFiles.
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "once the locks are held" : "before the question");
        QTemporaryDir d;
        makePair(at(d, "new.i05"), "new");
        for (const char *set : {"ABC.i05", "DEF.i05", "ghi.I05", "XYZ.i05", "ABCD.i05"})
            makePair(at(d, set), "old");
        cutRewrite(at(d, "ABC.i05"), at(d, "new.i05"));
        cutRewrite(at(d, "XYZ.i05"), at(d, "new.i05"));
        {
            FileFaultScope scope([&](common::FileStep step, const QString &path) {
                if (step == common::FileStep::Delete && path == at(d, "DEF.m05"))
                    throw common::PelkError(common::ErrDiskFull);
            });
            EXPECT_FALSE(deleteSetPair(at(d, "DEF.i05")).isEmpty());
        }
        // Temporaries of runs killed before their swap: of a set under another spelling, and of
        // a new set that never got its index.
        for (const char *t : {"GHI.m05.Ab12Cd.pelk-tmp", "ghi.I05.Zz99Yy.pelk-tmp", "NEW.i05.Qw12Er.pelk-tmp"})
            ASSERT_TRUE(QFile(at(d, t)).open(QIODevice::WriteOnly));
        // The 10 are the files of the two cut rewrites, the removal note of DEF and the three
        // temporaries.
        ASSERT_EQ(leftovers(d).size(), 10) << leftovers(d).join(' ').toStdString();

        common::FileLock other;
        ASSERT_TRUE(sets::tryLockSet(other, at(d, "XYZ.i05")));
        try {
            // XYZ is locked, so both calls must throw with the in-use message.
            deleting ? removeFolderSetFiles(d.path()) : (void)finishSwapsInFolder(d.path());
            ADD_FAILURE() << "a set held by another program was not refused";
        } catch (const common::PelkError &e) {
            EXPECT_TRUE(e.description().endsWith("The set XYZ.i05 is in use by another program."))
                << e.description().toStdString();
        }
        if (!deleting) {
            // ABC, met before the refusal, was finished: its marker now holds the new line, and
            // none of its leftovers remain.
            EXPECT_EQ(lineAt(at(d, "ABC.m05"), 1), "new");
            EXPECT_FALSE(leftovers(d).join(' ').contains("ABC.")) << leftovers(d).join(' ').toStdString();
        }
        // XYZ keeps its old lines and its swap journal until it is let go.
        EXPECT_EQ(lineAt(at(d, "XYZ.m05"), 1), "old");
        EXPECT_TRUE(leftovers(d).contains("XYZ.i05.pelk-swap")) << leftovers(d).join(' ').toStdString();
        other.release();

        if (deleting) {
            removeFolderSetFiles(d.path());
            // Once released, the folder empties wholly, hidden entries included.
            EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                << QDir(d.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
            continue;
        }
        // A second pass with the lock gone returns an empty list and leaves nothing.
        EXPECT_EQ(finishSwapsInFolder(d.path()), QStringList());
        EXPECT_TRUE(leftovers(d).isEmpty()) << leftovers(d).join(' ').toStdString();
        for (const char *set : {"ABC.i05", "XYZ.i05"})
            EXPECT_EQ(lineAt(sets::markerPathFor(at(d, set)), 1), "new") << set;
        // ghi.I05 keeps its old pair, its temporaries go without being applied, and ABCD is not
        // taken for ABC.
        for (const char *set : {"ghi.I05", "ABCD.i05"})
            EXPECT_EQ(lineAt(sets::markerPathFor(at(d, set)), 1), "old") << set;
        // The half-done delete of DEF is finished, with both of its files gone.
        EXPECT_FALSE(QFile::exists(at(d, "DEF.m05")));
        EXPECT_FALSE(QFile::exists(at(d, "DEF.i05")));
    }
}

TEST(SetMgmtPlacing, ASetIsNeverPlacedOnItself)
{
    QTemporaryDir d;
    makePair(at(d, "ABC.i05"), "only copy");
    ASSERT_TRUE(QFile::link(d.path(), at(d, "same")));
    // A target with a different case or a linked folder is the same pair, and the move is refused
    // with the source left unchanged.
    for (const char *target : {"abc.I05", "same/ABC.i05"}) {
        EXPECT_THROW(placeSetPair(at(d, "ABC.i05"), at(d, target), Placing::Move), common::PelkError) << target;
        EXPECT_EQ(lineAt(at(d, "ABC.m05"), 1), "only copy");
    }
}

// A folder made outside Pelk under the target's name, beside the set of that name in another
// case: the question names the set's index, and the Yes replaces it.
TEST(SetMgmtPlacing, AFolderNamedAsTheTargetIsNoSet)
{
    QTemporaryDir d;
    makePair(at(d, "ABC.i05"), "source");
    makePair(at(d, "s.i05"), "replaced");
    ASSERT_TRUE(QDir().mkdir(at(d, "S.i05")));
    // targetOfPlacing names the set s.i05 as the one replaced, not the folder S.i05.
    const PlacingTarget target = targetOfPlacing(at(d, "S.i05"));
    EXPECT_EQ(target.replaced, at(d, "s.i05"));
    // Passing target.seen, the move returns no notice, writes the source into the s pair and
    // leaves the folder alone.
    EXPECT_EQ(placeSetPair(at(d, "ABC.i05"), at(d, "S.i05"), Placing::Move, &target.seen), QString());
    EXPECT_EQ(lineAt(at(d, "s.m05"), 1), "source");
    EXPECT_TRUE(QFileInfo(at(d, "S.i05")).isDir());
    EXPECT_FALSE(QFile::exists(at(d, "ABC.i05")));
}

TEST(SetMgmtPlacing, AMissingSourceMarkerIsRefusedByName)
{
    QTemporaryDir d;
    makePair(at(d, "ABC.i05"), "x");
    QFile::remove(at(d, "ABC.m05"));
    try {
        placeSetPair(at(d, "ABC.i05"), at(d, "XYZ.i05"), Placing::Move);
        ADD_FAILURE() << "placed without a marker file";
    } catch (const common::PelkError &e) {
        // The refusal names the missing marker, and nothing is placed.
        EXPECT_TRUE(e.description().contains("ABC.m05")) << e.description().toStdString();
    }
    EXPECT_TRUE(QFile::exists(at(d, "ABC.i05")));
    EXPECT_FALSE(QFile::exists(at(d, "XYZ.i05")));
}

TEST(SetMgmtExport, LinesAreTheStoredBytesTrimmedWithCrLf)
{
    QTemporaryDir d;
    // Two sides of two lines; a marker of blanks; a right-aligned text; bytes 0x80 to 0xFF.
    writeFixtureSet(at(d, "S.i00"), fixtureHeader(2, true),
                    {{{"  one  ", "two", "  three", "four"}},
                     {{"", "   ", "", ""}},
                     {{QString::fromUtf8("\u20ac\u00e9\u00ff"), "x", "y", "z"}}});
    const ExportResult r = exportSetText(at(d, "S.i00"), 4, at(d, "S.TXT"));
    EXPECT_EQ(r.markers, 3);
    EXPECT_EQ(fileBytes(at(d, "S.TXT")),
              QByteArray("one\r\ntwo\r\nthree\r\nfour\r\n\r\n\r\n\r\n\r\n\x80\xe9\xff\r\nx\r\ny\r\nz\r\n"));
}

TEST(SetMgmtExport, NoMarkersGiveAnEmptyFileAndADamagedMarkerNoFile)
{
    QTemporaryDir d;
    writeFixtureSet(at(d, "E.i00"), fixtureHeader(3), {});
    // With no markers, the export still writes a file, and it is empty.
    exportSetText(at(d, "E.i00"), 3, at(d, "E.TXT"));
    EXPECT_TRUE(QFile::exists(at(d, "E.TXT")));
    EXPECT_EQ(QFile(at(d, "E.TXT")).size(), 0);

    // A first line past the end of the marker file or of 0 is a failure, and no file is written.
    writeFixtureSet(at(d, "D.i00"), fixtureHeader(1), {{{"a"}}, {{"b"}}});
    exportSetText(at(d, "D.i00"), 1, at(d, "D.TXT"));
    EXPECT_EQ(fileBytes(at(d, "D.TXT")), QByteArray("a\r\nb\r\n"));
    common::MarkerIndexRecord r = indexRecordAt(at(d, "D.i00"), 2);
    // The second marker's first line is set to 99, past the marker file's end, and then to 0; each
    // export throws and leaves the earlier D.TXT unchanged.
    for (const qint32 first : {99, 0}) {
        r.MrkFirst = first;
        common::RecordFile(at(d, "D.i00"), 38, common::RecordFile::Mode::ReadWrite).write(7, r.encode());
        EXPECT_THROW(exportSetText(at(d, "D.i00"), 1, at(d, "D.TXT")), common::PelkError) << first;
        EXPECT_EQ(fileBytes(at(d, "D.TXT")), QByteArray("a\r\nb\r\n")) << first;
    }
    EXPECT_TRUE(leftovers(d).isEmpty());
}

} // namespace
