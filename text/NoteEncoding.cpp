/*
 * Turns bytes into Base64 lines, either as they are or, for notes, XORed with a key byte that
 * follows from their position. Both forms share one writer that fetches each byte through a
 * callable, so a note is scrambled while it is encoded, without a second copy. The writer checks
 * no bounds: the room is computed beforehand, and the two must agree on groups and line ends.
 */
#include "text/NoteEncoding.h"

#include <algorithm>

namespace {
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

namespace {
std::size_t Base64LinesSize(std::size_t bytes)
{
    // A partial group counts as a whole one, and only full lines add CR LF: 57 bytes give 19
    // groups and 78 characters, 58 bytes give 20 groups and 82.
    const std::size_t groups = (bytes + 2) / 3;
    return groups * 4 + groups / 19 * 2;
}

// Writes Base64 lines of the bytes, each byte i taken as byteAt(i), to target,
// which has room for Base64LinesSize bytes.
template <typename ByteAt>
void WriteBase64Lines(char *target, std::size_t size, ByteAt byteAt)
{
    int lineGroups = 0;
    std::size_t i = 0;
    const auto endGroup = [&] {
        // CR LF after every 19 groups (76 characters), the last line included.
        if (++lineGroups == 19) {
            *target++ = '\r';
            *target++ = '\n';
            lineGroups = 0;
        }
    };
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t bits = std::uint32_t(byteAt(i)) << 16 | std::uint32_t(byteAt(i + 1)) << 8 | byteAt(i + 2);
        *target++ = Alphabet[bits >> 18];
        *target++ = Alphabet[(bits >> 12) & 0x3f];
        *target++ = Alphabet[(bits >> 6) & 0x3f];
        *target++ = Alphabet[bits & 0x3f];
        endGroup();
    }
    // The missing bytes count as zero bits and "=" fills their places: the single byte 0x41
    // becomes "QQ==".
    if (i < size) {
        const bool two = i + 1 < size;
        const std::uint32_t bits = std::uint32_t(byteAt(i)) << 16 | (two ? std::uint32_t(byteAt(i + 1)) << 8 : 0);
        *target++ = Alphabet[bits >> 18];
        *target++ = Alphabet[(bits >> 12) & 0x3f];
        *target++ = two ? Alphabet[(bits >> 6) & 0x3f] : '=';
        *target++ = '=';
        endGroup();
    }
}
}

std::string_view EncodeNoteTextInto(std::string &buffer, std::string_view utf8)
{
    // The text must not lie in buffer, since growing or writing buffer would destroy bytes not yet
    // read.
    const auto *in = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const std::size_t size = Base64LinesSize(utf8.size());
    if (buffer.size() < size)
        buffer.resize(std::max(size, 2 * buffer.size()));
    // The key byte repeats every 256 bytes, and the same XOR restores the text. The view returned
    // is valid until buffer changes.
    WriteBase64Lines(buffer.data(), utf8.size(),
                     [in](std::size_t i) { return std::uint8_t(in[i] ^ std::uint8_t(i + NoteKeyOffset)); });
    return std::string_view(buffer.data(), size);
}

std::string EncodeNoteText(std::string_view utf8)
{
    std::string buffer;
    return std::string(EncodeNoteTextInto(buffer, utf8));
}

std::string Base64EncodeLines(std::string_view bytes)
{
    const auto *in = reinterpret_cast<const std::uint8_t *>(bytes.data());
    std::string out(Base64LinesSize(bytes.size()), '\0');
    WriteBase64Lines(out.data(), bytes.size(), [in](std::size_t i) { return in[i]; });
    return out;
}
