/*
 * Tests the fixed-length record file and its field codecs. RecordWriter packs little-endian
 * numbers and fixed-width code-page text into a record, RecordReader unpacks them, and RecordFile
 * reads and writes records numbered from 1. With a lowered file-size limit, the tests check that a
 * failed write or append stream restores the file. The last test maps system error codes to the
 * program's error numbers.
 */
#include "common/Errors.h"
#include "common/RecordFile.h"

#include <QFile>
#include <QTemporaryDir>
#include "support/ErrorOf.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace common;
using testing_support::errorOf;

namespace {

class RecordFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QByteArray bytesOf(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Files may not grow past `bytes` while it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit tight = m_old;
        tight.rlim_cur = bytes;
        // m_set is false when the limit could not be lowered, and the tests assert it before
        // relying on the limit.
        m_set = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    bool set() const { return m_set; }

private:
    rlimit m_old;
    bool m_set = false;
};

} // namespace

TEST_F(RecordFileTest, FieldsRoundTripLittleEndian)
{
    RecordWriter w(30);
    w.int16(-2).int32(0x01020304).byte(200).float32(7.0588235f).float64(-1.5).text(QStringLiteral("Wire é"), 9);
    const QByteArray bytes = w.bytes();
    // 28 bytes: 2, 4, 1, 4 and 8 for the numbers, plus the text width of 9.
    ASSERT_EQ(bytes.size(), 2 + 4 + 1 + 4 + 8 + 9);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFE\xFF", 2));
    EXPECT_EQ(bytes.mid(2, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(bytes.right(9), QByteArray("Wire \xE9   ", 9));

    RecordReader r(bytes);
    EXPECT_EQ(r.int16(), -2);
    EXPECT_EQ(r.int32(), 0x01020304);
    EXPECT_EQ(r.byte(), 200);
    EXPECT_EQ(r.float32(), 7.0588235f);
    EXPECT_EQ(r.float64(), -1.5);
    // The reader keeps the padding blanks; rtrimmed strips trailing blanks only.
    EXPECT_EQ(r.text(9), QStringLiteral("Wire é   "));
    EXPECT_EQ(rtrimmed(QStringLiteral("  ab  ")), QStringLiteral("  ab"));
}

TEST_F(RecordFileTest, TextIsCutToItsWidthAndUnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(RecordWriter().text(QStringLiteral("ABCDEFG"), 4).bytes(), QByteArray("ABCD"));
    EXPECT_EQ(RecordWriter().text(QStringLiteral("A\u03A9"), 3).bytes(), QByteArray("A? "));
}

TEST_F(RecordFileTest, WritesAndReadsRecordsByNumber)
{
    RecordFile f(path("set.i00"), 38, RecordFile::Mode::ReadWrite);
    f.write(1, QByteArray(38, 'a'));
    // A record number from a damaged file must not make the file grow by a gap.
    EXPECT_EQ(errorOf([&] { f.write(3, QByteArray("gap")); }), ErrBadRecordNumber);
    f.write(2, QByteArray("short"));
    EXPECT_EQ(f.recordCount(), 2);

    QByteArray rec;
    ASSERT_TRUE(f.read(2, rec));
    // A short record is padded with zero bytes to the length of 38.
    EXPECT_EQ(rec, QByteArray("short") + QByteArray(33, '\0'));
    ASSERT_TRUE(f.read(1, rec));
    EXPECT_EQ(rec, QByteArray(38, 'a'));
    EXPECT_FALSE(f.read(3, rec)) << "past the end";
    EXPECT_EQ(rec, QByteArray(38, '\0'));
}

TEST_F(RecordFileTest, ShortLastRecordIsNotARecordButReadsPadded)
{
    QFile raw(path("Language.xx"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // 198 bytes of 100-byte records: one whole record plus a 98-byte tail.
    raw.write(QByteArray(100, 'x') + QByteArray(98, 'y'));
    raw.close();

    RecordFile f(path("Language.xx"), 100, RecordFile::Mode::Read);
    EXPECT_EQ(f.recordCount(), 1);
    QByteArray rec;
    EXPECT_FALSE(f.read(2, rec));
    // Reading the tail returns false but hands back its bytes padded with zeros.
    EXPECT_EQ(rec, QByteArray(98, 'y') + QByteArray(2, '\0'));
    // Asked for five records from record 1, readMany returns only the one whole record.
    EXPECT_EQ(f.readMany(1, 5, rec), 1);
    EXPECT_EQ(rec, QByteArray(100, 'x'));
}

TEST_F(RecordFileTest, ReportsPlatformErrors)
{
    RecordFile rw(path("a.m00"), 10, RecordFile::Mode::ReadWrite);
    QByteArray rec;
    // Record numbers start at 1, and 11 bytes do not fit a 10-byte record.
    EXPECT_EQ(errorOf([&] { rw.read(0, rec); }), ErrBadRecordNumber);
    EXPECT_EQ(errorOf([&] { rw.write(-1, "x"); }), ErrBadRecordNumber);
    EXPECT_EQ(errorOf([&] { rw.write(1, QByteArray(11, 'z')); }), ErrBadRecordLength);
    EXPECT_EQ(rw.recordCount(), 0) << "a refused write leaves the file as it was";

    RecordFile closed;
    EXPECT_EQ(errorOf([&] { closed.read(1, rec); }), ErrBadFileNameOrNumber);

    RecordFile ro;
    EXPECT_EQ(errorOf([&] { ro.open(path("missing.eng"), 100, RecordFile::Mode::Read); }), ErrFileNotFound);
    EXPECT_FALSE(QFile::exists(path("missing.eng"))) << "reading never creates the file";
    // ReadWrite creates a missing file but not a missing folder.
    EXPECT_EQ(errorOf([&] { ro.open(path("nodir/x.i00"), 38, RecordFile::Mode::ReadWrite); }), ErrPathNotFound);

    RecordFile readOnly(path("a.m00"), 10, RecordFile::Mode::Read);
    EXPECT_EQ(errorOf([&] { readOnly.write(1, "x"); }), ErrBadFileMode);
}

TEST_F(RecordFileTest, AWriteThatFailsLeavesNothingBehindForTheNextOne)
{
    RecordFile f(path("a.m00"), 10, RecordFile::Mode::ReadWrite);
    f.write(1, "first");
    f.write(2, "second");
    const QByteArray before = bytesOf("a.m00");
    {
        // Room for two and a half records: the third is cut off half-way by the system.
        FileSizeLimit limit(25);
        ASSERT_TRUE(limit.set());
        // Two 10-byte records fill 20 bytes, so record 3 runs to 30 and is cut at 25.
        EXPECT_EQ(errorOf([&] { f.write(3, "failed"); }), ErrDiskFull);
        EXPECT_EQ(bytesOf("a.m00"), before) << "the half-written record is cut off again";
        EXPECT_EQ(errorOf([&] { f.writeMany(3, QByteArray(20, 'x')); }), ErrDiskFull);
        EXPECT_EQ(bytesOf("a.m00"), before);
        // Replaces record 2 and adds 3, so on failure record 2 gets its old bytes back.
        EXPECT_EQ(errorOf([&] { f.writeMany(2, QByteArray(20, 'y')); }), ErrDiskFull);
        EXPECT_EQ(bytesOf("a.m00"), before) << "the record overwritten in place is put back too";
        // A record in place needs no room and lands where it belongs, alone.
        f.write(2, "altered");
    }
    // "altered" is zero-padded to the record's 10 bytes.
    EXPECT_EQ(bytesOf("a.m00"), before.left(10) + QByteArray("altered\0\0\0", 10));
    f.write(3, "third");
    EXPECT_EQ(f.recordCount(), 3);
    QByteArray rec;
    ASSERT_TRUE(f.read(3, rec));
    EXPECT_EQ(rec, QByteArray("third\0\0\0\0\0", 10));
}

TEST_F(RecordFileTest, AnAppendStreamIsStoredWholeOrNotAtAll)
{
    RecordFile f(path("a.i00"), 4, RecordFile::Mode::ReadWrite);
    f.write(1, "head");
    {
        // A small buffer makes the stream write part of itself before the end.
        RecordAppender a(f, 8);
        EXPECT_EQ(a.nextRecord(), 2);
        for (const char *r : {"r2", "r3", "r4"})
            a.append(r);
        EXPECT_EQ(f.recordCount(), 3) << "the first two went out when the buffer filled";
        // The file holds 12 bytes, so a limit of 14 cannot take the next 8-byte buffer of r4 and
        // r5. The limit is declared after a, so it is lifted first.
        FileSizeLimit limit(14);
        ASSERT_TRUE(limit.set());
        EXPECT_EQ(errorOf([&] { a.append("r5"); }), ErrDiskFull) << "the buffer fills and cannot go out";
    }
    // Only the record written before the appender remains; r2 and r3 are gone too.
    EXPECT_EQ(bytesOf("a.i00"), QByteArray("head")) << "the whole stream is taken back";

    RecordAppender b(f);
    // appendRecords takes several whole records in one array, and "r4" is zero-padded to 4.
    b.appendRecords(QByteArray("r2__r3__"));
    b.append("r4");
    EXPECT_EQ(f.recordCount(), 1) << "nothing reaches the file before the flush";
    b.flush();
    EXPECT_EQ(bytesOf("a.i00"), QByteArray("headr2__r3__r4\0\0", 16));
    QByteArray many;
    EXPECT_EQ(f.readMany(2, 10, many), 3);
    EXPECT_EQ(many, QByteArray("r2__r3__r4\0\0", 12));
    f.sync();
}

TEST(ErrorNumbers, SystemErrorsMapToTheErrorTable)
{
    // Space and size errors share ErrDiskFull; EBADF gives ErrDeviceIO, the number passed as the
    // second argument.
    const std::pair<int, int> cases[] = {{ENOSPC, ErrDiskFull},        {EFBIG, ErrDiskFull},
                                         {EDQUOT, ErrDiskFull},        {EACCES, ErrPermissionDenied},
                                         {EROFS, ErrPermissionDenied}, {ENOENT, ErrFileNotFound},
                                         {EXDEV, ErrRenameAcrossDisks}, {EBADF, ErrDeviceIO}};
    for (const auto &[e, number] : cases)
        EXPECT_EQ(errorForErrno(e, ErrDeviceIO), number) << e;
}
