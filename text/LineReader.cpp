// The line reader: a version-6 file read in pieces, decoded to UTF-8 and cut
// into lines.
#include "text/LineReader.h"

#include "text/Error.h"
#include "text/Scan.h"
#include "text/TextUtil.h"
#include "text/Unicode.h"

#include <algorithm>
#include <atomic>

namespace {
// The file is read in pieces of this size (SetPieceSize); a line comes in parts of
// at most what one piece decodes to.
std::atomic<std::size_t> Piece{std::size_t(1) << 20};

// Appends the UTF-8 form of whole UTF-16 code units of the bytes; returns the
// number of bytes used. A high surrogate whose partner may still come in the
// next piece is left for it unless this is the last piece; a lone surrogate
// becomes U+FFFD, and an odd last byte is dropped.
std::size_t AppendUtf16AsUtf8(std::string &out, std::string_view bytes, bool bigEndian, bool last)
{
    const auto unit = [&](std::size_t i) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    };
    std::u16string units;
    units.reserve(bytes.size() / 2);
    std::size_t i = 0;
    for (; i + 2 <= bytes.size(); i += 2) {
        const char16_t c = unit(i);
        if (IsHighSurrogate(c) && i + 4 > bytes.size() && !last)
            break;
        units += c;
    }
    AppendUtf8(out, units);
    return last ? bytes.size() : i;
}
}

TTextLineReader::TTextLineReader(std::unique_ptr<TByteSource> source, const TAnsiCodePage &ansi)
    : FSource(std::move(source)), FAnsi(&ansi)
{
}

void TTextLineReader::SetPieceSize(std::size_t size) { Piece = std::max<std::size_t>(size, 1); }

void TTextLineReader::RaiseNotUtf8() const
{
    throw EError(u"Cannot read file \"" + FSource->FullPath() + u"\". It is not valid UTF-8 text.");
}

bool TTextLineReader::ReadPiece()
{
    ThrowIfStopRequested();
    FText.erase(0, FStart);
    FValidTo -= std::min(FValidTo, FStart);
    FAsciiTo -= std::min(FAsciiTo, FStart);
    FStart = 0;
    const std::size_t piece = Piece;
    if (FEncoding == TEncoding::Utf8 || FEncoding == TEncoding::Ansi) {
        // Bytes split into lines as they are: read straight into the text in
        // hand, and each part checked or converted when it is handed out.
        const std::size_t at = FText.size();
        FText.resize(at + piece);
        const std::size_t read = FSource->Read(FText.data() + at, piece);
        FText.resize(at + read);
        FBytesRead += std::int64_t(read);
        return read != 0;
    }
    FPiece.resize(piece);
    const std::size_t read = FSource->Read(FPiece.data(), piece);
    FBytesRead += std::int64_t(read);
    const bool last = read == 0;
    FPending.append(FPiece.data(), read);

    if (FEncoding == TEncoding::Unknown) {
        if (FPending.size() < 3 && !last)
            return true; // too little to tell the mark by
        const auto startsWith = [&](std::string_view mark) { return FPending.compare(0, mark.size(), mark) == 0; };
        std::size_t mark = 0;
        if (startsWith("\xEF\xBB\xBF"))
            FEncoding = TEncoding::Utf8, mark = 3;
        else if (startsWith("\xFF\xFE"))
            FEncoding = TEncoding::Utf16LittleEndian, mark = 2;
        else if (startsWith("\xFE\xFF"))
            FEncoding = TEncoding::Utf16BigEndian, mark = 2;
        else
            FEncoding = TEncoding::Ansi;
        FPending.erase(0, mark);
    }

    if (FEncoding == TEncoding::Utf16LittleEndian || FEncoding == TEncoding::Utf16BigEndian) {
        const std::size_t used =
            AppendUtf16AsUtf8(FText, FPending, FEncoding == TEncoding::Utf16BigEndian, last);
        FPending.erase(0, used);
    } else {
        FText += FPending;
        FPending.clear();
        ReleaseLargeBuffer(FPiece);
        ReleaseLargeBuffer(FPending);
    }
    return !last;
}

std::size_t TTextLineReader::WholeCharacters(std::string_view raw, bool lineEnds)
{
    switch (FEncoding) {
    case TEncoding::Utf8: {
        // The text in hand is checked in one go as far as it is valid, and a
        // part within that needs no check of its own.
        const std::size_t rawAt = std::size_t(raw.data() - FText.data());
        if (FValidTo < rawAt + raw.size()) {
            const std::size_t from = std::max(FValidTo, rawAt);
            FValidTo = from + ValidUtf8Length(std::string_view(FText).substr(from));
            if (FValidTo >= rawAt + raw.size())
                return raw.size();
        } else {
            return raw.size();
        }
        // A sequence cut by the end of the text in hand waits for the next piece;
        // anything else that is not UTF-8 is an error.
        const std::size_t valid = ValidUtf8Length(raw);
        if (valid < raw.size() && (lineEnds || raw.size() - valid >= 4))
            RaiseNotUtf8();
        return valid;
    }
    case TEncoding::Ansi:
        return lineEnds ? raw.size() : FAnsi->WholeCharacters(raw);
    default:
        return raw.size(); // converted from UTF-16 in whole characters
    }
}

std::string_view TTextLineReader::Decoded(std::string_view raw)
{
    if (FEncoding != TEncoding::Ansi)
        return raw;
    // The text in hand is scanned in one go as far as it is ASCII, and a part
    // within that is handed out as it is.
    const std::size_t rawAt = std::size_t(raw.data() - FText.data());
    if (FAsciiTo < rawAt + raw.size()) {
        const std::size_t from = std::max(FAsciiTo, rawAt);
        FAsciiTo = from + AsciiPrefixLength(FText.data() + from, FText.size() - from);
    }
    if (FAsciiTo >= rawAt + raw.size() && FAnsiLineCut.empty())
        return raw;
    const std::size_t ascii = AsciiPrefixLength(raw.data(), raw.size());
    if (ascii == raw.size() && FAnsiLineCut.empty())
        return raw;
    // Whether the line's bytes would be valid UTF-8, with a sequence cut by the
    // end of the part completed by the next one.
    if (FAnsiLineValidUtf8) {
        std::size_t i = 0;
        while (!FAnsiLineCut.empty() && i < raw.size()) {
            FAnsiLineCut += raw[i++];
            const int length = Utf8LengthOfLead(static_cast<unsigned char>(FAnsiLineCut[0]));
            if (Utf8SequenceLength(FAnsiLineCut, 0) > 0)
                FAnsiLineCut.clear();
            else if (length == 0 || FAnsiLineCut.size() >= std::size_t(length))
                FAnsiLineValidUtf8 = false, FAnsiLineCut.clear();
        }
        const std::string_view rest = raw.substr(i);
        const std::size_t valid = ValidUtf8Length(rest);
        if (rest.size() - valid >= 4)
            FAnsiLineValidUtf8 = false;
        else if (!rest.empty())
            FAnsiLineCut.assign(rest.substr(valid));
    }
    if (ascii == raw.size())
        return raw;
    FAnsiLineBeyondAscii = true;
    FLine.clear();
    FAnsi->AppendAsUtf8(FLine, raw);
    return FLine;
}

void TTextLineReader::CheckRestIsUtf8()
{
    // What follows the first NUL is not read as lines, but a file marked as UTF-8
    // must be UTF-8 to its end. A character cut by the end of a piece waits for
    // the next one.
    if (FEncoding != TEncoding::Utf8)
        return;
    for (;;) {
        const std::string_view rest(FText.data() + FStart, FText.size() - FStart);
        const std::size_t valid = ValidUtf8Length(rest);
        if (valid < rest.size() && (FAtEnd || rest.size() - valid >= 4))
            RaiseNotUtf8();
        FStart += valid;
        if (FAtEnd)
            return;
        FAtEnd = !ReadPiece();
    }
}

void TTextLineReader::EndLine()
{
    FInLine = false;
    FLastPart = true;
    if (FStart < FText.size()) {
        const char end = FText[FStart];
        if (end == '\0') {
            FEnded = true; // the NUL stays, for CheckRestIsUtf8
        } else {
            ++FStart;
            FSkipLf = end == '\r';
        }
    }
    if (FEncoding == TEncoding::Ansi && FAnsiLineBeyondAscii) {
        FAnsiBeyondAscii = true;
        FAnsiValidUtf8 = FAnsiValidUtf8 && FAnsiLineValidUtf8 && FAnsiLineCut.empty();
    }
}

bool TTextLineReader::NextLine()
{
    ThrowIfStopRequested();
    std::string_view rest;
    while (NextPart(rest)) {
    }
    for (;;) {
        if (FEnded) {
            CheckRestIsUtf8();
            FText.clear();
            FStart = FValidTo = FAsciiTo = 0;
            return false;
        }
        if (FStart == FText.size()) {
            if (FAtEnd) {
                FEnded = true;
                continue;
            }
            FAtEnd = !ReadPiece();
            continue;
        }
        if (FSkipLf) {
            FSkipLf = false;
            if (FText[FStart] == '\n') {
                ++FStart;
                continue;
            }
        }
        if (FText[FStart] == '\0') {
            FEnded = true;
            continue;
        }
        break;
    }
    FInLine = true;
    FLastPart = false;
    FLineEnd = std::string::npos;
    FAnsiLineBeyondAscii = false;
    FAnsiLineValidUtf8 = true;
    FAnsiLineCut.clear();
    ++FLineNumber;
    return true;
}

bool TTextLineReader::NextPart(std::string_view &part)
{
    if (!FInLine)
        return false;
    for (;;) {
        const char *data = FText.data() + FStart;
        const std::size_t size = FText.size() - FStart;
        if (FLineEnd == std::string::npos) {
            const std::size_t end = FindLineEnd(data, size);
            if (end < size || FAtEnd)
                FLineEnd = FStart + end;
        }
        const bool lineEnds = FLineEnd != std::string::npos;
        const std::size_t end = lineEnds ? FLineEnd - FStart : size;
        if (end == 0 && lineEnds) {
            EndLine();
            return false;
        }
        const std::size_t take = WholeCharacters(std::string_view(data, end), lineEnds);
        if (take == 0) {
            FAtEnd = !ReadPiece();
            continue;
        }
        FStart += take;
        FLastPart = lineEnds && FStart == FLineEnd;
        part = Decoded(std::string_view(data, take));
        return true;
    }
}

bool TTextLineReader::Next(std::string_view &line)
{
    if (!NextLine())
        return false;
    std::string_view part;
    if (!NextPart(part)) {
        line = {};
        return true;
    }
    if (LastPart()) {
        // The line end is in hand: passing it changes no text.
        std::string_view none;
        NextPart(none);
        line = part;
        return true;
    }
    ReleaseLargeBuffer(FWhole);
    FWhole.assign(part);
    while (NextPart(part))
        FWhole.append(part);
    line = FWhole;
    return true;
}
