/*
 * Tests conversion of a marker set from the old layout into the current one. The fixture opens the
 * seed database with product 68, two inches by one, and writes old-layout files directly through
 * RecordFile. ConvertRecords then gets the product and style recordsets. The checks read back the
 * header stamp, file sizes, every line and index field, and, for a refused conversion, that both
 * files and the folder stay exactly as they were.
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "sets/Conversion.h"
#include "sets/SetFiles.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "MarkerSetFixture.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace sets;
using namespace testing_support;

namespace {

// One old index entry: the marker's first line record, its copy count and two series fields.
struct OldMarker {
    qint32 first;
    qint32 copies;
    qint16 ser1Frm, ser1Lev;
};

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        ASSERT_TRUE(QDir().mkpath(f.path("data")));
        st.AppDir = f.dir();
        st.SetFileStamp = common::kCurrentSetStamp;
        db.Open(f.databasePath());
        rsProd = db.OpenRecordset("tblProd");
        rsStyle = db.OpenRecordset("tblStyle");
        // Product 68 supplies the label size from which the old line length is derived.
        makeProduct68TwoByOneInches(*rsProd);
        idx = f.path("data/PANEL.i00");
        mrk = f.path("data/PANEL.m00");
    }

    // An old-layout set: a 192-byte header without stamp, 32-byte index records and line
    // records of recordLength bytes.
    void writeOldSet(const common::SetHeader &h, const QList<OldMarker> &markers, const QStringList &lineRecords,
                     int recordLength)
    {
        common::RecordFile i(idx, 32, common::RecordFile::Mode::ReadWrite);
        // The encoded header is cut to 188 bytes, padded to 192 with 0x7f bytes and split over
        // records 1 to 6, so marker records begin at record 7.
        QByteArray head = h.encode().left(188) + QByteArray(4, '\x7f');
        for (int k = 0; k < 6; ++k)
            i.write(k + 1, head.mid(k * 32, 32));
        for (int k = 0; k < markers.size(); ++k) {
            common::MarkerIndexRecord r;
            r.MrkFirst = markers[k].first;
            r.MrkCopies = markers[k].copies;
            r.Ser1Frm = markers[k].ser1Frm;
            r.Ser1Lev = markers[k].ser1Lev;
            // Only the first 32 bytes of the current index encoding are kept, matching the old
            // record size.
            i.write(k + 7, r.encode().left(32));
        }
        common::RecordFile m(mrk, recordLength, common::RecordFile::Mode::ReadWrite);
        for (int k = 0; k < lineRecords.size(); ++k)
            m.write(k + 1, common::MarkerLineRecord{lineRecords[k]}.encode(recordLength));
    }

    common::SetHeader oldHeader(bool sideways = false)
    {
        common::SetHeader h = fixtureHeader(2);
        // SetLand -1 marks a sideways set, whose line length comes from the label height.
        h.SetLand = sideways ? -1 : 0;
        h.SetCon4 = "CONST4";
        return h;
    }

    FileFaultScope faults;
    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    common::db::Database db;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    QString idx, mrk;
};

} // namespace

TEST_F(ConversionTest, OldSetIsRewrittenCompactInTheCurrentLayout)
{
    // 2 inches at 12 characters an inch: 24 characters, records of 26 bytes. The old file
    // holds marker 2's lines first.
    ASSERT_EQ(oldLineCharacters(10, 2880), 24);
    // Marker 1's lines are records 3 and 4 and marker 2's are records 1 and 2, so the converter
    // must follow MrkFirst and not file order; marker 2's copies and series values check that they
    // carry over.
    writeOldSet(oldHeader(), {{3, 1, 0, 0}, {1, 4, 7, 1}, {5, 1, 0, 0}},
                {"B1", "B2", "   A1 spaced out    ", "A2", "C1", "C2"}, 26);
    ASSERT_TRUE(ConvertRecords(st, idx, *rsProd, *rsStyle));
    EXPECT_TRUE(ui.boxes.empty());

    const common::SetHeader h = readSetHeader(idx);
    EXPECT_EQ(h.SetStamp, common::kCurrentSetStamp);
    EXPECT_EQ(h.SetCon4.trimmed(), "CONST4");
    EXPECT_EQ(h.SetLines, 2);
    // A 190-byte header plus 38 bytes per marker gives 190 + 3 * 38 = 304; each of the six lines
    // takes a 124-byte record.
    EXPECT_EQ(QFile(idx).size(), 190 + 3 * 38);
    EXPECT_EQ(QFile(mrk).size(), 6 * 124);
    const QStringList expected{"A1 spaced out", "A2", "B1", "B2", "C1", "C2"};
    for (int k = 1; k <= 6; ++k) {
        int length = 0;
        // The padded old line reads back trimmed, and every line is stored at the full 122
        // characters.
        EXPECT_EQ(lineAt(mrk, k, &length), expected[k - 1]);
        EXPECT_EQ(length, 122);
    }
    for (int m = 1; m <= 3; ++m) {
        const auto r = indexRecordAt(idx, m);
        // Marker m starts at record 2m - 1 because lines are laid out compactly in marker order.
        EXPECT_EQ(r.MrkFirst, 2 * m - 1);
        EXPECT_EQ(r.MrkFlags, "      ");
    }
    EXPECT_EQ(indexRecordAt(idx, 2).MrkCopies, 4);
    EXPECT_EQ(indexRecordAt(idx, 2).Ser1Frm, 7);
    EXPECT_EQ(indexRecordAt(idx, 2).Ser1Lev, 1);
    EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList({"PANEL.i00", "PANEL.m00"}));
}

TEST_F(ConversionTest, SidewaysSetTakesItsLineLengthFromTheLabelHeight)
{
    // 1 inch: 12 characters, records of 14 bytes.
    writeOldSet(oldHeader(true), {{1, 1, 0, 0}}, {"twelve chars", "x"}, 14);
    ASSERT_TRUE(ConvertRecords(st, idx, *rsProd, *rsStyle));
    // The twelve-character line exactly fills the 12 characters a one-inch label allows.
    EXPECT_EQ(lineAt(mrk, 1), "twelve chars");
    EXPECT_EQ(lineAt(mrk, 2), "x");
}

TEST_F(ConversionTest, UnknownProductOrPointLeavesTheSetByteForByte)
{
    common::SetHeader h = oldHeader();
    // Both lookups fail, so each shows its own box and neither file changes.
    h.SetProd = 999;
    h.SetPoint = 13;
    writeOldSet(h, {{1, 1, 0, 0}}, {"A1", "A2"}, 26);
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
    ui.answer().answer();
    EXPECT_FALSE(ConvertRecords(st, idx, *rsProd, *rsStyle));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Error - Could not find the product for this data file.");
    EXPECT_EQ(ui.boxes[1].text, "Error - could not find proper point size.");
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList({"PANEL.i00", "PANEL.m00"}));
}

// A refusal says which set, that it was left as it was, and, for old lines that do not read,
// where the label width they were written for is set.
TEST_F(ConversionTest, ARefusalLeavesTheSetAsItWasAndSaysSo)
{
    struct Case {
        const char *name;
        std::function<void()> damage;
        bool widthAdvice;
    } cases[] = {
        {"a length word past the 26-byte record", [&] {
             // Record 4's length word now points past the end of its 26-byte record, so the old
             // lines cannot be read.
             common::RecordFile m(mrk, 26, common::RecordFile::Mode::ReadWrite);
             m.write(4, QByteArray("\xf4\x01", 2));
         }, true},
        {"a full disk", [&] {
             // Every file write throws a disk-full error; it is installed after the old set is
             // written and cleared right after the conversion, so only ConvertRecords meets it.
             faults.set([](common::FileStep step, const QString &) {
                 if (step == common::FileStep::Write)
                     throw common::PelkError(common::ErrDiskFull);
             });
         }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from newly written files.
        QFile::remove(idx);
        QFile::remove(mrk);
        writeOldSet(oldHeader(), {{1, 1, 0, 0}, {3, 1, 0, 0}}, {"A1", "A2", "B1", "B2"}, 26);
        c.damage();
        const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
        ui.answer();
        EXPECT_FALSE(ConvertRecords(st, idx, *rsProd, *rsStyle));
        faults.clear();
        const QString text = ui.boxes.back().text;
        // Error 59 is for old lines that do not read and 61 for a failed write; only the first
        // carries the width advice.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Error %1 = The set PANEL.i00 cannot be converted: ")
                                        .arg(c.widthAdvice ? 59 : 61)))
            << text.toStdString();
        EXPECT_TRUE(text.contains("The set was left as it was.")) << text.toStdString();
        EXPECT_EQ(text.contains("If the label width of product 68 was changed since the set was written, set it "
                                "back in Product File Maintenance (Tivara), then open the set again."),
                  c.widthAdvice)
            << text.toStdString();
        EXPECT_EQ(fileBytes(idx), idxBefore);
        EXPECT_EQ(fileBytes(mrk), mrkBefore);
        EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList({"PANEL.i00", "PANEL.m00"}));
    }
}
