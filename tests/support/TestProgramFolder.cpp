/*
 * Gives each test a temporary program folder and the means to fill it: copying shipped files,
 * creating or seeding the database, and editing settings and product rows through the
 * application's recordset layer. It can also run raw SQL through a separate Qt SQLite connection
 * and corrupt a table on disk. installInto points an AppState at the folder and loads the English
 * language file. Problems are reported as gtest failures rather than thrown, so a test keeps
 * running after one.
 */
#include "support/TestProgramFolder.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace testing_support {

QString shippedProgramDir() { return QStringLiteral(PELK_PROGRAM_DIR); }

TestProgramFolder::TestProgramFolder()
{
    if (!m_dir.isValid())
        ADD_FAILURE() << "cannot make a temporary program folder";
}

// Ends in a separator, so path() can append a file name directly.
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
    // With seed rows the shipped database file is copied; otherwise Database::Create makes a new
    // one at the same path.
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
    // Settings live in record number 1; when it is absent, it is added with DRecNo 1 before the
    // columns are written.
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
    // Unlike writeSettings, a missing product is not added: the test fails and nothing is written.
    if (rs->NoMatch()) {
        ADD_FAILURE() << "no product " << code;
        return;
    }
    rs->Edit();
    for (const auto &[column, value] : columns)
        rs->setValue(column, value);
    rs->Update();
}

void TestProgramFolder::runSql(const QStringList &statements)
{
    const QString name = QStringLiteral("test-raw-sql");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(databasePath());
        if (!raw.open())
            ADD_FAILURE() << raw.lastError().text().toStdString();
        QSqlQuery q(raw);
        for (const QString &sql : statements)
            if (!q.exec(sql))
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        q = QSqlQuery();
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestProgramFolder::damageLastPageOf(const QString &table)
{
    const QString name = QStringLiteral("test-root-page");
    quint32 page = 0;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(databasePath());
        QSqlQuery q(raw);
        if (raw.open() && q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                                     .arg(table)) &&
            q.next())
            page = q.value(0).toUInt();
        q = QSqlQuery();
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
    QFile file(databasePath());
    // page stays 0 when the table is not found in sqlite_master or the query fails.
    if (page == 0 || !file.open(QIODevice::ReadWrite)) {
        ADD_FAILURE() << "cannot find the pages of " << table.toStdString();
        return;
    }
    const QByteArray bytes = file.readAll();
    const auto be = [&](qint64 at, int size) {
        quint32 v = 0;
        for (int i = 0; i < size; ++i)
            v = v << 8 | static_cast<quint8>(bytes.at(at + i));
        return v;
    };
    // Bytes 16 and 17 of the file header hold the page size, big-endian, with 1 standing for
    // 65536.
    const quint32 pageSize = be(16, 2) == 1 ? 65536 : be(16, 2);
    // The b-tree header of a page; page 1 starts with the file header.
    const auto header = [&](quint32 p) { return qint64(p - 1) * pageSize + (p == 1 ? 100 : 0); };
    // Interior pages lead on through their right-most child to the last leaf.
    while (header(page) < bytes.size() && static_cast<quint8>(bytes.at(header(page))) == 0x05)
        page = be(header(page) + 8, 4);
    // With 4096-byte pages, page 3's header starts at byte 8192 and page 1's at byte 100. The walk
    // must end on a table leaf, marked 0x0D, or the table is reported as having no last leaf.
    if (header(page) >= bytes.size() || static_cast<quint8>(bytes.at(header(page))) != 0x0D) {
        ADD_FAILURE() << "no leaf page at the end of " << table.toStdString();
        return;
    }
    // No page kind has the number 0.
    if (!file.seek(header(page)) || file.write(QByteArray(1, '\0')) != 1)
        ADD_FAILURE() << "cannot damage " << databasePath().toStdString();
}

void TestProgramFolder::installInto(common::AppState &st)
{
    // The language file is copied only when a test has not already put its own there, for example
    // through writeLanguage.
    if (!QFile::exists(path("Language.eng")))
        copyShipped("Language.eng");
    if (!QDir().mkpath(path("data")))
        ADD_FAILURE() << "cannot make the data folder";
    st.AppDir = dir();
    st.CurDataDir = st.CfgDataDir = path("data");
    // The language file must be open before LangMsg reads the captions from it.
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
