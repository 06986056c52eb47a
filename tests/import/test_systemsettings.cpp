/*
 * Checks the import of the Settings table from one System.db to another. Import builds a source
 * database from SQL, runs ImportSystemSettings on it and hands back the error text, and the cases
 * then read the destination with plain queries. Two data-driven slots cover which properties are
 * dropped, renamed or copied and how the APIHash value is rewritten; the others cover bytes that
 * are not valid UTF-8 and runs that end early. init gives every data row a fixture of its own.
 */
#include "Imports.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

namespace {
// The key compares case-sensitively, so the source can hold 'InternetIP' and 'internetip' side by
// side, as the duplicates case needs. The TEXT affinity of Value already turns an inserted 42 into
// '42'.
const QString Schema = QStringLiteral("CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT);");

// Gives 64 uppercase hex digits, also for empty input, which has a digest like any other.
QByteArray HexDigest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper();
}
}

class TestSystemSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TImportFixture> FFixture;

    QString SourcePath() const { return FFixture->Folders.Source + QStringLiteral("/System.db"); }
    QString DestPath() const { return FFixture->Folders.Dest + QStringLiteral("/System.db"); }

    // An empty result means that the run ended without an error; otherwise the cases compare the
    // text of the error that ended it.
    QString Import(const QString &sourceSql)
    {
        return RunDatabaseImport(ImportSystemSettings, FFixture->Folders, FFixture->Host, SourcePath(), sourceSql);
    }

private slots:
    void init()
    {
        FFixture = std::make_unique<TImportFixture>();
    }

    void propertiesAreSkippedRenamedOrCopied_data()
    {
        // rows is SQL appended to the schema, so an empty string leaves the bare table. Each
        // expected entry reads Property|type:value.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty table") << QString() << QStringList();
        // Eight names in mixed spellings are dropped and only Title comes through.
        QTest::newRow("skipped in any letter case")
            << QStringLiteral("INSERT INTO Settings VALUES ('AdminHash', '1'), ('adminpath', '2'), "
                              "('ADMINTIMEOUT', '3'), ('AdminWhiteList', '4'), ('allowremoteadmin', '5'), "
                              "('CustomDescription', '6'), ('customMouseOver', '7'), ('LOGINCHIME', '8'), "
                              "('Title', 'My Room');")
            << QStringList{QStringLiteral("Title|text:My Room")};
        // The new name has one fixed spelling whatever the case of the old one; the values a to g
        // show which source row each result came from.
        QTest::newRow("renamed in any letter case, one row each")
            << QStringLiteral("INSERT INTO Settings VALUES ('customcaption', 'a'), ('INTERNETIP', 'b'), "
                              "('LogRemote', 'c'), ('maxfpconnections', 'd'), ('MaxFPConnectionsIP', 'e'), "
                              "('TableTextColorBACK', 'f'), ('tabletextcolortop', 'g');")
            << QStringList{QStringLiteral("CustomField1|text:a"),       QStringLiteral("InternetURL|text:b"),
                           QStringLiteral("LogAdmin|text:c"),           QStringLiteral("MaxHTTPConnections|text:d"),
                           QStringLiteral("MaxHTTPConnectionsIP|text:e"), QStringLiteral("TableTextColorOff|text:f"),
                           QStringLiteral("TableTextColorOn|text:g")};
        // All three InternetIP and InternetURL rows end up under one name, and 'first' wins
        // because it is read first. LogAdmin beats LogRemote for the same reason: source order
        // decides, not whether a name was renamed.
        QTest::newRow("duplicates after renaming: the first row stays")
            << QStringLiteral("INSERT INTO Settings VALUES ('InternetIP', 'first'), ('internetip', 'second'), "
                              "('InternetURL', 'third'), ('LogAdmin', 'kept'), ('LogRemote', 'dropped');")
            << QStringList{QStringLiteral("InternetURL|text:first"), QStringLiteral("LogAdmin|text:kept")};
        // A trailing space or an extra digit is enough to miss the skip and rename lists.
        // 'apihash' keeps 'a-b' undigested, so the APIHash name is matched in its exact case,
        // unlike the names in those lists.
        QTest::newRow("other names are kept exactly, near misses included")
            << QStringLiteral("INSERT INTO Settings VALUES ('lobbyTitle', 'x'), ('AdminHash2', 'y'), "
                              "('InternetIP ', 'z'), ('apihash', 'a-b'), ('API Hash', 'c-d');")
            << QStringList{QStringLiteral("lobbyTitle|text:x"), QStringLiteral("AdminHash2|text:y"),
                           QStringLiteral("InternetIP |text:z"), QStringLiteral("apihash|text:a-b"),
                           QStringLiteral("API Hash|text:c-d")};
        QTest::newRow("NULL becomes empty text, numbers their text form")
            << QStringLiteral("INSERT INTO Settings VALUES ('A', NULL), ('B', 42), ('C', 2.5), "
                              "('InternetIP', NULL);")
            << QStringList{QStringLiteral("A|text:"), QStringLiteral("B|text:42"), QStringLiteral("C|text:2.5"),
                           QStringLiteral("InternetURL|text:")};
    }
    void propertiesAreSkippedRenamedOrCopied()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(Import(Schema + rows), QString());
        QVERIFY(FFixture->Host.Boxes.isEmpty());
        // Joining typeof and the value exposes a stored NULL, since the whole expression would
        // become NULL instead of "text:". Ordering by rowid checks that rows are written in source
        // order.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT Property, typeof(Value) || ':' || Value "
                                                      "FROM Settings ORDER BY rowid")),
                 expected);
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT Name, Value FROM Meta")),
                 QStringList{QStringLiteral("Version|7.00")});
        // sqlite_master keeps the CREATE statement as it was written, so this pins the destination
        // schema to the letter.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Settings'")),
                 QStringList{QStringLiteral("CREATE TABLE Settings (Property TEXT PRIMARY KEY, Value TEXT)")});
    }

    // value: the version-6 value as an SQL expression; the stored value is
    // prefix, then "-" and the digest of hashed when hashed is not null.
    void apiHash_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("hashed");
        // Six characters more than the 64 that are hashed, so a missing cut would change the
        // digest.
        const QString x70 = QString(70, u'x');
        QTest::newRow("prefix and secret") << QStringLiteral("'v1-secret'") << QByteArray("v1") << QByteArray("secret");
        QTest::newRow("split at the first of several dashes")
            << QStringLiteral("'a-b-c-'") << QByteArray("a") << QByteArray("b-c-");
        QTest::newRow("only 64 characters after the dash are hashed")
            << QStringLiteral("'p-%1'").arg(x70) << QByteArray("p") << QByteArray(64, 'x');
        // The literal "" is empty but not null, so the dash and the digest of nothing are still
        // expected. The empty and NULL cases further down pass a null QByteArray instead, and
        // there no digest is added.
        QTest::newRow("dash last: digest of nothing") << QStringLiteral("'key-'") << QByteArray("key") << QByteArray("");
        QTest::newRow("dash first: empty prefix") << QStringLiteral("'-secret'") << QByteArray() << QByteArray("secret");
        QTest::newRow("non-ASCII hashed in UTF-8")
            << QString::fromUtf16(u"'\u00fc-\u00e9\u65e5\U0001F0A1\u0416'") << QString::fromUtf16(u"\u00fc").toUtf8()
            << QString::fromUtf16(u"\u00e9\u65e5\U0001F0A1\u0416").toUtf8();
        // The limit counts UTF-16 units: 62 letters and the two halves of the pair make 64, so
        // only the z is cut. In UTF-8 that is 62 + 4 = 66 hashed bytes.
        QTest::newRow("64 units end with a whole surrogate pair")
            << QString::fromUtf16(u"'-%1\U0001F0A1z'").arg(QString(62, u'a')) << QByteArray()
            << QByteArray(62, 'a') + QString::fromUtf16(u"\U0001F0A1").toUtf8();
        // With 63 letters, unit 64 is the first half of the pair. Half a pair has no UTF-8 form,
        // so the three bytes of U+FFFD are hashed in its place.
        QTest::newRow("a pair cut in two leaves U+FFFD")
            << QString::fromUtf16(u"'-%1\U0001F0A1z'").arg(QString(63, u'a')) << QByteArray()
            << QByteArray(63, 'a') + "\xEF\xBF\xBD";
        // The stored value still gets a dash, as "-" and the digest follow an empty prefix.
        QTest::newRow("no dash: the whole value is hashed")
            << QStringLiteral("'secret'") << QByteArray() << QByteArray("secret");
        QTest::newRow("no dash, long: its first 64 characters are hashed")
            << QStringLiteral("'%1'").arg(x70) << QByteArray() << QByteArray(64, 'x');
        QTest::newRow("empty stays empty") << QStringLiteral("''") << QByteArray() << QByteArray();
        QTest::newRow("NULL is stored as empty text") << QStringLiteral("NULL") << QByteArray() << QByteArray();
        // The bytes are 41 C3 2D 28 FF, and 2D is the dash. C3 would open a two-byte sequence, but
        // it must not swallow the dash after it, so the prefix is 41 C3 and 28 FF is hashed.
        QTest::newRow("invalid UTF-8: the original bytes are kept and hashed")
            << QStringLiteral("CAST(x'41C32D28FF' AS TEXT)") << QByteArray("A\xC3") << QByteArray("(\xFF");
        // Of the 70 FF bytes after the dash, 64 are hashed, unchanged and not replaced by U+FFFD.
        QTest::newRow("invalid UTF-8: each bad byte counts one character")
            << QStringLiteral("CAST(x'2D%1' AS TEXT)").arg(QStringLiteral("FF").repeated(70)) << QByteArray()
            << QByteArray(64, '\xFF');
    }
    void apiHash()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, hashed);
        // The value goes in unquoted because it is an SQL expression, which lets NULL and CAST be
        // used as well as quoted text.
        QCOMPARE(Import(Schema + QStringLiteral("INSERT INTO Settings VALUES ('APIHash', %1);").arg(value)), QString());
        // This has to test isNull and not isEmpty, or the "dash last" case would lose its digest.
        const QByteArray stored = hashed.isNull() ? prefix : prefix + '-' + HexDigest(hashed);
        // Comparing in hex keeps bytes that are not valid UTF-8 visible. The digest is hex text
        // already, so its characters appear here encoded a second time.
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT Property, hex(Value), typeof(Value) FROM Settings")),
                 QStringList{QStringLiteral("APIHash|%1|text").arg(QString::fromLatin1(stored.toHex().toUpper()))});
    }

    void invalidUtf8NamesAndValuesArriveUnchanged()
    {
        // Passing through QString would replace the bad bytes. FF 00 FE also holds a zero byte, so
        // the value must travel with its length and not end at the first zero. Its property is
        // renamed too, which shows that renaming leaves the value alone.
        QCOMPARE(Import(Schema + QStringLiteral("INSERT INTO Settings VALUES (CAST(x'41C328FF' AS TEXT), "
                                                "CAST(x'E697' AS TEXT)), ('InternetIP', CAST(x'FF00FE' AS TEXT));")),
                 QString());
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT hex(Property), hex(Value) FROM Settings ORDER BY rowid")),
                 (QStringList{QStringLiteral("41C328FF|E697"), QStringLiteral("496E7465726E657455524C|FF00FE")}));
    }

    void frameMessages()
    {
        QVERIFY(!ImportSystemSettings(FFixture->Folders, FFixture->Host));
        ExecSql(SourcePath(), Schema);
        // A table of its own marks this file, so the last query can show that it was not replaced.
        ExecSql(DestPath(), QStringLiteral("CREATE TABLE Kept (x);"));
        QVERIFY(!ImportSystemSettings(FFixture->Folders, FFixture->Host));
        // The host collects the boxes of both runs in order: the missing source from the first,
        // the overwrite question from the second.
        QCOMPARE(FFixture->Host.BoxLines(),
                 (QStringList{QStringLiteral("Error: Cannot find version 6 system database file:\r") + SourcePath(),
                              QStringLiteral("Warning: WARNING: System.db database file already exists in "
                                             "destination folder. Do you want to overwrite it?")}));
        QCOMPARE(QueryRows(DestPath(), QStringLiteral("SELECT name FROM sqlite_master")),
                 QStringList{QStringLiteral("Kept")});
    }

    void sourceWithoutSettingsEndsTheRun()
    {
        QCOMPARE(Import(QStringLiteral("CREATE TABLE Other (x);")),
                 QStringLiteral("SQLite3 error: no such table: Settings"));
        // A run that fails after opening its source must leave nothing in the destination folder,
        // not even a partly built file.
        QCOMPARE(FolderEntries(FFixture->Folders.Dest), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSystemSettings)
#include "test_systemsettings.moc"
