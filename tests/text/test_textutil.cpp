/*
 * Checks small text helpers by tables of input and expected result: trimming, closing periods,
 * line breaks, name lookup and tag search. QTest pairs each slot with the one of the same name
 * ending in _data, and runs it once for every row that one adds. QFETCH finds a column by its name
 * and type, so both must agree between the two slots.
 */
#include "TextUtil.h"

#include <QTest>

class TestTextUtil : public QObject
{
    Q_OBJECT

private slots:
    void trimControls_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks only") << QStringLiteral("  \t ") << QString();
        // The size is passed because the text begins with NUL, where fromUtf16 would otherwise
        // stop and give an empty string.
        QTest::newRow("controls and space at both ends")
            << QString::fromUtf16(u"\u0000\u0001 /srv/v6 \u001f\u0020", 14) << QStringLiteral("/srv/v6");
        QTest::newRow("inner blanks kept") << QStringLiteral(" a  b ") << QStringLiteral("a  b");
        // U+00A0 counts as a space in Unicode, and QString::trimmed would remove it. This row and
        // the next one pin trimming to characters up to U+0020.
        QTest::newRow("U+00A0 is not trimmed") << QString::fromUtf16(u"\u00a0x\u00a0")
                                               << QString::fromUtf16(u"\u00a0x\u00a0");
        QTest::newRow("DEL is not trimmed") << QString::fromUtf16(u"\u007fx") << QString::fromUtf16(u"\u007fx");
    }
    void trimControls()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TrimControls(input), expected);
    }

    void closingPeriod_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("letter") << QStringLiteral("SQLite3 error: no such table: Language")
                                << QStringLiteral("SQLite3 error: no such table: Language.");
        QTest::newRow("period") << QStringLiteral("SQLite3 error: database is not connected.")
                                << QStringLiteral("SQLite3 error: database is not connected.");
        // Whether a period is added follows the character code of the last character. The
        // apostrophe (0x27) and the comma (0x2C) lie below the period (0x2E) and stay as they are;
        // the slash (0x2F) and letters lie above it and get one.
        QTest::newRow("quote below period") << QStringLiteral("Invalid data type for 'DataFolder'")
                                            << QStringLiteral("Invalid data type for 'DataFolder'");
        QTest::newRow("comma below period") << QStringLiteral("a,") << QStringLiteral("a,");
        QTest::newRow("slash above period") << QStringLiteral("a/") << QStringLiteral("a/.");
    }
    void closingPeriod()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(WithClosingPeriod(input), expected);
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cr") << QStringLiteral("a:\rb") << QStringLiteral("a:\nb");
        // CR LF has to become one LF. Replacing each CR by itself first would turn "a\r\nb" into
        // two line breaks.
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\nb\n");
        // Two CRs are two breaks, so an empty line between them survives.
        QTest::newRow("two cr") << QStringLiteral("a\r\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("lf kept") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    }
    void lineBreaks()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(LineBreaksToLf(input), expected);
    }

    void nameLookupIgnoresAsciiCaseOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("exact") << QStringLiteral("Custom") << 1;
        QTest::newRow("other case") << QStringLiteral("cUSTOM") << 1;
        // Index 0 and index 3 both match when case is ignored; the lower one wins.
        QTest::newRow("first of two matches") << QStringLiteral("apihash") << 0;
        QTest::newRow("longer") << QStringLiteral("Customs") << -1;
        // Capital U+00C9 and small U+00E9 differ only in case, so a Unicode-aware comparison would
        // wrongly find index 2.
        QTest::newRow("non-ASCII letters must match exactly") << QString::fromUtf16(u"\u00c9t\u00e9") << -1;
        QTest::newRow("non-ASCII exact") << QString::fromUtf16(u"\u00e9t\u00e9") << 2;
        // The list holds no empty name, and an empty text must not pass as a prefix of one.
        QTest::newRow("empty") << QString() << -1;
    }
    void nameLookupIgnoresAsciiCaseOnly()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        const QStringList names{QStringLiteral("APIHash"), QStringLiteral("Custom"),
                                QString::fromUtf16(u"\u00e9t\u00e9"), QStringLiteral("ApiHash")};
        QCOMPARE(IndexOfName(names, text), index);
    }

    void indexOfTag_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("index");
        // Two blanks, six characters of the opening tag and one of content put the closing tag at
        // 2 + 6 + 1 = 9.
        QTest::newRow("found") << "  <Name>x</Name>" << "</Name>" << 9;
        QTest::newRow("first of two") << "<a><a>" << "<a>" << 0;
        QTest::newRow("at the very end") << "xx</List>" << "</List>" << 2;
        // A match at 2 would need a seventh character at index 8, but the line ends at index 7.
        // The search must stop there and not read on.
        QTest::newRow("cut at the end") << "xx</List" << "</List>" << -1;
        QTest::newRow("case counts") << "</list>" << "</List>" << -1;
        // The first two "<" fail at their second character. The search has to try the next
        // position each time to find the tag at 2.
        QTest::newRow("prefix repeated") << "<<<Name>" << "<Name>" << 2;
        // The tag is four characters longer than the line, so a count of start positions worked
        // out by subtraction would be negative.
        QTest::newRow("longer tag than line") << "<N" << "<Name>" << -1;
        QTest::newRow("empty line") << "" << "<a>" << -1;
    }
    void indexOfTag()
    {
        QFETCH(QString, line);
        QFETCH(QString, tag);
        QFETCH(int, index);
        QCOMPARE(IndexOfTag(line, tag), index);
        // Ties the search to QString::indexOf, so a row with a mistaken expected index fails as
        // well.
        QCOMPARE(IndexOfTag(line, tag), line.indexOf(tag));
    }
};

// This main creates no application object, so the tested functions must work without a
// QCoreApplication.
QTEST_APPLESS_MAIN(TestTextUtil)
#include "test_textutil.moc"
