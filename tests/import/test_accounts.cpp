/*
 * Runs the accounts import on small SQLite sources built from SQL text, then reads the version-7
 * Accounts.db back with queries. Every test starts with a new fixture, which holds the source and
 * destination folders and a host that records message boxes and gives prepared answers. Import
 * builds the source and runs the import in one step; its result is empty after a good run and the
 * error message otherwise. The checks then compare rows, table definitions and folder listings, so
 * that a failed run is also held to what it leaves on disk.
 */
#include "Imports.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

namespace {
// The import needs House and Admin even when a case is only about Players: without Admin it ends
// with "no such table". The text ends with a semicolon so that more SQL can be appended directly.
const QString PairTables = QStringLiteral("CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT);"
                                          "CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT);");

// The version-7 columns that the Players cases look at, each shown by quote():
// 'text' or NULL.
const QString PlayerQuery = QStringLiteral(
    "SELECT quote(Player), quote(Creator), quote(Title), quote(RealName), quote(Balance), quote(Suspend), "
    "quote(Email), quote(Custom1), quote(Custom2), quote(Custom3), quote(Custom4), quote(Custom5), quote(TFees2) "
    "FROM Players ORDER BY rowid");
}

class TestAccounts : public QObject
{
    Q_OBJECT

    std::unique_ptr<TImportFixture> FFixture;

    QString SourcePath() const { return FFixture->Folders.Source + QStringLiteral("/Accounts.db"); }
    QString DestPath() const { return FFixture->Folders.Dest + QStringLiteral("/Accounts.db"); }

    // Callers compare the result with an empty string for success, or with the full error text.
    QString Import(const QString &sourceSql)
    {
        return RunDatabaseImport(ImportAccounts, FFixture->Folders, FFixture->Host, SourcePath(), sourceSql);
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no case
    // meets the Accounts.db of the one before it and no overwrite question comes up unasked.
    void init()
    {
        FFixture = std::make_unique<TImportFixture>();
    }

    void createsTheVersion7Tables()
    {
        // The source has just two untyped Players columns, yet the full set is expected below: the
        // new schema is fixed and does not follow the source.
        QCOMPARE(Import(PairTables + QStringLiteral("CREATE TABLE Players (Player, Balance);")), QString());
        // sqlite_master keeps the text of a CREATE TABLE statement as it was given, so this
        // comparison is literal, spaces included. Ordering by rowid also pins the order of
        // creation, and the type filter leaves out the automatic indexes of the primary keys.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid")),
                 (QStringList{
                     QStringLiteral("CREATE TABLE Meta (Name TEXT PRIMARY KEY, Value TEXT)"),
                     QStringLiteral("CREATE TABLE Admin (Name TEXT PRIMARY KEY, Value TEXT)"),
                     QStringLiteral(
                         "CREATE TABLE Players (Player TEXT PRIMARY KEY, Creator TEXT, AdminProfile TEXT, Title TEXT, "
                         "Level TEXT, RealName TEXT, PasswordHash TEXT, Gender TEXT, Location TEXT, Balance TEXT, "
                         "Balance2 TEXT, LastReset TEXT, LastReset2 TEXT, Permissions TEXT, Tickets TEXT, "
                         "ChipsTransfer TEXT, ChipsTransfer2 TEXT, ChipsAccept TEXT, ChipsAccept2 TEXT, Suspend TEXT, "
                         "Chat TEXT, ChatColor1 TEXT, ChatColor2 TEXT, FirstLogin TEXT, LastLogin TEXT, Logins TEXT, "
                         "Email TEXT, ValCode TEXT, Avatar TEXT, AvatarFile TEXT, Custom1 TEXT, Custom2 TEXT, "
                         "Custom3 TEXT, Custom4 TEXT, Custom5 TEXT, Note TEXT, ERake TEXT, ERake2 TEXT, PRake TEXT, "
                         "PRake2 TEXT, TFees TEXT, TFees2 TEXT)"),
                     QStringLiteral("CREATE TABLE House (Name TEXT PRIMARY KEY, Value TEXT)")}));
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT Name, Value FROM Meta")),
                 QStringList{QStringLiteral("Version|7.00")});
        // Counts cannot be negative, so a sum of 0 proves all three tables empty.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT (SELECT count(*) FROM House) + (SELECT count(*) FROM "
                                                      "Admin) + (SELECT count(*) FROM Players)")),
                 QStringList{QStringLiteral("0")});
    }

    // The results are read through hex() so that no decoding can hide a changed byte, and through
    // typeof() because hex() shows NULL and empty text alike.
    void copiesHouseAndAdminPairs()
    {
        // The extra column and the swapped order in Admin make a copy by position fail. The second
        // 'Rake' meets the primary key and is dropped, so four House rows become three and 12.5
        // stays. CAST from a blob puts bytes into a text value that are not valid UTF-8.
        QCOMPARE(Import(QStringLiteral("CREATE TABLE House (Name, Value, Extra);"
                                       "CREATE TABLE Admin (Value, Name);"
                                       "CREATE TABLE Players (Player);"
                                       "INSERT INTO House VALUES ('Rake', 12.5, 'x'), ('Name', NULL, 'y'), "
                                       "('Rake', 'second', 'z'), (CAST(x'41FF' AS TEXT), CAST(x'C328' AS TEXT), '');"
                                       "INSERT INTO Admin VALUES ('secret', 'admin'), ('', 'guest');")),
                 QString());
        // Numbers arrive in their text form, NULL as empty text, bad UTF-8 as it is.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT hex(Name), typeof(Value), hex(Value) FROM House "
                                                      "ORDER BY rowid")),
                 (QStringList{QStringLiteral("52616B65|text|31322E35"), QStringLiteral("4E616D65|text|"),
                              QStringLiteral("41FF|text|C328")}));
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT Name, Value FROM Admin ORDER BY rowid")),
                 (QStringList{QStringLiteral("admin|secret"), QStringLiteral("guest|")}));
    }

    // The expected lines show three different outcomes for a value. A column the source lacks
    // stays NULL, and a NULL in a matched column becomes ''. Creator, Suspend and Custom2 to
    // Custom5 get fixed values whatever the source holds: 'root' and 'c3' in the first case both
    // end as ''.
    void playersAreMatchedByName_data()
    {
        QTest::addColumn<QString>("players");
        QTest::addColumn<QStringList>("expected");
        // Player, Creator, Title, RealName, Balance, Suspend, Email, Custom1..5, TFees2
        QTest::newRow("columns by name in any order; missing ones NULL; fixed values")
            << QStringLiteral("CREATE TABLE Players (Email, Balance, Player, Title, Creator, Suspend, Custom3);"
                              "INSERT INTO Players VALUES ('a@x', 100, 'Ann', NULL, 'root', '2020-01-01 10:00', 'c3');"
                              "INSERT INTO Players VALUES (NULL, 2.5, 'Bob', 'Sir', NULL, NULL, NULL);")
            << QStringList{QStringLiteral("'Ann'|''|''|NULL|'100'|'0000-00-00 00:00'|'a@x'|NULL|''|''|''|''|NULL"),
                           QStringLiteral("'Bob'|''|'Sir'|NULL|'2.5'|'0000-00-00 00:00'|''|NULL|''|''|''|''|NULL")};
        // realname and tfees2 find their columns in spite of their letter case. Custom has no
        // column of its own in version 7, so 'blue' lands in Custom1.
        QTest::newRow("Custom fills Custom1; names ignore letter case")
            << QStringLiteral("CREATE TABLE Players (PLAYER, realname, Custom, tfees2);"
                              "INSERT INTO Players VALUES ('Cy', 'Cyrus', 'blue', '0.5');")
            << QStringList{QStringLiteral("'Cy'|''|NULL|'Cyrus'|NULL|'0000-00-00 00:00'|NULL|'blue'|''|''|''|''|'0.5'")};
        // Both names lead to Custom1 and are handled in the order of the source columns, so the
        // last one decides: 'new' here, 'old' in the next case.
        QTest::newRow("Custom then Custom1: the later column wins")
            << QStringLiteral("CREATE TABLE Players (Player, Custom, Custom1);"
                              "INSERT INTO Players VALUES ('Di', 'old', 'new');")
            << QStringList{QStringLiteral("'Di'|''|NULL|NULL|NULL|'0000-00-00 00:00'|NULL|'new'|''|''|''|''|NULL")};
        QTest::newRow("Custom1 then Custom: the later column wins")
            << QStringLiteral("CREATE TABLE Players (Player, Custom1, Custom);"
                              "INSERT INTO Players VALUES ('Ed', 'new', 'old');")
            << QStringList{QStringLiteral("'Ed'|''|NULL|NULL|NULL|'0000-00-00 00:00'|NULL|'old'|''|''|''|''|NULL")};
        // The primary key compares text byte by byte, so the second 'Fay' is refused while 'fay'
        // counts as another player.
        QTest::newRow("a repeated player: the first row stays")
            << QStringLiteral("CREATE TABLE Players (Player, Title);"
                              "INSERT INTO Players VALUES ('Fay', 'first'), ('Fay', 'second'), ('fay', 'other');")
            << QStringList{QStringLiteral("'Fay'|''|'first'|NULL|NULL|'0000-00-00 00:00'|NULL|NULL|''|''|''|''|NULL"),
                           QStringLiteral("'fay'|''|'other'|NULL|NULL|'0000-00-00 00:00'|NULL|NULL|''|''|''|''|NULL")};
        // The unknown name does harm only once a row has to be stored;
        // unknownPlayerColumnEndsTheRun covers that side.
        QTest::newRow("an unknown column without rows is no error")
            << QStringLiteral("CREATE TABLE Players (Player, Nickname);") << QStringList();
    }
    void playersAreMatchedByName()
    {
        QFETCH(QString, players);
        QFETCH(QStringList, expected);
        QCOMPARE(Import(PairTables + players), QString());
        QVERIFY(FFixture->Host.Boxes.isEmpty());
        QCOMPARE(QueryRows(DestPath(), PlayerQuery), expected);
    }

    // FF never occurs in UTF-8, and E6 97 needs a third byte that 0A cannot be. A round trip
    // through QString would replace such bytes, and the hex text would differ.
    void invalidUtf8PlayerValuesArriveUnchanged()
    {
        QCOMPARE(Import(PairTables + QStringLiteral("CREATE TABLE Players (Player, Note);"
                                                    "INSERT INTO Players VALUES (CAST(x'47FF' AS TEXT), "
                                                    "CAST(x'E6970A' AS TEXT));")),
                 QString());
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT hex(Player), hex(Note), typeof(Note) FROM Players")),
                 QStringList{QStringLiteral("47FF|E6970A|text")});
    }

    // 'custom' is refused although 'Custom' is accepted: the step from Custom to Custom1 goes by
    // the exact spelling, unlike the match with version-7 names.
    void unknownPlayerColumnEndsTheRun_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("custom in lower case") << QStringLiteral("custom");
        QTest::newRow("a column version 7 lacks") << QStringLiteral("Nickname");
    }
    // House and Admin are copied first, each committed on its own; the error at the
    // first player drops the whole new file all the same, and an old one stays.
    void unknownPlayerColumnEndsTheRun()
    {
        // The old file need not be a database, since all that matters is that its bytes are still
        // there afterwards.
        const QByteArray old("an old version-7 file");
        WriteAll(DestPath(), old);
        // Without a Yes the import would end at the overwrite question and never reach the
        // players.
        FFixture->Host.Answers = {TAnswer::Yes};
        QFETCH(QString, column);
        // The expected message is SQLite's text for binding a value to a parameter number that the
        // statement does not have.
        QCOMPARE(Import(PairTables
                        + QStringLiteral("INSERT INTO House VALUES ('Rake', '5');"
                                         "INSERT INTO Admin VALUES ('Boss', 'x');"
                                         "CREATE TABLE Players (Player, %1, Title);"
                                         "INSERT INTO Players VALUES ('Ann', 'v', 't');")
                              .arg(column)),
                 QStringLiteral("SQLite3 error: column index out of range"));
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList{QStringLiteral("Accounts.db")});
        QCOMPARE(ReadAll(DestPath()), old);
    }

    void missingSourceTableLeavesNoFile()
    {
        // House has a row to copy while Admin is absent, so whatever was built before the error
        // has to be gone again.
        QCOMPARE(Import(QStringLiteral("CREATE TABLE House (Name, Value); INSERT INTO House VALUES ('Rake', '5');"
                                       "CREATE TABLE Players (Player);")),
                 QStringLiteral("SQLite3 error: no such table: Admin"));
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }

    void frameMessages()
    {
        QVERIFY(!ImportAccounts(FFixture->Folders, FFixture->Host));
        ExecSql(SourcePath(), PairTables + QStringLiteral("CREATE TABLE Players (Player);"));
        // The destination now exists and no answer is prepared. The import returns false and Kept
        // survives, so an unanswered question counts as a refusal.
        ExecSql(DestPath(), QStringLiteral("CREATE TABLE Kept (x);"));
        QVERIFY(!ImportAccounts(FFixture->Folders, FFixture->Host));
        QCOMPARE(FFixture->Host.BoxLines(),
                 (QStringList{QStringLiteral("Error: Cannot find version 6 accounts database file:\r") + SourcePath(),
                              QStringLiteral("Warning: WARNING: Accounts.db database file already exists in "
                                             "destination folder. Do you want to overwrite it?")}));
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT name FROM sqlite_master")),
                 QStringList{QStringLiteral("Kept")});
    }
};

// No test needs a window, so a core application is enough. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAccounts)
#include "test_accounts.moc"
