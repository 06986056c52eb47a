// The host operations without a user interface: the settings store (INI files in
// the XDG configuration folders), the test for a running version-7 server (a flock
// on its lock file) and the well-known folders.
#include "text/Error.h"
#include "host/SystemHost.h"
#include "host/posix/Internal.h"
#include "QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A key is a backslash path. The rows of settingsFilePath show how it becomes a file: for this key
// and /cfg as the user folder, the leading "Software" is dropped and the rest gives
// /cfg/Dravenholt/Velmora 6.conf.
constexpr std::u16string_view UserKey = u"Software\\Dravenholt\\Velmora 6";
constexpr std::u16string_view MachineKey = u"Software\\Dravenholt\\Velmora 7";
constexpr std::u16string_view ValueName = u"DataFolder";
// Passed as the fallback value. The text differs from every value the rows store, so a missing key
// (this text) can be told from a key stored with an empty value ("").
const QString Default = QStringLiteral("<default>");


// Another process that holds an exclusive flock on a file until it is released.
class TLockHolder
{
public:
    // Forks a child that takes the lock and reports over the ready pipe. The constructor blocks
    // until that report, so when it returns the lock is either held or known to have failed, and
    // Locked() tells which. The release pipe stays open for Release().
    explicit TLockHolder(const QString &path)
    {
        int ready[2], release[2];
        // Without pipes no child is made: the fields keep their defaults, Locked() is false and
        // Release() has nothing to do.
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        // Encoded before the fork, so the child needs nothing but plain system calls.
        const QByteArray native = QFile::encodeName(path);
        FChild = ::fork();
        if (FChild == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // O_CREAT lets the holder work on a path where no file exists yet.
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT, 0600);
            // Without LOCK_NB this waits while somebody else holds the lock, and the parent waits
            // with it. A failed open or flock is reported as '0'.
            const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            char byte;
            // No byte is ever sent: the read blocks until the parent closes its end, then returns
            // 0. That needs the child's own copy of the write end closed above, or the end of file
            // would never come. The lock goes when the child exits.
            while (::read(release[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        FRelease = release[1];
        char ok = '0';
        // After a failed fork FChild is -1 and nothing is read. A child that dies before reporting
        // gives an end of file, since the parent has closed its own write end, and counts as not
        // locked.
        FLocked = FChild > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~TLockHolder() { Release(); }

    bool Locked() const { return FLocked; }

    // Ends the child and waits until it is gone, so the lock is free on return and a test may
    // check at once. The fields are reset, which makes a second call, such as the destructor's
    // after an explicit release, do nothing.
    void Release()
    {
        // Closing comes before waiting: the child leaves its read loop only on this close, so the
        // reverse order would hang.
        if (FRelease >= 0)
            ::close(FRelease);
        FRelease = -1;
        // The guard matters because waitpid with -1 would wait for any child of the test process.
        if (FChild > 0)
            ::waitpid(FChild, nullptr, 0);
        FChild = -1;
        FLocked = false;
    }

private:
    pid_t FChild = -1;
    int FRelease = -1;
    bool FLocked = false;
};
}

// Each test points the XDG variables at folders of its choice, then asks the host or a Posix
// function and compares the answer. The variables belong to the process and are not restored
// between tests, so a test sets those it depends on itself.
class TestSystemHost : public QObject
{
    Q_OBJECT

    QTemporaryDir FRoot;
    // Counts up over all tests and rows and is never reset, so no folder name comes twice; the
    // first is case1.
    int FRowNumber = 0;

    // A folder of its own for each case: QSettings keeps the files it has read in
    // a cache, so a file is never rewritten under the same path.
    QString NewCaseFolder()
    {
        const QString folder = FRoot.filePath(QStringLiteral("case%1").arg(++FRowNumber));
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    // Qt Test runs this before the other slots. It moves the home, configuration, data and runtime
    // folders below the temporary folder, so the tester's own settings are not read.
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        for (const char *name : {"home", "config", "etc", "data", "run"})
            QVERIFY(QDir().mkpath(FRoot.filePath(QLatin1String(name))));
        qputenv("HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(FRoot.filePath(QStringLiteral("etc"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(FRoot.filePath(QStringLiteral("data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRoot.filePath(QStringLiteral("run"))));
    }

    // In rows with an error, the expected text is empty rather than the default: the call throws
    // before a result is assigned.
    void readSettingText_data()
    {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QString>("file"); // relative to the case folder; empty: no file
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");

        const QString user = QStringLiteral("config/Dravenholt/Velmora 6.conf");
        // etc1 is the first of the two machine folders the test lists; etc2 is the second.
        const QString machine = QStringLiteral("etc1/Dravenholt/Velmora 7.conf");
        const QString invalid = QStringLiteral("Invalid data type for 'DataFolder'");

        // QSettings treats keys under [General] as having no group, so this row and the next one
        // find the same key.
        QTest::newRow("string") << false << user << QByteArray("[General]\nDataFolder=/srv/velmora 6/\n")
                                << "/srv/velmora 6/" << "";
        QTest::newRow("string without section") << false << user << QByteArray("DataFolder=/srv/v6\n") << "/srv/v6"
                                                << "";
        // The quotes keep the comma inside one text; without them the value becomes a list, as in
        // the row "list".
        QTest::newRow("quoted text with a comma")
            << false << user << QByteArray("DataFolder=\"/srv/a, b\"\n") << "/srv/a, b" << "";
        // The file holds a backslash and a 0, which QSettings decodes to a NUL character; "tail"
        // after it is dropped from the result.
        QTest::newRow("text ends at the first NUL")
            << false << user << QByteArray("DataFolder=/srv/v6\\0tail\n") << "/srv/v6" << "";
        QTest::newRow("digits stay text") << false << user << QByteArray("DataFolder=5\n") << "5" << "";
        QTest::newRow("empty value") << false << user << QByteArray("DataFolder=\n") << "" << "";
        QTest::newRow("missing key") << false << user << QByteArray("Other=/srv/v6\n") << Default << "";
        QTest::newRow("key in another group")
            << false << user << QByteArray("[Other]\nDataFolder=/srv/v6\n") << Default << "";
        QTest::newRow("missing file") << false << "" << QByteArray() << Default << "";
        QTest::newRow("list") << false << user << QByteArray("DataFolder=a, b\n") << "" << invalid;
        QTest::newRow("byte array") << false << user << QByteArray("DataFolder=@ByteArray(/srv/v6)\n") << ""
                                    << invalid;
        // QDate(2020, 1, 2) as QSettings writes it.
        QTest::newRow("variant") << false << user
                                 << QByteArray("DataFolder=@Variant(\\0\\0\\0\\xe\\0%\\x84\\xe3)\n") << ""
                                 << invalid;
        QTest::newRow("machine value") << true << machine << QByteArray("DataFolder=/srv/v7\n") << "/srv/v7" << "";
        QTest::newRow("machine empty value") << true << machine << QByteArray("DataFolder=\n") << "" << "";
        QTest::newRow("machine list") << true << machine << QByteArray("DataFolder=a, b\n") << "" << invalid;
        // Only the first folder of XDG_CONFIG_DIRS counts: a value in etc2 is not found even
        // though etc1 has no file.
        QTest::newRow("machine file only in the second folder")
            << true << QStringLiteral("etc2/Dravenholt/Velmora 7.conf") << QByteArray("DataFolder=/srv/v7\n")
            << Default << "";
        QTest::newRow("machine scope ignores the user file")
            << true << QStringLiteral("config/Dravenholt/Velmora 7.conf") << QByteArray("DataFolder=/srv/v7\n")
            << Default << "";
        QTest::newRow("user scope ignores the machine file")
            << false << QStringLiteral("etc1/Dravenholt/Velmora 6.conf") << QByteArray("DataFolder=/srv/v6\n")
            << Default << "";
    }

    void readSettingText()
    {
        QFETCH(bool, machine);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(QString, error);

        const QString folder = NewCaseFolder();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(folder + QStringLiteral("/etc1:") + folder
                                                     + QStringLiteral("/etc2")));
        if (!file.isEmpty()) {
            const QString path = folder + u'/' + file;
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            WriteAll(path, content);
        }

        // Made after the variables are set, so it works with this row's folders.
        TPlainHost host;
        QString result;
        QString raised;
        try {
            result = ToQ(host.ReadSettingText(machine ? TSettingRoot::LocalMachine : TSettingRoot::CurrentUser,
                                              machine ? MachineKey : UserKey, ValueName, Default.toStdU16String()));
        } catch (const EError &e) {
            raised = ToQ(e.Message());
        }
        // Compared before the result, so an unexpected error shows its message instead of a mere
        // difference in text.
        QCOMPARE(raised, error);
        QCOMPARE(result, expected);
        if (!file.isEmpty())
            QCOMPARE(ReadAll(folder + u'/' + file), content); // reading never rewrites the file
    }

    void settingsFilePath_data()
    {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("configDirs");
        QTest::addColumn<QString>("expected");

        QTest::newRow("user") << false << QByteArray("/cfg") << QByteArray("/etc/a") << "/cfg/Dravenholt/Velmora 6.conf";
        QTest::newRow("machine, first folder")
            << true << QByteArray("/cfg") << QByteArray("/etc/a:/etc/b") << "/etc/a/Dravenholt/Velmora 7.conf";
        // A null QByteArray stands for an unset variable; the expected path then starts with
        // /etc/xdg, the default of the XDG specification.
        QTest::newRow("machine, folders unset")
            << true << QByteArray("/cfg") << QByteArray() << "/etc/xdg/Dravenholt/Velmora 7.conf";
    }

    void settingsFilePath()
    {
        QFETCH(bool, machine);
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, configDirs);
        QFETCH(QString, expected);

        qputenv("XDG_CONFIG_HOME", configHome);
        // isNull, not isEmpty: an empty but set variable is a different case from an unset one.
        if (configDirs.isNull())
            qunsetenv("XDG_CONFIG_DIRS");
        else
            qputenv("XDG_CONFIG_DIRS", configDirs);
        QCOMPARE(ToQ(Posix::SettingsFilePath(machine ? TSettingRoot::LocalMachine : TSettingRoot::CurrentUser,
                                                   machine ? MachineKey : UserKey)),
                 expected);
    }

    void version7LockPath_data()
    {
        QTest::addColumn<QByteArray>("runtimeDir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("runtime folder") << QByteArray("/run/user/1000") << "/run/user/1000/Dravenholt - Velmora 7.lock";
        // QByteArray("") is empty but not null, so the variable is set to nothing here and removed
        // in the next row. Both fall back to /tmp.
        QTest::newRow("empty") << QByteArray("") << "/tmp/Dravenholt - Velmora 7.lock";
        QTest::newRow("unset") << QByteArray() << "/tmp/Dravenholt - Velmora 7.lock";
    }

    void version7LockPath()
    {
        QFETCH(QByteArray, runtimeDir);
        QFETCH(QString, expected);
        if (runtimeDir.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtimeDir);
        QCOMPARE(ToQ(Posix::Version7LockPath()), expected);
    }

    // Takes one lock path through its states in order: no file, an unlocked file, a lock held by
    // another process, locks held by this process, and finally things that are not regular files.
    void isVersion7Running()
    {
        const QString runtime = NewCaseFolder();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString lockPath = runtime + QStringLiteral("/Dravenholt - Velmora 7.lock");
        // Makes sure that the file locked below is the one the check looks at.
        QCOMPARE(ToQ(Posix::Version7LockPath()), lockPath);
        TPlainHost host;

        // No server has ever run: the check must not create the file.
        QCOMPARE(host.IsVersion7Running(), false);
        QVERIFY(!QFileInfo::exists(lockPath));

        // A file left behind by a server that has ended.
        WriteAll(lockPath, QByteArray());
        QCOMPARE(host.IsVersion7Running(), false);

        {
            TLockHolder server(lockPath);
            QVERIFY(server.Locked());
            QCOMPARE(host.IsVersion7Running(), true);
            QCOMPARE(host.IsVersion7Running(), true); // the check keeps no lock of its own
            server.Release();
            QCOMPARE(host.IsVersion7Running(), false);
        }

        // A lock through another open file description of this process conflicts too.
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        // flock ties a lock to the open file description, not to the process, so the test can play
        // the server itself through fd.
        QCOMPARE(host.IsVersion7Running(), true);
        ::flock(fd, LOCK_UN);
        QCOMPARE(host.IsVersion7Running(), false);
        // After the check the lock can still be taken exclusively: none is left behind.
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::flock(fd, LOCK_UN);
        // A shared lock means a running server as much as an exclusive one.
        QCOMPARE(::flock(fd, LOCK_SH | LOCK_NB), 0);
        // A check that tried for a shared lock would be granted it here and miss the server.
        QCOMPARE(host.IsVersion7Running(), true);
        ::close(fd);
        // Closing the only descriptor of that open file description drops the shared lock without
        // LOCK_UN.
        QCOMPARE(host.IsVersion7Running(), false);

        // Something other than a file in the lock file's place is no server, and
        // the check does not wait on it (a pipe would block a plain open).
        QVERIFY(QFile::remove(lockPath));
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
        QCOMPARE(host.IsVersion7Running(), false);
        QVERIFY(QFile::remove(lockPath));
        // The link must be made after the pipe is removed, as the name has to be free. It leads to
        // a character device, so the path exists and can be opened, yet is no lock file.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), lockPath));
        QCOMPARE(host.IsVersion7Running(), false);
    }

    void getSpecialFolderPath_data()
    {
        // The enum travels as int, which Qt Test can store without a registered type.
        QTest::addColumn<int>("folder");
        QTest::addColumn<QString>("expected"); // "<root>" stands for the temporary folder
        QTest::newRow("application data") << int(TSpecialFolder::AppData) << "<root>/data";
        // A fixed path: no variable set by this test changes it.
        QTest::newRow("common documents") << int(TSpecialFolder::CommonDocuments) << "/var/lib";
        QTest::newRow("documents") << int(TSpecialFolder::Personal) << "<root>/home/Papers";
    }

    void getSpecialFolderPath()
    {
        QFETCH(int, folder);
        QFETCH(QString, expected);
        const QString root = FRoot.path();
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        // Set again because the settings tests left this variable on other folders, and
        // user-dirs.dirs is looked up in it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        // The documents folder is the one the XDG user folders name.
        WriteAll(root + QStringLiteral("/config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
        QDir().mkpath(root + QStringLiteral("/home/Papers"));

        TPlainHost host;
        QCOMPARE(ToQ(host.GetSpecialFolderPath(TSpecialFolder(folder))),
                 QString(expected).replace(QStringLiteral("<root>"), root));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSystemHost)
#include "test_systemhost.moc"
