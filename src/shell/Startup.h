#pragma once

#include <QString>

namespace common {
struct AppState;
namespace db {
class Recordset;
}
} // namespace common

namespace shell {

// What start-up takes from the settings row.
struct StartupSettings {
    QString dataDir;
    QString languageCode;
    qint16 panelDisplay = 2;
    int startAction = 0;
    bool useBuiltIn = true; // no row, or no data folder in it
};

// Resolves the settings row (rsDeflt as OpenSettingsRow leaves it) against the built-in values.
StartupSettings resolveSettings(const QString &appDir, common::db::Recordset &rsDeflt);

// The data folder to work in: the one given when it exists, else AppDir's "data".
QString checkedDataFolder(const QString &appDir, const QString &dataDir);

// Saves the data folder and the panel mode into settings row 1 when that row exists.
// Never creates the row; every failure is ignored.
void saveSettingsAtShutdown(const QString &appDir, const QString &cfgDataDir, bool panelHidden);

} // namespace shell
