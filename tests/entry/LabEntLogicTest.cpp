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
    f.writeProduct(68, {{"LabAcross", 0}});
    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd");
    rsProd->setIndex("ProdIdx");

    struct Case {
        const char *what;
        std::optional<qint16> prod; // none: no product row in hand
        bool doubleSided;
        qint16 lines;
        const char *just;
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
        h.SetDbl = c.doubleSided ? -1 : 0;
        h.SetFont = "Arial";
        if (c.prod) {
            rsProd->Seek("=", *c.prod);
            ASSERT_FALSE(rsProd->NoMatch());
        }
        const LabEntOpening o = openingOf(h, c.prod ? rsProd.get() : nullptr, 17820, 8955);
        EXPECT_EQ(o.labLines, c.labLines);
        EXPECT_EQ(o.across, c.across);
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
