/*
 * Keeps the program's tables in SQLite through QtSql behind a record-at-a-time interface. Database
 * opens a file under a connection name of its own and refuses a file that lacks a schema table. It
 * hands out Recordsets that share its alive flag, so closing the Database disables them all. A
 * Recordset holds its whole table in memory, sorted by the chosen index, and reads it again on
 * seeks, first and last moves, and writes. Edit or AddNew fills a buffer that Update checks
 * against the column rules and then writes by rowid.
 */
#include "common/Database.h"

#include "common/Cp1252.h"
#include "common/Errors.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cmath>

namespace common::db {

namespace {

// A lock held by another connection is waited for up to ten seconds before a statement fails; that
// failure maps to 3260 below.
constexpr int kBusyTimeoutMs = 10000;

// Backticks: a double-quoted name that matches no column would be read as a text literal.
QString quoted(const QString &identifier) { return QLatin1Char('`') + identifier + QLatin1Char('`'); }

// Builds one column's definition. The CHECK lets NULL through, so only the NOT NULL of a required
// column refuses it. For example, a fixed Text column Code of size 4 that allows empty gets TEXT
// COLLATE NOCASE and CHECK (Code IS NULL OR (Code = '' OR length(Code) = 4)), with the name
// quoted.
QString columnSql(const ColumnDef &c)
{
    const QString q = quoted(c.name);
    QString sql = q;
    QString check;
    switch (c.type) {
    case FieldType::Int16:
        sql += QStringLiteral(" INTEGER");
        check = QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(q);
        break;
    case FieldType::Byte:
        sql += QStringLiteral(" INTEGER");
        check = QStringLiteral("%1 BETWEEN 0 AND 255").arg(q);
        break;
    case FieldType::YesNo:
        sql += QStringLiteral(" INTEGER");
        // YesNo is stored as -1 or 0, as validated writes it.
        check = QStringLiteral("%1 IN (0, -1)").arg(q);
        break;
    case FieldType::Float32:
        // Float32 gets no CHECK; validated keeps it within float range.
        sql += QStringLiteral(" REAL");
        break;
    case FieldType::Text: {
        // NOCASE makes comparison, sorting and unique indexes on the column ignore ASCII letter
        // case.
        sql += QStringLiteral(" TEXT COLLATE NOCASE");
        const QString length = c.fixed ? QStringLiteral("length(%1) = %2").arg(q).arg(c.size)
                                       : QStringLiteral("length(%1) BETWEEN 1 AND %2").arg(q).arg(c.size);
        check = c.emptyAllowed ? QStringLiteral("(%1 = '' OR %2)").arg(q, length) : length;
        break;
    }
    }
    if (c.required)
        sql += QStringLiteral(" NOT NULL");
    if (!check.isEmpty())
        sql += QStringLiteral(" CHECK (%1 IS NULL OR %2)").arg(q, check);
    return sql;
}

// Sorts a failure by words in the engine's text, checked in this order; anything else counts as an
// I/O error.
int errorForSql(const QSqlError &e)
{
    const QString text = e.databaseText();
    if (text.contains(QLatin1String("UNIQUE")))
        return ErrDuplicateKey;
    if (text.contains(QLatin1String("NOT NULL")))
        return ErrNullKey;
    if (text.contains(QLatin1String("locked")) || text.contains(QLatin1String("busy")))
        return 3260;
    return ErrDatabaseIO;
}

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw PelkError(errorForSql(q.lastError()), q.lastError().databaseText());
}

void exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw PelkError(errorForSql(q.lastError()), q.lastError().databaseText());
}

QString fieldError(const char *what, const QString &column)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(what), column);
}

// Equality as Seek needs it. A NULL on either side never matches, and text ignores case. Floats
// compare after both sides narrow to float, so a stored 0.1 (kept as the double of float 0.1)
// matches a wanted 0.1.
bool keyEquals(const ColumnDef &c, const QVariant &stored, const QVariant &wanted)
{
    if (stored.isNull() || wanted.isNull())
        return false;
    switch (c.type) {
    case FieldType::Text:
        return stored.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
    case FieldType::Float32:
        return static_cast<float>(stored.toDouble()) == static_cast<float>(wanted.toDouble());
    default:
        return stored.toLongLong() == wanted.toLongLong();
    }
}

} // namespace

// ---- Database ----

void Database::Open(const QString &path)
{
    // Closing first disables the recordsets of any earlier open.
    Close();
    // Checked beforehand because SQLite would otherwise create an empty database at a missing
    // path.
    if (!QFileInfo(path).isFile())
        throw PelkError(ErrCannotFindFile, QStringLiteral("Couldn't find file '%1'.").arg(path));

    // Each open gets its own connection name, so several databases can be open at once.
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("pelkdb-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            const QString why = db.lastError().text();
            // The handle is dropped before removeDatabase, which cannot release a connection that
            // a QSqlDatabase still holds.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            m_connection.clear();
            throw PelkError(ErrDatabaseIO, why);
        }
        // A file that is not a database of ours fails here rather than at the first read.
        QSqlQuery q(db);
        for (const auto &t : schema()) {
            // Each schema table must exist exactly once, with its name compared without case.
            q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
            q.addBindValue(t.name);
            if (!q.exec() || !q.next() || q.value(0).toInt() != 1) {
                // A query error means the file could not be read as a database; no error means the
                // table is missing.
                const bool unreadable = q.lastError().isValid();
                const QString why = unreadable ? q.lastError().databaseText() : t.name;
                q = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_connection);
                m_connection.clear();
                if (unreadable)
                    throw PelkError(ErrDatabaseIO, why);
                throw PelkError(ErrTableNotFound,
                                QStringLiteral("The database engine can't find the table '%1'.").arg(why));
            }
        }
    }
    // A new flag, so recordsets from an earlier open stay disabled.
    m_alive = std::make_shared<bool>(true);
}

// Refuses a path that exists, then builds every schema table and index in one transaction. On any
// failure the partly written file is removed, so a retry is not refused as existing.
void Database::Create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw PelkError(ErrFileAlreadyExists);
    const QString name = QStringLiteral("pelkdb-create");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw PelkError(ErrDatabaseIO, db.lastError().text());
        try {
            exec(db, QStringLiteral("BEGIN"));
            for (const auto &t : schema()) {
                QStringList cols;
                for (const auto &c : t.columns)
                    cols << columnSql(c);
                exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(t.name), cols.join(QStringLiteral(", "))));
                for (const auto &ix : t.indexes) {
                    QStringList keys;
                    for (const auto &k : ix.columns) {
                        const auto &c = t.columns[t.columnIndex(k)];
                        // Text keys use NOCASE, so a unique index refuses keys that differ only in
                        // case; descending applies to every key column.
                        keys << quoted(k) + (c.type == FieldType::Text ? QStringLiteral(" COLLATE NOCASE") : QString()) +
                                    (ix.descending ? QStringLiteral(" DESC") : QString());
                    }
                    exec(db, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                 .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(ix.name), quoted(t.name),
                                      keys.join(QStringLiteral(", "))));
                }
            }
            exec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(path);
            throw;
        }
        // Closed while the handle is still in scope; the connection is removed only after the
        // scope ends and the handle is gone.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Clears the shared flag, so every recordset of this open throws ErrObjectClosed from then on.
// Closing a database that is not open does nothing.
void Database::Close()
{
    if (m_alive)
        *m_alive = false;
    m_alive.reset();
    if (!m_connection.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
    }
}

QSqlDatabase Database::connection() const { return QSqlDatabase::database(m_connection, false); }

// The table must be in the schema definitions; its recordset starts on the first row.
std::unique_ptr<Recordset> Database::OpenRecordset(const QString &table)
{
    if (!isOpen())
        throw PelkError(ErrObjectClosed);
    const TableDef *def = findTable(table);
    if (!def)
        throw PelkError(ErrTableNotFound, QStringLiteral("The database engine can't find the table '%1'.").arg(table));
    return std::make_unique<Recordset>(*this, *def, m_alive);
}

// ---- Transaction ----

Transaction::Transaction(Database &db) : m_db(db)
{
    if (!m_db.isOpen())
        throw PelkError(ErrObjectClosed);
    QSqlDatabase c = m_db.connection();
    // Begins on the database's single connection, so the writes of every recordset of this
    // database join the transaction.
    if (!c.transaction())
        throw PelkError(errorForSql(c.lastError()), c.lastError().databaseText());
    m_open = true;
}

// If the transaction ends uncommitted, as when an exception leaves the scope, its writes are
// undone. Recordsets keep the rows they read until they read again.
Transaction::~Transaction()
{
    if (m_open && m_db.isOpen())
        m_db.connection().rollback();
}

// A failed commit is rolled back here and marked done, so the destructor does not roll back a
// second time.
void Transaction::commit()
{
    QSqlDatabase c = m_db.connection();
    if (!c.commit()) {
        const QSqlError e = c.lastError();
        c.rollback();
        m_open = false;
        throw PelkError(errorForSql(e), e.databaseText());
    }
    m_open = false;
}

// ---- Recordset ----

Recordset::Recordset(Database &db, const TableDef &def, std::shared_ptr<bool> alive)
    : m_db(&db), m_def(&def), m_alive(std::move(alive))
{
    // Reads the whole table in rowid order and starts on the first row.
    reload();
    m_pos = 0;
}

// Closed means this recordset was closed, or its database was closed or opened again.
void Recordset::checkOpen() const
{
    if (m_closed || !m_alive || !*m_alive)
        throw PelkError(ErrObjectClosed);
}

// Reads every row into memory, sorted by the index keys and then by rowid, so rows with equal keys
// keep the order they were added in. Text keys sort without case through their column's NOCASE
// collation.
void Recordset::reload()
{
    checkOpen();
    QStringList cols{QStringLiteral("rowid")};
    for (const auto &c : m_def->columns)
        cols << quoted(c.name);
    QStringList order;
    if (m_index) {
        for (const auto &k : m_index->columns)
            order << quoted(k) + (m_index->descending ? QStringLiteral(" DESC") : QString());
    }
    order << QStringLiteral("rowid");
    QSqlQuery q(m_db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                  .arg(cols.join(QStringLiteral(", ")), quoted(m_def->name), order.join(QStringLiteral(", "))));
    exec(q);
    std::vector<Row> rows;
    while (q.next()) {
        // Column 0 of the query is the rowid; the values keep the table's column positions.
        Row r{q.value(0).toLongLong(), {}};
        r.values.reserve(m_def->columns.size());
        for (int i = 0; i < m_def->columns.size(); ++i)
            r.values.append(q.value(i + 1));
        rows.push_back(std::move(r));
    }
    // A step that fails (an unreadable page, say) also ends the loop: the rows read so far are
    // not the table.
    if (q.lastError().isValid())
        throw PelkError(errorForSql(q.lastError()), q.lastError().databaseText());
    // Swapped in only after a full read, so a failed read leaves the old rows in place.
    m_rows = std::move(rows);
}

// An unknown index throws; a known one reorders the rows and goes to the first.
void Recordset::setIndex(const QString &indexName)
{
    checkOpen();
    const IndexDef *ix = m_def->index(indexName);
    if (!ix)
        throw PelkError(ErrIndexNotFound, QStringLiteral("'%1' isn't an index in this table.").arg(indexName));
    m_index = ix;
    reload();
    m_pos = 0;
    m_currentDeleted = false;
}

QString Recordset::index() const { return m_index ? m_index->name : QString(); }

// Reads the table again, then takes the first row in index order whose key columns all match. Key
// values beyond the index's columns are ignored, and a shorter key matches on the leading columns
// only. So with an index on (Code, Line), the key {"ab"} lands on the first row whose Code is AB
// in any case. An empty key matches the first row. With no match, NoMatch is set and the position
// goes past the end.
void Recordset::Seek(const QString &comparison, const QVariantList &key)
{
    checkOpen();
    if (!m_index)
        throw PelkError(3019, QStringLiteral("Operation invalid without a current index."));
    if (comparison.trimmed() != QLatin1String("="))
        throw PelkError(5, QStringLiteral("Only \"=\" seeks are supported."));
    reload();
    m_currentDeleted = false;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        bool match = true;
        for (int k = 0; k < m_index->columns.size() && k < key.size(); ++k) {
            const int col = m_def->columnIndex(m_index->columns[k]);
            match = match && keyEquals(m_def->columns[col], m_rows[i].values[col], key[k]);
        }
        if (match) {
            m_pos = i;
            m_noMatch = false;
            return;
        }
    }
    m_noMatch = true;
    m_pos = static_cast<int>(m_rows.size());
}

bool Recordset::IsBOF() const { return m_rows.empty() || m_pos < 0; }
bool Recordset::IsEOF() const { return m_rows.empty() || m_pos >= static_cast<int>(m_rows.size()); }

void Recordset::MoveFirst()
{
    reload();
    m_pos = 0;
    m_currentDeleted = false;
}

// On an empty table the position stays 0, where IsBOF and IsEOF are both true.
void Recordset::MoveLast()
{
    reload();
    m_pos = static_cast<int>(m_rows.size()) - 1;
    if (m_rows.empty())
        m_pos = 0;
    m_currentDeleted = false;
}

// Moves over the rows in memory without reading again. Stepping off the last row gives EOF, and
// stepping from EOF throws.
void Recordset::MoveNext()
{
    checkOpen();
    if (m_currentDeleted) {
        // The row after the deleted one is already in its place.
        m_currentDeleted = false;
        return;
    }
    if (IsEOF())
        throw PelkError(ErrNoCurrentRecord);
    ++m_pos;
}

// From the first row this reaches BOF at -1; from BOF it throws.
void Recordset::MovePrevious()
{
    checkOpen();
    m_currentDeleted = false;
    if (IsBOF())
        throw PelkError(ErrNoCurrentRecord);
    --m_pos;
}

int Recordset::columnOrThrow(const QString &column) const
{
    const int i = m_def->columnIndex(column);
    if (i < 0)
        throw PelkError(ErrItemNotFound, QStringLiteral("Item '%1' not found in this collection.").arg(column));
    return i;
}

// The row at the position; throws after Delete and when off either end.
const Recordset::Row &Recordset::current() const
{
    checkOpen();
    if (m_currentDeleted)
        throw PelkError(3167, QStringLiteral("Record is deleted."));
    if (IsBOF() || IsEOF())
        throw PelkError(ErrNoCurrentRecord);
    return m_rows[m_pos];
}

QVariant Recordset::value(const QString &column) const { return value(columnOrThrow(column)); }

// While editing, the buffer comes back as it was set, unchecked. Otherwise the stored value comes
// back in the field's type, so a YesNo -1 gives true and an Int16 gives a qint16.
QVariant Recordset::value(int position) const
{
    if (position < 0 || position >= m_def->columns.size())
        throw PelkError(ErrItemNotFound);
    if (m_mode != EditMode::None)
        return m_buffer[position];
    const QVariant v = current().values[position];
    if (v.isNull())
        return v;
    switch (m_def->columns[position].type) {
    case FieldType::YesNo:
        return QVariant(v.toInt() != 0);
    case FieldType::Float32:
        return QVariant(static_cast<float>(v.toDouble()));
    case FieldType::Int16:
        return QVariant(static_cast<qint16>(v.toInt()));
    case FieldType::Byte:
        return QVariant(static_cast<int>(v.toInt()));
    case FieldType::Text:
        return QVariant(v.toString());
    }
    return v;
}

void Recordset::setValue(const QString &column, const QVariant &v) { setValue(columnOrThrow(column), v); }

// Only buffers the value; Update checks it.
void Recordset::setValue(int position, const QVariant &v)
{
    checkOpen();
    if (position < 0 || position >= m_def->columns.size())
        throw PelkError(ErrItemNotFound);
    if (m_mode == EditMode::None)
        throw PelkError(ErrUpdateWithoutEdit);
    m_buffer[position] = v;
}

void Recordset::Edit()
{
    const Row &r = current();
    m_buffer.clear();
    for (int i = 0; i < r.values.size(); ++i) {
        // Reset before each read so that value() takes the row and not the buffer left by an
        // earlier Edit or AddNew.
        m_mode = EditMode::None;
        m_buffer.append(value(i));
    }
    m_mode = EditMode::Edit;
    m_editRowid = r.rowid;
}

// The buffer starts as all NULLs; the current row stays as it was.
void Recordset::AddNew()
{
    checkOpen();
    m_buffer = QVector<QVariant>(m_def->columns.size());
    m_mode = EditMode::Add;
    m_editRowid = -1;
}

void Recordset::CancelUpdate()
{
    m_mode = EditMode::None;
    m_buffer.clear();
}

// Turns the buffer into stored values, or throws at the first bad field. Text length counts UTF-16
// units, and a fixed field is padded with blanks, so "AB" in size 4 becomes "AB  ". YesNo becomes
// -1 or 0. Float32 is rounded to float and refused beyond float range.
QVector<QVariant> Recordset::validated(const QVector<QVariant> &buffer) const
{
    QVector<QVariant> out(buffer.size());
    for (int i = 0; i < buffer.size(); ++i) {
        const ColumnDef &c = m_def->columns[i];
        const QVariant &v = buffer[i];
        if (v.isNull()) {
            if (c.required)
                throw PelkError(ErrNullKey, fieldError("Index or primary key can't contain a Null value.", c.name));
            out[i] = QVariant();
            continue;
        }
        bool ok = true;
        switch (c.type) {
        case FieldType::Text: {
            const QString s = v.toString();
            if (s.isEmpty() && !c.emptyAllowed)
                throw PelkError(ErrZeroLengthString, QStringLiteral("Field '%1' can't be a zero-length string.").arg(c.name));
            if (s.size() > c.size)
                throw PelkError(ErrFieldTooSmall, fieldError("The field is too small to accept the amount of data you "
                                                             "attempted to add.", c.name));
            if (!isCp1252(s))
                throw PelkError(ErrDataTypeConversion, fieldError("Data type conversion error.", c.name));
            out[i] = (c.fixed && !s.isEmpty()) ? s.leftJustified(c.size, QLatin1Char(' ')) : s;
            break;
        }
        case FieldType::YesNo:
            out[i] = v.toBool() ? -1 : 0;
            break;
        case FieldType::Float32: {
            const double d = v.toDouble(&ok);
            if (!ok || !std::isfinite(d) || std::fabs(d) > 3.4e38)
                throw PelkError(ErrDataTypeConversion, fieldError("Data type conversion error.", c.name));
            out[i] = static_cast<double>(static_cast<float>(d));
            break;
        }
        case FieldType::Int16:
        case FieldType::Byte: {
            const double d = v.toDouble(&ok);
            if (!ok)
                throw PelkError(ErrDataTypeConversion, fieldError("Data type conversion error.", c.name));
            // Whole numbers round half to even, as the platform converts.
            const double r = std::nearbyint(d);
            // So for a Byte, 2.5 gives 2 and 255.5 gives 256, which fails the range with error 6.
            // Text that is not a number has already failed as a conversion error.
            const bool inRange = c.type == FieldType::Int16 ? (r >= -32768 && r <= 32767) : (r >= 0 && r <= 255);
            if (!inRange)
                throw PelkError(6, fieldError("Overflow", c.name));
            out[i] = static_cast<int>(r);
            break;
        }
        }
    }
    return out;
}

// Writes every column: it inserts a row, or updates the row with the edited rowid.
void Recordset::write(const QVector<QVariant> &values)
{
    QSqlQuery q(m_db->connection());
    QStringList cols;
    for (const auto &c : m_def->columns)
        cols << quoted(c.name);
    if (m_mode == EditMode::Add) {
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(m_def->name), cols.join(QStringLiteral(", ")),
                           QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    } else {
        QStringList sets;
        for (const auto &c : cols)
            sets << c + QStringLiteral(" = ?");
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_def->name), sets.join(QStringLiteral(", "))));
    }
    for (const auto &v : values)
        q.addBindValue(v);
    if (m_mode == EditMode::Edit)
        q.addBindValue(m_editRowid);
    exec(q);
    // No row changed means the row was deleted after it was read.
    if (m_mode == EditMode::Edit && q.numRowsAffected() == 0)
        throw PelkError(3167, QStringLiteral("Record is deleted."));
    if (m_mode == EditMode::Add)
        m_editRowid = q.lastInsertId().toLongLong();
}

// The buffer is checked before writing, so a refused value writes nothing and leaves the buffer
// and mode in place to correct and update again.
void Recordset::Update()
{
    checkOpen();
    if (m_mode == EditMode::None)
        throw PelkError(ErrUpdateWithoutEdit);
    const QVector<QVariant> values = validated(m_buffer);
    // The row current before AddNew, or -1 when there was none, which positionAt turns into the
    // first row.
    const qint64 keep = (m_mode == EditMode::Add && !IsBOF() && !IsEOF() && !m_currentDeleted) ? m_rows[m_pos].rowid : -1;
    const EditMode mode = m_mode;
    write(values);
    m_mode = EditMode::None;
    m_buffer.clear();
    reload();
    // After an edit the edited row stays current; after an addition, the row current before it.
    positionAt(mode == EditMode::Edit ? m_editRowid : keep);
}

// A rowid that is no longer among the rows, or -1, lands on the first row.
void Recordset::positionAt(qint64 rowid)
{
    m_currentDeleted = false;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (m_rows[i].rowid == rowid) {
            m_pos = i;
            return;
        }
    }
    m_pos = 0;
}

// The rowid after the deleted row is taken before deleting. After reading again, the position goes
// to that row, or past the end when the last row went. The deleted mark makes current() throw
// until a move, and a pending edit or addition is dropped.
void Recordset::Delete()
{
    const Row &r = current();
    if (m_mode != EditMode::None)
        CancelUpdate();
    const qint64 next = m_pos + 1 < static_cast<int>(m_rows.size()) ? m_rows[m_pos + 1].rowid : -1;
    QSqlQuery q(m_db->connection());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_def->name)));
    q.addBindValue(r.rowid);
    exec(q);
    reload();
    positionAt(next);
    if (next < 0)
        m_pos = static_cast<int>(m_rows.size());
    m_currentDeleted = true;
}

void Recordset::Close()
{
    m_closed = true;
    m_rows.clear();
    m_mode = EditMode::None;
}

// Positions on the row with key 1 in the IdxRec index; when there is none, the recordset is past
// its end.
void seekSettingsRow(Recordset &rsDeflt)
{
    rsDeflt.setIndex(QStringLiteral("IdxRec"));
    rsDeflt.Seek(QStringLiteral("="), 1);
}

// Opens tblDeflt already on that row.
std::unique_ptr<Recordset> OpenSettingsRow(Database &db)
{
    auto rsDeflt = db.OpenRecordset(QStringLiteral("tblDeflt"));
    seekSettingsRow(*rsDeflt);
    return rsDeflt;
}

} // namespace common::db
