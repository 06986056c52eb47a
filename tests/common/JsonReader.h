// A reader of the JSON texts the imports store, for the tests and the fuzz
// targets, written apart from the program's own text code so that it can judge
// it: a string literal, an object of string members, an array of strings. The
// imports add no white space, so none is accepted.
#pragma once

#include "tests/common/ReferenceUtf8.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Names and values come out as UTF-8 bytes, \u escapes decoded (a pair of
// escapes as one code point; a lone surrogate escape is refused). The bytes of
// the text are taken as they are: whether they are UTF-8 is checked apart.
class TJsonReader
{
public:
    explicit TJsonReader(std::string_view json) : FJson(json) {}

    // The whole text is one string literal.
    bool ReadString(std::string &value)
    {
        return String(value) && AtEnd();
    }
    // The whole text is an object whose members are all strings, in text order
    // (names may repeat).
    bool ReadObject(std::vector<std::pair<std::string, std::string>> &members)
    {
        members.clear();
        if (!Take('{'))
            return false;
        if (Take('}'))
            return AtEnd();
        for (;;) {
            std::string name, value;
                if (!String(name))
                return false;
                if (!Take(':'))
                return false;
                if (!String(value))
                return false;
            members.emplace_back(std::move(name), std::move(value));
                if (Take('}'))
                return AtEnd();
            if (!Take(','))
                return false;
        }
    }
    // The whole text is an array of strings.
    bool ReadArray(std::vector<std::string> &items)
    {
        items.clear();
        if (!Take('['))
            return false;
        if (Take(']'))
            return AtEnd();
        for (;;) {
            std::string value;
                if (!String(value))
                return false;
            items.push_back(std::move(value));
                if (Take(']'))
                return AtEnd();
            if (!Take(','))
                return false;
        }
    }

private:
    bool Take(char c)
    {
        if (FAt < FJson.size() && FJson[FAt] == c) {
            ++FAt;
            return true;
        }
        return false;
    }
    bool AtEnd() const { return FAt == FJson.size(); }
    bool Hex4(char32_t &code)
    {
        if (FJson.size() - FAt < 4)
            return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = FJson[FAt++];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            code = code << 4 | char32_t(digit);
        }
        return true;
    }
    bool String(std::string &value)
    {
        value.clear();
        if (!Take('"'))
            return false;
        while (FAt < FJson.size()) {
            const char c = FJson[FAt++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                value += c;
                continue;
            }
            if (FAt == FJson.size())
                return false;
            switch (FJson[FAt++]) {
            case '"': value += '"'; break;
            case '\\': value += '\\'; break;
            case '/': value += '/'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case 'u': {
                char32_t code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    char32_t low = 0;
                    if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                ReferenceAppendCodePoint(value, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    std::string_view FJson;
    std::size_t FAt = 0;
};
