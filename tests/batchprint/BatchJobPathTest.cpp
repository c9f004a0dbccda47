#include "BatchRunSetup.h"
#include "support/RecordingComponent.h"

#include <gtest/gtest.h>

namespace {

using testing_support::BatchRunSetup;
using testing_support::RecordingComponent;

// An office printer as the default label printer: its sets print through a print job.
struct OfficeRun : BatchRunSetup {
    OfficeRun()
    {
        st.PrinterNames[0] = "Office";
        component->queues = {"Office"};
        st.PrintComponentFor = [this] { return component; };
    }
    std::shared_ptr<RecordingComponent> component = std::make_shared<RecordingComponent>();
};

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

} // namespace
