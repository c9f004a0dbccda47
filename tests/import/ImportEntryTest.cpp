/*
 * Table-driven checks of the import entry's pure helpers: the font list offered from a printer's
 * fonts, the refusals and point codes tied to pitch ("cpi") fonts, exact font-name lookup, the
 * ordered validation of the import header, and the product seek against a fresh database. Each
 * table row holds inputs and expected outputs, and every failure message prints the row's inputs
 * so that a failing row can be told apart. The header validation gets its product and point
 * lookups as lambdas, so no database is needed for it.
 */
#include "common/Database.h"
#include "import/ImportEntry.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

using namespace import;

namespace {

// With defaultOnly 0 the whole list comes back sorted, and Arial is selected at 0 unless
// existingSet, which gives -1. With defaultOnly 1 only the wanted font remains, selected whatever
// existingSet is. For a cpi name the cpi fonts remain, with -1 when the wanted pitch (14cpi) is
// not among them. An unknown font gives an empty list. "Courier New PS" and the 21-character name
// are absent from every expected list.
TEST(ImportEntry, FontListFollowsTheDefaultFontOption)
{
    // Unsorted on purpose, so the sorted expectations show that the helper does the sorting.
    const QStringList printer{"Times", "Courier 12cpi", "Arial", "Courier 10cpi", "Courier New PS",
                              "A font name of 21 chr", "Courier"};
    struct Case {
        const char *wanted;
        quint8 defaultOnly;
        bool existingSet;
        QStringList items;
        int selected;
    } cases[] = {
        {"Arial", 0, false, {"Arial", "Courier", "Courier 10cpi", "Courier 12cpi", "Times"}, 0},
        {"Arial", 0, true, {"Arial", "Courier", "Courier 10cpi", "Courier 12cpi", "Times"}, -1},
        {"Arial", 1, false, {"Arial"}, 0},
        {"Arial", 1, true, {"Arial"}, 0},
        {"Courier 10cpi", 1, false, {"Courier 10cpi", "Courier 12cpi"}, 0},
        {"Courier 14cpi", 1, false, {"Courier 10cpi", "Courier 12cpi"}, -1},
        {"Helvetica", 1, false, {}, -1},
    };
    for (const auto &c : cases) {
        const ChoiceList got = fontChoices(printer, c.wanted, c.defaultOnly, c.existingSet);
        // quint8 is unsigned char and would stream as a character, hence the int() cast.
        EXPECT_EQ(got.items, c.items) << c.wanted << " " << int(c.defaultOnly) << c.existingSet;
        EXPECT_EQ(got.selected, c.selected) << c.wanted << " " << int(c.defaultOnly) << c.existingSet;
    }
}

// A font without "cpi" is never refused (0). Courier 10cpi takes "12", "612" and "812", but
// refuses "10" and an empty point with 97. A font named only "cpi" has no pitch and gets 93.
TEST(ImportEntry, CpiFontsTakeOnlyPointCodesOfTheirPitch)
{
    struct Case {
        const char *font, *point;
        int message;
    } cases[] = {{"Arial", "10", 0},          {"Courier 10cpi", "12", 0}, {"Courier 10cpi", "612", 0},
                 {"Courier 10cpi", "812", 0}, {"Courier 10cpi", "10", 97}, {"Courier 10cpi", "", 97},
                 {"cpi", "12", 93}};
    for (const auto &c : cases)
        EXPECT_EQ(cpiFontRefusal(c.font, c.point), c.message) << c.font << " / " << c.point;
}

TEST(ImportEntry, CpiFontsSetTheirPointCodeAndFontNamesMatchWithoutTrailingBlanks)
{
    struct Point {
        const char *font;
        std::optional<QString> point;
    } points[] = {{"Arial", std::nullopt}, {"Courier 10cpi", "612"}, {"Courier 12cpi", "610"}, {"cpi", ""}};
    // A font without a pitch gives nullopt, but bare "cpi" gives an empty string; the two optional
    // states are distinct.
    for (const auto &c : points)
        EXPECT_EQ(cpiFontPoint(c.font), c.point) << c.font;

    // The printer's "Arial" carries three trailing blanks, so lookups must compare without them
    // yet return this spelling.
    const QStringList printer{"Times", "Arial   ", "Courier 10cpi"};
    struct Named {
        const char *box;
        std::optional<QString> font;
    } names[] = {{"Arial", "Arial   "}, {"Arial  ", "Arial   "}, {"arial", std::nullopt}, {" Arial", std::nullopt},
                 {"Courier", std::nullopt}};
    // Trailing blanks on the typed name are ignored too, but letter case and leading blanks are
    // not, and "Courier" does not match "Courier 10cpi".
    for (const auto &c : names)
        EXPECT_EQ(printerFontNamed(printer, c.box), c.font) << c.box;
}

// The expected refusals show the check order. Product and point come first, and a blank point
// still focuses the product box. Then each is looked up, then the pitch font is checked. Then
// lines are checked against the computed maximum, then the marker-mode limits, and the font comes
// last, since "no font" passes 3 lines before its refusal. maxLines stays empty until product and
// point are both found.
TEST(ImportEntry, ImportChecksRefuseInTheirOrder)
{
    auto fields = [](const char *prod, const char *point, const char *font, const char *lines) {
        ImportCheckFields f;
        f.prodText = prod;
        f.pointText = point;
        f.fontText = font;
        f.linesText = lines;
        return f;
    };
    // Nine typed lines would exceed the maximum of 3, but the stored 2 lines and two sides replace
    // what is typed, so appending is not refused.
    ImportCheckFields append = fields("68", "10", "Arial", "9");
    append.storedLines = 2;
    append.storedDoubleSided = true;
    ImportCheckFields fromFile = fields("68", "10", "Arial", "2");
    // The file gives 3 lines, yet the 2 typed lines are refused with 88.
    fromFile.fileLines = 3;
    ImportCheckFields markerMode = fields("68", "10", "Arial", "2");
    markerMode.oneLinePerMarker = true;
    ImportCheckFields markerModeTwoSides = fields("68", "10", "Arial", "1");
    markerModeTwoSides.oneLinePerMarker = true;
    markerModeTwoSides.doubleSided = true;
    // Marker mode with one line on one side, the only marker-mode row expected to pass.
    ImportCheckFields markerModeOneLine = markerModeTwoSides;
    markerModeOneLine.doubleSided = false;
    using F = ImportFocus;
    // The product found has a label height of 720 and the point code a line height of 240:
    // three lines fit.
    struct Case {
        const char *label;
        ImportCheckFields fields;
        bool productFound, pointFound;
        std::optional<ImportRefusal> refusal;
        std::optional<qint16> maxLines;
        qint16 lines;
        bool doubleSided;
    } cases[] = {
        {"no product", fields(" ", "10", "Arial", "1"), true, true, ImportRefusal{86, F::Product, false}, {}, 0, false},
        {"no point", fields("68", "", "Arial", "1"), true, true, ImportRefusal{86, F::Product, false}, {}, 0, false},
        {"unknown product", fields("1", "10", "Arial", "1"), false, true, ImportRefusal{89, F::Product, true}, {}, 0, false},
        {"unknown point", fields("68", "3", "Arial", "1"), true, false, ImportRefusal{93, F::Point, true}, {}, 0, false},
        {"cpi font without pitch", fields("68", "10", "cpi", "1"), true, true, ImportRefusal{93, F::Font, true}, {}, 0,
         false},
        {"too many lines", fields("68", "10", "Arial", "4"), true, true, ImportRefusal{88, F::Lines, false}, 3, 0, false},
        {"lines the file does not give", fromFile, true, true, ImportRefusal{88, F::Lines, false}, 3, 2, false},
        {"marker mode, two lines", markerMode, true, true, ImportRefusal{303, F::Lines, true}, 3, 2, false},
        {"marker mode, two sides", markerModeTwoSides, true, true, ImportRefusal{303, F::Lines, true}, 3, 1, true},
        {"no font", fields("68", "10", " ", "3"), true, true, ImportRefusal{86, F::Font, false}, 3, 3, false},
        {"append keeps the stored lines and sides", append, true, true, std::nullopt, 3, 2, true},
        {"marker mode, one line", markerModeOneLine, true, true, std::nullopt, 3, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Worked number: 720 / 240 gives maxLines 3, so "4" is refused with 88 while "3" passes on
        // to the font check.
        const ImportCheckResult got = checkImportFields(
            c.fields, [&c]() -> std::optional<int> { return c.productFound ? std::optional<int>(720) : std::nullopt; },
            [&c]() -> std::optional<int> { return c.pointFound ? std::optional<int>(240) : std::nullopt; });
        // ASSERT ends the row before got.refusal is dereferenced when only one side has a value.
        ASSERT_EQ(got.refusal.has_value(), c.refusal.has_value());
        if (c.refusal) {
            EXPECT_EQ(got.refusal->message, c.refusal->message);
            EXPECT_EQ(got.refusal->focus, c.refusal->focus);
            EXPECT_EQ(got.refusal->unlessDisabled, c.refusal->unlessDisabled);
        }
        EXPECT_EQ(got.maxLines, c.maxLines);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.doubleSided, c.doubleSided);
    }
}

} // namespace

// In the database made by makeDatabase(true), 68 is found even when it must be active, and 14 only
// when activity is not required. A fraction (68.5) or an absent code (999) is never found. On
// success the recordset stands on the found row, which the ProdCode check reads.
TEST(ImportEntry, ProductCodesMustBeWholeAndActiveWhenAsked)
{
    testing_support::TestProgramFolder f;
    f.makeDatabase(true);
    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd");
    struct Case {
        double code;
        bool mustBeActive, found;
    } cases[] = {{68, true, true}, {68.5, false, false}, {14, false, true}, {14, true, false}, {999, false, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(seekImportProduct(*rsProd, c.code, c.mustBeActive), c.found) << c.code << " " << c.mustBeActive;
        if (c.found) {
            EXPECT_EQ(rsProd->value("ProdCode").toInt(), int(c.code));
        }
    }
}
