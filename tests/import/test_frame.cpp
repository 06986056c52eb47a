// The frame that every import shares, driven through the language settings
// import and through frames of the test's own.
#include "Imports.h"
#include "TestSupport.h"

#include "FileSystem.h"

#include <QDir>
#include <QMap>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {
// Result stays false when an error escapes, so a false Result alone does not tell a refusal from
// an error; tests that care compare Error too.
struct TOutcome
{
    bool Result = false;
    QString Error; // the message of an error that escaped, or empty
};

// Turns an EError into a value so that a test can go on to look at the folders afterwards. Any
// other exception passes through.
TOutcome Capture(const std::function<bool()> &import)
{
    TOutcome outcome;
    try {
        outcome.Result = import();
    } catch (const EError &error) {
        outcome.Error = error.Message();
    }
    return outcome;
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    // Comparing two such maps compares names and bytes at once, so a file that was added, removed
    // or changed makes them differ.
    QMap<QString, QByteArray> files;
    for (const QString &name : FolderEntries(folder))
        files.insert(name, ReadAll(folder + u'/' + name));
    return files;
}

// A connection of the test's own, held open while a test copies the files it
// has written: what a server that stopped abruptly would leave behind.
class TLiveDatabase
{
public:
    explicit TLiveDatabase(const QString &path) : FPath(path)
    {
        sqlite3_open(path.toUtf8().constData(), &FHandle);
    }
    // Closing the last connection to a database in WAL mode moves the log into the file and
    // deletes the log. The copies must therefore be taken while this object is alive.
    ~TLiveDatabase() { sqlite3_close(FHandle); }
    // The text may hold several statements. SQLite allocates the error message, so it has to go
    // back through sqlite3_free, which accepts the null left by a success.
    void Exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(FHandle, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qWarning("%s: %s", sql, error);
        sqlite3_free(error);
    }
    // Copies the database file and those of its journal files that exist.
    void CopyFilesTo(const QString &path) const
    {
        // The empty suffix stands for the database file itself. The shared-memory index is not
        // copied, because SQLite can rebuild it from the log.
        for (const char *suffix : {"", "-journal", "-wal"})
            if (QFile::exists(FPath + QLatin1String(suffix)))
                WriteAll(path + QLatin1String(suffix), ReadAll(FPath + QLatin1String(suffix)));
    }

private:
    QString FPath;
    sqlite3 *FHandle = nullptr;
};

// Ends with a semicolon so that the tests can append their INSERT statements directly.
const QString LanguageSchema = QStringLiteral(
    "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);");
}

// Tests go through the language import where a real one will do. Where the failure has to come at
// a chosen point, they call RunImportFrame with a copy step of their own.
class TestFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<TImportFixture> FFixture;

    QString Source(const QString &name) const { return FFixture->Folders.Source + u'/' + name; }
    QString Dest(const QString &name) const { return FFixture->Folders.Dest + u'/' + name; }
    TOutcome ImportLanguage()
    {
        return Capture([this] { return ImportLanguageSettings(FFixture->Folders, FFixture->Host); });
    }
    // The rows are SQL text that runs after the schema; an empty string gives a valid source with
    // an empty table.
    void WriteLanguageSource(const QString &rows)
    {
        ExecSql(Source(QStringLiteral("Language.db")), LanguageSchema + rows);
    }

private slots:
    void init()
    {
        FFixture = std::make_unique<TImportFixture>();
        // The stop request is not part of the fixture, so a new fixture does not reset it. Left
        // standing, it could end the import of a later test.
        ClearStopRequest();
    }
    // Qt Test runs this after a failed test as well, so a request cannot outlive the test that
    // made it.
    void cleanup() { ClearStopRequest(); }

    void missingSourceShowsItsMessageAndChangesNothing()
    {
        const TOutcome outcome = ImportLanguage();
        QVERIFY(!outcome.Result);
        QCOMPARE(FFixture->Host.BoxLines(), QStringList{QStringLiteral("Error: Cannot find version 6 language database file:\r")
                                               + Source(QStringLiteral("Language.db"))});
        QVERIFY(QDir(FFixture->Folders.Dest).isEmpty());
    }

    // The path exists here, so a check for mere existence would let the folder through to SQLite
    // and give a database error in place of this message.
    void folderInPlaceOfTheSourceCountsAsMissing()
    {
        QVERIFY(QDir(FFixture->Folders.Source).mkdir(QStringLiteral("Language.db")));
        QVERIFY(!ImportLanguage().Result);
        QCOMPARE(FFixture->Host.Boxes.size(), 1);
        QVERIFY(FFixture->Host.Boxes[0].Text.startsWith(QStringLiteral("Cannot find version 6 language database file:\r")));
    }

    void declinedOverwriteLeavesTheFileUntouched_data()
    {
        QTest::addColumn<TAnswer>("answer");
        QTest::newRow("No") << TAnswer::No;
        QTest::newRow("closed without a button") << TAnswer::Cancel;
    }
    void declinedOverwriteLeavesTheFileUntouched()
    {
        QFETCH(TAnswer, answer);
        // The source is valid, so the answer is the only thing that can keep this import from
        // replacing the file.
        WriteLanguageSource(QStringLiteral("INSERT INTO Language VALUES ('New', '', '', '', '', '');"));
        const QByteArray old("an old version-7 file");
        WriteAll(Dest(QStringLiteral("Language.db")), old);
        FFixture->Host.Answers = {answer};
        QVERIFY(!ImportLanguage().Result);
        QCOMPARE(FFixture->Host.BoxLines(),
                 QStringList{QStringLiteral("Warning: WARNING: Language.db database file already exists in destination "
                                            "folder. Do you want to overwrite it?")});
        QCOMPARE(ReadAll(Dest(QStringLiteral("Language.db"))), old);
    }

    void yesRebuildsTheDestination()
    {
        WriteLanguageSource(QStringLiteral("INSERT INTO Language VALUES ('New', 'a', 'b', 'c', 'd', 'e');"));
        const QString dest = Dest(QStringLiteral("Language.db"));
        // Old has to vanish: the new file is built from nothing, not by changing tables inside the
        // old one.
        ExecSql(dest, QStringLiteral("CREATE TABLE Old (X); INSERT INTO Old VALUES (1);"));
        // Journal files left beside the old file (a log of real changes among
        // them) must not be played back into the new one.
        WriteAll(dest + QStringLiteral("-journal"), QByteArray(4096, '\xd9'));
        {
            // With automatic checkpoints off, the table and its row stay in the log, which is
            // copied while the connection is still open. If SQLite applied that log to the new
            // file, Stale could appear among the names checked below.
            TLiveDatabase other(FFixture->Dir.filePath(QStringLiteral("other.db")));
            other.Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                       "CREATE TABLE Stale (X); INSERT INTO Stale VALUES (1);");
            WriteAll(dest + QStringLiteral("-wal"), ReadAll(FFixture->Dir.filePath(QStringLiteral("other.db-wal"))));
        }
        FFixture->Host.Answers = {TAnswer::Yes};
        QVERIFY(ImportLanguage().Result);
        // The one box is the overwrite question; success brings no box of its own.
        QCOMPARE(FFixture->Host.Boxes.size(), 1);
        // The two sqlite_autoindex entries come with the TEXT primary keys of Language and Meta.
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")),
                 QStringList({QStringLiteral("Language"), QStringLiteral("Meta"),
                              QStringLiteral("sqlite_autoindex_Language_1"), QStringLiteral("sqlite_autoindex_Meta_1")}));
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT * FROM Meta")), QStringList{QStringLiteral("Version|7.00")});
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT * FROM Language")), QStringList{QStringLiteral("New|a|b|c|d|e")});
        // The listing also proves that both planted journal files are gone.
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList{QStringLiteral("Language.db")});
    }

    // A version-6 database is only read: the file and its journal files come
    // through byte for byte (only the shared-memory index may be touched), and
    // what its log holds is imported.
    void sourceIsOnlyRead_data()
    {
        QTest::addColumn<QByteArray>("journalMode");
        // The modes leave different files after a commit: DELETE removes the journal, TRUNCATE
        // cuts it to zero length, PERSIST keeps it with a cleared header, and WAL holds the
        // committed rows in a separate log.
        QTest::newRow("rollback journal, deleted") << QByteArray("DELETE");
        QTest::newRow("rollback journal, truncated") << QByteArray("TRUNCATE");
        QTest::newRow("rollback journal, kept") << QByteArray("PERSIST");
        QTest::newRow("log with rows not yet in the file") << QByteArray("WAL");
    }
    void sourceIsOnlyRead()
    {
        QFETCH(QByteArray, journalMode);
        {
            // The block closes this connection before the import starts. Whatever closing does to
            // live.db, the copies in the source folder are already made.
            TLiveDatabase live(FFixture->Dir.filePath(QStringLiteral("live.db")));
            // Switching automatic checkpoints off keeps the rows in the log, so in the WAL case
            // the copied database file alone would lack them.
            live.Exec("PRAGMA journal_mode = " + journalMode + "; PRAGMA wal_autocheckpoint = 0;");
            live.Exec(LanguageSchema.toUtf8() + "INSERT INTO Language VALUES ('A', '1', '', '', '', '');");
            live.Exec("INSERT INTO Language VALUES ('B', '2', '', '', '', '');");
            live.CopyFilesTo(Source(QStringLiteral("Language.db")));
        }
        const QStringList journals{QStringLiteral(""), QStringLiteral("-journal"), QStringLiteral("-wal")};
        QMap<QString, QByteArray> before;
        for (const QString &suffix : journals)
            if (QFile::exists(Source(QStringLiteral("Language.db") + suffix)))
                before.insert(suffix, ReadAll(Source(QStringLiteral("Language.db") + suffix)));
        // Guards the setup: if the WAL case had no log file, the test would pass without testing
        // what it is for.
        QCOMPARE(before.contains(QStringLiteral("-wal")), journalMode == "WAL");

        const TOutcome outcome = ImportLanguage();
        QCOMPARE(outcome.Error, QString());
        QVERIFY(outcome.Result);
        QCOMPARE(QueryRows(Dest(QStringLiteral("Language.db")), QStringLiteral("SELECT Property, Lang1 FROM Language")),
                 QStringList({QStringLiteral("A|1"), QStringLiteral("B|2")}));
        for (const QString &suffix : journals) {
            const QString path = Source(QStringLiteral("Language.db") + suffix);
            // Existence is compared before content, since a journal file that appears during the
            // import is as much a change as one that vanishes.
            QCOMPARE(QFile::exists(path), before.contains(suffix));
            if (before.contains(suffix))
                QCOMPARE(ReadAll(path), before[suffix]);
        }
    }

    // A version-6 database with a transaction that was never finished could only
    // be read by rolling it back, which would change it: the import refuses.
    void sourceWithAnUnfinishedTransactionIsRefused()
    {
        {
            TLiveDatabase live(FFixture->Dir.filePath(QStringLiteral("live.db")));
            // The recursive query counts from 1 to 2000, and hex(randomblob(40)) gives 80
            // characters a row, about 160,000 in all. The table thus covers many pages, which the
            // next step relies on.
            live.Exec(LanguageSchema.toUtf8()
                      + "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
                        "INSERT INTO Language SELECT 'P' || i, hex(randomblob(40)), '', '', '', '' FROM c;");
            // With a cache of one page SQLite cannot hold the whole update in memory. It saves the
            // original pages in the journal and writes changed ones into the file before any
            // commit, so a copy taken now is half changed and needs its journal to be put right.
            live.Exec("PRAGMA cache_size = 1; BEGIN; UPDATE Language SET Lang2 = hex(randomblob(40));");
            live.CopyFilesTo(Source(QStringLiteral("Language.db")));
            // This touches live.db only; the copies keep the open transaction.
            live.Exec("ROLLBACK;");
        }
        const QString source = Source(QStringLiteral("Language.db"));
        // Guards the setup: without the journal beside it, the copy would show no sign of an
        // unfinished transaction.
        QVERIFY(QFile::exists(source + QStringLiteral("-journal")));
        const QByteArray file = ReadAll(source);
        const QByteArray journal = ReadAll(source + QStringLiteral("-journal"));

        const TOutcome outcome = ImportLanguage();
        QCOMPARE(outcome.Error, QStringLiteral("Cannot read \"%1\" without changing it: it holds a transaction that "
                                               "was never finished. Let version 6 open it once, then import again.")
                                    .arg(source));
        // The file and its journal belong together: version 6 needs both unchanged to roll the
        // transaction back.
        QCOMPARE(ReadAll(source), file);
        QCOMPARE(ReadAll(source + QStringLiteral("-journal")), journal);
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }

    // Only a regular file is a source: anything else would block the read or
    // never end it.
    void sourceThatIsNotARegularFileCountsAsMissing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("pipe") << QStringLiteral("pipe");
        QTest::newRow("link to a device") << QStringLiteral("device");
    }
    void sourceThatIsNotARegularFileCountsAsMissing()
    {
        QFETCH(QString, kind);
        // One database source and one XML source are prepared the same way. Reading a pipe without
        // a writer waits for ever and /dev/zero has no end, so a lost check would show as a
        // hanging test, not as a failed comparison.
        for (const QString &name : {QStringLiteral("Language.db"), QStringLiteral("RingGames.xml")}) {
            const QString path = Source(name);
            if (kind == u"folder")
                QVERIFY(QDir().mkdir(path));
            else if (kind == u"pipe")
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        QVERIFY(!ImportLanguage().Result);
        QVERIFY(!Capture([this] { return ImportRingGames(FFixture->Folders, FFixture->Host); }).Result);
        // Two imports ran but there is one box: the ring games import says nothing about a missing
        // source.
        QCOMPARE(FFixture->Host.BoxLines(), QStringList{QStringLiteral("Error: Cannot find version 6 language database "
                                                                       "file:\r") + Source(QStringLiteral("Language.db"))});
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }

    // Whatever ends an import after the operator agreed to replace its file, the
    // destination folder stays exactly as it was: the old file and the journal
    // files beside it byte for byte, and nothing added.
    void failedImportKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("source"); // the version-6 Language.db: SQL, or bytes when it starts with "!"
        QTest::addColumn<QString>("error");
        QTest::newRow("not a database") << QStringLiteral("!plain text, not SQLite")
                                        << QStringLiteral("SQLite3 error: file is not a database");
        // Lang2 is the first column missing, and it is the one the error names.
        QTest::newRow("a column missing") << QStringLiteral("CREATE TABLE Language (Property, Lang1);")
                                          << QStringLiteral("SQLite3 error: no such column: Lang2");
    }
    void failedImportKeepsTheOldFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, error);
        // The mark is cut off and the 22 characters are repeated 200 times. The resulting 4,400
        // bytes are far more than a database header, so SQLite rejects the content and not a file
        // that is too short.
        if (source.startsWith(u'!'))
            WriteAll(Source(QStringLiteral("Language.db")), source.mid(1).toUtf8().repeated(200));
        else
            ExecSql(Source(QStringLiteral("Language.db")), source);
        const QString dest = Dest(QStringLiteral("Language.db"));
        ExecSql(dest, LanguageSchema + QStringLiteral("INSERT INTO Language VALUES ('Old', '', '', '', '', '');"));
        // Written only after the old database exists, so that ExecSql does not come across this
        // log. It is not a real one; its bytes just have to survive.
        WriteAll(dest + QStringLiteral("-wal"), "the old file's log");
        // Taken before the import with the planted log included, so the comparison at the end
        // covers the log as well as the database.
        const auto before = Snapshot(FFixture->Folders.Dest);
        FFixture->Host.Answers = {TAnswer::Yes};
        const TOutcome outcome = ImportLanguage();
        QCOMPARE(outcome.Error, error);
        QCOMPARE(Snapshot(FFixture->Folders.Dest), before);
    }

    void stopDuringTheCopyKeepsTheOldFile()
    {
        // The frame wants a source that exists. It may be empty, because the copy step below
        // ignores its path.
        WriteAll(Source(QStringLiteral("values.txt")), QByteArray());
        WriteAll(Dest(QStringLiteral("T.db")), "the old file");
        const TImportFrame frame{QStringLiteral("values.txt"), QString(), QStringLiteral("T.db"),
                                 QStringLiteral("overwrite?"), {QStringLiteral("CREATE TABLE T (K)")},
                                 QStringLiteral("Values")};
        FFixture->Host.Answers = {TAnswer::Yes};
        bool stopped = false;
        try {
            RunImportFrame(FFixture->Folders, frame, FFixture->Host,
                           [](TSQLite3Database &dest, const QString &, TImportCounts &counts) {
                               auto insert = dest.Prepare(QStringLiteral("INSERT INTO T (K) VALUES (?)"));
                               dest.BeginTransaction();
                               // The stop is requested with 50 records stored, 0 to 49, and the
                               // transaction still open. The step itself never looks at the
                               // request, so one of the calls it makes or the frame around it has
                               // to raise TStopRequested.
                               for (int i = 0; i < 100; ++i) {
                                   if (i == 50)
                                       RequestStop();
                                   insert->BindText(1, QString::number(i));
                                   StoreRecord(*insert, counts);
                               }
                               dest.Commit();
                           });
        } catch (const TStopRequested &) {
            // A stop reaches the caller as its own type, whereas the frame turns other foreign
            // exceptions into an EError, as unexpectedFailuresSayWhereTheyHappened shows.
            stopped = true;
        }
        QVERIFY(stopped);
        // T.db alone may be left: the half-built file and any journal of it must be gone.
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList{QStringLiteral("T.db")});
        QCOMPARE(ReadAll(Dest(QStringLiteral("T.db"))), QByteArray("the old file"));
    }

    void errorSaysWhereItHappened()
    {
        WriteAll(Source(QStringLiteral("Language.db")), QByteArray("plain text, not SQLite\n").repeated(40));
        try {
            // Called directly and not through Capture, which keeps the message of an error but not
            // its context.
            ImportLanguageSettings(FFixture->Folders, FFixture->Host);
            // Ends the test as failed if the import returns normally; otherwise the checks in the
            // handler would just be skipped.
            QFAIL("no error");
        } catch (const EError &error) {
            // The message stays the plain database error. The name of the import and the source
            // path are found in the context alone.
            QCOMPARE(error.Message(), QStringLiteral("SQLite3 error: file is not a database"));
            QCOMPARE(error.Context(), QStringLiteral("While importing Language settings from:\r")
                                          + Source(QStringLiteral("Language.db")));
        }
    }

    // Failures that are not database errors reach the operator with the same
    // context; running out of memory reads as such.
    void unexpectedFailuresSayWhereTheyHappened_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("out of memory") << 0 << QStringLiteral("Out of memory.");
        // For an exception of another kind the message is the text it was thrown with, unchanged.
        QTest::newRow("another exception") << 1 << QStringLiteral("vector::_M_range_check");
    }
    void unexpectedFailuresSayWhereTheyHappened()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        WriteAll(Source(QStringLiteral("values.txt")), QByteArray());
        const TImportFrame frame{QStringLiteral("values.txt"), QString(), QStringLiteral("T.db"),
                                 QStringLiteral("overwrite?"), {QStringLiteral("CREATE TABLE T (K)")},
                                 QStringLiteral("Values")};
        try {
            // The copy step throws before it stores anything, so just the handling by the frame is
            // tested.
            RunImportFrame(FFixture->Folders, frame, FFixture->Host,
                           [kind](TSQLite3Database &, const QString &, TImportCounts &) {
                               if (kind == 0)
                                   throw std::bad_alloc();
                               throw std::out_of_range("vector::_M_range_check");
                           });
            QFAIL("no error");
        } catch (const EError &error) {
            QCOMPARE(error.Message(), message);
            // "Values" is the last entry of the frame above, the same name that appears in the
            // count reports.
            QCOMPARE(error.Context(),
                     QStringLiteral("While importing Values from:\r") + Source(QStringLiteral("values.txt")));
        }
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }

    // A killed run leaves its half-built file (and perhaps a journal of it)
    // beside the destination; the next import clears them and builds anew.
    void leftoversOfAKilledRunAreCleared()
    {
        WriteLanguageSource(QStringLiteral("INSERT INTO Language VALUES ('New', '', '', '', '', '');"));
        // Asking BuildPath for the name keeps the test in step with the place where an import
        // builds its file.
        const QString building = BuildPath(Dest(QStringLiteral("Language.db")));
        // The leftover is a usable database with the same table. If it were reused, creating
        // Language again would fail or 'Half' would turn up in the result.
        ExecSql(building, LanguageSchema + QStringLiteral("INSERT INTO Language VALUES ('Half', '', '', '', '', '');"));
        WriteAll(building + QStringLiteral("-journal"), QByteArray(4096, '\xd9'));
        // No answer is prepared and Language.db itself does not exist, so the leftover must not be
        // taken for a destination to overwrite.
        QVERIFY(ImportLanguage().Result);
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList{QStringLiteral("Language.db")});
        QCOMPARE(QueryRows(Dest(QStringLiteral("Language.db")), QStringLiteral("SELECT Property FROM Language")),
                 QStringList{QStringLiteral("New")});
    }

    // The old file's journal files are moved aside before the new file takes its
    // place, and deleted after; a run killed in between is finished by the next.
    void replacementKilledHalfwayIsFinishedByTheNextRun_data()
    {
        QTest::addColumn<bool>("renamed"); // whether the new file was already in place
        QTest::newRow("killed before the rename") << false;
        QTest::newRow("killed after the rename") << true;
    }
    void replacementKilledHalfwayIsFinishedByTheNextRun()
    {
        QFETCH(bool, renamed);
        const QString dest = Dest(QStringLiteral("Language.db"));
        // Sets up what each moment of the kill leaves. Before the rename, the destination is old
        // and the new file waits under its build name; after it, the destination is new and the
        // build file is gone. The old log is set aside in both cases.
        WriteAll(dest, renamed ? "new" : "old");
        WriteAll(dest + QStringLiteral(".replaced-wal"), "old log");
        if (!renamed)
            WriteAll(BuildPath(dest), "new");
        // The recovery is called alone, without an import. Apart from contents, the two states
        // differ only in whether the build file exists: with it the old log is put back, without
        // it the log is deleted.
        RemoveLeftovers(dest);
        if (renamed) {
            QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList{QStringLiteral("Language.db")});
        } else {
            // The build file is dropped and the old file gets its log back under the usual name.
            // Without the log, commits that had not yet reached the old file would be lost.
            QCOMPARE(FolderEntries(FFixture->Folders.Dest),
                     QStringList({QStringLiteral("Language.db"), QStringLiteral("Language.db-wal")}));
            QCOMPARE(ReadAll(dest + QStringLiteral("-wal")), QByteArray("old log"));
        }
        QCOMPARE(ReadAll(dest), QByteArray(renamed ? "new" : "old"));
    }

    void folderInPlaceOfTheDestinationGivesTheCreationError()
    {
        // The source is valid with an empty table, so the failure can come only from the
        // destination.
        WriteLanguageSource(QString());
        QVERIFY(QDir(FFixture->Folders.Dest).mkdir(QStringLiteral("Language.db")));
        QVERIFY(!ImportLanguage().Result);
        // There is one box and it is the error: a folder does not lead to the overwrite question.
        QCOMPARE(FFixture->Host.BoxLines(), QStringList{QStringLiteral("Error: Error creating database file:\r")
                                               + Dest(QStringLiteral("Language.db"))});
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList{QStringLiteral("Language.db")});
    }

    void sourceWithoutTheTableEndsTheRunWithoutAFile_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("error");
        QTest::newRow("no Language table") << QByteArray("CREATE TABLE Other (X);")
                                           << QStringLiteral("SQLite3 error: no such table: Language");
        // Lang1 to Lang4 are present, so a gap at the very last column must end the run as well.
        QTest::newRow("a column missing")
            << QByteArray("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4);")
            << QStringLiteral("SQLite3 error: no such column: Lang5");
        // An empty source stands for the text file that the test writes itself, 23 bytes repeated
        // 40 times.
        QTest::newRow("not a database") << QByteArray() << QStringLiteral("SQLite3 error: file is not a database");
    }
    void sourceWithoutTheTableEndsTheRunWithoutAFile()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, error);
        if (source.isEmpty())
            WriteAll(Source(QStringLiteral("Language.db")), QByteArray("plain text, not SQLite\n").repeated(40));
        else
            ExecSql(Source(QStringLiteral("Language.db")), QString::fromUtf8(source));
        const TOutcome outcome = ImportLanguage();
        QCOMPARE(outcome.Error, error);
        // With no old file there is nothing to ask, and the error leaves as an exception, not as a
        // message box.
        QVERIFY(FFixture->Host.Boxes.isEmpty());
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }

    void readErrorInTheMiddleOfTheTableIsNotTakenForItsEnd()
    {
        // 2,000 rows over many pages; one leaf page in the middle is overwritten.
        QString rows;
        // Each row carries 150 characters besides its key. That makes over 300,000 bytes, more
        // than 73 pages of 4,096, so the damaged spot has plenty of data on both sides.
        for (int i = 0; i < 2000; ++i)
            rows += QStringLiteral("INSERT INTO Language VALUES ('P%1', '%2', '', '', '', '');")
                        .arg(i)
                        .arg(QString(150, u'x'));
        WriteLanguageSource(QStringLiteral("PRAGMA page_size = 4096;") + rows);
        QFile file(Source(QStringLiteral("Language.db")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Guards the setup: the overwritten block, bytes 163,840 to 167,935, must lie well inside
        // the file. Writing beyond the end would lengthen the file and damage nothing.
        QVERIFY(file.size() > 60 * 4096);
        QVERIFY(file.seek(40 * 4096));
        // SQLite finds the damage only when the scan gets there, after rows have already been
        // read. A loop that took every result other than a row for the end would store part of the
        // table and report success.
        file.write(QByteArray(4096, '\xff'));
        // Closing writes out what QFile still buffers, so that the import sees the damage.
        file.close();

        const TOutcome outcome = ImportLanguage();
        QCOMPARE(outcome.Error, QStringLiteral("SQLite3 error: database disk image is malformed"));
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }

    void refusedInsertsAreSkippedOnlyForConstraints()
    {
        // Each value is inserted in turn; "overflow" makes the insert fail for a
        // reason that is not a constraint.
        WriteAll(Source(QStringLiteral("values.txt")), QByteArray());
        // Makes a copy step for a list of values. The list is captured by value, so the step
        // remains usable after this call has returned.
        auto frameWith = [](const QStringList &values) {
            return [values](TSQLite3Database &dest, const QString &, TImportCounts &counts) {
                auto insert = dest.Prepare(QStringLiteral("INSERT INTO T (K) VALUES (?)"));
                dest.BeginTransaction();
                for (const QString &value : values) {
                    insert->BindText(1, value);
                    // A refusal by a constraint is counted as skipped and the loop goes on, while
                    // any other failure has to leave the loop as an error.
                    StoreRecord(*insert, counts);
                }
                dest.Commit();
            };
        };
        // A repeated value breaks the primary key and 'checked' breaks the CHECK, both of them
        // constraints. For 'overflow' the trigger asks for abs() of the smallest 64-bit integer,
        // which has no positive counterpart, so SQLite reports an integer overflow.
        const TImportFrame frame{
            QStringLiteral("values.txt"), QString(), QStringLiteral("T.db"), QStringLiteral("overwrite?"),
            {QStringLiteral("CREATE TABLE T (K TEXT PRIMARY KEY CHECK (K <> 'checked'))"),
             QStringLiteral("CREATE TRIGGER Overflow BEFORE INSERT ON T WHEN NEW.K = 'overflow' "
                            "BEGIN SELECT abs(-9223372036854775808); END")},
            QStringLiteral("Values")};

        // Of the five values, the second a meets the key and 'checked' the CHECK. That leaves a, b
        // and c, hence 5 read, 3 stored, 2 skipped.
        TOutcome outcome = Capture([&] {
            return RunImportFrame(FFixture->Folders, frame, FFixture->Host,
                                  frameWith({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                                             QStringLiteral("checked"), QStringLiteral("c")}));
        });
        QVERIFY(outcome.Result);
        QCOMPARE(QueryRows(Dest(QStringLiteral("T.db")), QStringLiteral("SELECT K FROM T ORDER BY rowid")),
                 QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(FFixture->Host.Counts, QStringList{QStringLiteral("Values: 5 read, 3 stored, 2 skipped")});

        // The first import left T.db in place, so the second one asks before it replaces the file.
        FFixture->Host.Answers = {TAnswer::Yes};
        outcome = Capture([&] {
            return RunImportFrame(FFixture->Folders, frame, FFixture->Host,
                                  frameWith({QStringLiteral("a"), QStringLiteral("overflow"), QStringLiteral("c")}));
        });
        // The a before it had been accepted, yet the error discards the whole new file and not
        // just the failing record.
        QCOMPARE(outcome.Error, QStringLiteral("SQLite3 error: integer overflow"));
        QCOMPARE(FFixture->Host.Counts.size(), 1); // nothing reported for the import that failed
        // The file of the first import stays as it was.
        QCOMPARE(QueryRows(Dest(QStringLiteral("T.db")), QStringLiteral("SELECT K FROM T ORDER BY rowid")),
                 QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "test_frame.moc"
