// The copy of a version-6 table; see TableCopy.h.
#include "import/TableCopy.h"

#include <atomic>
#include <charconv>

namespace {
// Whether a table may be copied inside SQLite (AllowCopiesInsideSQLite).
std::atomic<bool> CopiesInside{true};

// The query with the rowid of each row added as its last column.
std::u16string WithRowid(std::u16string_view querySql)
{
    const std::size_t from = querySql.find(u" FROM ");
    if (from == querySql.npos)
        return std::u16string(querySql);
    return std::u16string(querySql.substr(0, from)) + u", rowid" + std::u16string(querySql.substr(from));
}
}

std::int64_t CountRows(TSQLite3Database &source, std::initializer_list<std::u16string_view> tables)
{
    std::int64_t rows = 0;
    for (const std::u16string_view table : tables) {
        try {
            auto counter = source.Prepare(u"SELECT count(*) FROM " + std::u16string(table));
            std::int64_t count = 0;
            if (counter->NextRow()) {
                const std::string_view text = counter->ColumnUtf8(0);
                std::from_chars(text.data(), text.data() + text.size(), count);
            }
            rows += count;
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

bool HasRowids(TSQLite3Database &dest, std::u16string_view table)
{
    try {
        dest.Prepare(u"SELECT rowid FROM v6.\"" + std::u16string(table) + u"\" LIMIT 0");
        return true;
    } catch (const EError &) {
        return false;
    }
}

void CopyTableInside(TSQLite3Database &dest, const TInsideCopy &copy, TImportContext &context)
{
    const std::u16string source = u"v6.\"" + copy.Table + u"\"";
    // velmora_row() sees every row the SELECT reads: it counts it, tells the
    // progress and stops the statement when the run is asked to stop.
    dest.CreateCallFunction("velmora_row", [&context] {
        ThrowIfStopRequested();
        context.Advance(++context.Counts.Read);
    });
    const std::int64_t readBefore = context.Counts.Read;
    UseCopyPageCache(dest);
    dest.BeginTransaction();
    // In the order the rows were stored, whatever indexes the table has: the
    // first stored row of a repeated key is the one kept, as below.
    const std::int64_t stored = dest.ExecuteChanges(copy.Insert + u" SELECT " + copy.SelectList + u" FROM " + source
                                                    + u" WHERE velmora_row() ORDER BY rowid");
    dest.Commit();
    context.Counts.Stored += stored;
    const std::int64_t read = context.Counts.Read - readBefore;
    // The rows a repeated key left out: those after the first of their key.
    if (read > stored) {
        auto left = dest.Prepare(u"SELECT rowid, " + copy.KeyExpression + u" FROM " + source
                                 + u" WHERE rowid NOT IN (SELECT min(rowid) FROM " + source + u" GROUP BY "
                                 + copy.KeyExpression + u") ORDER BY rowid");
        std::string key;
        while (left->NextRow()) {
            std::int64_t rowid = 0;
            const std::string_view text = left->ColumnUtf8(0);
            std::from_chars(text.data(), text.data() + text.size(), rowid);
            key.clear();
            for (int column = 1; column < left->ColumnCount(); ++column)
                key.append(column > 1 ? " / " : "").append(left->ColumnUtf8(column));
            context.Skip(copy.Table, false, rowid, u"duplicate key", key);
        }
    }
}

void CopyTableEitherWay(TSQLite3Database &source, TSQLite3Database &dest, const TAttachedSource &attached,
                        std::u16string_view table, std::u16string_view querySql, std::u16string_view insertSql,
                        const TInsideCopy &inside, TImportContext &context, const TBindRow &bindRow)
{
    source.Prepare(querySql);
    if (attached.Attached() && HasRowids(dest, table))
        CopyTableInside(dest, inside, context);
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
    // SQLite). A table without one is read by the query as it is.
    std::unique_ptr<TSQLite3Statement> query;
    bool withRowid = true;
    try {
        query = source.Prepare(WithRowid(querySql) + u" ORDER BY rowid");
    } catch (const EError &) {
        withRowid = false;
        query = source.Prepare(querySql);
    }
    auto insert = dest.Prepare(insertSql);
    UseCopyPageCache(dest);
    dest.BeginTransaction();
    TSourceRow row;
    row.Columns = query->ColumnCount() - (withRowid ? 1 : 0);
    while (NextRow(*query, context)) {
        row.Rowid = 0;
        if (withRowid) {
            const std::string_view rowid = query->ColumnUtf8(row.Columns);
            std::from_chars(rowid.data(), rowid.data() + rowid.size(), row.Rowid);
        }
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
