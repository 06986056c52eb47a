#include "NoteEncoding.h"

#include <algorithm>

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

QByteArray EncodeNoteText(QByteArrayView utf8)
{
    QByteArray scrambled(utf8.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<std::uint8_t *>(scrambled.data());
    const auto *in = reinterpret_cast<const std::uint8_t *>(utf8.data());
    for (qsizetype i = 0; i < utf8.size(); ++i)
        out[i] = std::uint8_t(in[i] ^ std::uint8_t(i + NoteKeyOffset));
    return Base64EncodeLines(scrambled);
}

QByteArray Base64EncodeLines(QByteArrayView bytes)
{
    const qsizetype groups = (bytes.size() + 2) / 3;
    QByteArray out(groups * 4 + groups / 19 * 2, Qt::Uninitialized);
    char *target = out.data();
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    int lineGroups = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype count = std::min<qsizetype>(3, bytes.size() - i);
        const std::uint32_t bits = std::uint32_t(data[i]) << 16 | (count > 1 ? std::uint32_t(data[i + 1]) << 8 : 0)
                                   | (count > 2 ? std::uint32_t(data[i + 2]) : 0);
        *target++ = Alphabet[bits >> 18];
        *target++ = Alphabet[(bits >> 12) & 0x3f];
        *target++ = count > 1 ? Alphabet[(bits >> 6) & 0x3f] : '=';
        *target++ = count > 2 ? Alphabet[bits & 0x3f] : '=';
        // CR LF after every 19 groups (76 characters), the last line included.
        if (++lineGroups == 19) {
            *target++ = '\r';
            *target++ = '\n';
            lineGroups = 0;
        }
    }
    return out;
}
