/*
 * Builds the fixed definitions of five database tables, each with its columns in order and its
 * indexes. The tables are made once into a function-local static list, which schema() returns and
 * findTable() searches by name without regard to case. The helpers in the anonymous namespace fill
 * a ColumnDef positionally: name, type, size, two flags, then a required flag. Column and index
 * look-ups on a TableDef also ignore case, answering -1 or null when nothing matches.
 */
#include "common/Schema.h"

namespace common::db {

namespace {

// Size 0 and both flags false, so only the required flag differs from what the byte and yes/no
// builders leave at its default.
ColumnDef int16(const char *name, bool required = false) { return {name, FieldType::Int16, 0, false, false, required}; }
ColumnDef byte(const char *name) { return {name, FieldType::Byte}; }
ColumnDef yesNo(const char *name) { return {name, FieldType::YesNo}; }
ColumnDef float32(const char *name, bool required = false) { return {name, FieldType::Float32, 0, false, false, required}; }
ColumnDef text(const char *name, int size) { return {name, FieldType::Text, size}; }
// The four text builders differ only in the two flags after the size: textFixed sets the first,
// textEmpty the second, textFixedEmpty both.
ColumnDef textEmpty(const char *name, int size) { return {name, FieldType::Text, size, false, true}; }
ColumnDef textFixed(const char *name, int size) { return {name, FieldType::Text, size, true}; }
ColumnDef textFixedEmpty(const char *name, int size) { return {name, FieldType::Text, size, true, true}; }

TableDef settingsTable()
{
    // Each index is given positionally as its name, its key columns, then three flags; the columns
    // are filled in below.
    TableDef t{"tblDeflt", {}, {{"IdxRec", {"DRecNo"}, true, true, false}}};
    // This list's order is the columns' order, so columnIndex gives positions in it; inserting a
    // column here moves every column after it up by one.
    t.columns = {
        int16("DRecNo", true),
        textEmpty("DataDir", 250),
        textEmpty("DimpPth", 250),
        textEmpty("DexpPth", 250),
        text("Dfont", 20),
        float32("DPoint"),
        int16("DProd"),
        int16("DJust"),
        byte("DBold"),
        byte("DLands"),
        byte("DDblSd"),
        byte("DOddEvn"),
        byte("DVarCop"),
        text("DMirr", 1),
        byte("PrtOvly"),
        int16("OvlPer"),
        byte("DtMark"),
        textFixed("DLang", 3),
        textFixed("DLabel", 50),
        byte("Dwinver"),
        yesNo("AlphaNum"),
        byte("DftSort"),
        byte("Display"),
        int16("DvJust"),
        byte("DftMetric"),
        // Five columns nothing uses; they hold positions 25 to 29.
        textFixed("DSpare1", 40),
        textFixed("DSpare2", 60),
        textFixed("DSpare3", 10),
        textFixed("DSpare4", 15),
        textFixed("DSpare5", 25),
        byte("DZero"),
        byte("DDfltFont"),
        byte("DBlank"),
        byte("Dunder"),
        byte("DmirDbl"),
        int16("DTop"),
        int16("DLeft"),
        byte("DAuto"),
        yesNo("BackWardPrint"),
        byte("Side_Side"),
        textFixedEmpty("DSerNum", 1),
        textFixedEmpty("DSerAlpha", 1),
        byte("FillPrint"),
        byte("UseGraphics"),
        byte("OpenImport"),
        int16("ImportLines"),
        byte("DelimitsLine"),
        byte("UseLstColmn"),
        byte("OverwriteFile"),
        int16("XlCopies"),
        int16("XlExcludeRows"),
        int16("XlColumn1"),
        int16("XlColumn2"),
        int16("XlColumn3"),
        int16("XlColumn4"),
        int16("XlColumn5"),
        int16("XlImpLines"),
        byte("First_Column"),
    };
    return t;
}

TableDef productTable()
{
    TableDef t{"tblProd", {}, {{"ProdIdx", {"ProdCode"}, true, true, false}, {"ProdIdx2", {"Desc_1"}, true, false, false}}};
    // The required flag is set after construction because text() takes no such argument.
    ColumnDef partNumber = text("Desc_1", 30);
    partNumber.required = true;
    t.columns = {
        int16("ProdCode", true),
        partNumber,
        text("Desc_2", 30),
        int16("LabAcross"),
        int16("LabsPage"),
        int16("LabHt"),
        int16("VertRep"),
        int16("LabWdth"),
        int16("HorzRep"),
        int16("Pageoffset"),
        byte("labtype"),
        int16("TopMarg"),
        int16("LeftMarg"),
        yesNo("Active"),
        textFixed("Desc_2m", 30),
        textFixed("Desc_2uk", 30),
        textFixedEmpty("FormName", 20),
        int16("LabsForm"),
        int16("LeftMarg_1"),
        int16("VertRepTherm"),
        int16("PelkLMarg"),
        int16("PelkTMarg"),
    };
    return t;
}

TableDef printerTable()
{
    TableDef t{"tblPrt", {}, {{"RecIndx", {"RecNo"}, true, true, true}}};
    t.columns = {int16("RecNo", true), textEmpty("DfltPrt", 60)};
    // Appends ten pairs in turn, Prod1, Prt1 through Prod10, Prt10, giving 22 columns in all; each
    // Prt column is built as textEmpty would build it, 60 wide.
    for (int n = 1; n <= 10; ++n) {
        t.columns.append({QStringLiteral("Prod%1").arg(n), FieldType::Int16});
        t.columns.append({QStringLiteral("Prt%1").arg(n), FieldType::Text, 60, false, true});
    }
    return t;
}

TableDef passwordTable()
{
    // All three text columns take their width from kPasswordColumnWidth.
    return {"tblspec",
            {int16("RecNum", true), text("spec1", kPasswordColumnWidth), text("spec2", kPasswordColumnWidth),
             text("spec3", kPasswordColumnWidth)},
            {{"specidx", {"RecNum"}, true, true, false}}};
}

TableDef pointCodeTable()
{
    // The key column here is a float, so look-ups on this index compare floating-point values.
    return {"tblStyle",
            {float32("PointSiz", true), textEmpty("Desc", 30), int16("LinPinch")},
            {{"StyleIdx", {"PointSiz"}, true, true, false}}};
}

} // namespace

// A linear scan that returns the first match, so of two names differing only in case the earlier
// one wins.
int TableDef::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const IndexDef *TableDef::index(const QString &indexName) const
{
    for (const auto &ix : indexes)
        if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

const QList<TableDef> &schema()
{
    // Built on the first call only; C++11 makes that initialisation thread-safe, and the pointers
    // findTable and index hand out stay valid for the program's life.
    static const QList<TableDef> tables = {settingsTable(), productTable(), printerTable(), passwordTable(),
                                           pointCodeTable()};
    return tables;
}

// Null when no table has the name, in any case.
const TableDef *findTable(const QString &name)
{
    for (const auto &t : schema())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

} // namespace common::db
