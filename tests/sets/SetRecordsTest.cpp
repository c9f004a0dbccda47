/*
 * Pins the byte layout of the set files' three record kinds, the header, the marker index record
 * and the marker line, by comparing encode() with hand-built expected bytes and decoding them
 * back. Text fields are padded with blanks to fixed widths and written one byte per character, as
 * the 0xC9 and 0xB0 bytes show, while numbers are little-endian words. The justification code is
 * the only counted field in the header, and its length word decides where the fields after it lie.
 * A stamp below 3287 marks the older layout.
 */
#include "common/Errors.h"
#include "common/SetRecords.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

using namespace common;
using testing_support::errorOf;

namespace {

// Copies the value's bytes in host order, which gives the files' little-endian words on a
// little-endian host.
QByteArray le16(qint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); }
QByteArray le32(qint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
QByteArray blanks(int n) { return QByteArray(n, ' '); }
// Blank-pads s to width bytes, the form every fixed text field takes.
QByteArray padded(const char *s, int width) { return QByteArray(s) + blanks(width - int(qstrlen(s))); }

SetHeader sampleHeader()
{
    SetHeader h;
    h.SetNme = QString(25, QLatin1Char(' '));
    h.SetDsc = QStringLiteral("Panel 7 wiring");
    h.SetProd = 68;
    h.SetPoint = 10;
    h.SetJust = QStringLiteral("2");
    h.SetLines = 3;
    h.SetDbl = -1;
    h.SetLand = 0;
    h.SetFont = QStringLiteral("Arial");
    h.SetCon1 = QStringLiteral("TB-");
    h.SetCon2 = QStringLiteral("\u00C9T");
    h.SetCon4 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"); // cut to 18
    h.SetStamp = kCurrentSetStamp;
    return h;
}

} // namespace

TEST(SetRecordsTest, HeaderHasTheByteLayoutOfTheSetFiles)
{
    // 10.0f is 0x41200000.
    const QByteArray golden = blanks(25) + padded("Panel 7 wiring", 50) + le16(68) + QByteArray("\x00\x00\x20\x41", 4) +
                              le16(1) + "2" + le16(3) + le16(-1) + le16(0) + padded("Arial", 20) + padded("TB-", 20) +
                              padded("\xC9T", 20) + blanks(20) + QByteArray("ABCDEFGHIJKLMNOPQR") + le16(32149);
    // The field widths add up to 190: 25+50+2+4+2+1+2+2+2, then four 20-byte texts, 18 bytes for
    // SetCon4 and 2 for the stamp.
    ASSERT_EQ(golden.size(), kSetHeaderLength);
    EXPECT_EQ(sampleHeader().encode(), golden);

    const SetHeader back = SetHeader::decode(golden);
    // Decoding keeps the blank padding, so texts compare against padded values, except SetCon4,
    // whose 18 bytes are all text.
    EXPECT_EQ(back.SetDsc, padded("Panel 7 wiring", 50));
    EXPECT_EQ(back.SetProd, 68);
    EXPECT_EQ(back.SetPoint, 10.0f);
    EXPECT_EQ(back.SetJust, "2");
    EXPECT_EQ(back.SetLines, 3);
    EXPECT_EQ(back.SetDbl, -1);
    EXPECT_EQ(back.SetCon2, QStringLiteral("\u00C9T") + QString(18, QLatin1Char(' ')));
    EXPECT_EQ(back.SetCon4, "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(back.SetStamp, 32149);
}

TEST(SetRecordsTest, JustificationLengthWordDecidesWhereTheRestLies)
{
    SetHeader h = sampleHeader();
    h.SetJust = QStringLiteral("12");
    // Encoding does not cut the code to one character, so the extra byte lengthens the record.
    EXPECT_EQ(h.encode().size(), kSetHeaderLength + 1) << "the record file refuses this with 59";

    QByteArray rec = sampleHeader().encode();
    // Offset 81 is 25+50+2+4, where the code's length word lies; a length of 2 or of -1 is
    // refused.
    rec.replace(81, 2, le16(2));
    EXPECT_EQ(errorOf([&] { SetHeader::decode(rec); }), ErrBadRecordLength);
    rec.replace(81, 2, le16(-1));
    EXPECT_EQ(errorOf([&] { SetHeader::decode(rec); }), ErrBadRecordLength);

    // An empty code shifts every later field one byte towards the front.
    rec = sampleHeader().encode();
    // Three bytes, the word 1 and the code "2", become the word 0, so the record shrinks to 189
    // bytes and SetLines is still read as 3.
    rec.replace(81, 3, le16(0));
    const SetHeader shifted = SetHeader::decode(rec);
    EXPECT_EQ(shifted.SetJust, "");
    EXPECT_EQ(shifted.SetLines, 3);
}

TEST(SetRecordsTest, IndexRecordHasTheByteLayoutOfTheSetFiles)
{
    MarkerIndexRecord m;
    m.MrkFirst = 70000;
    m.MrkCopies = 2;
    m.Ser1Frm = 1, m.Ser1To = 10, m.Ser1Inc = -1, m.Ser1Lev = 1;
    m.Ser2Frm = 65, m.Ser2To = 70, m.Ser2Inc = 1, m.Ser2Lev = 2;
    m.Ser3Lev = 3;
    m.MrkFlags = QStringLiteral("S");
    const QByteArray golden = le32(70000) + le32(2) + le16(1) + le16(10) + le16(-1) + le16(1) + le16(65) + le16(70) +
                              le16(1) + le16(2) + le16(0) + le16(0) + le16(0) + le16(3) + QByteArray("S     ");
    // 4+4 bytes for MrkFirst and MrkCopies, twelve 2-byte words for the three series, and 6 flag
    // bytes make 38.
    ASSERT_EQ(golden.size(), kMarkerIndexLength);
    EXPECT_EQ(m.encode(), golden);

    const MarkerIndexRecord back = MarkerIndexRecord::decode(golden);
    EXPECT_EQ(back.MrkFirst, 70000);
    EXPECT_EQ(back.Ser1Inc, -1);
    EXPECT_EQ(back.Ser2To, 70);
    EXPECT_EQ(back.Ser3Lev, 3);
    // The flags come back blank-padded to 6.
    EXPECT_EQ(back.MrkFlags, "S     ");
}

TEST(SetRecordsTest, LineRecordIsACountedTextThatMustFitItsRecord)
{
    const QString line = QStringLiteral("X1-4 \u00B0C").leftJustified(kLineWidth, QLatin1Char(' '));
    // The length word counts all 122 text bytes, the padding included, so a line takes 2+122 = 124
    // bytes.
    const QByteArray golden = le16(122) + QByteArray("X1-4 \xB0" "C") + blanks(115);
    ASSERT_EQ(golden.size(), kMarkerLineLength);
    EXPECT_EQ(MarkerLineRecord{line}.encode(), golden);
    EXPECT_EQ(MarkerLineRecord::decode(golden).Text, line);

    // A deleted marker's lines hold length 0.
    EXPECT_EQ(MarkerLineRecord::decode(le16(0) + blanks(122)).Text, "");

    // 123 characters cannot fit the 122 text bytes, and a stored length above 122 or below 0 is
    // refused on decode too.
    EXPECT_EQ(errorOf([] { MarkerLineRecord{QString(123, QLatin1Char('a'))}.encode(); }), ErrBadRecordLength);
    EXPECT_EQ(errorOf([&] { MarkerLineRecord::decode(le16(123) + blanks(122)); }), ErrBadRecordLength);
    EXPECT_EQ(errorOf([&] { MarkerLineRecord::decode(le16(-5) + blanks(122)); }), ErrBadRecordLength);
}

TEST(SetRecordsTest, StampBelow3287MarksTheOlderLayout)
{
    struct Case {
        qint16 stamp;
        bool older;
    };
    // 3286 is the last older stamp, and negative stamps count as older as well.
    for (const Case c : {Case{0, true}, Case{3286, true}, Case{-1, true}, Case{3287, false}, Case{32149, false}})
        EXPECT_EQ(isOlderLayout(c.stamp), c.older) << c.stamp;
}
