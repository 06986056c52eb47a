// The main window on Windows, in native Win32 controls: the two data folders,
// the eight kinds of data and the Import and Close buttons, made from the form's
// layout table. The creation step runs when the window is created, before it is
// first shown.
//
// A run goes on a worker thread while the window stays alive: it paints, takes
// no input but the Close button's, shows the busy cursor and, in the status
// bar, the import under way and its progress. Every operation the run asks of
// the host is done by the window's thread; closing the window during a run asks
// whether to stop it. The run, the creation step and the Browse buttons are
// TRunController's, to which the window binds its controls (TFormView): the
// window draws, the controller decides.
#pragma once

#include <windows.h>

#include "app/form/RunController.h"

#include <array>
#include <atomic>
#include <string>

class THost;

class TMainForm : private TFormView
{
public:
    // The identifiers of the controls: from IdLabel1 on, those of the layout
    // table's rows in their order, but for the check boxes, which have theirs from
    // IdFirstCheckBox on in the order of the run table. 1 and 2 (IDOK, IDCANCEL)
    // are never used, so that Enter and Escape reach no control.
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
        IdImportLabel,         // in the status bar, at the left of the progress bar
        IdFirstCheckBox = 201, // then one for each row of the run table, in its order
    };

    // The message through which a run's worker wakes the window's thread: what
    // it sent meanwhile is taken from the run's queue.
    enum : UINT { WM_RUN_WAKE = WM_APP + 1 };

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
    bool Running() const { return FController.Running(); }
    // How many runs have ended since the form was made.
    int RunsEnded() const { return FController.RunsEnded(); }
    // The control of that name in the layout table (null for none); the check box
    // of a kind of data, given by its index in the run table.
    HWND Control(std::u16string_view name) const;
    HWND CheckBox(std::size_t kind) const;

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
    // Children of the status bar, shown during a run at its right: the import
    // under way, and how far it has come.
    HWND ImportLabel = nullptr;
    HWND ImportProgress = nullptr;

    void FormCreate();
    void DFSourceBrowseClick();
    void DFTargetBrowseClick();
    void ImportBtnClick();
    void CloseBtnClick();

    // The window's class name.
    static constexpr const wchar_t *ClassName = L"TMainForm";

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Place(std::size_t row);
    int Scale(int pixels) const;
    void SetMarquee(bool on);
    void RefreshCursor();

    // TFormView
    std::u16string ControlText(std::size_t row) override;
    bool IsChecked(std::size_t row) override;
    void SetEnabled(std::size_t row, bool enabled) override;
    void ShowBusyCursor(bool busy) override;
    void KeepFocus() override;
    void RestoreFocus() override;
    void SetControlText(std::size_t row, std::u16string_view text) override;
    void FinishPainting() override;
    void ShowStatusText(std::u16string_view text) override;
    void ShowImportProgress(std::u16string_view label, double fraction) override;
    void HideImportProgress() override;
    TAnswer Ask(TMessageKind kind, std::u16string_view question) override;
    void WakeWindow() override;
    void Close() override;
    void CloseLater() override;
    void AfterRun() override;

    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    HFONT FBoldFont = nullptr;
    int FDpi = 96;
    HWND FFocus = nullptr; // the control that had the focus when the window was left
    // The controls, in the rows of the layout table.
    std::array<HWND, FormControlCount> FControls{};

    HWND FFocusBeforeRun = nullptr;
    std::u16string FProgressLabel;        // the import whose progress is shown
    bool FMarquee = false;
    // The window the run's worker wakes (null once it is gone), and the thread
    // that owns it.
    std::atomic<HWND> FWakeTarget{nullptr};
    DWORD FWindowThread = GetCurrentThreadId();
    // The run, last: it goes first, its worker ended, while the window is still whole.
    TRunController FController;
};

// The text of a window or control.
std::u16string WindowText(HWND window);
