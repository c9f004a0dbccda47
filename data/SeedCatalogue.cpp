/*
 * Fills catalogue tables from tab-separated text and builds a new database file from two such
 * sources. buildDatabase creates a temporary file beside the target, loads tblProd and then
 * tblStyle through loadTable, and puts the file in place by rename only after both loads and the
 * close succeed; any failure before then removes the temporary file. loadTable treats the first
 * line that is neither blank nor "#" as the header and checks every name in it against the table's
 * columns before adding any row. It then adds one row per line, rethrowing a refused row's error
 * with the table name and line number.
 */
#include "SeedCatalogue.h"

#include "common/Database.h"
#include "common/Errors.h"

#include <QFile>
#include <QFileInfo>

using common::PelkError;

namespace seed {

namespace {

QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PelkError(common::ErrFileNotFound, QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

} // namespace

void loadTable(common::db::Database &db, const QString &table, const QString &tsvText)
{
    auto rs = db.OpenRecordset(table);
    QStringList header;
    int lineNo = 0;
    for (QString line : tsvText.split(QLatin1Char('\n'))) {
        ++lineNo;
        // A trailing carriage return is stripped so files with CRLF line ends give the same cells;
        // without it the last cell of each row would end in '\r'.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (header.isEmpty()) {
            header = cells;
            for (const QString &name : header)
                if (rs->table().columnIndex(name) < 0)
                    throw PelkError(common::ErrItemNotFound, QStringLiteral("%1 has no column %2").arg(table, name));
            continue;
        }
        // A row with too many or too few tabs is refused before AddNew, so no new record is
        // started for it.
        if (cells.size() != header.size())
            throw PelkError(common::ErrDataTypeConversion,
                            QStringLiteral("%1 line %2: %3 cells, %4 expected").arg(table).arg(lineNo).arg(cells.size()).arg(header.size()));
        try {
            rs->AddNew();
            for (int i = 0; i < header.size(); ++i) {
                const auto &col = rs->table().columns[rs->table().columnIndex(header[i])];
                const bool isText = col.type == common::db::FieldType::Text;
                // An empty cell becomes a null QVariant in any non-text column and stays the empty
                // string in a text column.
                rs->setValue(header[i], cells[i].isEmpty() && !isText ? QVariant() : QVariant(cells[i]));
            }
            rs->Update();
        } catch (const PelkError &e) {
            // CancelUpdate drops the pending new record before the error is rethrown with its
            // original number and the table and line added in front.
            rs->CancelUpdate();
            throw PelkError(e.number(), QStringLiteral("%1 line %2: %3").arg(table).arg(lineNo).arg(e.description()));
        }
    }
}

void buildDatabase(const QString &path, const QString &productsTsv, const QString &pointCodesTsv)
{
    const QString temp = path + QStringLiteral(".new");
    // Removes a temporary file left by an earlier failed run, so Create starts from nothing.
    QFile::remove(temp);
    try {
        common::db::Database::Create(temp);
        common::db::Database db;
        db.Open(temp);
        loadTable(db, QStringLiteral("tblProd"), readUtf8(productsTsv));
        loadTable(db, QStringLiteral("tblStyle"), readUtf8(pointCodesTsv));
        db.Close();
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // If the old file cannot be removed, the new one is discarded and the file at path stays as it
    // was.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(temp);
        throw PelkError(common::ErrPathFileAccess, QStringLiteral("cannot replace %1").arg(path));
    }
    if (!QFile::rename(temp, path))
        throw PelkError(common::ErrPathFileAccess, QStringLiteral("cannot write %1").arg(path));
}

} // namespace seed
