/*
 * Tests the label-design print run started from the dialog. templateWith builds a template whose
 * text objects each hold one named field. The fixture swaps in a FakeLabelDesign, a clock that
 * advances 250 per read and recording printer objects, then opens the dialog on the label-design
 * path, and ok clicks OK with the count confirmed. Each test reads back what the fake merged
 * (header, records, template path), the print jobs the printers fixture received and the message
 * boxes shown.
 */
#include "LabelPrintFixture.h"
#include "platform/PdfFiles.h"
#include "printing/LabelDesign.h"
#include "printing/PrintRunBtw.h"
#include "printing/frmLabprt.h"
#include "support/FakeLabelDesign.h"
#include "support/RecordingPrinter.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeLabelDesign;
using testing_support::FixtureMarker;

// A template of a 4 x 1 inch page, one label, text objects holding these fields.
QByteArray templateWith(const QStringList &fields)
{
    // Each field becomes one text object at the origin. The page is 4 by 1 inches with a single 2
    // by 1 inch label, so jobs come out 288 by 72 points.
    QByteArray objects;
    for (const QString &name : fields)
        objects += "<Object-text x=\"0in\" y=\"0in\" w=\"1in\" h=\"0.2in\" justify=\"Left\" valign=\"Top\">"
                   "<Span>Text <Field name=\"" + name.toUtf8() + "\"/></Span></Object-text>\n";
    return R"(<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="" part="" size="Other" width="4in" height="1in">
    <Label-rectangle id="0" width="2in" height="1in"><Layout nx="1" ny="1" x0="0in" y0="0in" dx="2in" dy="1in"/></Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
)" + objects + R"(  </Objects>
</Glabels-document>
)";
}

class PrintRunBtwTest : public testing_support::LabelPrintFixture {
protected:
    void SetUp() override
    {
        LabelPrintFixture::SetUp();
        f.writeSettings({{"UseGraphics", 1}});
        st.LabelDesign = fake;
        // Each read of the clock adds 250, so eight reads pass the two seconds checked after a
        // run.
        st.Clock = [this] { return clock += 250; };
        st.PrinterObjectFor = [](const QString &queue) {
            return std::make_shared<testing_support::RecordingPrinter>(queue);
        };
    }

    // The default name matches product 68, the product the fixture's tests write.
    void writeTemplate(const QStringList &fields, const QString &name = "68.glabels")
    {
        QFile t(f.path(name));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(templateWith(fields));
    }

    // Opens the dialog on the label-design path.
    printing::frmLabprt *open(const QList<FixtureMarker> &markers, int setLines = 1, bool doubleSided = false)
    {
        openSet(markers, setLines, doubleSided);
        EXPECT_TRUE(dlg && printing::labelPrintState(st).UseBtw) << "not on the label-design path";
        return dlg;
    }

    // OK with the count confirmed; the confirmation's text comes back.
    QString ok()
    {
        // The OK reply is queued before the click so the count confirmation is accepted. The box
        // at index shown is the first one this click added, and an empty string means none
        // appeared.
        ui.answer(common::vbOK);
        const size_t shown = ui.boxes.size();
        dlg->cmdOk->click();
        return ui.boxes.size() > shown ? ui.boxes[shown].text : QString();
    }

    // The given field of every record merged.
    QStringList column(int field = 0) const
    {
        // Records of every merge, in order; value() gives an empty string where a record lacks the
        // field.
        QStringList out;
        for (const QStringList &r : fake->allRecords())
            out << r.value(field);
        return out;
    }

    std::shared_ptr<FakeLabelDesign> fake = std::make_shared<FakeLabelDesign>();
    qint64 clock = 0;
};

TEST_F(PrintRunBtwTest, CopiesAndMarkersGoAsRecordsOfOneJob)
{
    writeTemplate({"line1", "line2"});
    // Marker 2 carries 3 copies and the others 1, so with 2 copies of the range the run prints (1
    // + 3 + 1) * 2 = 10 labels. " first " reaches the record trimmed.
    ASSERT_TRUE(open({{{"W-1", " first "}}, {{"W-2", "second"}, 3}, {{"W-3", ""}}}, 2));
    st.BtwStarted = 0;
    // A run starts unfinished, whatever the last one left.
    printing::labelPrintState(st).RunEnded = -1;
    // RunEnded is read at each poll of the merge, so a 0 here proves the run cleared the -1 left
    // over from before.
    int endedWhileMerging = 1;
    fake->onPoll = [&] { endedWhileMerging = printing::labelPrintState(st).RunEnded; };
    dlg->txtCopy->setText("2");
    EXPECT_EQ(ok(), "10 label(s) will be printed ");

    // Marker 2's own copies, Variable Copies (1) for the others; the range twice.
    EXPECT_EQ(column().join(' '), "W-1 W-2 W-2 W-2 W-3 W-1 W-2 W-2 W-2 W-3");
    ASSERT_EQ(fake->merges.size(), 1u);
    EXPECT_EQ(fake->merges[0].header, (QStringList{"line1", "line2"}));
    EXPECT_EQ(fake->merges[0].templatePath, f.path("68.glabels"));
    EXPECT_EQ(fake->merges[0].records.at(0), (QStringList{"W-1", "first"}));
    EXPECT_EQ(fake->merges[0].records.at(4), (QStringList{"W-3", ""}));
    EXPECT_EQ(st.BtwStarted, -1);

    ASSERT_EQ(printers->jobs.size(), 1u);
    EXPECT_EQ(printers->jobs[0].job.queue, "Thermal");
    EXPECT_EQ(printers->jobs[0].job.widthPoints, 288);
    EXPECT_EQ(printers->jobs[0].job.heightPoints, 72);
    QTemporaryDir dir;
    QFile pdf(dir.filePath("job.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(printers->jobs[0].document);
    pdf.close();
    EXPECT_EQ(platform::pdfPageCount(pdf.fileName()), 10);
    // The run ended, after its two seconds on the run's clock, with no merge left running.
    EXPECT_EQ(endedWhileMerging, 0);
    EXPECT_TRUE(printing::labelPrintState(st).RunEnded);
    EXPECT_GE(clock, 2000);
    EXPECT_EQ(fake->running, 0);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(PrintRunBtwTest, MissingTemplateOrProgramStartsNothing)
{
    writeTemplate({"line1"});
    ASSERT_TRUE(open(plainMarkers(2)));
    QFile::remove(f.path("68.glabels"));
    ui.answer();
    dlg->cmdOk->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Missing 68.glabels Template.");

    // A file named in capitals is taken as the template, so the next check, whether the program is
    // present, is the one that refuses.
    writeTemplate({"line1"}, "68.GLABELS");
    fake->present = false;
    ui.answer();
    dlg->cmdOk->click();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, printing::kNotInstalledMsg);
    EXPECT_TRUE(fake->merges.empty());
    EXPECT_TRUE(printers->jobs.empty());
    EXPECT_EQ(st.BtwStarted, 0);
}

TEST_F(PrintRunBtwTest, FieldNamesAreCheckedBeforeAnythingStarts)
{
    writeTemplate({"line1", "line2", "line3"});
    // Four set lines against a template of line1 to line3 fail the name check before the
    // confirmation box.
    ASSERT_TRUE(open({{{"a", "b", "c", "d"}}}, 4));
    ui.answer();
    dlg->cmdOk->click();
    // No confirmation: the run ended on the names.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Field names are not Line1 - Line10, please change and try again.");
    EXPECT_TRUE(fake->merges.empty());
    EXPECT_TRUE(printers->jobs.empty());
}

TEST_F(PrintRunBtwTest, SideTwoFillsTheFieldsAfterSideOne)
{
    writeTemplate({"line1", "line2", "line3", "line4"});
    // With two set lines per side, each marker holds four values; side two takes values 3 and 4
    // into fields line3 and line4.
    ASSERT_TRUE(open({{{"a1", "a2", "b1", "b2"}}, {{"c1", "c2", "d1", "d2"}}}, 2, true));
    dlg->OptSide[1]->setChecked(true);
    EXPECT_EQ(ok(), "2 label(s) will be printed ");
    // Only the side chosen prints: no second pass, no box after the run.
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_EQ(fake->merges.size(), 1u);
    EXPECT_EQ(fake->merges[0].header, (QStringList{"line3", "line4"}));
    EXPECT_EQ(fake->merges[0].records, (QList<QStringList>{{"b1", "b2"}, {"d1", "d2"}}));
}

TEST_F(PrintRunBtwTest, SeveralAcrossMakeOneRecordARow)
{
    f.writeProduct(68, {{"LabAcross", 2}, {"HorzRep", 2340}});
    // Two across pairs markers into one record per row, and the odd last marker is padded with "".
    writeTemplate({"line1_1", "line1_2"});
    ASSERT_TRUE(open(plainMarkers(5)));
    EXPECT_EQ(dlg->txtCols->text(), "1");
    EXPECT_EQ(ok(), "5 label(s) will be printed ");
    ASSERT_EQ(fake->merges.size(), 1u);
    EXPECT_EQ(fake->merges[0].header, (QStringList{"line1_1", "line1_2"}));
    EXPECT_EQ(fake->merges[0].records, (QList<QStringList>{{"W-1", "W-2"}, {"W-3", "W-4"}, {"W-5", ""}}));
    EXPECT_EQ(printers->jobs.size(), 1u);
}

TEST_F(PrintRunBtwTest, AlignmentPrintsItsCountAndTheNextRunSkipsIt)
{
    // Four labels to the form make the alignment print take W-1 to W-4; the next OK starts after
    // them.
    f.writeProduct(68, {{"LabsForm", 4}});
    writeTemplate({"line1"});
    ASSERT_TRUE(open(plainMarkers(6)));
    dlg->cmdAlgn->click();
    EXPECT_TRUE(ui.boxes.empty()); // no confirmation for an alignment print
    EXPECT_EQ(column().join(' '), "W-1 W-2 W-3 W-4");
    EXPECT_TRUE(dlg->cmdAlgn->isEnabled());
    EXPECT_EQ(printers->jobs.size(), 1u);

    fake->merges.clear();
    ok();
    EXPECT_EQ(column().join(' '), "W-5 W-6");
    EXPECT_EQ(printers->jobs.size(), 2u);
}

TEST_F(PrintRunBtwTest, AFailedAlignmentPrintIsOneBoxAndTheNextRunLeavesNothingOut)
{
    f.writeProduct(68, {{"LabsForm", 4}});
    writeTemplate({"line1"});
    ASSERT_TRUE(open(plainMarkers(6)));
    const struct {
        const char *name;
        FakeLabelDesign::Output output;
        bool queueRefuses;
        const char *box;
    } cases[] = {
        {"no pages", FakeLabelDesign::Output::Nothing, false, "Error 482 = gLabels made 0 of 4 pages from 68.glabels."},
        {"queue refuses", FakeLabelDesign::Output::Pages, true, "Error 482 = refused"},
    };
    // Both failures show one box and send no job. Afterwards OK prints all six, so labels an
    // alignment failed to print are not skipped.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        fake->merges.clear();
        printers->jobs.clear();
        fake->output = k.output;
        printers->refuseFiles = k.queueRefuses;
        const size_t before = ui.boxes.size();
        ui.answer();
        dlg->cmdAlgn->click();
        ASSERT_EQ(ui.boxes.size(), before + 1);
        EXPECT_EQ(ui.boxes.back().text, k.box);
        EXPECT_TRUE(printers->jobs.empty());
        EXPECT_TRUE(dlg->cmdAlgn->isEnabled());

        // Mended: Ok prints all six, none left out for the test that never printed.
        fake->output = FakeLabelDesign::Output::Pages;
        printers->refuseFiles = false;
        fake->merges.clear();
        EXPECT_EQ(ok(), "6 label(s) will be printed ");
        EXPECT_EQ(column().join(' '), "W-1 W-2 W-3 W-4 W-5 W-6");
        EXPECT_EQ(printers->jobs.size(), 1u);
    }
}

TEST_F(PrintRunBtwTest, FourHundredFiftyLabelsGoInMergesOfTwoHundred)
{
    writeTemplate({"line1"});
    // 150 markers times 3 copies is 450 records, merged 200, 200 and 50; the last is W-150,
    // closing the third pass over the range.
    ASSERT_TRUE(open(plainMarkers(150)));
    dlg->txtCopy->setText("3");
    EXPECT_EQ(ok(), "450 label(s) will be printed ");
    ASSERT_EQ(fake->merges.size(), 3u);
    EXPECT_EQ(fake->merges[0].records.size(), 200);
    EXPECT_EQ(fake->merges[1].records.size(), 200);
    EXPECT_EQ(fake->merges[2].records.size(), 50);
    EXPECT_EQ(fake->merges[2].records.back(), QStringList{"W-150"});
    ASSERT_EQ(printers->jobs.size(), 1u);
}

TEST_F(PrintRunBtwTest, ABatchThatMakesNoPagesPrintsNothing)
{
    writeTemplate({"line1"});
    ASSERT_TRUE(open(plainMarkers(3)));
    fake->output = FakeLabelDesign::Output::Nothing;
    // This reply is for the error box that follows the confirmation ok answers.
    ui.answer(); // the error box
    EXPECT_EQ(ok(), "3 label(s) will be printed ");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes[1].text.contains("gLabels made 0 of 3 pages from 68.glabels.")) << ui.boxes[1].text.toStdString();
    EXPECT_TRUE(printers->jobs.empty());
    EXPECT_EQ(fake->running, 0);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(PrintRunBtwTest, CancelEndsTheBatchSendsNothingAndClosesTheDialog)
{
    writeTemplate({"line1"});
    ASSERT_TRUE(open(plainMarkers(3)));
    fake->output = FakeLabelDesign::Output::Hang;
    int polls = 0;
    // The merge hangs, and Cancel is clicked on its second poll. The fake is stopped once, and the
    // dialog closes, which clears the QPointer.
    fake->onPoll = [&] {
        if (++polls == 2)
            dlg->cmdCan->click();
    };
    ok();
    EXPECT_EQ(fake->merges.size(), 1u);
    EXPECT_EQ(fake->running, 0);
    EXPECT_EQ(fake->stopped, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_TRUE(printers->jobs.empty());
}

} // namespace
