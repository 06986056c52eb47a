// The copy of a version-6 table; see TableCopy.h.
#include "import/TableCopy.h"

#include "text/TextUtil.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {
// Whether a table may be copied inside SQLite (AllowCopiesInsideSQLite).
std::atomic<bool> CopiesInside{true};

// The query with the rowid of each row (by its name rowidName) added as its
// last column, reading the rows in rowid order: after the query's own order
// where it gives one (ORDER BY), among the rows that order leaves tied. Empty
// without a name, or for a query without " FROM ".
std::u16string InRowidOrder(std::u16string_view querySql, std::u16string_view rowidName)
{
    const std::u16string rowid(rowidName);
    const std::size_t from = querySql.find(u" FROM ");
    if (rowid.empty() || from == querySql.npos)
        return {};
    return std::u16string(querySql.substr(0, from)) + u", " + rowid + std::u16string(querySql.substr(from))
           + (querySql.find(u" ORDER BY ") == querySql.npos ? u" ORDER BY " : u", ") + rowid;
}

// Copies one version-6 table inside SQLite (see CopyTableInside), its rows
// reached by rowidName.
void CopyInside(TSQLite3Database &dest, const TInsideCopy &copy, std::u16string_view rowidName,
                TImportContext &context)
{
    const std::u16string source = u"v6.\"" + copy.Table + u"\"";
    const std::u16string rowid(rowidName);
    // velmora_row() sees every row the SELECT reads: it counts it, tells the
    // progress and stops the statement when the run is asked to stop.
    dest.CreateCallFunction("velmora_row", [&context] {
        ThrowIfStopRequested();
        context.Advance(++context.Counts.Read);
    });
    const std::int64_t readBefore = context.Counts.Read;
    // The rows the import counted, of all its tables: this table's at most.
    UseCacheForKeys(dest, context, KeysInOrder(dest, u"v6", copy.Table, copy.KeyExpression), context.Total());
    dest.BeginTransaction();
    // In the order the rows were stored, whatever indexes the table has: the
    // first stored row of a repeated key is the one kept, as below.
    const std::int64_t stored = dest.ExecuteChanges(copy.Insert + u" SELECT " + copy.SelectList + u" FROM " + source
                                                    + u" WHERE velmora_row() ORDER BY " + rowid);
    dest.Commit();
    context.Counts.Stored += stored;
    const std::int64_t read = context.Counts.Read - readBefore;
    // The rows a repeated key left out: those after the first of their key.
    if (read > stored) {
        auto left = dest.Prepare(u"SELECT " + rowid + u", " + copy.KeyExpression + u" FROM " + source + u" WHERE "
                                 + rowid + u" NOT IN (SELECT min(" + rowid + u") FROM " + source + u" GROUP BY "
                                 + copy.KeyExpression + u") ORDER BY " + rowid);
        std::string key;
        while (left->NextRow()) {
            const std::int64_t position = left->ColumnInteger(0);
            key.clear();
            for (int column = 1; column < left->ColumnCount(); ++column)
                key.append(column > 1 ? " / " : "").append(left->ColumnUtf8(column));
            context.Skip(copy.Table, false, position, u"duplicate key", key);
        }
    }
}
}

std::u16string RowidName(TSQLite3Database &database, std::u16string_view schema, std::u16string_view table)
{
    // SQLite's names for the rowid, in the order they are tried.
    static constexpr std::u16string_view names[] = {u"rowid", u"_rowid_", u"oid"};
    try {
        // The table's kind as SQLite matches its name: letter case aside.
        auto form = database.Prepare(u"SELECT type, wr FROM pragma_table_list(?1) WHERE schema = ?2");
        form->BindText(1, table);
        form->BindText(2, schema);
        if (!form->NextRow() || form->ColumnUtf8(0) != "table" || form->ColumnUtf8(1) != "0")
            return {};
        form.reset();
        // Every column, generated ones included, takes the name it has from the
        // rowid, its letter case aside (A to Z only, as SQLite matches names).
        bool taken[std::size(names)] = {};
        auto columns = database.Prepare(u"SELECT name FROM pragma_table_xinfo(?1, ?2)");
        columns->BindText(1, table);
        columns->BindText(2, schema);
        while (columns->NextRow()) {
            const std::u16string column = columns->ColumnText(0);
            for (std::size_t i = 0; i < std::size(names); ++i)
                taken[i] = taken[i] || SameTextIgnoringCase(std::u16string_view(column), names[i]);
        }
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (!taken[i])
                return std::u16string(names[i]);
    } catch (const EError &) {
        // The table's query raises what is wrong with the database.
    }
    return {};
}

bool KeysInOrder(TSQLite3Database &database, std::u16string_view schema, std::u16string_view table,
                 std::u16string_view keyExpressions)
{
    // The first rows, then runs of rows starting at each eighth of the rowids.
    constexpr int FirstRows = 512;
    constexpr int Runs = 8;
    constexpr int RunRows = 64;
    try {
        const std::u16string rowid = RowidName(database, schema, table);
        if (rowid.empty())
            return false;
        const std::u16string source = std::u16string(schema) + u".\"" + std::u16string(table) + u"\"";
        auto last = database.Prepare(u"SELECT max(" + rowid + u") FROM " + source);
        const std::int64_t lastRowid = last->NextRow() ? last->ColumnInteger(0) : 0;
        last.reset();
        // Each run after the rows read before it, its rowid the last column.
        auto run = database.Prepare(u"SELECT " + std::u16string(keyExpressions) + u", " + rowid + u" FROM " + source
                                    + u" WHERE " + rowid + u" > CAST(?1 AS INTEGER) ORDER BY " + rowid
                                    + u" LIMIT CAST(?2 AS INTEGER)");
        std::vector<std::string> previous;
        std::vector<std::string> key;
        std::int64_t readUpTo = std::numeric_limits<std::int64_t>::min();
        for (int i = 0; i < Runs; ++i) {
            run->BindUtf8(1, std::to_string(i == 0 ? readUpTo : std::max(readUpTo, lastRowid / Runs * i)));
            run->BindUtf8(2, std::to_string(i == 0 ? FirstRows : RunRows));
            while (run->NextRow()) {
                const int keys = run->ColumnCount() - 1;
                key.clear();
                for (int column = 0; column < keys; ++column)
                    key.emplace_back(run->ColumnUtf8(column));
                if (key < previous)
                    return false;
                previous.swap(key);
                readUpTo = run->ColumnInteger(keys);
            }
            run->StepAndReset();
        }
        return true;
    } catch (const EError &) {
        return false;
    }
}

std::int64_t CountRows(TSQLite3Database &source, std::initializer_list<std::u16string_view> tables)
{
    std::int64_t rows = 0;
    for (const std::u16string_view table : tables) {
        try {
            auto counter = source.Prepare(u"SELECT count(*) FROM " + std::u16string(table));
            rows += counter->NextRow() ? counter->ColumnInteger(0) : 0;
        } catch (const EError &) {
            // The copy of that table raises the error that tells what is wrong.
        }
    }
    return rows;
}

std::u16string StoredText(std::u16string_view column)
{
    std::u16string quoted = u"\"";
    for (const char16_t c : column)
        quoted += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
    return u"CAST(ifnull(" + quoted + u"\", '') AS TEXT)";
}

void AllowCopiesInsideSQLite(bool allow) { CopiesInside = allow; }
bool CopiesInsideSQLiteAllowed() { return CopiesInside; }

bool CopyTableOnTwoThreads(TSQLite3Database &source, TSQLite3Database &dest, std::u16string_view table,
                           std::u16string_view querySql, std::u16string_view insertSql, TImportContext &context,
                           std::vector<int> keyColumns, const TRowValues &rowValues)
{
    // As CopyTable: the query as it is first, so that what is wrong with it is
    // raised in its own words, then in rowid order with the rowid added.
    std::unique_ptr<TSQLite3Statement> query = source.Prepare(querySql);
    const std::u16string ordered = InRowidOrder(querySql, RowidName(source, u"main", table));
    if (ordered.empty())
        return false;
    query = source.Prepare(ordered);
    const int columns = query->ColumnCount() - 1;
    CopyRecords(dest, insertSql, context, {std::u16string(table), false}, [&](TRecordSink &sink) {
        std::vector<std::string_view> values;
        std::string buffer;
        std::string key;
        for (;;) {
            ThrowIfStopRequested();
            if (!query->NextRow())
                break;
            const std::int64_t rowid = query->ColumnInteger(columns);
            key.clear();
            for (std::size_t i = 0; i < keyColumns.size(); ++i)
                key.append(i ? " / " : "").append(query->ColumnUtf8(keyColumns[i]));
            values.clear();
            rowValues(*query, values, buffer);
            sink.Store(rowid, key, values);
            context.Advance(context.Counts.Read);
        }
    });
    return true;
}

TAttachedSource::TAttachedSource(TSQLite3Database &dest, TSourceDatabase &source) : FDest(dest)
{
    // A source whose encoding cannot even be read is attached all the same:
    // attaching says what is wrong with it, as the row by row reading would.
    std::u16string encoding = u"UTF-8";
    try {
        encoding = source.Database().TextEncoding();
    } catch (const EError &) {
    }
    FAttached = CopiesInside && encoding == u"UTF-8" && FDest.AttachReadOnly(source.ReadPath(), u"v6");
}

TAttachedSource::~TAttachedSource()
{
    if (!FAttached)
        return;
    try {
        // A copy that failed or was stopped left its transaction open, which
        // would keep the file attached (and, on Windows, undeletable) until the
        // destination closes: nothing of it is kept anyway.
        if (FDest.InTransaction())
            FDest.Rollback();
        FDest.Detach(u"v6");
    } catch (const EError &) {
        // Closing the connection lets the file go all the same.
    }
}

bool HasRowids(TSQLite3Database &dest, std::u16string_view table) { return !RowidName(dest, u"v6", table).empty(); }

void CopyTableInside(TSQLite3Database &dest, const TInsideCopy &copy, TImportContext &context)
{
    const std::u16string rowid = RowidName(dest, u"v6", copy.Table);
    if (rowid.empty())
        throw EError(u"The version 6 table " + copy.Table + u" has no rowids to copy it by inside SQLite.");
    CopyInside(dest, copy, rowid, context);
}

void CopyTableEitherWay(TSQLite3Database &source, TSQLite3Database &dest, const TAttachedSource &attached,
                        std::u16string_view table, std::u16string_view querySql, std::u16string_view insertSql,
                        const TInsideCopy &inside, TImportContext &context, const TBindRow &bindRow)
{
    source.Prepare(querySql);
    // An ordinary table, with a usable rowid, goes inside SQLite: the fast way,
    // for the tables that make up nearly all of the data. The other forms (a
    // view, WITHOUT ROWID, columns in the rowid's place) go row by row.
    const std::u16string rowid = attached.Attached() ? RowidName(dest, u"v6", table) : std::u16string();
    if (!rowid.empty())
        CopyInside(dest, inside, rowid, context);
    else
        CopyTable(source, dest, table, querySql, insertSql, context, bindRow);
}

void CopyTable(TSQLite3Database &source, TSQLite3Database &dest, std::u16string_view table,
               std::u16string_view querySql, std::u16string_view insertSql, TImportContext &context,
               const TBindRow &bindRow)
{
    // The rowid says where a row that is left out stood, and the rows are read in
    // its order, the order they were stored in, whatever indexes the table has
    // (so the first stored row of a repeated key is the one kept, as inside
    // SQLite). A table without a usable one is read by the query as it is, in
    // the order it gives, each row at position 0. The query is prepared as it
    // is first, so that what is wrong with it is raised in its own words.
    std::unique_ptr<TSQLite3Statement> query = source.Prepare(querySql);
    const std::u16string ordered = InRowidOrder(querySql, RowidName(source, u"main", table));
    const bool withRowid = !ordered.empty();
    if (withRowid)
        query = source.Prepare(ordered);
    auto insert = dest.Prepare(insertSql);
    dest.BeginTransaction();
    TSourceRow row;
    row.Columns = query->ColumnCount() - (withRowid ? 1 : 0);
    while (NextRow(*query, context)) {
        row.Rowid = withRowid ? query->ColumnInteger(row.Columns) : 0;
        row.Key.reset();
        if (!bindRow(*query, *insert, row)) {
            context.Skip(table, false, row.Rowid, row.SkipReason, row.SkipDetail);
        } else if (insert->StoreRow()) {
            ++context.Counts.Stored;
        } else {
            std::string key(row.Key.value_or(""));
            for (std::size_t i = 0; !row.Key && i < row.KeyColumns.size(); ++i)
                key.append(i ? " / " : "").append(query->ColumnUtf8(row.KeyColumns[i]));
            context.Skip(table, false, row.Rowid, u"duplicate key", key);
        }
        context.Advance(context.Counts.Read);
    }
    dest.Commit();
    query.reset();
    insert.reset();
}
