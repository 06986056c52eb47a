/*
 * Checks the SHA-256 code against published digests and against QCryptographicHash as an
 * independent reference. A TSHAObject is fed through HashBuffer in one or more calls, closed with
 * FinalizeHash, and only then read through Digest, which copies its Hash field. Sha256HexUtf8 is
 * checked as the one-call route to the same digest in hexadecimal.
 */
#include "SHA256.h"

#include <QCryptographicHash>
#include <QTest>

namespace {
QByteArray Digest(const TSHAObject &hasher)
{
    // The size comes from sizeof, so Hash has to stay an array; with a pointer only the pointer's
    // own size would be copied.
    return QByteArray(reinterpret_cast<const char *>(hasher.Hash), sizeof hasher.Hash);
}

// Bytes that differ from position to position, so that a misplaced byte shows.
QByteArray Message(int length)
{
    // The bytes start with no defined value, so the loop has to write each of them; length 0 gives
    // an empty array.
    QByteArray bytes(length, Qt::Uninitialized);
    // The cast keeps the low eight bits. Position 1 gives 10, and position 8 gives 59 ^ 1 = 58.
    for (int i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + 3) ^ (i >> 3));
    return bytes;
}
}

class TestSha256 : public QObject
{
    Q_OBJECT

private slots:
    void standardExamples_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << 1
                               << QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
        QTest::newRow("abc") << QByteArray("abc") << 1
                             << QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
        QTest::newRow("two blocks")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq") << 1
            << QStringLiteral("248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
        // 1000 calls of 1000 bytes make the million. As 1000 is 15 * 64 + 40, successive calls
        // start at different places within a 64-byte block.
        QTest::newRow("one million a") << QByteArray(1000, 'a') << 1000
                                       << QStringLiteral("CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0");
    }
    void standardExamples()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, repeat);
        QFETCH(QString, digest);
        TSHAObject hasher;
        for (int i = 0; i < repeat; ++i)
            hasher.HashBuffer(message.constData(), int(message.size()));
        hasher.FinalizeHash();
        QCOMPARE(QString::fromLatin1(Digest(hasher).toHex().toUpper()), digest);
        // Sha256HexUtf8 takes the whole message at once, so it can be compared only where the
        // message is hashed a single time.
        if (repeat == 1)
            QCOMPARE(Sha256HexUtf8(message), digest);
    }

    // Every length up to 200 bytes crosses each padding boundary (55/56 and 63/64
    // bytes into a block) more than once.
    void everyLengthMatchesTheReference()
    {
        for (int length = 0; length <= 200; ++length) {
            const QByteArray message = Message(length);
            const QByteArray expected = QCryptographicHash::hash(message, QCryptographicHash::Sha256);

            TSHAObject whole;
            whole.HashBuffer(message.constData(), length);
            whole.FinalizeHash();
            QVERIFY2(Digest(whole) == expected, qPrintable(QStringLiteral("length %1 in one call").arg(length)));
            QCOMPARE(whole.Total, length);

            // The sizes lie around the padding and block boundaries. Length 200 in pieces of 65 is
            // fed as 65, 65, 65 and 5; length 0 makes no HashBuffer call, so finalizing without
            // input is covered too.
            for (int piece : {1, 7, 55, 63, 64, 65}) {
                TSHAObject pieces;
                for (int offset = 0; offset < length; offset += piece)
                    pieces.HashBuffer(message.constData() + offset, std::min(piece, length - offset));
                pieces.FinalizeHash();
                QVERIFY2(Digest(pieces) == expected,
                         qPrintable(QStringLiteral("length %1 in pieces of %2").arg(length).arg(piece)));
            }
        }
    }

    // A caller that reads Hash too early must get zeros, not a half-made digest.
    void hashIsZeroUntilFinalized()
    {
        TSHAObject hasher;
        hasher.HashBuffer("abc", 3);
        QCOMPARE(Digest(hasher), QByteArray(32, '\0'));
        QCOMPARE(hasher.P, 3);
    }

    void hexDigitsAreUpperCase()
    {
        // toHex gives lower-case digits, hence toUpper on the reference below.
        const QString hex = Sha256HexUtf8(QByteArrayView("\xC3\xA9", 2));
        QCOMPARE(hex.size(), 64);
        QCOMPARE(hex, QString::fromLatin1(
                          QCryptographicHash::hash(QByteArray("\xC3\xA9"), QCryptographicHash::Sha256).toHex().toUpper()));
    }
};

QTEST_GUILESS_MAIN(TestSha256)
#include "test_sha256.moc"
