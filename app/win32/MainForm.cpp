// The main window on Windows; see MainForm.h.
#include "app/win32/MainForm.h"

#include <commctrl.h>

#include "app/win32/WindowsHost.h"

#include "host/Host.h"
#include "text/Error.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

namespace {
// The window: a fixed single border, the system menu and a minimise button.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Its own button on the taskbar; Tab moves through the controls.
constexpr DWORD FormExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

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

// The progress bar counts in thousandths.
constexpr int ProgressSteps = 1000;
constexpr UINT MarqueeMs = 30;
}

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), length + 1)));
    return std::u16string(text.begin(), text.end());
}

TMainForm::TMainForm(THost &host) : FController(*this, host) {}

TMainForm::~TMainForm()
{
    // A run under way is asked to stop; its calls come back at once.
    FController.FormGoing();
    FController.WaitForWorker();
    FWakeTarget = nullptr;
    if (FHandle)
        DestroyWindow(FHandle);
    DeleteObject(FFont);
    DeleteObject(FBoldFont);
}

int TMainForm::Scale(int pixels) const { return MulDiv(pixels, FDpi, 96); }

HWND TMainForm::Place(std::size_t row)
{
    const TFormControl &layout = FormLayout[row];
    const wchar_t *className = L"BUTTON";
    DWORD style = layout.TabOrder == NoTabStop ? 0 : WS_TABSTOP;
    DWORD exStyle = 0;
    switch (layout.Kind) {
    case TControlKind::Label:
        className = L"STATIC";
        style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
        break;
    case TControlKind::Edit:
        className = L"EDIT";
        style |= ES_AUTOHSCROLL | ES_LEFT;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    case TControlKind::Button:
        style |= BS_PUSHBUTTON;
        break;
    case TControlKind::CheckBox:
        style |= BS_AUTOCHECKBOX;
        break;
    case TControlKind::StatusBar:
        className = STATUSCLASSNAMEW;
        style |= CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_CLIPCHILDREN;
        break;
    }
    const int id = layout.Kind == TControlKind::CheckBox ? IdFirstCheckBox + RunTableIndexOfKind(layout.RunKind)
                                                          : IdLabel1 + int(row);
    HWND control = CreateWindowExW(exStyle, className, Wide(layout.Caption).c_str(), WS_CHILD | WS_VISIBLE | style,
                                   Scale(layout.Left), Scale(layout.Top), Scale(layout.Width), Scale(layout.Height),
                                   FHandle, reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(layout.Bold ? FBoldFont : FFont), FALSE);
    if (layout.Kind == TControlKind::CheckBox)
        SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    else if (layout.Kind == TControlKind::StatusBar)
        SendMessageW(control, SB_SIMPLE, TRUE, 0); // one simple panel
    return control;
}

HWND TMainForm::Control(std::u16string_view name) const
{
    const std::size_t row = FormRow(name);
    return row < FormControlCount ? FControls[row] : nullptr;
}

HWND TMainForm::CheckBox(std::size_t kind) const
{
    const std::size_t row = CheckBoxRow(kind);
    return row < FormControlCount ? FControls[row] : nullptr;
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
    font.lfHeight = -MulDiv(FormFontPoints, FDpi, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    wcscpy(font.lfFaceName, Wide(FormFontFace).c_str());
    FFont = CreateFontIndirectW(&font);
    font.lfWeight = FW_BOLD;
    FBoldFont = CreateFontIndirectW(&font);

    RECT frame{0, 0, Scale(FormClientWidth), Scale(FormClientHeight)};
    AdjustWindowRectEx(&frame, FormStyle, FALSE, FormExStyle);
    FHandle = CreateWindowExW(FormExStyle, ClassName, Wide(FormCaption).c_str(), FormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
    if (!FHandle)
        return false;
    FWakeTarget = FHandle;
    FWindowThread = GetCurrentThreadId();

    // The controls of the layout table, in its order: the tab order is that of
    // their creation. No caption carries an accelerator: "&&" shows one "&".
    for (std::size_t row = 0; row < FormControlCount; ++row)
        FControls[row] = Place(row);
    Label1 = Control(u"Label1");
    DFSourceEdit = Control(u"DFSourceEdit");
    DFSourceBrowse = Control(u"DFSourceBrowse");
    Label2 = Control(u"Label2");
    DFTargetEdit = Control(u"DFTargetEdit");
    DFTargetBrowse = Control(u"DFTargetBrowse");
    ImportBtn = Control(u"ImportBtn");
    StatusBar1 = Control(u"StatusBar1");
    CloseBtn = Control(u"CloseBtn");
    Label3 = Control(u"Label3");
    // During a run a progress bar at the right of the status bar, which its text
    // does not paint over.
    RECT bar{};
    GetClientRect(StatusBar1, &bar);
    const int barWidth = Scale(150), barMargin = Scale(3);
    ImportProgress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, bar.right - barWidth - barMargin, barMargin,
                                     barWidth, bar.bottom - 2 * barMargin, StatusBar1,
                                     reinterpret_cast<HMENU>(INT_PTR(IdImportProgress)), GetModuleHandleW(nullptr),
                                     nullptr);
    SendMessageW(ImportProgress, PBM_SETRANGE32, 0, ProgressSteps);
    // Beside it, at its left, the import under way.
    const int labelWidth = Scale(160), labelGap = Scale(6);
    ImportLabel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_RIGHT | SS_NOPREFIX | SS_CENTERIMAGE,
                                  bar.right - barWidth - barMargin - labelGap - labelWidth, barMargin, labelWidth,
                                  bar.bottom - 2 * barMargin, StatusBar1,
                                  reinterpret_cast<HMENU>(INT_PTR(IdImportLabel)), GetModuleHandleW(nullptr),
                                  nullptr);
    SendMessageW(ImportLabel, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);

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
    // During a run the window takes no keys (the focus is on the window itself);
    // Alt+F4 and the system menu, which close it, are system keys.
    if (Running() && (message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR
                     || message.message == WM_DEADCHAR))
        return true;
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
        // the first control of the tab order, as in a dialog. During a run it
        // stays on the window itself.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); focus && IsChild(FHandle, focus) && !Running())
                FFocus = focus;
        } else {
            SetFocus(Running() ? FHandle : (FFocus && IsWindow(FFocus) ? FFocus : DFSourceEdit));
        }
        return 0;
    case WM_SETCURSOR:
        // The busy cursor over the whole window during a run, the controls'
        // own included (theirs ask the window first).
        if (Running()) {
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            return TRUE;
        }
        break;
    case WM_RUN_WAKE:
        FController.TakeWorkerEvents();
        return 0;
    case WM_CLOSE:
        if (FController.CloseRequested())
            DestroyWindow(FHandle);
        return 0;
    case WM_DESTROY:
        // Gone during a run: the worker is asked to stop, and its calls come
        // back at once; the form waits for it when it goes.
        FController.FormGoing();
        FWakeTarget = nullptr;
        FHandle = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

void TMainForm::FormCreate() { FController.FormCreate(); }

void TMainForm::DFSourceBrowseClick() { FController.BrowseClicked(FormRow(u"DFSourceEdit")); }

void TMainForm::DFTargetBrowseClick() { FController.BrowseClicked(FormRow(u"DFTargetEdit")); }

void TMainForm::SetControlText(std::size_t row, std::u16string_view text)
{
    SetWindowTextW(FControls[row], Wide(text).c_str());
}

void TMainForm::FinishPainting()
{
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
}

std::u16string TMainForm::ControlText(std::size_t row) { return WindowText(FControls[row]); }

bool TMainForm::IsChecked(std::size_t row) { return SendMessageW(FControls[row], BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TMainForm::SetEnabled(std::size_t row, bool enabled) { EnableWindow(FControls[row], enabled); }

void TMainForm::ShowBusyCursor(bool) { RefreshCursor(); }

void TMainForm::KeepFocus()
{
    const HWND focus = GetFocus();
    FFocusBeforeRun = focus && IsChild(FHandle, focus) ? focus : FFocus;
    if (GetActiveWindow() == FHandle)
        SetFocus(FHandle);
}

void TMainForm::RestoreFocus()
{
    FFocus = FFocusBeforeRun;
    if (GetActiveWindow() == FHandle)
        SetFocus(FFocus && IsWindow(FFocus) ? FFocus : DFSourceEdit);
}

void TMainForm::ShowStatusText(std::u16string_view text)
{
    SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Wide(text).c_str()));
    // Painted at once, before the box that may follow.
    UpdateWindow(StatusBar1);
}

void TMainForm::ShowImportProgress(std::u16string_view label, double fraction)
{
    if (label != FProgressLabel) {
        FProgressLabel = label;
        SetWindowTextW(ImportLabel, Wide(FProgressLabel).c_str());
    }
    SetMarquee(fraction < 0);
    if (fraction >= 0)
        SendMessageW(ImportProgress, PBM_SETPOS, WPARAM(std::lround(std::min(fraction, 1.0) * ProgressSteps)), 0);
    ShowWindow(ImportLabel, SW_SHOWNA);
    ShowWindow(ImportProgress, SW_SHOWNA);
    UpdateWindow(ImportLabel);
    UpdateWindow(StatusBar1);
}

void TMainForm::SetMarquee(bool on)
{
    if (on == FMarquee)
        return;
    FMarquee = on;
    const LONG_PTR style = GetWindowLongPtrW(ImportProgress, GWL_STYLE);
    SetWindowLongPtrW(ImportProgress, GWL_STYLE, on ? style | PBS_MARQUEE : style & ~LONG_PTR(PBS_MARQUEE));
    SendMessageW(ImportProgress, PBM_SETMARQUEE, on, MarqueeMs);
    if (!on)
        SendMessageW(ImportProgress, PBM_SETRANGE32, 0, ProgressSteps);
    SendMessageW(ImportProgress, PBM_SETPOS, 0, 0);
}

void TMainForm::HideImportProgress()
{
    ShowWindow(ImportLabel, SW_HIDE);
    SetWindowTextW(ImportLabel, L"");
    ShowWindow(ImportProgress, SW_HIDE);
    SetMarquee(false);
    SendMessageW(ImportProgress, PBM_SETPOS, 0, 0);
    FProgressLabel.clear();
    // Painted at once, as the status line: a box may follow.
    UpdateWindow(StatusBar1);
}

void TMainForm::RefreshCursor()
{
    // The cursor changes at once, not at the next move of the mouse.
    POINT point{};
    if (!FHandle || !GetCursorPos(&point))
        return;
    const HWND under = WindowFromPoint(point);
    if (!under || (under != FHandle && !IsChild(FHandle, under)))
        return;
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

void TMainForm::ImportBtnClick() { FController.ImportClicked(); }

void TMainForm::WakeWindow()
{
    // At most one wake waits in the queue at a time (see TWorkerQueue), so a
    // post fails only for a window that is gone; the worker tries again while it
    // is not.
    const bool worker = GetCurrentThreadId() != FWindowThread;
    for (HWND window = FWakeTarget; window && !PostMessageW(window, WM_RUN_WAKE, 0, 0) && worker && IsWindow(window);
         window = FWakeTarget)
        Sleep(10);
}

void TMainForm::AfterRun()
{
    if (!FController.AskingStop())
        DropWaitingInput();
}

TAnswer TMainForm::Ask(TMessageKind kind, std::u16string_view question)
{
    return AskWithNoByDefault(FHandle, kind, question);
}

void TMainForm::Close()
{
    if (FHandle)
        DestroyWindow(FHandle);
}

void TMainForm::CloseLater()
{
    if (FHandle)
        PostMessageW(FHandle, WM_CLOSE, 0, 0);
}

void TMainForm::CloseBtnClick() { SendMessageW(FHandle, WM_CLOSE, 0, 0); }
