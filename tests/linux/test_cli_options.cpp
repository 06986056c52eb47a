// The command line's options: usage errors, their forms and bytes, the settings files' folders, and the help.
#include "CliTestSupport.h"
#include "run/ImportRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// Drives the import program through its command line and checks exit status, standard output,
// standard error and the Language.db it leaves. The first four tests each pair a table of rows
// with a function that runs one row in a new TCliCase, so no row sees another's files. Texts in
// the rows name folders as <v6>, <v7> and <root>, which are replaced by the case's paths. The last
// test holds the help and the manual page against RunTable, the table of kinds the program's own
// code provides, so a change to a kind has to reach both texts.
class TestCliOptions : public QObject
{
    Q_OBJECT

private slots:
    // The texts in these rows are fragments to be found in a stream, not the whole of it; the
    // shape that usage errors have in common is checked once in the test function.
    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out"); // a part of standard output; empty: nothing at all
        QTest::addColumn<QByteArray>("err"); // a part of standard error; empty: nothing at all

        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("--only") << QByteArray();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("--source") << QByteArray();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("velmora7-import-cli 7.01\n")
                                   << QByteArray();
        QTest::newRow("-V") << QStringList{"-V"} << 0 << QByteArray("7.01") << QByteArray();
        QTest::newRow("unknown option") << QStringList{"-s", "<v6>", "-d", "<v7>", "--bogus"} << 2 << QByteArray()
                                        << QByteArray("bogus");
        // One unknown name refuses the whole list, even though "language" before it is valid.
        QTest::newRow("unknown kind") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language,nosuchkind"} << 2
                                      << QByteArray() << QByteArray("nosuchkind");
        // The option stands last, so nothing is left to be its value. The message names the form
        // that was typed, -s and not --source.
        QTest::newRow("missing value") << QStringList{"-d", "<v7>", "-s"} << 2 << QByteArray() << QByteArray("-s");
        QTest::newRow("positional argument")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "extra"} << 2 << QByteArray() << QByteArray("extra");
        // The test function already puts a complete --report with a file in front of these
        // arguments, so this second, incomplete one must fail although a report file is known.
        QTest::newRow("--report without its file") << QStringList{"-s", "<v6>", "-d", "<v7>", "--report"} << 2
                                                   << QByteArray() << QByteArray("Missing value after '--report'.");
        QTest::newRow("a value after --dry-run")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--dry-run=yes"} << 2 << QByteArray()
            << QByteArray("Unexpected value after '--dry-run'.");
        // The equals sign alone makes it a value: --yes= is refused just as --dry-run=yes is, and
        // is not read as a plain --yes.
        QTest::newRow("an empty value after --yes")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--yes="} << 2 << QByteArray()
            << QByteArray("Unexpected value after '--yes'.");
        // The bundle is read letter by letter: y is a known flag, Z is not. The message names only
        // -Z, neither the bundle nor the q behind it.
        QTest::newRow("an unknown option in a bundle")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-yZq"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Unknown option '-Z'.\n");
        // The message stops at the equals sign: "--overwrite=all" is told as '--overwrite'.
        QTest::newRow("an unknown long option with a value")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--overwrite=all"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Unknown option '--overwrite'.\n");
        // In -ys the flag y is followed by s, which takes a value. Neither the rest of the bundle
        // nor a next argument supplies one, so the error is about -s and not about the bundle.
        QTest::newRow("a value missing at the end of a bundle")
            << QStringList{"-d", "<v7>", "-ys"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Missing value after '-s'.\n");
        // Everything behind "--" is a plain argument, so -y is no longer the flag here, and the
        // program takes no plain arguments.
        QTest::newRow("an option after --")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--", "-y"} << 2 << QByteArray()
            << QByteArray("velmora7-import-cli: Unexpected argument '-y'.\n");
        // Only Windows takes "/?" for the help.
        QTest::newRow("/?") << QStringList{"/?"} << 2 << QByteArray()
                            << QByteArray("velmora7-import-cli: Unexpected argument '/?'.\n");
        // Spells out the kinds in full, so a new, renamed or reordered kind has to be changed here
        // and in the "none selected" row further down.
        const QByteArray noKind("velmora7-import-cli: No kind of data after -o (--only); the kinds are: system,"
                                "language,accounts,notes,ring,tournaments,buddies,blacklist.\n");
        // The value is present but empty, so the error is about the missing kind and not about a
        // missing value; the -y that follows is not swallowed as the list.
        QTest::newRow("an empty list of kinds after =")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "--only=", "-y"} << 2 << QByteArray() << noKind;
        // Blanks around the commas are ignored and empty items dropped, so " , ," leaves no kind
        // at all.
        QTest::newRow("a list of kinds of commas and blanks")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", " , ,"} << 2 << QByteArray() << noKind;
    }

    // Runs one row and compares both streams. The report option goes in front of the row's
    // arguments, so that its file is already named when the parser reaches the error.
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // A usage error, the help and the version write no report.
        const TCliResult result = folders.Run(QStringList{"--report", "<root>/report.json"} + arguments);
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("report.json"))));
        QCOMPARE(result.ExitCode, exitCode);
        // Every byte array contains the empty one, so contains() would pass on any output. An
        // empty expectation therefore needs its own exact comparison.
        if (out.isEmpty())
            QCOMPARE(result.Out, QByteArray());
        else
            QVERIFY2(result.Out.contains(out), result.Out.constData());
        if (err.isEmpty())
            QCOMPARE(result.Err, QByteArray());
        else
            QVERIFY2(result.Err.contains(err), result.Err.constData());
        // A usage error names the program, then where to read how it is used.
        if (exitCode == 2) {
            QVERIFY2(result.Err.startsWith("velmora7-import-cli: "), result.Err.constData());
            // The full stop before the line break belongs to the check: each usage message has to
            // end as a sentence, with the hint as the last line.
            QVERIFY2(result.Err.endsWith(".\nTry 'velmora7-import-cli --help'.\n"),
                     result.Err.constData());
            // Exactly two line breaks mean one line of message and one of hint. The checks of the
            // beginning and the end alone would let further lines stand between them.
            QCOMPARE(result.Err.count('\n'), 2);
        }
        // Nothing was imported.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
    }

    // A folder argument holding bytes that are not UTF-8 is refused, with the
    // bytes shown, in every form the option takes; a byte sequence that stands
    // for such bytes on the way through the option parser is taken as itself.
    // Such bytes in an unknown option or argument are shown so too.
    void argumentsThatAreNotUtf8_data()
    {
        // Byte arrays instead of strings, because a QString cannot carry invalid UTF-8 through
        // unchanged. RunWithBytes takes them in this form.
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("err");

        const QList<QByteArray> language{"-o", "language"};
        // This error begins with "Error:" and has no "Try" line, unlike a usage error, but it
        // shares exit status 2.
        const QByteArray invalid("Error: Data folder path is not valid UTF-8 text:\n");
        QTest::newRow("-s DIR") << QList<QByteArray>{"-s", "<v6>\xFF", "-d", "<v7>"} + language
                                << invalid + "<v6>\\xFF\n";
        // C3 opens a two-byte character in UTF-8, and here nothing follows it, so the path ends in
        // the middle of a character.
        QTest::newRow("-sDIR") << QList<QByteArray>{"-s<v6>\xC3", "-d", "<v7>"} + language
                               << invalid + "<v6>\\xC3\n";
        // Only the invalid byte is escaped. C3 A9 is a valid character and is printed as it came,
        // while the lone E9 at the end becomes \xE9.
        QTest::newRow("--dest=DIR") << QList<QByteArray>{"-s", "<v6>", "--dest=<root>/caf\xC3\xA9-\xE9"} + language
                                    << invalid + QByteArray("<root>/caf\xC3\xA9-\\xE9\n");
        QTest::newRow("bytes of an encoded surrogate")
            << QList<QByteArray>{"-yd", "<v7>/\xED\xB2\x80", "-s<v6>"} + language << invalid + "<v7>/\\xED\\xB2\\x80\n";
        // The "=1" is cut off before the name is shown, as with valid names, and the invalid byte
        // in the name is escaped.
        QTest::newRow("an unknown option")
            << QList<QByteArray>{"-s", "<v6>", "-d", "<v7>", "--caf\xE9=1"}
            << QByteArray("velmora7-import-cli: Unknown option '--caf\\xE9'.\n"
                          "Try 'velmora7-import-cli --help'.\n");
        QTest::newRow("an argument") << QList<QByteArray>{"-s", "<v6>", "-d", "<v7>", "\xFF\xFE"}
                                     << QByteArray("velmora7-import-cli: Unexpected argument '\\xFF\\xFE'.\n"
                                                   "Try 'velmora7-import-cli --help'.\n");
    }

    // Compares the whole of standard error, not a fragment, since the exact escaping is what
    // matters here. The version 7 folder has to be empty afterwards, which shows that the refusal
    // comes before any import.
    void argumentsThatAreNotUtf8()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const TCliResult result = folders.RunWithBytes(arguments);
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 2);
        QCOMPARE(FolderEntries(folders.Path(QStringLiteral("v7"))), QStringList());
    }

    // Covers command lines that get past the option parser, apart from the last row. Standard
    // output is compared whole in every row, standard error only where the row gives it.
    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // null: not compared
        QTest::addColumn<QString>("dest");   // where Language.db is expected; empty: nowhere

        QTest::newRow("language") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << 0
                                  << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        // Blanks around the path and slashes at its end are removed, so " <v6>/ " names the same
        // folder as <v6>.
        QTest::newRow("long options, blanks and trailing slashes")
            << QStringList{"--source", " <v6>/ ", "--dest=<v7>/", "--only", "language"} << 0
            << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        // In -yqs<v6> the letters y and q are flags, and s takes the rest as its value. With -q
        // the counts must be gone, so the expected standard error is QByteArray(""): empty but not
        // null, and therefore compared. QByteArray() here would silently drop that check.
        QTest::newRow("bundled flags, values attached, and -- at the end")
            << QStringList{"-yqs<v6>", "-d<v7>", "-olanguage", "--"} << 0 << QByteArray("Language settings imported\n")
            << QByteArray("") << "<v7>";
        // The later folder replaces the earlier one, whose absence is then no error.
        QTest::newRow("the last of a folder given twice")
            << QStringList{"-s", "<root>/absent", "--source=<v6>", "-d", "<v7>", "-o", "language"} << 0
            << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        // Unlike the folders, a second -o adds to the first instead of replacing it. Both kinds
        // run, and the missing Blacklist source brings the status to 1 although the language
        // settings were imported.
        QTest::newRow("the kinds of -o given twice add up")
            << QStringList{"-o", "blacklist", "-s", "<v6>", "-d", "<v7>", "--only", "language"} << 1
            << QByteArray("Language settings imported\nBlacklist settings NOT found/imported\n") << QByteArray()
            << "<v7>";
        // The question and the answer given by --yes go to standard error, ahead of the counts, so
        // standard output holds nothing but the summary.
        QTest::newRow("destination created with --yes")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/new/v7", "-o", "language"} << 0
            << QByteArray("Language settings imported\n")
            << QByteArray("Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                          "Would you like to create it now? Yes (--yes)\n")
                   + LanguageCounts
            << "<root>/new/v7";
        QTest::newRow("all eight by default") << QStringList{"-s", "<v6>", "-d", "<v7>"} << 1 << AllEightSummary
                                              << QByteArray() << "<v7>";
        // The kinds are listed in the opposite order on purpose: the summary follows the order of
        // the run and not that of the list.
        QTest::newRow("two kinds, in the order of the run")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "blacklist,language"} << 1
            << QByteArray("Language settings imported\nBlacklist settings NOT found/imported\n") << QByteArray()
            << "<v7>";
        // An empty list (an empty variable in a script) is no selection of nothing.
        QTest::newRow("none selected") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", ""} << 2 << QByteArray()
                                       << QByteArray("velmora7-import-cli: No kind of data after -o (--only); the "
                                                     "kinds are: system,language,accounts,notes,ring,tournaments,"
                                                     "buddies,blacklist.\n"
                                                     "Try 'velmora7-import-cli --help'.\n")
                                       << "";
    }

    // Checks the imported rows themselves and not only the messages, so a run that reports success
    // but writes nothing, or writes to another folder, fails.
    void run()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QString, dest);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const TCliResult result = folders.Run(arguments);
        // The null test has to look at the value before Expand, where a row's QByteArray() can
        // still be told from an empty text.
        if (!err.isNull())
            QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        if (dest.isEmpty()) {
            QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
        } else {
            const QString database = folders.Expand(dest) + QStringLiteral("/Language.db");
            // Sorting by the first column gives the rows a fixed order, which SQL does not promise
            // without ORDER BY.
            QCOMPARE(QueryRows(database, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        }
    }

    // Without -s or -d the folders come from the settings files, or the defaults.
    void defaults_data()
    {
        // Null and empty differ for these two columns: null leaves the file out, while a text
        // without the DataFolder key makes a file that lacks the setting.
        QTest::addColumn<QByteArray>("user");    // Velmora 6.conf; null: no file
        QTest::addColumn<QByteArray>("machine"); // Velmora 7.conf; null: no file
        QTest::addColumn<bool>("dataHomeSource"); // a Language.db in "<data home>/Velmora 6"
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QStringList language{"-o", "language"};
        const QByteArray imported("Language settings imported\n");
        const QByteArray invalid("Error: Invalid data type for 'DataFolder'\n");
        // Written with the [General] heading, the other rows without it. QSettings puts keys that
        // stand before any heading into the same group, so both forms name the same setting.
        QTest::newRow("both from the settings files")
            << QByteArray("[General]\nDataFolder=<v6>/\n") << QByteArray("[General]\nDataFolder=<v7>\n") << false
            << language << 0 << imported << LanguageCounts;
        QTest::newRow("source from the data home")
            << QByteArray() << QByteArray("DataFolder=<v7>/\n") << true << language << 0 << imported << LanguageCounts;
        // A settings file without the key counts like no file: the source falls back to the data
        // home, and the unrelated key is ignored.
        QTest::newRow("source from the data home, key missing")
            << QByteArray("Other=<v6>\n") << QByteArray("DataFolder=<v7>/\n") << true << language << 0 << imported
            << LanguageCounts;
        // Both files hold values that are errors in the rows below. With -s and -d given they must
        // not matter, so the run succeeds.
        QTest::newRow("options before the settings files")
            << QByteArray("DataFolder=a, b\n") << QByteArray("DataFolder=@ByteArray(x)\n") << false
            << QStringList{"-o", "language", "-s", "<v6>", "-d", "<v7>"} << 0 << imported << LanguageCounts;
        // An empty value is not a missing one. It does not fall back to the data home but stops
        // the run with status 3.
        QTest::newRow("empty value") << QByteArray("DataFolder=\n") << QByteArray("DataFolder=<v7>\n") << false
                                     << language << 3 << QByteArray()
                                     << QByteArray("Error: Data folder paths cannot be blank\n");
        // QSettings reads an unquoted comma as a list separator, so the value is a list of two and
        // not one path. It is refused with status 4 rather than joined or cut.
        QTest::newRow("list in the user file")
            << QByteArray("DataFolder=a, b\n") << QByteArray("DataFolder=<v7>\n") << false << language << 4
            << QByteArray() << invalid;
        // @ByteArray(...) is the QSettings notation for a byte array. The value is refused for its
        // type, even though the text inside names an existing folder.
        QTest::newRow("byte array in the machine file")
            << QByteArray() << QByteArray("DataFolder=@ByteArray(<v7>)\n") << false
            << QStringList{"-o", "language", "-s", "<v6>"} << 4 << QByteArray() << invalid;
        // This default lies outside the case's folders, so the row depends on the machine and is
        // left out where that folder exists. It must stay without --yes: the declined question is
        // what keeps the test from creating a folder under /var/lib.
        if (!QFileInfo::exists(QStringLiteral("/var/lib/Dravenholt"))) {
            QTest::newRow("machine default declined")
                << QByteArray() << QByteArray() << false << QStringList{"-o", "language", "-s", "<v6>"} << 3
                << QByteArray()
                << QByteArray("Version 7 data folder does not exist:\n/var/lib/Dravenholt/Velmora 7\n\n"
                              "Would you like to create it now? No (standard input is not a terminal)\n"
                              "(standard input is not a terminal: answered No; use --yes to create it)\n");
        }
    }

    // Writes the two settings files, moves the source if the row asks for it, and only then runs,
    // since the program has to find everything in place.
    void defaults()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, machine);
        QFETCH(bool, dataHomeSource);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        // A null text is passed on as it is, not through Expand, so that "no file" cannot turn
        // into an empty file on the way.
        WriteSettings(folders.Path(QStringLiteral("config/Dravenholt/Velmora 6.conf")),
                      user.isNull() ? user : folders.Expand(user));
        WriteSettings(folders.Path(QStringLiteral("etc/Dravenholt/Velmora 7.conf")),
                      machine.isNull() ? machine : folders.Expand(machine));
        if (dataHomeSource) {
            // The folder of the default; version-6 folder named by no setting is left empty.
            QVERIFY(QDir().mkpath(folders.Path(QStringLiteral("data/Velmora 6"))));
            // The database is moved and not copied. A run that wrongly read v6 would find no
            // Language.db there, so success shows that the data home was used. The folder is made
            // first because a rename does not create it.
            QVERIFY(QFile::rename(folders.Path(QStringLiteral("v6/Language.db")),
                                  folders.Path(QStringLiteral("data/Velmora 6/Language.db"))));
        }

        const TCliResult result = folders.Run(arguments);
        // Compared without Expand, unlike in run(): no expected error text in this table names a
        // folder of the case. A row that did would need the call here.
        QCOMPARE(result.Err, err);
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        // Each successful row leads to v7, by the machine file or by -d, so one path serves them
        // all.
        const QString imported = folders.Path(QStringLiteral("v7/Language.db"));
        if (exitCode == 0)
            QCOMPARE(QueryRows(imported, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        else
            QVERIFY(!QFileInfo::exists(imported));
    }

    // The help tells every option, every kind of the run table with its files,
    // every exit status, where the default folders come from on Linux, and two
    // examples that run as they are written; the manual page, as it is made,
    // tells every option and, in its table of kinds, the run table's, row for row.
    void help()
    {
        TCliCase folders;
        QVERIFY(folders.IsValid());
        const TCliResult result = folders.Run({"--help"});
        QCOMPARE(result.ExitCode, 0);
        QCOMPARE(result.Err, QByteArray());
        const QString help = QString::fromUtf8(result.Out);
        QVERIFY(help.startsWith(QLatin1String("Usage: velmora7-import-cli [options]\n")));
        // Each text joins the short form, the long form and the name of the value, so a change to
        // any of the three is noticed.
        for (const char *option : {"-s, --source <DIR>", "-d, --dest <DIR>", "-o, --only <KINDS>", "-y, --yes",
                                   "-n, --dry-run", "-q, --quiet", "-v, --verbose", "--report <FILE>", "-h, --help",
                                   "-V, --version"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        for (const TImportKind &row : RunTable) {
            // The runs of blanks are matched as one or more, so the column widths may change
            // without breaking the test. The texts from the table are escaped because the dot in a
            // file name would otherwise match any character.
            const QRegularExpression line(QStringLiteral("\n  %1 +%2 +%3 -> %4\n")
                                              .arg(QRegularExpression::escape(ToQ(row.Kind())),
                                                   QRegularExpression::escape(ToQ(row.Label())),
                                                   QRegularExpression::escape(ToQ(row.Frame->SourceFile)),
                                                   QRegularExpression::escape(ToQ(row.Frame->DestFile))));
            QVERIFY2(line.match(help).hasMatch(), qPrintable(ToQ(row.Kind())));
        }
        // The line break and the blanks around each number tie it to the start of its own line; a
        // bare "1" would also be found in "128+n".
        for (const char *status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 ", "\n  128+n "})
            QVERIFY2(help.contains(QLatin1String(status)), status);
        for (const char *place : {"$XDG_CONFIG_HOME/Dravenholt/Velmora 6.conf", "$XDG_DATA_HOME/Velmora 6/",
                                  "Dravenholt/Velmora 7.conf", "$XDG_CONFIG_DIRS", "/var/lib/Dravenholt/Velmora 7/",
                                  "Dravenholt - Velmora 7.lock", "$XDG_RUNTIME_DIR"})
            QVERIFY2(help.contains(QLatin1String(place)), place);
        // The registry belongs to the Windows help, so no registry key may show up in the text
        // printed here.
        QVERIFY(!help.contains(QLatin1String("HKEY_")));
        // Keeps each line within 80 characters, the usual width of a terminal.
        for (const QString &line : help.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));

        // The examples, with the case's folders for theirs, are no usage errors.
        const QStringList examples = help.section(QStringLiteral("\nExamples:\n"), 1)
                                         .split(u'\n')
                                         .filter(QRegularExpression(QStringLiteral("^    velmora7-import-cli ")));
        // Without this count the loop below would pass on an empty list, for instance if the
        // heading or the indentation of four blanks changed.
        QCOMPARE(examples.size(), 2);
        for (const QString &example : examples) {
            // Splits at single blanks and drops the program's name. An example with a quoted
            // argument or doubled blanks would be taken apart wrongly, so the help has to keep its
            // examples plain.
            QStringList arguments = example.trimmed().split(u' ').mid(1);
            // The paths in the help are put in place of the case's folders, and the report goes to
            // <root>, so an example touches nothing outside the case.
            arguments.replaceInStrings(QStringLiteral("/srv/velmora6"), QStringLiteral("<v6>"))
                .replaceInStrings(QStringLiteral("/srv/velmora7"), QStringLiteral("<v7>"))
                .replaceInStrings(QStringLiteral("run.json"), QStringLiteral("<root>/run.json"));
            const TCliResult run = folders.Run(arguments);
            // Status 2 would mean that the help shows a command line the program itself refuses.
            // Status 1 or 3 is accepted because the case does not hold the source of every kind,
            // and the second example meets whatever the first one left in the shared folders.
            QVERIFY2(run.ExitCode == 1 || run.ExitCode == 3, qPrintable(example + u'\n' + QString::fromUtf8(run.Err)));
        }

        // The manual page writes its hyphens as "\-"; with the backslashes removed, options and
        // file names can be compared as plain text. MAN_PAGE is the path of the page, set by the
        // build.
        const QString manual = QString::fromUtf8(ReadAll(QStringLiteral(MAN_PAGE))).remove(u'\\');
        QVERIFY(!manual.isEmpty());
        QStringList kinds;
        // Builds the rows as the page's table source has them: kind, label and files with a tab
        // between them, in the order of RunTable.
        for (const TImportKind &row : RunTable)
            kinds << ToQ(row.Kind()) + u'\t' + ToQ(row.Label()) + u'\t' + ToQ(row.Frame->SourceFile) + QStringLiteral(" -> ")
                         + ToQ(row.Frame->DestFile);
        // Cuts out the lines between the column format "l l l." and the end mark ".TE" in the
        // KINDS section. Comparing whole lists catches a missing, added or reordered row, where a
        // search for each kind would catch only a missing one.
        QCOMPARE(manual.section(QStringLiteral("\n.SH KINDS\n"), 1)
                     .section(QStringLiteral("\nl l l.\n"), 1)
                     .section(QStringLiteral("\n.TE\n"), 0, 0)
                     .split(u'\n'),
                 kinds);
        const QRegularExpression longOption(QStringLiteral("--[a-z-]+"));
        // Goes one way only: each long option found anywhere in the help must be in the manual,
        // but an option that only the manual tells is not noticed.
        for (auto it = longOption.globalMatch(help); it.hasNext();) {
            const QString option = it.next().captured();
            QVERIFY2(manual.contains(option), qPrintable(option));
        }
    }
};

// Needs no display either. The options test is a program of its own, with its own main function
// and its own moc output.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
