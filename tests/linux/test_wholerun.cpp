// A whole run over the sample version-6 folder with all eight files: once through
// the command line as a real process, once through the window.
#include "app/qt/MainForm.h"
#include "QtTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {
// Compared unchanged with the standard output, and with CR LF line ends with the message of the
// window.
const QString AllImported = QStringLiteral(
    "System settings imported\nLanguage settings imported\nAccounts imported\nPlayer Notes imported\n"
    "Ring game settings imported\nTournament settings imported\nBuddy list settings imported\n"
    "Blacklist settings imported\n");

// Some names change on the way: PlayerNotes.db becomes PlayerData.db and BuddyLists.xml becomes
// EMailLists.db. The order here is also the order of the dump.
const QStringList DestinationFiles{"System.db",      "Language.db",    "Accounts.db",   "PlayerData.db",
                                   "RingGames.db",   "Tournaments.db", "EMailLists.db", "Blacklist.db"};

// Maps each file name to its full content. Equal snapshots mean that no listed file was changed,
// removed or added, so a database journal left in the folder would show as well.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        files.insert(name, ReadAll(folder + u'/' + name));
    return files;
}

// Every table of every destination database, row by row.
QStringList Dump(const QString &folder)
{
    QStringList dump;
    for (const QString &file : DestinationFiles) {
        const QString path = folder + u'/' + file;
        for (const QString &table :
             QueryRows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            // The file and table name go in first, so an empty table still shows and equal rows of
            // different tables cannot be mistaken for each other.
            dump << file + u'/' + table;
            // Sorting by rowid makes the order of the stored rows part of the comparison; the
            // quotes admit table names that are SQL keywords.
            dump << QueryRows(path, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        }
    }
    return dump;
}
}

class TestWholeRun : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FSource;
    QMap<QString, QByteArray> FBefore;
    // Filled by the last line of commandLine and read by window. Qt Test runs the slots in the
    // order of declaration, so these two must keep theirs.
    QStringList FCliDump;

    // Counts the rows of the generated source, so the expected figures follow the sample. If the
    // query gives no row, value(0) is an empty text and the result is 0.
    int SourceCount(const char *file, const char *table) const
    {
        return QueryRows(FSource + u'/' + QLatin1String(file),
                         QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
            .value(0)
            .toInt();
    }

private slots:
    // A script builds the source folder, and the snapshot is taken before the first import. QMap
    // sorts its keys, so the list of names is alphabetical whatever order the folder gives. A
    // failure here keeps the other slots from running.
    void initTestCase()
    {
        FSource = FDir.filePath(QStringLiteral("Velmora 6"));
        QProcess script;
        script.start(QStringLiteral(EXAMPLE_SCRIPT), {FSource});
        QVERIFY(script.waitForFinished(60000));
        QCOMPARE(script.exitCode(), 0);
        FBefore = Snapshot(FSource);
        QCOMPARE(FBefore.keys(), QStringList({"Accounts.db", "Blacklist.xml", "BuddyLists.xml", "Language.db",
                                              "PlayerNotes.db", "RingGames.xml", "System.db", "Tournaments.xml"}));
    }

    // The success lines must be alone on standard output; the question and the counts belong on
    // standard error. The counts are exact: a source with 100 settings rows would need 100 read,
    // 92 stored and 8 skipped.
    void commandLine()
    {
        const QString dest = FDir.filePath(QStringLiteral("cli/Velmora 7"));
        QProcess cli;
        // A prompt that waited for input despite --yes would meet end of file here instead of
        // hanging until the timeout.
        cli.setStandardInputFile(QProcess::nullDevice());
        cli.start(QStringLiteral(CLI_PATH), {"--source", FSource, "--dest", dest, "--yes"});
        QVERIFY(cli.waitForFinished(60000));
        // Comes first because the exit code has a meaning only after a normal exit.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), AllImported);
        // The question it answered (--yes), then what each import read, stored
        // and skipped: the system settings leave out the eight properties that
        // version 7 does not have.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardError()),
                 QStringLiteral("Version 7 data folder does not exist:\n%1\n\nWould you like to create it "
                                "now? Yes (--yes)\n")
                         .arg(dest)
                     + QStringLiteral("System settings: %1 read, %2 stored, 8 skipped (property not used by version "
                                      "7) (use --report FILE to list them)\n"
                                      "Language settings: 17 read, 17 stored, 0 skipped\n"
                                      "Accounts: %3 read, %3 stored, 0 skipped\n"
                                      "Player notes: %4 read, %4 stored, 0 skipped\n"
                                      "Ring games: 2 read, 2 stored, 0 skipped\n"
                                      "Tournaments: 3 read, 3 stored, 0 skipped\n"
                                      "Buddy lists: 3 read, 3 stored, 0 skipped\n"
                                      "Blacklist: 2 read, 2 stored, 0 skipped\n")
                           .arg(SourceCount("System.db", "Settings"))
                           .arg(SourceCount("System.db", "Settings") - 8)
                           .arg(SourceCount("Accounts.db", "House") + SourceCount("Accounts.db", "Admin")
                                + SourceCount("Accounts.db", "Players"))
                           .arg(SourceCount("PlayerNotes.db", "Notes")));
        QCOMPARE(Snapshot(FSource), FBefore);

        // Every destination has its Meta row and the sample's rows.
        for (const QString &file : DestinationFiles)
            QCOMPARE(QueryRows(dest + u'/' + file, QStringLiteral("SELECT * FROM Meta")),
                     QStringList{QStringLiteral("Version|7.00")});
        const auto count = [&](const char *file, const char *table) {
            return QueryRows(dest + u'/' + QLatin1String(file), QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)))
                .value(0)
                .toInt();
        };
        QCOMPARE(count("Language.db", "Language"), SourceCount("Language.db", "Language"));
        QCOMPARE(count("Accounts.db", "House"), SourceCount("Accounts.db", "House"));
        QCOMPARE(count("Accounts.db", "Admin"), SourceCount("Accounts.db", "Admin"));
        QCOMPARE(count("Accounts.db", "Players"), SourceCount("Accounts.db", "Players"));
        QCOMPARE(count("PlayerData.db", "Notes"), SourceCount("PlayerNotes.db", "Notes"));
        QVERIFY(count("System.db", "Settings") > 0);
        QVERIFY(count("System.db", "Settings") < SourceCount("System.db", "Settings")); // skipped properties
        // These four tables are filled from XML files, which SourceCount cannot query, so their
        // row counts are written out.
        QCOMPARE(count("RingGames.db", "Games"), 2);
        QCOMPARE(count("Tournaments.db", "Games"), 3);
        QCOMPARE(count("EMailLists.db", "Emails"), 3);
        QCOMPARE(count("Blacklist.db", "Blacklist"), 2);

        // The exact text is compared, so the order of the keys counts too. Numbers stay strings,
        // inner quotes are escaped and the euro sign is stored as itself.
        QCOMPARE(QueryRows(dest + QStringLiteral("/Tournaments.db"),
                           QStringLiteral("SELECT Settings FROM Games WHERE GameID = 'Sunday Special'")),
                 QStringList{QString::fromUtf16(
                     u"{\"GameID\":\"Sunday Special\",\"Game\":\"No Limit Hold'em\",\"Seats\":\"10\","
                     u"\"MaxEntrants\":\"50\",\"BuyIn\":\"100+9\",\"AutoChop\":\"Equal\","
                     u"\"Description\":\"Guaranteed \\\"500 \u20ac\\\" prize pool\"}")});
        // QueryRows joins the columns with a bar. The members form a JSON array, and a list
        // without members is stored as [] rather than left out.
        QCOMPARE(QueryRows(dest + QStringLiteral("/EMailLists.db"), QStringLiteral("SELECT * FROM Emails ORDER BY rowid")),
                 QStringList({QString::fromUtf16(u"Friday League|[\"Marlow\",\"Quinn\",\"Ren\u00e9e\"]"),
                              QStringLiteral("Admins & Hosts|[\"host@example.com\"]"), QStringLiteral("Empty|[]")}));
        QCOMPARE(QueryRows(dest + QStringLiteral("/Blacklist.db"), QStringLiteral("SELECT Note FROM Blacklist")),
                 QStringList({QStringLiteral("Chat spam &amp; abuse"),
                              QString::fromUtf16(u"Collusion ring \u2014 see caf\u00e9 table log")}));
        // fromJson gives a null document on a syntax error, so isObject rejects malformed text as
        // well as an array.
        for (const char *file : {"RingGames.db", "Tournaments.db"})
            for (const QString &settings :
                 QueryRows(dest + u'/' + QLatin1String(file), QStringLiteral("SELECT Settings FROM Games")))
                QVERIFY(QJsonDocument::fromJson(settings.toUtf8()).isObject());
        FCliDump = Dump(dest);
    }

    // Imports the same source into a second new folder with one scripted Yes for the question
    // about creating it. The databases must then hold the same rows as those of the command line.
    void window()
    {
        const QString dest = FDir.filePath(QStringLiteral("window/Velmora 7"));
        TScriptedSystemHost host;
        host.Answers = {TAnswer::Yes};
        TMainForm form(host);
        // The trailing slash here and the leading spaces in the next field must not matter: the
        // question below shows the destination without the spaces.
        form.DFSourceEdit->setText(FSource + u'/');
        form.DFTargetEdit->setText(QStringLiteral("  ") + dest);
        QTest::mouseClick(form.ImportBtn, Qt::LeftButton);
        form.WaitForRun();
        // The boxes are compared in order of appearance. Line breaks are a bare CR in the question
        // but CR LF in the final message.
        QCOMPARE(host.BoxLines(),
                 QStringList({QStringLiteral("Confirm: Version 7 data folder does not exist:\r") + dest
                                  + QStringLiteral("\r\rWould you like to create it now?"),
                              QStringLiteral("Information: ") + QString(AllImported).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))}));
        QVERIFY(host.Errors.isEmpty());
        QCOMPARE(form.StatusBar1->currentMessage(), QString());
        QCOMPARE(Snapshot(FSource), FBefore);
        // If commandLine stopped early or was not selected, there is nothing to compare with, and
        // this line says so before the long lists are compared.
        QVERIFY(!FCliDump.isEmpty());
        QCOMPARE(Dump(dest), FCliDump);
    }
};

QTEST_MAIN(TestWholeRun)
#include "test_wholerun.moc"
