// velmora7-path: the Windows installer's own program that puts the command
// line's folder on the system's PATH and takes it off again.
//
//   velmora7-path add FOLDER      FOLDER becomes the PATH's last element, unless
//                                 it is one of its elements already
//   velmora7-path remove FOLDER   the last element that is FOLDER is taken out,
//                                 with the ';' that joined it to the others
//
// An element is FOLDER when the two are equal as whole texts, compared as the
// file system compares names (case-insensitively, CompareStringOrdinal); every
// other element, empty ones included, keeps its text and its place. Adding and
// then removing a folder gives back the PATH as it was, byte for byte.
//
// The PATH is the value "Path" of the system's environment key, read and written
// whole through the registry, where a text has no length limit below the 32,767
// characters a variable may hold (the installer's own strings stop at 1,024).
// Its type stays as it was (REG_EXPAND_SZ or REG_SZ, the references to other
// variables left unexpanded); a value of any other type is not changed. Once it
// is written, the running programs are told (WM_SETTINGCHANGE "Environment") so
// that a new command prompt finds the folder.
//
// It runs as an administrator on shared machines, so it touches nothing but
// that one value: it reads, creates and writes no file, and so follows no link
// of the file system; the key lies under HKEY_LOCAL_MACHINE, which only
// administrators and the system may change or link elsewhere.
//
// Exit statuses: 0 the PATH was changed; 1 nothing to change (the folder was on
// the PATH already, or was not on it); 2 wrong usage; 3 the PATH could not be
// read or written, or would have grown past what a variable holds (the reason
// on standard error). The installer and the uninstaller run it and tell its
// status (see velmora7-import.nsi).
//
// The programs reach the system only through the host/ interfaces; this one
// belongs to the installer, not to the product: a stand-alone program of one
// file that only the installer and the uninstaller run, so it calls Win32
// directly and lives beside the installer's script.
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>
#include <shellapi.h>

namespace {
enum : int {
    ExitChanged = 0,
    ExitUnchanged = 1,
    ExitUsage = 2,
    ExitFailed = 3,
};

constexpr wchar_t EnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t PathValue[] = L"Path";
// The longest text an environment variable holds, without its terminating null.
constexpr std::size_t MaxVariableLength = 32767 - 1;

// A line on standard output or standard error: wide text on a console, the ANSI
// code page elsewhere (the installer's log reads a pipe in it).
void WriteLine(DWORD which, std::wstring_view text)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    std::wstring line(text);
    line += L"\r\n";
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const int size = WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0)
        return;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size, nullptr, nullptr);
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Tell(std::wstring_view text) { WriteLine(STD_OUTPUT_HANDLE, text); }
void Complain(std::wstring_view text) { WriteLine(STD_ERROR_HANDLE, L"velmora7-path: " + std::wstring(text)); }

// The system's text for a Win32 error code, without its line end.
std::wstring Reason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring reason = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr)
        LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '
                               || reason.back() == L'.'))
        reason.pop_back();
    return reason.empty() ? L"error " + std::to_wstring(error) : reason + L" (error " + std::to_wstring(error) + L")";
}

class TRegKey
{
public:
    TRegKey() = default;
    ~TRegKey()
    {
        if (FKey)
            RegCloseKey(FKey);
    }
    TRegKey(const TRegKey &) = delete;
    TRegKey &operator=(const TRegKey &) = delete;
    HKEY *Receive() { return &FKey; }
    HKEY Get() const { return FKey; }

private:
    HKEY FKey = nullptr;
};

// The PATH as the registry holds it: its text, its type, and whether it exists.
struct TSystemPath {
    std::wstring Text;
    DWORD Type = REG_EXPAND_SZ;
    bool Exists = false;
};

// Reads the value; false, after saying why, when it cannot be read or is not a
// text.
bool ReadPath(HKEY key, TSystemPath &path)
{
    constexpr DWORD Flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    std::vector<wchar_t> buffer;
    for (;;) {
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(key, nullptr, PathValue, Flags, &type,
                                            buffer.empty() ? nullptr : buffer.data(), &size);
        if (status == ERROR_FILE_NOT_FOUND) {
            path = TSystemPath{};
            return true;
        }
        if (status == ERROR_UNSUPPORTED_TYPE) {
            Complain(L"the system's PATH is not a text (its registry type is " + std::to_wstring(type)
                     + L"); it was left as it is");
            return false;
        }
        // The first call, without a buffer, answers with the size only; a value
        // that grew in between asks for more.
        if ((status == ERROR_SUCCESS && buffer.empty()) || status == ERROR_MORE_DATA) {
            buffer.assign(size / sizeof(wchar_t) + 1, L'\0');
            continue;
        }
        if (status != ERROR_SUCCESS) {
            Complain(L"cannot read the system's PATH: " + Reason(static_cast<DWORD>(status)));
            return false;
        }
        std::wstring text(buffer.data(), size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        // Windows reads a variable up to its first null; what follows one would be
        // lost on writing it back.
        if (text.find(L'\0') != std::wstring::npos) {
            Complain(L"the system's PATH holds a null character inside; it was left as it is");
            return false;
        }
        path.Text = std::move(text);
        path.Type = type;
        path.Exists = true;
        return true;
    }
}

bool WritePath(HKEY key, const TSystemPath &path)
{
    if (path.Text.size() > MaxVariableLength) {
        Complain(L"the system's PATH would be " + std::to_wstring(path.Text.size())
                 + L" characters long, more than a variable holds (" + std::to_wstring(MaxVariableLength)
                 + L"); it was left as it is");
        return false;
    }
    const DWORD bytes = static_cast<DWORD>((path.Text.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(key, PathValue, 0, path.Type,
                                          reinterpret_cast<const BYTE *>(path.Text.c_str()), bytes);
    if (status != ERROR_SUCCESS) {
        Complain(L"cannot write the system's PATH: " + Reason(static_cast<DWORD>(status)));
        return false;
    }
    // Programs that read the environment anew (Explorer, and through it every new
    // command prompt) are told; one that does not answer within five seconds is
    // not waited for, and the change stands all the same.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 5000, &answer);
    return true;
}

bool SameElement(std::wstring_view element, std::wstring_view folder)
{
    return CompareStringOrdinal(element.data(), static_cast<int>(element.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE)
           == CSTR_EQUAL;
}

// The elements of a PATH, each its offset and length in the text.
struct TElement {
    std::size_t Offset;
    std::size_t Length;
};

std::vector<TElement> Elements(std::wstring_view text)
{
    std::vector<TElement> elements;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L';', start);
        if (end == std::wstring_view::npos) {
            elements.push_back({start, text.size() - start});
            return elements;
        }
        elements.push_back({start, end - start});
        start = end + 1;
    }
}

int Add(HKEY key, std::wstring_view folder)
{
    TSystemPath path;
    if (!ReadPath(key, path))
        return ExitFailed;
    if (path.Exists) {
        for (const TElement &element : Elements(path.Text)) {
            if (SameElement(std::wstring_view(path.Text).substr(element.Offset, element.Length), folder)) {
                Tell(std::wstring(folder) + L" is on the system's PATH already.");
                return ExitUnchanged;
            }
        }
    }
    // After a PATH that ends with ';' the folder still comes after a ';' of its
    // own, so that taking it off again leaves that one.
    if (!path.Text.empty())
        path.Text += L';';
    path.Text += folder;
    if (!WritePath(key, path))
        return ExitFailed;
    Tell(L"Added " + std::wstring(folder) + L" to the system's PATH.");
    return ExitChanged;
}

int Remove(HKEY key, std::wstring_view folder)
{
    TSystemPath path;
    if (!ReadPath(key, path))
        return ExitFailed;
    if (path.Exists) {
        const std::vector<TElement> elements = Elements(path.Text);
        for (std::size_t i = elements.size(); i-- > 0;) {
            const TElement &element = elements[i];
            if (!SameElement(std::wstring_view(path.Text).substr(element.Offset, element.Length), folder))
                continue;
            // The ';' before it goes with it; the first element takes the one after.
            if (i > 0)
                path.Text.erase(element.Offset - 1, element.Length + 1);
            else
                path.Text.erase(0, elements.size() > 1 ? element.Length + 1 : element.Length);
            if (!WritePath(key, path))
                return ExitFailed;
            Tell(L"Removed " + std::wstring(folder) + L" from the system's PATH.");
            return ExitChanged;
        }
    }
    Tell(std::wstring(folder) + L" is not on the system's PATH.");
    return ExitUnchanged;
}

int Run(int argc, wchar_t **argv)
{
    const std::wstring_view verb = argc == 3 ? argv[1] : L"";
    const std::wstring_view folder = argc == 3 ? argv[2] : L"";
    // A folder with a ';' would be two elements, and one with a '"' is no folder.
    if ((verb != L"add" && verb != L"remove") || folder.empty()
        || folder.find_first_of(L";\"") != std::wstring_view::npos) {
        Complain(L"usage: velmora7-path add|remove FOLDER (a folder without ';' or '\"')");
        return ExitUsage;
    }
    TRegKey key;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, EnvironmentKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                         key.Receive());
    if (status != ERROR_SUCCESS) {
        Complain(L"cannot open the system's environment for writing: " + Reason(static_cast<DWORD>(status)));
        return ExitFailed;
    }
    return verb == L"add" ? Add(key.Get(), folder) : Remove(key.Get(), folder);
}
} // namespace

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) {
        Complain(L"cannot read the command line: " + Reason(GetLastError()));
        return ExitUsage;
    }
    const int status = Run(argc, argv);
    LocalFree(argv);
    return status;
}
