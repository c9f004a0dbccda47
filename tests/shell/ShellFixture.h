#pragma once

#include "common/AppState.h"
#include "common/Database.h"
#include "shell/MdiPelk.h"
#include "shell/Passwords.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sodium.h>

namespace shell_testing {

// A stored password at the hash library's least cost. The stored form carries its cost, so
// the program verifies it like its own; only tests make such hashes.
inline QString cheapHash(const QString &plain)
{
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 || crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                               crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        ADD_FAILURE() << "no hash";
    return QString::fromLatin1(out);
}

// A program folder as the build lays it out, made the current folder while the test runs,
// with every work window of the main window recorded instead of shown.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() : previous(QDir::currentPath())
    {
        folder.copyShipped("Language.eng");
        folder.makeDatabase(true);
        QDir::setCurrent(folder.dir());
        // As start-up leaves them, for windows tested without the main window.
        st.AppDir = folder.dir();
        common::OpenLanguageFile(st, "eng");
        st.setPrinterSystem(std::make_unique<testing_support::FakePrinters>(
            QList<platform::PrinterInfo>{{"Office", "CUPS:"}}, "Office"));
    }
    ~ShellFixture() override { QDir::setCurrent(previous); }

    // Stores the three level passwords ("" for none) as password maintenance would, at the
    // least cost.
    void storePasswords(const QString &p1, const QString &p2, const QString &p3)
    {
        common::db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblspec");
        rs->AddNew();
        rs->setValue(0, 1);
        int i = 1;
        for (const QString &p : {p1, p2, p3})
            rs->setValue(i++, p.isEmpty() ? QString(shell::kEmptyPasswordWidth, ' ') : cheapHash(p));
        rs->Update();
    }

    void writeSettings(int dauto)
    {
        QDir(folder.dir()).mkdir("data");
        common::db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblDeflt");
        rs->AddNew();
        rs->setValue("DRecNo", 1);
        rs->setValue("DataDir", folder.dir() + "data");
        rs->setValue("DLang", "eng");
        rs->setValue("Display", 2);
        rs->setValue("DAuto", dauto);
        rs->Update();
    }

    QString previous;
    testing_support::TestProgramFolder folder;
    testing_support::ScriptedUi ui;
    common::AppState st{ui};
};

} // namespace shell_testing
