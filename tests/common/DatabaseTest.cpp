/*
 * Exercises the table layer over an on-disk SQLite file. Each fixture builds a fresh database in a
 * test program folder, optionally seeded with the shipped catalogue, and opens one Database on it.
 * Recordsets from OpenRecordset are driven through AddNew or Edit, then setValue, then Update, and
 * browsed with setIndex, the Move calls and Seek. errorOf catches the error number a failing call
 * throws. Some tests open a second Database or a raw Qt connection on the same file to show that
 * writes, deletes, transactions and damage made through one are seen through the other.
 */
#include "SeedCatalogue.h"
#include "common/Database.h"
#include "common/Errors.h"
#include "support/TestProgramFolder.h"

#include "support/ErrorOf.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace common;
using testing_support::errorOf;
using namespace common::db;
using testing_support::TestProgramFolder;

namespace {

// folder is declared before db, so the connection is destroyed before the folder holding its file.
class DatabaseTest : public ::testing::Test {
protected:
    // When seeded is true, makeDatabase loads the shipped catalogue; SeededDatabaseTest passes
    // true.
    explicit DatabaseTest(bool seeded = false)
    {
        folder.makeDatabase(seeded);
        db.Open(folder.databasePath());
    }

    // Adds a product with the columns a row needs.
    void addProduct(Recordset &rs, int code, const QString &part)
    {
        // Sets the three columns the other tests need for Update to accept a product. When Update
        // refuses, the error leaves this helper, and callers then call CancelUpdate before the
        // next add.
        rs.AddNew();
        rs.setValue("ProdCode", code);
        rs.setValue("Desc_1", part);
        rs.setValue("Active", true);
        rs.Update();
    }

    QStringList partsInOrder(Recordset &rs)
    {
        QStringList out;
        // Walks the current index from first to last, so the order follows setIndex; it leaves the
        // recordset at EOF.
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            out << rs.value("Desc_1").toString();
        return out;
    }

    TestProgramFolder folder;
    Database db;
};

class SeededDatabaseTest : public DatabaseTest {
protected:
    SeededDatabaseTest() : DatabaseTest(true) {}
};

} // namespace

TEST_F(DatabaseTest, ColumnsKeepTheirPositions)
{
    // The upper-case "TBLDEFLT" opens the same table that other tests reach as "tblDeflt".
    auto deflt = db.OpenRecordset("TBLDEFLT");
    deflt->AddNew();
    // Each non-text column gets its own position as its value: the key at 0 gets 1 and yes/no
    // columns get true. Reading a column back by name therefore reveals its position; DAuto
    // reading 37 means it is column 37.
    for (int pos = 0; pos < deflt->table().columns.size(); ++pos) {
        const auto &c = deflt->table().columns[pos];
        if (c.type != FieldType::Text)
            deflt->setValue(pos, c.type == FieldType::YesNo ? QVariant(true) : QVariant(pos == 0 ? 1 : pos));
    }
    deflt->setValue("dlang", "eng");
    deflt->Update();
    deflt->setIndex("idxrec");
    deflt->Seek("=", 1);
    ASSERT_FALSE(deflt->NoMatch());
    EXPECT_EQ(deflt->value("DAuto").toInt(), 37);
    EXPECT_EQ(deflt->value("XlImpLines").toInt(), 56);
    EXPECT_EQ(deflt->value("First_Column").toInt(), 57);
    EXPECT_EQ(deflt->value("DZero").toInt(), 30);
    // 58 columns in all, the last being First_Column at position 57.
    EXPECT_EQ(deflt->table().columns.size(), 58);

    auto prt = db.OpenRecordset("tblPrt");
    // Writing by position and reading by name in other letter cases must reach the same two
    // columns.
    EXPECT_EQ(prt->table().columns[20].name, QStringLiteral("Prod10"));
    EXPECT_EQ(prt->table().columns[21].name, QStringLiteral("Prt10"));
    prt->AddNew();
    prt->setValue(0, 1);
    prt->setValue(20, 68);
    prt->setValue(21, "Thermal-1");
    prt->Update();
    EXPECT_EQ(prt->value("prod10").toInt(), 68);
    EXPECT_EQ(prt->value("PRT10").toString(), QStringLiteral("Thermal-1"));
    EXPECT_EQ(db.OpenRecordset("tblProd")->table().columnIndex("PelkTMarg"), 21);
}

TEST_F(DatabaseTest, EmptyTextOnlyWhereAllowed)
{
    // Each case writes a row with a fresh key and puts an empty string (or 21 characters for the
    // width case) into one column. Update must then refuse with the given number, or accept when
    // it is 0.
    struct Case {
        const char *table, *keyColumn, *column;
        int refusal; // 0 = accepted
    } cases[] = {
        {"tblDeflt", "DRecNo", "Dfont", ErrZeroLengthString},
        {"tblDeflt", "DRecNo", "DLang", ErrZeroLengthString},
        {"tblProd", "ProdCode", "Desc_1", ErrZeroLengthString},
        {"tblspec", "RecNum", "spec1", ErrZeroLengthString},
        {"tblDeflt", "DRecNo", "DataDir", 0},
        {"tblPrt", "RecNo", "DfltPrt", 0},
        {"tblPrt", "RecNo", "Prt1", 0},
        {"tblDeflt", "DRecNo", "DSerNum", 0},
        {"tblDeflt", "DRecNo", "Dfont", ErrFieldTooSmall}, // 21 characters in 20
    };
    // key is incremented before each use, so the cases take keys 2 to 10 and never collide.
    int key = 1;
    for (const auto &c : cases) {
        auto rs = db.OpenRecordset(c.table);
        rs->AddNew();
        rs->setValue(c.keyColumn, ++key);
        // A tblProd row still needs a non-empty, unique Desc_1 when some other column is under
        // test.
        if (QString(c.table) == "tblProd" && QString(c.column) != "Desc_1")
            rs->setValue("Desc_1", QStringLiteral("P%1").arg(key));
        rs->setValue(c.column, c.refusal == ErrFieldTooSmall ? QString(21, 'x') : QString(""));
        EXPECT_EQ(errorOf([&] { rs->Update(); }), c.refusal) << c.table << "." << c.column;
        if (c.refusal) {
            // A refused row is cancelled before the next AddNew. A fresh recordset's count then
            // matches this one's, showing that nothing was written.
            rs->CancelUpdate();
            EXPECT_EQ(rs->RecordCount(), db.OpenRecordset(c.table)->RecordCount()) << "nothing written";
        }
    }
}

TEST_F(DatabaseTest, FixedTextIsBlankPaddedAndValuesKeepTheirTypes)
{
    auto deflt = db.OpenRecordset("tblDeflt");
    deflt->AddNew();
    deflt->setValue("DRecNo", 1);
    deflt->setValue("DLang", "us");
    deflt->setValue("DPoint", 607.0588);
    deflt->setValue("AlphaNum", true);
    deflt->setValue("DBold", 255);
    deflt->Update();
    deflt->MoveFirst();
    // DLang is fixed-width text: "us" comes back padded with one blank to a width of three.
    EXPECT_EQ(deflt->value("DLang").toString(), QStringLiteral("us "));
    EXPECT_EQ(deflt->value("DPoint").toFloat(), 607.0588f) << "single precision survives the round trip";
    EXPECT_EQ(deflt->value("AlphaNum").toBool(), true);
    EXPECT_TRUE(deflt->value("DJust").isNull()) << "no defaults";

    deflt->Edit();
    // DBold accepted 255 but refuses 256 with 6. DJust refuses 40000 the same way and refuses text
    // with a conversion error.
    deflt->setValue("DBold", 256);
    EXPECT_EQ(errorOf([&] { deflt->Update(); }), 6);
    deflt->setValue("DBold", 1);
    deflt->setValue("DJust", 40000);
    EXPECT_EQ(errorOf([&] { deflt->Update(); }), 6);
    deflt->setValue("DJust", "left");
    EXPECT_EQ(errorOf([&] { deflt->Update(); }), ErrDataTypeConversion);
    deflt->setValue("DJust", 2);
    deflt->Update(); // the buffer survived the refusals
    EXPECT_EQ(deflt->value("DJust").toInt(), 2);
    EXPECT_EQ(deflt->value("DBold").toInt(), 1);

    deflt->AddNew();
    // A new row with nothing set has no key and is refused.
    EXPECT_EQ(errorOf([&] { deflt->Update(); }), ErrNullKey);
}

TEST_F(DatabaseTest, PartNumbersAreUniqueRegardlessOfCase)
{
    auto prod = db.OpenRecordset("tblProd");
    addProduct(*prod, 68, "WMK-T1507-1");
    // The same part in another letter case is a duplicate, and so is the same code with a new
    // part, so both columns are unique.
    EXPECT_EQ(errorOf([&] { addProduct(*prod, 69, "wmk-t1507-1"); }), ErrDuplicateKey);
    prod->CancelUpdate();
    EXPECT_EQ(errorOf([&] { addProduct(*prod, 68, "OTHER"); }), ErrDuplicateKey);
    prod->CancelUpdate();
    EXPECT_EQ(db.OpenRecordset("tblProd")->RecordCount(), 1);

    prod->setIndex("ProdIdx2");
    prod->Seek("=", "Wmk-T1507-1");
    ASSERT_FALSE(prod->NoMatch());
    EXPECT_EQ(prod->value("ProdCode").toInt(), 68);
}

TEST_F(DatabaseTest, SeekBrowseAndDelete)
{
    auto prod = db.OpenRecordset("tblProd");
    addProduct(*prod, 30, "C-300");
    addProduct(*prod, 10, "Z-100");
    addProduct(*prod, 20, "a-200");

    // Prodidx orders by code (10, 20, 30), while ProdIdx2 orders by part ignoring case, which puts
    // a-200 before C-300 before Z-100.
    prod->setIndex("Prodidx"); // names are matched regardless of case
    EXPECT_EQ(partsInOrder(*prod), QStringList({"Z-100", "a-200", "C-300"}));
    prod->setIndex("ProdIdx2");
    EXPECT_EQ(partsInOrder(*prod), QStringList({"a-200", "C-300", "Z-100"}));
    prod->MoveLast();
    EXPECT_EQ(prod->value(1).toString(), QStringLiteral("Z-100"));
    prod->MovePrevious();
    EXPECT_EQ(prod->value(1).toString(), QStringLiteral("C-300"));

    prod->setIndex("ProdIdx");
    // 25 lies between 20 and 30; a failed seek leaves no current record, so reading a value
    // throws.
    prod->Seek("=", 25);
    EXPECT_TRUE(prod->NoMatch());
    EXPECT_EQ(errorOf([&] { prod->value("Desc_1"); }), ErrNoCurrentRecord);
    prod->Seek("=", 20);
    ASSERT_FALSE(prod->NoMatch());
    // The deleted row stays current but unreadable. MoveNext then goes to the next row in index
    // order, code 30.
    prod->Delete();
    EXPECT_EQ(errorOf([&] { prod->value("Desc_1"); }), 3167);
    prod->MoveNext();
    EXPECT_EQ(prod->value("ProdCode").toInt(), 30) << "the row after the deleted one";
    prod->MoveNext();
    EXPECT_TRUE(prod->IsEOF());
    // Moving past EOF is an error, not a no-op.
    EXPECT_EQ(errorOf([&] { prod->MoveNext(); }), ErrNoCurrentRecord);
    EXPECT_EQ(prod->RecordCount(), 2);

    EXPECT_EQ(errorOf([&] { prod->setIndex("NoSuchIndex"); }), ErrIndexNotFound);
    EXPECT_EQ(errorOf([&] { prod->value("NoSuchColumn"); }), ErrItemNotFound);
    EXPECT_EQ(errorOf([&] { db.OpenRecordset("tblNone"); }), ErrTableNotFound);
    EXPECT_EQ(errorOf([&] { prod->setValue("Desc_1", "x"); }), ErrUpdateWithoutEdit);

    // tblspec is empty in a fresh database, so BOF and EOF hold together.
    auto empty = db.OpenRecordset("tblspec");
    EXPECT_TRUE(empty->IsBOF());
    EXPECT_TRUE(empty->IsEOF());
    EXPECT_EQ(empty->RecordCount(), 0);
}

TEST_F(DatabaseTest, PrinterRowIndexIsDescending)
{
    auto prt = db.OpenRecordset("tblPrt");
    // Keys go in out of order, so the descending order read back comes from RecIndx, not from
    // insertion order.
    for (int key : {1, 3, 2}) {
        prt->AddNew();
        prt->setValue("RecNo", key);
        prt->Update();
    }
    prt->setIndex("RecIndx");
    QList<int> keys;
    for (prt->MoveFirst(); !prt->IsEOF(); prt->MoveNext())
        keys << prt->value(0).toInt();
    EXPECT_EQ(keys, QList<int>({3, 2, 1}));
}

TEST_F(DatabaseTest, TwoConnectionsSeeEachOthersWrites)
{
    // A second connection on the same file stands for another program.
    Database other;
    other.Open(folder.databasePath());
    auto mine = db.OpenRecordset("tblProd");
    auto theirs = other.OpenRecordset("tblProd");
    theirs->setIndex("ProdIdx");

    addProduct(*mine, 68, "WMK-T1507-1");
    theirs->Seek("=", 68);
    ASSERT_FALSE(theirs->NoMatch());
    theirs->Edit();
    theirs->setValue("Desc_2", "changed by the other program");
    theirs->Update();

    mine->setIndex("ProdIdx");
    mine->Seek("=", 68);
    EXPECT_EQ(mine->value("Desc_2").toString(), QStringLiteral("changed by the other program"));

    // Deleting through mine leaves theirs editing a row that no longer exists, so its Update fails
    // with the number a deleted row gives.
    mine->Delete();
    theirs->Edit();
    theirs->setValue("Desc_2", "too late");
    EXPECT_EQ(errorOf([&] { theirs->Update(); }), 3167) << "a row the other program deleted";
}

TEST_F(DatabaseTest, ATransactionWritesAllOrNothing)
{
    Database other;
    other.Open(folder.databasePath());
    auto prod = db.OpenRecordset("tblProd");
    auto theirs = other.OpenRecordset("tblProd");
    {
        // Leaving the scope without commit rolls back every add made inside it.
        Transaction t(db);
        addProduct(*prod, 5, "A");
        addProduct(*prod, 6, "B");
        theirs->MoveFirst();
        // theirs counts after MoveFirst, so the zero comes from a fresh read.
        EXPECT_EQ(theirs->RecordCount(), 0) << "nothing shows before the commit";
        // Leaving without commit undoes both.
    }
    prod->MoveFirst();
    EXPECT_EQ(prod->RecordCount(), 0);
    {
        Transaction t(db);
        addProduct(*prod, 5, "A");
        // "a" clashes with "A" ignoring case. The failed add does not spoil the transaction, and
        // the commit keeps "A" alone.
        EXPECT_EQ(errorOf([&] { addProduct(*prod, 6, "a"); }), 3022);
        t.commit();
    }
    theirs->MoveFirst();
    EXPECT_EQ(partsInOrder(*theirs), QStringList{"A"});
}

TEST_F(DatabaseTest, ClosedDatabaseAndMissingFile)
{
    auto rs = db.OpenRecordset("tblProd");
    db.Close();
    // A recordset opened before Close also fails on its next move.
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), ErrObjectClosed);
    EXPECT_EQ(errorOf([&] { db.OpenRecordset("tblProd"); }), ErrObjectClosed);

    Database missing;
    // Open never creates a missing file, and Create never overwrites an existing one.
    EXPECT_EQ(errorOf([&] { missing.Open(folder.path("Nothing.db")); }), ErrCannotFindFile);
    EXPECT_EQ(errorOf([&] { Database::Create(folder.databasePath()); }), ErrFileAlreadyExists);
}

// A page that cannot be read (a damaged disk) fails the read of its table also after the rows
// of the pages before it: part of a table is never taken for the table.
TEST_F(DatabaseTest, ATableReadThatFailsPartWayIsAnErrorNotAShorterTable)
{
    db.Close();
    // 400 rows make the table span several pages before damageLastPageOf breaks its last one.
    folder.runSql({"WITH RECURSIVE n(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM n WHERE c < 400) "
                   "INSERT INTO tblProd (ProdCode, Desc_1, Active) SELECT c, 'Part ' || c, -1 FROM n"});
    folder.damageLastPageOf("tblProd");
    // The first row still reads, so the failure expected below comes from the damaged page.
    folder.runSql({"SELECT * FROM tblProd ORDER BY rowid LIMIT 1"}); // the first rows still read
    Database damaged;
    damaged.Open(folder.databasePath());
    // ADD_FAILURE runs only if OpenRecordset returns instead of throwing, and reports how many
    // rows it took for the whole table.
    EXPECT_EQ(errorOf([&] {
                  auto rs = damaged.OpenRecordset("tblProd");
                  ADD_FAILURE() << "read " << rs->RecordCount() << " of 400 rows";
              }),
              ErrDatabaseIO);
}

TEST_F(DatabaseTest, AMissingColumnIsAnErrorNotItsName)
{
    db.Close();
    {
        // The named connection and its query go out of scope before removeDatabase, as Qt
        // requires.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(folder.databasePath());
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec("ALTER TABLE tblStyle DROP COLUMN LinPinch")) << q.lastError().text().toStdString();
        // Adds a row so that MoveFirst has a current record when LinPinch is looked up.
        ASSERT_TRUE(q.exec("INSERT INTO tblStyle (PointSiz, \"Desc\") VALUES (10, 'Ten')"));
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    Database damaged;
    damaged.Open(folder.databasePath());
    const int error = errorOf([&] {
        auto rs = damaged.OpenRecordset("tblStyle");
        rs->MoveFirst();
        ADD_FAILURE() << "read LinPinch as " << rs->value("LinPinch").toString().toStdString();
    });
    // Any error number passes; the test fails only when the column is read without one.
    EXPECT_NE(error, 0);
}

TEST_F(SeededDatabaseTest, ShippedCatalogue)
{
    auto prod = db.OpenRecordset("tblProd");
    prod->setIndex("ProdIdx");
    prod->Seek("=", 68);
    ASSERT_FALSE(prod->NoMatch());
    EXPECT_TRUE(prod->value("Active").toBool());
    EXPECT_GE(prod->RecordCount(), 20);

    QSet<int> types;
    int inactive = 0;
    for (prod->MoveFirst(); !prod->IsEOF(); prod->MoveNext()) {
        types << prod->value("labtype").toInt();
        inactive += prod->value("Active").toBool() ? 0 : 1;
        // Desc_2m comes back blank-padded to its 30-character width.
        EXPECT_EQ(prod->value("Desc_2m").toString().size(), 30) << "fixed width";
    }
    EXPECT_EQ(types, QSet<int>({0, 1, 5, 6, 10}));
    EXPECT_GT(inactive, 0);

    auto style = db.OpenRecordset("tblStyle");
    style->setIndex("StyleIdx");
    // StyleIdx keys are single-precision, so the seeks pass floats; the second works out to
    // 610.0f.
    style->Seek("=", 10.0f);
    ASSERT_FALSE(style->NoMatch());
    EXPECT_GT(style->value("LinPinch").toInt(), 200);
    style->Seek("=", 600.0f + 120.0f / 12.0f);
    EXPECT_FALSE(style->NoMatch()) << "12 characters per inch";

    for (const char *single : {"tblDeflt", "tblPrt", "tblspec"})
        EXPECT_EQ(db.OpenRecordset(single)->RecordCount(), 0) << single;
}

TEST_F(DatabaseTest, SeedLoaderRefusesBadRowsByLine)
{
    // The loader skips # lines and takes the first other line as the tab-separated header naming
    // the columns.
    seed::loadTable(db, "tblStyle", "# comment\nPointSiz\tDesc\tLinPinch\n10\t10 Point\t240\n");
    EXPECT_EQ(db.OpenRecordset("tblStyle")->RecordCount(), 1);
    try {
        seed::loadTable(db, "tblStyle", "PointSiz\tDesc\tLinPinch\n12\t12 Point\t288\n10\tagain\t240\n");
        ADD_FAILURE() << "a duplicate point code was loaded";
    } catch (const PelkError &e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
        EXPECT_TRUE(e.description().contains("line 3")) << e.description().toStdString();
    }
    // A header naming a column the table lacks is refused.
    EXPECT_THROW(seed::loadTable(db, "tblStyle", "PointSize\tDesc\n"), PelkError);
}
