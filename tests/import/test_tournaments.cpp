/*
 * Checks how Tournaments.xml becomes the Games table of Tournaments.db, where a row holds a GameID
 * and the record's elements as one JSON object. The data rows pair XML, mostly built by Record,
 * with the expected "GameID|JSON" lines, and conversions writes the file, imports it and compares.
 * The JSON is compared as text, so the order of its members counts as much as their values. The
 * last slot covers runs that return false.
 */
#include "Imports.h"
#include "TestSupport.h"

#include <QTest>

namespace {
// One record of element lines, each given as "Name>text" (written <Name>text</Name>)
// or as a line of its own when it holds no ">" or begins with "<".
QByteArray Record(const QStringList &elements)
{
    QByteArray xml("<Tournament>\n");
    for (const QString &element : elements) {
        // Only the first ">" splits, so "Seats>10" becomes <Seats>10</Seats> and later ones stay
        // in the text. Nothing is escaped, so a case that wants entities has to spell them out.
        const qsizetype split = element.indexOf(u'>');
        xml += (split < 0 || element.startsWith(u'<') ? element
                          : QStringLiteral("<%1>%2</%1>").arg(element.left(split), element.mid(split + 1)))
                   .toUtf8()
               + '\n';
    }
    return xml + "</Tournament>\n";
}
}

class TestTournaments : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("rows");
        // Worked through: MaxEntrants is 10 × 2 = 20 and takes the place of Tables, StopOnChop
        // becomes AutoChop, PropChop 0 turns its Yes into Equal, and PropChop itself disappears.
        const QStringList example{"GameID>T1", "Seats>10", "Tables>2", "StopOnChop>Yes", "PropChop>0"};
        QTest::newRow("worked example, PropChop 0")
            << Record(example)
            << QStringList{"T1|{\"GameID\":\"T1\",\"Seats\":\"10\",\"MaxEntrants\":\"20\",\"AutoChop\":\"Equal\"}"};
        // Index 4 is the PropChop entry, so the order of example matters here. The JSON writes "/"
        // as "\/".
        QStringList fifty = example;
        fifty[4] = "PropChop>1";
        QTest::newRow("PropChop 1") << Record(fifty)
                                    << QStringList{"T1|{\"GameID\":\"T1\",\"Seats\":\"10\",\"MaxEntrants\":\"20\",\"AutoChop\":\"50\\/50\"}"};
        // A missing Tables counts as 1 and missing Seats as 9, giving 6 × 1 and 9 × 1.
        QTest::newRow("no Tables: MaxEntrants last, equal to the seats")
            << Record({"GameID>A", "Seats>6"}) + Record({"GameID>B"})
            << QStringList{"A|{\"GameID\":\"A\",\"Seats\":\"6\",\"MaxEntrants\":\"6\"}",
                           "B|{\"GameID\":\"B\",\"MaxEntrants\":\"9\"}"};
        // MaxEntrants stands where Tables stood, yet uses the Seats read after it (3 × 4 = 12), so
        // the product can be set only once the whole record is known. Without a GameID the key is
        // empty text.
        QTest::newRow("Seats after Tables")
            << Record({"Tables>3", "Name>n", "Seats>4"})
            << QStringList{"|{\"MaxEntrants\":\"12\",\"Name\":\"n\",\"Seats\":\"4\"}"};
        // Unreadable counts fall back to the same defaults, 9 and 1. The trailing space makes "2 "
        // unreadable; were it accepted, B would get 18.
        QTest::newRow("counts that are not integers")
            << Record({"GameID>A", "Seats>ten", "Tables>x"}) + Record({"GameID>B", "Seats>", "Tables>2 "})
            << QStringList{"A|{\"GameID\":\"A\",\"Seats\":\"ten\",\"MaxEntrants\":\"9\"}",
                           "B|{\"GameID\":\"B\",\"Seats\":\"\",\"MaxEntrants\":\"9\"}"};
        // "$" and "0x" both mark hexadecimal, and a leading space or sign is accepted. $FFFFFFFF
        // is taken as a signed 32-bit number, -1, hence -5.
        QTest::newRow("hexadecimal and signed counts")
            << Record({"GameID>A", "Seats>$A", "Tables>0x2"}) + Record({"GameID>B", "Seats> -3", "Tables>+2"})
                   + Record({"GameID>C", "Seats>$FFFFFFFF", "Tables>5"})
            << QStringList{"A|{\"GameID\":\"A\",\"Seats\":\"$A\",\"MaxEntrants\":\"20\"}",
                           "B|{\"GameID\":\"B\",\"Seats\":\" -3\",\"MaxEntrants\":\"-6\"}",
                           "C|{\"GameID\":\"C\",\"Seats\":\"$FFFFFFFF\",\"MaxEntrants\":\"-5\"}"};
        // Each count fits 32 bits but the product needs 64: the second one is 2 to the power of
        // 62.
        QTest::newRow("product beyond 32 bits is exact")
            << Record({"Seats>2147483647", "Tables>2"}) + Record({"GameID>B", "Seats>-2147483648", "Tables>-2147483648"})
            << QStringList{"|{\"Seats\":\"2147483647\",\"MaxEntrants\":\"4294967294\"}",
                           "B|{\"GameID\":\"B\",\"Seats\":\"-2147483648\",\"MaxEntrants\":\"4611686018427387904\"}"};
        // Only the exact text "Yes" is converted, and a missing PropChop then gives 50/50; "No"
        // and "yes" are kept as they are.
        QTest::newRow("StopOnChop No, yes, and Yes without PropChop")
            << Record({"GameID>A", "StopOnChop>No"}) + Record({"GameID>B", "StopOnChop>yes"})
                   + Record({"GameID>C", "StopOnChop>Yes"})
            << QStringList{"A|{\"GameID\":\"A\",\"AutoChop\":\"No\",\"MaxEntrants\":\"9\"}",
                           "B|{\"GameID\":\"B\",\"AutoChop\":\"yes\",\"MaxEntrants\":\"9\"}",
                           "C|{\"GameID\":\"C\",\"AutoChop\":\"50\\/50\",\"MaxEntrants\":\"9\"}"};
        QTest::newRow("PropChop removed whatever AutoChop is")
            << Record({"GameID>A", "PropChop>0"}) + Record({"GameID>B", "StopOnChop>No", "PropChop>0"})
            << QStringList{"A|{\"GameID\":\"A\",\"MaxEntrants\":\"9\"}",
                           "B|{\"GameID\":\"B\",\"AutoChop\":\"No\",\"MaxEntrants\":\"9\"}"};
        QTest::newRow("AutoChop element of its own")
            << Record({"AutoChop>Yes", "propchop>0"}) << QStringList{"|{\"AutoChop\":\"Equal\",\"MaxEntrants\":\"9\"}"};
        // Lowercase "tables" is neither converted nor counted, so the result is 2 × 1. The later
        // lookup ignores case: it finds "maxentrants" and overwrites it in place, spelling
        // included.
        QTest::newRow("names read exactly, looked up ignoring case")
            << Record({"tables>5", "maxentrants>old", "Seats>2"})
            << QStringList{"|{\"tables\":\"5\",\"MaxEntrants\":\"2\",\"Seats\":\"2\"}"};
        // Both elements become MaxEntrants. The last count is used, 3 × 4 = 12, but the product
        // goes into the first entry and the second keeps its plain 3.
        QTest::newRow("Tables twice")
            << Record({"Tables>2", "Tables>3", "Seats>4"})
            << QStringList{"|{\"MaxEntrants\":\"12\",\"MaxEntrants\":\"3\",\"Seats\":\"4\"}"};
        // The result is that of splitting "a=b=x" at its first "=".
        QTest::newRow("name with =") << Record({"<a=b>x</a=b>"}) << QStringList{"|{\"a\":\"b=x\",\"MaxEntrants\":\"9\"}"};
        QTest::newRow("empty line") << Record({""}) << QStringList{"|{\"\":\"\",\"MaxEntrants\":\"9\"}"};
        // A nested opening tag doesn't start over: GameID and Seats survive, and the tag itself
        // becomes an empty member.
        QTest::newRow("second opening tag keeps the record")
            << QByteArray("<Tournament>\n<GameID>A</GameID>\n<Seats>3</Seats>\n<Tournament>\n<B>b</B>\n"
                          "</Tournament>\n")
            << QStringList{"A|{\"GameID\":\"A\",\"Seats\":\"3\",\"Tournament\":\"\",\"B\":\"b\",\"MaxEntrants\":\"3\"}"};
        // Whatever shares a line with the closing tag is dropped, so C is missing from the result.
        QTest::newRow("closing line only closes")
            << QByteArray("<Tournament>\n<GameID>A</GameID>\n<C>c</C></Tournament>\n")
            << QStringList{"A|{\"GameID\":\"A\",\"MaxEntrants\":\"9\"}"};
        // The second record with key A is ignored, and B has no row because its closing tag never
        // comes.
        QTest::newRow("duplicates and an open record")
            << Record({"GameID>A", "N>1"}) + Record({"GameID>A", "N>2"}) + QByteArray("<Tournament>\n<GameID>B</GameID>\n")
            << QStringList{"A|{\"GameID\":\"A\",\"N\":\"1\",\"MaxEntrants\":\"9\"}"};
        // The named entities are decoded but numeric ones stay as written, so "&#32;" is no number
        // and falls back to 9, and "&#89;es" is not "Yes".
        QTest::newRow("entities decoded before the conversion")
            << Record({"GameID>&lt;1&gt;", "Seats>&#32;", "StopOnChop>&#89;es", "Title>&quot;A&amp;B&quot;"})
            << QStringList{"<1>|{\"GameID\":\"<1>\",\"Seats\":\"&#32;\",\"AutoChop\":\"&#89;es\",\"Title\":\"\\\"A&B\\\"\",\"MaxEntrants\":\"9\"}"};
    }
    void conversions()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, rows);
        TImportFixture fixture;
        // The outer tag differs from a record's tag by one letter and must not open or close a
        // record.
        WriteAll(fixture.SourcePath(QStringLiteral("Tournaments.xml")), "<Tournaments>\n" + xml + "</Tournaments>\n");
        QVERIFY(ImportTournaments(fixture.Folders, fixture.Host));
        QVERIFY(fixture.Host.Boxes.isEmpty());
        const QString dest = fixture.DestPath(QStringLiteral("Tournaments.db"));
        QCOMPARE(GamesRows(dest), rows);
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Games'")),
                 QStringList{QStringLiteral("CREATE TABLE Games (GameID TEXT PRIMARY KEY, Settings TEXT)")});
    }

    void declinedOverwriteAndMissingSource()
    {
        TImportFixture fixture;
        // A missing source ends this import without a message box, unlike the system settings
        // import.
        QVERIFY(!ImportTournaments(fixture.Folders, fixture.Host));
        QVERIFY(fixture.Host.Boxes.isEmpty());

        WriteAll(fixture.SourcePath(QStringLiteral("Tournaments.xml")), Record({"GameID>A"}));
        // These three bytes are no database, so finding them unchanged afterwards shows that the
        // file was left alone.
        WriteAll(fixture.DestPath(QStringLiteral("Tournaments.db")), "old");
        QVERIFY(!ImportTournaments(fixture.Folders, fixture.Host));
        QCOMPARE(fixture.Host.BoxLines(),
                 QStringList{QStringLiteral("Warning: WARNING: Tournaments.db database file already exists in "
                                            "destination folder. Do you want to overwrite it?")});
        QCOMPARE(ReadAll(fixture.DestPath(QStringLiteral("Tournaments.db"))), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestTournaments)
#include "test_tournaments.moc"
