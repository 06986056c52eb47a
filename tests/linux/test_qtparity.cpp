// The POSIX host's settings store and well-known folders, which need no Qt,
// against Qt's own answers: each value QSettings (IniFormat) writes is read by
// the host as QSettings reads it back from the file, as is every file of a
// generated set, and the folders are QStandardPaths' where the two agree by
// design (a relative XDG variable and a missing HOME are the host's own rules).
#include "text/Error.h"
#include "host/SystemHost.h"
#include "host/posix/Internal.h"
#include "text/IniText.h"
#include "QtTestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <pwd.h>
#include <random>
#include <unistd.h>

namespace {
constexpr std::u16string_view UserKey = u"Software\\Dravenholt\\Velmora 6";
const QString Default = QStringLiteral("<default>");


// What QSettings reads as DataFolder from a file it has not seen before in this
// process (it keeps the files it has read): "<missing>", "<not a text>" or the
// text.
QString QtVerdict(const QString &path)
{
    const QSettings settings(path, QSettings::IniFormat);
    if (!settings.contains(QStringLiteral("DataFolder")))
        return QStringLiteral("<missing>");
    const QVariant value = settings.value(QStringLiteral("DataFolder"));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("<not a text>");
}

// The code units as they are (QString::fromUtf16 would drop a U+FEFF that
// begins them).
QString Exact(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

// The same from the host's reader, given the file's bytes.
QString OwnVerdict(const QByteArray &content)
{
    const TIniValue value = ReadIniGeneralValue(std::string_view(content.constData(), content.size()), u"DataFolder");
    if (value.Kind == TIniValueKind::Missing)
        return QStringLiteral("<missing>");
    return value.Kind == TIniValueKind::Text ? Exact(value.Text) : QStringLiteral("<not a text>");
}
}

class TestQtParity : public QObject
{
    Q_OBJECT

    QTemporaryDir FRoot;
    int FFileNumber = 0;

    QString NewFilePath() { return FRoot.filePath(QStringLiteral("f%1.ini").arg(++FFileNumber)); }

    void SetEnvironment(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

private slots:
    void initTestCase() { QVERIFY(FRoot.isValid()); }

    void writtenByQSettings_data()
    {
        QTest::addColumn<QVariant>("value");
        const auto row = [](const char *name, const QVariant &value) { QTest::newRow(name) << value; };
        row("plain path", QStringLiteral("/srv/velmora6/data"));
        row("spaces", QStringLiteral("/srv/Velmora 6/Data Folder/"));
        row("quotes", QStringLiteral("/srv/\"v6\"/'x'"));
        row("backslashes", QStringLiteral("C:\\Velmora\\6\\"));
        row("commas", QStringLiteral("/srv/a, b,c"));
        row("non-ASCII", QStringLiteral("/srv/caf\u00e9/\u4e2d\u6587/\U0001F0A1"));
        row("leading and trailing space", QStringLiteral(" /srv/v6 "));
        row("tab, line end, semicolon, hash, equals", QStringLiteral("/srv/\tv6\r\n;#=x"));
        row("starts with @", QStringLiteral("@ByteArray(/srv/v6)"));
        row("NUL inside", QString(QStringLiteral("/srv/v6") + QChar(0) + QStringLiteral("tail")));
        row("control characters", QString(QChar(1)) + QStringLiteral("a") + QChar(0x1f) + QChar(0x7f));
        row("empty", QString());
        row("number", 5);
        row("boolean", true);
        row("list", QStringList {QStringLiteral("/srv/a"), QStringLiteral("/srv/b")});
        row("list of one", QStringList {QStringLiteral("/srv/a")});
        row("byte array", QByteArray("/srv/v6"));
        row("date", QDate(2020, 1, 2));
        row("rectangle", QRect(1, 2, 3, 4));
        row("size", QSize(1, 2));
        row("point", QPoint(1, 2));
        row("invalid", QVariant());
    }

    // The file QSettings writes, with other keys and groups around the value,
    // read back by QSettings from a copy it has not seen and by the host.
    void writtenByQSettings()
    {
        QFETCH(QVariant, value);
        const QString written = NewFilePath();
        {
            QSettings settings(written, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Before"), QStringLiteral("x, y"));
            settings.setValue(QStringLiteral("DataFolder"), value);
            settings.setValue(QStringLiteral("Other/DataFolder"), QStringLiteral("/elsewhere"));
            settings.setValue(QStringLiteral("\u00e9t\u00e9 key"), QStringLiteral("\u00e9"));
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        const QByteArray content = ReadAll(written);
        const QString copy = NewFilePath();
        WriteAll(copy, content);
        const QString expected = QtVerdict(copy);
        QCOMPARE(OwnVerdict(content), expected);

        // The host, reading the file where the settings store keeps it.
        const QString config = FRoot.filePath(QStringLiteral("config%1").arg(FFileNumber));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/Dravenholt")));
        WriteAll(config + QStringLiteral("/Dravenholt/Velmora 6.conf"), content);
        TPlainHost host;
        QString read, raised;
        try {
            read = Exact(host.ReadSettingText(TSettingRoot::CurrentUser, UserKey, DataFolderValueName,
                                              Default.toStdU16String()));
        } catch (const EError &e) {
            raised = ToQ(e.Message());
        }
        if (expected == QStringLiteral("<not a text>")) {
            QCOMPARE(raised, QStringLiteral("Invalid data type for 'DataFolder'"));
        } else {
            QCOMPARE(raised, QString());
            QCOMPARE(read, expected.left(expected.indexOf(QChar(0)))); // a text ends at its first NUL
        }
    }

    // Files of lines put together from the pieces of the format that matter,
    // in every order: the host's reader and QSettings agree on each.
    void generatedFiles()
    {
        static const char *const Pieces[] = {
            "DataFolder", "DataFolder", "Data%46older", "datafolder", "=", "=", " ", "\t", "\v", "\n", "\n", "\r\n",
            "\r", "\"", "\"", "\\", "\\", ";", "#", ",", ", ", "[General]", "[general]", "[Other]", "[", "]", "@",
            "@ByteArray(", "@String(", "@Variant(", "@DateTime(", "@Invalid()", "@Rect(", ")", "\\x", "\\x4",
            "\\0", "\\0\\0\\0\\n", "\\0\\0\\0\\x4\\0h\\0i", "\\0\\0\\0\\x7f", "\\aQString", "\\n", "\\t", "\\\"",
            "\\\\", "\\q", "\\7", "4", "a", " b ", "\xC3\xA9", "\xC3", "\xA9", "\xE2\x82", "\xEF\xBB\xBF", "\xFF",
            "%", "%U", "/srv/v6", "\\\n",
        };
        std::mt19937 random(7);
        const auto piece = [&] { return QByteArray(Pieces[random() % std::size(Pieces)]); };
        int texts = 0, notTexts = 0;
        for (int file = 0; file < 3000; ++file) {
            QByteArray content;
            for (int line = 0, lines = 1 + int(random() % 4); line < lines; ++line) {
                if (random() % 2)
                    content += "DataFolder=";
                for (int k = 0, count = int(random() % 7); k < count; ++k)
                    content += piece();
                if (random() % 4)
                    content += '\n';
            }
            const QString path = NewFilePath();
            WriteAll(path, content);
            const QString expected = QtVerdict(path);
            texts += expected != QStringLiteral("<missing>") && expected != QStringLiteral("<not a text>");
            notTexts += expected == QStringLiteral("<not a text>");
            if (OwnVerdict(content) != expected)
                QFAIL(qPrintable(QStringLiteral("file %1: QSettings reads %2, the host %3; content: %4")
                                     .arg(file)
                                     .arg(expected, OwnVerdict(content), QString::fromLatin1(content.toPercentEncoding()))));
            QFile::remove(path);
        }
        // The set holds texts and other values, not only missing keys.
        QVERIFY(texts > 500);
        QVERIFY(notTexts > 100);
    }

    void folders_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("userDirs"); // null: no user-dirs.dirs
        const QByteArray root = QFile::encodeName(FRoot.path());
        const QByteArray config = root + "/cfg";
        const QByteArray none;
        QTest::newRow("variables set") << root + "/home" << config << root + "/data" << none;
        QTest::newRow("variables unset") << root + "/home" << none << none << none;
        QTest::newRow("variables empty") << root + "/home" << QByteArray("") << QByteArray("") << none;
        QTest::newRow("home with a trailing slash") << root + "/home/" << none << none << none;
        QTest::newRow("home not clean") << root + "//home/./a/../b" << none << none << none;
        QTest::newRow("variables with a trailing slash") << root + "/home" << config + "/" << root + "/data/" << none;
        QTest::newRow("non-ASCII") << root + "/h\xC3\xA9" << none << root + "/d\xC3\xA9" << none;
        QTest::newRow("documents under home") << root + "/home" << config << none
                                              << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papers/\"\n");
        QTest::newRow("documents elsewhere, CR LF")
            << root + "/home" << config << none
            << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\r\n");
        QTest::newRow("documents named without a value") << root + "/home" << config << none
                                                         << QByteArray("XDG_DOCUMENTS_DIR=\n");
        QTest::newRow("user-dirs.dirs without documents") << root + "/home" << config << none
                                                          << QByteArray("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
        QTest::newRow("user-dirs.dirs in ~/.config") << root + "/home2" << none << none
                                                     << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    }

    void folders()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, userDirs);
        SetEnvironment("HOME", home);
        SetEnvironment("XDG_CONFIG_HOME", configHome);
        SetEnvironment("XDG_DATA_HOME", dataHome);
        const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!userDirs.isNull()) {
            QVERIFY(QDir().mkpath(configFolder));
            WriteAll(configFolder + QStringLiteral("/user-dirs.dirs"), userDirs);
        }
        TPlainHost host;
        QCOMPARE(ToQ(Posix::SettingsFilePath(TSettingRoot::CurrentUser, UserKey)),
                 configFolder + QStringLiteral("/Dravenholt/Velmora 6.conf"));
        QCOMPARE(ToQ(host.GetSpecialFolderPath(TSpecialFolder::AppData)),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        QCOMPARE(ToQ(host.GetSpecialFolderPath(TSpecialFolder::Personal)),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (!userDirs.isNull())
            QVERIFY(QFile::remove(configFolder + QStringLiteral("/user-dirs.dirs")));
    }

    // Where the host keeps to the XDG rules rather than to Qt: a relative XDG
    // variable is ignored (Qt would take it from the current folder), and
    // without HOME the passwd entry's home folder is the home (Qt takes "/").
    void foldersByTheXdgRules()
    {
        TPlainHost host;
        const QString root = FRoot.path();
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", "relative/config");
        qputenv("XDG_DATA_HOME", "relative/data");
        QCOMPARE(ToQ(Posix::SettingsFilePath(TSettingRoot::CurrentUser, UserKey)),
                 root + QStringLiteral("/home/.config/Dravenholt/Velmora 6.conf"));
        QCOMPARE(ToQ(host.GetSpecialFolderPath(TSpecialFolder::AppData)), root + QStringLiteral("/home/.local/share"));
        QCOMPARE(ToQ(host.GetSpecialFolderPath(TSpecialFolder::Personal)), root + QStringLiteral("/home/Documents"));

        const passwd *entry = ::getpwuid(::getuid());
        QVERIFY(entry && entry->pw_dir && *entry->pw_dir);
        const QString passwdHome = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
        const QString underHome = passwdHome == QStringLiteral("/") ? passwdHome : passwdHome + u'/';
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        for (const QByteArray &unsetOrEmpty : {QByteArray(), QByteArray("")}) {
            SetEnvironment("HOME", unsetOrEmpty);
            QCOMPARE(ToQ(host.GetSpecialFolderPath(TSpecialFolder::AppData)), underHome + QStringLiteral(".local/share"));
            QCOMPARE(ToQ(Posix::SettingsFilePath(TSettingRoot::CurrentUser, UserKey)),
                     underHome + QStringLiteral(".config/Dravenholt/Velmora 6.conf"));
        }
    }
};

QTEST_GUILESS_MAIN(TestQtParity)
#include "test_qtparity.moc"
