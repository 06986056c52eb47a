// JSON string literals.
#include "text/Json.h"

#include "text/Scan.h"

#include <utility>

namespace {
// Texts longer than this are quoted into room made for them at once.
constexpr std::size_t LargeText = std::size_t(1) << 20;

// How each byte is written in a JSON string: 0 as itself, else the letter of
// its short escape, or 'u' for \u00xx.
struct TJsonEscapes
{
    char Escape[256] = {};
    constexpr TJsonEscapes()
    {
        for (int c = 0; c < 0x20; ++c)
            Escape[c] = 'u';
        const std::pair<char, char> shortEscapes[] = {{'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'},
                                                      {'\r', 'r'}, {'"', '"'},  {'/', '/'},  {'\\', '\\'}};
        for (const auto &[c, letter] : shortEscapes)
            Escape[static_cast<unsigned char>(c)] = letter;
    }
};
constexpr TJsonEscapes JsonEscapes;

void AppendEscape(std::string &out, unsigned char c)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const char escape = JsonEscapes.Escape[c];
    out += '\\';
    if (escape != 'u') {
        out += escape;
        return;
    }
    out += "u00";
    out += Hex[c >> 4];
    out += Hex[c & 0xF];
}
}

void AppendJsonQuoted(std::string &out, std::string_view text)
{
    if (text.size() > LargeText) {
        // Room for the whole literal at once: growing by doubling would hold
        // the text's size twice over for a moment, and then room for it again.
        std::size_t size = out.size() + text.size() + 2;
        for (std::size_t i = FindJsonSpecial(text.data(), text.size()); i < text.size();
             i += 1 + FindJsonSpecial(text.data() + i + 1, text.size() - i - 1))
            size += JsonEscapes.Escape[static_cast<unsigned char>(text[i])] == 'u' ? 5 : 1;
        out.reserve(size);
    } else {
        out.reserve(out.size() + text.size() + 2);
    }
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t plain = FindJsonSpecial(text.data() + i, text.size() - i);
        out.append(text.data() + i, plain);
        i += plain;
        if (i == text.size())
            break;
        AppendEscape(out, static_cast<unsigned char>(text[i++]));
    }
    out += '"';
}
