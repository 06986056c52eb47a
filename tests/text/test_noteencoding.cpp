/*
 * Checks how note text is turned into its stored form: each UTF-8 byte is combined by XOR with a
 * key byte taken from its position, and the result is written as Base64 in lines of 76 characters.
 * The line format is tested alone against a simple second implementation and hand-counted sizes.
 * The whole encoding is tested against fixed values and by decoding it again with a helper that
 * reverses both steps.
 */
#include "NoteEncoding.h"

#include <QTest>

namespace {
// The cast keeps the low eight bits, so the values start 11, 48, 85 and wrap at i = 7 (270 becomes
// 14). As 37 is odd, 256 bytes in a row are all different.
QByteArray Bytes(int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 37 + 11);
    return bytes;
}

// Plain Base64 with CR LF after every 76 characters, the last full line included.
QByteArray Reference(const QByteArray &bytes)
{
    const QByteArray plain = bytes.toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        const QByteArray line = plain.mid(i, 76);
        lines += line;
        if (line.size() == 76)
            lines += "\r\n";
    }
    return lines;
}

// XOR with the same key byte restores the original. The key is cut to eight bits, so it repeats
// every 256 bytes.
QByteArray Unscramble(const QByteArray &stored)
{
    QByteArray bytes = QByteArray::fromBase64(QByteArray(stored).replace("\r\n", ""));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(std::uint8_t(bytes[i]) ^ std::uint8_t(i + NoteKeyOffset));
    return bytes;
}
}

class TestNoteEncoding : public QObject
{
    Q_OBJECT

private slots:
    void base64Lines_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lineBreaks");
        // Three bytes, or a rest of one or two, give four characters, and 19 such groups fill a
        // line. So 55 bytes already need one break (57 / 3 / 19 = 1), and 112 need two.
        for (int length : {0, 1, 2, 3, 55, 56, 57, 58, 112, 113, 114, 120, 510, 511, 1000})
            QTest::addRow("%d bytes", length) << length << (length + 2) / 3 / 19;
    }
    void base64Lines()
    {
        QFETCH(int, length);
        QFETCH(int, lineBreaks);
        const QByteArray bytes = Bytes(length);
        const QByteArray encoded = Base64EncodeLines(bytes);
        QCOMPARE(encoded, Reference(bytes));
        QCOMPARE(encoded.count("\r\n"), lineBreaks);
    }

    void base64LineShapes()
    {
        QCOMPARE(Base64EncodeLines(QByteArray()), QByteArray());
        QCOMPARE(Base64EncodeLines("M"), QByteArray("TQ=="));
        QCOMPARE(Base64EncodeLines("Ma"), QByteArray("TWE="));
        QCOMPARE(Base64EncodeLines("Man"), QByteArray("TWFu"));
        const QByteArray at57 = Base64EncodeLines(Bytes(57));
        QCOMPARE(at57.size(), 78);
        QVERIFY(at57.endsWith("\r\n"));
        const QByteArray at58 = Base64EncodeLines(Bytes(58));
        QCOMPARE(at58.size(), 82);
        QVERIFY(at58.mid(76, 2) == "\r\n" && at58.endsWith("=="));
        // 120 bytes give 160 characters: 76, 76 and 8. Splitting at LF leaves the CR on the first
        // two lines, hence 77.
        const QList<QByteArray> lines120 = Base64EncodeLines(Bytes(120)).split('\n');
        QCOMPARE(lines120.size(), 3);
        QCOMPARE(lines120[0].size(), 77);
        QCOMPARE(lines120[1].size(), 77);
        QCOMPARE(lines120[2].size(), 8);
    }

    // The stored form is shared with the version-7 server: these values fix it.
    void storedFormIsFixed_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("one byte: key 0") << QStringLiteral("A") << QByteArray("QQ==");
        QTest::newRow("second byte: key 1") << QStringLiteral("AA") << QByteArray("QUA=");
        QTest::newRow("e acute: two bytes, keys 0 and 1") << QString::fromUtf16(u"\u00e9") << QByteArray("w6g=");
        // The bytes E6 97 A5 41 meet the keys 0 to 3 and become E6 96 A7 42; the A takes key 3,
        // although it is the second character.
        QTest::newRow("three-byte character then ASCII")
            << QString::fromUtf16(u"\u65e5A") << QByteArray("5panQg==");
    }
    void storedFormIsFixed()
    {
        QFETCH(QString, note);
        QFETCH(QByteArray, stored);
        QCOMPARE(EncodeNoteText(note.toUtf8()), stored);
    }

    void scramblingFollowsTheBytePosition_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("ASCII past 256 bytes") << QString(300, u'x');
        // The four characters take 2, 3, 4 and 1 bytes, so 40 repeats give 400 bytes, enough to
        // pass the wrap of the key.
        QTest::newRow("mixed widths") << QString::fromUtf16(u"\u00e9\u65e5\U0001F0A1a").repeated(40);
    }
    void scramblingFollowsTheBytePosition()
    {
        QFETCH(QString, note);
        const QByteArray utf8 = note.toUtf8();
        const QByteArray stored = EncodeNoteText(utf8);
        QCOMPARE(Unscramble(stored), utf8);
        const QByteArray raw = QByteArray::fromBase64(QByteArray(stored).replace("\r\n", ""));
        QVERIFY(raw.size() > 256);
        // Positions 0 and 256 use the same key byte.
        QCOMPARE(raw[0] ^ utf8[0], raw[256] ^ utf8[256]);
        QCOMPARE(std::uint8_t(raw[1] ^ utf8[1]), std::uint8_t(1 + NoteKeyOffset));
    }

    // C3 lacks its continuation byte and FF never occurs in UTF-8. A detour through QString would
    // replace them, and the original bytes could not come back.
    void invalidUtf8IsScrambledAsItIs()
    {
        const QByteArray bytes("\x41\xC3\x28\xFF", 4);
        QCOMPARE(Unscramble(EncodeNoteText(bytes)), bytes);
    }
};

QTEST_GUILESS_MAIN(TestNoteEncoding)
#include "test_noteencoding.moc"
