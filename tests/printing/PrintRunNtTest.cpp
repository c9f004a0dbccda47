#include "LabelPrintFixture.h"
#include "common/Database.h"
#include "platform/PrinterForms.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "support/RecordingComponent.h"
#include "support/RecordingPrinter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::FixtureMarker;
using testing_support::RecordingComponent;

// The label printing dialog on the office printer, which prints through the component.
class PrintRunNtTest : public testing_support::LabelPrintFixture {
protected:
    void SetUp() override
    {
        LabelPrintFixture::SetUp();
        f.copyShipped(platform::kPrinterFormsFile);
        st.PrinterObjectFor = [](const QString &queue) { return std::make_shared<testing_support::RecordingPrinter>(queue); };
        st.PrintComponentFor = [this] { return component; };
        // Every product prints on the office printer.
        st.PrinterCodes[1] = -1;
        st.PrinterNames[1].clear();
    }

    void stock(int prodCode, const QList<QPair<QString, int>> &columns)
    {
        common::db::Database db;
        db.Open(f.databasePath());
        auto rs = db.OpenRecordset("tblProd");
        rs->setIndex("ProdIdx");
        rs->Seek("=", prodCode);
        rs->Edit();
        for (const auto &[column, value] : columns)
            rs->setValue(column, value);
        rs->Update();
    }

    // Opens the dialog on a set of product prodCode.
    printing::frmLabprt *open(qint16 prodCode, const QList<FixtureMarker> &markers, int lines = 1,
                              const QString &just = "0", bool sideways = false, const QString &font = "Arial",
                              qint16 point = 10)
    {
        closeDialog();
        st.IdxPath = f.path("data/wiring.i01");
        st.MrkPath = sets::markerPathFor(st.IdxPath);
        common::SetHeader h = testing_support::fixtureHeader(static_cast<qint16>(lines));
        h.SetProd = prodCode;
        h.SetJust = just;
        h.SetLand = sideways ? 1 : 0;
        h.SetFont = font;
        h.SetPoint = point;
        testing_support::writeFixtureSet(st.IdxPath, h, markers);
        st.SetHdr = sets::readSetHeader(st.IdxPath);
        st.LabLines = sets::labLinesFor(st.SetHdr);
        sets::openSetFiles(st);
        dlg = qobject_cast<printing::frmLabprt *>(st.windows.show(st, "frmLabprt"));
        return dlg;
    }

    // OK with the count confirmed; the confirmation's text.
    QString ok()
    {
        component->events.clear();
        ui.answer(common::vbOK);
        const size_t shown = ui.boxes.size();
        dlg->cmdOk->click();
        return ui.boxes.size() > shown ? ui.boxes[shown].text : QString();
    }

    // The run as "job:form", texts, "|" for a new page, "release", "abort".
    std::string trace() const
    {
        QStringList out;
        for (const auto &e : component->events) {
            if (e.op == "text")
                out << e.text.trimmed();
            else if (e.op == "newPage")
                out << "|";
            else if (e.op == "job")
                out << "job:" + e.text;
            else if (e.op != "grab" && e.op != "font" && e.op != "dropped")
                out << e.op;
        }
        return out.join(' ').toStdString();
    }

    std::shared_ptr<RecordingComponent> component = std::make_shared<RecordingComponent>();
};

TEST_F(PrintRunNtTest, CopiesOrderJobAndFont)
{
    // Two inches by one on an inch form, one across.
    ASSERT_TRUE(open(11, plainMarkers(3)));
    dlg->txtCopy->setText("2");
    EXPECT_EQ(ok(), "6 label(s) will be printed ");
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 | W-2 | W-3 | W-1 | W-2 | W-3 release");
    const auto job = component->of("job").at(0);
    EXPECT_EQ(job.title, "Brivon PELK Job");
    EXPECT_FALSE(job.sideways);
    const auto font = component->of("font").at(0);
    EXPECT_EQ(font.text, "Arial");
    EXPECT_EQ(font.size, 10);
    for (const auto &t : component->texts()) {
        EXPECT_EQ(t.x, 360);
        EXPECT_EQ(t.y, 0);
        EXPECT_EQ(t.font, "Arial");
    }
    EXPECT_EQ(component->of("dropped").size(), 0u);

    // Nothing to count: no printer taken, no job.
    f.writeSettings({{"DOddEvn", 1}});
    ASSERT_TRUE(open(11, plainMarkers(3)));
    dlg->txtFrm->setText("2");
    dlg->txtTo->setText("2");
    dlg->optodd[1]->setChecked(true);
    EXPECT_EQ(ok(), "0 label(s) will be printed ");
    EXPECT_EQ(trace(), "");
}

TEST_F(PrintRunNtTest, ThreeAcrossHalfInchStockOnAnOrdinaryPrinter)
{
    // One inch by 3/8 three across on half-inch forms: the office printer takes inch forms
    // of two rows.
    ASSERT_TRUE(open(12, plainMarkers(9)));
    EXPECT_EQ(ok(), "9 label(s) will be printed ");
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 W-2 W-3 W-4 W-5 W-6 | W-7 W-8 W-9 release");
    const auto texts = component->texts();
    ASSERT_EQ(texts.size(), 9u);
    const qint64 ys[] = {0, 0, 0, 720, 720, 720, 0, 0, 0};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].x, 360 + qint64(i % 3) * 1620) << i;
        EXPECT_EQ(texts[i].y, ys[i]) << i;
    }
}

TEST_F(PrintRunNtTest, AlignmentPrintsTheWholeInchForm)
{
    ASSERT_TRUE(open(12, plainMarkers(9)));
    component->events.clear();
    dlg->cmdAlgn->click();
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 W-2 W-3 W-4 W-5 W-6 release");
    EXPECT_TRUE(dlg->cmdAlgn->isEnabled());
}

TEST_F(PrintRunNtTest, WidthsFromTheJobOrTheFixedPitch)
{
    // Right-justified in a fixed-pitch printer font of 10 cpi: 12 characters take 1728 twips.
    ASSERT_TRUE(open(11, {{{"ABCDEFGHIJKL"}}}, 1, "1", false, "Courier 10cpi", 612));
    ok();
    ASSERT_EQ(component->texts().size(), 1u);
    EXPECT_EQ(component->texts()[0].x, 360 + 2870 - 1728);
    EXPECT_EQ(component->of("font").at(0).size, 12);

    // An ordinary font is measured by the job (100 twips a character here).
    ASSERT_TRUE(open(11, {{{"ABCDEFGHIJKL"}}}, 1, "1"));
    ok();
    EXPECT_EQ(component->texts()[0].x, 360 + 2870 - 1200);

    // Sideways one across: centred on the label's height from x 0, trimmed.
    ASSERT_TRUE(open(11, {{{"ABCDE"}}}, 1, "2", true));
    ok();
    ASSERT_EQ(component->texts().size(), 1u);
    EXPECT_EQ(component->texts()[0].text, "ABCDE");
    EXPECT_EQ(component->texts()[0].x, (1250 - 500) / 2);
    EXPECT_TRUE(component->of("job").at(0).sideways);
}

TEST_F(PrintRunNtTest, PageOffsetFeeds)
{
    // Two rows to a page, half an inch of offset after each page.
    stock(21, {{"LabAcross", 1}, {"LabsPage", 2}, {"Pageoffset", 720}});
    ASSERT_TRUE(open(21, plainMarkers(3)));
    ok();
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 | W-2 | | | W-3 release");
    stock(21, {{"Pageoffset", 2880}});
    ASSERT_TRUE(open(21, plainMarkers(3)));
    ok();
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 | W-2 | | | | | W-3 release");

    // Several across: the offset is a short job of its own, then a fresh job with the font.
    stock(21, {{"LabAcross", 2}, {"Pageoffset", 720}});
    ASSERT_TRUE(open(21, plainMarkers(6)));
    ok();
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 W-2 | W-3 W-4 | | release job:PELK-0.50 | release job:PELK-1.00 W-5 W-6 release");
    EXPECT_EQ(component->of("font").size(), 2u);
    EXPECT_EQ(component->texts().back().font, "Arial");
    stock(21, {{"Pageoffset", 1000}});
    ASSERT_TRUE(open(21, plainMarkers(6)));
    ok();
    EXPECT_EQ(component->of("job").at(1).text, "PELK-1.00");

    // A refused job in the feed ends the run cleanly.
    component = std::make_shared<RecordingComponent>();
    component->refuseJobFrom = 2;
    ASSERT_TRUE(open(21, plainMarkers(6)));
    ui.answer(); // create print job error
    ok();
    EXPECT_EQ(ui.boxes.back().text, "create print job error");
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 W-2 | W-3 W-4 | | release job:PELK-1.00");
    EXPECT_EQ(printing::labelPrintState(st).ColSkip, 0);
    EXPECT_TRUE(printing::labelPrintState(st).RunEnded);
}

TEST_F(PrintRunNtTest, RefusalsAndCancel)
{
    ASSERT_TRUE(open(11, plainMarkers(3)));
    component->fontError = 7;
    ui.answer(); // the font box
    ok();
    EXPECT_EQ(ui.boxes.back().text, "Font error = 7");
    EXPECT_EQ(trace(), "job:PELK-1.00 abort");

    component->fontError = 0;
    component->refuseJobFrom = 1;
    ui.answer();
    ok();
    EXPECT_EQ(ui.boxes.back().text, "create print job error");
    EXPECT_EQ(trace(), "job:PELK-1.00");

    // A top adjustment, where the box takes one, must leave the text block on the label as
    // the job's font measures it.
    component->refuseJobFrom = 0;
    dlg->txtTop->setEnabled(true);
    dlg->txtTop->setText("500"); // 720 twips: the block of 240 still fits 1440
    ok();
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 | W-2 | W-3 release");
    EXPECT_EQ(component->texts().at(0).y, 720);
    dlg->txtTop->setText("900"); // 1295
    ui.answer();
    ok();
    EXPECT_EQ(ui.boxes.back().text, "Illegal Top Margin");
    EXPECT_EQ(trace(), "job:PELK-1.00 abort");
    dlg->txtTop->setText("0");

    component->queues.clear();
    ui.answer();
    ok();
    EXPECT_EQ(ui.boxes.back().text, "error in getting printer");
    EXPECT_EQ(trace(), "");

    // Cancel while printing: the job is thrown away and the dialog closes.
    component->queues = {"Office"};
    component->onText = [this](const auto &) {
        if (dlg)
            dlg->cmdCan->click();
    };
    ok();
    EXPECT_EQ(trace(), "job:PELK-1.00 W-1 | abort");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
}

} // namespace
