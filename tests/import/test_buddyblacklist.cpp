// The buddy list and blacklist imports: lines read untrimmed, tags found anywhere
// in a line.
#include "Imports.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Many inputs are deliberately not well-formed XML: the cases pin down which kind a line is taken
// for, which line stores an entry, and what is carried over to the next one. Each test function
// makes its own fixture, so every data row starts with empty folders.
class TestBuddyBlacklist : public QObject
{
    Q_OBJECT

private slots:
    // Expected rows read Name|List, with List as compact JSON. Taken together the cases show the
    // order of the tests on a line: name first, then buddy, then end. The first match takes the
    // whole line.
    void buddyLists_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("worked example")
            << QByteArray("<BuddyLists>\r\n  <List>\r\n    <Name>Friends</Name>\r\n    <Buddy>Al</Buddy>\r\n"
                          "\t<Buddy>Cy</Buddy>\r\n  </List>\r\n</BuddyLists>\r\n")
            << QStringList{"Friends|[\"Al\",\"Cy\"]"};
        QTest::newRow("no buddies") << QByteArray("<List>\n<Name>Empty</Name>\n</List>\n") << QStringList{"Empty|[]"};
        // Decoding comes before the JSON quoting: &quot; becomes a plain quote and is then written
        // as \", and the slash is written as \/.
        QTest::newRow("spaces kept, entities decoded, then quoted")
            << QByteArray("<Name> A &amp; B </Name>\n<Buddy>x/y &quot;q&quot;</Buddy>\n<Buddy> b </Buddy>\n</List>\n")
            << QStringList{" A & B |[\"x\\/y \\\"q\\\"\",\" b \"]"};
        // Without its closing tag a text is empty, not the rest of the line. The buddy line still
        // counts, which gives a list with one empty entry.
        QTest::newRow("missing closing tags")
            << QByteArray("<Name>Bob\n<Buddy>Al\n</List>\n") << QStringList{"|[\"\"]"};
        QTest::newRow("tags in other letter case ignored")
            << QByteArray("<Name>N</Name>\n<name>Bob</name>\n<BUDDY>Al</BUDDY>\n</LIST>\n</List>\n")
            << QStringList{"N|[]"};
        // The line is used up by the name, so Al is lost.
        QTest::newRow("name and buddy on one line is a name line")
            << QByteArray("<Name>Bob</Name><Buddy>Al</Buddy>\n</List>\n") << QStringList{"Bob|[]"};
        // The first </List> goes unseen because its line was taken for Al, so the list stays open
        // and Cy joins it.
        QTest::newRow("buddy and end on one line is a buddy line")
            << QByteArray("<Name>Bob</Name>\n<Buddy>Al</Buddy></List>\n<Buddy>Cy</Buddy>\n</List>\n")
            << QStringList{"Bob|[\"Al\",\"Cy\"]"};
        // Only an end line stores a list. The second name line therefore discards A together with
        // buddy 1.
        QTest::newRow("second name line restarts the list")
            << QByteArray("<Name>A</Name>\n<Buddy>1</Buddy>\n<Name>B</Name>\n<Buddy>2</Buddy>\n</List>\n")
            << QStringList{"B|[\"2\"]"};
        // Four end lines give only two rows. Name is the primary key, so a list that brings no new
        // name is dropped, and z with it.
        QTest::newRow("buddies before any name line form a list under the empty name")
            << QByteArray("<Buddy>x</Buddy>\n<Buddy>y</Buddy>\n</List>\n</List>\n<Name>N</Name>\n</List>\n"
                          "<Buddy>z</Buddy>\n</List>\n")
            << QStringList{"|[\"x\",\"y\"]", "N|[]"};
        // The second A is skipped as a whole, not merged, so buddy 2 does not appear.
        QTest::newRow("duplicates keep the first, case counts")
            << QByteArray("<Name>A</Name>\n<Buddy>1</Buddy>\n</List>\n<Name>A</Name>\n<Buddy>2</Buddy>\n</List>\n"
                          "<Name>a</Name>\n</List>\n")
            << QStringList{"A|[\"1\"]", "a|[]"};
        // Neither tag contains the exact text </List>, so the list is still open when the file
        // ends and is never stored.
        QTest::newRow("no end line, and end-like tags")
            << QByteArray("<Name>A</Name>\n<Buddy>1</Buddy>\n</Lists>\n</BuddyLists>\n") << QStringList();
        // A closing tag counts only behind its opening one, so both texts come out empty, as if
        // the tag were missing.
        QTest::newRow("closing tag before the opening one")
            << QByteArray("</Name><Name>A\n</Buddy><Buddy>b\n</List>\n") << QStringList{"|[\"\"]"};
    }
    void buddyLists()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, rows);
        TImportFixture fixture;
        WriteAll(fixture.SourcePath(QStringLiteral("BuddyLists.xml")), xml);
        QVERIFY(ImportBuddyLists(fixture.Folders, fixture.Host));
        QVERIFY(fixture.Host.Boxes.isEmpty());
        const QString dest = fixture.DestPath(QStringLiteral("EMailLists.db"));
        const QStringList stored = QueryRows(dest, QStringLiteral("SELECT Name, List FROM Emails ORDER BY rowid"));
        QCOMPARE(stored, rows);
        // The comparison above checks the text; this proves that it parses as a JSON array too.
        // section() from field 1 on keeps everything behind the first bar, even if the list held a
        // bar itself.
        for (const QString &row : stored) {
            QJsonParseError error;
            QVERIFY(QJsonDocument::fromJson(row.section(u'|', 1).toUtf8(), &error).isArray());
        }
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Emails'")),
                 QStringList{QStringLiteral("CREATE TABLE Emails (Name TEXT PRIMARY KEY, List TEXT)")});
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT * FROM Meta")), QStringList{QStringLiteral("Version|7.00")});
    }

    // Expected rows show each column as its type and text, in the order Date, Player, IP, PC,
    // Match, Note. An empty text reads "text:", while a NULL would read "null:".
    void blacklist_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("rows");
        // Unlike in the buddy lists, &amp; is stored as written. The four fields that do not occur
        // become empty texts.
        QTest::newRow("worked example, not decoded, empty texts")
            << QByteArray("<Blacklist>\n  <Player>A &amp; B</Player>\n  <Note>x</Note>\n</Blacklist>\n")
            << QStringList{"text:|text:A &amp; B|text:|text:|text:|text:x"};
        QTest::newRow("all six fields, spaces kept")
            << QByteArray("<Date>2024-01-02</Date>\n<Player> P </Player>\n<IP>1.2.3.4</IP>\n<PC>pc</PC>\n"
                          "<Match>m</Match>\n<Note>&lt;n&gt;</Note>\n</Blacklist>\n")
            << QStringList{"text:2024-01-02|text: P |text:1.2.3.4|text:pc|text:m|text:&lt;n&gt;"};
        // An end line stores an entry even when no field came before it.
        QTest::newRow("end line alone stores empty texts")
            << QByteArray("</Blacklist>\n") << QStringList{"text:|text:|text:|text:|text:|text:"};
        QTest::newRow("a field twice keeps the later text")
            << QByteArray("<IP>1</IP>\n<IP>2</IP>\n</Blacklist>\n") << QStringList{"text:|text:|text:2|text:|text:|text:"};
        // The second Note line yields an empty text, and that replaces abc instead of leaving it
        // in place.
        QTest::newRow("missing closing tag clears the field")
            << QByteArray("<Note>abc</Note>\n<Note>abc\n</Blacklist>\n")
            << QStringList{"text:|text:|text:|text:|text:|text:"};
        // Player wins although Note stands first on the line: the fields are tried in a fixed
        // order, and one line fills one field.
        QTest::newRow("two fields on a line: the first in test order")
            << QByteArray("<Note>n</Note><Player>p</Player>\n</Blacklist>\n")
            << QStringList{"text:|text:p|text:|text:|text:|text:"};
        // The first end tag shares its line with Match and is not noticed, so a and m end up in
        // the same entry.
        QTest::newRow("field on the end line is a field")
            << QByteArray("<PC>a</PC>\n<Match>m</Match></Blacklist>\n</Blacklist>\n")
            << QStringList{"text:|text:|text:|text:a|text:m|text:"};
        // The table has no key, so equal entries are both kept. IP 2 has no end line after it and
        // is dropped.
        QTest::newRow("identical entries and fields after the last end")
            << QByteArray("<IP>1</IP>\n</Blacklist>\n<IP>1</IP>\n</Blacklist>\n<IP>2</IP>\n")
            << QStringList{"text:|text:|text:1|text:|text:|text:", "text:|text:|text:1|text:|text:|text:"};
        // Without the reset the second entry would show IP 1 again.
        QTest::newRow("fields reset after each entry")
            << QByteArray("<IP>1</IP>\n<PC>x</PC>\n</Blacklist>\n<PC>y</PC>\n</Blacklist>\n")
            << QStringList{"text:|text:|text:1|text:x|text:|text:", "text:|text:|text:|text:y|text:|text:"};
        // The reversed tags on the last Date line give an empty text, which clears the d read
        // before.
        QTest::newRow("closing tag right after or before the opening one")
            << QByteArray("<IP></IP>\n<Date>d</Date>\n</Date><Date>x\n</Blacklist>\n")
            << QStringList{"text:|text:|text:|text:|text:|text:"};
        QTest::newRow("other case ignored; empty file part") << QByteArray("<ip>1</ip>\n</blacklist>\n")
                                                               << QStringList();
    }
    void blacklist()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, rows);
        TImportFixture fixture;
        WriteAll(fixture.SourcePath(QStringLiteral("Blacklist.xml")), xml);
        QVERIFY(ImportBlacklist(fixture.Folders, fixture.Host));
        QVERIFY(fixture.Host.Boxes.isEmpty());
        const QString dest = fixture.DestPath(QStringLiteral("Blacklist.db"));
        QString columns;
        // Builds "typeof(Date) || ':' || ifnull(Date, '')" and so on for all six columns. %1 is
        // the separator, empty for the first column, and %2 is filled in at both of its places.
        for (const char *column : {"Date", "Player", "IP", "PC", "Match", "Note"})
            columns += QStringLiteral("%1typeof(%2) || ':' || ifnull(%2, '')")
                           .arg(columns.isEmpty() ? QString() : QStringLiteral(", "), QLatin1String(column));
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT %1 FROM Blacklist ORDER BY rowid").arg(columns)), rows);
        QCOMPARE(QueryRows(dest, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Blacklist'")),
                 QStringList{QStringLiteral(
                     "CREATE TABLE Blacklist (Date TEXT, Player TEXT, IP TEXT, PC TEXT, Match TEXT, Note TEXT)")});
    }

    // A missing source makes these two imports return false without a message box, and no empty
    // database may be left behind either.
    void missingSourcesAreSilent()
    {
        TImportFixture fixture;
        QVERIFY(!ImportBuddyLists(fixture.Folders, fixture.Host));
        QVERIFY(!ImportBlacklist(fixture.Folders, fixture.Host));
        QVERIFY(fixture.Host.Boxes.isEmpty());
        QVERIFY(QDir(fixture.Folders.Dest).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBuddyBlacklist)
#include "test_buddyblacklist.moc"
