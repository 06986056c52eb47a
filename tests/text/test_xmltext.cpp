/*
 * Checks the steps that turn file bytes into usable values: ReadTextLines picks an encoding and
 * splits the text into lines, ParseElementLine splits a line into name and raw content, and
 * XmlDecodeEntities and TryReadInteger interpret text. JsonQuote and ToUtf8 are checked for the
 * way out, alone and together through Qt's JSON parser. The file tests share one temporary folder,
 * where Read overwrites the same file on each call. Unreadable or invalid files are expected to
 * throw EError.
 */
#include "Error.h"
#include "TextUtil.h"
#include "XmlText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Copies the views into strings, so that QCOMPARE can compare and print them. The text behind the
// views must stay alive until this returns.
QStringList Strings(const QList<QStringView> &views)
{
    QStringList list;
    for (QStringView view : views)
        list << view.toString();
    return list;
}

// Without a size the text ends at its first NUL. A text containing NUL needs the size, counted in
// UTF-16 units: a character above U+FFFF counts as two.
QString U(const char16_t *text, qsizetype size = -1)
{
    return size < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, size);
}
}

class TestXmlText : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    TTextLines Read(const QByteArray &bytes)
    {
        const QString path = FDir.filePath(QStringLiteral("file.xml"));
        QFile file(path);
        // qFatal ends the run, because QVERIFY returns without a value and cannot be used in a
        // function that returns one. Truncate removes what a longer earlier row left behind.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        // Closing flushes the buffered bytes; without it ReadTextLines could find the file empty
        // or cut short.
        file.close();
        return ReadTextLines(path);
    }

private slots:
    void readTextLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList none;
        QTest::newRow("empty file") << QByteArray() << none;
        QTest::newRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF") << none;
        // The size is given because the array would otherwise end at the leading NUL. No line
        // comes out, not even an empty one.
        QTest::newRow("NUL first") << QByteArray("\0a\r\nb", 5) << none;
        QTest::newRow("a") << QByteArray("a") << QStringList{"a"};
        QTest::newRow("a CR LF") << QByteArray("a\r\n") << QStringList{"a"};
        QTest::newRow("a LF") << QByteArray("a\n") << QStringList{"a"};
        // A break ends a line and does not begin another, so two breaks after "a" give one empty
        // line, not two.
        QTest::newRow("a CR LF CR LF") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("CR LF alone") << QByteArray("\r\n") << QStringList{""};
        // Only CR followed by LF is a single break. In the reverse order they are two, with an
        // empty line between.
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("CR CR") << QByteArray("a\r\rb") << QStringList{"a", "", "b"};
        // The "b" before the NUL is still a line although no break follows it; everything after
        // the NUL is dropped.
        QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 9) << QStringList{"a", "b"};
        QTest::newRow("blanks kept") << QByteArray(" \ta\t \r\n  ") << QStringList{" \ta\t ", "  "};
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" "K\xC3\xB6ln\n\xF0\x9F\x82\xA1")
                                         << QStringList{U(u"K\u00f6ln"), U(u"\U0001F0A1")};
        // The same two bytes that give U+00F6 after a mark give two characters here. Valid UTF-8
        // is not detected by its content; the mark alone decides.
        QTest::newRow("UTF-8 without mark is Windows-1252")
            << QByteArray("K\xC3\xB6ln") << QStringList{U(u"K\u00c3\u00b6ln")};
        // Byte 0x80 is the euro sign and 0x9F is U+0178. The five bytes that Windows-1252 leaves
        // unassigned (81, 8D, 8F, 90, 9D) keep their own value as control characters.
        QTest::newRow("Windows-1252 high half")
            << QByteArray("\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF")
            << QStringList{U(u"\u20ac\u0081\u008d\u008f\u0090\u009d\u0178\u00a0\u00ff")};
        // The literal is broken after the mark because a hex escape takes in all hex digits that
        // follow, and "a" is one. The size counts the mark's two bytes and four units of two
        // bytes.
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE" "a\0\r\0\n\0\xAC\x20", 10)
                                   << QStringList{"a", U(u"\u20ac")};
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0a\0\n\x20\xAC", 8) << QStringList{"a", U(u"\u20ac")};
        QTest::newRow("UTF-16 LE odd length loses the last byte")
            << QByteArray("\xFF\xFE" "a\0b\0c", 7) << QStringList{"ab"};
        // These four bytes are also the mark of UTF-32 LE. They are read as UTF-16 here, so the
        // NUL ends the text at once.
        QTest::newRow("FF FE 00 00 is UTF-16 LE starting with NUL")
            << QByteArray("\xFF\xFE\0\0a\0", 6) << none;
        // The unpaired unit must come through unchanged, not as U+FFFD; replacing it is left to
        // ToUtf8.
        QTest::newRow("UTF-16 lone surrogate kept")
            << QByteArray("\xFF\xFE\x00\xD8x\0", 6) << QStringList{U(u"\xD800x", 2)};
        // Two of the three mark bytes are no mark, so they are kept as text and not skipped.
        QTest::newRow("half a mark is Windows-1252") << QByteArray("\xEF\xBB") << QStringList{U(u"\u00ef\u00bb")};
    }
    void readTextLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const TTextLines read = Read(bytes);
        QCOMPARE(Strings(read.Lines()), lines);
        for (QStringView line : read)
            QVERIFY(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
    }

    void largeFilesReadInPieces_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("encoding");
        // Lines of odd byte lengths, so that characters straddle every piece boundary.
        const QString line = QString::fromUtf16(u"<N>\u00e9\u20ac\U0001F0A1 &amp;</N>");
        // The mark is a column of its own because it must stand once at the start of the file,
        // while the encoded line is repeated.
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF") << line << QByteArray("UTF-8");
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") << line << QByteArray("UTF-16LE");
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") << line << QByteArray("UTF-16BE");
        QTest::newRow("Windows-1252") << QByteArray() << QString::fromUtf16(u"<N>caf\u00e9 \u20ac</N>")
                                      << QByteArray("Windows-1252");
    }
    void largeFilesReadInPieces()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QString, line);
        QFETCH(QByteArray, encoding);
        QStringEncoder encoder(encoding.constData());
        // A name that this build of Qt cannot encode gives an invalid encoder; stopping here keeps
        // that from looking like a reading error.
        QVERIFY(encoder.isValid());
        const QByteArray one = encoder.encode(line + QStringLiteral("\r\n"));
        // In UTF-8 the line with its break takes 24 bytes, so 3145728 / 24 + 7 gives 131079 lines.
        const int count = int((3 << 20) / one.size()) + 7; // a little over 3 MiB
        const TTextLines read = Read(mark + one.repeated(count));
        QCOMPARE(read.Lines().size(), count);
        for (QStringView each : read)
            QVERIFY2(each == line, qPrintable(each.toString()));

        // A byte that breaks UTF-8 far into the file is still found.
        if (encoding == "UTF-8") {
            QByteArray broken = mark + one.repeated(count);
            // The file ends in "</N>" and CR LF, so the fifth byte from the end is the slash. 0xC3
            // opens a two-byte character, but the "N" after it is no continuation byte.
            broken[broken.size() - 5] = '\xC3';
            try {
                Read(broken);
                QFAIL("no error");
            } catch (const EError &) {
            }
        }
    }

    void invalidUtf8WithItsMarkIsAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A valid line comes first, so good text before the bad byte must not be returned as a
        // partial result.
        QTest::newRow("lone continuation byte") << QByteArray("\xEF\xBB\xBFok\n\x80");
        // C0 AF would decode to 0x2F, the slash, which has to be written as one byte.
        QTest::newRow("overlong") << QByteArray("\xEF\xBB\xBF\xC0\xAF");
        // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 may not contain.
        QTest::newRow("encoded surrogate") << QByteArray("\xEF\xBB\xBF\xED\xA0\x80");
        // F4 90 80 80 would decode to 0x110000, one above the last code point.
        QTest::newRow("above U+10FFFF") << QByteArray("\xEF\xBB\xBF\xF4\x90\x80\x80");
        // E2 82 opens a three-byte character whose last byte is absent, so the decoder must also
        // check for unfinished input at the end of the file.
        QTest::newRow("cut short at the end") << QByteArray("\xEF\xBB\xBF" "abc\xE2\x82");
        QTest::newRow("FF byte") << QByteArray("\xEF\xBB\xBF\xFF");
    }
    void invalidUtf8WithItsMarkIsAnError()
    {
        QFETCH(QByteArray, bytes);
        try {
            Read(bytes);
            QFAIL("no error");
        } catch (const EError &error) {
            // The whole message is compared, path included, so a change of its wording has to be
            // made here too.
            QCOMPARE(error.Message(), QStringLiteral("Cannot read file \"%1\". It is not valid UTF-8 text.")
                                          .arg(FDir.filePath(QStringLiteral("file.xml"))));
        }
    }

    void missingFileIsAnError()
    {
        const QString path = FDir.filePath(QStringLiteral("missing.xml"));
        try {
            ReadTextLines(path);
            QFAIL("no error");
        } catch (const EError &error) {
            // The part after the path is the usual system text for a missing file, with no period
            // added.
            QCOMPARE(error.Message(), QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
        }
    }

    void parseElementLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("raw");
        QTest::newRow("element") << "<GameID>12</GameID>" << "GameID" << "12";
        QTest::newRow("empty line") << "" << "" << "";
        QTest::newRow("no >") << "abc" << "" << "";
        // Without its closing tag the element keeps its name but loses its content, so a caller
        // sees an empty Raw just as for an empty element.
        QTest::newRow("no closing tag") << "<X>abc" << "X" << "";
        QTest::newRow("empty element") << "<X></X>" << "X" << "";
        // The content ends at the first matching closing tag, not at the last.
        QTest::newRow("first closing tag") << "<X>a</X>b</X>" << "X" << "a";
        QTest::newRow("inner tag") << "<X>a<b>c</X>" << "X" << "a<b>c";
        QTest::newRow("raw stays encoded") << "<X>a&lt;b</X>" << "X" << "a&lt;b";
        QTest::newRow("second element not read") << "<X>1</X><Y>2</Y>" << "X" << "1";
        QTest::newRow("closing tag in other case") << "<x>a</X>" << "x" << "";
        QTest::newRow("space in closing tag") << "<X>v</X >" << "X" << "";
        QTest::newRow("empty-element tag") << "<X/>" << "X/" << "";
        // Everything up to the first ">" is the name, attributes included. The closing tag looked
        // for is then "</X a="1">", which the line lacks, so Raw is empty.
        QTest::newRow("attribute") << "<X a=\"1\">v</X>" << "X a=\"1\"" << "";
        QTest::newRow("closing tag alone") << "</X>" << "/X" << "";
        // The first character is dropped unseen, so the ">" follows at once and the name is empty;
        // no "</>" follows, so there is no content either.
        QTest::newRow("no < at the start") << "X>v</X>" << "" << "";
        // An empty name is no special case: its closing tag is "</>", which is found here.
        QTest::newRow("empty name") << "<>a</>" << "" << "a";
        QTest::newRow("first char skipped whatever it is") << "[A>v</A>" << "A" << "v";
        QTest::newRow("> right after the first char") << "<>" << "" << "";
        QTest::newRow("closing tag at the very end cut") << "<AB>v</AB" << "AB" << "";
    }
    void parseElementLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, raw);
        const TElementLine element = ParseElementLine(line);
        QCOMPARE(element.Name.toString(), name);
        QCOMPARE(element.Raw.toString(), raw);
    }

    void xmlDecodeEntities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("amp") << "a&amp;b" << "a&b";
        QTest::newRow("any case") << "&LT;b&Gt;" << "<b>";
        QTest::newRow("all seven") << "&lt;&gt;&amp;&apos;&quot;&#10;&#13;" << "<>&'\"\n\r";
        // "&lt;" has to be decoded before "&amp;". In the other order the "&lt;" that comes out of
        // this text would be decoded again into "<".
        QTest::newRow("amp lt stays lt entity") << "&amp;lt;" << "&lt;";
        QTest::newRow("amp gt") << "&amp;gt;" << "&gt;";
        QTest::newRow("amp amp") << "&amp;amp;" << "&amp;";
        // For these four the order is the reverse: they are decoded after "&amp;", so "&amp;apos;"
        // becomes "&apos;" and then an apostrophe. This double decoding is expected behaviour.
        QTest::newRow("amp then later steps") << "&amp;apos;&amp;quot;&amp;#10;&amp;#13;" << "'\"\n\r";
        QTest::newRow("lt lt") << "&lt;lt;" << "<lt;";
        QTest::newRow("others stay") << "&#9;&#x0A;&nbsp;&am;&" << "&#9;&#x0A;&nbsp;&am;&";
        QTest::newRow("mixed case amp, then quot") << "&AmP;QuOt;" << "\"";
        // The first "&" stays, "&amp;" becomes "&", and the "amp;" behind it stays. A
        // replacement's result is not searched again in the same step.
        QTest::newRow("no overlap") << "&&amp;amp;" << "&&amp;";
        // U+017F, the long s, equals "s" under Unicode case folding, so case may be ignored for
        // ASCII letters only.
        QTest::newRow("non-ASCII never folds") << U(u"&apo\u017f;") << U(u"&apo\u017f;");
        QTest::newRow("entity cut at the end") << "a&quot" << "a&quot";
    }
    void xmlDecodeEntities()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(XmlDecodeEntities(text), decoded);
    }

    void jsonQuote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("empty") << "" << "\"\"";
        // The slash is escaped as well, which JSON allows but does not demand; parsers read both
        // forms alike.
        QTest::newRow("path") << "C:\\x/y" << "\"C:\\\\x\\/y\"";
        QTest::newRow("named escapes") << "\b\t\n\f\r\"" << "\"\\b\\t\\n\\f\\r\\\"\"";
        // Controls without a short escape, U+000B among them, take four lower-case hex digits. The
        // size 4 carries the text past its leading NUL.
        QTest::newRow("other controls") << U(u"\u0000\u0001\u000b\u001f", 4) << "\"\\u0000\\u0001\\u000b\\u001f\"";
        QTest::newRow("DEL and non-ASCII as themselves") << U(u"\u007f\u00e9\U0001F0A1")
                                                         << U(u"\"\u007f\u00e9\U0001F0A1\"");
        QTest::newRow("apostrophe and spaces") << " it's " << "\" it's \"";
    }
    void jsonQuote()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(JsonQuote(text), quoted);
    }

    void jsonQuoteRoundTripsEveryCharacter()
    {
        // Every BMP character that is not a surrogate, and a pair.
        QString text;
        // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
        // loop would never end.
        for (char32_t c = 0; c < 0x10000; ++c)
            if (c < 0xD800 || c > 0xDFFF)
                text.append(QChar(char16_t(c)));
        text.append(U(u"\U0001F0A1"));
        // The brackets are needed because QJsonDocument holds an array or an object, not a bare
        // string.
        const QByteArray json = ToUtf8(QStringLiteral("[") + JsonQuote(text) + QStringLiteral("]"));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.array().at(0).toString(), text);
    }

    void loneSurrogatesBecomeReplacementCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("plain") << U(u"a\u00e9") << QByteArray("a\xC3\xA9");
        QTest::newRow("pair") << U(u"\U0001F0A1") << QByteArray("\xF0\x9F\x82\xA1");
        // EF BF BD is U+FFFD in UTF-8. Only the unpaired unit is replaced; the "a" after it must
        // not be swallowed.
        QTest::newRow("lone high") << U(u"\xD800" "a", 2) << QByteArray("\xEF\xBF\xBD" "a");
        QTest::newRow("lone low after pair") << U(u"\U0001F0A1\xDC00", 3)
                                             << QByteArray("\xF0\x9F\x82\xA1\xEF\xBF\xBD");
        // The high surrogate is the last unit, so looking for its partner must not go beyond the
        // end.
        QTest::newRow("high at the end") << U(u"a\xDBFF", 2) << QByteArray("a\xEF\xBF\xBD");
    }
    void loneSurrogatesBecomeReplacementCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        QCOMPARE(ToUtf8(text), utf8);
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "10" << true << 10;
        QTest::newRow("leading spaces and sign") << "  -42" << true << -42;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        // The LL suffix gives the number a type that holds 2147483648 before the minus sign is
        // applied.
        QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("above max") << "2147483648" << false << 0;
        QTest::newRow("below min") << "-2147483649" << false << 0;
        QTest::newRow("dollar hex") << "$1F" << true << 31;
        QTest::newRow("x hex") << "x10" << true << 16;
        QTest::newRow("X hex") << "Xff" << true << 255;
        QTest::newRow("0x hex") << "0x10" << true << 16;
        QTest::newRow("0X hex negative sign") << "-0X10" << true << -16;
        // Hex digits are taken as a 32-bit pattern, so eight Fs are -1, while the decimal limit
        // stays at 2147483647.
        QTest::newRow("hex pattern negative") << "$FFFFFFFF" << true << -1;
        QTest::newRow("hex 80000000") << "$80000000" << true << int(-2147483648LL);
        // This is 2 to the power of 32; it must be refused, not cut down to 0.
        QTest::newRow("nine hex digits") << "$100000000" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("spaces only") << "   " << false << 0;
        QTest::newRow("trailing space") << "10 " << false << 0;
        QTest::newRow("word") << "ten" << false << 0;
        QTest::newRow("sign alone") << "-" << false << 0;
        QTest::newRow("prefix alone") << "0x" << false << 0;
        QTest::newRow("space after sign") << "- 5" << false << 0;
        // Only blanks may come before the number; other white space is refused, as are blanks
        // after it.
        QTest::newRow("tab is not a space") << "\t5" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
        // Twenty digits exceed even 64 bits, so the overflow has to be noticed while the digits
        // are added up.
        QTest::newRow("many digits") << "99999999999999999999" << false << 0;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // No valid row expects 12345, so a call that reports success without storing a value is
        // caught. After a failure the value is not checked.
        qint32 read = 12345;
        QCOMPARE(TryReadInteger(text, read), ok);
        if (ok)
            QCOMPARE(read, value);
    }
};

QTEST_APPLESS_MAIN(TestXmlText)
#include "test_xmltext.moc"
