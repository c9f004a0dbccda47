#include "common/Errors.h"
#include "common/RecordFile.h"

#include <QFile>
#include <QTemporaryDir>
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

using namespace common;
using testing_support::errorOf;

namespace {

class RecordFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(RecordFileTest, FieldsRoundTripLittleEndian)
{
    RecordWriter w(30);
    w.int16(-2).int32(0x01020304).byte(200).float32(7.0588235f).float64(-1.5).text(QStringLiteral("Wire é"), 9);
    const QByteArray bytes = w.bytes();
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
    f.write(3, QByteArray("short")); // leaves record 2 as a zero-filled gap
    EXPECT_EQ(f.recordCount(), 3);

    QByteArray rec;
    ASSERT_TRUE(f.read(3, rec));
    EXPECT_EQ(rec, QByteArray("short") + QByteArray(33, '\0'));
    ASSERT_TRUE(f.read(2, rec));
    EXPECT_EQ(rec, QByteArray(38, '\0'));
    EXPECT_FALSE(f.read(4, rec)) << "past the end";
    EXPECT_EQ(rec, QByteArray(38, '\0'));
}

TEST_F(RecordFileTest, ShortLastRecordIsNotARecordButReadsPadded)
{
    QFile raw(path("Language.xx"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(QByteArray(100, 'x') + QByteArray(98, 'y'));
    raw.close();

    RecordFile f(path("Language.xx"), 100, RecordFile::Mode::Read);
    EXPECT_EQ(f.recordCount(), 1);
    QByteArray rec;
    EXPECT_FALSE(f.read(2, rec));
    EXPECT_EQ(rec, QByteArray(98, 'y') + QByteArray(2, '\0'));
    EXPECT_EQ(f.readMany(1, 5, rec), 1);
    EXPECT_EQ(rec, QByteArray(100, 'x'));
}

TEST_F(RecordFileTest, ReportsPlatformErrors)
{
    RecordFile rw(path("a.m00"), 10, RecordFile::Mode::ReadWrite);
    QByteArray rec;
    EXPECT_EQ(errorOf([&] { rw.read(0, rec); }), ErrBadRecordNumber);
    EXPECT_EQ(errorOf([&] { rw.write(-1, "x"); }), ErrBadRecordNumber);
    EXPECT_EQ(errorOf([&] { rw.write(1, QByteArray(11, 'z')); }), ErrBadRecordLength);
    EXPECT_EQ(rw.recordCount(), 0) << "a refused write leaves the file as it was";

    RecordFile closed;
    EXPECT_EQ(errorOf([&] { closed.read(1, rec); }), ErrBadFileNameOrNumber);

    RecordFile ro;
    EXPECT_EQ(errorOf([&] { ro.open(path("missing.eng"), 100, RecordFile::Mode::Read); }), ErrFileNotFound);
    EXPECT_FALSE(QFile::exists(path("missing.eng"))) << "reading never creates the file";
    EXPECT_EQ(errorOf([&] { ro.open(path("nodir/x.i00"), 38, RecordFile::Mode::ReadWrite); }), ErrPathNotFound);

    RecordFile readOnly(path("a.m00"), 10, RecordFile::Mode::Read);
    EXPECT_EQ(errorOf([&] { readOnly.write(1, "x"); }), ErrBadFileMode);
}
