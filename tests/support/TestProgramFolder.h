#pragma once

#include "common/MessageTable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QTemporaryDir>

namespace common {
struct AppState;
}

namespace testing_support {

// A temporary program folder, removed at the end of the test.
class TestProgramFolder {
public:
    TestProgramFolder();

    // The folder with a trailing separator, as AppDir holds it.
    QString dir() const;
    QString path(const QString &name) const;

    // Copies a file of the built program folder (the shipped language file, say) here.
    void copyShipped(const QString &name);

    // Puts Pelk.db here: the shipped one with its catalogue, or a new one with no rows.
    void makeDatabase(bool withSeedRows);
    QString databasePath() const;
    // Writes these columns into the settings row (key 1), adding the row when there is none.
    void writeSettings(const QList<QPair<QString, QVariant>> &columns);
    // Writes these columns into an existing product row.
    void writeProduct(qint16 code, const QList<QPair<QString, QVariant>> &columns);
    // Runs these statements on the database file directly, past the program's own checks.
    void runSql(const QStringList &statements);
    // Damages the page that holds the table's last rows (in rowid order) as a failing disk
    // leaves it: a read of the table fails when it reaches that page.
    void damageLastPageOf(const QString &table);

    // Makes this the program folder of st as start-up leaves it: the shipped English message
    // table open, the caption words loaded, and an empty "data" folder as the data folder.
    void installInto(common::AppState &st);

    // Writes a small language file of the given messages.
    void writeLanguage(const QString &name, const QList<common::MessageSourceEntry> &entries);

private:
    QTemporaryDir m_dir;
};

QString shippedProgramDir();

} // namespace testing_support
