/*
 * Checks how product rows are written from the maintenance entry fields, how stored rows are shown
 * back, and how the language file is chosen. Each test builds its own test program folder with a
 * database or files. It opens tblProd through its code index and drives fillRow, displayRow or
 * languageFilePath against it. The write test depends on order: one insert, then several updates
 * of the same row, each read back column by column.
 */
#include "labelstock/ProductRecord.h"

#include "common/Database.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace labelstock;
using testing_support::TestProgramFolder;

namespace {

// Builds an entry of type 10 with one column, in inches. At 1440 twips to the inch, with 10 twips
// taken off sizes, width 1.0000 stores as 1430, length 0.5000 as 710, vertical repeat 0.7500 as
// 1080 and the 0.1250 top as 180.
ProductEntry laserEntry()
{
    ProductEntry e;
    e.txtProd = "300";
    e.txtDesc1 = " LASER-1";
    e.txtDesc2 = "1 x 0.5";
    e.txtDesc2m = "2.54 x 1.27";
    e.txttype = "10";
    e.txtForm = "A4";
    e.txtpgform = "40";
    e.txtcols = "1";
    e.txtWidth = "1.0000";
    e.txtHorz = "3.0000";
    e.txtLen = "0.5000";
    e.txtVert = "0.7500";
    e.txtLft = "0.2500";
    e.txtTop = "0.5000";
    e.TxtTop1 = "0.1250";
    e.txtRows = "10";
    e.txtOffset = "0.1000";
    return e;
}

// The product table of the folder's database, in code order.
std::unique_ptr<common::db::Recordset> products(common::db::Database &db, const TestProgramFolder &f)
{
    db.Open(f.databasePath());
    auto rs = db.OpenRecordset("tblProd");
    // Seek needs this index; it keys rows by product code, so Seek("=", 300) finds the row
    // inserted below.
    rs->setIndex("ProdIdx");
    return rs;
}

} // namespace

TEST(ProductRecordTest, InsertKeepsWideTypeColumnsOnlyForTheWideTypeAndUpdateWritesThem)
{
    TestProgramFolder f;
    f.makeDatabase(false);
    common::db::Database db;
    auto rs = products(db, f);

    rs->AddNew();
    fillRow(*rs, laserEntry(), kTwipsPerInch, WriteKind::Insert);
    rs->Update();
    rs->Seek("=", 300);
    ASSERT_FALSE(rs->NoMatch());
    // On insert the top margin and labels per page stay 0 and the page offset stays null, although
    // the entry gives 0.5000 and 10 rows.
    EXPECT_EQ(rs->value("TopMarg").toInt(), 0);
    EXPECT_EQ(rs->value("LabsPage").toInt(), 0);
    EXPECT_TRUE(rs->value("Pageoffset").isNull());
    EXPECT_EQ(rs->value("HorzRep").toInt(), 0) << "one column has no horizontal repeat";
    EXPECT_EQ(rs->value("LabWdth").toInt(), 1430);
    EXPECT_EQ(rs->value("LabHt").toInt(), 710);
    EXPECT_EQ(rs->value("VertRep").toInt(), 1080);
    EXPECT_EQ(rs->value("PelkTMarg").toInt(), 180);
    EXPECT_EQ(rs->value("LeftMarg_1").toInt(), 0) << "the hidden margin of a new row";
    EXPECT_EQ(rs->value("Desc_1").toString(), " LASER-1");
    // Desc_2 and FormName are padded with blanks to 30 and 20 characters, while Desc_1 keeps its
    // leading blank and gets no padding.
    EXPECT_EQ(rs->value("Desc_2").toString(), QString("1 x 0.5").leftJustified(30));
    EXPECT_EQ(rs->value("FormName").toString(), QString("A4").leftJustified(20));
    EXPECT_TRUE(rs->value("Active").toBool());


    // The active flag is cleared first so the following update can show it is left alone.
    rs->Edit();
    rs->setValue("Active", false);
    rs->Update();
    rs->Edit();
    fillRow(*rs, laserEntry(), kTwipsPerInch, WriteKind::Update);
    rs->Update();
    // The update now writes the top as 0.5 × 1440 = 720 twips, with no allowance taken off, and
    // the 10 rows.
    EXPECT_EQ(rs->value("TopMarg").toInt(), 720);
    EXPECT_EQ(rs->value("LabsPage").toInt(), 10);
    EXPECT_TRUE(rs->value("Pageoffset").isNull());
    EXPECT_FALSE(rs->value("Active").toBool()) << "Update leaves the active flag alone";

    ProductEntry wide = laserEntry();
    // Type 1 is the wide type, and only it gets Pageoffset: 0.1000 inch gives 144 twips.
    wide.txttype = "1";
    rs->Edit();
    fillRow(*rs, wide, kTwipsPerInch, WriteKind::Update);
    rs->Update();
    EXPECT_EQ(rs->value("Pageoffset").toInt(), 144);
    EXPECT_EQ(rs->value("labtype").toInt(), 1);
}

TEST(ProductRecordTest, StoredRowShowsInTheUnit)
{
    TestProgramFolder f;
    // makeDatabase(true) gives a database that already holds products, among them 068 and 12.
    f.makeDatabase(true);
    common::db::Database db;
    auto rs = products(db, f);
    // productKey turns the typed code into the stored key; the display then shows the code as 68.
    rs->Seek("=", productKey("068"));
    ASSERT_FALSE(rs->NoMatch());

    // The txtOffset marker shows which fields displayRow carries over from the entry already on
    // screen.
    ProductEntry before;
    before.txtOffset = "kept";
    const ProductDisplay inches = displayRow(*rs, kTwipsPerInch, before);
    EXPECT_EQ(inches.entry.txtProd, "68");
    EXPECT_EQ(inches.entry.txttype, "5");
    EXPECT_EQ(inches.entry.txtDesc1, "WMK-T1507-1");
    EXPECT_EQ(inches.entry.txtHorz, "0");
    // Product 068 stores no horizontal repeat, shown as 0 with its box disabled.
    EXPECT_FALSE(inches.horzEnabled);
    EXPECT_EQ(inches.entry.txtOffset, "kept") << "only the wide type shows its page offset";

    rs->Seek("=", 12); // three columns
    const ProductDisplay cm = displayRow(*rs, kTwipsPerCm, before);
    EXPECT_TRUE(cm.horzEnabled);
    // Sizes are shown with the 10-twip allowance given back, repeats without it.
    EXPECT_EQ(cm.entry.txtWidth, displayLength(rs->value("LabWdth").toDouble(), kTwipsPerCm, true));
    EXPECT_EQ(cm.entry.txtHorz, displayLength(rs->value("HorzRep").toDouble(), kTwipsPerCm, false));
}

TEST(ProductRecordTest, LanguageFileFallsBackAndIsNeverMade)
{
    TestProgramFolder f;
    // Lists plain files only, so the checks can see whether a lookup created one.
    const auto files = [&f] { return QDir(f.dir()).entryList(QDir::Files); };
    EXPECT_EQ(languageFilePath(f.dir(), false, {}), "");
    EXPECT_TRUE(files().isEmpty()) << "looking for a language file makes none";

    f.writeLanguage("Language.eng", {{505, "Product File Maintenance"}});
    EXPECT_EQ(languageFilePath(f.dir(), false, {}), f.path("Language.eng"));
    // With the stored language asked for but no Language.fra present, the eng file is used.
    EXPECT_EQ(languageFilePath(f.dir(), true, "fra"), f.path("Language.eng")) << "a missing language falls back";

    f.writeLanguage("language.US", {{505, "Product File Maintenance"}});
    // With the flag off, language.US is chosen over Language.eng once both exist.
    EXPECT_EQ(languageFilePath(f.dir(), false, {}), f.path("language.US"));

    f.writeLanguage("Language.fra", {{505, "Maintenance des produits"}});
    EXPECT_EQ(languageFilePath(f.dir(), true, "fra"), f.path("Language.fra"));
    // The code is matched against the extension without regard to case, so "us " finds
    // language.US.
    EXPECT_EQ(languageFilePath(f.dir(), true, "us "), f.path("language.US")) << "the stored code is trimmed";
    EXPECT_EQ(languageFilePath(f.dir(), true, "../"), f.path("Language.eng")) << "a code that is no language reads as eng";
}
