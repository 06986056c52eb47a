// TTextLineReader on arbitrary bytes, as they are and moved across the boundary
// between the first two pieces the reader takes: it fails exactly for a file
// marked as UTF-8 that is not UTF-8 to its end, and otherwise gives the lines of
// an independent decoding of the file, each in UTF-8 without CR, LF or NUL, also
// in parts from pieces of a few bytes.
#include "FuzzSupport.h"

#include "text/Error.h"
#include "host/Path.h"
#include "tests/common/Utf16Twins.h"
#include "text/LineReader.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {
// The size of the pieces the reader takes the file in.
constexpr std::size_t Piece = std::size_t(1) << 20;

enum class TEncoding { Ansi, Utf8, Utf16LittleEndian, Utf16BigEndian };

TEncoding EncodingOf(std::string_view bytes, std::size_t &markSize)
{
    const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (startsWith("\xEF\xBB\xBF"))
        return markSize = 3, TEncoding::Utf8;
    if (startsWith("\xFF\xFE"))
        return markSize = 2, TEncoding::Utf16LittleEndian;
    if (startsWith("\xFE\xFF"))
        return markSize = 2, TEncoding::Utf16BigEndian;
    return markSize = 0, TEncoding::Ansi;
}

// The lines an independent reading finds: the file decoded by its mark, cut at
// the first NUL, and split at CR LF, CR and LF, a line end at the very end adding
// no empty line. The file may hold filler after its mark: that many ASCII
// characters, which begin the first line whatever follows them.
struct TExpected
{
    bool Readable = true;  // false for a file marked as UTF-8 that is not
    bool ReadToEnd = true; // the reader must read the whole file: no NUL, or UTF-8 to check after it
    std::vector<std::string> Lines;
};

TExpected Expect(std::string_view bytes, std::size_t filler)
{
    TExpected expected;
    std::size_t markSize = 0;
    const TEncoding encoding = EncodingOf(bytes, markSize);
    const std::size_t fillerBytes = encoding == TEncoding::Utf16LittleEndian || encoding == TEncoding::Utf16BigEndian
                                        ? 2 * filler
                                        : filler;
    const std::string_view content = bytes.substr(markSize + fillerBytes);
    std::string text;
    switch (encoding) {
    case TEncoding::Utf8:
        expected.Readable = ReferenceIsUtf8(content);
        text = content;
        break;
    case TEncoding::Ansi:
        for (const char c : content)
            ReferenceAppendCodePoint(text, Cp1252Character(static_cast<unsigned char>(c)));
        break;
    default: {
        std::u16string units;
        for (std::size_t i = 0; i + 1 < content.size(); i += 2) {
            const auto b0 = static_cast<unsigned char>(content[i]);
            const auto b1 = static_cast<unsigned char>(content[i + 1]);
            units += encoding == TEncoding::Utf16BigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
        }
        text = ReferenceUtf16ToUtf8(units);
    }
    }
    expected.ReadToEnd = encoding == TEncoding::Utf8 || text.find('\0') == text.npos;
    text.resize(std::min(text.size(), text.find('\0')));

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        expected.Lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    if (filler > 0) {
        if (expected.Lines.empty())
            expected.Lines.emplace_back();
        expected.Lines[0].insert(0, filler, 'a');
    }
    return expected;
}

// Writes the file and reads it; filler tells how many ASCII characters follow
// the mark (see Expect).
void CheckFile(const std::u16string &path, const std::string &bytes, std::size_t filler)
{
    {
        std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        FUZZ_CHECK(file.good());
    }
    const TExpected expected = Expect(bytes, filler);
    for (const std::string &line : expected.Lines)
        if (expected.Readable && line.size() < 4096) // not the long filler line: the comparison covers it
            FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == line.npos && ReferenceIsUtf8(line));

    std::size_t count = 0;
    try {
        TTextLineReader reader = FileLines(path);
        FUZZ_CHECK(reader.Size() == std::int64_t(bytes.size()));
        std::string_view line;
        std::int64_t bytesRead = 0;
        while (reader.Next(line)) {
            ++count;
            FUZZ_CHECK(reader.LineNumber() == std::int64_t(count));
            FUZZ_CHECK(reader.BytesRead() >= bytesRead && reader.BytesRead() <= reader.Size());
            bytesRead = reader.BytesRead();
            // Each line is the next one of the independent reading (so UTF-8
            // without a line end or NUL) as long as the file can be read at all.
            if (expected.Readable)
                FUZZ_CHECK(count <= expected.Lines.size() && line == expected.Lines[count - 1]);
            else
                FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == line.npos);
        }
        FUZZ_CHECK(expected.Readable);
        FUZZ_CHECK(count == expected.Lines.size());
        FUZZ_CHECK(reader.LineNumber() == std::int64_t(count));
        FUZZ_CHECK(expected.ReadToEnd ? reader.BytesRead() == reader.Size() : reader.BytesRead() <= reader.Size());
        FUZZ_CHECK(!reader.Next(line));
    } catch (const EError &error) {
        FUZZ_CHECK(!expected.Readable);
        FUZZ_CHECK(error.Message() == u"Cannot read file \"" + path + u"\". It is not valid UTF-8 text.");
        return;
    }

    if (filler == 0) {
        // ReadTextLines gives the same lines in UTF-16.
        const std::vector<std::u16string> texts = ReadTextLines(path);
        FUZZ_CHECK(texts.size() == expected.Lines.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            FUZZ_CHECK(ReferenceUtf16ToUtf8(texts[i]) == expected.Lines[i]);

        // The file taken in pieces of a few bytes, the lines in parts: each part
        // whole UTF-8 characters, never empty, none after one told to be the
        // last; together the same lines.
        const struct TSmallPieces
        {
            explicit TSmallPieces(std::size_t size) { TTextLineReader::SetPieceSize(size); }
            ~TSmallPieces() { TTextLineReader::SetPieceSize(Piece); }
        } smallPieces(1 + bytes.size() % 7);
        TTextLineReader reader = FileLines(path);
        std::size_t lines = 0;
        while (reader.NextLine()) {
            std::string line;
            std::string_view part;
            bool last = false;
            while (reader.NextPart(part)) {
                FUZZ_CHECK(!part.empty() && ReferenceIsUtf8(part) && !last);
                last = reader.LastPart();
                line += part;
            }
            FUZZ_CHECK(lines < expected.Lines.size() && line == expected.Lines[lines]);
            ++lines;
        }
        FUZZ_CHECK(lines == expected.Lines.size());
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::u16string path = [] {
        const std::filesystem::path folder =
            std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        const std::filesystem::path file = folder / ("fuzz-lines-" + std::to_string(::getpid()) + ".xml");
        return file.u16string();
    }();
    // The file goes when the fuzzer ends normally.
    static const struct TRemoveAtExit
    {
        ~TRemoveAtExit()
        {
            std::error_code error;
            std::filesystem::remove(std::filesystem::path(path), error);
        }
    } removeAtExit;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    CheckFile(path, bytes, 0);

    // For one input in eight or so (by the sum of its bytes), the same file with
    // filler after the mark, so that the byte picked by the last one of the input
    // (a whole code unit in UTF-16) begins the second piece. Reading a megabyte
    // takes a while under the sanitizers, hence not for every input.
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    if (size == 0 || sum % 8 != 0)
        return 0;
    std::size_t markSize = 0;
    const TEncoding encoding = EncodingOf(bytes, markSize);
    const std::string_view content = std::string_view(bytes).substr(markSize);
    std::size_t cut = data[size - 1] % (content.size() + 1);
    const bool utf16 = encoding == TEncoding::Utf16LittleEndian || encoding == TEncoding::Utf16BigEndian;
    if (utf16)
        cut &= ~std::size_t(1);
    std::string filler = encoding == TEncoding::Utf16LittleEndian ? std::string("a\0", 2)
                         : encoding == TEncoding::Utf16BigEndian  ? std::string("\0a", 2)
                                                                   : std::string("a");
    const std::size_t fillerSize = Piece - markSize - cut;
    while (filler.size() < fillerSize)
        filler += filler;
    filler.resize(fillerSize);
    CheckFile(path, bytes.substr(0, markSize) + filler + std::string(content), utf16 ? fillerSize / 2 : fillerSize);
    return 0;
}
