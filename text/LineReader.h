// Reading a version-6 XML file as lines of UTF-8: the encoding from its
// byte-order mark or the ANSI code page, the line ends, and the checks on its
// bytes, whole lines or a line in parts.
//
// The imports go through a file as a stream of lines in UTF-8: only one piece of
// the file and the line at hand are held, whatever the file's size, and the rows
// they build are stored in UTF-8 as they are. Nothing here converts the file's
// text to the program's UTF-16 text model.
#pragma once

#include "text/Unicode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The bytes of a version-6 file, read from its start to its end: the host opens
// the file (TInputFile); tests may give bytes of their own.
class TByteSource
{
public:
    virtual ~TByteSource() = default;
    // Reads up to size bytes; 0 at the end. Raises EError when reading fails.
    virtual std::size_t Read(void *buffer, std::size_t size) = 0;
    // The number of bytes there are to read, as far as known when opened.
    virtual std::int64_t Size() const = 0;
    // The source's full path, for messages.
    virtual const std::u16string &FullPath() const = 0;
};

// The lines of a version-6 XML file, one after the other, in UTF-8. The encoding
// comes from a byte-order mark (UTF-8, UTF-16 little- or big-endian) or, without
// one, from the ANSI code page given (Windows-1252; on Windows the system's). CR LF, a
// lone CR and a lone LF each end a line, a line end at the very end adds no empty
// line, and the first NUL ends the text. A lone surrogate of a UTF-16 file reads
// as U+FFFD.
//
// A line comes whole (Next) or in parts (NextLine, then NextPart): in parts, a
// line of any length costs no more memory than a piece of the file, which is
// what the imports hold of the lines they do not store.
class TTextLineReader
{
public:
    TTextLineReader(std::unique_ptr<TByteSource> source, const TAnsiCodePage &ansi);

    // The next line, valid until the next call; false after the last line. Raises
    // EError "Cannot read file "<path>". It is not valid UTF-8 text." for a file
    // marked as UTF-8 that is not, also where that shows only after the first NUL
    // (the whole file is then read), "Cannot read file ..." when reading fails,
    // and TStopRequested when the run was asked to stop.
    bool Next(std::string_view &line);

    // Moves to the next line, whose text NextPart then gives; false after the
    // last line. What is left of the line before is passed over. Raises as Next.
    bool NextLine();
    // The next part of the line's text, valid until the next call: whole UTF-8
    // characters, never empty; false at the end of the line. A part is at most
    // what one piece of the file decodes to. LastPart is true when the part
    // just given is known to end the line, its end being in hand (the next call
    // then reads nothing); a part that ends where the text in hand ends may
    // also turn out to be the last. Raises as Next, where the part holds what is
    // not valid UTF-8.
    bool NextPart(std::string_view &part);
    bool LastPart() const { return FLastPart; }

    // How far the reading has come, in bytes of the file.
    std::int64_t BytesRead() const { return FBytesRead; }
    std::int64_t Size() const { return FSource->Size(); }
    // The number of the line last returned, counted from 1.
    std::int64_t LineNumber() const { return FLineNumber; }
    // True when the file has no byte-order mark and the lines read so far hold
    // characters beyond ASCII whose bytes are all valid UTF-8: probably a UTF-8
    // file, which the rules read in the ANSI code page all the same.
    bool ReadAsAnsiButLooksLikeUtf8() const { return FAnsiBeyondAscii && FAnsiValidUtf8; }
    // The ANSI code page a file without a byte-order mark is read in.
    std::u16string AnsiName() const { return FAnsi->Name(); }

    // The size of the pieces the file is read in: 1 MiB. Tests make it small, so
    // that short lines come in parts as long ones do.
    static void SetPieceSize(std::size_t size);

private:
    enum class TEncoding { Unknown, Utf8, Utf16LittleEndian, Utf16BigEndian, Ansi };

    // Reads the next piece of the file into FText; false at the end of the file.
    bool ReadPiece();
    // The number of leading bytes of raw, the rest of the text in hand, that end
    // with a whole character; raises when the bytes cannot be UTF-8.
    std::size_t WholeCharacters(std::string_view raw, bool lineEnds);
    // The part's bytes as UTF-8: checked, or converted from the ANSI code page.
    std::string_view Decoded(std::string_view raw);
    // The end of the line: past its line end.
    void EndLine();
    [[noreturn]] void RaiseNotUtf8() const;
    void CheckRestIsUtf8();

    std::unique_ptr<TByteSource> FSource;
    const TAnsiCodePage *FAnsi;
    TEncoding FEncoding = TEncoding::Unknown;
    std::string FPiece;      // the raw bytes of one read, until the encoding is known (UTF-16: of every read)
    std::string FPending;    // bytes of the file not yet decoded (a cut character, a cut mark)
    std::string FText;       // decoded text (UTF-8, or ANSI bytes) not yet handed out, from FStart
    std::size_t FStart = 0;
    std::size_t FValidTo = 0; // FText is valid UTF-8 up to here (a UTF-8 file)
    std::size_t FAsciiTo = 0; // FText is ASCII up to here (an ANSI file)
    std::string FLine;       // a converted part
    std::string FWhole;      // a line gathered from its parts (Next)
    bool FAtEnd = false;     // the whole file is in FText
    bool FEnded = false;     // a NUL or the end of the text was met
    bool FInLine = false;    // a line is under way: NextPart gives its parts
    bool FLastPart = false;  // the part last given ends its line
    bool FSkipLf = false;    // the last line ended with a CR: an LF right after it is part of its end
    std::size_t FLineEnd = std::string::npos; // where the line under way ends in FText, once found
    std::int64_t FBytesRead = 0;
    std::int64_t FLineNumber = 0;
    bool FAnsiBeyondAscii = false; // an ANSI line held a byte of 0x80 or above
    bool FAnsiValidUtf8 = true;    // and every such line was valid UTF-8
    bool FAnsiLineBeyondAscii = false; // the ANSI line under way: a byte of 0x80 or above so far
    bool FAnsiLineValidUtf8 = true;    // and its bytes so far could be UTF-8,
    std::string FAnsiLineCut;          // but for these, a sequence not yet complete
};
