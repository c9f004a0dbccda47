/*
 * Tests the dialog's pure rules: printer-kind lists and matching, the operating-system and
 * print-path choices, field refusals, variable-copies parsing, option planning, font sizes and the
 * piece-by-piece printing of zeros and underlined sixes and nines. Most tests call free functions
 * on literal inputs and compare the results. FieldCheckTest installs a program folder into an
 * AppState first. The font tests read what a RecordingPrinter recorded.
 */
#include "common/AppState.h"
#include "printing/LabprtRules.h"
#include "printing/PrintFonts.h"
#include "printing/PrinterKind.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {

// Each list is one string whose rows end in "~". Text after the last "~" is dropped, so "a~b"
// yields only "a", and an empty string yields no rows.
TEST(PrinterKindTest, ListsAreCutAtEveryTilde)
{
    EXPECT_EQ(ListTherm1().size(), 13);
    EXPECT_EQ(ListTherm1().first(), "amt/ds fastmark m5");
    EXPECT_EQ(ListTherm2(), QStringList({"pelk-t2", "fastmark", "fm", "amt", "dr 200"}));
    // A last row without its "~" is not a row.
    EXPECT_EQ(splitPrinterList("a~b"), QStringList({"a"}));
    EXPECT_TRUE(splitPrinterList("").isEmpty());
}

// Kind 1 comes from the first list, 2 from the second and 0 from neither. The name, description
// and make-and-model are all searched, with "_" read as a blank and case ignored. The first list
// is tried against all three before the second list is tried. The flag beside the kind follows the
// name alone.
TEST(PrinterKindTest, NameDescriptionAndMakeAndModelGiveTheKind)
{
    struct Case {
        const char *name, *description, *makeAndModel;
        int kind;
        bool brivon;
    } cases[] = {
        {"PELK-T1_Thermal", "", "", 1, false},
        {"Brivon_IP300", "", "", 0, true},
        {"Label_2", "", "PELK-T2 Label Printer", 2, false},
        {"Office_Laser", "Office laser", "Generic PDF Office Printer", 0, false},
        {"", "", "", 0, false},
        // The first list wins although the second list's "fastmark" and "amt" are there too.
        {"AMT/DS-Fastmark-M5", "", "AMT/DS Fastmark M5", 1, false},
        {"Fastmark_2000", "", "", 2, false},
        {"Zebra_105SL", "", "", 1, false},
        {"Godex_EZ-2200", "", "", 1, false},
        {"Cabinet_office", "", "", 1, false},
        // A blank cannot stand in a queue name: "_" is read as one.
        {"DR_200_Label", "", "", 2, false},
        {"Q1", "DR 200 in the store", "", 2, false},
        // A first-list row in the description beats a second-list row in the name.
        {"Fastmark", "zebra in hall 2", "", 1, false},
        {"Brivon_IP_Zebra", "", "", 1, true},
    };
    // The kind's message names all three inputs, since a match may come from any of them.
    for (const Case &c : cases) {
        const PrinterKind k = GetPrinterKind(c.name, c.description, c.makeAndModel);
        EXPECT_EQ(k.PrtKind, c.kind) << c.name << " / " << c.description << " / " << c.makeAndModel;
        EXPECT_EQ(k.BrivonIP, c.brivon) << c.name;
    }
}

TEST(PrinterKindTest, OnlyPagePrintersWithLabelStockTakeTheNtPath)
{
    // kWinNT survives only when the second and third arguments are both 0: a non-zero second
    // argument (10) or a kind of 1 or 2 turns it into kWin9x, and kWin9x stays kWin9x.
    EXPECT_EQ(operatingSysFor(kWinNT, 0, 0), kWinNT);
    EXPECT_EQ(operatingSysFor(kWinNT, 0, 1), kWin9x);
    EXPECT_EQ(operatingSysFor(kWinNT, 0, 2), kWin9x);
    EXPECT_EQ(operatingSysFor(kWinNT, 10, 0), kWin9x);
    EXPECT_EQ(operatingSysFor(kWin9x, 0, 0), kWin9x);
}

TEST(PrinterKindTest, PathOfTheRun)
{
    // A template run takes the label-design path whatever the system. Otherwise only the exact
    // kWinNT string takes the print job, and any other string takes the printer object.
    EXPECT_EQ(printPathFor(true, kWinNT), PrintPath::LabelDesign);
    EXPECT_EQ(printPathFor(true, kWin9x), PrintPath::LabelDesign);
    EXPECT_EQ(printPathFor(false, kWinNT), PrintPath::PrintJob);
    EXPECT_EQ(printPathFor(false, kWin9x), PrintPath::PrinterObject);
    // Only the exact word with its trailing blank means the NT family.
    EXPECT_EQ(printPathFor(false, "Win NT/2000"), PrintPath::PrinterObject);
    // A label printer on the NT family draws on the printer object.
    EXPECT_EQ(printPathFor(false, operatingSysFor(kWinNT, 0, 1)), PrintPath::PrinterObject);
}

TEST(LabprtRulesTest, PitchOfThePointCode)
{
    // Two codes can share a pitch, as 712 and 812 both give 10.
    EXPECT_FLOAT_EQ(cpiPitchOf(650), 2.4f);
    EXPECT_FLOAT_EQ(cpiPitchOf(712), 10);
    EXPECT_FLOAT_EQ(cpiPitchOf(812), 10);
    EXPECT_FLOAT_EQ(cpiPitchOf(10), 12);
}

class FieldCheckTest : public ::testing::Test {
protected:
    // Each test gets its own folder installed into st before refusal reads it.
    void SetUp() override { f.installInto(st); }
    testing_support::TestProgramFolder f;
    testing_support::ScriptedUi ui;
    common::AppState st{ui};
};

TEST_F(FieldCheckTest, RefusedValuesAndTheirMessages)
{
    // The limits are 3 columns, 8 rows and label numbers 1 to 5. A case's empty message means the
    // text is accepted.
    const FieldLimits limits{3, 8, 5};
    struct Case {
        LabprtField field;
        const char *text;
        const char *message; // "" accepted
    } cases[] = {
        {LabprtField::Frm, "0", "Label number must be between 1 and 5"},
        {LabprtField::Frm, "abc", "Label number must be between 1 and 5"},
        {LabprtField::Frm, "6", "Label number must be between 1 and 5"},
        {LabprtField::To, "5", ""},
        {LabprtField::To, " 2x", ""},
        {LabprtField::Cols, "0", "Invalid number of Columns"},
        {LabprtField::Cols, "3", ""},
        {LabprtField::Cols, "4", "Invalid number of Columns"},
        {LabprtField::Rows, "8", ""},
        {LabprtField::Rows, "9", "Invalid number of Rows"},
        {LabprtField::Copy, "15000", ""},
        {LabprtField::Copy, "15001", "Copies must be between 1 and 15,000"},
        {LabprtField::Copy, "", "Copies must be between 1 and 15,000"},
        {LabprtField::Left, "-50", ""},
        {LabprtField::Left, "1001", "Illegal Left Margin"},
        {LabprtField::Top, "1000", ""},
        {LabprtField::Top, "1e3", ""},
        {LabprtField::Top, "-50", ""},
        {LabprtField::Top, "1001", "Illegal Top Margin"},
    };
    // Numbers are read from their leading digits (" 2x" is 2) and take exponents ("1e3" is 1000).
    // Left and Top refuse above 1000 but accept -50. Copies refuse an empty text.
    for (const Case &c : cases)
        EXPECT_EQ(refusal(st, c.field, c.text, limits), QString::fromLatin1(c.message)) << c.text;
}

TEST(LabprtRulesTest, VariableCopiesWhileTypingAndOnLeaving)
{
    // The text rounds half to even ("2.5" to 2, "3.5" to 4), stops at the first non-numeric
    // character ("12ab" is 12) and is held at 10000.
    EXPECT_EQ(varCopiesOf("2.5"), 2);
    EXPECT_EQ(varCopiesOf("3.5"), 4);
    EXPECT_EQ(varCopiesOf("9e9"), 10000);
    EXPECT_EQ(varCopiesOf("12ab"), 12);

    struct Case {
        const char *text;
        qint32 copies;
        const char *newText;
    } cases[] = {{"0", 1, ""}, {"", 1, ""}, {"9e9", 10000, "10000"}, {"10000", 10000, ""}, {"2.5", 2, ""}};
    for (const Case &c : cases) {
        const VarCopiesLeave leave = varCopiesOnLeave(c.text);
        EXPECT_EQ(leave.VarCopies, c.copies) << c.text;
        EXPECT_EQ(leave.newText, QString::fromLatin1(c.newText)) << c.text;
    }
}

TEST(LabprtRulesTest, OptionsFollowSettingsStockAndPrinter)
{
    StockRow one;
    one.LabAcross = 1;
    one.LabsPage = 1;
    PrintSettings none; // no settings row

    // With no settings row every tick is off. One across disables the column box and one label a
    // page disables rows. The top adjustment is "0" and disabled for kind 0, yet the alignment
    // print stays enabled.
    OptionPlan p = planOptions(none, one, 0, false);
    EXPECT_FALSE(p.sideFrame || p.oddEvenFrame || p.fill || p.varCopies || p.bold || p.backwards);
    EXPECT_FALSE(p.colsEnabled);
    EXPECT_EQ(p.CurAcross, 1);
    EXPECT_FALSE(p.rowsEnabled);
    EXPECT_EQ(p.txtLeft, "0");
    // A page printer with label stock prints from the top: no top adjustment.
    EXPECT_EQ(p.txtTop, "0");
    EXPECT_FALSE(p.topEnabled);
    EXPECT_FALSE(p.vertEnabled);
    EXPECT_TRUE(p.alignEnabled);

    PrintSettings row;
    row.row = true;
    row.DblSdDflt = 1;
    row.BackDflt = -1;
    row.OddEvnOn = 1;
    row.FillPrint = 1;
    row.VarCopOn = 1;
    row.BoldDflt = -1;
    row.TopDflt = 30;
    row.LeftDflt = -20;
    row.DvJust = 2;
    row.UseGraphics = 1;
    StockRow three = one;
    three.LabAcross = 3;
    three.LabsPage = 8;
    // Kind 1 with a settings row enables top and vertical justification. vertChoice is DvJust's 2,
    // txtLeft is LeftDflt's "-20", and the column and row boxes start at "1".
    p = planOptions(row, three, 1, false);
    EXPECT_TRUE(p.sideFrame && p.oddEvenFrame && p.fill && p.varCopies && p.bold);
    // The double-sided default leaves Print Backwards unticked whatever its own default says.
    EXPECT_FALSE(p.backwards);
    // More than one across enables the column box even under the double-sided default.
    EXPECT_TRUE(p.colsEnabled);
    EXPECT_EQ(p.txtCols, "1");
    EXPECT_EQ(p.CurAcross, 3);
    EXPECT_TRUE(p.rowsEnabled);
    EXPECT_EQ(p.txtRows, "1");
    EXPECT_EQ(p.txtLeft, "-20");
    EXPECT_TRUE(p.topEnabled);
    EXPECT_EQ(p.txtTop, "30");
    EXPECT_TRUE(p.vertEnabled);
    EXPECT_EQ(p.vertChoice, 2);
    // No template for the product: no label-design run.
    EXPECT_FALSE(p.UseBtw);
    EXPECT_TRUE(planOptions(row, three, 1, true).UseBtw);

    row.DblSdDflt = 0;
    // With the double-sided default cleared, BackDflt's -1 ticks Print Backwards.
    EXPECT_TRUE(planOptions(row, one, 0, false).backwards);

    // Laser sheets on a page printer keep the top adjustment and need no alignment print.
    StockRow sheets = one;
    // Label type 10 on kind 0 keeps the top adjustment but turns off the alignment print and
    // vertical justification.
    sheets.LabType = 10;
    p = planOptions(row, sheets, 0, false);
    EXPECT_TRUE(p.topEnabled);
    EXPECT_EQ(p.txtTop, "30");
    EXPECT_FALSE(p.alignEnabled);
    EXPECT_FALSE(p.vertEnabled);
}

// Changefont98Size maps cpi codes to a drawing size (710 gives 24, the others here 12) and takes
// any other code as the size. ChangefontntSize also reads the font name: Courier 10cpi gives 24
// for each of these codes and Courier 15cpi gives 8, while another 15cpi name keeps 12 whatever
// its case. A non-cpi 8.5 gives 8.
TEST(PrintFontsTest, SizesOfBothPaths)
{
    struct Case {
        bool cpi;
        double code;
        const char *font;
        double drawing;
        qint16 job;
    } cases[] = {
        {false, 10, "Arial", 10, 10},        {true, 710, "Courier 10cpi", 24, 24},
        {true, 812, "Courier 10cpi", 12, 24}, {true, 608, "Courier 15cpi", 12, 8},
        {true, 608, "AMT 15cpi", 12, 12},     {true, 608, "amt 15CPI", 12, 12},
        {false, 810, "Arial", 10, 10},       {true, 800, "Courier 10cpi", 12, 24},
        {false, 8.5, "Arial", 8.5, 8},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(Changefont98Size(c.cpi, c.code), c.drawing) << c.code << c.font;
        EXPECT_EQ(ChangefontntSize(c.cpi, c.code, c.font), c.job) << c.code << c.font;
    }
}

TEST(PrintFontsTest, ChangeFontOpensThePageThenSetsTheFont)
{
    testing_support::RecordingPrinter p;
    // The name's blanks around it are trimmed. The one output, with empty text, shows a print
    // before the font is set; code 712 with cpi on gives size 24, with bold.
    Changefont98(p, "  Courier 10cpi      ", true, 712, true);
    ASSERT_EQ(p.outputs.size(), 1u);
    EXPECT_EQ(p.outputs[0].text, "");
    EXPECT_EQ(p.fontName(), "Courier 10cpi");
    EXPECT_EQ(p.fontSize(), 24);
    EXPECT_TRUE(p.fontBold());
}

TEST(PrintFontsTest, ZerosInTerminalAndUnderlinedSixesAndNines)
{
    struct Case {
        const char *text;
        bool zero, under;
        const char *pieces;
    } cases[] = {
        {"100", true, false, "1|{0}|{0}"},
        {"0A0", true, false, "{0}|A|{0}"},
        {"ABC", true, true, "ABC"},
        {"A69B", false, true, "A|_6_|_9_|B"},
        {"6x", false, true, "_6_|x"},
        {"A69B", false, false, "A69B"},
        {"xyz", false, true, "xyz"},
    };
    // PrtZero prints each "0" as its own piece, which the recording printer shows as "{0}".
    // UndrLine with underlining on prints each 6 and 9 as its own underlined piece ("_6_"); with
    // it off, or with no 6 or 9, the text is one piece.
    for (const Case &c : cases) {
        testing_support::RecordingPrinter p;
        p.setFontName("Arial");
        if (c.zero)
            PrtZero(p, c.text);
        else
            UndrLine(p, c.text, c.under);
        EXPECT_EQ(p.pieces(), QString::fromLatin1(c.pieces)) << c.text;
        // Every piece but the last stays on the line; the font and underline are put back.
        ASSERT_FALSE(p.outputs.empty());
        // Every piece but the last stays on the line; only the last moves to the next line,
        // leaving CurrentX at 0 and CurrentY one lineHeight down.
        for (size_t i = 0; i + 1 < p.outputs.size(); ++i)
            EXPECT_TRUE(p.outputs[i].continued) << c.text;
        EXPECT_FALSE(p.outputs.back().continued) << c.text;
        EXPECT_EQ(p.fontName(), "Arial");
        EXPECT_FALSE(p.fontUnderline());
        EXPECT_EQ(p.CurrentX, 0);
        EXPECT_EQ(p.CurrentY, p.lineHeight);
    }
    // The pieces follow one another on the line.
    testing_support::RecordingPrinter p;
    UndrLine(p, "A69B", true);
    // Each one-character piece advances 100 on the recording printer: "A" at 0, "6" at 100, "9" at
    // 200, "B" at 300.
    EXPECT_EQ(p.outputs[1].x, 100);
    EXPECT_EQ(p.outputs[3].x, 300);
}

} // namespace
