/*
 * Builds small SQLite databases named Language.db in a temporary source folder, runs
 * ImportLanguageSettings on them and compares the Language.db found in the destination folder with
 * literal rows. One data-driven test sends its source scripts through a shared body, which also
 * checks the Meta version, the table definition and that the source file keeps its bytes. A second
 * test covers bytes that are not valid UTF-8 and therefore compares hex digits. Each run makes its
 * own folders and host, so no state passes from one run to the next.
 */
#include "Imports.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot first and then runs copiesEveryRowAsText once for each row added
    // here. An expected string is one destination row with its columns joined by '|'; each Lang
    // value is preceded by its SQLite storage type and a colon.
    void copiesEveryRowAsText_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        const QString schema = QStringLiteral("CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, "
                                              "Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT);");
        QTest::newRow("empty table") << schema << QStringList();
        QTest::newRow("NULL becomes the empty text")
            << schema + QStringLiteral("INSERT INTO Language VALUES ('Hello', 'Hi', 'Salut', NULL, 'Hallo', NULL);")
            << QStringList{QStringLiteral("Hello|text:Hi|text:Salut|text:|text:Hallo|text:")};
        // Columns declared without a type keep the storage class of each value, so integers, reals
        // and a blob really reach the import. The blob bytes 41 42 must arrive as the text AB.
        QTest::newRow("numbers arrive in SQLite's text form")
            << QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                              "INSERT INTO Language VALUES (5, 5, 1.5, -0.25, 1e100, x'4142');")
            << QStringList{QStringLiteral("5|text:5|text:1.5|text:-0.25|text:1.0e+100|text:AB")};
        // Extra0 stands in front of Property, so reading by position would take 'e0' as the key
        // and shift every value by one column. The row passes only if the columns are found by
        // name.
        QTest::newRow("a seventh column is ignored")
            << QStringLiteral("CREATE TABLE Language (Extra0, Property, Lang1, Lang2, Lang3, Lang4, Lang5, Extra);"
                              "INSERT INTO Language VALUES ('e0', 'P', '1', '2', '3', '4', '5', 'e');")
            << QStringList{QStringLiteral("P|text:1|text:2|text:3|text:4|text:5")};
        // The source table has no primary key and can hold 'Key' twice, while Property is the
        // primary key of the destination. The row with 'second' must vanish without failing the
        // import.
        QTest::newRow("duplicate keys: the first row stays, case counts")
            << QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                              "INSERT INTO Language VALUES ('Key', 'first', '', '', '', '');"
                              "INSERT INTO Language VALUES ('Key', 'second', '', '', '', '');"
                              "INSERT INTO Language VALUES ('KEY', 'upper', '', '', '', '');")
            << QStringList{QStringLiteral("Key|text:first|text:|text:|text:|text:"),
                           QStringLiteral("KEY|text:upper|text:|text:|text:|text:")};
        // The outer blanks, the line break and the quotes would reveal trimming or escaping.
        // U+1F0A1 needs two UTF-16 units, so it would reveal a conversion that handles units
        // singly.
        QTest::newRow("texts are copied byte for byte")
            << schema
                   + QString::fromUtf16(u"INSERT INTO Language VALUES ('Gr\u00fc\u00dfe', ' \u65e5\u672c ', "
                                        u"'\U0001F0A1', 'a\nb', '\"q\"', '');")
            << QStringList{QString::fromUtf16(
                   u"Gr\u00fc\u00dfe|text: \u65e5\u672c |text:\U0001F0A1|text:a\nb|text:\"q\"|text:")};
    }
    void copiesEveryRowAsText()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("v6")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("v7")));
        const ImportFolders folders{dir.filePath(QStringLiteral("v6")), dir.filePath(QStringLiteral("v7"))};
        ExecSql(folders.Source + QStringLiteral("/Language.db"), source);
        const QByteArray before = ReadAll(folders.Source + QStringLiteral("/Language.db"));

        TScriptedHost host;
        QVERIFY(ImportLanguageSettings(folders, host));
        QVERIFY(host.Boxes.isEmpty());

        const QString dest = folders.Dest + QStringLiteral("/Language.db");
        // Joining NULL to a text gives NULL in SQL, so a NULL left in the destination could not
        // pass for "text:". Sorting by rowid shows the order in which the rows were inserted.
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT Property, typeof(Lang1) || ':' || Lang1, "
                                                "typeof(Lang2) || ':' || Lang2, typeof(Lang3) || ':' || Lang3, "
                                                "typeof(Lang4) || ':' || Lang4, typeof(Lang5) || ':' || Lang5 "
                                                "FROM Language ORDER BY rowid")),
                 expected);
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT Name, Value FROM Meta")),
                 QStringList{QStringLiteral("Version|7.00")});
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Language'")),
                 QStringList{QStringLiteral("CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, "
                                            "Lang2 TEXT, Lang3 TEXT, Lang4 TEXT, Lang5 TEXT)")});
        QCOMPARE(ReadAll(folders.Source + QStringLiteral("/Language.db")), before);
    }

    // In 41 C3 28 FF the byte C3 lacks its continuation byte and FF never occurs in UTF-8, so a
    // detour through QString would replace them. The single 00 byte would be lost if the text were
    // taken as a zero-terminated string. hex() reads the stored bytes, which keeps the comparison
    // itself free of any decoding.
    void invalidUtf8ArrivesUnchanged()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("v6")));
        const ImportFolders folders{dir.filePath(QStringLiteral("v6")), dir.path()};
        ExecSql(folders.Source + QStringLiteral("/Language.db"),
                QStringLiteral("CREATE TABLE Language (Property, Lang1, Lang2, Lang3, Lang4, Lang5);"
                               "INSERT INTO Language VALUES (CAST(x'41C328FF' AS TEXT), CAST(x'00' AS TEXT), "
                               "'', '', '', '');"));
        TScriptedHost host;
        QVERIFY(ImportLanguageSettings(folders, host));
        QCOMPARE(QueryRows(folders.Dest + QStringLiteral("/Language.db"),
                           QStringLiteral("SELECT hex(Property), hex(Lang1), typeof(Lang1) FROM Language")),
                 QStringList{QStringLiteral("41C328FF|00|text")});
    }
};

// The generated moc code needs the complete class, which is defined in this source file and not in
// a header, so its include has to follow the class.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
