// Temporary files on Windows: made with CREATE_NEW under a name nobody can
// predict, with an access control list for the running user alone, held open
// with no sharing at all, and deleted by the system when the handle is closed
// (FILE_FLAG_DELETE_ON_CLOSE), also when the process is killed. Read and
// written at their offsets.
#include "host/TempFile.h"

#include <windows.h>

#include "host/NewFile.h"
#include "host/Path.h"
#include "host/Primitives.h"
#include "host/windows/Internal.h"
#include "text/Error.h"

#include <algorithm>

namespace {
[[noreturn]] void Raise(const char16_t *what, const std::u16string &folder)
{
    throw EError(std::u16string(what) + u" a temporary file in \"" + folder + u"\": "
                 + WithClosingPeriod(LastSystemError()));
}

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    return at;
}
}

TTempFile::TTempFile() : FFolder(TemporaryFolder())
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring native = NativePath(JoinPath(FFolder, u"velmora7-import-" + RandomName()));
        const HANDLE handle =
            CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                        static_cast<SECURITY_ATTRIBUTES *>(Win32::OwnerOnlyAttributes()), CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            FHandle = reinterpret_cast<std::intptr_t>(handle);
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    Raise(u"Cannot create", FFolder);
}

TTempFile::~TTempFile() { CloseHandle(reinterpret_cast<HANDLE>(FHandle)); }

void TTempFile::Append(std::string_view bytes)
{
    while (!bytes.empty()) {
        OVERLAPPED at = At(FSize);
        DWORD done = 0;
        const DWORD part = DWORD(std::min<std::size_t>(bytes.size(), 1u << 20));
        if (!WriteFile(reinterpret_cast<HANDLE>(FHandle), bytes.data(), part, &done, &at) || done == 0)
            Raise(u"Cannot write", FFolder);
        bytes.remove_prefix(done);
        FSize += done;
    }
}

std::size_t TTempFile::Read(std::uint64_t offset, void *data, std::size_t size)
{
    if (offset >= FSize)
        return 0;
    size = std::size_t(std::min<std::uint64_t>(size, FSize - offset));
    for (std::size_t got = 0; got < size;) {
        OVERLAPPED at = At(offset + got);
        DWORD done = 0;
        const DWORD part = DWORD(std::min<std::size_t>(size - got, 1u << 20));
        if (!ReadFile(reinterpret_cast<HANDLE>(FHandle), static_cast<char *>(data) + got, part, &done, &at)
            || done == 0)
            Raise(u"Cannot read", FFolder);
        got += done;
    }
    return size;
}
