#include "BatchRunSetup.h"
#include "platform/PrinterForms.h"
#include "support/PdfText.h"
#include "support/PrivateCups.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// A batch run without its screen on a private CUPS queue, the default label printer, whose
// jobs come back as PDF files.
class CupsBatch {
public:
    explicit CupsBatch(const PrivateCups::Queue &queue)
    {
        failed = cups.startWith({queue}, queue.name);
        f.makeDatabase(true);
        f.copyShipped(platform::kPrinterFormsFile);
        f.installInto(st);
        st.PrinterNames[0] = queue.name;
    }

    // Prints one set of the product with the prompt confirmed; the run's end.
    batchprint::RunEnd print(qint16 product, const QList<FixtureMarker> &markers, const batchprint::RunOptions &options = {})
    {
        common::SetHeader h = fixtureHeader(1);
        h.SetProd = product;
        const QString path = f.path("data/ROW.I01");
        writeFixtureSet(path, h, markers);
        db.Open(QDir(f.dir()).filePath(common::db::Database::FileName));
        auto rsProd = db.OpenRecordset("tblProd");
        auto rsStyle = db.OpenRecordset("tblStyle");
        batchprint::BatchRun run(st, screen, *rsProd, *rsStyle, batchprint::makeBatchSteps());
        ui.answer(common::vbOK);
        return run.PrintList({QString("%1 - ").arg(product, 3, 10, QLatin1Char('0')) + path}, options);
    }

    // The one job's PDF once the queue has written it; empty after a wait in vain.
    QString pdf()
    {
        if (!QTest::qWaitFor([&] { return !cups.jobFiles().isEmpty(); }, 30000))
            return {};
        EXPECT_EQ(cups.jobFiles().size(), 1);
        return cups.outDir() + "/" + cups.jobFiles().value(0);
    }

    PrivateCups cups;
    QString failed;
    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    common::db::Database db;
    NoScreen screen;
};

// A three-across thermal stock (product 35: labels 1587 twips apart from the left margin of
// 85, the first line at the top margin of 30) on a thermal queue: the markers W-1 to W-4 of
// one serial field fill a row of three and a row of one, a page each.
TEST(BatchLayoutCupsTest, ThreeAcrossWithASerialField)
{
    CupsBatch c({"PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels"});
    ASSERT_TRUE(c.failed.isEmpty()) << c.failed.toStdString();
    EXPECT_EQ(c.print(35, {{{"W-$"}, 1, "      ", 0, {{1, 4, 1, 1}}}}), batchprint::RunEnd::Normal);
    EXPECT_EQ(c.ui.boxes.at(0).text, "Labels to print - Default = 4");

    const QString pdf = c.pdf();
    ASSERT_FALSE(pdf.isEmpty());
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

// A laser sheet of 20 rows of 7 (product 80, rows 720 twips apart from the top margin of
// 720) on an office queue: 147 labels fill the sheet on Letter page 1 and one row of page 2.
TEST(BatchLayoutCupsTest, ALaserSheetKeepsItsLastRow)
{
    CupsBatch c({"Office", "Office Laser", "Office printer"});
    ASSERT_TRUE(c.failed.isEmpty()) << c.failed.toStdString();
    EXPECT_EQ(c.print(80, {{{"L$$$"}, 1, "      ", 0, {{1, 147, 1, 1}}}}), batchprint::RunEnd::Normal);
    EXPECT_EQ(c.ui.boxes.at(0).text, "Labels to print - Default = 147");

    const QString pdf = c.pdf();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "2");
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+ x [\d.]+))"), "612 x 792");
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 147u);
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].text, QString("L%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        const double row = i < 140 ? double(i / 7) : 0;
        EXPECT_NEAR(words[i].y, (720 + row * 720) / 20, 1.0) << i;
    }
}

// Variable Copies 2 on a label printer one across: the marker of two copies and the marker
// of none of its own make two labels each, each label once, on a page of its own.
TEST(BatchLayoutCupsTest, VariableCopiesPrintTheLabelsCounted)
{
    CupsBatch c({"PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels"});
    ASSERT_TRUE(c.failed.isEmpty()) << c.failed.toStdString();
    batchprint::RunOptions o;
    o.txtVar = "2";
    EXPECT_EQ(c.print(68, {{{"A"}, 2}, {{"B"}, 1}}, o), batchprint::RunEnd::Normal);
    EXPECT_EQ(c.ui.boxes.at(0).text, "Labels to print - Default = 4");

    const QString pdf = c.pdf();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(c.cups.jobCopies(c.cups.jobFiles().value(0)), 1);
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "4");
    QStringList text;
    for (const PdfWord &w : pdfWords(pdf))
        text << w.text;
    EXPECT_EQ(text.join(' '), "A A B B");
}

// A label printer of the second family takes a page one form long: three-across stock of
// 0.5 inch (product 31) on pages of 258 x 36 points, a row on each.
TEST(BatchLayoutCupsTest, ASecondFamilyLabelPrinterFeedsOneFormAPage)
{
    CupsBatch c({"PELK-T2_Labels", "PELK-T2 Label Printer", "Labels"});
    ASSERT_TRUE(c.failed.isEmpty()) << c.failed.toStdString();
    EXPECT_EQ(c.print(31, {{{"W-$"}, 1, "      ", 0, {{1, 4, 1, 1}}}}), batchprint::RunEnd::Normal);

    const QString pdf = c.pdf();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "2");
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+ x [\d.]+))"), "258 x 36");
    QStringList text;
    for (const PdfWord &w : pdfWords(pdf))
        text << w.text;
    EXPECT_EQ(text.join(' '), "W-1 W-2 W-3 W-4");
}

} // namespace
