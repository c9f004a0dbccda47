/*
 * Checks the set entry rules that run without a form: the ordered accept checks, header and
 * caption building, finding index and marker files by name and version, keystroke limits of the
 * code boxes, and product row texts. runAcceptChecks takes the product and line-height lookups as
 * callables, so refusalOf supplies a fixed product 68 and a chosen line height. The file tests
 * work in a temporary folder or a built test database.
 */
#include "common/Database.h"
#include "sets/SetEntryLogic.h"
#include "support/TestProgramFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sets;

namespace {

// A label 1000 twips long and 2000 wide, VertRep 1000, label type 0; point code lines of 250.
AcceptFields goodFields()
{
    // Four lines of 250 twips fill the 1000-twip length exactly, so these fields pass every check.
    AcceptFields f;
    f.name = "PANEL";
    f.prodText = "68";
    f.pointText = "10";
    f.fontText = "Arial";
    f.linesText = "4";
    return f;
}

std::optional<AcceptRefusal> refusalOf(const AcceptFields &f, int labtype = 0, std::optional<qint16> pinch = 250)
{
    // Only code 68 is known, which is how the "99" cases reach the unknown-product refusal.
    const auto product = [labtype](qint16 code) -> std::optional<ProductDims> {
        if (code != 68)
            return std::nullopt;
        return ProductDims{1000, 2000, 1000, labtype};
    };
    // The line-height lookup returns pinch, so passing std::nullopt tests a point code that has no
    // row.
    return runAcceptChecks(f, product, [pinch] { return pinch; }).refusal;
}

} // namespace

TEST(SetEntryLogicTest, AcceptChecksRunInOrderAndTheFirstFailureDecides)
{
    struct Case {
        const char *what;
        std::function<void(AcceptFields &)> change;
        int check;
        int message;
        AcceptFocus focus;
    };
    // Several cases also break a later check, which must not be the one reported. A refused point
    // code wins with message 0 even though the name is empty.
    const Case cases[] = {
        {"point code just refused, with other faults", [](AcceptFields &f) { f.reservedPoint = true; f.name.clear(); }, 1, 0, AcceptFocus::Point},
        {"empty name and empty product", [](AcceptFields &f) { f.name.clear(); f.prodText.clear(); }, 2, 94, AcceptFocus::Name},
        {"name with a backslash", [](AcceptFields &f) { f.name = "a\\b"; }, 2, 84, AcceptFocus::Name},
        {"name that leaves its folder", [](AcceptFields &f) { f.name = ".."; }, 2, 84, AcceptFocus::Name},
        {"blank point code", [](AcceptFields &f) { f.pointText = "  "; f.fontText.clear(); }, 3, 86, AcceptFocus::Product},
        {"blank font", [](AcceptFields &f) { f.fontText = " "; f.prodText = "99"; }, 4, 98, AcceptFocus::FontList},
        {"unknown product", [](AcceptFields &f) { f.prodText = "99"; f.linesText = "0"; }, 5, 89, AcceptFocus::Product},
        {"landscape on a short repeat", [](AcceptFields &f) { f.landscape = true; f.linesText = "0"; }, 6, 100, AcceptFocus::Landscape},
        {"lines 0", [](AcceptFields &f) { f.linesText = "0"; }, 7, 87, AcceptFocus::Lines},
        {"lines -2", [](AcceptFields &f) { f.linesText = "-2"; }, 7, 87, AcceptFocus::Lines},
        {"lines blank", [](AcceptFields &f) { f.linesText = "   "; }, 7, 87, AcceptFocus::Lines},
        {"lines 0.4", [](AcceptFields &f) { f.linesText = "0.4"; }, 7, 87, AcceptFocus::Lines},
        {"too many lines", [](AcceptFields &f) { f.linesText = "5"; }, 9, 88, AcceptFocus::Lines},
    };
    for (const Case &c : cases) {
        AcceptFields f = goodFields();
        c.change(f);
        const auto r = refusalOf(f);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->check, c.check) << c.what;
        EXPECT_EQ(r->message, c.message) << c.what;
        EXPECT_EQ(r->focus, c.focus) << c.what;
    }
    EXPECT_FALSE(refusalOf(goodFields()));
    AcceptFields blanks = goodFields();
    blanks.name = "   ";
    EXPECT_FALSE(refusalOf(blanks)) << "a name of blanks is not empty";
}

TEST(SetEntryLogicTest, CapacityChecksUseTheLabelAndTheLineHeight)
{
    AcceptFields f = goodFields();
    // Five lines of 250 need 1250 twips on a 1000-twip label, so the refusal carries the capacity,
    // 4, as the replacement text.
    f.linesText = "5";
    auto r = refusalOf(f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->linesText.value_or(""), "4");

    // Too large a point code for the label; a point code without a row is refused too.
    EXPECT_EQ(refusalOf(goodFields(), 0, 1001)->message, 96);
    EXPECT_EQ(refusalOf(goodFields(), 0, std::nullopt)->message, 93);

    // Landscape: label types 5 and 6 pass; others need VertRep 1440, or 720 with the flag.
    f = goodFields();
    f.landscape = true;
    f.linesText = "8";
    // With VertRep 1000 and label type 0, landscape fails at check 6.
    EXPECT_EQ(refusalOf(f)->check, 6);
    EXPECT_FALSE(refusalOf(f, 5));
    EXPECT_FALSE(refusalOf(f, 6));
    f.win95Flag = 1;
    EXPECT_FALSE(refusalOf(f)) << "landscape lines run across the 2000-twip width: 8 fit";
    f.linesText = "9";
    // Nine lines need 2250 twips across the 2000-twip width, so check 9 refuses.
    EXPECT_EQ(refusalOf(f)->check, 9);
}

TEST(SetEntryLogicTest, HeaderAndConstantButtonsFromTheFields)
{
    HeaderFields h;
    h.description = "Desc";
    h.prodText = "68";
    h.pointText = "607.0588";
    h.justIndex = 1;
    h.linesText = "2.5";
    h.doubleSided = true;
    h.fontText = " Arial";
    h.constants = {"TB-", "", "X", "Y"};
    // No name comes from the fields, so SetNme is 25 blanks. Lines "2.5" become 2, double-sided
    // true is stored as -1 and false as 0, and the font keeps its leading blank.
    const common::SetHeader hdr = composeHeader(h, "2", 32149);
    EXPECT_EQ(hdr.SetNme, QString(25, QLatin1Char(' ')));
    EXPECT_EQ(hdr.SetProd, 68);
    EXPECT_FLOAT_EQ(hdr.SetPoint, 607.0588f);
    EXPECT_EQ(hdr.SetJust, "1");
    EXPECT_EQ(hdr.SetLines, 2);
    EXPECT_EQ(hdr.SetDbl, -1);
    EXPECT_EQ(hdr.SetLand, 0);
    EXPECT_EQ(hdr.SetFont, " Arial");
    EXPECT_EQ(hdr.SetStamp, 32149);
    // With no justification chosen, the second argument becomes SetJust.
    h.justIndex = -1;
    EXPECT_EQ(composeHeader(h, "0", 32149).SetJust, "0");

    // Captions stop at the first empty or blank constant and keep each constant up to its first
    // blank after text, leading blanks included.
    EXPECT_EQ(constantCaptions({"TB-", "", "X", "Y"}), QStringList({"(&1)TB-"}));
    EXPECT_EQ(constantCaptions({"  Terminal block", "B", "  ", "D"}), QStringList({"(&1)  Terminal", "(&2)B"}));
    EXPECT_TRUE(constantCaptions({" ", "B", "C", "D"}).isEmpty());
}

TEST(SetEntryLogicTest, NameLookupAndNextVersion)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    auto touch = [&](const char *name) { QFile f(folder + name); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); };

    // A new name yields the .i00 and .m00 paths, with or without a trailing slash on the folder,
    // and creates no file.
    SetLookup l = lookupSet(dir.path(), "NEW");
    EXPECT_EQ(l.outcome, SetLookup::Outcome::NewSet);
    EXPECT_EQ(l.idxPath, folder + "NEW.i00");
    EXPECT_EQ(l.mrkPath, folder + "NEW.m00");
    EXPECT_EQ(l.fileLabel, "NEW.i00");
    EXPECT_FALSE(QFile::exists(l.idxPath));
    EXPECT_EQ(lookupSet(folder, "a\\b").outcome, SetLookup::Outcome::IllegalName);
    EXPECT_EQ(lookupSet(folder + "missing/", "NEW").outcome, SetLookup::Outcome::IllegalName);

    touch("PANEL.i00");
    touch("PANEL.M00");
    touch("PANEL.i07");
    touch("PANEL.m07");
    touch("PANEL.IDT");
    // Names match without regard to case; the paths keep the case on disk, while the extensions
    // come back in lower case. Version 00 is chosen although 07 exists.
    l = lookupSet(folder, "panel");
    EXPECT_EQ(l.outcome, SetLookup::Outcome::Found);
    EXPECT_EQ(l.idxPath, folder + "PANEL.i00");
    EXPECT_EQ(l.mrkPath, folder + "PANEL.M00");
    EXPECT_EQ(l.idxExt, "i00");
    EXPECT_EQ(l.mrkExt, "m00");
    // The next version is one past the highest index on disk, 07 to 08.
    const auto next = nextVersionPaths(folder, "PANEL");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->fileLabel, "PANEL.i08");
    EXPECT_EQ(next->idxPath, folder + "PANEL.i08");
    EXPECT_EQ(next->mrkPath, folder + "PANEL.m08");

    touch("ORPHAN.i00");
    EXPECT_EQ(lookupSet(folder, "ORPHAN").outcome, SetLookup::Outcome::MarkerMissing);

    // Version 29 is the last one the Open Set chooser takes.
    touch("LAST.i28");
    EXPECT_EQ(nextVersionPaths(folder, "LAST")->fileLabel, "LAST.i29");
    touch("LAST.i29");
    EXPECT_FALSE(nextVersionPaths(folder, "LAST"));

    ExistingSetFiles e = locateExistingSet(folder, "panel.I07");
    EXPECT_EQ(e.outcome, ExistingSetFiles::Outcome::Ready);
    EXPECT_EQ(e.idxPath, folder + "PANEL.i07");
    EXPECT_EQ(e.mrkPath, folder + "PANEL.m07");
    // MarkerMissing still reports the marker name that was looked for.
    EXPECT_EQ(locateExistingSet(folder, "ORPHAN.i00").markerName, "ORPHAN.m00");
    EXPECT_EQ(locateExistingSet(folder, "ORPHAN.i00").outcome, ExistingSetFiles::Outcome::MarkerMissing);
    EXPECT_EQ(locateExistingSet(folder, "GONE.i00").outcome, ExistingSetFiles::Outcome::IndexMissing);
}

TEST(SetEntryLogicTest, TypedCharactersTheCodeBoxesRefuse)
{
    struct Case {
        CodeBox box;
        int length, selected;
        const char *typed;
        bool refused;
    };
    const Case cases[] = {
        {CodeBox::Product, 3, 0, "4", false},
        {CodeBox::Product, 4, 0, "5", true},  // four digits at most
        {CodeBox::Product, 4, 2, "5", false}, // typed over a selection
        {CodeBox::Product, 0, 0, "x", true},  // digits only
        {CodeBox::Product, 4, 0, "\b", false}, // editing keys pass
        {CodeBox::Point, 0, 0, ".", false},
        {CodeBox::Point, 3, 0, "5", true}, // three characters at most
        {CodeBox::Point, 3, 1, "5", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typedCodeRefused(c.box, c.length, c.selected, QString::fromLatin1(c.typed)), c.refused)
            << c.length << " " << c.selected << " " << c.typed;
}

TEST(SetEntryLogicTest, ProductRowOfEachMeasureOptionGivesItsCodeBack)
{
    testing_support::TestProgramFolder f;
    f.makeDatabase(true);
    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd");
    rsProd->setIndex("ProdIdx");
    rsProd->Seek("=", 68);
    ASSERT_FALSE(rsProd->NoMatch());
    struct Case {
        quint8 measure;
        const char *row;
    };
    for (const Case c : {Case{0, "WMK-T1507-1 - 1.50 x 0.75 in Thermal 1-Up = 68"},
                         Case{1, "WMK-T1507-1 - 3.81 x 1.91 cm Thermal 1-Up = 68"},
                         Case{2, "WMK-T1507-1 - 38 x 19 mm Thermal 1-Up = 68"}}) {
        // Measures 0, 1 and 2 choose the inch, centimetre and millimetre descriptions, and
        // productCodeOfRow takes the code back from the "= 68" ending.
        const QString row = productRowText(*rsProd, productDescColumn(c.measure));
        EXPECT_EQ(row, QString::fromLatin1(c.row)) << int(c.measure);
        EXPECT_EQ(productCodeOfRow(row), "68");
    }
}
