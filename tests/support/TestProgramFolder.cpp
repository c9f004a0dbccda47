#include "support/TestProgramFolder.h"

#include "common/Database.h"
#include "common/Paths.h"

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

void TestProgramFolder::writeLanguage(const QString &name, const QList<common::MessageSourceEntry> &entries)
{
    common::writeLanguageFile(entries, path(name));
}

} // namespace testing_support
