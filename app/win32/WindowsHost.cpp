// The host of the Windows window; see WindowsHost.h.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "app/win32/WindowsHost.h"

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

struct TLook
{
    const wchar_t *Title;
    PCWSTR TaskIcon;
    UINT BoxIcon;
    bool Question;
};

const TLook &LookOf(TMessageKind kind)
{
    static const TLook looks[] = {
        {L"Error", TD_ERROR_ICON, MB_ICONERROR, false},
        {L"Warning", TD_WARNING_ICON, MB_ICONWARNING, true},
        {L"Confirm", TD_INFORMATION_ICON, MB_ICONINFORMATION, true},
        {L"Information", TD_INFORMATION_ICON, MB_ICONINFORMATION, false},
    };
    return looks[int(kind)];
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
    const TLook &look = LookOf(kind);
    if (const TTaskDialogIndirect taskDialog = TaskDialogFunction()) {
        const std::wstring content = WithLineBreaks(text, L"\n");
        static const TASKDIALOG_BUTTON yesNo[] = {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
        // No as the dialog's cancel button: the dialog manager gives it Escape.
        static const TASKDIALOG_BUTTON yesCancelNo[] = {{IDYES, L"&Yes"}, {IDCANCEL, L"&No"}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        // Escape, Alt+F4 and the close button answer Cancel.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        config.pszWindowTitle = look.Title;
        config.pszMainIcon = look.TaskIcon;
        config.pszContent = content.c_str();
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
    const std::wstring content = WithLineBreaks(text, L"\r\n");
    const int button =
        MessageBoxW(owner, content.c_str(), look.Title,
                    look.BoxIcon | (look.Question ? MB_YESNO : MB_OK) | (noByDefault ? MB_DEFBUTTON2 : MB_DEFBUTTON1));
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

// The file the report goes to, chosen by the operator; empty when none is.
std::wstring ChooseReportFile(HWND owner)
{
    const TGetSaveFileName getSaveFileName = SaveFileNameFunction();
    if (!getSaveFileName)
        return {};
    std::wstring file(32768, L'\0');
    wcscpy(file.data(), TWindowsHost::ReportFileName);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"JSON files (*.json)\0*.json\0All files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = DWORD(file.size());
    dialog.lpstrTitle = L"Save report";
    dialog.lpstrDefExt = L"json";
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const bool chosen = getSaveFileName(&dialog) != FALSE;
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!chosen)
        return {};
    file.resize(wcslen(file.c_str()));
    return file;
}

void SaveReport(HWND summaryBox, const TReportToSave &report)
{
    const std::wstring chosen = ChooseReportFile(summaryBox);
    if (chosen.empty())
        return;
    const std::u16string path(chosen.begin(), chosen.end());
    if (const std::u16string refusal = report.RefusalOf(path); !refusal.empty()) {
        ShowBox(summaryBox, TMessageKind::Error, refusal);
        return;
    }
    // Written aside and put in place once complete.
    bool saved = false;
    try {
        TOutputFile file;
        std::u16string reason;
        saved = file.Open(path, reason)
                && file.WriteAndClose([&report](const auto &write) { report.WriteJson(write); }, reason);
    } catch (...) {
        // Told below, as a file that could not be written.
    }
    if (!saved)
        ShowBox(summaryBox, TMessageKind::Error, u"Cannot save the report:\r" + path);
}

HRESULT CALLBACK SummaryCallback(HWND box, UINT notification, WPARAM wParam, LPARAM, LONG_PTR data)
{
    if (notification == TDN_BUTTON_CLICKED && int(wParam) == SaveReportButton) {
        SaveReport(box, *reinterpret_cast<const TReportToSave *>(data));
        return S_FALSE; // the summary stays up
    }
    return S_OK;
}

// A text without the line breaks at its end.
std::u16string_view WithoutTrailingBreaks(std::u16string_view text)
{
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.remove_suffix(1);
    return text;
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
    const TLook &look = LookOf(TMessageKind::Information);
    const std::wstring content = WithLineBreaks(summary, L"\n");
    const std::wstring expanded = WithLineBreaks(WithoutTrailingBreaks(details), L"\n");
    static const TASKDIALOG_BUTTON saveButton[] = {{SaveReportButton, L"Save report..."}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = Owner();
    // As the information box: Escape, Alt+F4 and the close button close it too.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = look.Title;
    config.pszMainIcon = look.TaskIcon;
    config.pszContent = content.c_str();
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.nDefaultButton = IDOK;
    if (report) {
        config.pButtons = saveButton;
        config.cButtons = 1;
        config.pfCallback = SummaryCallback;
        config.lpCallbackData = reinterpret_cast<LONG_PTR>(&report);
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
    std::wstring name = Wide(programFileName.substr(0, programFileName.find(u'.')));
    if (name.size() > 1)
        CharLowerBuffW(name.data() + 1, DWORD(name.size() - 1));
    return std::u16string(name.begin(), name.end());
}

void TWindowsHost::ShowError(std::u16string_view message, std::u16string_view context)
{
    std::u16string text = WithClosingPeriod(message);
    if (!context.empty())
        text += u"\r\r" + std::u16string(context);
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string file(module, module + length);
    file = file.substr(file.find_last_of(u"\\/") + 1);
    const std::wstring title = Wide(ApplicationTitle(file));
    MessageBoxW(Owner(), WithLineBreaks(text, L"\r\n").c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}
