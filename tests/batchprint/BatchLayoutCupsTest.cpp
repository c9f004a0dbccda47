#include "BatchRunSetup.h"
#include "platform/PrinterForms.h"
#include "support/PdfText.h"
#include "support/PrivateCups.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// A three-across thermal stock (product 35: labels 1587 twips apart from the left margin of
// 85, the first line at the top margin of 30) on a thermal queue: the markers W-1 to W-4 of
// one serial field fill a row of three and a row of one, a page each.
TEST(BatchLayoutCupsTest, ThreeAcrossWithASerialField)
{
    PrivateCups cups;
    const QString failed = cups.startWith({{"PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels"}}, "PELK-T1_Thermal");
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    f.makeDatabase(true);
    f.copyShipped(platform::kPrinterFormsFile);
    f.installInto(st);
    st.PrinterNames[0] = "PELK-T1_Thermal";

    common::SetHeader h = fixtureHeader(1);
    h.SetProd = 35;
    const QString path = f.path("data/ROW.I01");
    writeFixtureSet(path, h, {{{"W-$"}, 1, "      ", 0, {{1, 4, 1, 1}}}});

    common::db::Database db;
    db.Open(QDir(f.dir()).filePath(common::db::Database::FileName));
    auto rsProd = db.OpenRecordset("tblProd");
    auto rsStyle = db.OpenRecordset("tblStyle");
    NoScreen screen;
    batchprint::BatchRun run(st, screen, *rsProd, *rsStyle, batchprint::makeBatchSteps());
    ui.answer(common::vbOK);
    EXPECT_EQ(run.PrintList({"035 - " + path}, {}), batchprint::RunEnd::Normal);
    EXPECT_EQ(ui.boxes.at(0).text, "Labels to print - Default = 4");

    ASSERT_TRUE(QTest::qWaitFor([&] { return !cups.jobFiles().isEmpty(); }, 30000));
    const QString pdf = cups.outDir() + "/" + cups.jobFiles().value(0);
    EXPECT_EQ(cups.jobFiles().size(), 1);
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "2");
    // The label printer's page is 5040 twips wide.
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+) x)"), "252");

    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 4u);
    const double x[] = {85, 85 + 1587, 85 + 2 * 1587, 85};
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].text, QString("W-%1").arg(i + 1));
        EXPECT_NEAR(words[i].x, x[i] / 20, 0.5) << i;
        EXPECT_NEAR(words[i].y, 30 / 20.0, 0.5) << i;
    }
}

} // namespace
