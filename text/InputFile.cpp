/*
 * Opens one regular file for reading from start to end and turns a failure of the system calls
 * into an EError that names the full path. The constructor either leaves an open handle and the
 * size taken at that moment, or throws, so Read and the destructor use the handle without testing
 * it. The Windows and POSIX halves follow the same steps with their own calls.
 */
#include "text/InputFile.h"

#include "text/Error.h"
#include "text/Unicode.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
[[noreturn]] void RaiseFileError(const char *what, const std::u16string &fullPath, const std::u16string &reason)
{
    throw EError(Ascii(what) + u" \"" + fullPath + u"\". " + reason);
}
}

#ifdef _WIN32

TInputFile::TInputFile(std::u16string_view path) : FFullPath(AbsolutePath(path))
{
    // Others may read the file meanwhile, but not write it.
    FHandle = CreateFileW(NativePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // FFullPath was filled before the open, so no path lookup comes between the failure and the
    // reading of its error code.
    if (FHandle == INVALID_HANDLE_VALUE)
        RaiseFileError("Cannot open file", FFullPath, LastSystemError());
    LARGE_INTEGER size{};
    // The destructor does not run when a constructor throws, so the handle must be closed here
    // first.
    if (GetFileType(FHandle) != FILE_TYPE_DISK || !GetFileSizeEx(FHandle, &size)) {
        CloseHandle(FHandle);
        RaiseFileError("Cannot open file", FFullPath, u"It is not a regular file.");
    }
    FSize = size.QuadPart;
}

TInputFile::~TInputFile() { CloseHandle(FHandle); }

std::size_t TInputFile::Read(void *buffer, std::size_t size)
{
    DWORD read = 0;
    // At the end of the file ReadFile succeeds and leaves read at 0, so the end is not taken for
    // an error.
    if (!ReadFile(FHandle, buffer, DWORD(size), &read, nullptr))
        RaiseFileError("Cannot read file", FFullPath, LastSystemError());
    return read;
}

#else

TInputFile::TInputFile(std::u16string_view path) : FFullPath(AbsolutePath(path))
{
    // Opened without waiting, so that a pipe in the file's place cannot block.
    FHandle = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (FHandle < 0)
        RaiseFileError("Cannot open file", FFullPath, LastSystemError());
    struct stat info {};
    if (::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(FHandle);
        RaiseFileError("Cannot open file", FFullPath, u"It is not a regular file.");
    }
    ::fcntl(FHandle, F_SETFL, 0); // reads wait again
    FSize = info.st_size;
}

TInputFile::~TInputFile() { ::close(FHandle); }

std::size_t TInputFile::Read(void *buffer, std::size_t size)
{
    // A signal that arrives before any byte was read gives EINTR, and the call is repeated. A
    // short read is returned as it is, so only 0 tells the caller that the file has ended.
    for (;;) {
        const ssize_t read = ::read(FHandle, buffer, size);
        if (read >= 0)
            return std::size_t(read);
        if (errno != EINTR)
            RaiseFileError("Cannot read file", FFullPath, LastSystemError());
    }
}

#endif
