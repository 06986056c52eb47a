// Temporary files, for what would cost too much memory held: a text that may
// grow without bound, the records a run left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

// A file of the system's temporary folder (std::filesystem::temp_directory_path),
// written at its end and read anywhere by this process alone, and removed when
// the object goes. Where the system lets an open file be removed (POSIX), it is
// removed as soon as it is open, so that not even a process that is killed
// leaves it behind. Not for two threads at once.
class TTempFile
{
public:
    // Raises EError "Cannot create a temporary file in "<folder>"." when no file
    // can be made there, or "Cannot create a temporary file: the system's
    // temporary folder cannot be found.".
    TTempFile();
    ~TTempFile();
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    // Appends the bytes. Raises EError "Cannot write the temporary file
    // "<path>"." when they cannot be written (a full disk).
    void Append(std::string_view bytes);
    // Reads up to size bytes from offset; fewer only at the end. Raises EError
    // "Cannot read the temporary file "<path>"." when reading fails.
    std::size_t Read(std::uint64_t offset, void *data, std::size_t size);
    // The bytes written since it was made or last cleared.
    std::uint64_t Size() const { return FSize; }
    // Empties it; the next bytes are written from its start.
    void Clear()
    {
        FSize = 0;
        FWriting = false;
    }

private:
    std::u16string FPath;
    std::fstream FStream;
    std::uint64_t FSize = 0;
    bool FWriting = false; // the stream's position is at the end, for writing
    bool FRemoved = false; // removed while open
};

// A text built by appending to its end: held in memory up to a limit, and beyond
// it, but for its last bytes, in a temporary file. A text that may turn out not
// to be needed (a record that is never closed) then costs no more memory than
// the limit, and one that is needed is read back whole once.
class TSpilledText
{
public:
    static constexpr std::size_t DefaultLimit = std::size_t(8) << 20;

    explicit TSpilledText(std::size_t limit = DefaultLimit) : FLimit(limit) {}

    // The end of the text, held in memory: append to it, then call Settle,
    // which moves it to the file once it is beyond the limit.
    std::string &End() { return FMemory; }
    void Settle()
    {
        if (FMemory.size() > FLimit)
            Spill();
    }
    void Append(std::string_view text)
    {
        FMemory.append(text);
        Settle();
    }
    std::uint64_t Size() const { return FSpilled + FMemory.size(); }
    // Empties it; memory held beyond the limit is given back.
    void Clear();
    // The whole text: the text held in memory, or, when part of it is in the
    // file, the text read back into buffer. Valid until the text or the buffer
    // changes.
    std::string_view Whole(std::string &buffer);

private:
    void Spill();
    void EmptyMemory();

    std::size_t FLimit;
    std::string FMemory;
    std::unique_ptr<TTempFile> FFile; // made when first needed
    std::uint64_t FSpilled = 0;      // the bytes in the file, before FMemory
};

// Empties a buffer that is reused from line to line or record to record, and
// gives its memory back when it holds more than a few megabytes: a long line
// once met does not keep its memory for the rest of the run.
void ReleaseLargeBuffer(std::string &buffer);
