#include "NoteEncoding.h"

#include <algorithm>

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

QByteArray EncodeNoteText(QByteArrayView utf8)
{
    QByteArray scrambled(utf8.data(), utf8.size());
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        scrambled[i] = char(std::uint8_t(scrambled[i]) ^ std::uint8_t(i + NoteKeyOffset));
    return Base64EncodeLines(scrambled);
}

QByteArray Base64EncodeLines(QByteArrayView bytes)
{
    const qsizetype groups = (bytes.size() + 2) / 3;
    QByteArray out;
    out.reserve(groups * 4 + groups / 19 * 2);
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    int lineLength = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype count = std::min<qsizetype>(3, bytes.size() - i);
        const std::uint32_t bits = std::uint32_t(data[i]) << 16 | (count > 1 ? std::uint32_t(data[i + 1]) << 8 : 0)
                                   | (count > 2 ? std::uint32_t(data[i + 2]) : 0);
        out += Alphabet[bits >> 18];
        out += Alphabet[(bits >> 12) & 0x3f];
        out += count > 1 ? Alphabet[(bits >> 6) & 0x3f] : '=';
        out += count > 2 ? Alphabet[bits & 0x3f] : '=';
        lineLength += 4;
        if (lineLength == 76) {
            out += "\r\n";
            lineLength = 0;
        }
    }
    return out;
}
