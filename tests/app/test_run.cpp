// The import run shared by the window and the command line: its checks, its
// order, its summary and the way an error ends it.
#include "ImportRun.h"
#include "TestSupport.h"
#include "TextUtil.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Value-initialised, so each kind but the one at index stays unticked. The index must lie in 0 to
// ImportCount - 1, as nothing here checks it.
constexpr TSelection Only(int index)
{
    TSelection selection{};
    selection[index] = true;
    return selection;
}
// The row of LanguageSettingsFrame in RunTable, counted from 0; it has to follow if the rows are
// reordered.
constexpr int Language = 1;
// One true per row of RunTable. A row added there without a value here would be left false, since
// an aggregate fills what is missing with zeros.
const TSelection All{true, true, true, true, true, true, true, true};
const TSelection None{};

// The NotImportedLine of each row of RunTable, in its order, each ended by CR LF. Rewording or
// moving a row means changing this text too.
const QString EightFalseLines = QStringLiteral(
    "System settings NOT imported\r\nLanguage settings NOT imported\r\nAccounts NOT imported\r\n"
    "Player Notes NOT imported\r\nRing game settings NOT found/imported\r\n"
    "Tournament settings NOT found/imported\r\nBuddy list settings NOT found/imported\r\n"
    "Blacklist settings NOT found/imported\r\n");
}

class TestRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    TScriptedHost FHost;
    // The texts given to the status callback, in order. A run that gets past its checks leaves
    // "Importing..." and then an empty text; a stopped one leaves nothing.
    QStringList FStatus;

    QString Path(const QString &name) const { return FDir->filePath(name); }
    TRunResult Run(const QString &source, const QString &dest, const TSelection &ticked)
    {
        return RunImports(FHost, source, dest, ticked, [this](const QString &text) { FStatus << text; });
    }
    // One row in a table of six columns, enough for the language import to succeed;
    // importedLineAndFoldersAsTyped reads it back as P|1|2|3|4|5.
    void WriteLanguage(const QString &folder)
    {
        ExecSql(folder + QStringLiteral("/Language.db"),
                QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                               "INSERT INTO Language VALUES ('P', '1', '2', '3', '4', '5');"));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the folders, boxes or status texts of another. Replacing FDir deletes the previous folder.
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("v6")));
        QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("v7")));
        FHost = TScriptedHost();
        FStatus.clear();
    }

    // The rows follow the order of the checks: server running, blank folder, same folder, missing
    // source. A row that breaks two rules shows which check comes first.
    void checksThatStopTheRun_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("box");
        const QString running =
            QStringLiteral("Error: Version 7 is currently running. You must close it down before importing data.");
        const QString blank = QStringLiteral("Error: Data folder paths cannot be blank");
        const QString same =
            QStringLiteral("Error: Version 7 data folder cannot be the same as the version 6 data folder.");
        QTest::newRow("running, even with blank folders") << QString() << QString() << true << running;
        QTest::newRow("running") << "v6" << "v7" << true << running;
        QTest::newRow("source blank") << QString() << "v7" << false << blank;
        // Characters up to U+0020 count as blank, so a space, a tab and U+0001 together leave
        // nothing.
        QTest::newRow("dest of blanks and controls") << "v6" << QStringLiteral(" \t\x01 ") << false << blank;
        QTest::newRow("same text") << "v6" << "v6" << false << same;
        // Both sides come down to the same text ending in "/v6": one loses its slash, the other
        // its blanks.
        QTest::newRow("same after one trailing slash") << "v6/" << QStringLiteral("  v6 ") << false << same;
        // Were the slash removed here as well, both paths would be empty and the box would be the
        // one for blank folders.
        QTest::newRow("root keeps its slash") << "/" << "/" << false << same;
        // The texts differ in this row and the next, so comparing the paths alone would let them
        // through; the folders themselves have to be compared.
        QTest::newRow("same folder through a link") << "v6" << "link-to-v6" << false << same;
        QTest::newRow("same folder through a dot") << "v6" << "v6/./" << false << same;
        // The test fills %1 with its temporary folder. The path in the message has lost its
        // trailing slash.
        QTest::newRow("source missing") << "nowhere/" << "v7" << false
                                        << QStringLiteral("Error: Version 6 data folder does not exist:\r%1/nowhere");
        QTest::newRow("source is a file") << "file" << "v7" << false
                                          << QStringLiteral("Error: Version 6 data folder does not exist:\r%1/file");
    }
    void checksThatStopTheRun()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(bool, running);
        QFETCH(QString, box);
        QVERIFY(QFile::link(Path(QStringLiteral("v6")), Path(QStringLiteral("link-to-v6"))));
        WriteAll(Path(QStringLiteral("file")), "x");
        // With a source that can be imported, a run that wrongly went on would leave
        // v7/Language.db, which is looked for below.
        WriteLanguage(Path(QStringLiteral("v6")));
        // Relative names are placed in the test's folder, after any leading blanks.
        auto place = [this](QString text) {
            // The blanks stay in front, so the run still has to trim them. A text of blanks alone
            // reaches the end and is returned unchanged, and one starting with "/" is taken as
            // absolute.
            qsizetype i = 0;
            while (i < text.size() && text.at(i).unicode() <= 0x20)
                ++i;
            if (i < text.size() && text.at(i) != u'/')
                text.insert(i, FDir->path() + u'/');
            return text;
        };
        FHost.Running = running;
        const TRunResult result = Run(place(source), place(dest), All);
        QCOMPARE(result.Outcome, TRunOutcome::Stopped);
        // Exactly one box: the first failing check ends the run, and no later check adds its own.
        QCOMPARE(FHost.BoxLines(), QStringList{box.contains(QLatin1String("%1")) ? box.arg(FDir->path()) : box});
        QVERIFY(FStatus.isEmpty());
        QVERIFY(!QFile::exists(Path(QStringLiteral("v7/Language.db"))));
        QVERIFY(!QFile::exists(Path(QStringLiteral("v6/System.db"))));
    }

    // Needs a file system that tells v6 from V6; elsewhere both names would be one folder and the
    // first run would be stopped.
    void caseAndDoubleSlash()
    {
        // Letter case counts on this system, and only one trailing "/" is removed.
        QVERIFY(QDir(FDir->path()).mkpath(QStringLiteral("V6")));
        WriteLanguage(Path(QStringLiteral("v6")));
        TRunResult result = Run(Path(QStringLiteral("v6")), Path(QStringLiteral("V6")), Only(Language));
        QCOMPARE(result.Outcome, TRunOutcome::Completed);
        QCOMPARE(FHost.BoxLines(), QStringList{QStringLiteral("Information: Language settings imported\r\n")});

        // A new host drops the box of the first run, so the list compared below holds the second
        // run's alone.
        FHost = TScriptedHost();
        result = Run(Path(QStringLiteral("v6//")), Path(QStringLiteral("v6")), None);
        // "v6/" and "v6" name one folder: stopped by the identity check.
        QCOMPARE(result.Outcome, TRunOutcome::Stopped);
        QCOMPARE(FHost.BoxLines(),
                 QStringList{
                     QStringLiteral("Error: Version 7 data folder cannot be the same as the version 6 data folder.")});
    }

    void missingDestinationIsCreatedOnlyOnYes_data()
    {
        QTest::addColumn<TAnswer>("answer");
        QTest::addColumn<bool>("created");
        QTest::newRow("Yes") << TAnswer::Yes << true;
        QTest::newRow("No") << TAnswer::No << false;
        QTest::newRow("Cancel") << TAnswer::Cancel << false;
    }
    void missingDestinationIsCreatedOnlyOnYes()
    {
        QFETCH(TAnswer, answer);
        QFETCH(bool, created);
        // Three levels are missing, so a Yes has to create the parents as well as the last folder.
        const QString dest = Path(QStringLiteral("new/deep/v7"));
        FHost.Answers = {answer};
        const TRunResult result = Run(Path(QStringLiteral("v6")), dest + u'/', None);
        // value(0) gives an empty text when no box was shown, so the comparison fails instead of
        // reading past the end of the list. The question names the folder without the slash added
        // above.
        QCOMPARE(FHost.BoxLines().value(0), QStringLiteral("Confirm: Version 7 data folder does not exist:\r") + dest
                                                 + QStringLiteral("\r\rWould you like to create it now?"));
        QCOMPARE(FHost.Boxes.size(), 1);
        QCOMPARE(QFileInfo(dest).isDir(), created);
        QCOMPARE(result.Outcome, created ? TRunOutcome::Completed : TRunOutcome::Stopped);
        // With nothing ticked the run still shows the status line, and no summary.
        QCOMPARE(FStatus, created ? QStringList({QStringLiteral("Importing..."), QString()}) : QStringList());
    }

    // The parent of the destination is a plain file, so creating the folder fails even after a
    // Yes.
    void destinationThatCannotBeCreated()
    {
        WriteAll(Path(QStringLiteral("file")), "x");
        const QString dest = Path(QStringLiteral("file/v7"));
        FHost.Answers = {TAnswer::Yes};
        const TRunResult result = Run(Path(QStringLiteral("v6")), dest, All);
        QCOMPARE(result.Outcome, TRunOutcome::Stopped);
        // Box 0 is the question whether to create the folder; the error follows it as box 1.
        QCOMPARE(FHost.BoxLines().value(1), QStringLiteral("Error: Error creating folder path:\r") + dest);
    }

    void summaryInRunOrderWithEveryImportCalled()
    {
        // Both folders exist but are empty, so each import returns false. That does not end the
        // run: the outcome is still Completed, and only AllImported tells that something is
        // missing.
        const TRunResult result = Run(Path(QStringLiteral("v6")), Path(QStringLiteral("v7")), All);
        QCOMPARE(result.Outcome, TRunOutcome::Completed);
        QVERIFY(!result.AllImported);
        QCOMPARE(result.Summary, EightFalseLines);
        // Each import with a database source says what is missing, in run order,
        // before the summary.
        const QString v6 = Path(QStringLiteral("v6"));
        // Five boxes for eight kinds: the last four kinds report nothing themselves and show up
        // only in the summary.
        QCOMPARE(FHost.BoxLines(),
                 QStringList({QStringLiteral("Error: Cannot find version 6 system database file:\r") + v6
                                  + QStringLiteral("/System.db"),
                              QStringLiteral("Error: Cannot find version 6 language database file:\r") + v6
                                  + QStringLiteral("/Language.db"),
                              QStringLiteral("Error: Cannot find version 6 accounts database file:\r") + v6
                                  + QStringLiteral("/Accounts.db"),
                              QStringLiteral("Error: Cannot find version 6 player notes database file:\r") + v6
                                  + QStringLiteral("/PlayerNotes.db"),
                              QStringLiteral("Information: ") + EightFalseLines}));
        QCOMPARE(FStatus, QStringList({QStringLiteral("Importing..."), QString()}));
    }

    void importedLineAndFoldersAsTyped()
    {
        WriteLanguage(Path(QStringLiteral("v6")));
        const TRunResult result =
            Run(QStringLiteral(" ") + Path(QStringLiteral("v6/ ")), Path(QStringLiteral("v7/")), Only(Language));
        QCOMPARE(result.Outcome, TRunOutcome::Completed);
        // True with one kind ticked out of eight, so kinds left unticked do not count against it.
        QVERIFY(result.AllImported);
        QCOMPARE(FHost.BoxLines(), QStringList{QStringLiteral("Information: Language settings imported\r\n")});
        QCOMPARE(QueryRows(Path(QStringLiteral("v7/Language.db")), QStringLiteral("SELECT * FROM Language")),
                 QStringList{QStringLiteral("P|1|2|3|4|5")});
    }

    void errorEndsTheRun()
    {
        // The file exists, so the import gets past its check for a missing database and fails in
        // the SQL. Unlike a missing file, that ends the run as Failed, and the kinds after
        // Language are not tried.
        ExecSql(Path(QStringLiteral("v6/Language.db")), QStringLiteral("CREATE TABLE Other (X);"));
        const TRunResult result = Run(Path(QStringLiteral("v6")), Path(QStringLiteral("v7")), All);
        QCOMPARE(result.Outcome, TRunOutcome::Failed);
        QCOMPARE(FHost.Errors, QStringList{QStringLiteral("SQLite3 error: no such table: Language")});
        QCOMPARE(FHost.ErrorContexts, QStringList{QStringLiteral("While importing Language settings from:\r")
                                                  + Path(QStringLiteral("v6/Language.db"))});
        // Only System ran before the error; no summary box.
        QCOMPARE(FHost.BoxLines(), QStringList{QStringLiteral("Error: Cannot find version 6 system database file:\r")
                                               + Path(QStringLiteral("v6/System.db"))});
        // The status text is cleared even when an error ends the run.
        QCOMPARE(FStatus, QStringList({QStringLiteral("Importing..."), QString()}));
    }

    // A folder text holding bytes that are not UTF-8 (as a command line or an
    // environment may give it) is refused before anything is created, instead of
    // the data going to a folder of another name.
    void folderPathThatIsNotUtf8IsRefused_data()
    {
        QTest::addColumn<bool>("inDestination");
        QTest::newRow("source") << false;
        QTest::newRow("destination") << true;
    }
    void folderPathThatIsNotUtf8IsRefused()
    {
        QFETCH(bool, inDestination);
        WriteLanguage(Path(QStringLiteral("v6")));
        // 0xE9 announces a sequence of three bytes, but 0xFF can never continue one, so neither
        // byte decodes. The message must show them as \xE9\xFF.
        const QString bad = Path(QStringLiteral("caf")) + DecodeUtf8Escaping("\xE9\xFF/");
        // If the run did ask to create the folder, this Yes would let it, and the listing of the
        // test's folder below would show the extra entry.
        FHost.Answers = {TAnswer::Yes};
        const TRunResult result = inDestination ? Run(Path(QStringLiteral("v6")), bad, All)
                                                : Run(bad, Path(QStringLiteral("v7")), All);
        QCOMPARE(result.Outcome, TRunOutcome::Stopped);
        QCOMPARE(FHost.BoxLines(), QStringList{QStringLiteral("Error: Data folder path is not valid UTF-8 text:\r")
                                               + Path(QStringLiteral("caf\\xE9\\xFF"))});
        QVERIFY(FStatus.isEmpty());
        QCOMPARE(FolderEntries(FDir->path()), QStringList({QStringLiteral("v6"), QStringLiteral("v7")}));
        QCOMPARE(FolderEntries(Path(QStringLiteral("v7"))), QStringList());
    }

    void unableToCreateDirectory()
    {
        // A destination of "/" alone is kept, so the one way to an empty path to
        // create is gone; the error itself still travels as an error.
        FHost.Answers = {TAnswer::Yes};
        // The root exists, so no question is due, and with nothing ticked no import writes there.
        const TRunResult result = Run(Path(QStringLiteral("v6")), QStringLiteral("/"), None);
        QCOMPARE(result.Outcome, TRunOutcome::Completed);
    }

    void realLockOfTheServer()
    {
        // From here on the lock file decides whether version 7 is running, instead of the Running
        // flag. Blank folders serve as the probe: their check comes right after the one for the
        // server, so the blank-folder error means the lock was found free.
        FHost.UseRealLock = true;
        const QString lockPath = TSystemHost::Version7LockPath();
        QVERIFY(QDir().mkpath(QFileInfo(lockPath).path()));
        QFile::remove(lockPath);
        QCOMPARE(Run(QString(), QString(), None).Outcome, TRunOutcome::Stopped);
        QCOMPARE(FHost.BoxLines().value(0), QStringLiteral("Error: Data folder paths cannot be blank"));
        QVERIFY(!QFile::exists(lockPath)); // the check never creates the file

        WriteAll(lockPath, QByteArray());
        // A flock lock belongs to the open file description, so it also conflicts with a separate
        // open of the file within this process; no second process is needed.
        const int holder = ::open(lockPath.toLocal8Bit().constData(), O_RDONLY);
        QVERIFY(holder >= 0);
        // LOCK_NB makes a lock held elsewhere fail the test at once instead of hanging it.
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        FHost = TScriptedHost();
        FHost.UseRealLock = true;
        Run(QString(), QString(), None);
        QCOMPARE(FHost.BoxLines().value(0),
                 QStringLiteral("Error: Version 7 is currently running. You must close it down before importing data."));
        ::close(holder);

        // Closing the descriptor released the lock but left the file in place: a lock file that
        // nobody holds does not count as a running server.
        FHost = TScriptedHost();
        FHost.UseRealLock = true;
        Run(QString(), QString(), None);
        QCOMPARE(FHost.BoxLines().value(0), QStringLiteral("Error: Data folder paths cannot be blank"));
        QFile::remove(lockPath);
    }
};

// Runs with a QCoreApplication, so no display is needed. The include after it supplies the
// meta-object code that a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestRun)
#include "test_run.moc"
