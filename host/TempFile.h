// Temporary files, for what would cost too much memory held: a text that may
// grow without bound, the records a run left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/TextUtil.h"

// A file of the system's temporary folder, written at its end and read
// anywhere by this process alone, and gone when the object goes. Made as every
// file of the program is made (NewFile.h), and never seen by anyone else under
// any name: on Linux it has none (O_TMPFILE), elsewhere on POSIX systems it
// loses it as soon as it is made, and on Windows it is held open with no
// sharing and deleted by the system when it is closed, also when the process
// is killed. A run that is killed leaves nothing of it behind. Not for two
// threads at once.
class TTempFile
{
public:
    // Raises EError "Cannot create a temporary file in "<folder>": <reason>"
    // when no file can be made there.
    TTempFile();
    ~TTempFile();
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    // Appends the bytes. Raises EError "Cannot write a temporary file in
    // "<folder>": <reason>" when they cannot be written (a full disk).
    void Append(std::string_view bytes);
    // Reads up to size bytes from offset; fewer only at the end. Raises EError
    // "Cannot read a temporary file in "<folder>": <reason>" when reading fails.
    std::size_t Read(std::uint64_t offset, void *data, std::size_t size);
    // The bytes written since it was made or last cleared.
    std::uint64_t Size() const { return FSize; }
    // Empties it; the next bytes are written from its start.
    void Clear() { FSize = 0; }

private:
    std::u16string FFolder;
    // A file descriptor on POSIX systems, a HANDLE on Windows.
    std::intptr_t FHandle = -1;
    std::uint64_t FSize = 0;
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
