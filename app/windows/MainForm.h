// The main window on Windows, in native Win32 controls: the two data folders,
// the eight kinds of data and the Import and Close buttons. The creation step
// runs when the window is created, before it is first shown.
#pragma once

#include <windows.h>

#include "app/ImportRun.h"

#include <array>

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
        IdFirstCheckBox = 201, // then one for each row of the run table, in its order
    };

    explicit TMainForm(THost &host);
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
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Place(const wchar_t *className, DWORD style, int id, const wchar_t *caption, int left, int top, int width,
               int height);
    int Scale(int pixels) const;
    void BrowseInto(HWND edit);
    void SetStatusLine(std::u16string_view text);

    THost &FHost;
    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    HFONT FBoldFont = nullptr;
    int FDpi = 96;
    bool FRunning = false;
    HWND FFocus = nullptr; // the control that had the focus when the window was left
    // The check boxes in the order of the run table.
    std::array<HWND, ImportCount> FCheckBoxes{};
};

// The text of a window or control.
std::u16string WindowText(HWND window);
