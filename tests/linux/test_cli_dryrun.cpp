// A dry run of the command line: its findings on standard output, nothing written, the real run's exit status.
#include "CliTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

// Runs the import program twice for each row of a table: once with --dry-run, then without it in a
// second set of folders prepared the same way. The dry run must match the row's expected text and
// exit status and leave the folders as they were; the real run is held only to the same exit
// status. Rows name folders as <v6>, <v7> and <root>, and Expand puts the case's own paths into
// the expected texts before they are compared.
class TestCliDryRun : public QObject
{
    Q_OBJECT

private slots:
    // A dry run: the checks, each selected import read into memory, its findings
    // on standard output; nothing written, not even the version 7 folder, and its
    // leftovers left as they were. Its exit status is that of the real run on the
    // same folders.
    void dryRun_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        // QByteArray() is null and skips the check, while QByteArray("") would demand an empty
        // standard error.
        QTest::addColumn<QByteArray>("err"); // null: not compared

        const QByteArray first("Dry run: nothing was imported; the version 7 data folder is as it was.\n");
        // Ends at the question, without a newline, because each row appends the answer it expects.
        const QByteArray created("Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                                 "Would you like to create it now?");
        const QByteArray language("  source: <v6>/Language.db\n"
                                  "  records: 2 read, 2 stored, 0 skipped\n");
        // Two records share one key, so one is stored and one skipped. The hint about --report
        // belongs to runs without that option, so the row that passes --report spells out its own
        // text.
        const QByteArray ring("  source: <v6>/RingGames.xml\n"
                              "  records: 2 read, 1 stored, 1 skipped (duplicate key) (use --report FILE to list "
                              "them)\n");
        const QByteArray noTerminal("No (standard input is not a terminal; --yes answers Yes)\n");
        const QByteArray yes("Yes (--yes); without --yes: No (standard input is not a terminal)\n");

        QTest::newRow("a new folder, --yes")
            << "new" << QStringList{"-y", "-s", "<v6>", "-d", "<root>/new/v7", "-o", "language,ring"} << 0
            << first + "Version 7 data folder: <root>/new/v7 does not exist: it would be created\n"
                       "  create it? " + yes
                   + "Language settings: would be imported\n" + language
                   + "  destination: <root>/new/v7/Language.db does not exist: it would be created\n"
                     "Ring games: would be imported\n" + ring
                   + "  destination: <root>/new/v7/RingGames.db does not exist: it would be created\n"
            << created + " Yes (--yes)\n";
        // The sources are still read and counted although the run would stop at the missing
        // folder. The destination lines lose "it would be created", and the status is 3 rather
        // than 1.
        QTest::newRow("a new folder, not created")
            << "new" << QStringList{"-s", "<v6>", "-d", "<root>/new/v7", "-o", "language,ring"} << 3
            << first + "Version 7 data folder: <root>/new/v7 does not exist: it would NOT be created, and the run "
                       "would stop before any import\n"
                       "  create it? " + noTerminal
                   + "Language settings: would NOT be imported\n" + language
                   + "  destination: <root>/new/v7/Language.db does not exist\n"
                     "Ring games: would NOT be imported\n" + ring
                   + "  destination: <root>/new/v7/RingGames.db does not exist\n"
            << created + " No (standard input is not a terminal)\n"
                         "(standard input is not a terminal: answered No; use --yes to create it)\n";
        // The report goes to <root>, outside both data folders, so writing it does not disturb the
        // comparison of their contents.
        QTest::newRow("files kept")
            << "existing"
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language,ring", "--report", "<root>/dry.json"} << 1
            << first + "Language settings: would NOT be imported\n" + language
                   + "  destination: <v7>/Language.db exists: it would be kept\n"
                     "  replace it? " + noTerminal
                   + "Ring games: would NOT be imported\n"
                     "  source: <v6>/RingGames.xml\n"
                     "  records: 2 read, 1 stored, 1 skipped (duplicate key)\n"
                     "  destination: <v7>/RingGames.db exists: it would be kept\n"
                     "  replace it? " + noTerminal
            << QByteArray("WARNING: Language.db database file already exists in destination folder. Do "
                          "you want to overwrite it? No (standard input is not a terminal)\n"
                          "(standard input is not a terminal: answered No; use --yes to replace)\n"
                          "WARNING: RingGames.db database file already exists in destination folder. Do "
                          "you want to overwrite it? No (standard input is not a terminal)\n");
        QTest::newRow("files replaced")
            << "existing" << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language,ring"} << 0
            << first + "Language settings: would be imported\n" + language
                   + "  destination: <v7>/Language.db exists: it would be replaced\n"
                     "  replace it? " + yes
                   + "Ring games: would be imported\n" + ring
                   + "  destination: <v7>/RingGames.db exists: it would be replaced\n"
                     "  replace it? " + yes
            << QByteArray();
        // The kinds are given as blacklist,language but reported in the order of the run, language
        // first. One missing source makes the status 1 even though the other import would succeed,
        // and -q does not silence the findings.
        QTest::newRow("a source not found")
            << "existing" << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "blacklist,language", "-q"} << 1
            << first + "Language settings: would be imported\n" + language
                   + "  destination: <v7>/Language.db exists: it would be replaced\n"
                     "  replace it? " + yes
                   + "Blacklist: would NOT be imported\n"
                     "  source: <v6>/Blacklist.xml (not found)\n"
                     "  destination: <v7>/Blacklist.db does not exist\n"
            << QByteArray();
        // An unreadable source ends the run with status 4. Ring games come later in the order, so
        // they are told as not run, although their source is fine.
        QTest::newRow("a source that cannot be read")
            << "broken" << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language,ring"} << 4
            << first + "Language settings failed: its version 7 file Language.db was not created\n"
                       "Ring games not run\n"
            << QByteArray("Error: SQLite3 error: file is not a database.\n"
                          "While importing Language settings from:\n<v6>/Language.db\n");
    }

    void dryRun()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        // Used on both sets of folders; the two exit statuses can be compared only because the
        // preparation is identical.
        const auto prepare = [&setup](const TCliCase &folders) {
            // Both records have the key A, which gives 2 read, 1 stored, 1 skipped. The second
            // record opens on the fourth line of the text, hence "RingGames.xml:4" in the expected
            // report.
            WriteAll(folders.Path(QStringLiteral("v6/RingGames.xml")),
                     "<RingGame>\n<GameID>A</GameID>\n</RingGame>\n<RingGame>\n<GameID>A</GameID>\n</RingGame>\n");
            // The two old destinations are a real database with another table and a plain text
            // file: both count as existing, whatever they hold. The third file is the leftover
            // that a dry run has to leave alone.
            if (setup == u"existing") {
                ExecSql(folders.Path(QStringLiteral("v7/Language.db")), QStringLiteral("CREATE TABLE Old (x);"));
                WriteAll(folders.Path(QStringLiteral("v7/RingGames.db")), "not even a database");
                WriteAll(folders.Path(QStringLiteral("v7/Language.db.importing-0123456789ab")), "left by a run that was killed");
            } else if (setup == u"broken") {
                // Replaces the case's usable Language.db, so that SQLite itself refuses the file
                // with "file is not a database".
                WriteAll(folders.Path(QStringLiteral("v6/Language.db")),
                         "This is not a database, just some text that is long enough to look like a header.\n");
            }
        };
        TCliCase folders;
        QVERIFY(folders.IsValid());
        prepare(folders);
        // Both snapshots have to be taken after the preparation and before the run; otherwise the
        // later comparison would blame the run for the test's own files.
        const auto source = folders.Snapshot(QStringLiteral("v6"));
        const auto dest = folders.Snapshot();

        // The option is added here and not in the rows, since the real run below takes the same
        // arguments. A row must therefore not end with "--", after which --dry-run would be a
        // plain argument.
        const TCliResult result = folders.Run(arguments + QStringList{"--dry-run"});
        QCOMPARE(result.Out, folders.Expand(out));
        if (!err.isNull())
            QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.ExitCode, exitCode);
        QCOMPARE(folders.Snapshot(QStringLiteral("v6")), source);
        QCOMPARE(folders.Snapshot(), dest);
        // Checks the parent as well: with --yes the findings say that new/v7 would be created, yet
        // not even "new" may appear.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("new"))));
        // Looks for a whole argument equal to --report, so a row written as --report=FILE would
        // skip these checks.
        if (arguments.contains(QStringLiteral("--report"))) {
            // The report tells the records of the imports whose file would be kept.
            const QJsonObject report = ReadReport(folders.Path(QStringLiteral("dry.json")));
            QCOMPARE(report.value(QStringLiteral("dryRun")), QJsonValue(true));
            // The counts come from reading the source into memory, so "stored 2" stands beside
            // "wouldImport false" without contradiction.
            QCOMPARE(ReportLines(report),
                     QStringList({"language: result not imported", "language: read 2", "language: stored 2",
                                  "language: skipped 0", "language: sourceFound true",
                                  "language: destinationExists true", "language: wouldImport false",
                                  "ring: result not imported", "ring: read 2", "ring: stored 1", "ring: skipped 1",
                                  "ring: sourceFound true", "ring: destinationExists true", "ring: wouldImport false",
                                  "ring: RingGames.xml:4 duplicate key [A]"}));
        }

        // The real run writes files, so it gets fresh folders instead of those just compared.
        TCliCase real;
        QVERIFY(real.IsValid());
        prepare(real);
        QCOMPARE(real.Run(arguments).ExitCode, exitCode);
    }
};

// The main function sets up a QCoreApplication, so the test needs no display. The moc output is
// included after it because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCliDryRun)
#include "test_cli_dryrun.moc"
