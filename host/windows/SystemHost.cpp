// The host operations without a user interface, on Windows (see SystemHost.h):
// the server's named mutex, the shell folders and the registry.
#include "host/SystemHost.h"

#include "host/windows/Internal.h"
#include "text/Error.h"

#include <cstring>
#include <vector>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

// Each TSystemHost method picks constants and hands the work to a function in Win32, which makes
// the system calls and reports failure through its return value instead of throwing. The results
// then become a path, a default or an EError. Nothing is kept between calls, and the handles and
// item lists obtained on the way are released before the function that opened them returns. The
// assertions tie the constants of Win32 to those of the Windows headers, so a mismatch stops the
// build.
static_assert(Win32::RegAccessAll == KEY_ALL_ACCESS);
static_assert(Win32::RegAccessRead64 == (KEY_READ | KEY_WOW64_64KEY));
static_assert(Win32::CsidlPersonal == CSIDL_PERSONAL && Win32::CsidlAppData == CSIDL_APPDATA
              && Win32::CsidlCommonDocuments == CSIDL_COMMON_DOCUMENTS);

namespace Win32 {
namespace {
// --- Registry ----------------------------------------------------------------------

class TRegKey
{
public:
    TRegKey() = default;
    ~TRegKey()
    {
        if (FKey)
            RegCloseKey(FKey);
    }
    // A copy would close the same key a second time.
    TRegKey(const TRegKey &) = delete;
    TRegKey &operator=(const TRegKey &) = delete;
    // RegOpenKeyExW stores the opened key through this pointer. Use it while the object holds no
    // key, since an earlier one would be overwritten without being closed.
    HKEY *Receive() { return &FKey; }
    HKEY Get() const { return FKey; }

private:
    HKEY FKey = nullptr;
};

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }
} // namespace

bool MutexExists(std::u16string_view name)
{
    std::wstring wide;
    if (!ToWide(name, wide))
        return false;
    const HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, wide.c_str());
    if (mutex == nullptr)
        return false;
    // An open handle keeps a mutex in existence, so holding on to this one would let later checks
    // find it after its creator has gone.
    CloseHandle(mutex);
    return true;
}

// The shell allocates the item list and the caller must free it, whether or not it converts to a
// path. An empty result means that the folder has no path to offer.
std::u16string SpecialFolderPath(int csidl)
{
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr)
        return {};
    wchar_t path[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
    return found ? FromWide(path) : std::u16string();
}

TRegRead ReadRegistryText(TRegRoot root, unsigned access, std::u16string_view key, std::u16string_view valueName)
{
    TRegRead result;
    std::wstring keyName, name;
    if (!ToWide(key, keyName) || !ToWide(valueName, name))
        return result;
    TRegKey opened;
    const HKEY rootKey = root == TRegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (RegOpenKeyExW(rootKey, keyName.c_str(), 0, static_cast<REGSAM>(access), opened.Receive()) != ERROR_SUCCESS)
        return result;

    DWORD type = REG_NONE, size = 0;
    // Without a buffer this call yields just the type and the size. A value that does not exist
    // fails here, which skips the loop and leaves the result as it began.
    LSTATUS status = RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    // The value may change between asking for its size and reading it; a few rounds
    // settle that.
    for (int round = 0; status == ERROR_SUCCESS && size > 0 && IsTextType(type); ++round) {
        if (round == 8)
            return result;
        // Room for a closing NUL that the stored data may lack.
        data.assign(size + sizeof(wchar_t), 0);
        DWORD read = static_cast<DWORD>(data.size());
        status = RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, data.data(), &read);
        // The value has outgrown the buffer, and read now holds the size it needs. With 10 bytes
        // expected, 12 are offered; if the value has become 20, the next round offers 22. Status
        // must be reset or the loop would end.
        if (status == ERROR_MORE_DATA) {
            size = read;
            status = ERROR_SUCCESS;
            continue;
        }
        size = std::min<DWORD>(read, static_cast<DWORD>(data.size()));
        break;
    }
    if (status != ERROR_SUCCESS)
        return result;
    // Tested before the type, so an empty value of any type counts as empty text, not as a wrong
    // type.
    if (size == 0) {
        result.Status = TRegStatus::Text;
        return result;
    }
    if (!IsTextType(type)) {
        result.Status = TRegStatus::WrongType;
        return result;
    }
    // Whole UTF-16 units are taken and an odd last byte is dropped: 7 bytes give 3 units.
    std::u16string text(size / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    // Stored text usually includes its closing NUL: "D:\" takes 8 bytes, or 4 units, and is cut to
    // 3 here. Without a NUL the full length stays.
    const std::size_t end = text.find(u'\0');
    if (end != std::u16string::npos)
        text.resize(end);
    result.Status = TRegStatus::Text;
    result.Text = std::move(text);
    return result;
}
} // namespace Win32

bool TSystemHost::IsVersion7Running() { return Win32::MutexExists(Win32::Version7MutexName); }

std::u16string TSystemHost::GetSpecialFolderPath(TSpecialFolder folder)
{
    switch (folder) {
    case TSpecialFolder::Personal:
        return Win32::SpecialFolderPath(Win32::CsidlPersonal);
    case TSpecialFolder::AppData:
        return Win32::SpecialFolderPath(Win32::CsidlAppData);
    case TSpecialFolder::CommonDocuments:
        return Win32::SpecialFolderPath(Win32::CsidlCommonDocuments);
    }
    return {};
}

std::u16string TSystemHost::ReadSettingText(TSettingRoot root, std::u16string_view key, std::u16string_view valueName,
                                            std::u16string_view defaultValue)
{
    // The operator's own settings are opened with every right (a key that does
    // not grant them counts as missing); the machine's for reading, in the 64-bit
    // view also from a 32-bit program.
    const bool user = root == TSettingRoot::CurrentUser;
    const Win32::TRegRead read =
        Win32::ReadRegistryText(user ? Win32::TRegRoot::CurrentUser : Win32::TRegRoot::LocalMachine,
                                      user ? Win32::RegAccessAll : Win32::RegAccessRead64, key, valueName);
    // An empty stored text is returned as it is; the default stands in just for a missing value.
    switch (read.Status) {
    case Win32::TRegStatus::Missing:
        return std::u16string(defaultValue);
    case Win32::TRegStatus::Text:
        return read.Text;
    case Win32::TRegStatus::WrongType:
        break;
    }
    throw EError(u"Invalid data type for '" + std::u16string(valueName) + u"'");
}

// The key and mutex names are written out in this text, so changing Version7MutexName does not
// change what the help says.
std::u16string SystemHelpText()
{
    return u"Default folders (Windows):\n"
           u"  Version 6: DataFolder under HKEY_CURRENT_USER\\Software\\Dravenholt\\Velmora 6;\n"
           u"             else <application data>\\Velmora 6\\ (the shell's roaming AppData).\n"
           u"  Version 7: DataFolder under HKEY_LOCAL_MACHINE\\Software\\Dravenholt\\Velmora 7;\n"
           u"             else <common documents>\\Dravenholt\\Velmora 7\\ (the shell's Public\n"
           u"             Documents).\n"
           u"  The version 7 server runs while its mutex \"Dravenholt - Velmora 7\" exists.\n"
           u"\n"
           u"Examples:\n"
           u"  Import everything, answering Yes, and keep the report:\n"
           u"    velmora7-import-cli -s \"D:\\Velmora 6\" -d \"D:\\Velmora 7\" -y --report run.json\n"
           u"  See what importing the player notes and ring games would do:\n"
           u"    velmora7-import-cli --dry-run --only notes,ring\n"
           u"  \"velmora7-import-cli /?\" shows this help, as --help does.\n";
}
