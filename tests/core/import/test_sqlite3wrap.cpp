// The database layer: its own errors, text across the layer, and what closing
// and reopening a connection do to its transaction and statements.
#include "TestSupport.h"

#include "import/SQLite3Wrap.h"

#include <memory>

namespace {
// The message of the database error the call raises, or "<no error>".
std::string SQLiteErrorOf(const std::function<void()> &call)
{
    // Only ESQLite3Error is turned into text. An exception of another type passes through the
    // helper and fails the test case that called it.
    try {
        call();
    } catch (const ESQLite3Error &error) {
        return U8(error.Message());
    }
    // The marker equals none of the expected messages, so a call that succeeds by mistake fails
    // the comparison. Where just the fact of an error matters, the tests check that the result
    // differs from this marker.
    return "<no error>";
}
}

TEST_CASE("errors of the layer")
{
    TTempFolder dir;
    TSQLite3Database unconnected;
    CHECK(SQLiteErrorOf([&] { unconnected.Execute(u"SELECT 1"); }) == "SQLite3 error: database is not connected.");
    CHECK(SQLiteErrorOf([&] { unconnected.Prepare(u"SELECT 1"); }) == "SQLite3 error: database is not connected.");

    TSQLite3Database db;
    db.Open(dir.Path("layer.db"));
    // Opening starts no transaction, so both ways of ending one are refused here. The
    // BeginTransaction below then makes a second begin an error until Commit, so these checks
    // depend on their order.
    CHECK(SQLiteErrorOf([&] { db.Commit(); }) == "No transaction is open");
    CHECK(SQLiteErrorOf([&] { db.Rollback(); }) == "No transaction is open");
    db.BeginTransaction();
    CHECK(SQLiteErrorOf([&] { db.BeginTransaction(); }) == "Transaction is already opened.");
    db.Commit();
    // SQLite compiles a statement when it is prepared, so an unknown table is reported here,
    // before a step is taken.
    CHECK(SQLiteErrorOf([&] { db.Prepare(u"SELECT * FROM Missing"); }) == "SQLite3 error: no such table: Missing");
    CHECK(SQLiteErrorOf([&] { db.Execute(u"NOT SQL"); }) == "SQLite3 error: near \"NOT\": syntax error");
    // SQLite can create a missing database file but not the folders above it, which makes this
    // path fail even for a connection that may write.
    CHECK(SQLiteErrorOf([&] {
              TSQLite3Database other;
              other.Open(dir.Path("no/such/folder/x.db"));
          })
          == "SQLite3 error: unable to open database file");
}

TEST_CASE("a read-only connection never creates nor writes a file")
{
    TTempFolder dir;
    TSQLite3Database missing;
    CHECK(SQLiteErrorOf([&] { missing.OpenReadOnly(dir.Path("missing.db")); })
          == "SQLite3 error: unable to open database file");
    // The failed open must leave no empty file behind, as an open that may create files would.
    CHECK(!Exists(dir.Path("missing.db")));

    const std::u16string path = dir.Path("kept.db");
    ExecSql(path, "CREATE TABLE T (A); INSERT INTO T VALUES ('a');");
    // The bytes are taken after the setup has written its row and before the connection opens, so
    // the comparison at the end covers everything done through the read-only connection, the
    // refused INSERT included.
    const std::string before = ReadAll(path);
    TSQLite3Database db;
    db.OpenReadOnly(path);
    // The program never writes through it; a write is refused all the same.
    CHECK(SQLiteErrorOf([&] { db.Execute(u"INSERT INTO T VALUES ('b')"); }) != "<no error>");
    auto query = db.Prepare(u"SELECT A FROM T");
    CHECK(query->NextRow());
    CHECK(U8(query->ColumnText(0)) == "a");
    CHECK(!query->NextRow());
    query.reset();
    db.Close();
    CHECK(ReadAll(path) == before);
    // The whole listing is compared, so a journal or other side file left next to the database
    // would fail the test too.
    CHECK(FolderEntries(dir.Path()) == std::vector<std::string>{"kept.db"});
}

TEST_CASE("a file that is not a database fails at the first read")
{
    TTempFolder dir;
    std::string text;
    // Twenty lines of 61 bytes make 1,220 bytes, well over the 100 bytes of an SQLite header. The
    // file is thus refused for its content and not for being short.
    for (int i = 0; i < 20; ++i)
        text += "this is not a database, but a plain text file of some length\n";
    WriteAll(dir.Path("text.db"), text);
    TSQLite3Database db;
    db.Open(dir.Path("text.db")); // opening does not look at the content
    // Compiling the SELECT needs the schema, which makes SQLite read the file's header for the
    // first time.
    CHECK(SQLiteErrorOf([&] { db.Prepare(u"SELECT * FROM Language"); }) == "SQLite3 error: file is not a database");
}

TEST_CASE("text crosses as UTF-8, the empty text and NULL as the empty text")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("values.db");
    TSQLite3Database db;
    db.Open(path);
    db.Execute(u"CREATE TABLE T (A, B, C)");
    auto insert = db.Prepare(u"INSERT INTO T (A, B, C) VALUES (?, ?, ?)");
    // Parameters are numbered from 1, while the columns read further down are numbered from 0.
    insert->BindText(1, u"");
    insert->BindText(2, u"K\u00f6ln \U0001F0A1");
    // A default string_view has a null data pointer, which SQLite's own text binding would store
    // as NULL. The typeof(C) check below requires empty text instead.
    insert->BindUtf8(3, std::string_view());
    // 101 is SQLITE_DONE, the result of a statement that has finished; 100, used further down, is
    // SQLITE_ROW.
    CHECK(insert->StepAndReset() == 101);
    // The bindings stay after a reset.
    CHECK(insert->StepAndReset() == 101);
    // The statement has three placeholders, so index 4 is the first one out of range.
    CHECK(SQLiteErrorOf([&] { insert->BindText(4, u"x"); }) == "SQLite3 error: column index out of range");
    insert.reset();
    // Two equal rows prove that the second step reused all three values without binding them
    // again.
    CHECK(QueryRows(path, "SELECT typeof(A), B, typeof(C) FROM T")
          == std::vector<std::string>{"text|K\xC3\xB6ln \xF0\x9F\x82\xA1|text", "text|K\xC3\xB6ln \xF0\x9F\x82\xA1|text"});

    // One row covers each kind of value: NULL, integer, real, blob, text, and text that is not
    // valid UTF-8. The blob x'4142' is read as the characters "AB", and the lone byte FF in the
    // last column becomes U+FFFD, EF BF BD in UTF-8, once decoded.
    auto query = db.Prepare(u"SELECT NULL AS Empty, 5, 1.5, x'4142', 'caf\u00e9', CAST(x'41FF' AS TEXT)");
    CHECK(query->ColumnCount() == 6);
    CHECK(U8(query->ColumnName(0)) == "Empty");
    CHECK(query->Step() == 100);
    CHECK(U8(query->ColumnText(0)) == "");
    CHECK(U8(query->ColumnText(1)) == "5");
    CHECK(U8(query->ColumnText(2)) == "1.5");
    CHECK(U8(query->ColumnText(3)) == "AB");
    CHECK(U8(query->ColumnText(4)) == "caf\xC3\xA9");
    // The bytes as SQLite holds them, and their decoded form.
    CHECK(query->ColumnUtf8(5) == "A\xFF");
    CHECK(U8(query->ColumnText(5)) == "A\xEF\xBF\xBD");
    CHECK(query->ColumnUtf8(0).empty());
    CHECK(query->Step() == 101);
}

TEST_CASE("a failed step is raised, never taken for the end of the rows")
{
    TTempFolder dir;
    TSQLite3Database db;
    db.Open(dir.Path("steps.db"));
    // K can be refused in two ways, as a duplicate key or by the CHECK on 'checked'. StoreRow
    // reports both by returning false, and other failures by raising.
    db.Execute(u"CREATE TABLE T (K TEXT PRIMARY KEY CHECK (K <> 'checked'), N NOT NULL)");
    auto insert = db.Prepare(u"INSERT INTO T (K, N) VALUES (?, 1)");
    insert->BindText(1, u"a");
    CHECK(insert->StoreRow());
    // Constraints refuse the row; the statement can run again afterwards.
    CHECK(!insert->StoreRow());
    insert->BindText(1, u"checked");
    CHECK(!insert->StoreRow());
    insert->BindText(1, u"b");
    CHECK(insert->StoreRow());

    // The lowest 64-bit integer has no positive counterpart, so abs() fails when the statement
    // runs, not when it is prepared. That gives an error which appears only at the step.
    auto overflow = db.Prepare(u"SELECT abs(-9223372036854775808)");
    CHECK(SQLiteErrorOf([&] { overflow->NextRow(); }) == "SQLite3 error: integer overflow");
    CHECK(U8(overflow->ErrorMessage()) == "SQLite3 error: integer overflow");
    // The same overflow inside an INSERT is no constraint failure, so StoreRow must raise it and
    // not return false as it does for a refused row.
    auto failingInsert = db.Prepare(u"INSERT INTO T (K, N) VALUES ('c', abs(-9223372036854775808))");
    CHECK(SQLiteErrorOf([&] { failingInsert->StoreRow(); }) == "SQLite3 error: integer overflow");
    CHECK(QueryRows(dir.Path("steps.db"), "SELECT K FROM T ORDER BY rowid") == std::vector<std::string>{"a", "b"});
}

TEST_CASE("closing rolls back and releases the statements")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("close.db");
    ExecSql(path, "CREATE TABLE T (A TEXT)");
    // The connection is held by pointer so that it can be destroyed while both statements still
    // exist.
    auto db = std::make_unique<TSQLite3Database>();
    db->Open(path);
    auto insert = db->Prepare(u"INSERT INTO T VALUES ('kept?')");
    auto query = db->Prepare(u"SELECT A FROM T");
    db->BeginTransaction();
    CHECK(insert->StepAndReset() == 101);
    db.reset(); // releases the statements and rolls the transaction back
    // The count is read from the file again after the connection is gone. The INSERT had finished
    // with 101, so only a rollback explains the 0.
    CHECK(QueryRows(path, "SELECT count(*) FROM T") == std::vector<std::string>{"0"});
    // Statements outliving their database are inert.
    CHECK(query->Step() != 100);
    CHECK(SQLiteErrorOf([&] { query->ColumnText(0); }) == "SQLite3 error: database is not connected.");
    CHECK(SQLiteErrorOf([&] { query->NextRow(); }) != "<no error>");
}

TEST_CASE("opening closes the previous connection")
{
    TTempFolder dir;
    ExecSql(dir.Path("one.db"), "CREATE TABLE One (A)");
    ExecSql(dir.Path("two.db"), "CREATE TABLE Two (A)");
    TSQLite3Database db;
    db.Open(dir.Path("one.db"));
    db.BeginTransaction();
    // This row is never committed. Opening the second file has to discard it, which the count of 0
    // in the first file confirms at the end.
    db.Execute(u"INSERT INTO One VALUES (1)");
    db.Open(dir.Path("two.db"));
    CHECK(!db.InTransaction());
    CHECK(db.IsConnected());
    CHECK_NOTHROW(db.Prepare(u"SELECT A FROM Two"));
    CHECK(QueryRows(dir.Path("one.db"), "SELECT count(*) FROM One") == std::vector<std::string>{"0"});
}

// A version-6 database's schema never reaches the program's own functions: a
// view or a trigger that names one is refused, while the program's statements
// call it; nor may a schema change the file behind SQLite's back.
TEST_CASE("a database's schema cannot call the program's functions")
{
    TTempFolder dir;
    const std::u16string path = dir.Path("v6.db");
    // SQLite does not resolve the functions of a view when the view is created, so this setup can
    // name functions that its own connection lacks. They are looked up when a statement uses the
    // view.
    ExecSql(path, "CREATE TABLE T (A); INSERT INTO T VALUES (1);"
                  "CREATE VIEW Counted AS SELECT velmora_row() AS A FROM T;"
                  "CREATE VIEW Encoded AS SELECT velmora_note(A) AS A FROM T;");
    TSQLite3Database db;
    db.Open(dir.Path("dest.db"));
    // Both functions add to this one counter, so a single check shows that neither ran while the
    // views were refused.
    int calls = 0;
    db.CreateCallFunction("velmora_row", [&calls] { ++calls; });
    db.CreateTextFunction("velmora_note", [&calls](std::string_view text, std::string &) {
        ++calls;
        return text;
    });
    // The remaining checks name the schema v6, so the test stops here if it could not be attached.
    REQUIRE(db.AttachReadOnly(path, u"v6"));
    CHECK(SQLiteErrorOf([&] { db.Prepare(u"SELECT A FROM v6.Counted"); })
          == "SQLite3 error: unsafe use of velmora_row()");
    CHECK(SQLiteErrorOf([&] { db.Prepare(u"SELECT A FROM v6.Encoded"); })
          == "SQLite3 error: unsafe use of velmora_note()");
    CHECK(calls == 0);
    // A SELECT changes no rows, hence the 0. T holds one row, so each function runs once and the
    // counter reaches 2.
    CHECK(db.ExecuteChanges(u"SELECT velmora_row(), velmora_note(A) FROM v6.T") == 0);
    CHECK(calls == 2);
    CHECK(SQLiteErrorOf([&] { db.Execute(u"PRAGMA writable_schema = ON; DELETE FROM sqlite_master"); })
          != "<no error>");
}
