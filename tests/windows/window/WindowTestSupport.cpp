/*
 * Implements the window tests' tools for two threads: the test's thread creates windows and runs
 * their messages, while a TBoxDriver worker finds, records and answers the boxes that hold the
 * test's thread in a loop of their own. The desktop has to be noted before a driver is made,
 * because the worker joins it before it looks for windows. Keys and clicks go out through xdotool
 * or SendInput; the xdotool way notes the time, and Pump then waits longer for input still on its
 * way. Pictures, dark pixels and icon names all come from 32-bit pixels copied into memory
 * bitmaps.
 */
#include "WindowTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace WindowTest {

namespace {
constexpr UINT WM_SYSTIMER = 0x0118; // the system's own timers, the caret's blink among them

// Set by NoteDesktop and read by JoinDesktop without a lock, so it must be set before the other
// threads start.
HDESK TestDesktop = nullptr;
// The functions of the thread timers, by their identifiers.
std::map<UINT_PTR, std::function<void()>> Timers;

// A timer without a window can carry no object, so its identifier is looked up in Timers. One that
// is not found is ignored: a WM_TIMER may still be queued after KillTimer.
void CALLBACK FireTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    const auto timer = Timers.find(id);
    if (timer != Timers.end()) {
        const std::function<void()> tick = timer->second; // the timer may go while it runs
        tick();
    }
}
// Shared by all drivers of the process, so that only one box is ever marked as the first task
// dialog.
std::atomic<int> TaskDialogsSeen{0};
// When keys or clicks were last sent through the X server, and how long the
// messages they bring are waited for after that.
std::atomic<ULONGLONG> LastXInput{0};
// Input sent at tick 10000 keeps Pump waiting until tick 10300 even with a quietMs of 60, unless
// maxMs ends it earlier.
constexpr ULONGLONG XInputSettleMs = 300;

// The pixels of an icon drawn at 32 x 32 on a fixed background.
std::vector<DWORD> IconPixels(HICON icon)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    // A negative height puts the top row first in memory.
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The transparent parts of an icon keep this colour, so two drawings of the same icon have
    // equal pixels.
    std::fill_n(static_cast<DWORD *>(bits), 32 * 32, 0x00FF00FFu);
    DrawIconEx(memory, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bits are
    // read directly.
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<DWORD *>(bits), static_cast<DWORD *>(bits) + 32 * 32);
    // A bitmap cannot be deleted while it is selected, and deleting it frees bits, which is why
    // the pixels were copied first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Goes through EnumThreadWindows as its LPARAM: the boxes to pass over on the way in, the new one
// on the way out. Handled is borrowed from the caller.
struct TFindBox
{
    std::set<HWND> *Handled;
    HWND Found;
};

// #32770 is the system's window class for dialogs. Handled boxes are passed over, so that one
// still on the screen is not taken for the next; FALSE ends the enumeration at the first match.
BOOL CALLBACK FindBox(HWND window, LPARAM data)
{
    auto *find = reinterpret_cast<TFindBox *>(data);
    if (ClassOf(window) == L"#32770" && IsWindowVisible(window) && !find->Handled->count(window)) {
        find->Found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM data)
{
    reinterpret_cast<std::vector<HWND> *>(data)->push_back(child);
    return TRUE;
}

// All events go in one SendInput call, so that no other input can come between a modifier and its
// key.
void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys)
{
    std::vector<INPUT> inputs;
    for (const auto &[key, down] : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Reads the box from the driver's thread; the messages sent here are answered by the box's own
// loop. firstButton must come in as null and gets the first visible button in enumeration order,
// which need not be the leftmost.
TSeenBox Inspect(HWND box, HWND &firstButton)
{
    TSeenBox seen;
    seen.Title = Narrow(TextOf(box));
    seen.MessageBox = GetDlgItem(box, 0xFFFF) != nullptr; // the message text of a MessageBoxW box
    if (!seen.MessageBox)
        seen.FirstTaskDialog = ++TaskDialogsSeen == 1;
    GetWindowRect(box, &seen.Place);
    seen.Owner = GetWindow(box, GW_OWNER);
    // A modal box disables its owner, so this must be read before the box closes. It is false when
    // there is no owner.
    seen.OwnerEnabled = seen.Owner && IsWindowEnabled(seen.Owner);
    std::vector<HWND> children;
    EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
    std::vector<std::pair<LONG, std::string>> buttons;
    seen.Icon = "none";
    for (HWND child : children) {
        if (!IsWindowVisible(child))
            continue;
        const std::wstring kind = ClassOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        // The type is only a part of the style bits; without the mask, any other flag would spoil
        // the comparison.
        if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
            seen.Icon = IconName(reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)));
        } else if (kind == L"Static" && !TextOf(child).empty()) {
            // Several texts are joined with a bar: "A" and "B" give "A|B".
            seen.Text += (seen.Text.empty() ? "" : "|") + Narrow(TextOf(child));
        } else if (kind == L"Button") {
            RECT place{};
            GetWindowRect(child, &place);
            buttons.emplace_back(place.left, Narrow(TextOf(child)));
            if (!firstButton)
                firstButton = child;
        }
    }
    // Pairs sort by left edge first: "No" at 300 and "Yes" at 200 come out as Yes, No.
    std::sort(buttons.begin(), buttons.end());
    for (const auto &button : buttons)
        seen.Buttons.push_back(button.second);
    // The high word tells whether there is a default button, the low word is its identifier.
    // Without one, DefaultButton stays empty.
    const LRESULT defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
    if (HIWORD(defaultId) == DC_HASDEFID)
        seen.DefaultButton = Narrow(TextOf(GetDlgItem(box, LOWORD(defaultId))));
    return seen;
}

// The whole text must match, an & that marks an access key included. Null when no button has it.
HWND FindButton(HWND box, const std::string &text)
{
    std::vector<HWND> children;
    EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children)
        if (ClassOf(child) == L"Button" && Narrow(TextOf(child)) == text)
            return child;
    return nullptr;
}
}

// The condition is tested before the clock, so one that already holds succeeds even with 0
// milliseconds. It is called about every 10 ms and must bear being repeated.
bool WaitUntil(const std::function<bool()> &done, int milliseconds)
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(milliseconds);
    while (!done()) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(10);
    }
    return true;
}

void NoteDesktop() { TestDesktop = GetThreadDesktop(GetCurrentThreadId()); }

// SetThreadDesktop fails for a thread that already has windows or hooks, so a thread calls this
// before anything else.
void JoinDesktop() { SetThreadDesktop(TestDesktop); }

bool IsWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// GetModuleHandleW finds only a library that is already loaded, so the answer is false until
// comctl32 is in the process.
bool HasTaskDialogs()
{
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    return controls && GetProcAddress(controls, "TaskDialogIndirect");
}

void ReportSkipped(const std::string &reason)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (reported.insert(reason).second) {
        std::printf("SKIPPED: %s\n", reason.c_str());
        // Flushed at once, so that the line is not lost if the process ends abruptly later.
        std::fflush(stdout);
    }
}

// wchar_t has 16 bits on Windows, so copying unit by unit keeps surrogate pairs whole.
std::string Narrow(std::wstring_view text) { return U8(std::u16string(text.begin(), text.end())); }

// Gives at most 4095 characters, and an empty text on failure. For a window of another thread this
// sends a message, so that thread must be handling messages.
std::wstring TextOf(HWND window)
{
    wchar_t text[4096] = {};
    GetWindowTextW(window, text, 4096);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Two limits run side by side: quietUntil moves on with each message that counts, while end stays
// fixed. With 60 and 3000, a message at 1000 ms moves the quiet limit to 1060 ms, but steady
// traffic stops at the first check past 3000 ms. With quietMs 0 and no recent X input, the queue
// is emptied and the call returns.
bool Pump(TMainForm *form, int quietMs, int maxMs)
{
    bool quit = false;
    const ULONGLONG end = GetTickCount64() + ULONGLONG(maxMs);
    // Keys and clicks sent through the X server reach the program once Wine
    // has read them from its connection, which a busy machine may hold up: the
    // messages are waited for a while after them, however quiet the queue.
    ULONGLONG quietUntil = std::max(GetTickCount64() + ULONGLONG(quietMs), LastXInput.load() + XInputSettleMs);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The message is removed from the queue here, so the result is the caller's only sign
            // of it. The loop goes on, to run what else is waiting.
            if (message.message == WM_QUIT) {
                quit = true;
                continue;
            }
            // The handle is asked for anew each time, because a message just dispatched may have
            // destroyed the window. Close passes a null form to empty the queue after the form is
            // gone.
            if (!form || !form->Handle() || !form->PreTranslateMessage(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            // The caret's blink timer never stops: it is no sign of work going on.
            if (message.message != WM_TIMER && message.message != WM_SYSTIMER)
                quietUntil = std::max(GetTickCount64() + ULONGLONG(quietMs), LastXInput.load() + XInputSettleMs);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= quietUntil || now >= end)
            return quit;
        // Both limits are greater than now at this point, so the unsigned subtraction cannot wrap
        // around. Any new input or message ends the wait early.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min(quietUntil, end) - now), QS_ALLINPUT);
    }
}

namespace {
// xdotool, where it can be run: under Wine, on an X display.
const std::wstring &XDoToolPath()
{
    // Worked out once per process. Z: is the drive under which Wine shows the Unix root; an empty
    // path means that SendInput is used instead.
    static const std::wstring path = [] {
        const std::wstring program = L"Z:\\usr\\bin\\xdotool";
        return IsWine() && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0
                       && GetFileAttributesW(program.c_str()) != INVALID_FILE_ATTRIBUTES
                   ? program
                   : std::wstring();
    }();
    return path;
}

// The name xdotool gives a key.
std::wstring XKeyName(WORD key)
{
    // The names are case-sensitive. The virtual key codes of letters and digits equal their
    // character codes, so 0x41 gives "A".
    switch (key) {
    case VK_TAB:
        return L"Tab";
    case VK_RETURN:
        return L"Return";
    case VK_ESCAPE:
        return L"Escape";
    case VK_SPACE:
        return L"space";
    case VK_F4:
        return L"F4";
    case VK_LEFT:
        return L"Left";
    case VK_RIGHT:
        return L"Right";
    case VK_UP:
        return L"Up";
    case VK_DOWN:
        return L"Down";
    default:
        return std::wstring(1, wchar_t(key)); // a letter or a digit
    }
}
}

bool SendsThroughXServer() { return !XDoToolPath().empty(); }

void XDoTool(const std::wstring &arguments)
{
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The program
    // is given by its path; the first word here is only its argument zero.
    std::wstring command = L"xdotool " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    REQUIRE(CreateProcessW(XDoToolPath().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process));
    WaitForSingleObject(process.hProcess, 10000);
    // Noted after the wait for the tool, so that the settling time counts from the end of sending
    // and not from its start.
    LastXInput = GetTickCount64();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Shift wins when both modifiers are asked for.
void PressKey(WORD key, bool shift, bool alt)
{
    if (SendsThroughXServer()) {
        XDoTool(L"key " + std::wstring(shift ? L"shift+" : alt ? L"alt+" : L"") + XKeyName(key));
        return;
    }
    if (shift)
        SendKeys({{VK_SHIFT, true}, {key, true}, {key, false}, {VK_SHIFT, false}});
    else if (alt)
        SendKeys({{VK_MENU, true}, {key, true}, {key, false}, {VK_MENU, false}});
    else
        SendKeys({{key, true}, {key, false}});
}

void TypeText(std::wstring_view text)
{
    // A text with a quote in it goes through SendInput, as only backslashes at the end are escaped
    // below.
    if (SendsThroughXServer() && text.find(L'"') == std::wstring_view::npos) {
        // Backslashes before the closing quote are doubled, as the command line wants.
        std::wstring quoted(text);
        // end walks back over the original text while the copies are added behind it, so each
        // closing backslash is doubled once: two at the end become four.
        for (std::size_t end = quoted.size(); end > 0 && quoted[end - 1] == L'\\'; --end)
            quoted += L'\\';
        // The -- ends the options, so that a text starting with a dash is typed and not read as
        // one.
        XDoTool(L"type --delay 2 -- \"" + quoted + L"\"");
        return;
    }
    std::vector<INPUT> inputs;
    for (const wchar_t c : text) {
        // With KEYEVENTF_UNICODE the scan code holds a UTF-16 unit, whatever the keyboard layout.
        // Each unit needs a press and a release.
        for (const DWORD flags : {DWORD(KEYEVENTF_UNICODE), DWORD(KEYEVENTF_UNICODE | KEYEVENTF_KEYUP)}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

void ClickAt(POINT screen)
{
    if (SendsThroughXServer()) {
        // Moved onto the place, even where the pointer is already: Wine takes a
        // click in a window that came up under a pointer that did not move since
        // for one in the window that was there before.
        const std::wstring beside = std::to_wstring(screen.x + 1) + L" " + std::to_wstring(screen.y + 1);
        const std::wstring at = std::to_wstring(screen.x) + L" " + std::to_wstring(screen.y);
        // One command does it all, and --sync waits for each move, so the click comes only after
        // the pointer has arrived.
        XDoTool(L"mousemove --sync " + beside + L" mousemove --sync " + at + L" click 1");
        return;
    }
    // The button events carry no position: they act where the pointer is, so it has to be moved
    // first.
    SetCursorPos(screen.x, screen.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void Click(HWND control)
{
    RECT place{};
    GetWindowRect(control, &place);
    ClickAt({(place.left + place.right) / 2, (place.top + place.bottom) / 2});
}

namespace {
// The pixels of the width x height area at the origin of a device context, top
// row first, as 32-bit BGRX values; false when the copy failed.
bool CopyPixels(HDC dc, int width, int height, std::vector<DWORD> &pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    // Filled even when the copy failed, so the result has to be checked before the pixels are
    // relied on.
    pixels.assign(static_cast<DWORD *>(bits), static_cast<DWORD *>(bits) + std::size_t(width) * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return copied;
}
}

// PrintWindow is not used: Wine's leaves out the controls.
std::wstring SaveWindowPicture(HWND window, const wchar_t *fileName, int &width, int &height,
                               std::vector<DWORD> &pixels)
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path = module;
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + fileName;
    RECT frame{};
    GetWindowRect(window, &frame);
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    // Unlike GetDC, this covers the whole window, with its origin at the corner of the frame.
    HDC windowDc = GetWindowDC(window);
    const bool copied = CopyPixels(windowDc, width, height, pixels);
    ReleaseDC(window, windowDc);
    if (!copied)
        return {};

    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = DWORD(stride) * height;
    file.bfType = 0x4D42;
    // 14 bytes of file header and 40 of bitmap header put the pixels at offset 54.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::string data(header.biSizeImage, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A positive biHeight means bottom row first, so the rows are turned over: with a
            // height of 3, row 0 of the file is row 2 of the pixels.
            const DWORD pixel = pixels[std::size_t(height - 1 - y) * width + x];
            char *out = &data[std::size_t(y) * stride + std::size_t(x) * 3];
            out[0] = char(pixel & 0xFF);
            out[1] = char((pixel >> 8) & 0xFF);
            out[2] = char((pixel >> 16) & 0xFF);
        }
    std::string bytes(reinterpret_cast<const char *>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char *>(&header), sizeof header);
    WriteAll(std::u16string(path.begin(), path.end()), bytes + data);
    // The file is read back, so that a write that failed or was cut short gives an empty path;
    // only the size is compared.
    if (ReadAll(std::u16string(path.begin(), path.end())).size() != bytes.size() + data.size())
        return {};
    return path;
}


RECT PlaceInClient(HWND control, HWND form)
{
    RECT place{};
    GetWindowRect(control, &place);
    // The rectangle is mapped as its two corner points, from the screen (null) to the form.
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT *>(&place), 2);
    return place;
}

// A box in the indeterminate state does not count as ticked.
bool IsTicked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::wstring StatusText(HWND statusBar)
{
    // In simple mode the bar answers for its one panel at index 0.
    wchar_t text[1024] = {};
    const LRESULT length = SendMessageW(statusBar, SB_GETTEXTLENGTHW, 0, 0);
    // SB_GETTEXTW is not told the size of the buffer, so the length is checked first: 1023
    // characters and the terminator just fit.
    if (LOWORD(length) >= 1024)
        return L"<too long>";
    SendMessageW(statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

std::size_t DarkPixels(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    HDC controlDc = GetDC(control);
    std::vector<DWORD> pixels;
    CopyPixels(controlDc, client.right, client.bottom, pixels);
    ReleaseDC(control, controlDc);
    std::size_t dark = 0;
    // The three channels must add up to less than 288: a grey of 0x50 gives 240 and counts, one of
    // 0x60 gives 288 and does not. A strong pure colour counts too, as its sum is at most 255.
    for (const DWORD pixel : pixels)
        dark += ((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) < 3 * 0x60;
    return dark;
}

std::string IconName(HICON icon)
{
    if (!icon)
        return "none";
    const std::vector<DWORD> pixels = IconPixels(icon);
    const std::pair<const wchar_t *, const char *> stock[] = {
        {IDI_ERROR, "error"}, {IDI_WARNING, "warning"}, {IDI_INFORMATION, "information"}, {IDI_QUESTION, "question"}};
    // LoadIconW gives the system's shared icons, which must not be destroyed. Both icons are drawn
    // the same way, so equal pixels mean equal pictures even when the handles differ.
    for (const auto &[id, name] : stock)
        if (IconPixels(LoadIconW(nullptr, id)) == pixels)
            return name;
    return "other";
}

// Without a window, SetTimer ignores the identifier it is given and returns a new one, or 0 on
// failure. Adding the function afterwards is in time, since the callback runs only when this
// thread dispatches messages.
TThreadTimer::TThreadTimer(UINT intervalMs, std::function<void()> tick)
    : FId(SetTimer(nullptr, 0, intervalMs, FireTimer))
{
    REQUIRE(FId != 0);
    Timers[FId] = std::move(tick);
}

// Must run on the thread that made the timer, as KillTimer reaches only that thread's timers here.
TThreadTimer::~TThreadTimer()
{
    KillTimer(nullptr, FId);
    Timers.erase(FId);
}

// Make it on the thread whose boxes are to be answered, before the first one opens. FWorker is
// declared last in the class, so FThread and FSeen exist before Run starts using them.
TBoxDriver::TBoxDriver(std::vector<TBoxStep> steps)
    : FThread(GetCurrentThreadId()), FWorker([this, steps = std::move(steps)]() mutable { Run(std::move(steps)); })
{
}

// Destroying a std::thread that can still be joined ends the program, so a test that leaves early
// waits here.
TBoxDriver::~TBoxDriver()
{
    if (FWorker.joinable())
        FWorker.join();
}

// The join also makes FSeen readable without a lock, since the worker was its only writer. If a
// box never comes, this can block for the rest of that step's WaitMs.
const std::vector<TSeenBox> &TBoxDriver::Finish()
{
    if (FWorker.joinable())
        FWorker.join();
    return FSeen;
}

void TBoxDriver::Run(std::vector<TBoxStep> steps)
{
    JoinDesktop();
    std::set<HWND> handled;
    for (const TBoxStep &step : steps) {
        TFindBox find{&handled, nullptr};
        WaitUntil(
            [&] {
                // FindBox writes only on a match, so each search starts from null.
                find.Found = nullptr;
                EnumThreadWindows(FThread, FindBox, reinterpret_cast<LPARAM>(&find));
                return find.Found != nullptr;
            },
            step.WaitMs);
        HWND box = find.Found;
        if (!box)
            return; // no box came: the test's thread went on without one
        // Entered before the action, so that a box that refuses to close does not use up the next
        // step as well.
        handled.insert(box);
        // The box is laid out once it paints; keys go to it once the focus is
        // inside it, which a busy machine may take longer to give.
        Sleep(150);
        const auto focusIn = [this, box] {
            // GetFocus sees only the calling thread's own input state, so the focus of the test's
            // thread is asked for this way.
            GUITHREADINFO info{sizeof info};
            return GetGUIThreadInfo(FThread, &info) && info.hwndFocus
                   && (info.hwndFocus == box || IsChild(box, info.hwndFocus));
        };
        // The result is not used: after 3 seconds without the focus, the step goes on all the
        // same.
        WaitUntil(focusIn, 3000);
        HWND firstButton = nullptr;
        // The box is recorded before WhileUp and the action, either of which may change or close
        // it.
        TSeenBox seen = Inspect(box, firstButton);
        if (step.WhileUp)
            step.WhileUp(box);
        switch (step.Action) {
        case TBoxAction::Click:
            // With no such button nothing is clicked, and the box is left to the forced closing
            // below, with Closed false.
            if (HWND button = FindButton(box, step.Button))
                Click(button);
            break;
        case TBoxAction::Escape:
            PressKey(VK_ESCAPE);
            break;
        case TBoxAction::Enter:
            PressKey(VK_RETURN);
            break;
        case TBoxAction::TabEnter: {
            // Enter only once the Tab has moved the focus, so that it presses
            // the next button and not the one the Tab was still on its way from.
            const auto focused = [this] {
                GUITHREADINFO info{sizeof info};
                return GetGUIThreadInfo(FThread, &info) ? info.hwndFocus : nullptr;
            };
            // Read before the Tab is sent, or the move could already be over and the wait would
            // run its full 3 seconds.
            const HWND before = focused();
            PressKey(VK_TAB);
            WaitUntil([&] { return focused() != before; }, 3000);
            PressKey(VK_RETURN);
            break;
        }
        case TBoxAction::AltF4:
            PressKey(VK_F4, false, true);
            break;
        case TBoxAction::CloseButton:
            // What the close button of the caption sends.
            PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        // A hidden box counts as gone too, since its window may be destroyed only later.
        const auto gone = [box] { return !IsWindow(box) || !IsWindowVisible(box); };
        seen.Closed = WaitUntil(gone, 3000);
        // Closed keeps telling about the step's own action, whatever the forced closing does. The
        // button is the last resort for a box that ignores the close command, such as a Yes/No
        // message box.
        if (!seen.Closed) {
            PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (!WaitUntil(gone, 2000) && firstButton)
                PostMessageW(firstButton, BM_CLICK, 0, 0);
            WaitUntil(gone, 2000);
        }
        FSeen.push_back(seen);
    }
}

} // namespace WindowTest
