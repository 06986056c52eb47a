// The main function of the window tests: a desktop of their own, the fonts the
// window needs, the common controls as the program loads them, then doctest.
#define DOCTEST_CONFIG_IMPLEMENT
#include "WindowTestSupport.h"

#include <cstdio>
#include <string>

namespace {
constexpr const wchar_t *DesktopVariable = L"VELMORA_WINDOW_TEST_DESKTOP";

// Under Wine a process takes its display driver from the desktop it starts on,
// and the prefix's own desktop may have been set up by a Wine program that ran
// without a display (wineboot, a console test): its windows could not be
// created. So the program starts itself again on a new desktop, whose
// explorer Wine starts for it on this run's X display, apart from any other
// Wine program in the prefix. Returns the exit code, or -1 when it cannot.
int RunOnOwnDesktop()
{
    std::wstring name = L"velmora-window-test-" + std::to_wstring(GetCurrentProcessId());
    HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop)
        return -1;
    SetEnvironmentVariableW(DesktopVariable, name.c_str());
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring command = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = name.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(module, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseDesktop(desktop);
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseDesktop(desktop);
    return int(code);
}

// The explorer that Wine started for the tests' desktop is told to end, and
// waited for, while the X display is still there: one that loses its display
// hangs, and keeps the prefix's wineserver running.
void EndDesktopExplorer()
{
    DWORD explorerId = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &explorerId);
    if (!explorerId || explorerId == GetCurrentProcessId())
        return;
    HANDLE explorer = OpenProcess(SYNCHRONIZE, FALSE, explorerId);
    PostMessageW(GetDesktopWindow(), WM_CLOSE, 0, 0);
    if (explorer) {
        if (WaitForSingleObject(explorer, 5000) != WAIT_OBJECT_0)
            std::printf("note: the explorer of the tests' desktop did not end\n");
        CloseHandle(explorer);
    }
}

// Tahoma (the window's font) and Marlett (the caption buttons) come with Wine
// but a new prefix does not know them: copied into its Fonts folder, which Wine
// reads when a program starts (the tests' process starts after this), and
// added for this process too.
void ProvideFonts()
{
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    for (const wchar_t *name : {L"tahoma.ttf", L"tahomabd.ttf", L"marlett.ttf"}) {
        const std::wstring target = std::wstring(windows) + L"\\Fonts\\" + name;
        if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        const std::wstring source = std::wstring(L"Z:\\usr\\share\\wine\\fonts\\") + name;
        if (CopyFileW(source.c_str(), target.c_str(), TRUE) && AddFontResourceW(target.c_str()) > 0)
            std::printf("installed %s into the prefix\n", WindowTest::Narrow(name).c_str());
        else
            std::printf("cannot install %s from %s (error %lu)\n", WindowTest::Narrow(name).c_str(),
                        WindowTest::Narrow(source).c_str(), GetLastError());
    }
}

// Xvfb has no window manager. Wine's X11 driver leaves a window's caption and
// frame to one, and waits up to two seconds for one whenever a window is
// hidden: for this program Wine draws them itself (its picture has them) and
// manages its windows itself. Read by the driver when a process loads it, so
// written before the tests' process starts.
void DecorateOwnWindows()
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring name = module;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    const std::wstring key = L"Software\\Wine\\AppDefaults\\" + name + L"\\X11 Driver";
    HKEY settings = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &settings, nullptr)
        == ERROR_SUCCESS) {
        for (const wchar_t *option : {L"Decorated", L"Managed"})
            RegSetValueExW(settings, option, 0, REG_SZ, reinterpret_cast<const BYTE *>(L"N"), 2 * sizeof(wchar_t));
        RegCloseKey(settings);
    }
}
}

int main(int argc, char **argv)
{
    if (WindowTest::IsWine() && !GetEnvironmentVariableW(DesktopVariable, nullptr, 0)) {
        DecorateOwnWindows();
        ProvideFonts();
        const int code = RunOnOwnDesktop();
        if (code >= 0)
            return code;
        std::printf("note: no desktop of its own (error %lu); the tests run on the prefix's\n", GetLastError());
    }
    WindowTest::NoteDesktop();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    std::printf("the host's boxes are %s\n", WindowTest::HasTaskDialogs() ? "task dialogs (TaskDialogIndirect)"
                                                                           : "message boxes (MessageBoxW)");
    std::printf("keys and clicks go %s\n", WindowTest::SendsThroughXServer() ? "through the X server (xdotool)"
                                                                             : "into the system's input (SendInput)");
    if (WindowTest::IsWine() && !WindowTest::SendsThroughXServer())
        WindowTest::ReportSkipped("keys and clicks through the X server: no xdotool or no X display");
    if (WindowTest::HasTaskDialogs())
        WindowTest::ReportSkipped("the MessageBoxW boxes of a system without TaskDialogIndirect: this one has it");
    std::fflush(stdout);

    doctest::Context context(argc, argv);
    const int code = context.run();
    if (GetEnvironmentVariableW(DesktopVariable, nullptr, 0))
        EndDesktopExplorer();
    return code;
}
