/*
 * Checks the entry rules of product maintenance without a database. They cover reading numbers
 * from text, rewriting decimal entries, and converting between entered measures and stored twips.
 * They also cover finding label types, showing or hiding the type-dependent controls, and the
 * checks made before a write or on leaving an insert. Layout rules are applied to a TypeLayout
 * that starts with every type-dependent control hidden and then compared whole. The product checks
 * start from one valid entry and change one thing per case.
 */
#include "labelstock/LabelDiagram.h"
#include "labelstock/ProductRules.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace labelstock;

TEST(ProductRulesTest, NumericValueReadsTheLeadingNumber)
{
    // numericValue skips blanks anywhere, so " 1 2" gives 12. It stops at the first character that
    // cannot continue a number, so "1.2.3" gives 1.2 and "2,5" gives 2. Text with no digits gives
    // 0.
    const std::vector<std::pair<QString, double>> cases{
        {"12abc", 12}, {" 1 2", 12},  {"-3", -3},   {"+.5", 0.5}, {"1.2.3", 1.2}, {"abc", 0},
        {"", 0},       {"2,5", 2},    {"-", 0},     {"0.0001", 0.0001}, {"7 cm", 7},
    };
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(numericValue(text), value) << text.toStdString();
}

TEST(ProductRulesTest, DecimalEntryRewritesOrRefuses)
{
    struct Case {
        QString entry;
        DecimalRefusal refusal;
        QString text;
    };
    // A refused entry keeps its text as typed. An accepted one is rewritten to four decimals with
    // a point, so "1,25" becomes "1.2500" and text without a number "0.0000". Values above 15 are
    // refused, and so are more than four decimals, counted after a comma as well.
    const std::vector<Case> cases{
        {"15", DecimalRefusal::None, "15.0000"},        {"15.0001", DecimalRefusal::TooLarge, "15.0001"},
        {"1,25", DecimalRefusal::None, "1.2500"},       {"0.12345", DecimalRefusal::TooManyDecimals, "0.12345"},
        {"abc", DecimalRefusal::None, "0.0000"},        {"-3", DecimalRefusal::None, "-3.0000"},
        {"0,00005", DecimalRefusal::TooManyDecimals, "0,00005"}, {"2.00005x", DecimalRefusal::TooManyDecimals, "2.00005x"},
        {".0625", DecimalRefusal::None, "0.0625"},
    };
    for (const auto &c : cases) {
        const DecimalEntry d = dspldecs(c.entry);
        EXPECT_EQ(d.refusal, c.refusal) << c.entry.toStdString();
        EXPECT_EQ(d.text, c.text) << c.entry.toStdString();
    }
    EXPECT_EQ(decimalRefusalMessage(DecimalRefusal::TooLarge), "Value can not exceed 15");
    EXPECT_EQ(decimalRefusalMessage(DecimalRefusal::TooManyDecimals), "Only 4 decimal places allowed");
    // The separator argument changes the mark written, not how the entry is read.
    EXPECT_EQ(dspldecs("1,25", QLatin1Char(',')).text, "1,2500");
}

TEST(ProductRulesTest, StoredTwipsAndTheirDisplay)
{
    // Entered measure to stored twips: sizes are kept 10 twips short.
    EXPECT_EQ(storedTwips("1", kTwipsPerInch, true), 1430);
    EXPECT_EQ(storedTwips("1", kTwipsPerInch, false), 1440);
    EXPECT_EQ(storedTwips("1", kTwipsPerCm, true), 557);
    EXPECT_EQ(storedTwips("2.5", kTwipsPerCm, false), 1417);
    // Unlike numericValue, this reads the comma as a decimal point: "2,5" cm gives 1417 less 10,
    // that is 1407.
    EXPECT_EQ(storedTwips("2,5", kTwipsPerCm, true), 1407);
    EXPECT_EQ(storedTwips("0.0001", kTwipsPerInch, false), 0);
    // An empty entry counts as 0, and the allowance still takes it down to −10.
    EXPECT_EQ(storedTwips("", kTwipsPerInch, true), -10);

    // Stored twips to the four-decimal display, with the allowance given back.
    EXPECT_EQ(displayLength(1430, kTwipsPerInch, true), "1.0000");
    // 1430 plus the 10-twip allowance is 1440 twips, which the centimetre rate shows as 2.5397.
    EXPECT_EQ(displayLength(1430, kTwipsPerCm, true), "2.5397");
    EXPECT_EQ(displayLength(1407, kTwipsPerCm, true), "2.4991");
    EXPECT_EQ(displayLength(1800, kTwipsPerInch, false), "1.2500");
    // DsplDecs1 pads to four decimals and accepts values far above the limit that dspldecs
    // refuses.
    EXPECT_EQ(DsplDecs1("1234.5"), "1234.5000");
    EXPECT_EQ(DsplDecs1("0.125"), "0.1250");
}

TEST(ProductRulesTest, TypeCodesFindTheirListEntry)
{
    // These results place types 0, 5 and 10 at entries 0, 2 and 3 of the type list; a leading zero
    // is read away.
    EXPECT_EQ(labelTypeIndex("05"), 2);
    EXPECT_EQ(labelTypeIndex("x"), 0) << "no number counts as type 0";
    EXPECT_EQ(labelTypeIndex("10"), 3);
    // A type that is not in the list, or not a whole number, has no entry.
    EXPECT_EQ(labelTypeIndex("6"), std::nullopt);
    EXPECT_EQ(labelTypeIndex("1.5"), std::nullopt);
    // The code is the leading number of the list entry's text.
    EXPECT_EQ(labelTypeCode(" 5 - Thermal Transfer"), 5);
}

namespace {

// Clears linetop as well, so the layout matches a window whose type-dependent controls are all
// hidden.
TypeLayout allHidden()
{
    TypeLayout l;
    l.linetop = false;
    return l;
}

// The captions and boxes of the two top margins move together, while the offset's caption and box
// are set separately because a rule can leave them apart.
TypeLayout shown(bool rows, bool lblOffset, bool txtOffset, bool lblTops, bool txtTops, bool linetop)
{
    TypeLayout l;
    l.rows(rows);
    l.lblOffset = lblOffset;
    l.txtOffset = txtOffset;
    l.lblTop = l.lblTop1 = lblTops;
    l.txtTop = l.TxtTop1 = txtTops;
    l.linetop = linetop;
    return l;
}

} // namespace

// The three rules agree on types 1 and 10 but differ on type 5. DsplLabs shows its top margins,
// listLeftLayout hides everything, and typeCodeLeftLayout also shows the rows. Type 1 always shows
// rows and offset with the tops hidden, and a type-6 record gets the type-0 layout.
TEST(ProductRulesTest, LayoutOfEachTypeUnderEachRule)
{
    // From a window with every type-dependent control hidden.
    struct Case {
        const char *rule;
        void (*apply)(TypeLayout &, int);
        int type;
        TypeLayout expected;
    };
    const std::vector<Case> cases{
        {"record", DsplLabs, 0, shown(false, false, false, true, true, true)},
        {"record", DsplLabs, 1, shown(true, true, true, false, false, false)},
        {"record", DsplLabs, 5, shown(false, false, false, true, true, true)},
        {"record", DsplLabs, 10, shown(true, false, false, true, true, true)},
        {"record", DsplLabs, 6, shown(false, false, false, true, true, true)},
        {"list", listLeftLayout, 0, allHidden()},
        {"list", listLeftLayout, 1, shown(true, true, true, false, false, false)},
        {"list", listLeftLayout, 5, allHidden()},
        {"list", listLeftLayout, 10, shown(true, false, false, true, true, true)},
        {"code", typeCodeLeftLayout, 0, allHidden()},
        {"code", typeCodeLeftLayout, 1, shown(true, true, true, false, false, false)},
        {"code", typeCodeLeftLayout, 5, shown(true, false, false, true, true, true)},
        {"code", typeCodeLeftLayout, 10, shown(true, false, false, true, true, true)},
    };
    for (const auto &c : cases) {
        // Every case starts from the all-hidden layout, so the expected value lists only what the
        // rule turned on.
        TypeLayout l = allHidden();
        c.apply(l, c.type);
        EXPECT_EQ(l, c.expected) << c.rule << " type " << c.type;
    }
}

TEST(ProductRulesTest, LayoutRulesChangeOnlyWhatTheyName)
{
    // Leaving the list at 1 and then at 10 leaves the offset box shown without its caption.
    TypeLayout l = allHidden();
    // Type 1 shows both offset controls; type 10 then hides only the caption.
    listLeftLayout(l, 1);
    listLeftLayout(l, 10);
    EXPECT_TRUE(l.txtOffset);
    EXPECT_FALSE(l.lblOffset);

    // The reverse order leaves the top-margin boxes shown without their captions.
    l = allHidden();
    listLeftLayout(l, 10);
    // Type 10 shows the top margins; type 1 then hides only their captions.
    listLeftLayout(l, 1);
    EXPECT_TRUE(l.txtTop && l.TxtTop1);
    EXPECT_FALSE(l.lblTop || l.lblTop1);

    // A type-1 record keeps the top margins a type-0 record showed; the list at 5 leaves them.
    l = allHidden();
    DsplLabs(l, 0);
    DsplLabs(l, 1);
    EXPECT_TRUE(l.txtTop && l.lblTop1);
    listLeftLayout(l, 5);
    EXPECT_TRUE(l.txtTop && l.lblTop1);
    // The list at 5 hides the rows and the offset but not the tops.
    EXPECT_FALSE(l.txtRows || l.txtOffset);

    // ResetLabs hides rows, offset and linetop.
    ResetLabs(l);
    EXPECT_FALSE(l.txtRows || l.txtOffset || l.linetop);
    EXPECT_TRUE(l.txtTop) << "clearing leaves the top margins as they were";
}

namespace {

ProductEntry validEntry()
{
    ProductEntry e;
    e.txtProd = "200";
    e.txtDesc1 = "NEW-1";
    e.txttype = "0";
    e.txtcols = "2";
    e.txtWidth = "1.0000";
    e.txtHorz = "1.2500";
    e.txtLen = "0.5000";
    e.txtVert = "0.5000";
    return e;
}

} // namespace

TEST(ProductRulesTest, ChecksBeforeAWriteStopAtTheFirstFailure)
{
    using Copy = LabelCheck::Copy;
    struct Case {
        void (*change)(ProductEntry &);
        QString message;
        Copy copy;
    };
    // Only the first failure is reported. The blank-code case also blanks the part number to show
    // the code is checked first. A repeat that is too small names the size to copy into it. With
    // one column the horizontal repeat is not checked. For the wide type, rows are checked before
    // the page offset, an offset of 0 passes, and an empty offset is refused.
    const std::vector<Case> cases{
        {[](ProductEntry &) {}, {}, Copy::None},
        {[](ProductEntry &e) { e.txtProd = "   "; e.txtDesc1.clear(); }, "You must have a product code", Copy::None},
        {[](ProductEntry &e) { e.txtDesc1 = "  "; }, "You must have a Part Number", Copy::None},
        {[](ProductEntry &e) { e.txtcols.clear(); }, "You must have at least 1 label across", Copy::None},
        {[](ProductEntry &e) { e.txtHorz = "0"; }, "You must have a horizontal repeat => Label Width", Copy::WidthToHorz},
        {[](ProductEntry &e) { e.txtcols = "1"; e.txtHorz = "0"; }, {}, Copy::None},
        {[](ProductEntry &e) { e.txtLen.clear(); }, "The label length must be geater than zero", Copy::None},
        {[](ProductEntry &e) { e.txtVert = "0.4999"; }, "The vertical repeat must be => Label length", Copy::LenToVert},
        {[](ProductEntry &e) { e.txttype = "1"; e.txtOffset = "0"; }, "You must identify the number of rows for a wide format product", Copy::None},
        {[](ProductEntry &e) { e.txttype = "1"; e.txtRows = "2"; }, "Page offset must be 0 or greater", Copy::None},
        {[](ProductEntry &e) { e.txttype = "1"; e.txtRows = "2"; e.txtOffset = "0"; }, {}, Copy::None},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ProductEntry e = validEntry();
        cases[i].change(e);
        const LabelCheck c = testLabel(e);
        EXPECT_EQ(c.message, cases[i].message) << "case " << i;
        EXPECT_EQ(c.copy, cases[i].copy) << "case " << i;
    }
}

TEST(ProductRulesTest, LeavingInsertReportsEveryFailedCheck)
{
    // The valid entry's vertical repeat equals its length, and that passes here too.
    EXPECT_TRUE(insertLeaveMessages(validEntry()).isEmpty()) << "a repeat equal to its size passes";

    ProductEntry e = validEntry();
    e.txtcols = "0";
    e.txtHorz = "0.5";
    e.txtVert = "0.25";
    e.txttype = "1";
    // Unlike testLabel, every failed check is listed, in this order.
    EXPECT_EQ(insertLeaveMessages(e), (QStringList{"You must have at least 1 label across",
                                                   "Horizontal repeat must be greater than Label width",
                                                   "Vertical repeat must be greater than Label length",
                                                   "You must have at least 1 row in a Wide format"}));
    e = validEntry();
    e.txtHorz = "0";
    EXPECT_TRUE(insertLeaveMessages(e).isEmpty()) << "a zero repeat is not compared";
}

TEST(ProductRulesTest, ColumnsMustBeAWholeNumberFromOne)
{
    // The typed text is checked, not only its value: a point makes "2.5" refused, and 0 or empty
    // text means no column.
    EXPECT_EQ(columnsRefusal("2.5"), "columns must be a whole number");
    EXPECT_EQ(columnsRefusal("0"), "You must have at least 1 label across");
    EXPECT_EQ(columnsRefusal(""), "You must have at least 1 label across");
    EXPECT_EQ(columnsRefusal("1"), "");
    EXPECT_EQ(columnsRefusal("2,5"), "") << "its value is 2 and it holds no point";
}

TEST(LabelDiagramTest, EveryMeasureShowsLinesThatAreDrawn)
{
    QSet<QString> drawn;
    // Gathers the name of every line and letter the diagram draws.
    for (const auto &line : diagramLines())
        drawn.insert(line.name);
    for (const auto &letter : diagramLetters())
        drawn.insert(letter.name);
    for (Dimension d : {Dimension::A, Dimension::B, Dimension::C, Dimension::D, Dimension::E, Dimension::F}) {
        const QStringList elements = dimensionElements(d);
        // The last name of each measure is its letter caption, and every name it lists must be
        // drawn.
        EXPECT_TRUE(elements.last().startsWith("lbl")) << "the letter comes last";
        for (const QString &name : elements)
            EXPECT_TRUE(drawn.contains(name)) << name.toStdString();
    }
    // Arrowheads are 120 twips each way from the arrow's end.
    const auto head = std::find_if(diagramLines().begin(), diagramLines().end(),
                                   [](const DiagramLine &l) { return l.name == "Lineb(1)"; });
    ASSERT_NE(head, diagramLines().end());
    // From (7620, 4740) to (7500, 4620) is 120 twips left and 120 up.
    EXPECT_EQ(head->twips, QLine(7620, 4740, 7500, 4620));
}
