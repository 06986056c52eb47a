// The main window on Windows; see MainForm.h.
#include "app/win32/MainForm.h"

#include <commctrl.h>

#include "run/MarshallingHost.h"
#include "host/Host.h"
#include "text/Error.h"
#include "text/Unicode.h"
#include "Version.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <system_error>
#include <utility>

namespace {
constexpr const wchar_t *Caption = L"Velmora 7 Import Utility " VELMORA_VERSION;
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

// What the window's thread answers to WM_RUN_CALL: the function ran, or it did
// not because "Stop the import?" is up (the worker asks again once it is
// answered). 0, from SendMessageW itself, means the window is gone.
constexpr LRESULT CallDone = 1;
constexpr LRESULT CallDeferred = 2;

// The progress bar counts in thousandths.
constexpr int ProgressSteps = 1000;
constexpr UINT MarqueeMs = 30;
}

// The host of a run, on its worker: TMarshallingHost over the window's host, its
// way to the window's thread WM_RUN_CALL (SendMessageW: the worker waits) and
// WM_RUN_POST (PostMessageW: it does not). Progress also moves the status bar.
class TMainForm::TRunHost final : public TMarshallingHost
{
public:
    TRunHost(TMainForm &form, HWND window, HANDLE questionClosed)
        : TMarshallingHost(
              form.FHost,
              [window, questionClosed](const std::function<void()> &function) {
                  Call(window, questionClosed, function);
              },
              [window](const std::function<void()> &function) { Post(window, function); }),
          FForm(form), FWindow(window), FQuestionClosed(questionClosed)
    {
    }

    void ReportProgress(const TImportProgress &progress) override
    {
        TMarshallingHost::ReportProgress(progress);
        Post(FWindow, [form = &FForm, label = std::u16string(progress.Label), fraction = progress.Fraction] {
            form->ShowProgress(label, fraction);
        });
    }

    // The status line, set in order with the boxes of the run.
    void SetStatus(std::u16string_view text)
    {
        Call(FWindow, FQuestionClosed, [this, text] { FForm.SetStatusLine(text); });
    }

private:
    // The window's thread runs the function while this one waits in SendMessageW.
    // That thread never waits for this one while a run goes on, and takes sent
    // messages inside every box and picker it shows, so the call always comes
    // back. While it asks "Stop the import?" it runs nothing for the worker: the
    // worker waits here for the answer (the event), then sends again.
    static void Call(HWND window, HANDLE questionClosed, const std::function<void()> &function)
    {
        while (SendMessageW(window, WM_RUN_CALL, 0, reinterpret_cast<LPARAM>(&function)) == CallDeferred)
            WaitForSingleObject(questionClosed, INFINITE);
    }

    static void Post(HWND window, const std::function<void()> &function)
    {
        auto *posted = new std::function<void()>(function);
        // A window that is gone, or a full queue, loses a step of the progress.
        if (!PostMessageW(window, WM_RUN_POST, 0, reinterpret_cast<LPARAM>(posted)))
            delete posted;
    }

    TMainForm &FForm;
    HWND FWindow;
    HANDLE FQuestionClosed;
};

std::u16string WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), length + 1)));
    return std::u16string(text.begin(), text.end());
}

TMainForm::TMainForm(THost &host) : FHost(host), FQuestionClosed(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

TMainForm::~TMainForm()
{
    if (FRunning) {
        FDestroying = true;
        RequestStop();
        WaitForRun();
    }
    // Where the window went first, the worker's calls come back at once.
    if (FWorker.joinable())
        FWorker.join();
    if (FHandle)
        DestroyWindow(FHandle);
    DeleteObject(FFont);
    DeleteObject(FBoldFont);
    CloseHandle(FQuestionClosed);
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
    // A status bar with one simple panel, placed where the table puts it; during
    // a run a progress bar at its right, which its text does not paint over.
    StatusBar1 = Place(STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | WS_CLIPCHILDREN,
                       IdStatusBar1, L"", 0, 402, 618, 19);
    SendMessageW(StatusBar1, SB_SIMPLE, TRUE, 0);
    RECT bar{};
    GetClientRect(StatusBar1, &bar);
    const int barWidth = Scale(150), barMargin = Scale(3);
    ImportProgress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, bar.right - barWidth - barMargin, barMargin,
                                     barWidth, bar.bottom - 2 * barMargin, StatusBar1,
                                     reinterpret_cast<HMENU>(INT_PTR(IdImportProgress)), GetModuleHandleW(nullptr),
                                     nullptr);
    SendMessageW(ImportProgress, PBM_SETRANGE32, 0, ProgressSteps);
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
    // During a run the window takes no keys (the focus is on the window itself);
    // Alt+F4 and the system menu, which close it, are system keys.
    if (FRunning && (message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR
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
            if (HWND focus = GetFocus(); focus && IsChild(FHandle, focus) && !FRunning)
                FFocus = focus;
        } else {
            SetFocus(FRunning ? FHandle : (FFocus && IsWindow(FFocus) ? FFocus : DFSourceEdit));
        }
        return 0;
    case WM_SETCURSOR:
        // The busy cursor over the whole window during a run, the controls'
        // own included (theirs ask the window first).
        if (FRunning) {
            SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
            return TRUE;
        }
        break;
    case WM_RUN_CALL:
        return RunCall(*reinterpret_cast<const std::function<void()> *>(lParam));
    case WM_RUN_POST: {
        const std::unique_ptr<std::function<void()>> posted(reinterpret_cast<std::function<void()> *>(lParam));
        if (!FDestroying) {
            try {
                (*posted)();
            } catch (...) {
                // A step of the progress that could not be shown.
            }
        }
        return 0;
    }
    case WM_RUN_ENDED:
        RunEnded();
        return 0;
    case WM_CLOSE:
        if (FRunning)
            AskToStop();
        else
            DestroyWindow(FHandle);
        return 0;
    case WM_DESTROY: {
        if (FRunning) {
            // Gone during a run: the worker is asked to stop, and its calls
            // come back at once; the form waits for it when it goes.
            FDestroying = true;
            RequestStop();
            SetEvent(FQuestionClosed);
        }
        MSG posted;
        while (PeekMessageW(&posted, FHandle, WM_RUN_POST, WM_RUN_POST, PM_REMOVE))
            delete reinterpret_cast<std::function<void()> *>(posted.lParam);
        FHandle = nullptr;
        PostQuitMessage(0);
        return 0;
    }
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
    FStatus = text;
    HideProgress();
    // How far the run has come is not known until its first import tells.
    if (!text.empty() && FRunning) {
        SetMarquee(true);
        ShowWindow(ImportProgress, SW_SHOWNA);
    }
    SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Wide(text).c_str()));
    // Painted at once, before the box that may follow.
    UpdateWindow(StatusBar1);
}

void TMainForm::ShowProgress(std::u16string_view label, double fraction)
{
    if (!FRunning || FStatus.empty())
        return;
    if (label != FProgressLabel) {
        FProgressLabel = label;
        const std::u16string text = FStatus + u" " + FProgressLabel;
        SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Wide(text).c_str()));
        UpdateWindow(StatusBar1);
    }
    SetMarquee(fraction < 0);
    if (fraction >= 0)
        SendMessageW(ImportProgress, PBM_SETPOS, WPARAM(std::lround(std::min(fraction, 1.0) * ProgressSteps)), 0);
    ShowWindow(ImportProgress, SW_SHOWNA);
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

void TMainForm::HideProgress()
{
    ShowWindow(ImportProgress, SW_HIDE);
    SetMarquee(false);
    SendMessageW(ImportProgress, PBM_SETPOS, 0, 0);
    FProgressLabel.clear();
}

void TMainForm::SetRunning(bool running)
{
    FRunning = running;
    const bool active = GetActiveWindow() == FHandle;
    if (running) {
        const HWND focus = GetFocus();
        FFocusBeforeRun = focus && IsChild(FHandle, focus) ? focus : FFocus;
        if (active)
            SetFocus(FHandle);
    }
    // Every control but Close, which asks to stop the run, takes no input.
    for (HWND control : {Label1, DFSourceEdit, DFSourceBrowse, Label2, DFTargetEdit, DFTargetBrowse, ImportBtn, Label3})
        EnableWindow(control, !running);
    for (HWND box : FCheckBoxes)
        EnableWindow(box, !running);
    if (!running) {
        HideProgress();
        FFocus = FFocusBeforeRun;
        if (active)
            SetFocus(FFocus && IsWindow(FFocus) ? FFocus : DFSourceEdit);
    }
    RefreshCursor();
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

void TMainForm::ImportBtnClick()
{
    if (FRunning)
        return;
    TSelection ticked{};
    for (std::size_t i = 0; i < FCheckBoxes.size(); ++i)
        ticked[i] = IsChecked(FCheckBoxes[i]);
    std::u16string source = WindowText(DFSourceEdit);
    std::u16string dest = WindowText(DFTargetEdit);

    ClearStopRequest();
    FCloseAfterRun = false;
    FCloseWanted = false;
    FRunEscaped = nullptr;
    SetEvent(FQuestionClosed);
    SetRunning(true);
    FRunHost = std::make_unique<TRunHost>(*this, FHandle, FQuestionClosed);
    try {
        FWorker = std::thread([this, host = FRunHost.get(), window = FHandle, source = std::move(source),
                               dest = std::move(dest), ticked] {
            try {
                RunImports(host->Parts(), source, dest, ticked, [host](std::u16string_view text) { host->SetStatus(text); },
                           TRunOptions{.SummaryAfterStop = true, .Program = u"velmora7-import " VELMORA_VERSION});
            } catch (...) {
                // RunImports shows its own errors; this is what got past it.
                FRunEscaped = std::current_exception();
            }
            // The run's last message, after all it posted: the window's thread
            // joins this one when it comes.
            while (!PostMessageW(window, WM_RUN_ENDED, 0, 0) && IsWindow(window))
                Sleep(10);
        });
    } catch (const std::system_error &) {
        FRunEscaped = std::current_exception();
        RunEnded();
    }
}

LRESULT TMainForm::RunCall(const std::function<void()> &function)
{
    if (FAskingStop)
        return CallDeferred;
    RunPostedBefore();
    if (!FDestroying) {
        ++FInCall;
        try {
            function(); // TMarshallingHost carries what its functions raise to the worker
        } catch (...) {
        }
        --FInCall;
    }
    // A close that came while a box of the run was up is asked about now.
    if (FCloseWanted && FInCall == 0 && FHandle) {
        FCloseWanted = false;
        PostMessageW(FHandle, WM_CLOSE, 0, 0);
    }
    return CallDone;
}

void TMainForm::RunPostedBefore()
{
    // What the worker posted before a call is done before it, as the worker did
    // it: the last progress of an import comes before its counts, and none
    // after the status line is cleared.
    MSG message;
    while (FHandle && PeekMessageW(&message, FHandle, WM_RUN_POST, WM_RUN_POST, PM_REMOVE))
        HandleMessage(message.message, message.wParam, message.lParam);
}

void TMainForm::RunEnded()
{
    // The worker posted this as its last act: it has returned, or is about to.
    if (FWorker.joinable())
        FWorker.join();
    FRunHost.reset();
    if (!FAskingStop)
        DropWaitingInput();
    SetRunning(false);
    ++FRunsEnded;
    std::exception_ptr escaped = std::exchange(FRunEscaped, nullptr);
    if (FDestroying)
        return;
    ShowEscapedError(FHost, escaped);
    if (FCloseAfterRun && FHandle)
        DestroyWindow(FHandle);
}

void TMainForm::AskToStop()
{
    if (FAskingStop || FCloseAfterRun || FDestroying)
        return;
    if (FInCall > 0) {
        // A box of the run is up: asked once it is answered.
        FCloseWanted = true;
        return;
    }
    FAskingStop = true;
    ResetEvent(FQuestionClosed);
    const TAnswer answer = FHost.ShowMessageBox(TMessageKind::Confirmation, u"Stop the import?");
    FAskingStop = false;
    SetEvent(FQuestionClosed);
    if (answer != TAnswer::Yes || !FHandle)
        return;
    if (!FRunning) {
        DestroyWindow(FHandle); // the run ended while the question was up
        return;
    }
    // The import under way is dropped and its old file kept; the summary of the
    // run follows, then the window closes.
    FCloseAfterRun = true;
    RequestStop();
}

void TMainForm::WaitForRun()
{
    // The worker's calls and its last message come through this thread's queue.
    bool quit = false;
    int quitCode = 0;
    while (FRunning && FHandle) {
        MSG message;
        while (FRunning && FHandle && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = int(message.wParam);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (FRunning && FHandle)
            MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    if (quit)
        PostQuitMessage(quitCode);
}

void TMainForm::CloseBtnClick() { SendMessageW(FHandle, WM_CLOSE, 0, 0); }
