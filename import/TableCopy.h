// The copy of a version-6 table into its version-7 table: row by row through
// the program, or inside SQLite with the source attached; both ways store the
// same rows and report the same rows left out.
#pragma once

#include "import/FileCopy.h"
#include "import/ImportFrame.h"
#include "import/SourceDatabase.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One row of a version-6 table as the copy sees it.
struct TSourceRow
{
    int Columns = 0;               // the columns of the query (a rowid the copy adds is not one of them)
    std::int64_t Rowid = 0;        // 0 when the table has no usable rowid (see RowidName)
    // The row's key for the report of a row left out: the text a binder sets (an
    // empty one included), or else the values of the key columns, joined by " / ".
    std::optional<std::string_view> Key;
    std::vector<int> KeyColumns{0};
    std::u16string SkipReason;     // set by a binder that leaves the row out
    std::string SkipDetail;
};

// Binds the insert's parameters from the query's current row; false leaves the
// row out (with row.SkipReason).
using TBindRow = std::function<bool(TSQLite3Statement &query, TSQLite3Statement &insert, TSourceRow &row)>;

// Copies one version-6 table: the query on the source and the insert on the
// destination are each prepared once, and every row goes in through one
// transaction of the destination, committed at the end. The table is counted
// first, for the progress. Where the table has a usable rowid (RowidName), the
// rows are read in its order (after the query's own ORDER BY, where it has
// one) and each row's rowid alongside the query's columns, for the report;
// else in the order the query gives, at position 0 ("not known").
void CopyTable(TSQLite3Database &source, TSQLite3Database &dest, std::u16string_view table,
               std::u16string_view querySql, std::u16string_view insertSql, TImportContext &context,
               const TBindRow &bindRow);

// A row's values as the reading side of a copy on two threads gives them: from
// the query's current row, the insert's values in the order of its parameters,
// which may lie in buffer (kept from row to row) as well as in the row.
using TRowValues = std::function<void(TSQLite3Statement &query, std::vector<std::string_view> &values,
                                      std::string &buffer)>;

// Copies one version-6 table with a usable rowid (RowidName) as CopyTable does,
// on two threads (CopyRecords, FileCopy.h): the query runs on the reading side,
// in rowid order, and each row goes to the insert with the values rowValues
// gives; a row a repeated key leaves out is reported with its rowid and the
// values of the key columns. Does nothing, and gives false, for a table without
// a usable rowid.
bool CopyTableOnTwoThreads(TSQLite3Database &source, TSQLite3Database &dest, std::u16string_view table,
                           std::u16string_view querySql, std::u16string_view insertSql, TImportContext &context,
                           std::vector<int> keyColumns, const TRowValues &rowValues);

// Counts the rows of version-6 tables, for the progress of a copy of them all;
// 0 when a table cannot be counted (its copy then says what is wrong).
std::int64_t CountRows(TSQLite3Database &source, std::initializer_list<std::u16string_view> tables);

// The copies of version-6 tables done inside SQLite: the source is attached to
// the destination's connection for reading only, and one INSERT ... SELECT
// stores a whole table. That is the work of the row by row copy without a round
// trip through the program for every row; the values, their types, the order
// of the rows (the first of a repeated key stays) and the reasons of the rows
// left out are the same.

// The version-6 database attached (schema "v6") to the destination's connection
// while this object lives. Attached() is false where the source's path has no
// form for that (a very long Windows path), or where the source keeps its texts
// in UTF-16 (SQLite attaches only a database of the destination's encoding): the
// copies are then row by row.
class TAttachedSource
{
public:
    TAttachedSource(TSQLite3Database &dest, TSourceDatabase &source);
    ~TAttachedSource();
    TAttachedSource(const TAttachedSource &) = delete;
    TAttachedSource &operator=(const TAttachedSource &) = delete;
    bool Attached() const { return FAttached; }

private:
    TSQLite3Database &FDest;
    bool FAttached = false;
};

// Whether the copies of version-6 tables may go inside SQLite or on two
// threads (the default). Off, every table is copied row by row on one thread:
// the tests compare the ways so.
void AllowCopiesInsideSQLite(bool allow);
bool CopiesInsideSQLiteAllowed();

// One table's copy inside SQLite.
struct TInsideCopy
{
    std::u16string Table;         // the version-6 table (in schema "v6")
    std::u16string Insert;        // "INSERT INTO <table> (<columns>)" of the destination
    std::u16string SelectList;    // the values of those columns, over the version-6 table's columns
    // The key as stored, for finding the rows a repeated key left out: one or
    // more expressions, separated by commas.
    std::u16string KeyExpression;
};

// The name by which a query reaches the rowids of the table in the schema
// ("main" of the source's own connection, "v6" where it is attached), decided
// from the schema (pragma table_list, of SQLite 3.37 and later, and
// table_xinfo), never by trying a query on it: the first of SQLite's names for
// the rowid, "rowid", "_rowid_" and "oid", that no column of the table takes (a
// column of one of them, in any letter case, generated or not, is what the
// name then means). Empty where the table has no usable rowid: a view (whose
// "rowid" SQLite gives as NULL, or refuses), a WITHOUT ROWID or virtual table,
// a table whose columns take all three names, or a table the schema lacks or
// that cannot be read (its query then says what is wrong).
std::u16string RowidName(TSQLite3Database &database, std::u16string_view schema, std::u16string_view table);

// Whether the rows of a version-6 table (in schema, "main" of the source's own
// connection or "v6" where it is attached) come in the order of their key, the
// values of keyExpressions (SQL, separated by commas), as the destination's
// index orders them: their text forms, byte by byte. Judged from the first rows
// in rowid order and a few runs of rows further on; false for a table without
// a usable rowid, or one that cannot be read (its copy says what is wrong).
bool KeysInOrder(TSQLite3Database &database, std::u16string_view schema, std::u16string_view table,
                 std::u16string_view keyExpressions);

// The value of a version-6 column as the row by row copy stores it: SQLite's text
// form of it (a BLOB's bytes as text), NULL as the empty text.
std::u16string StoredText(std::u16string_view column);

// True when the attached version-6 table has a usable rowid (RowidName): only
// such a table is copied inside SQLite, where the rowids give the order of the
// rows and say which rows were left out and where they stood. The others (a
// view, a WITHOUT ROWID table, columns in the place of the rowid) are copied
// row by row.
bool HasRowids(TSQLite3Database &dest, std::u16string_view table);

// Copies one version-6 table with a usable rowid (HasRowids) inside SQLite, in
// a transaction of its own; the rows read, stored and left out (with their
// rowid and key) are counted and reported as the row by row copy does. Raises
// EError for a table without one.
void CopyTableInside(TSQLite3Database &dest, const TInsideCopy &copy, TImportContext &context);

// Copies one version-6 table inside SQLite where it can (inside: the source is
// attached and the table has a usable rowid), else row by row (CopyTable with
// bindRow). The query is prepared on the source first, so that a table or
// column the version-6 file lacks raises the same error either way.
void CopyTableEitherWay(TSQLite3Database &source, TSQLite3Database &dest, const TAttachedSource &attached,
                        std::u16string_view table, std::u16string_view querySql, std::u16string_view insertSql,
                        const TInsideCopy &inside, TImportContext &context, const TBindRow &bindRow);
