// The Windows platform functions against the real Win32 API (under Wine on the
// build machine): registry values of every kind, named mutexes, shell folders,
// folders and files with non-ASCII and long paths, and the destination-folder lock
// within one process and across two.
#define DOCTEST_CONFIG_IMPLEMENT
#include "WinTestSupport.h"

#include "host/Path.h"
#include "host/windows/Internal.h"

#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <optional>
#include <vector>

using namespace Win32;
using namespace WinTest;

namespace {

// A registry key of the test's own under HKEY_CURRENT_USER, removed with its
// subkeys at the end.
class TTestKey
{
public:
    // The process id in the path keeps two runs at the same time apart. RegCreateKeyExW creates
    // the missing parent levels too, and a refusal ends the test at once, since nothing can be
    // checked without the key.
    TTestKey()
        : FPath(u"Software\\Dravenholt\\Velmora 7 Import tests\\" + Utf16(std::to_wstring(GetCurrentProcessId())))
    {
        REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, Wide(FPath).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &FKey,
                                nullptr)
                == ERROR_SUCCESS);
    }
    ~TTestKey()
    {
        // The handle is closed first; the tree is then deleted by path, which takes the values and
        // subkeys added by the tests with it.
        RegCloseKey(FKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide(FPath).c_str());
    }
    // A copy would close the same handle a second time and delete the key while the other object
    // still uses it.
    TTestKey(const TTestKey &) = delete;
    TTestKey &operator=(const TTestKey &) = delete;

    const std::u16string &Path() const { return FPath; }
    HKEY Handle() const { return FKey; }

    // The size is in bytes, not characters. Type and data go to the registry without being matched
    // to each other, so a test can store text of 13 bytes or a DWORD with no data at all.
    void Set(std::u16string_view name, DWORD type, const void *data, std::size_t size) const
    {
        REQUIRE(RegSetValueExW(FKey, Wide(name).c_str(), 0, type, static_cast<const BYTE *>(data),
                               static_cast<DWORD>(size))
                == ERROR_SUCCESS);
    }

private:
    std::u16string FPath;
    HKEY FKey = nullptr;
};

// One stored value and what reading it must give. Text is empty in the cases that expect a status
// other than Text.
struct TValueCase
{
    const char *Label;
    std::u16string Name;
    DWORD Type;
    std::vector<BYTE> Data;
    TRegStatus Status;
    std::u16string Text;
};

// The raw bytes of a text without a closing NUL. The extra bytes keep the fill value 0x41 because
// the copy covers the text alone: six characters and one extra byte give 13 bytes, the last of
// them 0x41.
std::vector<BYTE> Bytes(std::u16string_view text, std::size_t extraBytes = 0)
{
    std::vector<BYTE> data(text.size() * sizeof(char16_t) + extraBytes, 0x41);
    std::memcpy(data.data(), text.data(), text.size() * sizeof(char16_t));
    return data;
}

// The text up to the first NUL: text units with the closing NUL.
std::vector<BYTE> Stored(std::u16string_view text) { return Bytes(std::u16string(text) + u'\0'); }

std::wstring SelfPath()
{
    // The buffer is larger than the longest path Win32 can return. The call answers the length
    // without the NUL, so the resize cuts the string to the path itself, or to nothing when the
    // call fails.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// This program started again in the role of a process that takes the lock on a
// folder and keeps it until told to release it (see HoldFolderLock).
class TLockHolderProcess
{
public:
    // Both events exist before the process is started, because the other side opens them by name
    // and gives up when they are not there.
    explicit TLockHolderProcess(std::u16string_view folder)
    {
        // The process id and a counter make the names unique per holder: in a process with id 1234
        // the second holder gets a tag ending in "1234-2". A reused name could find an event that
        // is already set.
        const std::u16string tag = u"Velmora7ImportTest-" + Utf16(std::to_wstring(GetCurrentProcessId())) + u"-"
                                   + Utf16(std::to_wstring(++FCount));
        const std::u16string readyName = tag + u"-ready", releaseName = tag + u"-release";
        // Both events are manual-reset and start unset, so once set they stay set. Waiting for one
        // uses nothing up, and it does not matter whether the wait or the signal comes first.
        FReady = CreateEventW(nullptr, TRUE, FALSE, Wide(readyName).c_str());
        FRelease = CreateEventW(nullptr, TRUE, FALSE, Wide(releaseName).c_str());
        REQUIRE(FReady != nullptr);
        REQUIRE(FRelease != nullptr);
        // The order of the arguments is a contract with main, which expects the switch, the
        // folder, the ready name and the release name. Quoting keeps a folder name with spaces in
        // one argument.
        std::wstring commandLine = QuotedArgument(Utf16(SelfPath())) + L" --hold-folder-lock " + QuotedArgument(folder) + L" "
                                   + QuotedArgument(readyName) + L" " + QuotedArgument(releaseName);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into the command line, hence the modifiable string. No handles
        // are inherited, which is why the events are passed by name.
        REQUIRE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
        // The process handle is kept: its signalled state tells that the process has ended, and
        // the exit code is read through it.
        CloseHandle(process.hThread);
        FProcess = process.hProcess;
    }
    ~TLockHolderProcess()
    {
        // This runs after Release and Kill as well. Setting the event again changes nothing then,
        // and the wait returns at once for a process that has ended. One that does not end within
        // 30 seconds is terminated, so that it cannot keep the folder locked for later tests.
        SetEvent(FRelease);
        if (WaitForSingleObject(FProcess, 30000) != WAIT_OBJECT_0)
            TerminateProcess(FProcess, 99);
        CloseHandle(FProcess);
        CloseHandle(FReady);
        CloseHandle(FRelease);
    }
    TLockHolderProcess(const TLockHolderProcess &) = delete;
    TLockHolderProcess &operator=(const TLockHolderProcess &) = delete;

    // True once the other process holds the lock; false when it could not take it.
    bool WaitUntilHeld() const
    {
        // The order matters: of several signalled objects the wait reports the one with the lowest
        // index, so a set ready event wins even if the process has ended meanwhile. A process that
        // was refused the lock ends without setting the event, which gives index 1 and so false. A
        // timeout gives false too.
        const HANDLE either[] = {FReady, FProcess};
        return WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
    }
    // The exit code once the process has ended after releasing the lock.
    DWORD Release() const { return Finish(false); }
    // The process ends without releasing the lock itself.
    void Kill() const { Finish(true); }

private:
    // Both ways wait for the process to end before the exit code is read, since a running process
    // has none yet. TerminateProcess returns before the process is gone, so without the wait a
    // caller could try the folder's lock too early. For a process that ended by itself, setting
    // the event has no effect and its own code comes back.
    DWORD Finish(bool kill) const
    {
        if (kill)
            TerminateProcess(FProcess, 98);
        else
            SetEvent(FRelease);
        REQUIRE(WaitForSingleObject(FProcess, 30000) == WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(FProcess, &code);
        return code;
    }

    // Shared by all holders of this process, so each gets a number of its own. It is increased
    // without any synchronization, so holders must be created on one thread.
    static inline unsigned FCount = 0;
    HANDLE FProcess = nullptr;
    HANDLE FReady = nullptr;
    HANDLE FRelease = nullptr;
};

// The other process's side: 0 when the lock was taken and released on request,
// 2 when it could not be taken, 3 when no release came.
int HoldFolderLock(const std::u16string &folder, const std::u16string &readyName, const std::u16string &releaseName)
{
    // Each event is opened with just the right needed here: setting the one, waiting for the
    // other. OpenEventW creates nothing, so a wrong name shows up as null and ends in exit code 4.
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, Wide(readyName).c_str());
    const HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, Wide(releaseName).c_str());
    if (ready == nullptr || release == nullptr)
        return 4;
    TFolderLock lock;
    // Returning before the ready event is set is what lets the starting process see the refusal:
    // it finds the process ended and the event unset.
    if (!lock.TryAcquire(folder))
        return 2;
    // Set after the lock is taken and not before, since the other process tries the folder as soon
    // as it sees this event.
    SetEvent(ready);
    // The time limit ends this process by itself if the one that started it is gone. It is longer
    // than the 30 seconds the other side waits, so the holder does not give up first.
    return WaitForSingleObject(release, 60000) == WAIT_OBJECT_0 ? 0 : 3;
}

// Every name under a folder of any length, as the file system holds it, a path
// from the folder each ("a, a\b"), in the order the system lists them.
std::string TreeOf(const std::u16string &folder, const std::u16string &prefix = u"")
{
    // Builds the list depth first: each name is followed by all that lies below it. For a folder k
    // holding l, which holds m, the call for k gets "k\l, k\l\m" from the level below and the
    // whole becomes "k, k\l, k\l\m".
    std::string tree;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((Verbatim(folder) + L"\\*").c_str(), &entry);
    // A folder that is missing or cannot be listed gives the same empty text as an empty one.
    if (search == INVALID_HANDLE_VALUE)
        return tree;
    do {
        const std::u16string name = Utf16(entry.cFileName);
        // Without skipping these two entries the recursion would enter the same folder again and
        // again.
        if (name == u"." || name == u"..")
            continue;
        tree += (tree.empty() ? "" : ", ") + Utf8(prefix + name);
        // Files go through the recursion too. A search below a file finds nothing and returns
        // empty text, so the entry's attributes need no check.
        if (const std::string below = TreeOf(folder + u"\\" + name, prefix + name + u"\\"); !below.empty())
            tree += ", " + below;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return tree;
}

} // namespace

TEST_CASE("a registry value is read as text, as missing or as of the wrong type")
{
    const TTestKey key;
    // With its closing NUL this takes 10002 bytes, so it also covers a reader that starts with a
    // small buffer and has to ask again.
    const std::u16string longText(5000, u'x');
    // A value without data reads as empty text whatever its type, so WrongType needs at least one
    // byte of data. Half a character at the end is dropped: 13 bytes give six characters, one byte
    // gives none. Texts with an embedded NUL are built with an explicit length, as the literal
    // would otherwise end there: 4 + 1 + 4 characters make the 9.
    const std::vector<TValueCase> cases = {
        {"text with its closing NUL", u"Sz", REG_SZ, Stored(u"C:\\Velmora\\Daten"), TRegStatus::Text,
         u"C:\\Velmora\\Daten"},
        {"text without a closing NUL", u"SzOpen", REG_SZ, Bytes(u"C:\\Open"), TRegStatus::Text, u"C:\\Open"},
        {"text of an odd number of bytes", u"SzOdd", REG_SZ, Bytes(u"C:\\Odd", 1), TRegStatus::Text, u"C:\\Odd"},
        {"a single byte of text", u"SzOneByte", REG_SZ, {0x41}, TRegStatus::Text, u""},
        {"text ends at an embedded NUL", u"SzNul", REG_SZ, Stored(std::u16string(u"C:\\A\0C:\\B", 9)),
         TRegStatus::Text, u"C:\\A"},
        {"non-ASCII text", u"SzWide", REG_SZ, Stored(u"D:\\Daten-ü-日本"), TRegStatus::Text, u"D:\\Daten-ü-日本"},
        {"long text", u"SzLong", REG_SZ, Stored(longText), TRegStatus::Text, longText},
        {"expandable text kept unexpanded", u"ExpandSz", REG_EXPAND_SZ, Stored(u"%PATH%\\Velmora"), TRegStatus::Text,
         u"%PATH%\\Velmora"},
        {"the key's default value", u"", REG_SZ, Stored(u"default"), TRegStatus::Text, u"default"},
        {"empty text", u"SzEmpty", REG_SZ, {}, TRegStatus::Text, u""},
        {"text of just a NUL", u"SzJustNul", REG_SZ, Stored(u""), TRegStatus::Text, u""},
        {"a DWORD without data", u"DwordEmpty", REG_DWORD, {}, TRegStatus::Text, u""},
        {"binary without data", u"BinaryEmpty", REG_BINARY, {}, TRegStatus::Text, u""},
        {"a DWORD", u"Dword", REG_DWORD, {1, 0, 0, 0}, TRegStatus::WrongType, u""},
        {"a QWORD", u"Qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, TRegStatus::WrongType, u""},
        {"binary data", u"Binary", REG_BINARY, Bytes(u"C:\\"), TRegStatus::WrongType, u""},
        {"a list of texts", u"MultiSz", REG_MULTI_SZ, Stored(std::u16string(u"C:\\A\0C:\\B\0", 10)),
         TRegStatus::WrongType, u""},
    };
    // Everything is written before the first read, so each access mask below sees the same values.
    for (const TValueCase &value : cases)
        key.Set(value.Name, value.Type, value.Data.data(), value.Data.size());

    // The result must not depend on which of these rights the key is opened with. KEY_QUERY_VALUE
    // alone is the least that allows reading a value.
    for (const unsigned access : {RegAccessAll, RegAccessRead64, unsigned(KEY_QUERY_VALUE)}) {
        CAPTURE(access);
        for (const TValueCase &value : cases) {
            CAPTURE(value.Label);
            const TRegRead read = ReadRegistryText(TRegRoot::CurrentUser, access, key.Path(), value.Name);
            CHECK(read.Status == value.Status);
            CHECK(read.Text == value.Text);
        }
        // Three kinds of absence share one status: no such value, no such key, and the test's path
        // under the other root, where this test creates nothing.
        CHECK(ReadRegistryText(TRegRoot::CurrentUser, access, key.Path(), u"NoSuchValue").Status == TRegStatus::Missing);
        CHECK(ReadRegistryText(TRegRoot::CurrentUser, access, key.Path() + u"\\NoSuchKey", u"Sz").Status
              == TRegStatus::Missing);
        CHECK(ReadRegistryText(TRegRoot::LocalMachine, access, key.Path(), u"Sz").Status == TRegStatus::Missing);
    }
}

TEST_CASE("a registry key that refuses the access asked for counts as missing")
{
    const TTestKey key;
    // Everyone may read the subkey and delete it (so the test can remove it), nothing else.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The "P" protects the list from entries inherited from the parent key, which could otherwise
    // grant more than the single entry for everyone does. The mask is KEY_READ (0x20019) plus
    // DELETE (0x10000).
    REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;0x00030019;;;WD)", SDDL_REVISION_1,
                                                                  &descriptor, nullptr));
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    HKEY readOnly = nullptr;
    // The creator of a key gets a handle with the rights it asks for, even if the new key's access
    // list would refuse them to a later open. That is how the value can still be written below.
    const LSTATUS created = RegCreateKeyExW(key.Handle(), L"ReadOnly", 0, nullptr, 0, KEY_SET_VALUE, &security,
                                            &readOnly, nullptr);
    // Freed before the result is checked, so a failed requirement does not leave the memory
    // behind. The conversion function allocates it for LocalFree.
    LocalFree(descriptor);
    REQUIRE(created == ERROR_SUCCESS);
    const std::u16string text = u"C:\\Velmora";
    // The size counts bytes and includes the closing NUL: ten characters make (10 + 1) * 2 = 22.
    REQUIRE(RegSetValueExW(readOnly, L"DataFolder", 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)))
            == ERROR_SUCCESS);
    RegCloseKey(readOnly);
    const std::u16string path = key.Path() + u"\\ReadOnly";

    // The same value is read with sufficient rights first. This shows that it is there, so the
    // later Missing can come from the refused access alone.
    const TRegRead read = ReadRegistryText(TRegRoot::CurrentUser, RegAccessRead64, path, u"DataFolder");
    CHECK(read.Status == TRegStatus::Text);
    CHECK(read.Text == text);

    HKEY probe = nullptr;
    // Asks Win32 directly whether the access list is enforced at all. Where it is not, the last
    // check would fail for a reason that has nothing to do with ReadRegistryText.
    const LSTATUS fullAccess = RegOpenKeyExW(HKEY_CURRENT_USER, Wide(path).c_str(), 0, KEY_ALL_ACCESS, &probe);
    if (fullAccess == ERROR_SUCCESS) {
        RegCloseKey(probe);
        // Wine neither keeps the security given to a new key nor checks any access
        // asked for on a key.
        MESSAGE("SKIPPED: this system grants KEY_ALL_ACCESS on a key whose access list allows reading only, "
                "so a key that refuses the access cannot be made here");
        return;
    }
    CHECK(fullAccess == ERROR_ACCESS_DENIED);
    // The value exists and was read above, but opening the key with full access is refused, and
    // the caller must see that as no value.
    CHECK(ReadRegistryText(TRegRoot::CurrentUser, RegAccessAll, path, u"DataFolder").Status == TRegStatus::Missing);
}

TEST_CASE("the product's registry keys are read with the product's access rights")
{
    // Root and RootKey name the same root twice: once for the function under test, once for the
    // direct Win32 calls that prepare and clean up the key.
    struct TProductKey
    {
        TRegRoot Root;
        HKEY RootKey;
        unsigned Access;
        std::u16string_view Path;
    };
    for (const TProductKey &product :
         {TProductKey{TRegRoot::CurrentUser, HKEY_CURRENT_USER, RegAccessAll, Version6SettingsKey},
          TProductKey{TRegRoot::LocalMachine, HKEY_LOCAL_MACHINE, RegAccessRead64, Version7SettingsKey}}) {
        CAPTURE(Utf8(product.Path));
        // Any status other than Missing, a wrong type included, means that the machine has a value
        // of its own, which the steps below would overwrite and then delete.
        if (ReadRegistryText(product.Root, KEY_QUERY_VALUE, product.Path, DataFolderValueName).Status
            != TRegStatus::Missing) {
            MESSAGE("SKIPPED: the value exists on this machine and is left alone: " << Utf8(product.Path));
            continue;
        }
        // Creates what is missing of the key, removing afterwards only what it created.
        std::vector<std::wstring> created;
        HKEY key = nullptr;
        std::wstring path;
        bool ok = true;
        // Each round handles one more level of the path. For "A\B" the first round ends at 1 and
        // creates "A", the second starts at 2, finds no further backslash and ends at the full
        // size 3; start then becomes 4 and the loop stops.
        for (std::size_t start = 0; ok && start <= product.Path.size();) {
            // Without a further backslash find answers npos, the largest value, so the minimum
            // picks the end of the path.
            const std::size_t end = std::min(product.Path.find(u'\\', start), product.Path.size());
            path = Wide(product.Path.substr(0, end));
            DWORD disposition = 0;
            HKEY level = nullptr;
            // The levels are created one by one because the disposition describes the last level
            // of a call alone; a single call for the full path would hide which parents are new.
            // The 64-bit view is named here and again when deleting, so both reach the same keys
            // in a 32-bit build too.
            ok = RegCreateKeyExW(product.RootKey, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                 nullptr, &level, &disposition)
                 == ERROR_SUCCESS;
            // Parents are recorded before their children, an order the cleanup relies on.
            if (ok && disposition == REG_CREATED_NEW_KEY)
                created.push_back(path);
            // The handle of the full path is kept for writing the value; those of the levels above
            // are closed at once.
            if (ok && end == product.Path.size())
                key = level;
            else if (ok)
                RegCloseKey(level);
            start = end + 1;
        }
        // Writing under HKEY_LOCAL_MACHINE usually needs elevated rights, so a refusal skips this
        // key instead of failing the test.
        if (!ok) {
            MESSAGE("SKIPPED: this user may not create " << Utf8(product.Path));
            continue;
        }
        const std::u16string folder = u"C:\\ProgramData\\Velmora 7";
        // A failure here is recorded without leaving the test, so that the cleanup below still
        // runs.
        CHECK(RegSetValueExW(key, Wide(DataFolderValueName).c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE *>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t)))
              == ERROR_SUCCESS);
        const TRegRead read = ReadRegistryText(product.Root, product.Access, product.Path, DataFolderValueName);
        CHECK(read.Status == TRegStatus::Text);
        CHECK(read.Text == folder);
        // The value is deleted on its own because the key may have existed before, in which case
        // it is not among the created ones and stays.
        RegDeleteValueW(key, Wide(DataFolderValueName).c_str());
        RegCloseKey(key);
        // The deepest level goes first, as RegDeleteKeyExW refuses a key that still has subkeys.
        for (auto level = created.rbegin(); level != created.rend(); ++level)
            RegDeleteKeyExW(product.RootKey, level->c_str(), KEY_WOW64_64KEY, 0);
        // Confirms that the cleanup worked and the machine is left without the value, as it was
        // found.
        CHECK(ReadRegistryText(product.Root, product.Access, product.Path, DataFolderValueName).Status
              == TRegStatus::Missing);
    }
}

TEST_CASE("a named mutex is seen while it exists and never created by looking")
{
    const std::u16string name = u"Velmora7ImportTest-Mutex-" + Utf16(std::to_wstring(GetCurrentProcessId()));
    CHECK_FALSE(MutexExists(name));
    // Looking did not create it.
    SetLastError(ERROR_SUCCESS);
    // CreateMutexW also succeeds for a name that exists and then returns a handle to the existing
    // mutex. Just the last error tells the two apart, hence the reset before the call.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, Wide(name).c_str());
    REQUIRE(mutex != nullptr);
    CHECK(GetLastError() != ERROR_ALREADY_EXISTS);
    CHECK(MutexExists(name));
    // A named mutex disappears with its last handle. The check that follows would therefore also
    // fail if MutexExists had kept a handle open.
    CloseHandle(mutex);
    CHECK_FALSE(MutexExists(name));

    // Another kind of object of that name is no mutex.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, Wide(name).c_str());
    // Events and mutexes share one set of names, so this creation needs the mutex of the same name
    // to be gone.
    REQUIRE(event != nullptr);
    CHECK_FALSE(MutexExists(name));
    CloseHandle(event);

    CHECK_FALSE(MutexExists(u""));
    // Nine characters: seven letters, the NUL and an "x". Such a name must be refused as a whole
    // and not be cut at the NUL.
    CHECK_FALSE(MutexExists(std::u16string(u"Velmora\0x", 9)));
}

TEST_CASE("the shell's folders have file-system paths")
{
    for (const int csidl : {CsidlPersonal, CsidlAppData, CsidlCommonDocuments}) {
        CAPTURE(csidl);
        const std::u16string path = SpecialFolderPath(csidl);
        CHECK_FALSE(path.empty());
        CHECK(FolderExists(path));
    }
    // Guards against an answer that ignores the folder asked for.
    CHECK(SpecialFolderPath(CsidlPersonal) != SpecialFolderPath(CsidlAppData));
    // "This PC" is a folder of the shell only; 0x7F is no folder at all.
    CHECK(SpecialFolderPath(CSIDL_DRIVES).empty());
    CHECK(SpecialFolderPath(0x7F).empty());
}

TEST_CASE("a path is made absolute and, when long, verbatim")
{
    // Win32 takes a folder path of up to MAX_PATH - 13 characters in the plain form.
    const std::u16string longest = u"C:\\" + std::u16string(MAX_PATH - 13 - 3, u'a');
    const std::u16string tooLong = longest + u'a';
    const std::u16string unc = u"\\\\server\\share\\" + std::u16string(300, u'b');
    struct TCase
    {
        std::u16string Path, Expected;
    };
    // Dots are resolved before the length is judged and the prefix added, because Windows no
    // longer resolves them in the verbatim form: the path ending in "\x\.." comes out at 248
    // characters. A path that is verbatim already is left as it is, dots included. The spelling of
    // the drive letter and a closing backslash are kept. No path, or one with a NUL inside, gives
    // an empty result.
    for (const TCase &c : std::vector<TCase>{
             {u"C:/Velmora/./Daten/../Data/", u"C:\\Velmora\\Data\\"},
             {u"c:\\Daten-ü-日本\\x\\..", u"c:\\Daten-ü-日本"},
             {u"\\\\server\\share\\a\\..\\b", u"\\\\server\\share\\b"},
             {longest, longest},
             {tooLong, u"\\\\?\\" + tooLong},
             {tooLong + u"\\x\\..", u"\\\\?\\" + tooLong},
             {unc, u"\\\\?\\UNC\\server\\share\\" + std::u16string(300, u'b')},
             {u"\\\\?\\C:\\kept\\.\\as\\..\\is", u"\\\\?\\C:\\kept\\.\\as\\..\\is"},
             {u"", u""},
             {std::u16string(u"C:\\a\0b", 6), u""},
         }) {
        CAPTURE(c.Path);
        CHECK(Win32Path(c.Path) == c.Expected);
    }

    const TScratchFolder scratch(u"relative");
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The current folder belongs to the whole process, so it is put back afterwards for the tests
    // that follow. Windows also refuses to remove a folder that is the current one of a process.
    REQUIRE(SetCurrentDirectoryW(Wide(scratch.Path()).c_str()));
    CHECK(Win32Path(u"Sub\\Folder") == scratch / u"Sub\\Folder");
    SetCurrentDirectoryW(previous);
}

TEST_CASE("a data folder text names the folder Windows resolves each of its names to")
{
    // Win32 takes trailing dots and spaces off the last name of a path only; the
    // run takes them off every name, after FolderOfText.
    struct TCase
    {
        std::u16string Text, Folder;
    };
    // Dots and spaces go from the end of each name, while those at its start or inside stay:
    // "da.ta. ." becomes "da.ta", " leading" is kept. A name made of dots and spaces shrinks to
    // ".", not to nothing. A closing backslash is dropped, even from "C:\", whereas forward
    // slashes are kept, the closing one included.
    for (const TCase &c : std::vector<TCase>{
             {u"C:\\data\\v7..", u"C:\\data\\v7"},
             {u"C:\\data\\v7. .", u"C:\\data\\v7"},
             {u"C:\\data\\v7..\\", u"C:\\data\\v7"},
             {u" C:\\data\\v7 \\ ", u"C:\\data\\v7"},
             {u"C:\\da.ta. .\\v7.\\x..y\\z", u"C:\\da.ta\\v7\\x..y\\z"},
             {u"C:/data../v7/", u"C:/data/v7/"},
             {u"C:\\ leading\\v7", u"C:\\ leading\\v7"},
             // "." and ".." are the system's to resolve; a name of dots alone names
             // the folder it is in.
             {u"C:\\data\\..\\.\\v7", u"C:\\data\\..\\.\\v7"},
             {u"C:\\data\\... \\v7", u"C:\\data\\.\\v7"},
             // The root is kept: a drive, a share, the device forms.
             {u"C:\\", u"C:"},
             {u"C:v7..", u"C:v7"},
             {u"v7..\\x.", u"v7\\x"},
             {u"\\\\server\\share\\x.", u"\\\\server\\share\\x"},
             {u"\\\\?\\C:\\data..\\v7..", u"\\\\?\\C:\\data\\v7"},
             {u"\\\\?\\UNC\\server\\share\\x. .", u"\\\\?\\UNC\\server\\share\\x"},
             {u"\\\\.\\C:\\v7.", u"\\\\.\\C:\\v7"},
         }) {
        CAPTURE(c.Text);
        CHECK(ResolvedFolder(FolderOfText(c.Text)) == c.Folder);
    }
}

TEST_CASE("folders and files are told apart, and absence from what cannot be examined")
{
    const TScratchFolder scratch(u"exists");
    // Made with the Win32 call itself, so this test does not depend on CreateFolderPath.
    REQUIRE(CreateDirectoryW(Wide(scratch / u"Folder").c_str(), nullptr));
    REQUIRE(WriteTextFile(scratch / u"file.txt", "x"));

    struct TCase
    {
        std::u16string Path;
        bool Folder, File;
    };
    // The two answers are no opposites: for a missing path, a path below a file or an invalid name
    // both are false. In the last case the eight characters are "Folder", a NUL and "x"; cut at
    // the NUL it would name the folder that exists, so false shows that it is refused as a whole.
    const std::vector<TCase> cases = {
        {scratch / u"Folder", true, false},
        {scratch / u"Folder\\", true, false},
        {scratch / u"Folder\\..\\Folder\\.", true, false},
        {scratch / u"FOLDER", true, false},
        {scratch / u"file.txt", false, true},
        {scratch / u"missing", false, false},
        {scratch / u"missing\\deeper", false, false},
        {scratch / u"file.txt\\below", false, false},
        {scratch / u"in<valid>", false, false},
        {u"", false, false},
        {scratch / std::u16string(u"Folder\0x", 8), false, false},
    };
    for (const TCase &c : cases) {
        CAPTURE(c.Path);
        CHECK(FolderExists(c.Path) == c.Folder);
        CHECK(FileExists(c.Path) == c.File);
    }

    std::u16string slashed = scratch / u"Folder";
    // The separators of the scratch folder's own path change too, so the check covers a path
    // without any backslash.
    std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
    CHECK(FolderExists(slashed));

    // Relative paths start at the current folder.
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    REQUIRE(SetCurrentDirectoryW(Wide(scratch.Path()).c_str()));
    CHECK(FolderExists(u"Folder"));
    CHECK(FileExists(u".\\file.txt"));
    CHECK_FALSE(FolderExists(u"missing"));
    SetCurrentDirectoryW(previous);
}

TEST_CASE("links are followed, and a broken link names nothing")
{
    const TScratchFolder scratch(u"links");
    REQUIRE(CreateDirectoryW(Wide(scratch / u"Target").c_str(), nullptr));
    REQUIRE(WriteTextFile(scratch / u"target.txt", "x"));
    const DWORD unprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const BOOL linked = CreateSymbolicLinkW(Wide(scratch / u"FolderLink").c_str(), Wide(scratch / u"Target").c_str(),
                                            SYMBOLIC_LINK_FLAG_DIRECTORY | unprivileged);
    // Success alone does not prove that there is a link, so the link's attributes are asked for as
    // well.
    if (!linked || GetFileAttributesW(Wide(scratch / u"FolderLink").c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Wine 8 answers success and creates nothing; Windows refuses without the
        // privilege or developer mode.
        MESSAGE("SKIPPED: this system creates no symbolic links (CreateSymbolicLinkW answered "
                << linked << ", error " << GetLastError() << ")");
        return;
    }
    REQUIRE(CreateSymbolicLinkW(Wide(scratch / u"FileLink").c_str(), Wide(scratch / u"target.txt").c_str(),
                                unprivileged));
    // The target is never created. Windows cannot tell the kind of a missing target, so the flag
    // has to say that this is a link to a folder.
    REQUIRE(CreateSymbolicLinkW(Wide(scratch / u"BrokenLink").c_str(), Wide(scratch / u"Gone").c_str(),
                                SYMBOLIC_LINK_FLAG_DIRECTORY | unprivileged));

    CHECK(FolderExists(scratch / u"FolderLink"));
    CHECK_FALSE(FileExists(scratch / u"FolderLink"));
    // The link and its target count as one folder, although their paths differ.
    CHECK(SameFolder(scratch / u"FolderLink", scratch / u"Target"));
    CHECK(FileExists(scratch / u"FileLink"));
    CHECK_FALSE(FolderExists(scratch / u"FileLink"));
    CHECK_FALSE(FolderExists(scratch / u"BrokenLink"));
    CHECK_FALSE(FileExists(scratch / u"BrokenLink"));
}

TEST_CASE("a folder path is created level by level")
{
    // doctest runs the test case anew for each subcase, so each one starts with its own scratch
    // folder.
    const TScratchFolder scratch(u"create");
    SUBCASE("every missing level, in any spelling")
    {
        // Each path is created twice, as a folder that exists already counts as success. The last
        // one builds on the first: three of its levels are there, and the doubled separator adds
        // no level.
        for (const std::u16string &path :
             {scratch / u"a\\b\\c", scratch / u"d/e/f/", scratch / u"g\\..\\h\\.\\i", scratch / u"a\\b\\c\\\\j"}) {
            CAPTURE(path);
            CHECK(CreateFolderPath(path));
            CHECK(FolderExists(path));
            CHECK(CreateFolderPath(path));
        }
        CHECK(FolderExists(scratch / u"a\\b"));
        CHECK(FolderExists(scratch / u"d\\e"));
        CHECK(FolderExists(scratch / u"h"));
        // ".." is resolved before creating: "g" is never made.
        CHECK_FALSE(FolderExists(scratch / u"g"));
    }
    SUBCASE("a file in the way stops it")
    {
        REQUIRE(WriteTextFile(scratch / u"blocker", "x"));
        // The file is tried both as the last level and as a parent. Creating must fail in both
        // places and leave the file alone, which the last check of this subcase confirms.
        CHECK_FALSE(CreateFolderPath(scratch / u"blocker"));
        CHECK_FALSE(CreateFolderPath(scratch / u"blocker\\below"));
        CHECK_FALSE(CreateFolderPath(scratch / u"bad<name>\\below"));
        CHECK(FileExists(scratch / u"blocker"));
    }
    SUBCASE("names lose their trailing dots and spaces, in the long form too")
    {
        // Win32 would create the levels of a long path, given to it in the "\\?\"
        // form, with their dots and spaces.
        std::u16string longFolder = scratch / u"long";
        // Each round adds 41 characters until the path is longer than 300, well beyond what Win32
        // takes in the plain form.
        while (longFolder.size() <= 300)
            longFolder += u"\\" + std::u16string(40, u'l');
        struct TCase
        {
            std::u16string Typed, Folder;
        };
        // The same names are appended to a short path, a long one and one typed in the verbatim
        // form. In the last case the result is looked up through the plain path.
        for (const TCase &c : std::vector<TCase>{{scratch / u"short", scratch / u"short"},
                                                 {longFolder, longFolder},
                                                 {Utf16(Verbatim(scratch / u"verbatim")), scratch / u"verbatim"}}) {
            CAPTURE(c.Typed);
            CHECK(CreateFolderPath(c.Typed + u"\\k.\\l. .\\m.."));
            CHECK(FolderExists(c.Folder + u"\\k\\l\\m"));
            // Lists the names as they are stored. FolderExists alone would not be enough, as it
            // could find a folder by a name that is adjusted on the way.
            CHECK(TreeOf(c.Folder) == "k, k\\l, k\\l\\m");
        }
    }
    SUBCASE("a drive's root")
    {
        // There is no level to create here, and that must count as success.
        CHECK(CreateFolderPath(u"C:\\"));
        CHECK(FolderExists(u"C:\\"));
    }
    SUBCASE("no path")
    {
        CHECK_FALSE(CreateFolderPath(u""));
        // Three characters: "x", a NUL and "y". Cutting the path at the NUL would create a folder
        // "x" that nobody asked for.
        CHECK_FALSE(CreateFolderPath(scratch / std::u16string(u"x\0y", 3)));
    }
}

TEST_CASE("two paths name the same folder when they reach the same folder")
{
    const TScratchFolder scratch(u"same");
    const std::u16string folder = scratch / u"Xx\\Yy";
    REQUIRE(CreateFolderPath(folder));
    REQUIRE(CreateFolderPath(scratch / u"Xx\\Zz"));
    REQUIRE(WriteTextFile(scratch / u"file.txt", "x"));

    // Differs from the folder in case, in "." and in a detour through "..": it resolves to
    // "xX\Yy".
    std::u16string lower = scratch / u"xX\\.\\yY\\..\\Yy";
    // Setting this bit turns an upper-case ASCII letter into its lower-case form, "C" (0x43) into
    // "c" (0x63), and leaves a lower-case one as it is.
    lower[0] = lower[0] | 0x20;
    std::u16string slashed = folder;
    std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
    for (const std::u16string &other : {folder, lower, slashed + u"/", Utf16(Verbatim(folder))}) {
        CAPTURE(other);
        CHECK(SameFolder(folder, other));
        // Asked in both orders, since the answer must not depend on which path comes first.
        CHECK(SameFolder(other, folder));
    }
    CHECK_FALSE(SameFolder(folder, scratch / u"Xx\\Zz"));
    CHECK_FALSE(SameFolder(folder, scratch / u"Xx"));
    // Even one and the same path is no same folder if it names a file or nothing at all; equal
    // text is not enough.
    CHECK_FALSE(SameFolder(scratch / u"file.txt", scratch / u"file.txt"));
    CHECK_FALSE(SameFolder(scratch / u"missing", scratch / u"missing"));
    CHECK_FALSE(SameFolder(u"", u""));
}

TEST_CASE("non-ASCII names work throughout")
{
    const TScratchFolder scratch(u"名前");
    const std::u16string folder = scratch / u"Daten-ü-日本\\Ünterordner-ß";
    REQUIRE(CreateFolderPath(folder));
    CHECK(FolderExists(folder));
    // The file system ignores case beyond ASCII as well, so the capital umlaut has to find the
    // small one.
    CHECK(FolderExists(scratch / u"DATEN-Ü-日本"));
    CHECK(SameFolder(folder, scratch / u"Daten-ü-日本\\.\\Ünterordner-ß"));
    CHECK_FALSE(SameFolder(folder, scratch / u"Daten-ü-日本"));

    const std::u16string file = folder + u"\\Spieler-ä.dat", replacement = folder + u"\\Spieler-ä.neu";
    REQUIRE(WriteTextFile(file, "old"));
    REQUIRE(WriteTextFile(replacement, "new"));
    CHECK(FileExists(file));
    CHECK(ReplaceFile(replacement, file));
    CHECK(ReadTextFile(file) == "new");
    CHECK_FALSE(FileExists(replacement));
    CHECK(DeleteFileIfExists(file));
    CHECK_FALSE(FileExists(file));

    // Declared after the scratch folder and therefore destroyed before it.
    TFolderLock lock;
    CHECK(lock.TryAcquire(folder));
}

TEST_CASE("paths longer than MAX_PATH work throughout")
{
    const TScratchFolder scratch(u"long");
    std::u16string folder = scratch.Path();
    // Each level adds 49 characters as long as its number has one digit: the backslash, "Ebene-",
    // the digit, a hyphen and 40 letters. Each name stays far below the 255 characters allowed for
    // one, while the whole path passes 300.
    for (int level = 0; folder.size() <= 300; ++level)
        folder += u"\\Ebene-" + Utf16(std::to_wstring(level)) + u"-" + std::u16string(40, u'ü');
    CAPTURE(folder.size());
    // Guards the test itself: with a shorter path the checks below would pass without touching the
    // long form.
    REQUIRE(folder.size() > MAX_PATH);

    CHECK(CreateFolderPath(folder));
    CHECK(FolderExists(folder));
    CHECK_FALSE(FileExists(folder));
    CHECK(SameFolder(folder, folder + u"\\.\\"));
    CHECK(SameFolder(folder, Utf16(Verbatim(folder))));
    // The path up to its last backslash is the parent folder, which must not count as the same.
    CHECK_FALSE(SameFolder(folder, folder.substr(0, folder.rfind(u'\\'))));
    CHECK(CreateFolderPath(folder + u"\\one more"));
    CHECK(FolderExists(folder + u"\\one more"));

    const std::u16string file = folder + u"\\data.db", replacement = folder + u"\\data.db-new";
    REQUIRE(WriteTextFile(file, "old"));
    REQUIRE(WriteTextFile(replacement, "new"));
    CHECK(FileExists(file));
    CHECK(ReplaceFile(replacement, file));
    CHECK(ReadTextFile(file) == "new");
    CHECK(DeleteFileIfExists(file));
    CHECK_FALSE(FileExists(file));

    TFolderLock first, second;
    CHECK(first.TryAcquire(folder));
    // The verbatim spelling of the same folder must meet the lock already held through the plain
    // one.
    CHECK_FALSE(second.TryAcquire(Utf16(Verbatim(folder))));
}

TEST_CASE("a file replaces another, and deleting what is not there succeeds")
{
    const TScratchFolder scratch(u"replace");
    const std::u16string target = scratch / u"players.db", source = scratch / u"players.db-new";
    REQUIRE(WriteTextFile(source, "first"));
    // The target does not exist yet, so replacing has to work as a plain move too.
    CHECK(ReplaceFile(source, target));
    CHECK(ReadTextFile(target) == "first");
    CHECK_FALSE(FileExists(source));

    REQUIRE(WriteTextFile(source, "second"));
    CHECK(ReplaceFile(source, target));
    CHECK(ReadTextFile(target) == "second");
    // The previous call moved the source away. Without a source the call must fail and leave the
    // target's content as it was.
    CHECK_FALSE(ReplaceFile(source, target));
    CHECK(ReadTextFile(target) == "second");

    CHECK(DeleteFileIfExists(target));
    CHECK_FALSE(FileExists(target));
    CHECK(DeleteFileIfExists(target));
    // A missing parent folder counts as "not there" just like a missing file.
    CHECK(DeleteFileIfExists(scratch / u"missing\\players.db"));
    REQUIRE(CreateDirectoryW(Wide(scratch / u"Folder").c_str(), nullptr));
    // A folder of that name is not absent, so success would be wrong here, and the folder must
    // survive the attempt.
    CHECK_FALSE(DeleteFileIfExists(scratch / u"Folder"));
    CHECK(FolderExists(scratch / u"Folder"));
    CHECK_FALSE(DeleteFileIfExists(u""));
}

TEST_CASE("a destination folder is locked by one holder at a time")
{
    const TScratchFolder scratch(u"lock");
    const std::u16string folder = scratch / u"Dest", other = scratch / u"Other";
    REQUIRE(CreateFolderPath(folder));
    REQUIRE(CreateFolderPath(other));
    // Resolves to the same folder through "..", with a different case and a closing backslash.
    std::u16string otherSpelling = scratch / u"DEST\\..\\dest\\";

    SUBCASE("the name comes from the folder's identity")
    {
        const std::u16string name = TFolderLock::MutexNameFor(folder);
        CHECK(name.rfind(u"Local\\Velmora7Import-", 0) == 0);
        // The length is fixed: 21 characters of prefix and 8 + 1 + 16 after it make 46, however
        // long the folder's path is. The "Local\" prefix puts the name into the namespace of the
        // current logon session.
        CHECK(name.size() == std::u16string_view(u"Local\\Velmora7Import-").size() + 8 + 1 + 16);
        CHECK(TFolderLock::MutexNameFor(otherSpelling) == name);
        CHECK(TFolderLock::MutexNameFor(other) != name);
        // A folder that does not exist has no identity, so there is no name either.
        CHECK(TFolderLock::MutexNameFor(scratch / u"missing").empty());
    }
    SUBCASE("within one process")
    {
        // Held in an optional so that it can be destroyed in the middle of the test, which checks
        // that destruction gives the lock up.
        std::optional<TFolderLock> first(std::in_place);
        TFolderLock second;
        CHECK(first->TryAcquire(folder));
        CHECK(first->IsHeld());
        // Both locks live on the same thread. A Win32 mutex lets the thread that owns it in again,
        // so the refusal expected here cannot come from waiting on the mutex alone.
        CHECK_FALSE(second.TryAcquire(otherSpelling));
        CHECK_FALSE(second.IsHeld());
        CHECK(second.TryAcquire(other));
        // Taking another folder gives up the one held before.
        CHECK(second.TryAcquire(scratch.Path()));
        TFolderLock third;
        // Succeeds because the second lock has moved on to the scratch folder; if it still held
        // this one, the third would be refused.
        CHECK(third.TryAcquire(other));
        first.reset();
        CHECK(second.TryAcquire(folder));
        second.Release();
        CHECK_FALSE(second.IsHeld());
        CHECK(third.TryAcquire(otherSpelling));
        // The failed attempt also gives up the folder held until then, so after a false answer
        // nothing is held.
        CHECK_FALSE(third.TryAcquire(scratch / u"missing"));
        CHECK_FALSE(third.IsHeld());
    }
    SUBCASE("across processes")
    {
        TFolderLock lock;
        {
            // The other process gets a different spelling than the one tried here, so both must
            // arrive at the same lock from the folder itself.
            const TLockHolderProcess holder(otherSpelling);
            REQUIRE(holder.WaitUntilHeld());
            CHECK_FALSE(lock.TryAcquire(folder));
            // Release returns after the process has ended, so the attempt on the next line cannot
            // run into a lock that is still being given up.
            CHECK(holder.Release() == 0);
            CHECK(lock.TryAcquire(folder));
        }
        {
            // This process still holds the folder from the block above. The other one is refused,
            // ends without reporting ready, and its exit code 2 tells the refusal from other
            // failures.
            const TLockHolderProcess refused(folder);
            CHECK_FALSE(refused.WaitUntilHeld());
            CHECK(refused.Release() == 2);
        }
        // Given up so that the next process can take the folder.
        lock.Release();
        {
            const TLockHolderProcess killed(folder);
            REQUIRE(killed.WaitUntilHeld());
            CHECK_FALSE(lock.TryAcquire(folder));
            // A process that dies holding the lock must not block the folder. Windows closes the
            // handles of a dead process and reports a mutex it still owned as abandoned to the
            // next one waiting, and the attempt below has to succeed nevertheless.
            killed.Kill();
            CHECK(lock.TryAcquire(folder));
        }
    }
}

int main(int argc, char **argv)
{
    int count = 0;
    // The arguments are taken from the wide command line because argv is in the ANSI code page,
    // which would lose folder names it cannot express.
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    // The role is decided before doctest starts, so a process started as a lock holder runs no
    // tests.
    if (arguments != nullptr && count >= 2 && std::wstring_view(arguments[1]) == L"--hold-folder-lock") {
        // Five arguments are the program, the switch, the folder and the two event names. Any
        // other number gives exit code 5, which HoldFolderLock does not use. Its parameters are
        // strings of their own, so the argument list may be freed afterwards.
        const int code =
            count == 5 ? HoldFolderLock(Utf16(arguments[2]), Utf16(arguments[3]), Utf16(arguments[4])) : 5;
        LocalFree(arguments);
        return code;
    }
    // Also right when the parsing failed, as LocalFree accepts null.
    LocalFree(arguments);
    doctest::Context context(argc, argv);
    return context.run();
}
