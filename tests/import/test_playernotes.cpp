/*
 * Runs ImportPlayerNotes on PlayerNotes.db sources built from SQL and checks the PlayerData.db it
 * produces, whose name differs from the source's. Most slots go through the Import helper, which
 * hands the script to RunDatabaseImport and returns an error text, empty on success. They then
 * query the destination for its schema, its copied rows or, after an error, its absence. The
 * fixture holding the folders and the host is shared by the helpers and replaced before each test,
 * so paths are valid only once init has run.
 */
#include "Imports.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

namespace {
const QString Schema = QStringLiteral("CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, Note TEXT);");
}

class TestPlayerNotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TImportFixture> FFixture;

    QString SourcePath() const { return FFixture->Folders.Source + QStringLiteral("/PlayerNotes.db"); }
    QString DestPath() const { return FFixture->Folders.Dest + QStringLiteral("/PlayerData.db"); }

    // The result goes back to the caller as text because QCOMPARE leaves its function with a plain
    // return on failure and so belongs in the void test slots.
    QString Import(const QString &sourceSql)
    {
        return RunDatabaseImport(ImportPlayerNotes, FFixture->Folders, FFixture->Host, SourcePath(), sourceSql);
    }

private slots:
    // Qt Test calls init before every test function and again before every data row. Each row
    // therefore starts with new folders and a host without recorded boxes.
    void init()
    {
        FFixture = std::make_unique<TImportFixture>();
    }

    void emptySourceGivesTheEmptyTablesAndIndex()
    {
        QCOMPARE(Import(Schema), QString());
        QVERIFY(FFixture->Host.Boxes.isEmpty());
        // The filter on sql leaves out the indexes SQLite creates by itself for primary keys,
        // whose sql is NULL. The extra parentheses around the expected list keep the preprocessor
        // from splitting the macro argument at its commas.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                      "WHERE sql IS NOT NULL ORDER BY rowid")),
                 (QStringList{
                     QStringLiteral("table|Meta|CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value TEXT)"),
                     QStringLiteral("table|Notes|CREATE TABLE Notes (Author TEXT, Subject TEXT, Color TEXT, Chat TEXT, "
                                    "Note TEXT, PRIMARY KEY (Author, Subject))"),
                     QStringLiteral("table|Settings|CREATE TABLE Settings (Player TEXT PRIMARY KEY, Value TEXT)"),
                     QStringLiteral("table|Transactions|CREATE TABLE Transactions (Date TEXT, Player TEXT, "
                                    "Currency TEXT, Change TEXT, Balance TEXT, Source TEXT)"),
                     QStringLiteral("index|Date_Player|CREATE INDEX Date_Player ON Transactions (Date, Player)")}));
        // Counts cannot be negative, so a sum of 0 proves that all three tables are empty.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT (SELECT count(*) FROM Notes) + (SELECT count(*) FROM "
                                                      "Settings) + (SELECT count(*) FROM Transactions)")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT Name, Value FROM Meta")),
                 QStringList{QStringLiteral("Version|7.00")});
    }

    void notesAreCopiedWithTheTextEncoded_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("expected");
        // Each byte of the note is XORed with its position, counted from 0, before the Base64
        // step. 'Hi' is 48 69; 48 xor 0 stays 48 and 69 xor 1 becomes 68, which gives SGg= where
        // plain Base64 would give SGk=.
        QTest::newRow("the note is scrambled and in Base64; the rest as read")
            << QStringLiteral("INSERT INTO Notes VALUES ('Ann', 'Bob', ' 0xFF0000 ', ' \tyes', 'Hi');")
            << QStringList{QStringLiteral("'Ann'|'Bob'|' 0xFF0000 '|' \tyes'|'SGg='")};
        QTest::newRow("characters outside ASCII are scrambled in UTF-8")
            << QString::fromUtf16(u"INSERT INTO Notes VALUES ('Ann', 'Cy', '', '', 'Gr\u00fc\u00dfe, \u65e5\u672c');")
            << QStringList{QStringLiteral("'Ann'|'Cy'|''|''|'R3PBv8eaYyso752u6pGi'")};
        QTest::newRow("NULL and empty values become empty text, numbers their text form")
            << QStringLiteral("INSERT INTO Notes VALUES (NULL, NULL, NULL, NULL, NULL), ('A', 'B', 255, 1, '');")
            << QStringList{QStringLiteral("''|''|''|''|''"), QStringLiteral("'A'|'B'|'255'|'1'|''")};
        // 57 bytes make 19 groups of three and so 76 Base64 characters, a full line that gets its
        // CR LF even with nothing after it. The 58th byte is 6E at position 57 (hex 39); the XOR
        // gives 57 hex, encoded as Vw==, and this shorter line has no break.
        QTest::newRow("57 bytes end with a line break, 58 go on to a second line")
            << QStringLiteral("INSERT INTO Notes VALUES ('A', '57', '', '', '%1'), ('A', '58', '', '', '%2');")
                   .arg(QString(57, u'n'), QString(58, u'n'))
            << QStringList{QStringLiteral("'A'|'57'|''|''|'bm9sbWpraGlmZ2RlYmNgYX5/fH16e3h5dnd0dXJzcHFOT0xNSktISUZHRE"
                                          "VCQ0BBXl9cXVpbWFlW\r\n'"),
                           QStringLiteral("'A'|'58'|''|''|'bm9sbWpraGlmZ2RlYmNgYX5/fH16e3h5dnd0dXJzcHFOT0xNSktISUZHRE"
                                          "VCQ0BBXl9cXVpbWFlW\r\nVw=='")};
        // The key is the pair of author and subject, so 'Ann' with 'Cy' is no duplicate. The
        // second row is dropped whole, and its 'c2' does not replace 'c1'.
        QTest::newRow("a repeated author and subject: the first row stays, case counts")
            << QStringLiteral("INSERT INTO Notes VALUES ('Ann', 'Bob', 'c1', '', 'Hi'), ('Ann', 'Bob', 'c2', '', ''),"
                              "('ann', 'Bob', 'c3', '', ''), ('Ann', 'Cy', 'c4', '', '');")
            << QStringList{QStringLiteral("'Ann'|'Bob'|'c1'|''|'SGg='"), QStringLiteral("'ann'|'Bob'|'c3'|''|''"),
                           QStringLiteral("'Ann'|'Cy'|'c4'|''|''")};
    }
    void notesAreCopiedWithTheTextEncoded()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(Import(Schema + rows), QString());
        // quote() puts texts in quotes but prints NULL and numbers bare, so a value of the wrong
        // type cannot match.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT quote(Author), quote(Subject), quote(Color), "
                                                      "quote(Chat), quote(Note) FROM Notes ORDER BY rowid")),
                 expected);
    }

    // The source columns are in a different order and have extra ones around them. The note bytes
    // 41 C3 28 FF turn into 41 C2 2A FC, or QcIq/A==, which holds only if the XOR works on the
    // stored bytes without decoding them first.
    void columnsAreReadByNameAndInvalidUtf8ArrivesUnchanged()
    {
        QCOMPARE(Import(QStringLiteral("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Note, Chat, Color, Subject, "
                                       "Author, Extra);"
                                       "INSERT INTO Notes VALUES (7, CAST(x'41C328FF' AS TEXT), CAST(x'FE' AS TEXT), "
                                       "'red', CAST(x'E697' AS TEXT), 'Ann', 'dropped');")),
                 QString());
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT Author, hex(Subject), Color, hex(Chat), Note, "
                                                      "typeof(Subject) FROM Notes")),
                 QStringList{QStringLiteral("Ann|E697|red|FE|QcIq/A==|text")});
    }

    // The empty folder listing matters as much as the message: a failed run must not leave a
    // partly built database behind.
    void sourceWithoutTheNoteColumnEndsTheRun()
    {
        QCOMPARE(Import(QStringLiteral("CREATE TABLE Notes (Author, Subject, Color, Chat);")),
                 QStringLiteral("SQLite3 error: no such column: Note"));
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }

    // Calls the import directly to see its false result. The first call finds no source; the
    // script then creates one, so that the second call gets as far as the existing destination.
    // Both calls share one host, whose boxes pile up in call order, and the table Kept proves that
    // the existing file was not replaced.
    void frameMessages()
    {
        QVERIFY(!ImportPlayerNotes(FFixture->Folders, FFixture->Host));
        ExecSql(SourcePath(), Schema);
        ExecSql(DestPath(), QStringLiteral("CREATE TABLE Kept (x);"));
        QVERIFY(!ImportPlayerNotes(FFixture->Folders, FFixture->Host));
        QCOMPARE(FFixture->Host.BoxLines(),
                 (QStringList{QStringLiteral("Error: Cannot find version 6 player notes database file:\r") + SourcePath(),
                              QStringLiteral("Warning: WARNING: PlayerData.db database file already exists in "
                                             "destination folder. Do you want to overwrite it?")}));
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT name FROM sqlite_master")),
                 QStringList{QStringLiteral("Kept")});
    }
};

QTEST_GUILESS_MAIN(TestPlayerNotes)
#include "test_playernotes.moc"
