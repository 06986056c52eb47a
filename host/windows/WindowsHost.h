// The host of the Windows window: task dialogs (message boxes where there are
// none), the shell's folder picker and the general error display, over the
// system operations of TSystemHost.
#pragma once

#include "host/SystemHost.h"

class TWindowsHost : public TSystemHost
{
public:
    bool SelectFolder(std::u16string_view title, std::u16string &path) override;
    TAnswer ShowMessageBox(TMessageKind kind, std::u16string_view text) override;
    void ShowError(std::u16string_view message, std::u16string_view context) override;

    // The title of the general error display: the program file's name up to its
    // first "." with every character after the first in lower case.
    static std::u16string ApplicationTitle(std::u16string_view programFileName);
};
