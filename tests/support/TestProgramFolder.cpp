#include "support/TestProgramFolder.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace testing_support {

QString shippedProgramDir() { return QStringLiteral(PELK_PROGRAM_DIR); }

TestProgramFolder::TestProgramFolder()
{
    if (!m_dir.isValid())
        ADD_FAILURE() << "cannot make a temporary program folder";
}

QString TestProgramFolder::dir() const { return common::paths::withTrailingSep(m_dir.path()); }

QString TestProgramFolder::path(const QString &name) const { return dir() + name; }

void TestProgramFolder::copyShipped(const QString &name)
{
    const QString from = common::paths::join(shippedProgramDir(), name);
    if (!QFile::copy(from, path(name)))
        ADD_FAILURE() << "cannot copy " << from.toStdString();
}

void TestProgramFolder::makeDatabase(bool withSeedRows)
{
    if (withSeedRows)
        copyShipped(QString::fromLatin1(common::db::Database::FileName));
    else
        common::db::Database::Create(databasePath());
}

QString TestProgramFolder::databasePath() const { return path(QString::fromLatin1(common::db::Database::FileName)); }

void TestProgramFolder::writeSettings(const QList<QPair<QString, QVariant>> &columns)
{
    common::db::Database db;
    db.Open(databasePath());
    auto rs = db.OpenRecordset("tblDeflt");
    rs->setIndex("IdxRec");
    rs->Seek("=", 1);
    if (rs->NoMatch()) {
        rs->AddNew();
        rs->setValue("DRecNo", 1);
    } else {
        rs->Edit();
    }
    for (const auto &[column, value] : columns)
        rs->setValue(column, value);
    rs->Update();
}

void TestProgramFolder::writeProduct(qint16 code, const QList<QPair<QString, QVariant>> &columns)
{
    common::db::Database db;
    db.Open(databasePath());
    auto rs = db.OpenRecordset("tblProd");
    rs->setIndex("ProdIdx");
    rs->Seek("=", code);
    if (rs->NoMatch()) {
        ADD_FAILURE() << "no product " << code;
        return;
    }
    rs->Edit();
    for (const auto &[column, value] : columns)
        rs->setValue(column, value);
    rs->Update();
}

void TestProgramFolder::installInto(common::AppState &st)
{
    if (!QFile::exists(path("Language.eng")))
        copyShipped("Language.eng");
    if (!QDir().mkpath(path("data")))
        ADD_FAILURE() << "cannot make the data folder";
    st.AppDir = dir();
    st.CurDataDir = st.CfgDataDir = path("data");
    common::OpenLanguageFile(st, "eng");
    st.CapCopies = common::LangMsg(st, 142);
    st.CapMarkers = common::LangMsg(st, 143);
    st.CapFrm = common::LangMsg(st, 144);
    st.CapTo = common::LangMsg(st, 145);
    st.CapInc = common::LangMsg(st, 146);
    st.CapLev = common::LangMsg(st, 147);
}

void TestProgramFolder::writeLanguage(const QString &name, const QList<common::MessageSourceEntry> &entries)
{
    common::writeLanguageFile(entries, path(name));
}

} // namespace testing_support
