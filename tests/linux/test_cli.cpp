// velmora7-import-cli as an operator or a script runs it: a real process with its
// own XDG folders, standard input not a terminal. Its options, its two output
// streams and its exit status.
#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString LanguageRows =
    QStringLiteral("CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT, Lang3 TEXT, "
                   "Lang4 TEXT, Lang5 TEXT);"
                   "INSERT INTO Language VALUES ('Welcome', 'Hello', 'Bonjour', 'Hallo', 'Hola', 'Ciao');"
                   "INSERT INTO Language VALUES ('Bye', 'Goodbye', 'Au revoir', NULL, NULL, NULL);");
const QStringList ImportedRows{QStringLiteral("Bye|Goodbye|Au revoir|||"),
                               QStringLiteral("Welcome|Hello|Bonjour|Hallo|Hola|Ciao")};

const QByteArray AllEightSummary("System settings NOT imported\n"
                                 "Language settings imported\n"
                                 "Accounts NOT imported\n"
                                 "Player Notes NOT imported\n"
                                 "Ring game settings NOT found/imported\n"
                                 "Tournament settings NOT found/imported\n"
                                 "Buddy list settings NOT found/imported\n"
                                 "Blacklist settings NOT found/imported\n");

struct TCliResult
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// One case's folders: a version-6 folder with a good Language.db, an empty
// version-7 folder, and the XDG folders of the process.
class TCliCase
{
public:
    TCliCase()
    {
        for (const char *name : {"v6", "v7", "home", "config", "etc", "data", "run"})
            QDir().mkpath(Path(QLatin1String(name)));
        QFile::setPermissions(Path(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ExecSql(Path(QStringLiteral("v6/Language.db")), LanguageRows);
    }

    bool IsValid() const { return FDir.isValid(); }
    QString Path(const QString &relative) const { return FDir.filePath(relative); }

    // "<root>", "<v6>" and "<v7>" stand for the case's folders.
    QString Expand(QString text) const
    {
        return text.replace(QStringLiteral("<v6>"), Path(QStringLiteral("v6")))
            .replace(QStringLiteral("<v7>"), Path(QStringLiteral("v7")))
            .replace(QStringLiteral("<root>"), FDir.path());
    }
    QByteArray Expand(const QByteArray &text) const { return Expand(QString::fromUtf8(text)).toUtf8(); }

    QString LockPath() const { return Path(QStringLiteral("run/Dravenholt - Velmora 7.lock")); }

    TCliResult Run(const QStringList &arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys())
            if (name.startsWith(QLatin1String("XDG_")))
                environment.remove(name);
        environment.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), Path(QStringLiteral("etc")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));

        QStringList expanded;
        for (const QString &argument : arguments)
            expanded << Expand(argument);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(CLI_PATH), expanded);
        TCliResult result;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.ExitCode = process.exitCode();
        result.Out = process.readAllStandardOutput();
        result.Err = process.readAllStandardError();
        return result;
    }

private:
    QTemporaryDir FDir;
};

// The running version-7 server's lock, held by this process.
class TServerLock
{
public:
    explicit TServerLock(const QString &path)
        : FFd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~TServerLock()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    bool Lock(int kind = LOCK_EX) { return FFd >= 0 && ::flock(FFd, kind | LOCK_NB) == 0; }

private:
    int FFd;
};

void WriteSettings(const QString &path, const QByteArray &content)
{
    if (content.isNull())
        return;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    WriteAll(path, content);
}
}

// What the command line reports after importing the two rows of the fixture.
const QByteArray LanguageCounts("Language settings: 2 read, 2 stored, 0 skipped (duplicate key)\n");

class TestCli : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("-v") << QStringList{"-v"} << 0 << QByteArray("7.01") << QByteArray();
        QTest::newRow("unknown option") << QStringList{"-s", "<v6>", "-d", "<v7>", "--bogus"} << 2 << QByteArray()
                                        << QByteArray("bogus");
        QTest::newRow("unknown kind") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language,nosuchkind"} << 2
                                      << QByteArray() << QByteArray("nosuchkind");
        QTest::newRow("missing value") << QStringList{"-d", "<v7>", "-s"} << 2 << QByteArray() << QByteArray("-s");
        QTest::newRow("positional argument")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "extra"} << 2 << QByteArray() << QByteArray("extra");
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.ExitCode, exitCode);
        if (out.isEmpty())
            QCOMPARE(result.Out, QByteArray());
        else
            QVERIFY2(result.Out.contains(out), result.Out.constData());
        if (err.isEmpty())
            QCOMPARE(result.Err, QByteArray());
        else
            QVERIFY2(result.Err.contains(err), result.Err.constData());
        // Nothing was imported.
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
    }

    // The checks that stop the run before any import: exit status 3, the box on
    // standard error, nothing on standard output.
    void stopped_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("serverRunning");
        QTest::addColumn<QByteArray>("err");
        // A lock of either kind on the server's lock file means it runs.
        QTest::newRow("server running with a shared lock")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>"} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");

        const QByteArray same("Error: Version 7 data folder cannot be the same as the version 6 data folder.\n");
        QTest::newRow("server running, blank folders")
            << QStringList{"-s", "", "-d", " "} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");
        QTest::newRow("server running, --yes")
            << QStringList{"-y", "-s", "<v6>", "-d", "<v7>"} << true
            << QByteArray("Error: Version 7 is currently running. You must close it down before importing data.\n");
        QTest::newRow("blank source") << QStringList{"-s", " \t ", "-d", "<v7>"} << false
                                      << QByteArray("Error: Data folder paths cannot be blank\n");
        QTest::newRow("blank destination") << QStringList{"-s", "<v6>", "-d", ""} << false
                                           << QByteArray("Error: Data folder paths cannot be blank\n");
        QTest::newRow("same text") << QStringList{"-s", "<v6>", "-d", "<v6>/ "} << false << same;
        QTest::newRow("same folder through a link")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/link-to-v6"} << false << same;
        QTest::newRow("same folder through a dot")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/./v6"} << false << same;
        QTest::newRow("missing source") << QStringList{"-y", "-s", "<root>/absent", "-d", "<v7>"} << false
                                        << QByteArray("Error: Version 6 data folder does not exist:\n<root>/absent\n");
        QTest::newRow("missing destination declined")
            << QStringList{"-s", "<v6>", "-d", "<root>/new/v7/"} << false
            << QByteArray("Confirm: Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                          "Would you like to create it now?\n");
        QTest::newRow("destination cannot be created")
            << QStringList{"--yes", "-s", "<v6>", "-d", "<root>/file/v7"} << false
            << QByteArray("Confirm: Version 7 data folder does not exist:\n<root>/file/v7\n\n"
                          "Would you like to create it now?\n"
                          "Error: Error creating folder path:\n<root>/file/v7\n");
    }

    void stopped()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, serverRunning);
        QFETCH(QByteArray, err);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        QVERIFY(QFile::link(folders.Path(QStringLiteral("v6")), folders.Path(QStringLiteral("link-to-v6"))));
        WriteAll(folders.Path(QStringLiteral("file")), "not a folder\n");
        const QByteArray source = ReadAll(folders.Path(QStringLiteral("v6/Language.db")));
        TServerLock server(folders.LockPath());
        if (serverRunning)
            QVERIFY(server.Lock(QByteArray(QTest::currentDataTag()).contains("shared") ? LOCK_SH : LOCK_EX));

        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 3);
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
        QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("new"))));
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
        const int fd = ::open(QFile::encodeName(folders.Path(QStringLiteral("v7"))).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
        const TCliResult result = folders.Run({"-y", "-s", "<v6>", "-d", "<v7>/"});
        ::close(fd);
        QCOMPARE(result.Err,
                 folders.Expand(QByteArray("Error: Another import into this version 7 data folder is running:\n<v7>\n")));
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 3);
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
        const TCliResult result = folders.Run({"-s", "<v6>", "-d", "<v7>", "-o", "language"});
        QCOMPARE(result.Out, QByteArray("Language settings imported\n"));
        QCOMPARE(result.ExitCode, 0);
    }

    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // null: not compared
        QTest::addColumn<QString>("dest");   // where Language.db is expected; empty: nowhere

        QTest::newRow("language") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << 0
                                  << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        QTest::newRow("long options, blanks and trailing slashes")
            << QStringList{"--source", " <v6>/ ", "--dest=<v7>/", "--only", "language"} << 0
            << QByteArray("Language settings imported\n") << LanguageCounts << "<v7>";
        QTest::newRow("destination created with --yes")
            << QStringList{"-y", "-s", "<v6>", "-d", "<root>/new/v7", "-o", "language"} << 0
            << QByteArray("Language settings imported\n")
            << QByteArray("Confirm: Version 7 data folder does not exist:\n<root>/new/v7\n\n"
                          "Would you like to create it now?\n")
                   + LanguageCounts
            << "<root>/new/v7";
        QTest::newRow("all eight by default") << QStringList{"-s", "<v6>", "-d", "<v7>"} << 1 << AllEightSummary
                                              << QByteArray() << "<v7>";
        QTest::newRow("two kinds, in the order of the run")
            << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "blacklist,language"} << 1
            << QByteArray("Language settings imported\nBlacklist settings NOT found/imported\n") << QByteArray()
            << "<v7>";
        QTest::newRow("none selected") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", ""} << 0 << QByteArray()
                                       << QByteArray("") << "";
    }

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
        if (!err.isNull())
            QCOMPARE(result.Err, folders.Expand(err));
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        if (dest.isEmpty()) {
            QVERIFY(!QFileInfo::exists(folders.Path(QStringLiteral("v7/Language.db"))));
        } else {
            const QString database = folders.Expand(dest) + QStringLiteral("/Language.db");
            QCOMPARE(QueryRows(database, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        }
    }

    void overwrite_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");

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
        ExecSql(existing, QStringLiteral("CREATE TABLE Language (Property TEXT); INSERT INTO Language VALUES ('mine');"));
        const QByteArray before = ReadAll(existing);
        QStringList arguments{"-s", "<v6>", "-d", "<v7>", "-o", "language"};
        if (yes)
            arguments << QStringLiteral("--yes");

        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, QByteArray("Warning: WARNING: Language.db database file already exists in destination "
                                        "folder. Do you want to overwrite it?\n")
                                 + (yes ? LanguageCounts : QByteArray()));
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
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

        QTest::newRow("language") << QStringList{"-s", "<v6>", "-d", "<v7>", "-o", "language"} << true;
        QTest::newRow("all eight") << QStringList{"-s", "<v6>", "-d", "<v7>"} << false;
    }

    void errorEndsRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, onlyLine);

        TCliCase folders;
        QVERIFY(folders.IsValid());
        const QString source = folders.Path(QStringLiteral("v6/Language.db"));
        QVERIFY(QFile::remove(source));
        ExecSql(source, QStringLiteral("CREATE TABLE Other (x);"));

        const TCliResult result = folders.Run(arguments);
        const QByteArray line = folders.Expand(QByteArray("Error: SQLite3 error: no such table: Language.\n"
                                                          "While importing Language settings from:\n"
                                                          "<v6>/Language.db\n"));
        if (onlyLine)
            QCOMPARE(result.Err, line);
        else
            QVERIFY2(result.Err.endsWith(line), result.Err.constData());
        QCOMPARE(result.Out, QByteArray());
        QCOMPARE(result.ExitCode, 4);
    }

    // Without -s or -d the folders come from the settings files, or the defaults.
    void defaults_data()
    {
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
        QTest::newRow("both from the settings files")
            << QByteArray("[General]\nDataFolder=<v6>/\n") << QByteArray("[General]\nDataFolder=<v7>\n") << false
            << language << 0 << imported << LanguageCounts;
        QTest::newRow("source from the data home")
            << QByteArray() << QByteArray("DataFolder=<v7>/\n") << true << language << 0 << imported << LanguageCounts;
        QTest::newRow("source from the data home, key missing")
            << QByteArray("Other=<v6>\n") << QByteArray("DataFolder=<v7>/\n") << true << language << 0 << imported
            << LanguageCounts;
        QTest::newRow("options before the settings files")
            << QByteArray("DataFolder=a, b\n") << QByteArray("DataFolder=@ByteArray(x)\n") << false
            << QStringList{"-o", "language", "-s", "<v6>", "-d", "<v7>"} << 0 << imported << LanguageCounts;
        QTest::newRow("empty value") << QByteArray("DataFolder=\n") << QByteArray("DataFolder=<v7>\n") << false
                                     << language << 3 << QByteArray()
                                     << QByteArray("Error: Data folder paths cannot be blank\n");
        QTest::newRow("list in the user file")
            << QByteArray("DataFolder=a, b\n") << QByteArray("DataFolder=<v7>\n") << false << language << 4
            << QByteArray() << invalid;
        QTest::newRow("byte array in the machine file")
            << QByteArray() << QByteArray("DataFolder=@ByteArray(<v7>)\n") << false
            << QStringList{"-o", "language", "-s", "<v6>"} << 4 << QByteArray() << invalid;
        if (!QFileInfo::exists(QStringLiteral("/var/lib/Dravenholt"))) {
            QTest::newRow("machine default declined")
                << QByteArray() << QByteArray() << false << QStringList{"-o", "language", "-s", "<v6>"} << 3
                << QByteArray()
                << QByteArray("Confirm: Version 7 data folder does not exist:\n/var/lib/Dravenholt/Velmora 7\n\n"
                              "Would you like to create it now?\n");
        }
    }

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
        WriteSettings(folders.Path(QStringLiteral("config/Dravenholt/Velmora 6.conf")),
                      user.isNull() ? user : folders.Expand(user));
        WriteSettings(folders.Path(QStringLiteral("etc/Dravenholt/Velmora 7.conf")),
                      machine.isNull() ? machine : folders.Expand(machine));
        if (dataHomeSource) {
            // The folder of the default; version-6 folder named by no setting is left empty.
            QVERIFY(QDir().mkpath(folders.Path(QStringLiteral("data/Velmora 6"))));
            QVERIFY(QFile::rename(folders.Path(QStringLiteral("v6/Language.db")),
                                  folders.Path(QStringLiteral("data/Velmora 6/Language.db"))));
        }

        const TCliResult result = folders.Run(arguments);
        QCOMPARE(result.Err, err);
        QCOMPARE(result.Out, out);
        QCOMPARE(result.ExitCode, exitCode);
        const QString imported = folders.Path(QStringLiteral("v7/Language.db"));
        if (exitCode == 0)
            QCOMPARE(QueryRows(imported, QStringLiteral("SELECT * FROM Language ORDER BY 1")), ImportedRows);
        else
            QVERIFY(!QFileInfo::exists(imported));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
