// The host of the Windows window; see WindowsHost.h.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "app/win32/WindowsHost.h"

#include "app/form/Boxes.h"

#include "host/Process.h"

#include "text/TextUtil.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// Message boxes and task dialogs take "\n" (task dialogs) or "\r\n" (message
// boxes) as a line break; the program's texts use "\r".
std::wstring WithLineBreaks(std::u16string_view text, const wchar_t *lineBreak)
{
    std::wstring result;
    for (const char16_t c : LineBreaksToLf(text)) {
        if (c == u'\n')
            result += lineBreak;
        else
            result += wchar_t(c);
    }
    return result;
}

// A box's icon, as a task dialog and as a message box take it.
struct TIcons
{
    PCWSTR Task;
    UINT Box;
};

const TIcons &IconsOf(TBoxIcon icon)
{
    static const TIcons icons[] = {
        {TD_ERROR_ICON, MB_ICONERROR},             // TBoxIcon::Error
        {TD_WARNING_ICON, MB_ICONWARNING},         // TBoxIcon::Warning
        {TD_INFORMATION_ICON, MB_ICONINFORMATION}, // TBoxIcon::Information
    };
    return icons[int(icon)];
}

// Puts a box at the centre of its screen's work area. A task dialog is placed
// so only when it is the first of its process (on Windows and under Wine alike),
// so each one is placed here when it is created.
void CentreOnScreen(HWND box)
{
    RECT place{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(box, &place) || !GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT &area = monitor.rcWork;
    const int width = place.right - place.left, height = place.bottom - place.top;
    SetWindowPos(box, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HRESULT CALLBACK BoxCallback(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR)
{
    if (notification == TDN_CREATED)
        CentreOnScreen(box);
    return S_OK;
}

using TTaskDialogIndirect = HRESULT(WINAPI *)(const TASKDIALOGCONFIG *, int *, int *, BOOL *);

// TaskDialogIndirect where the system has it (Common Controls 6), else null.
TTaskDialogIndirect TaskDialogFunction()
{
    static const TTaskDialogIndirect function = [] {
        HMODULE controls = GetModuleHandleW(L"comctl32.dll");
        if (!controls)
            controls = LoadLibraryW(L"comctl32.dll");
        return controls ? reinterpret_cast<TTaskDialogIndirect>(
                              reinterpret_cast<void *>(GetProcAddress(controls, "TaskDialogIndirect")))
                        : nullptr;
    }();
    return function;
}

TAnswer AnswerOf(int button)
{
    switch (button) {
    case IDYES:
        return TAnswer::Yes;
    case IDNO:
        return TAnswer::No;
    case IDOK:
        return TAnswer::OK;
    default:
        return TAnswer::Cancel;
    }
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    // The tree opens at the incoming folder; a path that names no folder leaves
    // the selection at the root.
    if (message == BFFM_INITIALIZED)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

// A box owned by the window: a task dialog where the system has them. A
// question's default button is Yes; with noByDefault it is No, which Escape,
// Alt+F4 and the close button answer too.
TAnswer ShowBox(HWND owner, TMessageKind kind, std::u16string_view text, bool noByDefault = false)
{
    const TBoxLook &look = BoxLookOf(kind);
    const std::wstring title = Wide(look.Title);
    if (const TTaskDialogIndirect taskDialog = TaskDialogFunction()) {
        const std::wstring content = WithLineBreaks(BoxText(text), L"\n");
        static const TASKDIALOG_BUTTON yesNo[] = {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
        // No as the dialog's cancel button: the dialog manager gives it Escape.
        static const TASKDIALOG_BUTTON yesCancelNo[] = {{IDYES, L"&Yes"}, {IDCANCEL, L"&No"}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        // Escape, Alt+F4 and the close button answer Cancel.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        config.pszWindowTitle = title.c_str();
        config.pszMainIcon = IconsOf(look.Icon).Task;
        config.pszContent = content.c_str();
        config.pfCallback = BoxCallback;
        if (look.Question) {
            config.pButtons = noByDefault ? yesCancelNo : yesNo;
            config.cButtons = 2;
            config.nDefaultButton = noByDefault ? IDCANCEL : IDYES;
        } else {
            config.dwCommonButtons = TDCBF_OK_BUTTON;
            config.nDefaultButton = IDOK;
        }
        int button = IDCANCEL;
        if (SUCCEEDED(taskDialog(&config, &button, nullptr, nullptr)))
            return !look.Question ? TAnswer::OK : noByDefault && button == IDCANCEL ? TAnswer::No : AnswerOf(button);
    }
    // Without task dialogs (Windows before Vista, or Common Controls older than
    // 6): a message box, whose Yes/No form cannot be closed without an answer.
    const std::wstring content = WithLineBreaks(BoxText(text), L"\r\n");
    const int button =
        MessageBoxW(owner, content.c_str(), title.c_str(),
                    IconsOf(look.Icon).Box | (look.Question ? MB_YESNO : MB_OK) | (noByDefault ? MB_DEFBUTTON2 : MB_DEFBUTTON1));
    return look.Question ? AnswerOf(button) : TAnswer::OK;
}


// The identifier of the summary's "Save report..." button.
constexpr int SaveReportButton = 100;

using TGetSaveFileName = BOOL(WINAPI *)(OPENFILENAMEW *);

// GetSaveFileNameW, from the common dialogs, which are loaded only for it.
TGetSaveFileName SaveFileNameFunction()
{
    static const TGetSaveFileName function = [] {
        HMODULE dialogs = LoadLibraryW(L"comdlg32.dll");
        return dialogs ? reinterpret_cast<TGetSaveFileName>(
                             reinterpret_cast<void *>(GetProcAddress(dialogs, "GetSaveFileNameW")))
                       : nullptr;
    }();
    return function;
}

// The file the report goes to, chosen by the operator from the path suggested;
// empty when none is.
std::u16string ChooseReportFile(HWND owner, std::u16string_view suggested)
{
    const TGetSaveFileName getSaveFileName = SaveFileNameFunction();
    if (!getSaveFileName)
        return {};
    std::wstring file(32768, L'\0');
    const std::wstring offered = Wide(suggested.substr(0, file.size() - 1));
    std::copy(offered.begin(), offered.end(), file.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"JSON files (*.json)\0*.json\0All files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    const std::wstring title = Wide(SaveReportTitle);
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = L"json";
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const bool chosen = getSaveFileName(&dialog) != FALSE;
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!chosen)
        return {};
    file.resize(wcslen(file.c_str()));
    return std::u16string(file.begin(), file.end());
}

struct TSummaryData
{
    const TReportToSave *Report;
    TSystemQueries *System;
};

HRESULT CALLBACK SummaryCallback(HWND box, UINT notification, WPARAM wParam, LPARAM, LONG_PTR data)
{
    if (notification == TDN_CREATED)
        CentreOnScreen(box);
    if (notification == TDN_BUTTON_CLICKED && int(wParam) == SaveReportButton) {
        const auto &summary = *reinterpret_cast<const TSummaryData *>(data);
        SaveReportFlow(
            *summary.Report, *summary.System,
            [box](std::u16string_view suggested) { return ChooseReportFile(box, suggested); },
            [box](std::u16string_view text) { ShowBox(box, TMessageKind::Error, text); });
        return S_FALSE; // the summary stays up
    }
    return S_OK;
}
}
HWND TWindowsHost::Owner() const { return FOwner && IsWindow(FOwner) ? FOwner : GetActiveWindow(); }

TAnswer TWindowsHost::ShowMessageBox(TMessageKind kind, std::u16string_view text)
{
    return ShowBox(Owner(), kind, text);
}

TAnswer AskWithNoByDefault(HWND owner, TMessageKind kind, std::u16string_view text)
{
    return ShowBox(owner, kind, text, true) == TAnswer::Yes ? TAnswer::Yes : TAnswer::No;
}

void TWindowsHost::ShowSummary(std::u16string_view summary, std::u16string_view details,
                               const TReportToSave &report)
{
    const TTaskDialogIndirect taskDialog = TaskDialogFunction();
    if (!taskDialog) {
        // Without task dialogs a message box shows the summary only: it has room
        // for neither the details nor a button of its own.
        ShowMessageBox(TMessageKind::Information, summary);
        return;
    }
    const TBoxLook &look = BoxLookOf(TMessageKind::Information);
    const std::wstring title = Wide(look.Title);
    const std::wstring content = WithLineBreaks(BoxText(summary), L"\n");
    const std::wstring expanded = WithLineBreaks(BoxText(details), L"\n");
    const std::wstring saveCaption = Wide(SaveReportCaption);
    const TASKDIALOG_BUTTON saveButton[] = {{SaveReportButton, saveCaption.c_str()}};
    TSummaryData data{&report, this};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = Owner();
    // As the information box: Escape, Alt+F4 and the close button close it too.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = IconsOf(look.Icon).Task;
    config.pszContent = content.c_str();
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.nDefaultButton = IDOK;
    config.pfCallback = SummaryCallback;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&data);
    if (report) {
        config.pButtons = saveButton;
        config.cButtons = 1;
    }
    // The details are collapsed at first.
    if (!expanded.empty()) {
        config.pszExpandedInformation = expanded.c_str();
        config.pszCollapsedControlText = L"Show details";
        config.pszExpandedControlText = L"Hide details";
    }
    int button = IDOK;
    if (FAILED(taskDialog(&config, &button, nullptr, nullptr)))
        ShowMessageBox(TMessageKind::Information, summary);
}

bool TWindowsHost::SelectFolder(std::u16string_view title, std::u16string &path)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    LPITEMIDLIST root = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &root);
    const std::wstring caption = Wide(title);
    const std::wstring start = Wide(path);
    BROWSEINFOW browse{};
    browse.hwndOwner = Owner();
    browse.pidlRoot = root;
    browse.lpszTitle = caption.c_str();
    browse.ulFlags = 0;
    browse.lpfn = BrowseCallback;
    browse.lParam = reinterpret_cast<LPARAM>(start.c_str());
    bool chosen = false;
    if (LPITEMIDLIST item = SHBrowseForFolderW(&browse)) {
        wchar_t folder[MAX_PATH] = {};
        if (SHGetPathFromIDListW(item, folder)) {
            path.assign(folder, folder + wcslen(folder));
            chosen = true;
        }
        CoTaskMemFree(item);
    }
    CoTaskMemFree(root);
    if (SUCCEEDED(com))
        CoUninitialize();
    return chosen;
}

std::u16string TWindowsHost::ApplicationTitle(std::u16string_view programFileName)
{
    return ::ApplicationTitle(programFileName, [](std::u16string_view text) {
        std::wstring lower = Wide(text);
        if (!lower.empty())
            CharLowerBuffW(lower.data(), DWORD(lower.size()));
        return std::u16string(lower.begin(), lower.end());
    });
}

void TWindowsHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    const std::u16string text = ErrorDisplayText(message, context);
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string file(module, module + length);
    file = file.substr(file.find_last_of(u"\\/") + 1);
    const std::wstring title = Wide(ApplicationTitle(file));
    MessageBoxW(Owner(), WithLineBreaks(text, L"\r\n").c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}
