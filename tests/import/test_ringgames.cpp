/*
 * Writes RingGames.xml files, runs ImportRingGames and compares the Games table of the resulting
 * RingGames.db with expected keys and JSON settings. The data rows pin down a reader that works
 * line by line and is not a general XML parser: a line opens a record, closes it or adds one
 * member to it. Further tests parse the stored JSON back and cover a missing and an undecodable
 * source. Each test run builds its own fixture, and the source has to be written before the import
 * is called.
 */
#include "Imports.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestRingGames : public QObject
{
    Q_OBJECT

private slots:
    // Each expected string is the record's key, a '|' and its settings as JSON text. Member order,
    // repeated names and escapes count, since the JSON is compared as text.
    void records_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("rows");
        // Blanks and tabs before a tag and the CR at the line end do not reach the result. The
        // entity is decoded in the key as well as in the JSON, where a slash is written as \/.
        QTest::newRow("worked example, indented")
            << QByteArray("<RingGames>\r\n  <RingGame>\r\n\t<GameID>A &amp; B</GameID>\r\n    <X>1/2</X>\r\n"
                          "  </RingGame>\r\n</RingGames>\r\n")
            << QStringList{"A & B|{\"GameID\":\"A & B\",\"X\":\"1\\/2\"}"};
        QTest::newRow("no records") << QByteArray("<RingGames>\n<GameID>1</GameID>\n</RingGames>\n") << QStringList();
        // A record without a GameID is still stored, with the empty text as its key.
        QTest::newRow("record without elements") << QByteArray("<RingGame>\n</RingGame>\n") << QStringList{"|{}"};
        // A line without a closing tag keeps its name but loses its text, so <X>abc gives an empty
        // X. The empty line, the blank line and 'plain' have no tag and each add a member with an
        // empty name, three in all.
        QTest::newRow("malformed element lines")
            << QByteArray("<RingGame>\n<GameID>1</GameID>\n<X>abc\n\n   \nplain\n</RingGame>\n")
            << QStringList{"1|{\"GameID\":\"1\",\"X\":\"\",\"\":\"\",\"\":\"\",\"\":\"\"}"};
        // Records do not nest: the inner opening tag becomes an empty member and the first closing
        // tag ends the record.
        QTest::newRow("second opening tag inside is a member")
            << QByteArray("<RingGame>\n<GameID>1</GameID>\n<RingGame>\n<A>a</A>\n</RingGame>\n")
            << QStringList{"1|{\"GameID\":\"1\",\"RingGame\":\"\",\"A\":\"a\"}"};
        // Whatever shares a line with the opening or closing tag is lost, here GameID x and B. C
        // comes after the end and belongs to no record.
        QTest::newRow("tag lines only open and close")
            << QByteArray("<RingGame><GameID>x</GameID>\n<GameID>1</GameID>\n<B>b</B></RingGame>\n<C>c</C>\n")
            << QStringList{"1|{\"GameID\":\"1\"}"};
        QTest::newRow("elements between records ignored")
            << QByteArray("<Z>z</Z>\n<RingGame>\n<GameID>1</GameID>\n</RingGame>\n<Y>y</Y>\n<RingGame>\n"
                          "<GameID>2</GameID>\n</RingGame>\n")
            << QStringList{"1|{\"GameID\":\"1\"}", "2|{\"GameID\":\"2\"}"};
        // Both members stay in the JSON under the same name; only the key is overwritten by the
        // later value.
        QTest::newRow("two GameIDs: the later is the key")
            << QByteArray("<RingGame>\n<GameID>1</GameID>\n<GameID>2</GameID>\n</RingGame>\n")
            << QStringList{"2|{\"GameID\":\"1\",\"GameID\":\"2\"}"};
        QTest::newRow("gameid is not the key")
            << QByteArray("<RingGame>\n<gameid>1</gameid>\n</RingGame>\n") << QStringList{"|{\"gameid\":\"1\"}"};
        // Inside a record, </RingGames> is an ordinary line whose member name is the tag text with
        // its slash.
        QTest::newRow("RingGames neither opens nor closes")
            << QByteArray("<RingGames>\n<RingGame>\n<GameID>1</GameID>\n</RingGames>\n</RingGame>\n")
            << QStringList{"1|{\"GameID\":\"1\",\"\\/RingGames\":\"\"}"};
        QTest::newRow("spaces kept") << QByteArray("<RingGame>\n<X> 1 </X>\n</RingGame>\n")
                                     << QStringList{"|{\"X\":\" 1 \"}"};
        // The empty key follows the same rule, so of two records without a GameID only the first
        // is kept.
        QTest::newRow("duplicate keys keep the first record")
            << QByteArray("<RingGame>\n<GameID>1</GameID>\n<A>first</A>\n</RingGame>\n"
                          "<RingGame>\n<GameID>1</GameID>\n<A>second</A>\n</RingGame>\n"
                          "<RingGame>\n<A>no key</A>\n</RingGame>\n<RingGame>\n<A>no key again</A>\n</RingGame>\n")
            << QStringList{"1|{\"GameID\":\"1\",\"A\":\"first\"}", "|{\"A\":\"no key\"}"};
        // A record is stored only when its closing tag is reached, so the second GameID leaves no
        // row.
        QTest::newRow("record open at the end is dropped")
            << QByteArray("<RingGame>\n<GameID>1</GameID>\n</RingGame>\n<RingGame>\n<GameID>2</GameID>\n")
            << QStringList{"1|{\"GameID\":\"1\"}"};
        QTest::newRow("escapes and entities")
            << QByteArray("<RingGame>\n<Name>&lt;b&gt; &quot;Hi&quot; &#10;\\ \x01</Name>\n</RingGame>\n")
            << QStringList{"|{\"Name\":\"<b> \\\"Hi\\\" \\n\\\\ \\u0001\"}"};
        // The byte count is passed explicitly because UTF-16 text contains zero bytes. utf16()
        // yields units in the machine's byte order, so the FF FE mark matches on little-endian
        // machines. With no line break at the end, the closing tag must also work on an unfinished
        // last line.
        const QString utf16 = QString::fromUtf16(u"<RingGame>\n<N>\u20ac</N>\n</RingGame>");
        QTest::newRow("UTF-16 little-endian")
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)
            << QStringList{QString::fromUtf16(u"|{\"N\":\"\u20ac\"}")};
    }
    void records()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, rows);
        TImportFixture fixture;
        WriteAll(fixture.SourcePath(QStringLiteral("RingGames.xml")), xml);
        QVERIFY(ImportRingGames(fixture.Folders, fixture.Host));
        QVERIFY(fixture.Host.Boxes.isEmpty());
        const QString dest = fixture.DestPath(QStringLiteral("RingGames.db"));
        QCOMPARE(GamesRows(dest), rows);
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT * FROM Meta")), QStringList{QStringLiteral("Version|7.00")});
        // The import may only read its source, so the file must still hold the same bytes.
        QCOMPARE(ReadAll(fixture.SourcePath(QStringLiteral("RingGames.xml"))), xml);
    }

    // Parsing the JSON back shows that the escapes lead to the original characters. The line break
    // in Title is written as &#13;&#10;, which keeps the element on one line of the file.
    void settingsHoldTheDecodedTexts()
    {
        TImportFixture fixture;
        WriteAll(fixture.SourcePath(QStringLiteral("RingGames.xml")),
                 "<RingGame>\n<GameID>G&amp;1</GameID>\n<Title>&apos;A/B&apos; \\ &#13;&#10;\t\x7f</Title>\n"
                 "<Empty></Empty>\n</RingGame>\n");
        QVERIFY(ImportRingGames(fixture.Folders, fixture.Host));
        const QStringList settings =
            QueryRows(fixture.DestPath(QStringLiteral("RingGames.db")), QStringLiteral("SELECT Settings FROM Games"));
        // A failed comparison leaves the function, so settings[0] is reached only when there is
        // exactly one row.
        QCOMPARE(settings.size(), 1);
        const QJsonObject object = QJsonDocument::fromJson(settings[0].toUtf8()).object();
        QCOMPARE(object.toVariantMap(), QVariantMap({{"GameID", "G&1"},
                                                     {"Title", QString::fromUtf16(u"'A/B' \\ \r\n\t\u007f")},
                                                     {"Empty", ""}}));
    }

    // A missing file gives false without a message box, unlike the player notes import, which
    // reports it.
    void missingSourceIsSilent()
    {
        TImportFixture fixture;
        QVERIFY(!ImportRingGames(fixture.Folders, fixture.Host));
        QVERIFY(fixture.Host.Boxes.isEmpty());
        QVERIFY(!QFile::exists(fixture.DestPath(QStringLiteral("RingGames.db"))));
    }

    void unreadableSourceEndsTheRunWithoutAFile()
    {
        TImportFixture fixture;
        // After the UTF-8 byte order mark, C3 announces a two-byte character, but the next byte is
        // '<', which cannot continue it.
        WriteAll(fixture.SourcePath(QStringLiteral("RingGames.xml")), "\xEF\xBB\xBF<RingGame>\n\xC3</RingGame>\n");
        try {
            ImportRingGames(fixture.Folders, fixture.Host);
            // Reached only if the import returns normally; QFAIL records the failure and leaves
            // the function, so the checks below are skipped.
            QFAIL("no error");
        } catch (const EError &error) {
            QCOMPARE(error.Message(), QStringLiteral("Cannot read file \"%1\". It is not valid UTF-8 text.")
                                          .arg(fixture.SourcePath(QStringLiteral("RingGames.xml"))));
        }
        QCOMPARE(FolderEntries(fixture.Folders.Dest), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestRingGames)
#include "test_ringgames.moc"
