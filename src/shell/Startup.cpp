/*
 * Turns the settings row into start-up values, falling back to built-in values when the row is
 * missing or names no data folder. It also picks an existing data folder, falling back to the
 * program's "data" folder. At shutdown it writes the data folder and panel mode back into an
 * existing row and ignores any `PelkError` thrown while doing so.
 */
#include "shell/Startup.h"

#include "common/Database.h"
#include "common/Errors.h"
#include "common/Paths.h"

#include <QDir>

namespace shell {

using namespace common;

StartupSettings resolveSettings(const QString &appDir, db::Recordset &rsDeflt)
{
    StartupSettings s;
    // `appDir` is joined without a separator, so it must end with one: "/opt/app/" gives
    // "/opt/app/data".
    s.dataDir = appDir + QStringLiteral("data");
    s.languageCode = QStringLiteral("eng");
    // With no row, the built-in values are returned and `useBuiltIn` stays true.
    if (rsDeflt.NoMatch())
        return s;
    const QString dataDir = rsDeflt.value(QStringLiteral("DataDir")).toString().trimmed();
    if (dataDir.isEmpty())
        return s;

    // The row's other fields are used only when DataDir is not blank. DLang is taken as stored,
    // untrimmed.
    s.useBuiltIn = false;
    // A folder given relative to the program folder is taken from there.
    s.dataDir = QDir::isAbsolutePath(dataDir) ? dataDir : appDir + dataDir;
    s.languageCode = rsDeflt.value(QStringLiteral("DLang")).toString();
    const QVariant display = rsDeflt.value(QStringLiteral("Display"));
    // A null Display gives 2, the same as the struct's default; a stored 1 gives 1.
    s.panelDisplay = display.isNull() ? 2 : static_cast<qint16>(display.toInt());
    const QVariant autoStart = rsDeflt.value(QStringLiteral("DAuto"));
    s.startAction = autoStart.isNull() ? 0 : autoStart.toInt();
    return s;
}

QString checkedDataFolder(const QString &appDir, const QString &dataDir)
{
    // The fallback folder itself is not checked for existence.
    return paths::folderExists(dataDir) ? dataDir : appDir + QStringLiteral("data");
}

void saveSettingsAtShutdown(const QString &appDir, const QString &cfgDataDir, bool panelHidden)
{
    // Only `PelkError` is caught; anything else thrown reaches the caller.
    try {
        db::Database database;
        database.Open(appDir + QString::fromLatin1(db::Database::FileName));
        auto rsDeflt = common::db::OpenSettingsRow(database);
        if (rsDeflt->NoMatch())
            return;
        rsDeflt->Edit();
        // A blank folder is saved as the program's "data" folder, the same fallback
        // `resolveSettings` uses.
        const QString folder = cfgDataDir.trimmed().isEmpty() ? appDir + QStringLiteral("data") : cfgDataDir;
        rsDeflt->setValue(QStringLiteral("DataDir"), folder);
        rsDeflt->setValue(QStringLiteral("Display"), panelHidden ? 1 : 2);
        rsDeflt->Update();
    } catch (const PelkError &) {
        // Shutdown goes on whatever fails.
    }
}

} // namespace shell
