// The files and folders the program makes, on Windows: CREATE_NEW (which never
// opens a name that exists, a link included) and CreateDirectoryW, each with
// an access control list for the running user alone from its creation; each
// is held open without FILE_SHARE_DELETE while in use, so that nobody removes
// or renames it meanwhile and a later run leaves it alone.
#include "host/NewFile.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "host/Path.h"
#include "host/windows/Internal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Bounds the search for a free name in both Create methods. A name already taken costs one
// attempt; another failure ends the search at once.
constexpr int Attempts = 100;

std::u16string NoUnusedName() { return u"No unused name could be found"; }

// The user the process runs as, in its token.
std::vector<unsigned char> RunningUser()
{
    // Holds a TOKEN_USER followed by the SID its User.Sid points to, in one block, so the vector
    // must outlive every use of that pointer. Callers read an empty vector as "user unknown".
    std::vector<unsigned char> user;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return user;
    DWORD size = 0;
    // Called without a buffer, this fails by design and just reports the size needed; the second
    // call fills the buffer.
    GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (size == 0 || !GetTokenInformation(token, ::TokenUser, user.data(), size, &size))
        user.clear();
    CloseHandle(token);
    return user;
}

// The volume serial number and file index together tell whether two handles name the same file,
// whatever path each was opened by. TNewFile::Create stores the pair and StillAtPath compares
// against it.
bool Identify(HANDLE handle, std::uint64_t &volume, std::uint64_t &index)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return false;
    volume = info.dwVolumeSerialNumber;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 2
    // give 0x100000002.
    index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// The names a folder holds, but "." and "..".
std::vector<std::wstring> Names(const std::wstring &folder)
{
    // The list is complete before the caller deletes anything, so deletions cannot disturb the
    // search. A folder that cannot be searched gives an empty list, just as an empty folder does.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Goes one level deep: DeleteFileW does not remove subfolders. Failures are passed over, and
// whatever stays makes the caller's RemoveDirectoryW fail, so the folder then stays too.
void EmptyFolder(const std::wstring &folder)
{
    for (const std::wstring &name : Names(folder))
        DeleteFileW((folder + L"\\" + name).c_str());
}

// Opens a file or folder that nobody else holds, without following a link;
// null when it is a link, is held, or does not belong to the running user.
HANDLE OpenLeftOver(const std::wstring &path, bool folder)
{
    // Asking for DELETE fails while another run holds the object, because the handles made by the
    // Create methods do not share deletion. READ_CONTROL is for the owner check,
    // FILE_READ_ATTRIBUTES for the kind check. A folder cannot be opened at all without
    // FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE handle = CreateFileW(path.c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0), nullptr);
    // INVALID_HANDLE_VALUE is not zero, so it is turned into null here and callers can test the
    // handle itself.
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool fits = GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                      && bool(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == folder
                      && Win32::OwnedByCurrentUser(handle);
    if (!fits) {
        CloseHandle(handle);
        return nullptr;
    }
    return handle;
}

// Deletes the object of a handle opened with DELETE access when it is closed.
void DeleteOnClose(HANDLE handle)
{
    // The mark is set through the handle, not the path, so what goes is the very object
    // OpenLeftOver examined, even if the name has since come to mean another. If the mark cannot
    // be set, the file stays and the handle is still closed.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(handle);
}
}

namespace Win32 {
// The result belongs to this function and lives until the process ends; callers pass it on and do
// not free it. A failed build is kept as well, so later calls answer null without trying again.
void *OwnerOnlyAttributes()
{
    // Built once: the user does not change while the process runs.
    static const std::unique_ptr<SECURITY_ATTRIBUTES, void (*)(SECURITY_ATTRIBUTES *)> attributes = [] {
        std::unique_ptr<SECURITY_ATTRIBUTES, void (*)(SECURITY_ATTRIBUTES *)> made(
            nullptr, [](SECURITY_ATTRIBUTES *a) {
                if (a)
                    LocalFree(a->lpSecurityDescriptor);
                delete a;
            });
        const std::vector<unsigned char> user = RunningUser();
        LPWSTR sid = nullptr;
        if (user.empty() || !ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid, &sid))
            return made;
        // Full access for the user, passed on to what a folder holds; nothing
        // taken from the folder around it.
        const std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
        // The text was copied into sddl above, so it can go. For the user S-1-5-21-1-2-3-1001,
        // sddl reads D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001).
        LocalFree(sid);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            return made;
        // FALSE keeps handles made with these attributes from being inherited by child processes.
        // The descriptor now belongs to the deleter, which frees it with LocalFree.
        made.reset(new SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE});
        return made;
    }();
    return attributes.get();
}

bool OwnedByCurrentUser(void *handle)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor)
        != ERROR_SUCCESS)
        return false;
    const std::vector<unsigned char> user = RunningUser();
    // owner points into descriptor, so the comparison comes before LocalFree. An unknown owner or
    // user counts as someone else's, which makes OpenLeftOver leave the object alone.
    const bool own = owner && !user.empty() && EqualSid(owner, reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid);
    LocalFree(descriptor);
    return own;
}
}

bool TNewFile::Create(std::u16string_view folder, std::u16string_view prefix, std::u16string &reason)
{
    Close();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // A fresh random name for each attempt, so a collision is not met twice with the same
        // name.
        const std::u16string path = JoinPath(folder, std::u16string(prefix) + RandomName());
        const std::wstring native = NativePath(path);
        // Shared for reading and writing (SQLite opens a database file being
        // built), never for deleting.
        const HANDLE handle =
            native.empty() ? INVALID_HANDLE_VALUE
                           : CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL | WRITE_DAC,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         static_cast<SECURITY_ATTRIBUTES *>(Win32::OwnerOnlyAttributes()), CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // Just a taken name is worth another try; a missing folder or refused access would
            // fail for the next name too.
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            reason = LastSystemError();
            return false;
        }
        FPath = path;
        FHandle = reinterpret_cast<std::intptr_t>(handle);
        // Taken from the open handle, not the path, so it describes the file created here whatever
        // later happens to the name.
        Identify(handle, FDevice, FIndex);
        return true;
    }
    reason = NoUnusedName();
    return false;
}

bool TNewFile::StillAtPath() const
{
    if (!IsOpen())
        return false;
    // Asks for attributes alone and shares everything, so it does not clash with the handle this
    // object holds. A link put at the path is opened itself, not its target, and so shows a
    // different identity.
    const HANDLE named = CreateFileW(NativePath(FPath).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    std::uint64_t volume = 0, index = 0;
    const bool same = Identify(named, volume, index) && volume == FDevice && index == FIndex;
    CloseHandle(named);
    return same;
}

bool Win32::WriteAllBytes(void *handle, std::string_view bytes, std::u16string &reason)
{
    while (!bytes.empty()) {
        DWORD done = 0;
        // WriteFile takes a 32-bit count, so the bytes go in parts of at most 1 MiB: 2.5 MiB takes
        // parts of 1, 1 and 0.5 MiB.
        const DWORD part = DWORD(std::min<std::size_t>(bytes.size(), 1u << 20));
        // A success that wrote nothing counts as failure; otherwise the loop would never end.
        if (!WriteFile(handle, bytes.data(), part, &done, nullptr) || done == 0) {
            reason = LastSystemError();
            return false;
        }
        // Advances by what was written, not by what was asked, so a short write goes on from where
        // it stopped.
        bytes.remove_prefix(done);
    }
    return true;
}

bool TNewFile::Write(std::string_view bytes, std::u16string &reason)
{
    return Win32::WriteAllBytes(reinterpret_cast<HANDLE>(FHandle), bytes, reason);
}

// Write may leave the bytes in the system's cache; this returns true once they have been flushed
// to the disk.
bool TNewFile::Sync(std::u16string &reason)
{
    if (FlushFileBuffers(reinterpret_cast<HANDLE>(FHandle)))
        return true;
    reason = LastSystemError();
    return false;
}

bool TNewFile::Close(std::u16string &reason)
{
    // -1 marks an object without a file, so closing twice succeeds and does nothing.
    if (FHandle == -1)
        return true;
    const bool closed = CloseHandle(reinterpret_cast<HANDLE>(FHandle)) != 0;
    if (!closed)
        reason = LastSystemError();
    // Cleared even when closing failed, so the same handle value is never closed a second time.
    FHandle = -1;
    return closed;
}

bool TPrivateFolder::Create(std::u16string_view place, std::u16string_view prefix, std::u16string &reason)
{
    // An object holds one folder at a time: the earlier one is deleted with its files before
    // another is made.
    Remove();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::u16string path = JoinPath(place, std::u16string(prefix) + RandomName());
        const std::wstring native = NativePath(path);
        if (native.empty()
            || !CreateDirectoryW(native.c_str(), static_cast<SECURITY_ATTRIBUTES *>(Win32::OwnerOnlyAttributes()))) {
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            reason = LastSystemError();
            return false;
        }
        // Held without sharing its deletion while it is in use.
        const HANDLE handle = CreateFileW(native.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // The reason is read first, because RemoveDirectoryW may replace the last error. The
            // folder just made is then removed, so that the failure leaves nothing behind.
            reason = LastSystemError();
            RemoveDirectoryW(native.c_str());
            return false;
        }
        FPath = path;
        FHandle = reinterpret_cast<std::intptr_t>(handle);
        return true;
    }
    reason = NoUnusedName();
    return false;
}

bool TPrivateFolder::CopyInto(std::u16string_view from, std::u16string_view name, std::u16string &reason)
{
    // Read as the imports read version-6 files: others may read it meanwhile, not
    // write it. CopyFileW is not used: it would copy a read-only attribute too.
    const HANDLE source = CreateFileW(NativePath(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        reason = LastSystemError();
        return false;
    }
    // CREATE_NEW makes the copy fail if the name is already there, and sharing nothing keeps
    // others from opening it half written.
    const HANDLE target = CreateFileW(NativePath(JoinPath(FPath, name)).c_str(), GENERIC_WRITE, 0,
                                      static_cast<SECURITY_ATTRIBUTES *>(Win32::OwnerOnlyAttributes()), CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool copied = target != INVALID_HANDLE_VALUE;
    // 64 KiB kept off the stack, one buffer per thread so that copies on different threads do not
    // mix.
    static thread_local char buffer[1 << 16];
    while (copied) {
        DWORD read = 0;
        copied = ReadFile(source, buffer, sizeof buffer, &read, nullptr);
        // A successful read of no bytes is the end of the file; copied stays true, so an empty
        // source gives an empty copy.
        if (!copied || read == 0)
            break;
        DWORD written = 0;
        copied = WriteFile(target, buffer, read, &written, nullptr) && written == read;
    }
    if (!copied)
        reason = LastSystemError();
    // The target is closed whatever happened, but an error in closing is reported just when the
    // copy had succeeded, so an earlier reason is not overwritten.
    if (target != INVALID_HANDLE_VALUE && !CloseHandle(target) && copied) {
        reason = LastSystemError();
        copied = false;
    }
    CloseHandle(source);
    return copied;
}

void TPrivateFolder::Remove()
{
    if (FHandle == -1)
        return;
    const std::wstring native = NativePath(FPath);
    // Emptied while the handle still keeps the folder from being renamed or replaced. The handle
    // must then be closed before RemoveDirectoryW, which it would block by not sharing deletion.
    EmptyFolder(native);
    CloseHandle(reinterpret_cast<HANDLE>(FHandle));
    FHandle = -1;
    RemoveDirectoryW(native.c_str());
}

void RemoveLeftFiles(std::u16string_view folder, std::u16string_view prefix,
                     std::initializer_list<std::u16string_view> suffixes)
{
    const std::wstring native = NativePath(folder);
    // With an empty path, Names would search "\*", the root of the current drive.
    if (native.empty())
        return;
    for (const std::wstring &name : Names(native)) {
        if (!IsMadeName(std::u16string(name.begin(), name.end()), prefix, suffixes))
            continue;
        // Files that are in use, links or another user's come back null and are skipped without a
        // report.
        if (const HANDLE file = OpenLeftOver(native + L"\\" + name, false))
            DeleteOnClose(file);
    }
}

void RemoveLeftFolders(std::u16string_view placeFolder, std::u16string_view prefix)
{
    const std::wstring native = NativePath(placeFolder);
    if (native.empty())
        return;
    for (const std::wstring &name : Names(native)) {
        // The one empty suffix means that a folder's name has nothing after its made part.
        if (!IsMadeName(std::u16string(name.begin(), name.end()), prefix, {u""}))
            continue;
        const std::wstring path = native + L"\\" + name;
        // Opened just to learn that no run holds the folder and that it is a real folder of this
        // user; the deletion below goes by path.
        const HANDLE folder = OpenLeftOver(path, true);
        if (!folder)
            continue;
        // Emptied and removed once let go: a folder is removed only empty.
        CloseHandle(folder);
        EmptyFolder(path);
        RemoveDirectoryW(path.c_str());
    }
}
