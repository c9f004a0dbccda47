/*
 * Tests the product activation list against a tblProd rebuilt for each test. Each entry shows an
 * active mark, a description picked by the metric setting and the right-aligned code. Marks change
 * only in the list, through Space, cmdAct or cmdDeAct. Only cmdok writes the marks back to
 * tblProd; cmdCan, Enter, Escape and losing activation all discard them. Type-ahead keys pick an
 * entry by code and are kept in SrchKeys.
 */
#include "DefaultsFixture.h"

#include "defaults/frmprdact.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>

using defaults::frmprdact;
using defaults_testing::DefaultsFixture;

namespace {

class ProductActivationTest : public DefaultsFixture {
protected:
    // A catalogue of its own: the given codes, the odd ones active.
    void makeCatalogue(const QList<int> &codes)
    {
        common::db::Database d;
        d.Open(folder.databasePath());
        // The old rows are deleted first, so each test sees only its own codes.
        ASSERT_TRUE(QSqlQuery(d.connection()).exec("DELETE FROM tblProd"));
        auto rs = d.OpenRecordset("tblProd");
        for (int code : codes) {
            rs->AddNew();
            rs->setValue("ProdCode", code);
            // Desc_1 is the code zero-padded to three digits, so 5 gives P005.
            rs->setValue("Desc_1", QString("P%1").arg(code, 3, 10, QChar('0')));
            rs->setValue("Desc_2", "inch");
            rs->setValue("Desc_2m", "metric");
            rs->setValue("Desc_2uk", "uk");
            // Odd codes start active, so 5 and 123 are marked and 68 is not.
            rs->setValue("Active", code % 2 == 1);
            rs->Update();
        }
    }

    QMap<int, bool> activeFlags()
    {
        common::db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblProd");
        QMap<int, bool> out;
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            out[rs->value("ProdCode").toInt()] = rs->value("Active").toBool();
        return out;
    }

    frmprdact *openList() { return open<frmprdact>("frmprdact"); }

    static QStringList entries(frmprdact *w)
    {
        QStringList out;
        for (int i = 0; i < w->lstProd->count(); ++i)
            out << w->lstProd->item(i)->text();
        return out;
    }
};

} // namespace

TEST_F(ProductActivationTest, EntriesFollowTheMeasuresAndTheSortSetting)
{
    makeCatalogue({123, 5, 68});
    QPointer<frmprdact> w = openList();
    EXPECT_EQ(w->windowTitle(), "Product Activation Screen");
    EXPECT_EQ(w->lblInfo->text(), "* = Active  ' ' = Not Active");
    // Codes are right-aligned to three places, so 5 shows as two blanks and 5. The inch
    // description is used when no settings row exists.
    EXPECT_EQ(entries(w), (QStringList{"* - P005 - inch =   5", "  - P068 - inch =  68", "* - P123 - inch = 123"}));
    EXPECT_TRUE(w->lstProd->selectedItems().isEmpty());
    w->cmdCan->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));

    // Metric settings 1 and 2 both switch the entries to the Desc_2m text.
    for (int metric : {1, 2}) {
        folder.writeSettings({{"DftMetric", metric}, {"DftSort", 1}});
        w = openList();
        EXPECT_EQ(entries(w).first(), "* - P005 - metric =   5") << metric;
        w->cmdCan->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    }
}

TEST_F(ProductActivationTest, TypeAheadAndToggleInCodeOrder)
{
    makeCatalogue({1, 2, 10, 16, 68});
    folder.writeSettings({{"DftSort", 1}});
    QPointer<frmprdact> w = openList();
    w->lstProd->setFocus();
    // The code is the last three characters of the entry, trimmed of its alignment blanks.
    auto selectedCode = [&] { return w->lstProd->currentItem() ? w->lstProd->currentItem()->text().right(3).trimmed() : QString(); };

    QTest::keyClick(w->lstProd, Qt::Key_Space);
    EXPECT_EQ(entries(w)[0].at(0), '*') << "Space with nothing selected does nothing";
    // With codes 1, 2, 10, 16 and 68, the key 6 selects 16 and a following 8 selects 68. x is not
    // kept as a key, and Backspace drops the keys back to 6 and the selection back to 16.
    QTest::keyClicks(w->lstProd, "6");
    EXPECT_EQ(selectedCode(), "16");
    QTest::keyClicks(w->lstProd, "8");
    EXPECT_EQ(selectedCode(), "68");
    QTest::keyClicks(w->lstProd, "x");
    EXPECT_EQ(w->SrchKeys(), "68");
    QTest::keyClick(w->lstProd, Qt::Key_Backspace);
    EXPECT_EQ(w->SrchKeys(), "6");
    EXPECT_EQ(selectedCode(), "16");

    // Code 16 starts inactive as an even code, so three presses leave it active, and cmdok writes
    // that together with the untouched flags.
    QTest::keyClick(w->lstProd, Qt::Key_Space);
    EXPECT_EQ(w->lstProd->currentItem()->text().at(0), '*');
    EXPECT_EQ(w->SrchKeys(), "6") << "Space is no search key";
    QTest::keyClick(w->lstProd, Qt::Key_Space);
    EXPECT_EQ(w->lstProd->currentItem()->text().at(0), ' ');
    QTest::keyClick(w->lstProd, Qt::Key_Space);

    w->cmdok->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(activeFlags(), (QMap<int, bool>{{1, true}, {2, false}, {10, false}, {16, true}, {68, false}}));
}

TEST_F(ProductActivationTest, OnlyDoneWrites)
{
    makeCatalogue({1, 2, 3});
    const auto before = activeFlags();

    QPointer<frmprdact> w = openList();
    // Code 2, inactive at the start, shows as active, yet cmdCan keeps the table unchanged.
    w->cmdAct->click();
    EXPECT_EQ(entries(w)[1].at(0), '*');
    w->cmdCan->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(activeFlags(), before);

    w = openList();
    w->cmdDeAct->click();
    w->lstProd->setFocus();
    QTest::keyClick(w->lstProd, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(activeFlags(), before) << "Enter closes without saving";

    w = openList();
    w->cmdDeAct->click();
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(activeFlags(), before);

    QWidget main;
    main.show();
    w = openList();
    w->cmdDeAct->click();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_EQ(activeFlags(), before) << "losing activation discards the marks";
}

TEST_F(ProductActivationTest, DoneSkipsAProductDeletedMeanwhile)
{
    makeCatalogue({1, 2, 3});
    QPointer<frmprdact> w = openList();
    w->cmdAct->click();
    {
        // The product is deleted through a second Database while the list still holds it.
        common::db::Database other;
        other.Open(folder.databasePath());
        auto rs = other.OpenRecordset("tblProd");
        rs->setIndex("ProdIdx");
        rs->Seek("=", 2);
        ASSERT_FALSE(rs->NoMatch());
        rs->Delete();
    }
    w->cmdok->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!w); }));
    EXPECT_TRUE(ui.boxes.empty());
    // cmdok skips the deleted code without a box; codes 1 and 3 end active.
    EXPECT_EQ(activeFlags(), (QMap<int, bool>{{1, true}, {3, true}}));
}
