/*
 * These table-driven tests check label entry's pure decision functions without a window. They
 * cover how an opening turns a set header and an optional product row into line count, columns and
 * alignment, and how the settings text becomes serial placeholders and mirror options. They also
 * cover how a key press is classed for the grid, which focus changes count as moves, and which
 * line is nearest a clicked height. Each table row names its case so that a failure can be traced
 * to it.
 */
#include "common/Database.h"
#include "entry/LabEntLogic.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>
#include <optional>

using namespace entry;

TEST(LabEntLogic, OpeningReadsSidesStockAcrossAndJustification)
{
    testing_support::TestProgramFolder f;
    f.makeDatabase(true);
    // Product 68 is stored with a count across of 0, which the second case expects to be shown as
    // one column.
    f.writeProduct(68, {{"LabAcross", 0}});
    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd");
    // The index lets the loop seek products by number.
    rsProd->setIndex("ProdIdx");

    struct Case {
        const char *what;
        // When this is empty, the call receives a null product pointer, and the across count falls
        // back to 1.
        std::optional<qint16> prod; // none: no product row in hand
        bool doubleSided;
        qint16 lines;
        const char *just;
        // This equals lines when single-sided and twice lines when double-sided: 2 lines per side
        // give 4, and 1 gives 2.
        qint16 labLines;
        qint16 across;
        Qt::Alignment alignment;
    } cases[] = {
        {"no product row", std::nullopt, false, 3, "0", 3, 1, Qt::AlignLeft | Qt::AlignVCenter},
        {"a count across of 0 shows one column", 68, true, 2, "1", 4, 1, Qt::AlignRight | Qt::AlignVCenter},
        {"three across, centred", 31, false, 1, "2", 1, 3, Qt::AlignHCenter | Qt::AlignVCenter},
        {"an unknown code is left", 31, true, 1, "7", 2, 3, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        common::SetHeader h;
        h.SetProd = c.prod.value_or(0);
        h.SetPoint = 10;
        h.SetJust = c.just;
        h.SetLines = c.lines;
        // -1 marks a double-sided set and 0 a single-sided one.
        h.SetDbl = c.doubleSided ? -1 : 0;
        h.SetFont = "Arial";
        if (c.prod) {
            // Seeking leaves the recordset on the product row that openingOf reads, and the
            // assertion makes sure the fixture database holds that product.
            rsProd->Seek("=", *c.prod);
            ASSERT_FALSE(rsProd->NoMatch());
        }
        const LabEntOpening o = openingOf(h, c.prod ? rsProd.get() : nullptr, 17820, 8955);
        EXPECT_EQ(o.labLines, c.labLines);
        EXPECT_EQ(o.across, c.across);
        // The layout repeats the across count, the sides and the lines per side, and each of these
        // is checked apart from the opening's own fields.
        EXPECT_EQ(o.layout.across, c.across);
        EXPECT_EQ(o.layout.doubleSided, c.doubleSided);
        EXPECT_EQ(o.layout.linesPerSide, c.lines);
        EXPECT_EQ(o.alignment, c.alignment);
    }
}

TEST(LabEntLogic, SettingsGivePlaceholdersAndMirrorSettings)
{
    struct Placeholders {
        const char *num, *alpha;
        QChar numeric, alphabetic;
    } placeholders[] = {
        {"$", "!", '$', '!'},
        {"#x", "@", '#', '@'}, // the first character counts
        {"", " ", QChar(), QChar()}, // blank: no placeholder, not every gap a serial run
    };
    for (const Placeholders &c : placeholders) {
        SCOPED_TRACE(std::string(c.num) + "|" + c.alpha);
        const sets::SerialPlaceholders p = placeholdersOf(c.num, c.alpha);
        EXPECT_EQ(p.numeric, c.numeric);
        EXPECT_EQ(p.alpha, c.alphabetic);
    }

    struct Mirror {
        const char *mirrorChar;
        quint8 blank, dbl;
        bool doubleSidedSet;
        QChar separator;
        bool withBlank, doubleSided;
    } mirrors[] = {
        {"", 0, 0, false, '/', false, false},
        {"|x", 1, 1, false, '|', true, false}, // the double-sided mode needs a double-sided set
        {"|", 0, 1, true, '|', false, true},
    };
    for (const Mirror &c : mirrors) {
        SCOPED_TRACE(c.mirrorChar);
        const MirrorSettings m = mirrorSettingsOf(c.mirrorChar, c.blank, c.dbl, c.doubleSidedSet);
        EXPECT_EQ(m.separator, c.separator);
        EXPECT_EQ(m.withBlank, c.withBlank);
        EXPECT_EQ(m.doubleSided, c.doubleSided);
    }
}

TEST(LabEntLogic, GridKeysFocusMovesAndTheNearestLine)
{
    struct Key {
        const char *what;
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        GridKey does;
    } keys[] = {
        {"Return", Qt::Key_Return, "\r", {}, GridKey::Enter},
        {"keypad Enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, GridKey::Enter},
        {"a letter", Qt::Key_A, "a", Qt::ShiftModifier, GridKey::Typed},
        {"a keypad digit", Qt::Key_5, "5", Qt::KeypadModifier, GridKey::Typed},
        {"Backspace", Qt::Key_Backspace, "\b", {}, GridKey::PassOn},
        {"an arrow", Qt::Key_Left, "", {}, GridKey::PassOn},
        {"Escape", Qt::Key_Escape, "\x1b", {}, GridKey::PassOn},
        {"Ctrl+A", Qt::Key_A, "\x01", Qt::ControlModifier, GridKey::PassOn},
        {"Alt+p", Qt::Key_P, "p", Qt::AltModifier, GridKey::PassOn},
    };
    for (const Key &c : keys)
        EXPECT_EQ(gridKeyOf(c.key, c.text, c.modifiers), c.does) << c.what;

    struct Focus {
        Qt::FocusReason reason;
        bool boxUp;
        bool line, scrollBar;
    } moves[] = {
        {Qt::TabFocusReason, false, true, true},
        {Qt::MouseFocusReason, false, true, true},
        {Qt::OtherFocusReason, false, true, true},
        {Qt::MouseFocusReason, true, false, false}, // a box of ours is up
        {Qt::ActiveWindowFocusReason, false, false, false},
        {Qt::PopupFocusReason, false, false, false},
        {Qt::MenuBarFocusReason, false, true, false},
    };
    for (const Focus &c : moves) {
        EXPECT_EQ(focusMoveCounts(FocusControl::GridLine, c.reason, c.boxUp), c.line) << c.reason << c.boxUp;
        EXPECT_EQ(focusMoveCounts(FocusControl::ScrollBar, c.reason, c.boxUp), c.scrollBar) << c.reason << c.boxUp;
    }

    // An empty optional stands for a line that cannot take the caret, and nearestLine skips such
    // lines.
    const std::optional<int> off;
    struct Click {
        const char *what;
        std::vector<std::optional<int>> centres;
        int y, line;
    } clicks[] = {
        {"above all lines", {10, 30, 50}, -5, 0},
        {"below all lines", {10, 30, 50}, 90, 2},
        {"nearer the second", {10, 30, 50}, 21, 1},
        {"halfway: the first of equals", {10, 30, 50}, 40, 1},
        {"a line that takes no caret is passed over", {10, off, 50}, 30, 0},
        {"the first line taking none", {off, 30, 50}, 0, 1},
        {"no line takes it", {off, off}, 30, -1},
        {"no lines", {}, 30, -1},
    };
    for (const Click &c : clicks)
        EXPECT_EQ(nearestLine(c.centres, c.y), c.line) << c.what;
}
