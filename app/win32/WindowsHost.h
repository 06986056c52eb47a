// The host of the Windows window: task dialogs (message boxes where there are
// none), the summary with its details and its report, the shell's folder picker
// and the general error display, over the system operations of TSystemHost.
#pragma once

#include <windows.h>

#include "host/SystemHost.h"

class TWindowsHost : public TSystemHost
{
public:
    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;
    // The information box of the summary, with the details collapsed under it
    // and "Save report..." beside OK: the report goes, as JSON, to a file the
    // operator chooses, and the box stays up.
    void ShowSummary(std::u16string_view summary, std::u16string_view details, const TReportToSave &report) override;

    // The window that owns the boxes and the picker; while none is set (or it
    // is gone), the active window of the calling thread.
    void SetOwnerWindow(HWND window) { FOwner = window; }

    // The title of the general error display: the program file's name up to its
    // first "." with every character after the first in lower case.
    static std::u16string ApplicationTitle(std::u16string_view programFileName);

private:
    HWND Owner() const;

    HWND FOwner = nullptr;
};

// A question of the window's own, in the program's box, owned by owner: Yes
// only when the operator chose it; No, the box's default button, for No, Enter,
// Escape or the box closed.
TAnswer AskWithNoByDefault(HWND owner, TMessageKind kind, std::u16string_view text);
