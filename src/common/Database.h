#pragma once

#include "common/Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace common::db {

class Recordset;

// The shared database file. Opened shared and read-write; both programs may have it open,
// and a write waits for the other's to finish. Failures raise PelkError.
class Database {
public:
    static constexpr const char *FileName = "Pelk.db";

    Database() = default;
    ~Database() { Close(); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file (3024 when it is missing, 3051 when it cannot be used,
    // 3078 when a table is missing).
    void Open(const QString &path);
    // Makes a new, empty database file with every table and index; refuses an existing file.
    static void Create(const QString &path);

    bool isOpen() const { return m_alive && *m_alive; }
    void Close();

    // A table recordset on the named table (3078 when there is none).
    std::unique_ptr<Recordset> OpenRecordset(const QString &table);

    QSqlDatabase connection() const;

private:
    QString m_connection;
    std::shared_ptr<bool> m_alive;
};

// Writes made through any recordset of the database between the start and commit() reach
// the file together or not at all; leaving the scope without commit() rolls them back.
// Recordsets re-read their rows at their next Seek or Move after a rollback.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_open = false;
};

// A table-type recordset: rows in the order of the current index, one current row, and
// writes that go to the file at once.
class Recordset {
public:
    Recordset(Database &db, const TableDef &def, std::shared_ptr<bool> alive);

    const TableDef &table() const { return *m_def; }

    // Chooses the index whose order the rows follow (3015 for an unknown name) and makes
    // the first row current.
    void setIndex(const QString &indexName);
    QString index() const;

    // Finds the first row whose key equals the values given, in the current index; text keys
    // compare regardless of letter case. Only "=" is known.
    void Seek(const QString &comparison, const QVariantList &key);
    void Seek(const QString &comparison, const QVariant &key) { Seek(comparison, QVariantList{key}); }
    bool NoMatch() const { return m_noMatch; }

    // Before the first row / past the last (EOF is a C macro, hence the names).
    bool IsBOF() const;
    bool IsEOF() const;
    int RecordCount() const { return static_cast<int>(m_rows.size()); }

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // The current row's value (the edit buffer's while editing); a null QVariant for null.
    QVariant value(const QString &column) const;
    QVariant value(int position) const;
    void setValue(const QString &column, const QVariant &v);
    void setValue(int position, const QVariant &v);

    void Edit();
    void AddNew();
    // Writes the edit buffer. A refused value raises PelkError and leaves the table and the
    // edit buffer as they were.
    void Update();
    void CancelUpdate();
    void Delete();
    void Close();

private:
    struct Row {
        qint64 rowid;
        QVector<QVariant> values;
    };
    enum class EditMode { None, Edit, Add };

    void checkOpen() const;
    void reload();
    int columnOrThrow(const QString &column) const;
    const Row &current() const;
    void positionAt(qint64 rowid);
    QVector<QVariant> validated(const QVector<QVariant> &buffer) const;
    void write(const QVector<QVariant> &values);

    Database *m_db;
    const TableDef *m_def;
    std::shared_ptr<bool> m_alive;
    bool m_closed = false;
    const IndexDef *m_index = nullptr;
    std::vector<Row> m_rows;
    int m_pos = 0;
    bool m_noMatch = false;
    bool m_currentDeleted = false;
    EditMode m_mode = EditMode::None;
    QVector<QVariant> m_buffer;
    qint64 m_editRowid = -1;
};

// The settings row (record 1 of tblDeflt) made current; NoMatch() when the database has none.
void seekSettingsRow(Recordset &rsDeflt);
std::unique_ptr<Recordset> OpenSettingsRow(Database &db);

} // namespace common::db
