// What the command line tells of a run: count lines, --quiet and --verbose, and its report in a file or on output.
#include "CliTestSupport.h"
#include "run/ImportRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Runs the command line importer on small folder trees made for the test and compares its exit
// code, standard error, standard output and JSON report with exact expected values. A test creates
// a TCliCase, checks IsValid, writes the input files the case needs, and only then calls Run,
// because the program sees just what is on disk by that time. The marks <root>, <v6> and <v7> in
// arguments and expected texts stand for that case's folders, and Expand puts the real paths in.
// Qt Test calls a slot ending in _data first and then its namesake once for each row. The class
// has no fields, so no test depends on another.
class TestCliReport : public QObject
{
    Q_OBJECT

private slots:
    // After each import, its count line on standard error with the reasons of
    // what it left out and, without --report, how to list them; warnings on lines
    // of their own, before it. --quiet leaves the count lines out and keeps the
    // warnings about the data, the questions and the summary. In a pipe, never a
    // "\r" or an escape code.
    void countLines_data()
    {
        // A row's values must follow in the order and with the exact types of these columns, since
        // Qt Test checks the types as the row is filled; QFETCH later finds them by column name.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("languageExists"); // a version-7 Language.db, kept
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QByteArray warning("Warning: Ring games: The file RingGames.xml ends inside a record (line 8), which "
                                 "was dropped.\n");
        // The numbers have to add up: 4 read is 1 stored plus 3 skipped, and the 3 split into 2
        // unused properties and 1 duplicate. The text has no line end, because a row completes it
        // with either the hint or a bare newline.
        const QByteArray system("System settings: 4 read, 1 stored, 3 skipped (property not used by version 7: 2, "
                                "duplicate key: 1)");
        const QByteArray language("Language settings: 3 read, 2 stored, 1 skipped (duplicate key)");
        // The part left out stands outside the sum: 3 read is 1 stored plus 2 skipped, and the
        // record that lost a part is not counted a second time for it.
        const QByteArray ring("Ring games: 3 read, 1 stored, 2 skipped (duplicate key: 1, cut off by the end of the "
                              "file: 1), 1 part of a record left out");
        // Starts with a space and ends with the newline, so that it both continues and closes a
        // count line.
        const QByteArray hint(" (use --report FILE to list them)\n");
        const QByteArray imported("System settings imported\nLanguage settings imported\n"
                                  "Ring game settings imported\nBlacklist settings NOT found/imported\n");
        // Differs from the summary above in the language line alone: keeping the old Language.db
        // must not stop the kinds that come after it.
        const QByteArray kept("System settings imported\nLanguage settings NOT imported\n"
                              "Ring game settings imported\nBlacklist settings NOT found/imported\n");
        // The answer shows up twice, once at the end of the question and once on a line of its own
        // that names --yes, because there is no terminal to ask.
        const QByteArray question("WARNING: Language.db database file already exists in destination "
                                  "folder. Do you want to overwrite it? No (standard input is not a terminal)\n"
                                  "(standard input is not a terminal: answered No; use --yes to replace)\n");

        // The warning stands between the language and ring counts since it belongs to the ring
        // games, and a kind's warnings come before its own count line.
        QTest::newRow("count lines") << QStringList{} << false << imported
                                     << system + hint + language + hint + warning + ring + hint;
        // With a report file the same lines end in a plain newline: the report lists the records,
        // so the advice to ask for one would be pointless.
        QTest::newRow("--report: no hint") << QStringList{"--report", "<root>/report.json"} << false << imported
                                           << system + '\n' + language + '\n' + warning + ring + '\n';
        QTest::newRow("--quiet") << QStringList{"--quiet"} << false << imported << warning;
        QTest::newRow("-q with --report") << QStringList{"-q", "--report", "<root>/report.json"} << false << imported
                                          << warning;
        // The question takes the place of the language count line. The file was kept, so there are
        // no language counts to tell.
        QTest::newRow("a file kept") << QStringList{} << true << kept
                                     << system + hint + question + warning + ring + hint;
        // --quiet drops the two count lines but not the question, without which a user could not
        // tell why the language settings were not imported.
        QTest::newRow("a file kept, --quiet") << QStringList{"-q"} << true << kept << question + warning;
        // A run with -q -y that imports what it can writes only its summary and
        // the warnings: the questions --yes answers are not told.
        QTest::newRow("a file replaced, -q -y") << QStringList{"-q", "-y"} << true << imported << warning;
    }

    void countLines()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, languageExists);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteSkips(folders);
        // Any existing Language.db is enough to raise the question, so a database with one
        // unrelated table will do. It has to be there before Run.
        if (languageExists)
            ExecSql(folders.Path(QStringLiteral("v7/Language.db")), QStringLiteral("CREATE TABLE Old (x);"));
        // The row's options go after the fixed ones. The expected texts of these rows hold no
        // folder marks, so they are compared below without Expand.
        const TCliResult result =
            folders.Run(QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "system,language,ring,blacklist"} + options);
        QCOMPARE(result.Err, err);
        QCOMPARE(result.Out, out);
        // The same code holds for all rows, even the one where -y replaces the file, because the
        // blacklist is selected in each and its source is not found.
        QCOMPARE(result.ExitCode, 1);
    }

    // --verbose tells each record left out as it is met, before the count line.
    void verbose()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteSkips(folders);
        // Also checks that short options can be joined: -yv is -y and -v together.
        const TCliResult result = folders.Run({"-s", "<v6>", "-d", "<v7>", "-o", "system,ring", "-yv"});
        // The blacklist is not selected here, so nothing is missing and the result is 5, where the
        // runs above that selected it gave 1.
        QCOMPARE(result.ExitCode, 5);
        // The last piece stops in the middle of the count line on purpose. It proves that the
        // three record lines come before the counts, while the reasons that follow are left to
        // countLines.
        const QByteArray system("System settings: left out: Settings rowid 2: property not used by version 7 (AdminHash)\n"
                                "System settings: left out: Settings rowid 3: property not used by version 7 (LoginChime)\n"
                                "System settings: left out: Settings rowid 4: duplicate key (SiteName)\n"
                                "System settings: 4 read, 1 stored, 3 skipped");
        // A check from the very start of the output, so anything written ahead of the first record
        // left out fails the test.
        QVERIFY2(result.Err.startsWith(system), result.Err.constData());
        QVERIFY2(result.Err.contains("Ring games: part of a record left out: RingGames.xml line 5: text beside "
                                     "<RingGame> on its line, not read (<RingGame> <!-- copy -->)\n"
                                     "Ring games: left out: RingGames.xml line 5: duplicate key (A)\n"
                                     "Ring games: left out: RingGames.xml line 8: cut off by the end of the file (B)\n"),
                 result.Err.constData());
    }

    // The report names every record left out: the table and rowid, or the file
    // and the line of the record's opening tag; the reason; the key or the
    // property. Parts of records left out are there too, and the warnings.
    void report()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        WriteSkips(folders);
        // The source is given with a slash at its end and the destination without one, which lets
        // the checks below show that the report repeats both paths as they were typed.
        const TCliResult result = folders.Run(
            {"-s", "<v6>/", "-d", "<v7>", "-o", "system,language,ring,blacklist", "--report", "<root>/report.json"});
        QCOMPARE(result.ExitCode, 1);

        const QJsonObject report = ReadReport(folders.Path(QStringLiteral("report.json")));
        QCOMPARE(report.value(QStringLiteral("program")).toString(), QStringLiteral("velmora7-import-cli 7.01"));
        QCOMPARE(report.value(QStringLiteral("source")).toString(), folders.Expand(QStringLiteral("<v6>/")));
        QCOMPARE(report.value(QStringLiteral("destination")).toString(), folders.Expand(QStringLiteral("<v7>")));
        // Compared as a JSON value rather than through toBool, which would give false for a
        // missing key as well and so hide its absence.
        QCOMPARE(report.value(QStringLiteral("dryRun")), QJsonValue(false));
        // Every kind ran, and the ring games warned that their file was cut off.
        QCOMPARE(report.value(QStringLiteral("outcome")).toString(), QStringLiteral("completed with warnings"));
        // isNull is true for a JSON null but not for a missing key, so the report must carry
        // "error" even when there was none.
        QVERIFY(report.value(QStringLiteral("error")).isNull());
        const QJsonArray imports = report.value(QStringLiteral("imports")).toArray();
        // The report has an entry for each row of RunTable, including the kinds that -o did not
        // name.
        QCOMPARE(imports.size(), qsizetype(RunTable.size()));
        // Index 3 follows the order of the kinds: system, language, accounts, notes. A kind
        // inserted before the notes would move it. The notes were not selected, yet their entry
        // still gives the label and both file names, which differ from each other.
        const QJsonObject notes = imports.at(3).toObject();
        QCOMPARE(notes.value(QStringLiteral("kind")).toString(), QStringLiteral("notes"));
        QCOMPARE(notes.value(QStringLiteral("label")).toString(), QStringLiteral("Player notes"));
        QCOMPARE(notes.value(QStringLiteral("sourceFile")).toString(), QStringLiteral("PlayerNotes.db"));
        QCOMPARE(notes.value(QStringLiteral("destinationFile")).toString(), QStringLiteral("PlayerData.db"));
        QCOMPARE(notes.value(QStringLiteral("result")).toString(), QStringLiteral("not selected"));

        // ReportLines turns the report into flat lines that are compared in order. "Settings:2" is
        // a table and rowid, "RingGames.xml:5" a file and line. Kinds that were not selected add
        // no lines here, and the blacklist, whose source was missing, has a result but no counts.
        QCOMPARE(ReportLines(report),
                 QStringList({"system: result imported", "system: read 4", "system: stored 1", "system: skipped 3",
                              "system: Settings:2 property not used by version 7 [AdminHash]",
                              "system: Settings:3 property not used by version 7 [LoginChime]",
                              "system: Settings:4 duplicate key [SiteName]", "language: result imported",
                              "language: read 3", "language: stored 2", "language: skipped 1",
                              "language: Language:3 duplicate key [Welcome]", "ring: result imported",
                              "ring: read 3", "ring: stored 1", "ring: skipped 2",
                              "ring: RingGames.xml:5 part text beside <RingGame> on its line, not read "
                              "[<RingGame> <!-- copy -->]",
                              "ring: RingGames.xml:5 duplicate key [A]",
                              "ring: RingGames.xml:8 cut off by the end of the file [B]",
                              "ring: warning The file RingGames.xml ends inside a record (line 8), which was dropped.",
                              "blacklist: result not imported"}));
    }

    // The report is written whenever the run began, even when it stopped before
    // any import or an error ended it; a report that cannot be written is an
    // error before the run.
    void reportOfARunThatImportedNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("machineSettings"); // Velmora 7.conf
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QString>("outcome"); // empty: no report

        // The destination is valid and -y answers the questions, so the missing source folder
        // alone stops the run.
        QTest::newRow("stopped before any import")
            << QStringList{"-y", "-s", "<root>/absent", "-d", "<v7>", "--report", "<root>/report.json"} << QByteArray()
            << 3
            << QByteArray("Error: Version 6 data folder does not exist:\n<root>/absent\n") << "stopped";
        // No -d is given, so the destination has to come from DataFolder in the machine settings.
        // That value is refused, which ends the run as "failed" with code 4, whereas a missing
        // source folder gives "stopped" with code 3.
        QTest::newRow("a default folder that cannot be read")
            << QStringList{"-y", "-s", "<v6>", "--report", "<root>/report.json"} << QByteArray("DataFolder=a, b\n")
            << 4
            << QByteArray("Error: Invalid data type for 'DataFolder'\n") << "failed";
        // Source and destination are both usable here, so the empty version-7 folder checked by
        // the test shows that the report path is tried before any import starts.
        QTest::newRow("a report in a folder that does not exist")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>", "--report", "<root>/absent/report.json"} << QByteArray()
            << 4
            << QByteArray("Error: Cannot write the report file \"<root>/absent/report.json\": No such file or "
                          "directory.\n")
            << "";
    }

    void reportOfARunThatImportedNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, machineSettings);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QFETCH(QString, outcome);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // The settings must be in place before Run, as the program reads them when it looks for
        // its default folder.
        WriteSettings(folders.Path(QStringLiteral("etc/Dravenholt/Velmora 7.conf")), machineSettings);
        // This is the path for all rows, including the one that asks for a report in an absent
        // folder; there it shows that no report is put here instead.
        const QString path = folders.Path(QStringLiteral("report.json"));
        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, exitCode);
        // Whatever ended the run, the destination must still be empty, without even a half-made
        // database.
        QCOMPARE(FolderEntries(folders.Path(QStringLiteral("v7"))), QStringList());
        // An empty outcome marks the row whose report could not be written. There is nothing to
        // parse, so the test ends here.
        if (outcome.isEmpty()) {
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        const QJsonObject report = ReadReport(path);
        QCOMPARE(report.value(QStringLiteral("outcome")).toString(), outcome);
        // Every kind was selected, and none was reached.
        QStringList notRun;
        // The names must keep the order of the report's entries, since the lists are compared item
        // by item. Without -o all eight kinds are selected, hence "not run" and not "not
        // selected".
        for (const char *kind : {"system", "language", "accounts", "notes", "ring", "tournaments", "buddies",
                                 "blacklist"})
            notRun << QStringLiteral("%1: result not run").arg(QLatin1String(kind));
        QCOMPARE(ReportLines(report), notRun);
    }

    // "--report -" writes the report to standard output, and nothing else goes
    // there: the summary, or a dry run's lines, go to standard error after what
    // is written there anyway. No file is written.
    void reportToStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QStringList>("report"); // ReportLines

        // The folders are used as TCliCase makes them, without WriteSkips, so both language
        // records are stored and none is skipped. The summary, which normally goes to standard
        // output, follows the counts on standard error.
        QTest::newRow("a run") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << 0
                               << LanguageCounts + "Language settings imported\n"
                               << QStringList{"language: result imported", "language: read 2", "language: stored 2",
                                              "language: skipped 0"};
        // The counts tell what an import would store, and the result reads "imported" although
        // nothing is written. A reader of the report has to look at dryRun or wouldImport to tell
        // the two apart. There is no separate count line, as the "records" line holds the numbers.
        QTest::newRow("a dry run")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language", "--dry-run"} << 0
            << QByteArray("Dry run: nothing was imported; the version 7 data folder is as it was.\n"
                          "Language settings: would be imported\n"
                          "  source: <v6>/Language.db\n"
                          "  records: 2 read, 2 stored, 0 skipped\n"
                          "  destination: <v7>/Language.db does not exist: it would be created\n")
            << QStringList{"language: result imported", "language: read 2",        "language: stored 2",
                           "language: skipped 0",       "language: sourceFound true", "language: destinationExists false",
                           "language: wouldImport true"};
        // A run that fails early must still put a whole report on standard output, so that a
        // program reading it gets valid JSON along with exit code 3.
        QTest::newRow("a run that stops before any import")
            << QStringList{"-s", "<root>/absent", "-d", "<v7>", "-o", "language"} << 3
            << QByteArray("Error: Version 6 data folder does not exist:\n<root>/absent\n")
            << QStringList{"language: result not run"};
        // The test adds "--report -" after these arguments, so the file named first has to lose.
        // The folder comparison at the end would find a report.json if it had been written.
        QTest::newRow("the last --report counts")
            << QStringList{"--report", "<root>/report.json", "-s", "<v6>", "-d", "<v7>", "-o", "language", "-q"} << 0
            << QByteArray("Language settings imported\n") << QStringList{"language: result imported",
                                                                         "language: read 2", "language: stored 2",
                                                                         "language: skipped 0"};
    }

    void reportToStandardOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QFETCH(QStringList, report);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // Taken before the run and compared after it. A report file made beside the data folders
        // would show up as a new entry.
        const auto before = FolderEntries(folders.Path(QString()));
        const TCliResult result = folders.Run(arguments + QStringList{"--report", "-"});
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.ExitCode, exitCode);
        QJsonParseError error;
        // The whole of standard output is parsed, not a part cut out of it. Text before or after
        // the JSON object is a parse error, which is how a stray summary line would be caught.
        const QJsonDocument document = QJsonDocument::fromJson(result.Out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, result.Out.constData());
        QVERIFY(result.Out.endsWith("}\n"));
        // The schema check takes the raw bytes and returns a description of the first mismatch it
        // has to tell, so an empty string means that the report fits.
        QCOMPARE(ReportSchemaMismatch(result.Out), QString());
        QCOMPARE(ReportLines(document.object()), report);
        QCOMPARE(FolderEntries(folders.Path(QString())), before);
        // A relative name is looked up in the test's working directory, where a program that took
        // "-" for a file name would be expected to leave it.
        QVERIFY(!QFileInfo::exists(QStringLiteral("-")));
    }

    // The report never takes the place of a file the run only reads or makes: a
    // path in the version-6 folder (however spelt), a version-7 database, a file
    // beside one that the imports use, or either folder is refused before
    // anything is done. Anywhere else the report is written aside and takes its
    // place when complete.
    void reportNeverReplacesAFileOfTheRun_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("refusal"); // empty: the report is written
        // The refusal texts leave out the program name, the path and the closing help line. The
        // test adds these, so a row holds just the reason.
        const QString intoSource = QStringLiteral(
            "The report cannot be written into the version 6 data folder, which is only ever read:");
        const QString overDatabase = QStringLiteral("The report cannot take the place of a version 7 database file, "
                                                    "nor of a file beside one that the imports use:");
        const QString overFolder = QStringLiteral("The report cannot take the place of a data folder:");
        QTest::newRow("a version-6 database") << "<v6>/Language.db" << intoSource;
        QTest::newRow("a new file in the version-6 folder") << "<v6>/report.json" << intoSource;
        // The path begins in the version-7 folder and leads back into the source. Comparing the
        // start of the text with the source folder would let it through.
        QTest::newRow("the version-6 folder spelt otherwise") << "<v7>/../v6/Language.db" << intoSource;
        // Only the language is imported, so System.db is not a target of this run. It is refused
        // all the same.
        QTest::newRow("a version-7 database") << "<v7>/System.db" << overDatabase;
        QTest::newRow("a version-7 log") << "<v7>/System.db-wal" << overDatabase;
        // This file does not exist when the run starts, so the refusal rests on its name and not
        // on finding it there.
        QTest::newRow("a file being built") << "<v7>/Language.db.importing" << overDatabase;
        QTest::newRow("the version-6 folder") << "<v6>" << overFolder;
        // The slash at the end must not hide that this is the data folder itself.
        QTest::newRow("the version-7 folder") << "<v7>/" << overFolder;
        QTest::newRow("another folder") << "<root>" << QStringLiteral("The report cannot take the place of a folder:");
        // The version-7 folder is not closed as a whole: a name that belongs to no database is
        // accepted.
        QTest::newRow("another file of the version-7 folder") << "<v7>/report.json" << QString();
        QTest::newRow("an existing report") << "<root>/report.json" << QString();
    }
    void reportNeverReplacesAFileOfTheRun()
    {
        QFETCH(QString, report);
        QFETCH(QString, refusal);
        TCliCase folders;
        QVERIFY(folders.IsValid());
        ExecSql(folders.Path(QStringLiteral("v7/System.db")), QStringLiteral("CREATE TABLE Old (x);"));
        // Written after ExecSql is done with the database, so that SQLite is not handed this text
        // as a log while the table is created.
        WriteAll(folders.Path(QStringLiteral("v7/System.db-wal")), "the old file's log");
        WriteAll(folders.Path(QStringLiteral("report.json")), "an earlier report");
        // Both snapshots come after the last setup step and before Run, so any difference found
        // later was made by the program.
        const auto source = folders.Snapshot(QStringLiteral("v6"));
        const auto dest = folders.Snapshot();
        const TCliResult result = folders.Run({"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language", "--report", report});
        // Checked ahead of the branch because the source has to stay unchanged in accepted and
        // refused runs alike.
        QCOMPARE(folders.Snapshot(QStringLiteral("v6")), source);
        if (!refusal.isEmpty()) {
            QCOMPARE(result.ExitCode, 2);
            QCOMPARE(result.Out, QByteArray());
            // The path is shown as it was typed, with the marks filled in but "<v7>/../v6" not
            // shortened, so users recognise their own argument.
            QCOMPARE(result.Err, (QStringLiteral("velmora7-import-cli: ") + refusal + u'\n' + folders.Expand(report)
                                  + QStringLiteral("\nTry 'velmora7-import-cli --help'.\n"))
                                     .toUtf8());
            // The old System.db and its log must survive a refusal. An accepted run is not held to
            // this, since it adds Language.db.
            QCOMPARE(folders.Snapshot(), dest);
            return;
        }
        QCOMPARE(result.ExitCode, 0);
        // The earlier report was plain text and not JSON, so reading an outcome from this path
        // proves that the new report replaced it.
        QCOMPARE(ReadReport(folders.Expand(report)).value(QStringLiteral("outcome")).toString(),
                 QStringLiteral("completed"));
        // Nothing is left of the file written aside.
        QCOMPARE(QDir(QFileInfo(folders.Expand(report)).path())
                     .entryList({QFileInfo(folders.Expand(report)).fileName() + QStringLiteral(".writing*")},
                                QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList());
    }
};

// Supplies main with a QCoreApplication, so the tests need no display. The .moc file must be
// included after the class because Q_OBJECT is used in a source file, not in a header.
QTEST_GUILESS_MAIN(TestCliReport)
#include "test_cli_report.moc"
