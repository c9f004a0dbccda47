#include "BatchRunSetup.h"
#include "support/RecordingComponent.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

using testing_support::BatchRunSetup;
using testing_support::OfficeRun;
using testing_support::RecordingComponent;


TEST(BatchJobPathTest, AnOfficePrinterPrintsRowsOnTheInchForm)
{
    // Product 12: three across on half-inch forms, which only some printers make.
    OfficeRun c;
    const QString entry = c.writeSet("D.I01", 12, {{{"W-$"}, 1, "      ", 0, {{1, 4, 1, 1}}}});
    ASSERT_EQ(c.print({entry}), batchprint::RunEnd::Normal);
    EXPECT_EQ(c.component->trace(), QStringList({"grab:Office", "job:PELK-1.00", "font:Arial", "text:W-1", "text:W-2",
                                                 "text:W-3", "text:W-4", "text", "text", "release"}));
    const auto texts = c.component->texts();
    EXPECT_EQ(texts[1].x, 360 + 1620);
    EXPECT_EQ(texts[3].y, 720); // the next row of the same form
    EXPECT_TRUE(c.printer->outputs.empty()) << "nothing drawn on the printer object";
}

TEST(BatchJobPathTest, APrinterWithoutAFormLengthIsAPrinterError)
{
    OfficeRun c;
    c.printer->applyHeight = [](int h) { return std::min(h, 500); };
    const QString entry = c.writeSet("D.I01", 12, {{{"W-1"}}});
    c.ui.answer(); // the printer error
    EXPECT_EQ(c.print({entry}), batchprint::RunEnd::SetupFailed);
    EXPECT_EQ(c.ui.boxes.back().text, "Printer error, check printer setup");
    EXPECT_EQ(c.ui.boxes.back().icon, common::MsgIcon::Critical);
    EXPECT_TRUE(c.component->texts().empty());
    EXPECT_TRUE(c.component->of("job").empty());
}

// Laser sheets on an office printer, from the start row and below the top margin: every row
// of the first sheet on page 1 at its own place, and the row after it at the top of page 2.
TEST(BatchJobPathTest, ALaserSheetHoldsAllItsRows)
{
    struct Case {
        qint16 product;
        int across, rows, pitch;
        int startRow;
        const char *top;
        qint64 topTwips;
    };
    const Case cases[] = {
        {80, 7, 20, 720, 1, "0", 720},    {80, 7, 20, 720, 4, "0", 720},  {80, 7, 20, 720, 1, "400", 720 + 576},
        {80, 7, 20, 720, 4, "400", 1296}, {82, 4, 10, 1440, 3, "250", 1080},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QString("product %1, start row %2, top %3").arg(k.product).arg(k.startRow).arg(k.top).toStdString());
        OfficeRun c;
        // One marker, as many copies as the first sheet's rows and one row more.
        const qint32 labels = (k.rows - k.startRow + 2) * k.across;
        const QString entry = c.writeSet("L.I01", k.product, {{{"L"}, labels}});
        batchprint::RunOptions o;
        o.txtRows = QString::number(k.startRow);
        o.txtTop = k.top;
        ASSERT_EQ(c.print({entry}, o), batchprint::RunEnd::Normal);

        std::vector<std::vector<qint64>> rows(1); // the row places of each page
        int texts = 0;
        for (const auto &e : c.component->events) {
            if (e.op == "newPage") {
                rows.emplace_back();
            } else if (e.op == "text") {
                ++texts;
                if (rows.back().empty() || rows.back().back() != e.y)
                    rows.back().push_back(e.y);
            }
        }
        std::vector<std::vector<qint64>> want(2);
        for (int r = k.startRow; r <= k.rows; ++r)
            want[0].push_back(k.topTwips + qint64(r - 1) * k.pitch);
        want[1].push_back(k.topTwips);
        EXPECT_EQ(rows, want);
        EXPECT_EQ(texts, labels);
        ASSERT_EQ(c.component->of("job").size(), 1u);
        EXPECT_EQ(c.component->of("job")[0].pageHeight, 15840);
    }
}

// A set lands where it lands printed alone, whatever page the form search of a set before it on
// the same office queue left on the queue's printer object, which keeps a height in whole points
// as a real driver does: a sheet after a half-inch form or after one-up thermal stock, and an
// inch form after a half-inch one.
TEST(BatchJobPathTest, ASetLandsAsAloneAfterAShorterPageOnTheQueue)
{
    struct Case {
        qint16 before, product;
        qint16 lines;
    };
    const Case cases[] = {{12, 81, 4}, {12, 81, 2}, {68, 81, 4}, {10, 13, 4}};
    const auto placed = [](const Case &k, bool alone) {
        OfficeRun c;
        c.printer->applyHeight = [](int h) { return std::max(1, int(std::lround(h / 20.0))) * 20; };
        QStringList entries;
        if (!alone)
            entries << c.writeSet("B.I01", k.before, {{{"B1"}}, {{"B2"}}});
        const QStringList lines = {"S1", "S2", "S3", "S4"};
        entries << c.writeSet("S.I01", k.product, {{lines.mid(0, k.lines), 2}}, k.lines);
        EXPECT_EQ(c.print(entries), batchprint::RunEnd::Normal);
        QStringList out;
        for (const auto &t : c.component->texts())
            if (t.text.startsWith('S'))
                out << QString("%1 %2,%3").arg(t.text).arg(t.x).arg(t.y);
        return out.join(" | ").toStdString();
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QString("product %1 after %2, %3 lines").arg(k.product).arg(k.before).arg(k.lines).toStdString());
        const std::string alone = placed(k, true);
        ASSERT_EQ(QString::fromStdString(alone).count('S'), 2 * k.lines);
        EXPECT_EQ(placed(k, false), alone);
    }
}

} // namespace
