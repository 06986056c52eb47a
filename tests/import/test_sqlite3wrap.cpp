/*
 * Runs the SQLite wrapper on files in a temporary folder and checks its error texts, how text and
 * NULL cross it, and what closing or reopening does to transactions and statements. Expected
 * failures run in a lambda, and MessageOf turns the thrown error into a string to compare. What
 * reached the disk is read back by path with QueryRows, apart from the connection being tested.
 * The slots share one folder, so each uses file names of its own.
 */
#include "SQLite3Wrap.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>
#include <functional>

namespace {
// The fallback text makes a missing error fail the comparison. Exceptions of other types pass
// through and fail the test.
QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ESQLite3Error &error) {
        return error.Message();
    }
    return QStringLiteral("<no error>");
}
}

class TestSQLite3Wrap : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const char *name) const { return FDir.filePath(QLatin1String(name)); }

private slots:
    void errorsOfTheLayer()
    {
        TSQLite3Database unconnected;
        QCOMPARE(MessageOf([&] { unconnected.Execute(QStringLiteral("SELECT 1")); }),
                 QStringLiteral("SQLite3 error: database is not connected."));
        QCOMPARE(MessageOf([&] { unconnected.Prepare(QStringLiteral("SELECT 1")); }),
                 QStringLiteral("SQLite3 error: database is not connected."));

        TSQLite3Database db;
        db.Open(Path("layer.db"));
        QCOMPARE(MessageOf([&] { db.Commit(); }), QStringLiteral("No transaction is open"));
        QCOMPARE(MessageOf([&] { db.Rollback(); }), QStringLiteral("No transaction is open"));
        db.BeginTransaction();
        // The refused second call must leave the first transaction open, because the Commit below
        // runs outside MessageOf and would fail the test if it threw.
        QCOMPARE(MessageOf([&] { db.BeginTransaction(); }), QStringLiteral("Transaction is already opened."));
        db.Commit();
        // The words after the prefix are SQLite's own, so this also shows that its message is
        // passed on.
        QCOMPARE(MessageOf([&] { db.Prepare(QStringLiteral("SELECT * FROM Missing")); }),
                 QStringLiteral("SQLite3 error: no such table: Missing"));
        QCOMPARE(MessageOf([&] { db.Execute(QStringLiteral("NOT SQL")); }),
                 QStringLiteral("SQLite3 error: near \"NOT\": syntax error"));
        // SQLite creates a missing file but not a missing folder, so only the absent folders make
        // this open fail.
        QCOMPARE(MessageOf([&] { TSQLite3Database other; other.Open(Path("no/such/folder/x.db")); }),
                 QStringLiteral("SQLite3 error: unable to open database file"));
    }

    void fileThatIsNotADatabaseFailsAtFirstRead()
    {
        // Twenty times 61 bytes give 1220, well beyond SQLite's 100-byte header, so the first read
        // meets a full header with the wrong signature.
        WriteAll(Path("text.db"), QByteArray("this is not a database, but a plain text file of some length\n")
                                      .repeated(20));
        TSQLite3Database db;
        db.Open(Path("text.db")); // opening does not look at the content
        QCOMPARE(MessageOf([&] { db.Prepare(QStringLiteral("SELECT * FROM Language")); }),
                 QStringLiteral("SQLite3 error: file is not a database"));
    }

    void textCrossesAsUtf8WithNullAsEmptyText()
    {
        const QString path = Path("values.db");
        TSQLite3Database db;
        db.Open(path);
        db.Execute(QStringLiteral("CREATE TABLE T (A, B, C)"));
        auto insert = db.Prepare(QStringLiteral("INSERT INTO T (A, B, C) VALUES (?, ?, ?)"));
        // A null QString and a null view must both arrive as empty text and not as SQL NULL, which
        // typeof shows below.
        insert->BindText(1, QString());
        insert->BindText(2, QString::fromUtf16(u"K\u00f6ln \U0001F0A1"));
        insert->BindUtf8(3, QByteArrayView());
        // 101 is SQLite's code for a finished statement and 100 its code for a row that is ready.
        QCOMPARE(insert->StepAndReset(), 101);
        // The bindings stay after a reset.
        QCOMPARE(insert->StepAndReset(), 101);
        // Parameters count from 1 and the statement has three, so 4 is the first index out of
        // range. Result columns, used further down, count from 0.
        QCOMPARE(MessageOf([&] { insert->BindText(4, QStringLiteral("x")); }),
                 QStringLiteral("SQLite3 error: column index out of range"));
        insert.reset();
        QCOMPARE(QueryRows(path, QStringLiteral("SELECT typeof(A), B, typeof(C) FROM T")),
                 QStringList({QString::fromUtf16(u"text|K\u00f6ln \U0001F0A1|text"),
                              QString::fromUtf16(u"text|K\u00f6ln \U0001F0A1|text")}));

        // One column for each storage class: ColumnText has to give text for all of them, and the
        // blob's bytes 41 and 42 read as "AB".
        auto query = db.Prepare(QStringLiteral("SELECT NULL AS Empty, 5, 1.5, x'4142', 'caf\u00e9'"));
        QCOMPARE(query->ColumnCount(), 5);
        QCOMPARE(query->ColumnName(0), QStringLiteral("Empty"));
        QCOMPARE(query->Step(), 100);
        QCOMPARE(query->ColumnText(0), QString());
        QCOMPARE(query->ColumnText(1), QStringLiteral("5"));
        QCOMPARE(query->ColumnText(2), QStringLiteral("1.5"));
        QCOMPARE(query->ColumnText(3), QStringLiteral("AB"));
        QCOMPARE(query->ColumnText(4), QString::fromUtf16(u"caf\u00e9"));
        QCOMPARE(query->Step(), 101);
    }

    void closeRollsBackAndReleasesStatements()
    {
        const QString path = Path("close.db");
        ExecSql(path, QStringLiteral("CREATE TABLE T (A TEXT)"));
        auto db = std::make_unique<TSQLite3Database>();
        db->Open(path);
        auto insert = db->Prepare(QStringLiteral("INSERT INTO T VALUES ('kept?')"));
        auto query = db->Prepare(QStringLiteral("SELECT A FROM T"));
        db->BeginTransaction();
        // The row is written inside the open transaction, so the count of 0 below can only come
        // from a rollback.
        QCOMPARE(insert->StepAndReset(), 101);
        db.reset(); // releases the statements and rolls the transaction back
        QCOMPARE(QueryRows(path, QStringLiteral("SELECT count(*) FROM T")), QStringList{QStringLiteral("0")});
        // Statements outliving their database are inert.
        QVERIFY(query->Step() != 100);
        QCOMPARE(MessageOf([&] { query->ColumnText(0); }), QStringLiteral("SQLite3 error: database is not connected."));
    }

    void openClosesThePreviousConnection()
    {
        ExecSql(Path("one.db"), QStringLiteral("CREATE TABLE One (A)"));
        ExecSql(Path("two.db"), QStringLiteral("CREATE TABLE Two (A)"));
        TSQLite3Database db;
        db.Open(Path("one.db"));
        db.BeginTransaction();
        db.Execute(QStringLiteral("INSERT INTO One VALUES (1)"));
        db.Open(Path("two.db"));
        // The transaction state has to go with the old connection, or the next BeginTransaction
        // would be refused.
        QVERIFY(!db.InTransaction());
        // Only two.db has this table, so a Prepare that doesn't throw proves that the connection
        // was switched.
        db.Prepare(QStringLiteral("SELECT A FROM Two"));
        QCOMPARE(QueryRows(Path("one.db"), QStringLiteral("SELECT count(*) FROM One")),
                 QStringList{QStringLiteral("0")});
    }
};

QTEST_GUILESS_MAIN(TestSQLite3Wrap)
#include "test_sqlite3wrap.moc"
