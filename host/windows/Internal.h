// What the Windows side of the host shares among its files, in the standard
// library's types: the paths in the system's form (Path.cpp), the running
// server's named mutex, the shell's well-known folders and the registry
// (SystemHost.cpp), the file system with long and non-ASCII paths and the lock
// on a destination folder shared by all processes of the session
// (FileSystem.cpp). Text goes in and out as UTF-16; on Windows wchar_t is a
// UTF-16 unit, so text passes to the wide Win32 calls unit by unit.
#pragma once

#include "host/SystemQueries.h"

#include <string>
#include <string_view>

// <windows.h> maps ReplaceFile to ReplaceFileW; here the name is this module's own.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

// The path in the system's form: its full form in wide characters
// (Win32ApiPath of FullWin32Path); empty for a path holding a NUL.
std::wstring NativePath(std::u16string_view path);
// The absolute, normalised form of a Windows path: "." and ".." resolved, "/"
// turned into "\", a relative path taken from the current folder, a drive alone
// ("C:") taken for its root. A "\\?\" path is kept as it is; the path itself
// when it cannot be normalised.
std::wstring FullWin32Path(const std::wstring &path);
// A full path as the Win32 calls take it: drive and UNC paths of MAX_PATH - 12
// characters or more (Win32 refuses a folder path that long in the plain form)
// in the "\\?\" form, which is taken verbatim.
std::wstring Win32ApiPath(const std::wstring &full);

namespace Win32 {

// Text for a Win32 call: false for text the call could not be given (it holds a NUL,
// which would end it early).
inline bool ToWide(std::u16string_view text, std::wstring &wide)
{
    if (text.find(u'\0') != std::u16string_view::npos)
        return false;
    wide.assign(text.begin(), text.end());
    return true;
}

inline std::u16string FromWide(std::wstring_view wide) { return std::u16string(wide.begin(), wide.end()); }


// The names under which the version-7 server and the two versions' settings are found.
inline constexpr std::u16string_view Version7MutexName = u"Dravenholt - Velmora 7";
using ::DataFolderValueName;
using ::Version6SettingsKey;
using ::Version7SettingsKey;

// The shell folders (CSIDL numbers) the importer asks for.
inline constexpr int CsidlPersonal = 5;
inline constexpr int CsidlAppData = 26;
inline constexpr int CsidlCommonDocuments = 46;

// Registry access masks (REGSAM): the version-6 settings are opened with every right
// (KEY_ALL_ACCESS), the version-7 ones for reading in the 64-bit view
// (KEY_READ | KEY_WOW64_64KEY).
inline constexpr unsigned RegAccessAll = 0xF003Fu;
inline constexpr unsigned RegAccessRead64 = 0x20019u | 0x0100u;

// True when a mutex of that name exists and may be opened with every right. Never
// creates it; any failure to open it answers false.
bool MutexExists(std::u16string_view name);

// The file-system path of a shell folder given by its CSIDL number; the empty text
// when the folder cannot be located or is not in the file system.
std::u16string SpecialFolderPath(int csidl);

enum class TRegRoot { CurrentUser, LocalMachine };

enum class TRegStatus { Missing, Text, WrongType };

struct TRegRead
{
    TRegStatus Status = TRegStatus::Missing;
    std::u16string Text; // for TRegStatus::Text
};

// One value of a registry key, opened under the root with exactly the access given:
// - Missing when the key cannot be opened with that access (so a key that exists
//   but refuses the access counts as missing), or has no such value, or the value
//   cannot be read;
// - Text with the empty text for a value without data, whatever its type;
// - Text for REG_SZ and REG_EXPAND_SZ (references to environment variables are
//   kept as stored), up to the first NUL character;
// - WrongType for any other type.
TRegRead ReadRegistryText(TRegRoot root, unsigned access, std::u16string_view key,
                          std::u16string_view valueName);

// Paths: absolute drive and UNC paths may be longer than MAX_PATH (they get the
// "\\?\" form when needed); relative ones are taken from the current folder; "/" is
// accepted for "\".

// The absolute, normalised form of a path ("." and ".." resolved, "\" for "/"),
// in the "\\?\" form once it reaches MAX_PATH - 12 characters (from there on
// Win32 refuses a folder path in the plain form): the form to give to Win32 calls
// and, as UTF-8, to sqlite3_open_v2. Empty for the empty path or one holding a NUL.
std::u16string Win32Path(std::u16string_view path);

// True when the path names a folder; links are followed and a broken link counts
// as missing. A path that cannot be examined for another reason than its absence
// (access refused, a sharing violation) counts as existing.
bool FolderExists(std::u16string_view path);
// True when the path names a file (anything but a folder); links are followed.
bool FileExists(std::u16string_view path);
// Creates each missing folder of the path, outermost first. True when the folder
// existed or was created; false as soon as one level cannot be created (and for
// the empty path).
bool CreateFolderPath(std::u16string_view path);
// True when both paths name the same existing folder: the same volume serial
// number and file index.
bool SameFolder(std::u16string_view a, std::u16string_view b);
// Moves a file over another, replacing it, and returns once the move is on disk.
bool ReplaceFile(std::u16string_view from, std::u16string_view to);
// Deletes a file. True when it is gone: deleted, or not there in the first place.
bool DeleteFileIfExists(std::u16string_view path);

// A lock on a destination folder, held by at most one object in all processes of
// the session: a named mutex whose name comes from the folder's identity, so two
// paths to one folder share it. Freed when the object goes (or its process ends).
class TFolderLock
{
public:
    TFolderLock() = default;
    ~TFolderLock();
    TFolderLock(const TFolderLock &) = delete;
    TFolderLock &operator=(const TFolderLock &) = delete;

    // Takes the lock on an existing folder, giving up any lock held before. False
    // when the folder cannot be examined or the lock is held elsewhere, in this
    // process or another.
    bool TryAcquire(std::u16string_view folderPath);
    void Release();
    bool IsHeld() const { return FMutex != nullptr; }

    // The mutex name for a folder, empty when the folder cannot be examined.
    static std::u16string MutexNameFor(std::u16string_view folderPath);

private:
    void *FMutex = nullptr;
};

// Writes every byte to the file of the handle; false, with the system's
// reason, when that fails.
bool WriteAllBytes(void *handle, std::string_view bytes, std::u16string &reason);

// The security attributes of what the program makes: an access control list
// that lets the running user alone in, protected from what the folder would
// pass on. Null where the system cannot build one (the object then has the
// rights its folder passes on).
void *OwnerOnlyAttributes();
// True when the object of the handle (opened with READ_CONTROL) belongs to the
// running user.
bool OwnedByCurrentUser(void *handle);

} // namespace Win32
