// velmora7-import.exe: the window on Windows.
#include <windows.h>
#include <commctrl.h>

#include "app/win32/MainForm.h"
#include "app/win32/WindowsHost.h"

// Sets up the host and the form, then pumps messages until the form's WM_DESTROY posts the quit
// message.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    TWindowsHost host;
    // Declared after the host its controller is given, so it is destroyed first.
    TMainForm form(host);
    if (!form.Create(instance))
        return 1;
    // The boxes, the run's among them, are the window's own.
    host.SetOwnerWindow(form.Handle());
    form.Show(showCommand);
    MSG message;
    // Above zero, since GetMessageW returns -1 on failure and 0 for WM_QUIT.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!form.PreTranslateMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return int(message.wParam);
}
