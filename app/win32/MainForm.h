// The main window on Windows, in native Win32 controls: the two data folders,
// the eight kinds of data and the Import and Close buttons. The creation step
// runs when the window is created, before it is first shown.
//
// A run goes on a worker thread while the window stays alive: it paints, takes
// no input but the Close button's, shows the busy cursor and, in the status
// bar, the import under way and its progress. Every operation the run asks of
// the host is done by the window's thread (see TMarshallingHost); closing the
// window during a run asks whether to stop it.
#pragma once

#include <windows.h>

#include "run/ImportRun.h"

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class THost;

class TMainForm
{
public:
    // The identifiers of the controls; 1 and 2 (IDOK, IDCANCEL) are never used,
    // so that Enter and Escape reach no control.
    enum : int {
        IdLabel1 = 101,
        IdDFSourceEdit,
        IdDFSourceBrowse,
        IdLabel2,
        IdDFTargetEdit,
        IdDFTargetBrowse,
        IdImportBtn,
        IdStatusBar1,
        IdCloseBtn,
        IdLabel3,
        IdImportProgress,      // in the status bar
        IdFirstCheckBox = 201, // then one for each row of the run table, in its order
    };

    // The messages through which a run's worker reaches the window's thread.
    enum : UINT {
        WM_RUN_CALL = WM_APP + 1, // LPARAM: a const std::function<void()> *, run before SendMessageW returns
        WM_RUN_POST,              // LPARAM: a std::function<void()> * from new, run and deleted
        WM_RUN_ENDED,             // the worker's last message: the run is over
    };

    explicit TMainForm(THost &host);
    // During a run: asks it to stop, and waits for its end (its boxes are not
    // shown any more).
    ~TMainForm();
    TMainForm(const TMainForm &) = delete;
    TMainForm &operator=(const TMainForm &) = delete;

    // Creates the window and its controls (the creation step runs here); false
    // when the system refuses.
    bool Create(HINSTANCE instance);
    HWND Handle() const { return FHandle; }
    // Shows the window at the centre of the screen.
    void Show(int showCommand);
    // What the message loop must do with a message before dispatching it: Tab and
    // the arrow keys move between the controls, Enter and Escape do nothing. True
    // when the message was dealt with.
    bool PreTranslateMessage(MSG &message);
    // True from the click on Import until the run has ended and the window takes
    // input again.
    bool Running() const { return FRunning; }
    // How many runs have ended since the form was made.
    int RunsEnded() const { return FRunsEnded; }

    HWND Label1 = nullptr;
    HWND DFSourceEdit = nullptr;
    HWND DFSourceBrowse = nullptr;
    HWND Label2 = nullptr;
    HWND DFTargetEdit = nullptr;
    HWND DFTargetBrowse = nullptr;
    HWND ImportBtn = nullptr;
    HWND StatusBar1 = nullptr;
    HWND CloseBtn = nullptr;
    HWND Label3 = nullptr;
    HWND ImportProgress = nullptr; // a child of the status bar, shown during a run
    HWND SystemCB = nullptr;
    HWND LanguageCB = nullptr;
    HWND AccountsCB = nullptr;
    HWND RingCB = nullptr;
    HWND TourneyCB = nullptr;
    HWND BuddyCB = nullptr;
    HWND BlacklistCB = nullptr;
    HWND PlayerNotesCB = nullptr;

    void FormCreate();
    void DFSourceBrowseClick();
    void DFTargetBrowseClick();
    void ImportBtnClick();
    void CloseBtnClick();

    // The window's class name.
    static constexpr const wchar_t *ClassName = L"TMainForm";

private:
    class TRunHost;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Place(const wchar_t *className, DWORD style, int id, const wchar_t *caption, int left, int top, int width,
               int height);
    int Scale(int pixels) const;
    void BrowseInto(HWND edit);
    void SetStatusLine(std::u16string_view text);
    void ShowProgress(std::u16string_view label, double fraction);
    void HideProgress();
    void SetMarquee(bool on);
    void SetRunning(bool running);
    void RefreshCursor();
    LRESULT RunCall(const std::function<void()> &function);
    void RunPostedBefore();
    void RunEnded();
    void AskToStop();
    void WaitForRun();

    THost &FHost;
    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    HFONT FBoldFont = nullptr;
    int FDpi = 96;
    HWND FFocus = nullptr; // the control that had the focus when the window was left

    // The run: its worker, the host the worker talks to, and what escaped it.
    bool FRunning = false;
    int FRunsEnded = 0;
    std::thread FWorker;
    std::unique_ptr<TRunHost> FRunHost;
    std::exception_ptr FRunEscaped;       // written by the worker before its last message
    HWND FFocusBeforeRun = nullptr;
    std::u16string FStatus;               // the status line that the run set ("Importing...")
    std::u16string FProgressLabel;        // the import whose progress is shown
    bool FMarquee = false;
    int FInCall = 0;                      // depth of the worker's calls being run
    bool FAskingStop = false;             // "Stop the import?" is up: the worker's calls wait
    HANDLE FQuestionClosed = nullptr;     // set while no such question is up
    bool FCloseWanted = false;            // a close came during a call: asked once the call is done
    bool FCloseAfterRun = false;          // the operator chose to stop: the window closes after the run
    bool FDestroying = false;             // the form goes away: the worker's calls are not run
    // The check boxes in the order of the run table.
    std::array<HWND, ImportCount> FCheckBoxes{};
};

// The text of a window or control.
std::u16string WindowText(HWND window);
