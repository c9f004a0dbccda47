/*
 * Tests entry::editAdvancedTemplate. On first use for the current product, it builds a gLabels
 * template and a fields CSV in the program folder from the product's tblProd sizes, then opens the
 * template. On later uses it opens the template file as it stands. FakeLabelDesign is set to
 * report a missing or failing editor, and it records each path it was asked to open. Every failure
 * must raise one box and write no file.
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "entry/AdvancedTemplate.h"
#include "printing/LabelTemplate.h"
#include "support/FakeLabelDesign.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeLabelDesign;

class AdvancedTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test runs against a program folder with a database, with product 68 as the current
        // set's product.
        f.makeDatabase(true);
        st.AppDir = f.dir();
        st.LabelDesign = fake;
        st.SetHdr.SetProd = 68;
    }
    QStringList programFolder() const { return QDir(f.dir()).entryList(QDir::Files, QDir::Name); }

    testing_support::TestProgramFolder f;
    testing_support::ScriptedUi ui;
    common::AppState st{ui};
    std::shared_ptr<FakeLabelDesign> fake = std::make_shared<FakeLabelDesign>();
};

TEST_F(AdvancedTemplateTest, FirstUseMakesTheTemplateFromTheProductThenOpensIt)
{
    // Product 68 as 2880 twips wide at 360 from the left, one inch a repeat.
    f.writeProduct(68, {{"LabWdth", 2880}, {"PelkLMarg", 360}, {"PelkTMarg", 30}, {"VertRep", 1440}, {"LabHt", 1070}});
    const QStringList before = programFolder();
    entry::editAdvancedTemplate(st);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(st.BtwStarted, -1);
    const QString path = f.dir() + "68.glabels";
    EXPECT_EQ(fake->editorOpened, QStringList{path});
    QStringList expected = QStringList(before) << "68-fields.csv" << "68.glabels";
    expected.sort();
    EXPECT_EQ(programFolder(), expected);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // x0 follows from 360 twips at 1440 twips per inch, 0.25 inch. The page height of 72 points is
    // the 1440-twip repeat at 20 twips per point.
    EXPECT_TRUE(xml.contains("width=\"2.006944in\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("x0=\"0.250000in\""));
    EXPECT_TRUE(xml.contains("src=\"" + (f.dir() + "68-fields.csv").toUtf8() + "\""));
    const auto t = printing::readLabelTemplate(path);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->pagePoints.width(), 288, 1e-3);
    EXPECT_NEAR(t->pagePoints.height(), 72, 1e-3);
    EXPECT_TRUE(t->fieldNames.isEmpty());
    QFile fields(f.path("68-fields.csv"));
    ASSERT_TRUE(fields.open(QIODevice::ReadOnly));
    // The CSV holds only a header of ten line columns, ended by CRLF.
    EXPECT_EQ(fields.readAll(), "line1,line2,line3,line4,line5,line6,line7,line8,line9,line10\r\n");

    // Later uses open the file as it stands, even with the product gone from the table.
    QFile::rename(path, f.path("68.GLABELS"));
    {
        common::db::Database db;
        db.Open(f.databasePath());
        auto rs = db.OpenRecordset("tblProd");
        rs->setIndex("ProdIdx");
        rs->Seek("=", 68);
        rs->Delete();
    }
    entry::editAdvancedTemplate(st);
    EXPECT_EQ(fake->editorOpened, (QStringList{path, f.path("68.GLABELS")}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(AdvancedTemplateTest, MissingProgramOrProductWritesNothing)
{
    const QStringList before = programFolder();
    fake->present = false;
    // Two attempts with the program missing each raise a box and start nothing, so BtwStarted
    // stays 0.
    for (int click = 0; click < 2; ++click) {
        ui.answer();
        entry::editAdvancedTemplate(st);
    }
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text,
              "You do not have a copy of gLabels installed on this computer, please install it and try again.");
    EXPECT_EQ(st.BtwStarted, 0);

    fake->present = true;
    // 999 is not in tblProd, so nothing is written and no editor opens.
    st.SetHdr.SetProd = 999;
    ui.answer();
    entry::editAdvancedTemplate(st);
    EXPECT_EQ(ui.boxes.back().text, "Could not find product code, please check product file.");
    EXPECT_EQ(programFolder(), before);
    EXPECT_TRUE(fake->editorOpened.isEmpty());
}

TEST_F(AdvancedTemplateTest, AnEditorThatDoesNotStartIsReported)
{
    fake->editorStarts = false;
    ui.answer();
    entry::editAdvancedTemplate(st);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The box names the template path the editor was asked to open.
    EXPECT_TRUE(ui.boxes[0].text.contains("gLabels could not be started on " + f.dir() + "68.glabels"))
        << ui.boxes[0].text.toStdString();
}

} // namespace
