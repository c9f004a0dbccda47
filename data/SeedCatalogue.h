#pragma once

#include <QString>

namespace common::db {
class Database;
}

namespace seed {

// Loads rows from tab-separated text: "#" comment lines, a header line of column names,
// then one row per line. An empty cell is the empty text in a text column and null in any
// other. Rows go through the table layer, so every column rule applies; a refused row
// raises PelkError naming its line.
void loadTable(common::db::Database &db, const QString &table, const QString &tsvText);

// A new database file at path with the shipped catalogue (products and point codes) from
// the given source files. Built beside path and renamed into place.
void buildDatabase(const QString &path, const QString &productsTsv, const QString &pointCodesTsv);

} // namespace seed
