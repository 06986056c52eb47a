// The text operations on arbitrary input: the input's bytes as UTF-16 code units
// for the UTF-16 forms, and as bytes for the UTF-8 forms, the conversions and the
// byte scans (whose SSE2 and plain forms each build of the targets runs), and
// the settings files' reader.
#include "FuzzSupport.h"

#include "text/Scan.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"
#include "tests/common/Utf16Twins.h"
#include "text/IniText.h"
#include "text/Json.h"
#include "text/XmlLine.h"

namespace {
// The UTF-16 text with each unit below 0x100 as one byte (the others never come
// here), so that the two forms of an operation can be run on the same characters.
std::string Narrow(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t c : text)
        bytes += char(c);
    return bytes;
}

std::u16string Widen(std::string_view bytes)
{
    std::u16string text;
    for (const char c : bytes)
        text += char16_t(static_cast<unsigned char>(c));
    return text;
}

void CheckScans(std::string_view bytes)
{
    // Every suffix, so that the special bytes meet every position in a block.
    for (std::size_t from = 0; from <= std::min<std::size_t>(bytes.size(), 16); ++from) {
        const std::string_view rest = bytes.substr(from);
        std::size_t ascii = 0, lineEnd = rest.size(), json = rest.size();
        while (ascii < rest.size() && static_cast<unsigned char>(rest[ascii]) < 0x80)
            ++ascii;
        for (std::size_t i = rest.size(); i-- > 0;) {
            const auto c = static_cast<unsigned char>(rest[i]);
            if (c == '\r' || c == '\n' || c == 0)
                lineEnd = i;
            if (c < 0x20 || c == '"' || c == '/' || c == '\\')
                json = i;
        }
        FUZZ_CHECK(AsciiPrefixLength(rest.data(), rest.size()) == ascii);
        FUZZ_CHECK(FindLineEnd(rest.data(), rest.size()) == lineEnd);
        FUZZ_CHECK(FindJsonSpecial(rest.data(), rest.size()) == json);
    }
}

void CheckConversions(std::string_view bytes, std::u16string_view text)
{
    // Strict UTF-8 as the reference finds it; each bad byte one U+FFFD.
    FUZZ_CHECK(ValidUtf8Length(bytes) == ReferenceValidUtf8Length(bytes));
    std::string replaced;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = ReferenceSequenceLength(bytes, i, &code);
        FUZZ_CHECK(Utf8SequenceLength(bytes, i) == length);
        ReferenceAppendCodePoint(replaced, length ? code : 0xFFFD);
        i += length ? std::size_t(length) : 1;
    }
    FUZZ_CHECK(Utf16ToUtf8(Utf8ToUtf16(bytes)) == replaced);

    // Bytes that are not UTF-8 come back exactly through their escaped form.
    const std::u16string escaped = DecodeUtf8Escaping(bytes);
    FUZZ_CHECK(EncodeUtf8Escaping(escaped) == bytes);
    FUZZ_CHECK(HasEscapedBytes(escaped) == !ReferenceIsUtf8(bytes));
    if (ReferenceIsUtf8(bytes))
        FUZZ_CHECK(escaped == Utf8ToUtf16(bytes));

    // UTF-16 to UTF-8: always well-formed, a lone surrogate as U+FFFD.
    const std::string utf8 = Utf16ToUtf8(text);
    FUZZ_CHECK(utf8 == ReferenceUtf16ToUtf8(text));
    if (!HasLoneSurrogate(text))
        FUZZ_CHECK(Utf8ToUtf16(utf8) == text);
}

void CheckElementLine(std::u16string_view text)
{
    // The name runs from the second character to the first ">", the raw text from
    // there to the first closing tag of that name.
    const std::u16string_view line = TrimControls(text);
    const TElementLine<char16_t> element = ParseElementLine(line);
    const std::size_t nameEnd = line.find(u'>');
    FUZZ_CHECK(element.Name == (nameEnd != line.npos && nameEnd > 1 ? line.substr(1, nameEnd - 1) : std::u16string_view()));
    const std::u16string closing = u"</" + std::u16string(element.Name) + u">";
    const std::size_t closingAt = line.find(closing);
    if (nameEnd != line.npos && closingAt != line.npos)
        FUZZ_CHECK(element.Raw.data() == line.data() + nameEnd + 1 && nameEnd + 1 + element.Raw.size() == closingAt);
    else
        FUZZ_CHECK(element.Raw.empty());

    // The UTF-8 form finds the same name and raw text, also fed the untrimmed
    // line in parts: cut in two, and byte by byte.
    if (!HasLoneSurrogate(text)) {
        const std::string utf8 = Utf16ToUtf8(text);
        const TElementLine<char> narrow = ParseElementLine(TrimControls(std::string_view(utf8)));
        std::string name;
        FUZZ_CHECK(narrow.FullName(name) == Utf16ToUtf8(element.Name));
        FUZZ_CHECK(narrow.Raw == Utf16ToUtf8(element.Raw));
        TElementLineParts parts;
        for (const bool bytewise : {false, true}) {
            parts.Start();
            if (bytewise) {
                for (std::size_t i = 0; i < utf8.size(); ++i)
                    parts.Feed(std::string_view(utf8).substr(i, 1));
            } else {
                parts.Feed(std::string_view(utf8).substr(0, utf8.size() / 2));
                parts.Feed(std::string_view(utf8).substr(utf8.size() / 2));
            }
            parts.End();
            std::string partsName;
            FUZZ_CHECK(parts.FullName(partsName) == narrow.FullName(name));
            FUZZ_CHECK(parts.Raw == narrow.Raw);
        }
    }
}

void CheckTagsInParts(std::string_view bytes)
{
    // Where each tag first stands, and the text between two, found in parts
    // (cut in two, and byte by byte) as in the whole line.
    TTagScan scan{"<Name>", "</Name>", "</List>"};
    TTextBetweenTags between;
    const std::size_t openAt = bytes.find("<Name>");
    const std::string_view text =
        openAt == bytes.npos ? std::string_view() : TextBetweenTags(bytes, openAt, "<Name>", "</Name>");
    for (const bool bytewise : {false, true}) {
        scan.Start();
        between.Start();
        const auto feed = [&](std::string_view part) {
            scan.Feed(part);
            between.Feed(part, scan, 0, 1);
        };
        if (bytewise) {
            for (std::size_t i = 0; i < bytes.size(); ++i)
                feed(bytes.substr(i, 1));
        } else {
            feed(bytes.substr(0, bytes.size() / 3));
            feed(bytes.substr(bytes.size() / 3));
        }
        for (std::size_t tag = 0; tag < 3; ++tag) {
            const std::size_t at = bytes.find(scan.Tag(tag));
            FUZZ_CHECK(scan.At(tag) == (at == bytes.npos ? TTagScan::None : std::uint64_t(at)));
        }
        FUZZ_CHECK(between.End() == text);
    }
}

void CheckElementLineOfBytes(std::string_view bytes)
{
    // On any bytes whose first is a character of its own (not the start of a
    // longer UTF-8 sequence, whose bytes are skipped together), the UTF-8 form
    // finds what the UTF-16 form finds in the characters of their values.
    const std::string_view trimmed = TrimControls(bytes);
    if (Utf8SequenceLength(trimmed, 0) > 1)
        return;
    const std::u16string widened = Widen(bytes);
    const TElementLine<char16_t> wide = ParseElementLine(TrimControls(std::u16string_view(widened)));
    const TElementLine<char> narrow = ParseElementLine(trimmed);
    FUZZ_CHECK(narrow.Name == Narrow(wide.Name));
    FUZZ_CHECK(narrow.Raw == Narrow(wide.Raw));
}

// The seven entity forms decoded the long way: one form after the other, each
// scan left to right without overlaps, letters in any case.
std::u16string ReferenceDecodeEntities(std::u16string text)
{
    static const std::pair<std::u16string_view, char16_t> steps[] = {
        {u"&lt;", u'<'},    {u"&gt;", u'>'},    {u"&amp;", u'&'},   {u"&apos;", u'\''},
        {u"&quot;", u'"'}, {u"&#10;", u'\n'}, {u"&#13;", u'\r'},
    };
    for (const auto &[entity, character] : steps) {
        std::u16string out;
        for (std::size_t i = 0; i < text.size();) {
            bool match = i + entity.size() <= text.size();
            for (std::size_t k = 0; k < entity.size() && match; ++k) {
                char16_t c = text[i + k];
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
                match = c == entity[k];
            }
            if (match) {
                out += character;
                i += entity.size();
            } else {
                out += text[i++];
            }
        }
        text = out;
    }
    return text;
}

void CheckEntities(std::string_view bytes, std::u16string_view text)
{
    // One pass gives what the seven passes give.
    const std::u16string decoded = XmlDecodeEntities(text);
    FUZZ_CHECK(decoded == ReferenceDecodeEntities(std::u16string(text)));
    // Decoding only ever shortens the text, and leaves a text without "&" alone.
    FUZZ_CHECK(decoded.size() <= text.size());
    if (text.find(u'&') == text.npos)
        FUZZ_CHECK(decoded == text);

    // The UTF-8 form decodes the UTF-8 of the text the same way, and any bytes as
    // the UTF-16 form decodes the characters of their values.
    std::string buffer = "from before";
    const std::string utf8 = Utf16ToUtf8(text);
    FUZZ_CHECK(XmlDecodeEntities(std::string_view(utf8), buffer) == Utf16ToUtf8(decoded));
    const std::string_view narrow = XmlDecodeEntities(bytes, buffer);
    FUZZ_CHECK(Widen(narrow) == XmlDecodeEntities(Widen(bytes)));
    if (bytes.find('&') == bytes.npos)
        FUZZ_CHECK(narrow.data() == bytes.data());
}

void CheckJson(std::string_view bytes, std::u16string_view text)
{
    // A quoted text is a JSON string that reads back as the text itself (a lone
    // surrogate as U+FFFD), with no raw control character.
    const std::u16string quoted = JsonQuote(text);
    FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == u'"' && quoted.back() == u'"');
    for (const char16_t c : quoted)
        FUZZ_CHECK(c >= 0x20);
    const std::string quotedUtf8 = Utf16ToUtf8(quoted);
    std::string value;
    FUZZ_CHECK(ReadJsonString(quotedUtf8, value));
    FUZZ_CHECK(value == ReferenceUtf16ToUtf8(text));

    // The UTF-8 form writes the same, after what out held; on any bytes it reads
    // back as those bytes.
    std::string out = "[";
    AppendJsonQuoted(out, Utf16ToUtf8(text));
    FUZZ_CHECK(out == "[" + quotedUtf8);
    out.clear();
    AppendJsonQuoted(out, bytes);
    FUZZ_CHECK(ReadJsonString(out, value));
    FUZZ_CHECK(value == bytes);
}

void CheckIntegers(std::string_view bytes, std::u16string_view text)
{
    // Every character that counts is ASCII: both forms agree, on the UTF-8 of a
    // text and on the characters of any bytes.
    std::int32_t wide = 0, narrow = 0;
    bool ok = TryReadInteger(text, wide);
    const std::string utf8 = Utf16ToUtf8(text);
    FUZZ_CHECK(TryReadInteger(std::string_view(utf8), narrow) == ok);
    FUZZ_CHECK(!ok || wide == narrow);
    const std::u16string widened = Widen(bytes);
    ok = TryReadInteger(std::u16string_view(widened), wide);
    FUZZ_CHECK(TryReadInteger(bytes, narrow) == ok);
    FUZZ_CHECK(!ok || wide == narrow);
    // A decimal text that is read is the text of its value.
    if (ok && !bytes.empty() && bytes.find_first_not_of("0123456789") == bytes.npos && bytes[0] != '0')
        FUZZ_CHECK(std::to_string(narrow) == bytes);
}
}

void CheckIniValue(std::string_view bytes)
{
    // Any file has an answer, with a text only for a text. After a line of the
    // general section that sets the key, the key is never missing; after
    // another section's header, it is missing when no other section follows.
    const TIniValue value = ReadIniGeneralValue(bytes, u"DataFolder");
    FUZZ_CHECK(value.Kind == TIniValueKind::Text || value.Text.empty());
    const TIniValue set = ReadIniGeneralValue("[General]\nDataFolder=" + std::string(bytes), u"DataFolder");
    FUZZ_CHECK(set.Kind != TIniValueKind::Missing);
    if (bytes.find('[') == bytes.npos)
        FUZZ_CHECK(ReadIniGeneralValue("[Other]\n" + std::string(bytes), u"DataFolder").Kind == TIniValueKind::Missing);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::u16string text = Utf16Of(data, size);

    CheckScans(bytes);
    CheckConversions(bytes, text);
    CheckElementLine(text);
    CheckElementLineOfBytes(bytes);
    CheckTagsInParts(bytes);
    CheckEntities(bytes, text);
    CheckJson(bytes, text);
    CheckIntegers(bytes, text);
    CheckIniValue(bytes);
    return 0;
}
