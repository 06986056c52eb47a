// The command line's exit statuses and errors: checks that stop a run, locks, answers, and errors that end one.
#include "CliTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs the import command line on folders made for the test and checks its exit status, the exact
// text of both output streams and what is left on disk. Each test makes its own TCliCase, prepares
// the folders, runs the program and compares. The larger tests take arguments and expected texts
// from a table in the matching _data method, where "<v6>", "<v7>" and "<root>" are placeholders
// that Expand turns into the case's paths. Besides 0, the tests tell apart status 1 for an import
// declined or failed by itself, 3 for a run stopped by a check and 4 for an error that ends it.
class TestCliStatus : public QObject
{
    Q_OBJECT

private slots:
    // The checks that stop the run before any import: exit status 3, the box on
    // standard error, nothing on standard output.
    void stopped_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("serverRunning");
        // The text keeps its placeholders here, since the folders do not exist yet while the table
        // is built; stopped() expands them just before comparing.
        QTest::addColumn<QByteArray>("err");
        // A lock of either kind on the server's lock file means it runs.
        QTest::newRow("server running with a shared lock")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>"} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");

        // Shared by the rows that spell one folder in different ways.
        const QByteArray same("Error: Version 7 data folder cannot be the same as the version 6 data folder.\n");
        // Both paths are blank, yet the server's message is the expected one: the check for a
        // running server comes before the check for blank paths.
        QTest::newRow("server running, blank folders")
            << QStringList{"-s", "", "-d", " "} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");
        // Arguments and message are those of the first row. What differs is the tag, and through
        // it the lock, which is exclusive here. Answering Yes to the questions does not get past a
        // running server.
        QTest::newRow("server running, --yes")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>"} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");
        // White space alone counts as blank, a tab included.
        QTest::newRow("blank source") << QStringList{"-s", " \t ", "-d", "<v7>"} << false
                                      << QByteArray("Error: Data folder paths cannot be blank\n");
        QTest::newRow("blank destination") << QStringList{"-s", "<v6>", "-d", ""} << false
                                           << QByteArray("Error: Data folder paths cannot be blank\n");
        // The destination is the source with a slash and a blank after it: different text that
        // must still be taken for the same folder.
        QTest::newRow("same text") << QStringList{"-s", "<v6>", "-d", "<v6>/ "} << false << same;
        // The link is made by stopped() before the run. Comparing the text of the paths would miss
        // this row.
        QTest::newRow("same folder through a link")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/link-to-v6"} << false << same;
        QTest::newRow("same folder through a dot")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/./v6"} << false << same;
        // A missing source is an error even with -y; it is not offered for creation as a missing
        // destination is.
        QTest::newRow("missing source") << QStringList{"-y", "-s", "<root>/absent", "-d", "<v7>"} << false
                                        << QByteArray("Error: Version 6 data folder does not exist:\n<root>/absent\n");
        // An empty value is the option's, not the next argument.
        QTest::newRow("an empty value after =")
            << QStringList{"-s", "<v6>", "--dest=", "-o", "language"} << false
            << QByteArray("Error: Data folder paths cannot be blank\n");
        // The slash at the end of the argument is gone in the message. Declining the folder ends
        // the run with status 3, like a failed check.
        QTest::newRow("missing destination declined")
            << QStringList{"-s", "<v6>", "-d", "<root>/new/v7/"} << false
            << QByteArray("Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                          "Would you like to create it now? No (standard input is not a terminal)\n"
                          "(standard input is not a terminal: answered No; use --yes to create it)\n");
        // stopped() writes <root>/file as a regular file, so no folder can be made beneath it.
        // --yes gets the run past the question and on to the creation error.
        QTest::newRow("destination cannot be created")
            << QStringList{"--yes", "-s", "<v6>", "-d", "<root>/file/v7"} << false
            << QByteArray("Version 7 data folder does not exist:\n<root>/file/v7\n\n"
                          "Would you like to create it now? Yes (--yes)\n"
                          "Error creating folder path:\n<root>/file/v7\n");
    }

    void stopped()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, serverRunning);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // The link and the plain file matter to one row each; they are made for every row, so the
        // setup does not depend on the tag.
        QVERIFY(QFile::link(folders.Path(QStringLiteral("v6")), folders.Path(QStringLiteral("link-to-v6"))));
        WriteAll(folders.Path(QStringLiteral("file")), "not a folder\n");
        // Read before the run and compared at the end: a stopped run must leave the source byte
        // for byte as it was.
        const QByteArray source = ReadAll(folders.Path(QStringLiteral("v6/Language.db")));
        // Declared outside the if, so that the object holding the lock lives on through the run
        // below.
        TServerLock server(folders.LockPath());
        // The row's tag picks the kind of lock: "shared" in it takes LOCK_SH, anything else
        // LOCK_EX. Renaming the first row without that word would quietly turn it into another
        // exclusive case.
        if (serverRunning)
            QVERIFY(server.Lock(QByteArray(QTest::currentDataTag()).contains("shared") ? LOCK_SH : LOCK_EX));

        const TCliResult result = folders.Run(arguments);
        // The first comparison that fails ends the function, so a row that goes wrong reports the
        // program's message rather than a bare number.
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 3);
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
        // The declined question asks about new/v7; not even its parent folder may have been made.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("new"))));
        // The exact list also catches stray files, such as a journal left beside the database.
        QCOMPARE(QDir(folders.Path(QStringLiteral("v6"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"Language.db"});
        QCOMPARE(ReadAll(folders.Path(QStringLiteral("v6/Language.db"))), source);
    }

    // One run at a time per destination folder: a run that finds it locked by
    // another is refused before any import.
    void anotherRunHoldsTheDestination()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // The test's own process takes the lock on the folder itself. A flock belongs to the open
        // file, so the program, which opens the folder anew, runs into it. O_CLOEXEC keeps the
        // descriptor from being passed on to the program.
        const int fd = ::open(QFile::encodeName(folders.Path(QStringLiteral("v7"))).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // With LOCK_NB a folder that is already locked fails the test at once instead of hanging
        // it.
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
        // The lock must last through this call. The descriptor is closed right after it, before
        // the comparisons, because a failing QCOMPARE returns and would leave it open.
        const TCliResult result = folders.Run({"-y", "-s", "<v6>", "-d", "<v7>/"});
        ::close(fd);
        // The slash given after <v7> does not appear in the message.
        QCOMPARE(result.Err,
                 folders.Expand(QByteArray("Error: Another import into this version 7 data folder is running:\n<v7>\n")));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 3);
        // The refused run leaves nothing behind in the folder, neither a database nor a lock file.
        QCOMPARE(FolderEntries(folders.Path(QStringLiteral("v7"))), QStringList());
    }

    // The server's lock file is only ever tested: when something other than a
    // regular file stands in its place (a pipe would block a plain open), the
    // server is taken not to run.
    void serverLockThatIsNotAFile()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        QCOMPARE(::mkfifo(QFile::encodeName(folders.LockPath()).constData(), 0600), 0);
        // No -y is needed: the destination folder exists and holds no Language.db, so there is
        // nothing to ask.
        const TCliResult result = folders.Run({"-s", "<v6>", "-d", "<v7>", "-o", "language"});
        QCOMPARE(result.Out, QByteArray("Language settings imported\n"));
        QCOMPARE(result.ExitCode, 0);
    }

    void overwrite_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");

        // Declining is not an error that ends the run: it is reported on standard output and gives
        // status 1, not 3 or 4.
        QTest::newRow("declined") << false << 1 << QByteArray("Language settings NOT imported\n");
        QTest::newRow("--yes") << true << 0 << QByteArray("Language settings imported\n");
    }

    void overwrite()
    {
        QFETCH(bool, yes);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const QString existing = folders.Path(QStringLiteral("v7/Language.db"));
        // The single column and the row 'mine' mark the old database, so a run that added to it
        // instead of replacing it would show in the rows compared below.
        ExecSql(existing, QStringLiteral("CREATE TABLE Language (Property TEXT); INSERT INTO Language VALUES ('mine');"));
        const QByteArray before = ReadAll(existing);
        QStringList arguments{"-s", "<v6>", "-d", "<v7>", "-o", "language"};
        if (yes)
            arguments << QStringLiteral("--yes");

        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, QByteArray("WARNING: Language.db database file already exists in destination "
                                        "folder. Do you want to overwrite it?")
                                 + (yes ? " Yes (--yes)\n" + LanguageCounts
                                        : QByteArray(" No (standard input is not a terminal)\n"
                                                     "(standard input is not a terminal: answered No; use --yes to "
                                                     "replace)\n")));
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        // After Yes the content is compared as rows, whatever the bytes of the new file. After No
        // the file must be the same to the byte.
        if (yes)
            QCOMPARE(QueryRows(existing, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        else
            QCOMPARE(ReadAll(existing), before);
    }

    // An error in the copy phase ends the run: exit status 4, no summary. The
    // error says which import met it, and in which file.
    void errorEndsRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onlyLine"); // the error is all of standard error
        QTest::addColumn<QByteArray>("out"); // what was done, and what was not

        const QByteArray failed("Language settings failed: its version 7 file Language.db was not created\n");
        QTest::newRow("language") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << true << failed;
        // System comes before Language and has no source file here, so it is listed as not
        // imported; the six kinds after the failure were never started. On standard error the
        // error comes last but not alone.
        QTest::newRow("all eight") << QStringList{"-s", "<v6>", "-d", "<v7>"} << false
                                   << "System settings NOT imported\n" + failed
                                          + "Accounts not run\nPlayer notes not run\nRing games not run\n"
                                            "Tournaments not run\nBuddy lists not run\nBlacklist not run\n";
        // A dry run meets the same error, as it reads the source too. The kind after the failure
        // is listed as not run.
        QTest::newRow("a dry run") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language,ring", "-n"} << true
                                   << "Dry run: nothing was imported; the version 7 data folder is as it was.\n"
                                          + failed + "Ring games not run\n";
    }

    void errorEndsRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onlyLine);
        QFETCH(QByteArray, out);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const QString source = folders.Path(QStringLiteral("v6/Language.db"));
        // The file is replaced by a sound SQLite database without a Language table: the folder
        // checks pass, the file opens, and the query fails in the copy phase. Without the removal
        // the old Language table would stay beside Other and the import would succeed.
        QVERIFY(QFile::remove(source));
        ExecSql(source, QStringLiteral("CREATE TABLE Other (x);"));

        // The report is asked for here rather than in the table, so that each row checks it, the
        // dry run included.
        const TCliResult result = folders.Run(arguments + QStringList{"--report", "<root>/report.json"});
        // The report is written all the same, with the error and where it happened.
        const QJsonObject report = ReadReport(folders.Path(QStringLiteral("report.json")));
        QCOMPARE(report.value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
        QCOMPARE(report.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(),
                 QStringLiteral("SQLite3 error: no such table: Language"));
        QCOMPARE(report.value(QStringLiteral("error")).toObject().value(QStringLiteral("context")).toString(),
                 folders.Expand(QStringLiteral("While importing Language settings from:\n<v6>/Language.db")));
        // The next check takes entry 1 of the report in each row, even where Language is the only
        // kind asked for: the entries keep their places, with System at 0.
        QVERIFY(ReportLines(report).contains(QStringLiteral("language: result failed")));
        // The report's entry of the kind that failed says why.
        QCOMPARE(report.value(QStringLiteral("imports")).toArray().at(1).toObject().value(QStringLiteral("message")),
                 QJsonValue(QStringLiteral("SQLite3 error: no such table: Language")));
        // On standard error the message gains a period; in the report it stands without one.
        const QByteArray line = folders.Expand(QByteArray("Error: SQLite3 error: no such table: Language.\n"
                                                          "While importing Language settings from:\n"
                                                          "<v6>/Language.db\n"));
        if (onlyLine)
            QCOMPARE(result.Err, line);
        else
            QVERIFY2(result.Err.endsWith(line), result.Err.constData());
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, 4);
    }

    // Output that cannot be written (a full disk, /dev/full) ends with a
    // message and status 4, as the system's tools end: the help as a run.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("a run") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language", "-y"};
    }
    void outputThatCannotBeWritten()
    {
        QFETCH(QStringList, arguments);
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // Writing to this device fails as on a full disk, which makes the case repeatable without
        // filling one.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        // The process is started directly rather than through folders.Run, because standard output
        // has to go to the device.
        QProcess process;
        process.setProcessEnvironment(folders.Environment());
        // An empty standard input means that no question could wait for an answer.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(CLI_PATH), folders.Expand(arguments));
        // Allows two minutes, against Qt's default of 30 seconds; the exit code means something
        // only once the process has ended.
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 4);
        // Matched at the end, because a run may write its count line to standard error first.
        QVERIFY(process.readAllStandardError().endsWith("velmora7-import-cli: Cannot write to standard output.\n"));
    }

    // Paths too long for the system or for SQLite say so, with the limit: a
    // folder the system cannot open is no other run's, and a database path
    // longer than SQLite takes fails its import with SQLite's limit.
    void longPaths()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        // One name of 5000 characters is over Linux's limits of 255 bytes for a name and 4096 for
        // a path, so the system itself refuses it.
        const QString tooLong = folders.Path(QStringLiteral("v7/") + QString(5000, u'x'));
        TCliResult result = folders.Run({"-y", "-s", "<v6>", "-d", tooLong, "-o", "language"});
        QCOMPARE(result.ExitCode, 3);
        QCOMPARE(result.Err, QStringLiteral("Error: Cannot use the version 7 data folder:\n%1\nFile name too long.\n")
                                 .arg(tooLong)
                                 .toUtf8());

        // Deep enough for SQLite, not for the system.
        QString deep = folders.Path(QStringLiteral("v7"));
        // Each turn adds 101 characters in a name well under 255. From a start of 40 characters,
        // five turns give 545 and the sixth 646: over SQLite's 504, far below the system's 4096.
        while (deep.size() < 600)
            deep += QStringLiteral("/") + QString(100, u'd');
        QVERIFY(QDir().mkpath(deep));
        result = folders.Run({"-y", "-s", "<v6>", "-d", deep, "-o", "language"});
        // Status 1, not 4: a database that cannot be created fails its own import without ending
        // the run.
        QCOMPARE(result.ExitCode, 1);
        QCOMPARE(result.Err, QStringLiteral("Error creating database file:\n%1/Language.db\nSQLite3 error: the "
                                            "path is too long: SQLite takes paths of at most 504 bytes here.\n")
                                 .arg(deep)
                                 .toUtf8());
        QCOMPARE(FolderEntries(deep), QStringList());
    }
};

// The tests open no window, so a QCoreApplication is enough. The .moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCliStatus)
#include "test_cli_status.moc"
