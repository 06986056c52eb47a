// Reading a version-6 file, and a small file read whole (a settings file).
#pragma once

#include "text/LineReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A file opened for reading. On Windows other processes may read it too but not
// write it while it is open; POSIX systems have no such share mode. Each side
// defines it in its InputFile.cpp.
class TInputFile : public TByteSource
{
public:
    // Raises EError "Cannot open file "<full path>". <reason>" when the file
    // cannot be opened for reading, or is not a regular file.
    explicit TInputFile(std::u16string_view path);
    ~TInputFile() override;
    TInputFile(const TInputFile &) = delete;
    TInputFile &operator=(const TInputFile &) = delete;

    // Reads up to size bytes; 0 at the end of the file. Raises EError "Cannot read
    // file "<full path>". <reason>" when reading fails.
    std::size_t Read(void *buffer, std::size_t size) override;
    // The file's size when it was opened.
    std::int64_t Size() const override { return FSize; }
    const std::u16string &FullPath() const override { return FFullPath; }

private:
    std::u16string FFullPath;
    std::int64_t FSize = 0;
    std::intptr_t FHandle = -1; // a file descriptor on POSIX systems, a HANDLE on Windows
};

// The lines of the file at path (see TTextLineReader), its text without a
// byte-order mark read in the system's ANSI code page. Raises as TInputFile.
TTextLineReader FileLines(std::u16string_view path);

// The bytes of a small file read whole, opened as TInputFile opens it (a link is
// followed to a regular file; anything else in its place is not read, and a pipe
// does not block the open). Nothing when the file cannot be opened, is not a
// regular file or cannot be read to its end: the callers take such a file for a
// missing one.
std::optional<std::string> ReadWholeFile(std::u16string_view path);
