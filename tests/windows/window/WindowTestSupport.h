// What the tests of the Windows window share: the desktop they run on, the
// program's message loop, keys and clicks that go through the system's input
// queue as the operator's do, the controls' places, and a driver that answers
// the host's boxes from a second thread while the test's thread is inside them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "TestSupport.h"
#include "app/windows/MainForm.h"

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

std::string Narrow(std::wstring_view text);
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);

// Runs the waiting messages as the program's message loop does (the form's
// PreTranslateMessage, then TranslateMessage and DispatchMessageW) until none
// has come for quietMs, at most maxMs. True when the quit message came.
bool Pump(TMainForm *form, int quietMs = 60, int maxMs = 3000);

// Keys, text and clicks as the operator's: SendInput, to the foreground window.
void PressKey(WORD key, bool shift = false, bool alt = false);
void TypeText(std::wstring_view text);
void ClickAt(POINT screen);
void Click(HWND control); // at its centre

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
        FForm->Show(SW_SHOW);
        SetForegroundWindow(FForm->Handle());
        Pump();
        REQUIRE(GetForegroundWindow() == FForm->Handle());
    }
    TMainForm &Form() { return *FForm; }
    HWND Handle() const { return FForm->Handle(); }
    bool Pump(int quietMs = 60) { return WindowTest::Pump(FForm.get(), quietMs); }
    void Close()
    {
        FForm.reset();
        WindowTest::Pump(nullptr, 0);
    }

private:
    std::unique_ptr<TMainForm> FForm;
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

enum class TBoxAction { Click, Escape, AltF4, CloseButton };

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
