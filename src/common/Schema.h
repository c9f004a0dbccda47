#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace common::db {

enum class FieldType { Int16, Float32, Byte, YesNo, Text };

struct ColumnDef {
    QString name;
    FieldType type;
    int size = 0;              // characters, for text
    bool fixed = false;        // stored blank-padded to size
    bool emptyAllowed = false; // accepts the zero-length text
    bool required = false;     // part of a key: no null
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
    bool primary = false;
    bool descending = false;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;

    // Position of a column, found regardless of letter case; -1 when there is none.
    int columnIndex(const QString &column) const;
    const IndexDef *index(const QString &indexName) const;
};

// The five tables of the shared database, columns in their stored order.
const QList<TableDef> &schema();
const TableDef *findTable(const QString &name);

// Width of the password columns: room for the salted hash the login stores.
constexpr int kPasswordColumnWidth = 128;

} // namespace common::db
