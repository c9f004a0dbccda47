/*
 * Tests SetWriter, which writes a marker set's index and marker files and puts them in place only
 * at commit(). The helpers read the results back as raw bytes, as decoded index records shifted
 * past the header records, and as marker line records. beforeRecord is a static hook called with
 * each record number before that record is written. TearDown clears it so that a throwing hook
 * cannot carry over into another test.
 */
#include "common/Errors.h"
#include "common/RecordFile.h"
#include "import/SetWriter.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace import;
using common::RecordFile;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // "<missing>" makes a comparison fail visibly rather than match an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

common::MarkerIndexRecord indexRecord(const QString &idxPath, qint64 marker)
{
    RecordFile f(idxPath, common::kMarkerIndexLength, RecordFile::Mode::Read);
    QByteArray rec;
    // Marker records follow kHeaderIndexRecords header records, so marker n is stored at n plus
    // that count.
    f.read(marker + common::kHeaderIndexRecords, rec);
    return common::MarkerIndexRecord::decode(rec);
}

QString line(const QString &idxPath, qint64 record)
{
    RecordFile f(sets::markerPathFor(idxPath), common::kMarkerLineLength, RecordFile::Mode::Read);
    QByteArray rec;
    f.read(record, rec);
    return common::MarkerLineRecord::decode(rec).Text;
}

class SetWriterTest : public ::testing::Test {
protected:
    QString idx() const { return dir.filePath("ab.I00"); }
    QString mrk() const { return sets::markerPathFor(idx()); }
    QStringList setFiles() const { return {"ab.I00", QFileInfo(mrk()).fileName()}; }
    QStringList visibleFiles() const { return QDir(dir.path()).entryList(QDir::Files); }
    void TearDown() override { SetWriter::beforeRecord = nullptr; }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SetWriterTest, ANewSetAppearsWholeOnlyAtCommit)
{
    const common::SetHeader h = testing_support::fixtureHeader(2);
    {
        SetWriter w(idx(), mrk(), h, false);
        // The second argument is the marker's copy count, stored as MrkCopies.
        w.writeMarker({"one", "two"}, 3);
        w.writeMarker({QString::fromUtf8("€ ✓")}, 1);
        EXPECT_FALSE(QFile::exists(idx())) << "nothing in place before the commit";
        w.commit();
    }
    EXPECT_EQ(visibleFiles(), setFiles());
    EXPECT_EQ(sets::readSetHeader(idx()).SetLines, 2);
    // The index holds seven 38-byte records: the header records plus one record per marker.
    EXPECT_EQ(QFile(idx()).size(), 7 * 38);
    // The marker file holds two markers of two lines each, 124 bytes a record. The one-line marker
    // is padded with a blank second record.
    EXPECT_EQ(QFile(mrk()).size(), 4 * 124);
    const auto second = indexRecord(idx(), 2);
    // Marker 2 starts at record 3 because marker 1 took records 1 and 2.
    EXPECT_EQ(second.MrkFirst, 3);
    EXPECT_EQ(second.MrkCopies, 1);
    EXPECT_EQ(second.MrkFlags, "      ");
    EXPECT_EQ(second.Ser1Lev + second.Ser2Lev + second.Ser3Lev, 0);
    EXPECT_EQ(indexRecord(idx(), 1).MrkCopies, 3);
    EXPECT_EQ(line(idx(), 3).trimmed(), QString::fromUtf8("€ ?")) << "what the code page lacks is stored as ?";
    EXPECT_EQ(line(idx(), 4), QString(122, ' ')) << "a marker's missing lines are blank records";
}

TEST_F(SetWriterTest, AppendNumbersAfterEveryRecordTheMarkerFileHolds)
{
    QList<testing_support::FixtureMarker> markers;
    for (int i = 0; i < 10; ++i)
        markers.append({{QStringLiteral("m%1a").arg(i), QStringLiteral("m%1b").arg(i)}});
    common::SetHeader h = testing_support::fixtureHeader(2);
    h.SetCon1 = QStringLiteral("kept constant");
    testing_support::writeFixtureSet(idx(), h, markers);
    {
        RecordFile m(mrk(), common::kMarkerLineLength, RecordFile::Mode::ReadWrite);
        // Records 21 to 24 lie past the ten two-line markers (records 1 to 20). Appending must
        // number from after record 24, so the new marker starts at 25 and its second line is
        // record 26.
        for (int r = 21; r <= 24; ++r)
            m.write(r, common::MarkerLineRecord{QString(122, 'x')}.encode());
    }
    const QByteArray oldMarkers = bytesOf(mrk());
    {
        SetWriter w(idx(), mrk(), sets::readSetHeader(idx()), true);
        w.writeMarker({"new a", "new b"}, 2);
        EXPECT_EQ(w.markerCount(), 11);
        w.commit();
    }
    EXPECT_EQ(indexRecord(idx(), 11).MrkFirst, 25);
    EXPECT_EQ(line(idx(), 26).trimmed(), "new b");
    EXPECT_EQ(indexRecord(idx(), 10).MrkFirst, 19) << "the old markers stay as they were";
    // The old marker file's bytes must stay an unchanged prefix of the new one.
    EXPECT_TRUE(bytesOf(mrk()).startsWith(oldMarkers));
    EXPECT_EQ(sets::readSetHeader(idx()).SetCon1.trimmed(), "kept constant");
}

TEST_F(SetWriterTest, AppendOntoADoubleSidedSetWritesBothSides)
{
    testing_support::writeFixtureSet(idx(), testing_support::fixtureHeader(2, true), {{{"a", "b", "c", "d"}}});
    {
        SetWriter w(idx(), mrk(), sets::readSetHeader(idx()), true);
        // A double-sided set with 2 lines writes 4 records a marker, so the appended marker starts
        // at record 5 and its fourth line is record 8.
        EXPECT_EQ(w.labLines(), 4);
        w.writeMarker({"1", "2", "3", "4"}, 1);
        w.commit();
    }
    EXPECT_EQ(sets::readSetHeader(idx()).SetDbl, -1);
    EXPECT_EQ(indexRecord(idx(), 2).MrkFirst, 5);
    EXPECT_EQ(line(idx(), 8).trimmed(), "4");
}

TEST_F(SetWriterTest, AFailureOrAWriterDroppedLeavesTheOldSetAndNoNewFiles)
{
    QList<testing_support::FixtureMarker> markers{{{"old"}}, {{"set"}}};
    testing_support::writeFixtureSet(idx(), testing_support::fixtureHeader(1), markers);
    const QByteArray oldIdx = bytesOf(idx()), oldMrk = bytesOf(mrk());

    // The hook throws when record 50 comes up, partway through the hundred markers. This is tried
    // once for a fresh write and once for an append.
    SetWriter::beforeRecord = [](qint64 n) {
        if (n == 50)
            throw common::PelkError(common::ErrDiskFull);
    };
    for (bool append : {false, true}) {
        SCOPED_TRACE(append);
        try {
            SetWriter w(idx(), mrk(), testing_support::fixtureHeader(1), append);
            for (int i = 0; i < 100; ++i)
                w.writeMarker({QString::number(i)}, 1);
            w.commit();
            ADD_FAILURE() << "the 50th record fails";
        } catch (const common::PelkError &e) {
            EXPECT_EQ(e.number(), common::ErrDiskFull);
        }
        // After the failure the old files are byte-for-byte the same, and no partly written files
        // remain.
        EXPECT_EQ(bytesOf(idx()), oldIdx);
        EXPECT_EQ(bytesOf(mrk()), oldMrk);
        EXPECT_EQ(visibleFiles(), setFiles());
    }
    // The hook is cleared first so that the next writer is stopped only by being destroyed without
    // commit().
    SetWriter::beforeRecord = nullptr;
    {
        SetWriter cancelled(idx(), mrk(), testing_support::fixtureHeader(1), false);
        cancelled.writeMarker({"gone"}, 1);
    }
    EXPECT_EQ(bytesOf(idx()), oldIdx);
    EXPECT_EQ(visibleFiles(), setFiles());
}

TEST_F(SetWriterTest, ASetInUseIsRefused)
{
    common::FileLock held;
    // While this lock is held, the writer's constructor throws, and no index file is created.
    ASSERT_TRUE(sets::tryLockSet(held, idx()));
    EXPECT_THROW(SetWriter(idx(), mrk(), testing_support::fixtureHeader(1), false), common::PelkError);
    EXPECT_FALSE(QFile::exists(idx()));
}
