// The main window on Windows; see MainForm.h.
#include "app/windows/MainForm.h"

#include <commctrl.h>

#include "host/Host.h"
#include "text/Error.h"

#include <string>

namespace {
constexpr const wchar_t *Caption = L"Velmora 7 Import Utility 7.01";
// The window: a fixed single border, the system menu and a minimise button.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Its own button on the taskbar; Tab moves through the controls.
constexpr DWORD FormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

bool IsChecked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Clicks and keys that came while a run held the window are dropped: the window
// took no input during the run.
void DropWaitingInput()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}
}

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), length + 1)));
    return std::u16string(text.begin(), text.end());
}

TMainForm::TMainForm(THost &host) : FHost(host) {}

TMainForm::~TMainForm()
{
    if (FHandle)
        DestroyWindow(FHandle);
    DeleteObject(FFont);
    DeleteObject(FBoldFont);
}

int TMainForm::Scale(int pixels) const { return MulDiv(pixels, FDpi, 96); }

HWND TMainForm::Place(const wchar_t *className, DWORD style, int id, const wchar_t *caption, int left, int top,
                      int width, int height)
{
    const DWORD exStyle = std::wstring_view(className) == L"EDIT" ? WS_EX_CLIENTEDGE : 0;
    HWND control = CreateWindowExW(exStyle, className, caption, WS_CHILD | WS_VISIBLE | style, Scale(left), Scale(top),
                                   Scale(width), Scale(height), FHandle, reinterpret_cast<HMENU>(INT_PTR(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    return control;
}

bool TMainForm::Create(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);

    // Laid out at 96 dots per inch, and scaled to the screen's.
    if (HDC screen = GetDC(nullptr)) {
        FDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    LOGFONTW font{};
    font.lfHeight = -MulDiv(8, FDpi, 72); // Tahoma, 8 points: 11 pixels high at 96 dots per inch
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    wcscpy(font.lfFaceName, L"Tahoma");
    FFont = CreateFontIndirectW(&font);
    font.lfWeight = FW_BOLD;
    FBoldFont = CreateFontIndirectW(&font);

    RECT frame{0, 0, Scale(618), Scale(421)};
    AdjustWindowRectEx(&frame, FormStyle, FALSE, FormExStyle);
    FHandle = CreateWindowExW(FormExStyle, ClassName, Caption, FormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (!FHandle)
        return false;

    // Created in the order of the tab order: the version-6 row, the version-7 row,
    // Import, Close, then the check boxes from top to bottom. No caption carries
    // an accelerator: "&&" shows one "&".
    constexpr DWORD Label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    constexpr DWORD Edit = WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
    constexpr DWORD Button = WS_TABSTOP | BS_PUSHBUTTON;
    Label1 = Place(L"STATIC", Label, IdLabel1, L"Version 6 Data Folder", 16, 16, 103, 13);
    DFSourceEdit = Place(L"EDIT", Edit, IdDFSourceEdit, L"", 16, 32, 505, 21);
    DFSourceBrowse = Place(L"BUTTON", Button, IdDFSourceBrowse, L"Browse", 528, 32, 75, 25);
    Label2 = Place(L"STATIC", Label, IdLabel2, L"Version 7 Data Folder", 16, 72, 103, 13);
    DFTargetEdit = Place(L"EDIT", Edit, IdDFTargetEdit, L"", 16, 88, 505, 21);
    DFTargetBrowse = Place(L"BUTTON", Button, IdDFTargetBrowse, L"Browse", 528, 88, 75, 25);
    ImportBtn = Place(L"BUTTON", Button, IdImportBtn, L"Import", 180, 360, 113, 25);
    // A status bar with one simple panel, placed where the table puts it.
    StatusBar1 = Place(STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, IdStatusBar1, L"", 0, 402,
                       618, 19);
    SendMessageW(StatusBar1, SB_SIMPLE, TRUE, 0);
    CloseBtn = Place(L"BUTTON", Button, IdCloseBtn, L"Close", 324, 360, 113, 25);
    Label3 = Place(L"STATIC", Label, IdLabel3, L"Import these selected Velmora 6 settings into Velmora 7:", 16, 128,
                   389, 13);
    SendMessageW(Label3, WM_SETFONT, reinterpret_cast<WPARAM>(FBoldFont), FALSE);
    // The check boxes of the run table, from top to bottom in the order of a run,
    // all ticked.
    for (std::size_t i = 0; i < RunTable.size(); ++i) {
        const TRunTableRow &row = RunTable[i];
        FCheckBoxes[i] = Place(L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, IdFirstCheckBox + int(i),
                               Wide(row.Caption).c_str(), 16, 152 + 24 * int(i), row.CheckBoxWidth, 17);
        SendMessageW(FCheckBoxes[i], BM_SETCHECK, BST_CHECKED, 0);
        const std::u16string_view name = row.CheckBox;
        HWND *field = name == u"SystemCB"        ? &SystemCB
                      : name == u"LanguageCB"    ? &LanguageCB
                      : name == u"AccountsCB"    ? &AccountsCB
                      : name == u"PlayerNotesCB" ? &PlayerNotesCB
                      : name == u"RingCB"        ? &RingCB
                      : name == u"TourneyCB"     ? &TourneyCB
                      : name == u"BuddyCB"       ? &BuddyCB
                                                 : &BlacklistCB;
        *field = FCheckBoxes[i];
    }

    FormCreate();
    return true;
}

void TMainForm::Show(int showCommand)
{
    RECT frame{};
    GetWindowRect(FHandle, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(FHandle, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(FHandle, showCommand);
    UpdateWindow(FHandle);
}

bool TMainForm::PreTranslateMessage(MSG &message)
{
    if (!FHandle || (message.hwnd != FHandle && !IsChild(FHandle, message.hwnd)))
        return false;
    // Neither Enter nor Escape does anything: there is no default and no cancel
    // button, and the dialog manager must not make one up.
    const bool key = message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR;
    if (key && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE))
        return true;
    return IsDialogMessageW(FHandle, &message) != FALSE;
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *form = static_cast<TMainForm *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        form->FHandle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto *form = reinterpret_cast<TMainForm *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form ? form->HandleMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IdDFSourceBrowse:
                DFSourceBrowseClick();
                return 0;
            case IdDFTargetBrowse:
                DFTargetBrowseClick();
                return 0;
            case IdImportBtn:
                ImportBtnClick();
                return 0;
            case IdCloseBtn:
                CloseBtnClick();
                return 0;
            }
        }
        return 0; // IDOK and IDCANCEL from the dialog manager do nothing
    case WM_ACTIVATE:
        // The focus leaves with the window and comes back with it: at first to
        // the first control of the tab order, as in a dialog.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); focus && IsChild(FHandle, focus))
                FFocus = focus;
        } else {
            SetFocus(FFocus && IsWindow(FFocus) ? FFocus : DFSourceEdit);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(FHandle);
        return 0;
    case WM_DESTROY:
        FHandle = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

void TMainForm::FormCreate()
{
    try {
        SetWindowTextW(DFSourceEdit, Wide(DefaultSourceFolder(FHost)).c_str());
        SetWindowTextW(DFTargetEdit, Wide(DefaultDestFolder(FHost)).c_str());
    } catch (const EError &error) {
        FHost.ShowError(error.Message(), error.Context());
    }
}

void TMainForm::BrowseInto(HWND edit)
{
    std::u16string path = WindowText(edit);
    if (path.empty())
        path = FHost.GetSpecialFolderPath(TSpecialFolder::Personal);
    // The window finishes repainting before the picker opens.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam));
            break;
        }
        if (!PreTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (FHost.SelectFolder(u"Select a folder", path))
        SetWindowTextW(edit, Wide(path).c_str());
}

void TMainForm::DFSourceBrowseClick() { BrowseInto(DFSourceEdit); }

void TMainForm::DFTargetBrowseClick() { BrowseInto(DFTargetEdit); }

void TMainForm::SetStatusLine(std::u16string_view text)
{
    SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Wide(text).c_str()));
    // The window processes no messages until the run is over: painted at once.
    UpdateWindow(StatusBar1);
}

void TMainForm::ImportBtnClick()
{
    if (FRunning)
        return;
    FRunning = true;
    TSelection ticked{};
    for (std::size_t i = 0; i < FCheckBoxes.size(); ++i)
        ticked[i] = IsChecked(FCheckBoxes[i]);
    RunImports(FHost, WindowText(DFSourceEdit), WindowText(DFTargetEdit), ticked,
               [this](std::u16string_view text) { SetStatusLine(text); });
    DropWaitingInput();
    FRunning = false;
}

void TMainForm::CloseBtnClick() { SendMessageW(FHandle, WM_CLOSE, 0, 0); }
