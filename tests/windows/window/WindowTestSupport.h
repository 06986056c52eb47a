// What the tests of the Windows window share: the desktop they run on, the
// program's message loop, keys and clicks that go through the system's input
// queue as the operator's do, the controls' places, and a driver that answers
// the host's boxes from a second thread while the test's thread is inside them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "TestSupport.h"
#include "app/win32/MainForm.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace WindowTest {

// The desktop the tests run on (see main): noted by the test's thread; every
// other thread that looks at windows or sends input joins it first.
void NoteDesktop();
void JoinDesktop();
bool IsWine();
// True when the host's boxes are task dialogs (TaskDialogIndirect exists).
bool HasTaskDialogs();
// Prints a check that this system cannot make, once per reason.
void ReportSkipped(const std::string &reason);

// Waits, without running messages, until done() is true; false when it took
// longer than milliseconds. For a thread other than the window's.
bool WaitUntil(const std::function<bool()> &done, int milliseconds);

std::string Narrow(std::wstring_view text);
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);

// Runs the waiting messages as the program's message loop does (the form's
// PreTranslateMessage, then TranslateMessage and DispatchMessageW) until none
// has come for quietMs, at most maxMs. True when the quit message came.
bool Pump(TMainForm *form, int quietMs = 60, int maxMs = 3000);

// Keys, text and clicks as the operator's. Under Wine on an X display they go
// through the X server (xdotool), as a keyboard's and a mouse's do, to the
// window that has the X server's focus or is under the pointer: what Wine and
// the window system make of them (the default button, the focus, Tab and
// Escape in a box) is tested with them. Elsewhere SendInput, to the
// foreground window.
bool SendsThroughXServer();
void PressKey(WORD key, bool shift = false, bool alt = false);
void TypeText(std::wstring_view text);
void ClickAt(POINT screen);
void Click(HWND control); // at its centre

// Writes a 24-bit BMP of the window as the screen shows it, frame and caption
// included, beside the test program; gives its path, and the pixels (32-bit,
// top row first) with their width and height. Empty when it cannot.
std::wstring SaveWindowPicture(HWND window, const wchar_t *fileName, int &width, int &height,
                               std::vector<DWORD> &pixels);

// A control of the form, by the name the form's layout table gives it.
inline HWND Control(TMainForm &form, std::string_view name) { return form.Control(U16(name)); }
// A control's place in its form's client area.
RECT PlaceInClient(HWND control, HWND form);
bool IsTicked(HWND box);
// The simple-mode text of a status bar.
std::wstring StatusText(HWND statusBar);
// How many pixels of a control's client area, as the screen shows it, are dark:
// its text, when its background is light.
std::size_t DarkPixels(HWND control);
// "error", "warning", "information", "question", "none" or "other", by the pixels of the icon.
std::string IconName(HICON icon);

// A timer of the calling thread: its function runs each time the message loop
// (the program's, or a box's) dispatches its WM_TIMER. What a test looks at,
// and does, on the window's thread while a run goes on.
class TThreadTimer
{
public:
    TThreadTimer(UINT intervalMs, std::function<void()> tick);
    ~TThreadTimer();
    TThreadTimer(const TThreadTimer &) = delete;
    TThreadTimer &operator=(const TThreadTimer &) = delete;

private:
    UINT_PTR FId;
};

// The window as the program opens it: created on the host, shown at the centre
// of the screen and made the foreground window. Destroyed at the end of the
// test, with the quit message that its destruction leaves in the queue.
template <class THostType>
class TOpenForm
{
public:
    THostType Host;

    TOpenForm() = default;
    ~TOpenForm() { Close(); }
    TOpenForm(const TOpenForm &) = delete;
    TOpenForm &operator=(const TOpenForm &) = delete;

    // The host's settings must be in place first: the creation step reads them.
    void Open()
    {
        FForm = std::make_unique<TMainForm>(Host);
        REQUIRE(FForm->Create(GetModuleHandleW(nullptr)));
        if constexpr (requires { Host.SetOwnerWindow(HWND{}); })
            Host.SetOwnerWindow(FForm->Handle()); // as the program does
        FForm->Show(SW_SHOW);
        SetForegroundWindow(FForm->Handle());
        Pump();
        REQUIRE(GetForegroundWindow() == FForm->Handle());
    }
    TMainForm &Form() { return *FForm; }
    HWND Handle() const { return FForm->Handle(); }
    bool Pump(int quietMs = 60) { return WindowTest::Pump(FForm.get(), quietMs); }
    // Makes the window the active one again, before a box is opened over it.
    void Activate()
    {
        REQUIRE(SetForegroundWindow(FForm->Handle()));
        Pump(30);
    }
    // Clicks Import, with the mouse.
    void ClickImport()
    {
        FRunsBefore = FForm->RunsEnded();
        Click(FForm->ImportBtn);
    }
    // Runs the program's message loop until the run that ClickImport started has
    // ended (the window takes input again), then until the window is quiet.
    // False when that took longer than maxMs. Sets quit when the quit message came.
    bool WaitForRun(int maxMs = 60000, bool *quit = nullptr)
    {
        const ULONGLONG end = GetTickCount64() + ULONGLONG(maxMs);
        bool quitCame = false;
        while (FForm->RunsEnded() == FRunsBefore && GetTickCount64() < end)
            quitCame = WindowTest::Pump(FForm.get(), 0, 50) || quitCame;
        quitCame = Pump() || quitCame;
        if (quit)
            *quit = quitCame;
        return FForm->RunsEnded() > FRunsBefore && !FForm->Running();
    }
    void Close()
    {
        FForm.reset();
        WindowTest::Pump(nullptr, 0);
    }

private:
    std::unique_ptr<TMainForm> FForm;
    int FRunsBefore = 0;
};

// What one box looked like while it was up.
struct TSeenBox
{
    std::string Title;
    std::string Text;                 // its message as the box shows it
    std::vector<std::string> Buttons; // the texts of its buttons, left to right
    std::string DefaultButton;
    std::string Icon;                 // as IconName
    bool MessageBox = false;          // a MessageBoxW box, not a task dialog
    bool FirstTaskDialog = false;     // the first task dialog of this process
    RECT Place{};                     // on the screen
    HWND Owner = nullptr;
    bool OwnerEnabled = true;         // while the box was up
    bool Closed = false;              // closed by the step's action
};

// TabEnter: Tab, which moves the focus to the next button, then Enter.
enum class TBoxAction { Click, Escape, Enter, AltF4, CloseButton, TabEnter };

struct TBoxStep
{
    TBoxAction Action;
    std::string Button;                     // Click: the text of the button, clicked with the mouse
    std::function<void(HWND box)> WhileUp;  // on the driver's thread, before the action
    int WaitMs = 10000;                     // how long the box may take to come up
};

// Answers the boxes of the test's thread from a second thread: one step for each
// box, in order. A box that does not close after its action is closed all the
// same (close command, then its first button), so that no test hangs.
class TBoxDriver
{
public:
    explicit TBoxDriver(std::vector<TBoxStep> steps);
    ~TBoxDriver();
    TBoxDriver(const TBoxDriver &) = delete;
    TBoxDriver &operator=(const TBoxDriver &) = delete;
    // Waits for the steps to end; one entry for each box that came up.
    const std::vector<TSeenBox> &Finish();

private:
    void Run(std::vector<TBoxStep> steps);

    DWORD FThread;
    std::vector<TSeenBox> FSeen;
    std::thread FWorker;
};

} // namespace WindowTest
