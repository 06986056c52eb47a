// The command line on a terminal: its live progress lines, fitted to the width, and its questions, as typed.
#include "CliTestSupport.h"

#include <QFile>
#include <QTest>

// Runs the command line on a terminal of a chosen width and type, types answers at its prompts and
// compares what stays on the screen with the expected lines. RunOnTerminal gives the exit status
// and the raw output; Screen reduces that output to the lines left standing, and LiveLines picks
// out the progress lines rewritten on the way. The first test covers the progress line and one
// question about a missing folder, the second two questions about files that exist. Expected lines
// carry placeholders, expanded once the case's folders exist.
class TestCliTerminal : public QObject
{
    Q_OBJECT

private slots:
    // On a terminal, each import shows a live progress line on standard error,
    // rewritten in place, that its count line replaces; it fits the terminal's
    // width. Nowhere else: not with --quiet, not when standard error goes to a
    // file. A question is asked there, and answered as typed.
    void terminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("rows");    // of the version-6 Language.db; 0: the case's two
        QTest::addColumn<int>("columns");
        QTest::addColumn<QByteArray>("term");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("errToFile");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("screen");
        QTest::addColumn<int>("liveLines"); // at least so many (0: none at all)

        // With -y no question appears, so the screen holds just the count line and the result
        // line.
        const QStringList language{"-y", "-s", "<v6>", "-d", "<v7>", "-o", "language"};
        // Every generated record has a property name of its own, so none is skipped.
        const QString bigCounts = QStringLiteral("Language settings: 500,000 read, 500,000 stored, 0 skipped");
        const QString imported = QStringLiteral("Language settings imported");
        const QString smallCounts = QString::fromUtf8(LanguageCounts).trimmed();
        // The prompt is left out, because the typed answer is echoed after it and differs between
        // the rows.
        const QStringList asked{"Version 7 data folder does not exist:", "<root>/new/v7", "",
                                "Would you like to create it now?"};

        // Two records are enough for one live line, as even a short import must show its last
        // state.
        QTest::newRow("a small import") << language << 0 << 80 << QByteArray("xterm") << QByteArray() << false << 0
                                        << QStringList{smallCounts, imported} << 1;
        // The number of live lines depends on the machine's speed, so the count is a lower bound.
        QTest::newRow("a large import") << language << 500000 << 80 << QByteArray("xterm") << QByteArray() << false
                                        << 0 << QStringList{bigCounts, imported} << 3;
        // Live lines may take at most 23 of the 24 columns, which is just the length of "Language
        // settings: 100%". The count line is expected in full all the same.
        QTest::newRow("a narrow terminal") << language << 500000 << 24 << QByteArray("xterm") << QByteArray()
                                           << false << 0 << QStringList{bigCounts, imported} << 3;
        // Progress is still shown here, but without escape sequences; terminal() checks both.
        QTest::newRow("a dumb terminal") << language << 500000 << 80 << QByteArray("dumb") << QByteArray() << false
                                         << 0 << QStringList{bigCounts, imported} << 3;
        // The option drops the count line along with the progress, which leaves the result line.
        QTest::newRow("--quiet") << language + QStringList{"-q"} << 500000 << 80 << QByteArray("xterm")
                                 << QByteArray() << false << 0 << QStringList{imported} << 0;
        // The count line goes to the file, where terminal() reads it; the terminal gets the result
        // line alone.
        QTest::newRow("standard error to a file") << language << 500000 << 80 << QByteArray("xterm") << QByteArray()
                                                  << true << 0 << QStringList{imported} << 0;
        // Without -y a missing destination is asked about. The typed y shows on the screen as the
        // terminal's echo.
        QTest::newRow("a question answered Yes")
            << QStringList{"-s", "<v6>", "-d", "<root>/new/v7", "-o", "language"} << 0 << 80 << QByteArray("xterm")
            << QByteArray("y\n") << false << 0 << asked + QStringList{"[y/N] y", smallCounts, imported} << 1;
        // The refusal stops the run before any import, hence status 3 and no live line.
        QTest::newRow("a question answered No")
            << QStringList{"-s", "<v6>", "-d", "<root>/new/v7", "-o", "language"} << 0 << 80 << QByteArray("xterm")
            << QByteArray("n\n") << false << 3 << asked + QStringList{"[y/N] n"} << 0;
    }

    void terminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QByteArray, term);
        QFETCH(QByteArray, answer);
        QFETCH(bool, errToFile);
        QFETCH(int, exitCode);
        QFETCH(QStringList, screen);
        QFETCH(int, liveLines);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // Replaces the case's source by a generated one. The recursive query counts from 1 up to
        // rows, so the properties run from P1 to P500000, all different, each with a random first
        // text.
        if (rows > 0) {
            const QString source = folders.Path(QStringLiteral("v6/Language.db"));
            QVERIFY(QFile::remove(source));
            ExecSql(source, QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1)"
                                           " INSERT INTO Language SELECT 'P' || i, hex(randomblob(8)), '', '', '', ''"
                                           " FROM c;")
                                .arg(rows));
        }
        const QString errFile = errToFile ? folders.Path(QStringLiteral("err.txt")) : QString();
        const TTerminalResult result = RunOnTerminal(folders, arguments, columns, term, answer, errFile);
        QCOMPARE(result.ExitCode, exitCode);
        QCOMPARE(Screen(result.Output), folders.Expand(screen.join(u'\n')).split(u'\n'));
        // Escape sequences must be there exactly when the terminal is not dumb and progress is
        // due. The question answered No expects none, although its terminal could show them.
        QCOMPARE(result.Output.contains('\x1b'), term != "dumb" && liveLines > 0);
        // The note for answers taken without a terminal must not show up, as standard input is the
        // terminal here.
        QVERIFY(!result.Output.contains("standard input is not a terminal"));

        const QStringList live = LiveLines(result.Output);
        // Above zero liveLines is a lower bound; at zero the list must be empty.
        QVERIFY2(live.size() >= liveLines && (liveLines > 0 || live.isEmpty()), qPrintable(live.join(u'\n')));
        int percent = 0;
        for (const QString &line : live) {
            // Strictly less than the width: a line that filled the last column could wrap, and
            // rewriting it from the start of the line would leave its first part standing.
            QVERIFY2(line.size() < columns, qPrintable(line));
            QVERIFY2(line.startsWith(QLatin1String("Language settings: ")), qPrintable(line));
            // Takes the third word and cuts it at the percent sign: "Language settings: 45%,
            // 225,000 records" gives "45%," and then 45.
            const int now = line.section(u' ', 2, 2).section(u'%', 0, 0).toInt();
            // The figure may repeat from one line to the next but must not fall.
            QVERIFY2(now >= percent, qPrintable(line));
            percent = now;
        }
        if (liveLines > 0) {
            QCOMPARE(percent, 100);
            // The last one is complete, with every record.
            if (columns >= 80 && rows == 0)
                QCOMPARE(live.last(), QStringLiteral("Language settings: 100%, 2 records"));
        }
        if (errToFile)
            QCOMPARE(ReadAll(errFile), QByteArray("Language settings: 500,000 read, 500,000 stored, 0 skipped\n"));
    }

    // A question asked on the terminal: Ctrl-D answers No and ends the prompt's
    // line, so that what follows starts on a line of its own, and the next
    // question is asked all the same. A dry run asks nothing: it takes the
    // default, No, and says what each answer would do.
    void questionsOnTerminal_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("answer"); // typed at each prompt
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("screen");

        // Two kinds give two questions, so the second shows that the run goes on after the first
        // was answered.
        const QStringList run{"-s", "<v6>", "-d", "<v7>", "-o", "language,ring"};
        const QString language = QStringLiteral("WARNING: Language.db database file already exists in "
                                                "destination folder. Do you want to overwrite it?");
        const QString ring = QStringLiteral("WARNING: RingGames.db database file already exists in "
                                            "destination folder. Do you want to overwrite it?");
        const QString notAsked = QStringLiteral(" No (dry run: not asked; the real run asks it here, and No is its "
                                                "default)");
        const QString wouldAsk = QStringLiteral("  replace it? the real run asks on the terminal: Yes replaces it, No "
                                                "(the default) keeps it");
        // A dry run still reads the sources, which is why it can give counts for databases that it
        // would keep.
        const QStringList keptLines{"Dry run: nothing was imported; the version 7 data folder is as it was.",
                                    "Language settings: would NOT be imported",
                                    "  source: <v6>/Language.db",
                                    "  records: 2 read, 2 stored, 0 skipped",
                                    "  destination: <v7>/Language.db exists: it would be kept",
                                    wouldAsk,
                                    "Ring games: would NOT be imported",
                                    "  source: <v6>/RingGames.xml",
                                    "  records: 1 read, 1 stored, 0 skipped",
                                    "  destination: <v7>/RingGames.db exists: it would be kept",
                                    wouldAsk};

        // Ctrl-D on an empty line reaches the program as the end of input. It leaves no text on
        // the screen, so the prompt stands bare.
        QTest::newRow("Ctrl-D") << run << QByteArray("\x04") << 1
                                << QStringList{language, "[y/N]", ring, "[y/N]", "Language settings NOT imported",
                                               "Ring game settings NOT found/imported"};
        // After the n, the first Ctrl-D merely hands over the character waiting on the line; the
        // second finds nothing waiting and is the end of input. The n stays on the screen.
        QTest::newRow("Ctrl-D after an answer begun") << run << QByteArray("n\x04\x04") << 1
                                                      << QStringList{language, "[y/N] n", ring, "[y/N] n",
                                                                     "Language settings NOT imported",
                                                                     "Ring game settings NOT found/imported"};
        // Nothing typed is read: what is typed stays on the terminal's input.
        QTest::newRow("a dry run") << run + QStringList{"--dry-run"} << QByteArray() << 1
                                   << QStringList{language + notAsked, ring + notAsked} + keptLines;
    }

    void questionsOnTerminal()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(QStringList, screen);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // One complete game makes the dry run count 1 read and 1 stored.
        WriteAll(folders.Path(QStringLiteral("v6/RingGames.xml")), "<RingGame>\n<GameID>A</GameID>\n</RingGame>\n");
        // Any database in the destination brings up the question. The table named Old marks it as
        // one that the program did not write.
        ExecSql(folders.Path(QStringLiteral("v7/Language.db")), QStringLiteral("CREATE TABLE Old (x);"));
        ExecSql(folders.Path(QStringLiteral("v7/RingGames.db")), QStringLiteral("CREATE TABLE Old (x);"));
        // Taken after the setup and compared at the end: each row comes to No, so the folders must
        // not change.
        const auto dest = folders.Snapshot();
        const TTerminalResult result = RunOnTerminal(folders, options, 200, QByteArray("xterm"), answer, {}, true);
        QCOMPARE(result.ExitCode, exitCode);
        QCOMPARE(Screen(result.Output), folders.Expand(screen.join(u'\n')).split(u'\n'));
        QCOMPARE(folders.Snapshot(), dest);
    }
};

QTEST_GUILESS_MAIN(TestCliTerminal)
#include "test_cli_terminal.moc"
