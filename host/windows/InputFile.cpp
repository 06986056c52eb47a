// A version-6 file read on Windows: shared for reading only, so that nothing
// writes it while it is read.
#include "host/InputFile.h"

#include "host/Path.h"
#include "host/Primitives.h"
#include "host/windows/Internal.h"

#include <windows.h>

namespace {
HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}

TInputFile::TInputFile(std::u16string_view path) : FFullPath(AbsolutePath(path))
{
    // Others may read the file meanwhile, but not write it.
    const HANDLE handle = CreateFileW(NativePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseFileError("Cannot open file", FFullPath, LastSystemError());
    FHandle = reinterpret_cast<std::intptr_t>(handle);
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        RaiseFileError("Cannot open file", FFullPath, u"It is not a regular file.");
    }
    FSize = size.QuadPart;
}

TInputFile::~TInputFile() { CloseHandle(Handle(FHandle)); }

std::size_t TInputFile::Read(void *buffer, std::size_t size)
{
    DWORD read = 0;
    if (!ReadFile(Handle(FHandle), buffer, DWORD(size), &read, nullptr))
        RaiseFileError("Cannot read file", FFullPath, LastSystemError());
    return read;
}

