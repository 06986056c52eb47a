// Reading a version-6 file.
#pragma once

#include "text/Path.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A file opened for reading. On Windows other processes may read it too but not
// write it while it is open; POSIX systems have no such share mode.
class TInputFile
{
public:
    // Raises EError "Cannot open file "<full path>". <reason>" when the file
    // cannot be opened for reading, or is not a regular file.
    explicit TInputFile(std::u16string_view path);
    ~TInputFile();
    TInputFile(const TInputFile &) = delete;
    TInputFile &operator=(const TInputFile &) = delete;

    // Reads up to size bytes; 0 at the end of the file. Raises EError "Cannot read
    // file "<full path>". <reason>" when reading fails.
    std::size_t Read(void *buffer, std::size_t size);
    // The file's size when it was opened.
    std::int64_t Size() const { return FSize; }
    const std::u16string &FullPath() const { return FFullPath; }

private:
    std::u16string FFullPath;
    std::int64_t FSize = 0;
#ifdef _WIN32
    void *FHandle;
#else
    int FHandle;
#endif
};
