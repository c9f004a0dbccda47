/*
 * Table-driven checks of the plain rules behind the defaults windows: column codes and letters,
 * margins, font and point codes with their verdicts, the order in which accepting refuses fields,
 * language file names, product list texts, spreadsheet boxes corrected on leaving, the settled
 * printer slot, activation list entries and the type-ahead over them. Each rule takes typed text
 * or plain values and returns the corrected text, a verdict or a code, so none of these tests
 * opens a window or database.
 */
#include "defaults/DefaultsRules.h"
#include "defaults/DefaultsSettings.h"

#include <gtest/gtest.h>

using namespace defaults;

TEST(DefaultsRules, ColumnLetters)
{
    // Codes are read as characters: 65 to 90 give their own letter, 1 to 26 count from A,
    // everything between 27 and 64 gives Z, and zero or less gives no letter.
    const std::pair<qint16, QString> cases[] = {{0, ""}, {1, "A"}, {26, "Z"}, {27, "Z"}, {64, "Z"}, {65, "A"}, {90, "Z"}, {-3, ""}};
    for (const auto &[code, letter] : cases)
        EXPECT_EQ(ColLetter(code), letter) << code;
    // Going back, only the first character counts and empty, a blank or a leading digit gives 0,
    // so "Cx" gives 67, the code of C.
    EXPECT_EQ(copiesColumnCode(""), 0);
    EXPECT_EQ(copiesColumnCode("0"), 0);
    EXPECT_EQ(copiesColumnCode("B"), 66);
    EXPECT_EQ(copiesColumnCode("Cx"), 67);
    EXPECT_EQ(lineColumnCode(" "), 0);
    EXPECT_EQ(lineColumnCode("0A"), 0);
    EXPECT_EQ(lineColumnCode("C"), 67);
}

TEST(DefaultsRules, MarginsKeepTheirWholeNumberWithinTheirRange)
{
    const struct {
        const char *typed;
        bool refused;
        const char *shown;
    } cases[] = {
        {"1000", false, "1000"}, {"1000.5", true, "1000.5"}, {"1001", true, "1001"}, {"12.9", false, "12"},
        {"-2.5", false, "-3"},   {"0007", false, "7"},       {" 15", false, "15"},   {"-200", false, "-200"},
        {"", false, "0"},        {"abc", false, "0"},        {"-32768", false, "-32768"}, {"-32768.5", true, "-32768.5"},
    };
    // Only values above 1000 or below -32768 are refused, and then the typed text stays; otherwise
    // the text becomes the whole number rounded down, so 12.9 shows 12 and -2.5 shows -3, and text
    // that is no number becomes 0.
    for (const auto &c : cases) {
        const MarginCheck m = marginLeft(c.typed);
        EXPECT_EQ(m.refused, c.refused) << c.typed;
        EXPECT_EQ(m.text, QString(c.shown)) << c.typed;
    }
}

TEST(DefaultsRules, FontChoiceGivesTheCpiCodeCutToThreeCharacters)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Courier 5cpi", "624"},  {"Courier 7.5cpi", "616"}, {"Courier 10cpi", "612"}, {"Courier 12cpi", "610"},
        {"Courier 15cpi", "608"}, {"Courier 16.7cpi", "617"}, {"Courier 17cpi", "607"}, {"Courier 20cpi", "606"},
    };
    // Each pitch in front of a lower-case "cpi" maps to its own code; fontNamePoint gives "12" for
    // 10cpi and nothing when no pitch stands before cpi.
    for (const auto &[font, code] : cases) {
        const FontPoint p = fontListPoint(font);
        EXPECT_EQ(p.kind, FontPoint::Code) << font;
        EXPECT_EQ(p.code, QString(code)) << font;
    }
    EXPECT_EQ(fontListPoint("Arial").kind, FontPoint::NoCpi);
    EXPECT_EQ(fontListPoint("Courier cpi").kind, FontPoint::NoPitch);
    EXPECT_EQ(fontListPoint("Courier 10CPI").kind, FontPoint::NoCpi) << "only the lower-case cpi counts";
    EXPECT_EQ(fontNamePoint("Courier 10cpi"), QString("12"));
    EXPECT_EQ(fontNamePoint("Courier cpi"), std::nullopt);
}

TEST(DefaultsRules, APlainFontDropsOnlyAPrinterFontCode)
{
    const std::pair<const char *, const char *> cases[] = {
        {"600", "600"}, {"600.5", "10"}, {"612", "10"}, {"799", "10"}, {"800", "800"}, {"12", "12"}, {"850", "850"},
    };
    // Codes above 600 and below 800 fall back to 10 for a plain font, so 600.5 does while 600
    // itself, 800 and up, and ordinary sizes stay.
    for (const auto &[point, kept] : cases)
        EXPECT_EQ(pointForPlainFont(point), QString(kept)) << point;
}

TEST(DefaultsRules, PointCodeAgainstTheFont)
{
    const struct {
        const char *font;
        const char *point;
        PointVerdict verdict;
    } cases[] = {
        {"Arial", "720", PointVerdict::RefusedMoveOn}, {"Arial", "600", PointVerdict::Accepted},
        {"Arial", "800", PointVerdict::Accepted},      {"Arial", "10", PointVerdict::Accepted},
        {"AmT Font", "850", PointVerdict::RefusedKeepFocus}, {"AmT Font", "600", PointVerdict::Accepted},
        {"amt 10cpi", "700", PointVerdict::Accepted},  {"Courier 10cpi", "10", PointVerdict::Accepted},
    };
    // Arial with 720 is refused but lets the focus move on, an AmT Font with 850 is refused and
    // keeps the focus, and a name with lower-case amt accepts 700.
    for (const auto &c : cases)
        EXPECT_EQ(pointLeft(c.font, c.point), c.verdict) << c.font << " " << c.point;
}

TEST(DefaultsRules, AcceptRefusesTheFirstFieldThatFails)
{
    struct Refusal {
        int message;
        AcceptField field;
    };
    const struct {
        const char *product, *font, *point, *top, *left;
        std::optional<Refusal> refusal;
    } cases[] = {
        {"5", "Arial", "10", "-200", "1000", std::nullopt},
        {"abc", "Arial", "720", "5000", "5000", Refusal{89, AcceptField::Product}},
        {"999", "Arial", "10", "0", "0", Refusal{89, AcceptField::Product}},
        {"65541", "Arial", "10", "0", "0", Refusal{89, AcceptField::Product}},
        {"5", "Arial", "720", "5000", "5000", Refusal{97, AcceptField::Point}},
        {"5", "AmT Font", "850", "0", "0", Refusal{97, AcceptField::Point}},
        {"5", "Arial", "10", "1001", "5000", Refusal{469, AcceptField::TopMargin}},
        {"5", "Arial", "10", "12.9", "-32769", Refusal{470, AcceptField::LeftMargin}},
    };
    // Fields are checked in the order product, point, top margin, left margin, and the first
    // failure wins: the second case fails all four yet reports only the product.
    for (const auto &c : cases) {
        SettingsForm form;
        form.product = c.product;
        form.font = c.font;
        form.point = c.point;
        form.marginTop = c.top;
        form.marginLeft = c.left;
        // Only code 5 counts as a known product; 65541 would wrap to 5 in 16 bits and must still
        // be refused.
        const auto refusal = acceptRefusal(form, [](qint16 code) { return code == 5; });
        ASSERT_EQ(refusal.has_value(), c.refusal.has_value()) << c.product << " " << c.point << " " << c.top;
        if (refusal) {
            EXPECT_EQ(refusal->message, c.refusal->message) << c.product << " " << c.point << " " << c.top;
            EXPECT_EQ(refusal->field, c.refusal->field) << c.product << " " << c.point << " " << c.top;
        }
    }
}

TEST(DefaultsRules, LanguageFilesAreTwoOrThreeLetterCodes)
{
    // The part after "Language." must be two or three letters and comes back in lower case,
    // whatever the case of the prefix.
    EXPECT_EQ(languageCodeOfFile("Language.eng"), QString("eng"));
    EXPECT_EQ(languageCodeOfFile("LANGUAGE.US"), QString("us"));
    EXPECT_EQ(languageCodeOfFile("Language.x"), std::nullopt);
    EXPECT_EQ(languageCodeOfFile("Language.abcd"), std::nullopt);
    EXPECT_EQ(languageCodeOfFile("Language.e1"), std::nullopt);
    EXPECT_EQ(languageCodeOfFile("Lang.eng"), std::nullopt);
}

TEST(DefaultsRules, ProductTexts)
{
    // Trailing blanks of part number and description are dropped; the printer tab form pads the
    // code to three digits and puts it first.
    EXPECT_EQ(productText(5, "WMK-T1005-1   ", "Thermal  "), "WMK-T1005-1 - Thermal = 5");
    EXPECT_EQ(printerTabProductText(5, "WMK ", "Thermal "), "005 = WMK - Thermal");
    for (const char *code : {"5", "68", "123"})
        EXPECT_EQ(codeOfComboItem(productText(QString(code).toShort(), "P", "D")), QString(code));
    EXPECT_EQ(productCodeOf(" 68 "), qint16(68));
    // Surrounding blanks are allowed, but not a fraction, a stray letter or a value beyond qint16.
    for (const char *bad : {"", "6x", "1.5", "99999"})
        EXPECT_EQ(productCodeOf(bad), std::nullopt) << bad;
    EXPECT_EQ(slotProductCode("005 = WMK - Thermal"), 5);
    EXPECT_EQ(slotProductCode("68 = Product not found"), 68);
    // "Helvetica PS" is not listed though its lower-case form is, and names longer than 20
    // characters are not listed.
    EXPECT_TRUE(listsFont("Courier 10cpi"));
    EXPECT_FALSE(listsFont("Helvetica PS"));
    EXPECT_TRUE(listsFont("Helvetica ps"));
    EXPECT_TRUE(listsFont(QString(20, 'a')));
    EXPECT_FALSE(listsFont(QString(21, 'a')));
}

TEST(DefaultsRules, SpreadsheetBoxesOnLeaving)
{
    const QString az = "Must be between A and Z";
    const struct {
        int element;
        const char *typed;
        const char *after;
        QString message;
    } cases[] = {
        {XlExcludeRows, "15", "1", "Must be between 1 and 10"},
        {XlExcludeRows, "-3", "0", ""},
        {XlExcludeRows, "0", "0", ""},
        {XlExcludeRows, "10", "10", ""},
        {XlImpLines, "7", "5", "The Maximum number of lines to import is 5"},
        {XlImpLines, "x", "x", ""},
        {XlCopies, "ab", "A", az},
        {XlCopies, "Cx", "Cx", ""},
        {XlCopies, "", "0", ""},
        {XlCopies, "0", "0", ""},
        {XlCopies, "-1", "A", az},
        {XlFirstLine, "", "A", ""},
        {XlFirstLine + 1, "c", "A", az},
        {XlLastLine, "F", "F", ""},
    };
    // Excluded rows above 10 drop to 1 with a message while negatives drop silently to 0, import
    // lines above 5 drop to 5 and text that is no number stays, copies keep text starting with an
    // upper-case letter and turn empty into 0, and other letter boxes become A with the A-to-Z
    // message; an empty first-line box becomes A silently.
    for (const auto &c : cases) {
        const BoxCorrection r = xlBoxLeft(c.element, c.typed);
        EXPECT_EQ(r.text, QString(c.after)) << c.element << " " << c.typed;
        EXPECT_EQ(r.message, c.message) << c.element << " " << c.typed;
    }
    // importLinesLeft raises zero or empty to 1 and leaves other values as typed.
    EXPECT_EQ(importLinesLeft("0"), "1");
    EXPECT_EQ(importLinesLeft(""), "1");
    EXPECT_EQ(importLinesLeft("12"), "12");
}

TEST(DefaultsRules, SlotSelectionClimbsToTheFirstIncompleteRow)
{
    QList<SlotRow> rows(10);
    rows[0] = {"Office", "005 = A"};
    rows[1] = {"Zebra", "068 = B"};
    // Rows 0 and 1 are complete, so asking for slot 5 settles on 2, the first incomplete row;
    // lower slots and -1 stay, and without a default printer nothing is selected.
    EXPECT_EQ(settledSlot(5, "Office", rows), 2);
    EXPECT_EQ(settledSlot(2, "Office", rows), 2);
    EXPECT_EQ(settledSlot(1, "Office", rows), 1);
    EXPECT_EQ(settledSlot(-1, "Office", rows), -1);
    EXPECT_EQ(settledSlot(3, "", rows), -1) << "nothing before a default printer";
    rows[1].product.clear();
    EXPECT_EQ(settledSlot(5, "Office", rows), 1);
    for (auto &r : rows)
        r = {"P", "001 = X"};
    EXPECT_EQ(settledSlot(10, "Office", rows), 10) << "past the last row: nothing highlighted";
}

TEST(DefaultsRules, ActivationEntries)
{
    // An active product gets "*", part number and description lose trailing blanks, and the code
    // is right-aligned in three places.
    EXPECT_EQ(activationEntry(true, "WMK-7   ", "Desc  ", 7), "* - WMK-7 - Desc =   7");
    EXPECT_EQ(activationEntry(false, "P", "", 68), "  - P -  =  68");
    EXPECT_EQ(activationEntry(true, "P", "D", 123).right(3), "123");
}

TEST(DefaultsRules, TypeAheadInCodeOrder)
{
    QStringList entries;
    for (int code : {1, 2, 10, 16, 68})
        entries << activationEntry(true, "P", "D", static_cast<qint16>(code));
    // In code order only digits are kept, up to four, and QChar 8 drops the last; with the codes
    // 1, 2, 10, 16 and 68, "6" matches entry 3 (code 16), "68" entry 4, and "6123" none, giving
    // -1.
    TypeAhead t(true);
    EXPECT_EQ(t.match(entries), 0) << "no keys: the first entry";
    ASSERT_TRUE(t.key('6'));
    EXPECT_EQ(t.match(entries), 3);
    ASSERT_TRUE(t.key('8'));
    EXPECT_EQ(t.match(entries), 4);
    EXPECT_FALSE(t.key('x'));
    EXPECT_EQ(t.keys(), "68");
    ASSERT_TRUE(t.key(QChar(8)));
    EXPECT_EQ(t.keys(), "6");
    EXPECT_EQ(t.match(entries), 3);
    for (QChar c : QString("1234"))
        t.key(c);
    EXPECT_EQ(t.keys(), "6123") << "a fifth digit is not added";
    EXPECT_EQ(t.match(entries), -1);
}

TEST(DefaultsRules, TypeAheadInPartNumberOrder)
{
    const QStringList entries{activationEntry(true, "AA-1", "", 1), activationEntry(true, "aB-2", "", 2),
                              activationEntry(true, "C-3", "", 3)};
    // In part number order letters are kept upper-cased and matched whatever their case, so "ab"
    // finds "aB-2"; "{" is not taken.
    TypeAhead t(false);
    t.key('a');
    t.key('b');
    EXPECT_EQ(t.keys(), "AB");
    EXPECT_EQ(t.match(entries), 1);
    EXPECT_FALSE(t.key('{'));
    t.key(QChar(8));
    t.key('z');
    EXPECT_EQ(t.match(entries), 2) << "the first part number after AZ";
    for (int i = 0; i < 20; ++i)
        t.key('b');
    // Keys stop growing at 13 characters.
    EXPECT_EQ(t.keys().size(), 13);
}
