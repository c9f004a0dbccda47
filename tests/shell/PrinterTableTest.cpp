/*
 * Tests how LoadPrinterTable fills st.PrinterNames and st.PrinterCodes from the one tblPrt row and
 * the installed printers, and how FindPrinterIndex turns a product code into an index in the
 * installed list. Slot 0 holds the default label printer, and slots 1 to 10 each hold a product
 * code and a printer name, with -1 marking an unused code. The fixture installs four fake printers
 * with Office as the system default and opens tblPrt on a fresh database. writeRow stores the row,
 * and find passes in a start index that FindPrinterIndex leaves unchanged when it finds nothing.
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "common/PrinterTable.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

using namespace common;
using testing_support::FakePrinters;

namespace {

class PrinterTableTest : public ::testing::Test {
protected:
    PrinterTableTest()
    {
        auto fake = std::make_unique<FakePrinters>(
            QList<platform::PrinterInfo>{{"Office", "CUPS:"}, {"Thermal-A", "usb"}, {"Thermal-B", "usb"}, {"Office FAX", "fax"}},
            "Office");
        // A raw pointer is kept so tests can change the fake after st takes ownership of it.
        printers = fake.get();
        st.setPrinterSystem(std::move(fake));
        folder.makeDatabase(false);
        mainDb.Open(folder.databasePath());
        rsPrt = mainDb.OpenRecordset("tblPrt");
    }

    // Writes the printer row: default printer, then (code, name) slots from 1.
    void writeRow(const QString &dflt, const QList<QPair<int, QString>> &assigned)
    {
        rsPrt->AddNew();
        // Column 0 is the record number and column 1 the default printer; slot n puts its code in
        // column 2n and its name in column 2n+1.
        rsPrt->setValue(0, 1);
        rsPrt->setValue(1, dflt);
        for (int n = 1; n <= 10; ++n) {
            rsPrt->setValue(2 * n, n <= assigned.size() ? assigned[n - 1].first : -1);
            rsPrt->setValue(2 * n + 1, n <= assigned.size() ? assigned[n - 1].second : QString());
        }
        rsPrt->Update();
    }

    // The default start of 99 is not an index of any test printer, so a result of 99 means nothing
    // was found.
    qint16 find(qint16 code, qint16 start = 99)
    {
        qint16 index = start;
        FindPrinterIndex(st, code, index);
        return index;
    }

    testing_support::ScriptedUi ui;
    AppState st{ui};
    FakePrinters *printers;
    testing_support::TestProgramFolder folder;
    db::Database mainDb;
    // Declared after mainDb, so the recordset is destroyed before the database it came from.
    std::unique_ptr<db::Recordset> rsPrt;
};

} // namespace

TEST_F(PrinterTableTest, NoRowMapsEveryProductToTheCurrentPrinter)
{
    LoadPrinterTable(st, *rsPrt);
    EXPECT_EQ(st.WinPrinterName, QStringLiteral("Office"));
    EXPECT_EQ(st.WinPrinterIndex, 0);
    EXPECT_EQ(st.PrinterNames[0], QStringLiteral("Office"));
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(st.PrinterCodes[i], -1);
        EXPECT_TRUE(st.PrinterNames[i].isEmpty());
    }
    EXPECT_EQ(find(68), 0);
}

TEST_F(PrinterTableTest, SlotLookups)
{
    // Code 68 is on two slots, slot 3 has code 5 but no name, and slot 4 names a printer that is
    // not installed.
    writeRow("  ", {{68, " Thermal-A "}, {68, "Thermal-B"}, {5, ""}, {10, "Gone"}});
    st.printers().setCurrentPrinter("Thermal-B");
    LoadPrinterTable(st, *rsPrt);
    EXPECT_EQ(st.WinPrinterIndex, 2) << "the current printer at the load, not the system default";
    EXPECT_EQ(st.PrinterNames[0], QStringLiteral("Thermal-B")) << "an empty default takes the current printer";
    EXPECT_EQ(st.PrinterNames[1], QStringLiteral("Thermal-A")) << "names are trimmed";

    EXPECT_EQ(find(68), 1) << "the lower slot wins";
    EXPECT_EQ(find(5), 99) << "a slot with no name: no printer has an empty name";
    EXPECT_EQ(find(10), 99) << "a printer that is no longer installed";
    EXPECT_EQ(find(11), 2) << "no slot: the default label printer";
}

TEST_F(PrinterTableTest, DefaultPrinterThatIsNotInstalled)
{
    writeRow("Old printer", {{68, "Thermal-A"}});
    LoadPrinterTable(st, *rsPrt);
    EXPECT_EQ(st.PrinterNames[0], QStringLiteral("Old printer"));
    // Old printer is not installed, so a code without a slot leaves the start index 3 as it was.
    EXPECT_EQ(find(11, 3), 3);
    EXPECT_EQ(find(68, 3), 1);

    // An empty slot 0 (as after a failed read) uses the remembered printer, not the slots.
    st.PrinterNames[0].clear();
    EXPECT_EQ(find(68), 0);
}

TEST_F(PrinterTableTest, NoSystemDefaultAndNoDefaultLabelPrinter)
{
    // With no system default and an empty stored default, slot 0 stays empty.
    printers->defaultName.clear();
    writeRow("", {{68, "Thermal-A"}, {5, ""}});
    LoadPrinterTable(st, *rsPrt);
    ASSERT_TRUE(st.PrinterNames[0].isEmpty());
    EXPECT_EQ(find(11), 0) << "no slot: the first installed printer";
    EXPECT_NE(find(68), 0) << "a product with a slot of its own is not sent to the first printer";
    EXPECT_EQ(find(5), 99) << "nor one whose slot names no printer";
}

TEST_F(PrinterTableTest, UnreadablePrinters)
{
    writeRow("Thermal-A", {{68, "Thermal-A"}});
    LoadPrinterTable(st, *rsPrt);
    // Once the printers cannot be read, a second load changes neither the index nor the slot 0
    // name, and clears the slots.
    printers->readable = false;
    LoadPrinterTable(st, *rsPrt);
    EXPECT_EQ(st.WinPrinterIndex, 0);
    EXPECT_EQ(st.PrinterNames[0], QStringLiteral("Office")) << "keeps the name read before";
    EXPECT_EQ(st.PrinterCodes[1], -1) << "the stored slots are not read";
    EXPECT_EQ(find(68, 7), 7);
}
