#pragma once

#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "defaults/DefaultsWindows.h"
#include "platform/PrinterFonts.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace defaults_testing {

// A program folder with the shipped catalogue, message table and printer fonts, and the
// two windows registered under their names.
class DefaultsFixture : public ::testing::Test {
protected:
    DefaultsFixture()
    {
        folder.copyShipped("Language.eng");
        folder.copyShipped(platform::kResidentFontsFile);
        folder.makeDatabase(true);
        st.AppDir = folder.dir();
        common::OpenLanguageFile(st, "eng");
        auto fake = std::make_unique<testing_support::FakePrinters>(
            QList<platform::PrinterInfo>{{"Office", "CUPS:"}, {"Zebra", "usb:"}}, "Office");
        printers = fake.get();
        st.setPrinterSystem(std::move(fake));
        st.WinPrinterName = "Office";
        st.WinPrinterIndex = 0;
        defaults::registerDefaultsWindows(st.windows);
    }

    // A window a test leaves open must not outlive the state it points at.
    ~DefaultsFixture() override
    {
        for (const char *name : {"frmDeflt", "frmprdact"})
            delete st.windows.loaded(name);
    }

    template <typename Window>
    Window *open(const char *name)
    {
        auto *w = qobject_cast<Window *>(st.windows.show(st, name));
        EXPECT_TRUE(w && QTest::qWaitForWindowActive(w));
        return w;
    }

    // Every column of a table's first row in key order; empty when there is none.
    QVariantList row(const char *table, const char *index)
    {
        common::db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset(table);
        rs->setIndex(index);
        rs->Seek("=", 1);
        QVariantList out;
        if (rs->NoMatch())
            return out;
        for (int i = 0; i < rs->table().columns.size(); ++i)
            out << rs->value(i);
        return out;
    }
    QVariantList settingsRow() { return row("tblDeflt", "IdxRec"); }
    QVariantList printerRow() { return row("tblPrt", "RecIndx"); }

    static void dblClickItem(QListWidget *list, int row)
    {
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    testing_support::TestProgramFolder folder;
    testing_support::ScriptedUi ui;
    common::AppState st{ui};
    testing_support::FakePrinters *printers = nullptr;
};

} // namespace defaults_testing
