// Drives the real Windows program from outside, by window messages only, as
// a user would through its windows: fields, buttons, menu commands, the error
// box and the two dialogs, then File > Exit and a log-off. Run in the same
// Wine prefix as the program; each check that fails is printed, and the exit
// status is the number of failures.
//
//   driver suite PROGRAM.exe SETTINGS.ini OUTDIR   the whole suite; the phone
//                                                  dialog's picture goes to
//                                                  OUTDIR\qr.bmp
//   driver nohelp PROGRAM.exe                      Help > Content without a help
//                                                  file: the warning
//   driver help PROGRAM.exe                        Help > Content with the help
//                                                  file beside it: the viewer
//                                                  with the help's title, or
//                                                  the warning
//   driver quietstart PROGRAM.exe                  start-up writes nothing beside
//                                                  the program and loads no
//                                                  shell32 before its window
//                                                  shows
//   driver screenshots PROGRAM.exe DIR [large]     holds the main window, the
//                                                  error boxes, the field
//                                                  warning and the dialogs
//                                                  for pictures (DIR\NAME.ready),
//                                                  with the system's fonts
//                                                  enlarged when large
//   driver comma PROGRAM.exe [SEPARATOR]           the fields under a locale
//                                                  whose decimal symbol is ","
//                                                  (or one the program must
//                                                  take as SEPARATOR)
//   driver dpi PROGRAM.exe                         the three windows at the
//                                                  screen's resolution
//                                                  (LogPixels): geometry, label
//                                                  order, text that fits
//   driver moved PROGRAM.exe                       the main window moved to a
//                                                  monitor of twice the
//                                                  resolution and back
//   driver largefonts PROGRAM                      the main window with the
//                                                  system's fonts enlarged
//   driver fonts                                   the prefix's system fonts
//                                                  (title bars, menus, boxes)
//                                                  draw the title's Chinese,
//                                                  and the title bars' buttons
//                                                  have their symbol font

#include "panel/calcpanel.h"
#include "panel/helpmenu.h"
#include "panel/product.h"
#include "win32/layout.h"
#include "win32/text.h"

#include <windows.h>

#include <commctrl.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

// Every check in every mode adds to these two. wmain ignores what the mode functions return, so a
// failure reaches the exit status only through g_failures.
int g_checks = 0;
int g_failures = 0;
// Set before each group of checks and printed with a failure, since the same check text is used
// for many cases.
std::string g_case;

// Returns ok unchanged, so a caller can count a failure and skip the steps that depend on it in
// one if.
bool Check(bool ok, const std::string& what) {
    ++g_checks;
    if (!ok) {
        ++g_failures;
        std::printf("FAIL [%s] %s\n", g_case.c_str(), what.c_str());
    }
    return ok;
}

bool CheckEqual(const std::string& actual, const std::string& expected, const std::string& what) {
    return Check(actual == expected, what + ": \"" + actual + "\", expected \"" + expected + "\"");
}

// The limit for one message, in milliseconds. A hung program then costs a failed check and not a
// driver that waits for ever.
constexpr UINT kTimeoutMs = 10000;

// Waits until the window's thread has handled everything sent before.
void Barrier(HWND window) {
    // WM_NULL does nothing, but its answer comes after the messages this driver sent to that
    // thread earlier. A modal box runs a message loop of its own, so the answer also comes while a
    // box is up.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &ignored);
}

std::string Text(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kTimeoutMs, &length);
    std::wstring buffer(length + 1, L'\0');
    SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_NORMAL, kTimeoutMs, &length);
    return Utf8(std::wstring_view(buffer.data(), std::min<std::size_t>(length, buffer.size())));
}

// The system carries the text of WM_SETTEXT over to the other process. The send waits for the
// answer, so wide lives long enough.
void SetText(HWND window, const std::string& text) {
    const std::wstring wide = Wide(text);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL,
                        kTimeoutMs, &ignored);
}

// A click that does not wait for a modal box it may open.
void Click(HWND owner, HWND button) {
    // For a window of another thread this returns at once. SendMessage would come back only after
    // the box opened by the click was closed, and nobody would be there to close it.
    SendNotifyMessageW(button, BM_CLICK, 0, 0);
    Barrier(owner);
}

// A zero high word and a null control handle are what a menu choice sends. Like Click, it does not
// wait for a dialog the command may open.
void Command(HWND window, int id) {
    SendNotifyMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Barrier(window);
}

// Passed through EnumWindows by address: owner goes in, window comes out and stays null when
// nothing matches.
struct Found {
    HWND owner;
    HWND window = nullptr;
};

BOOL CALLBACK MatchOwnedDialog(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // The class alone is not enough, since other programs' dialogs and message boxes share it.
    // Ownership ties the box to the window under test, and visibility leaves out one that is still
    // being made.
    if (GetWindow(window, GW_OWNER) == found->owner && lstrcmpW(name, L"#32770") == 0 &&
        IsWindowVisible(window)) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// A dialog or message box (class #32770) owned by owner.
HWND FindOwnedDialog(HWND owner, DWORD waitMs = 5000) {
    // Looks at least once, even with waitMs 0, and then every 20 ms. The default of 5000 allows
    // 251 looks.
    for (DWORD waited = 0; waited <= waitMs; waited += 20) {
        Found found{owner};
        EnumWindows(MatchOwnedDialog, reinterpret_cast<LPARAM>(&found));
        if (found.window)
            return found.window;
        Sleep(20);
    }
    return nullptr;
}

bool WaitGone(HWND window) {
    // Up to 250 waits of 20 ms, five seconds. A hidden window counts as gone, since a dialog may
    // be hidden before it is destroyed.
    for (int i = 0; i < 250 && IsWindow(window) && IsWindowVisible(window); ++i)
        Sleep(20);
    return !IsWindow(window) || !IsWindowVisible(window);
}

// Filled by Start. The process handles stay open until Stop, so each successful Start needs one
// Stop.
struct Program {
    PROCESS_INFORMATION process{};
    HWND main = nullptr;
};

// Tries for about 20 seconds. Another copy of the program may have a window of the same class, so
// the inner loop goes on from one match to the next until the process id fits too.
HWND FindMain(DWORD processId) {
    for (int i = 0; i < 1000; ++i) {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, L"TFrmMain", nullptr))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId && IsWindowVisible(window))
                return window;
        }
        Sleep(20);
    }
    return nullptr;
}

bool Start(const std::wstring& exe, Program& program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The quotes keep a path with spaces together as the first argument. CreateProcessW may write
    // into its command line, which is why it gets a buffer of its own and not the constant path.
    std::wstring command = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program.process))
        return false;
    // Input idle does not mean that the main window is visible yet, so FindMain still has to poll
    // for it.
    WaitForInputIdle(program.process.hProcess, kTimeoutMs);
    program.main = FindMain(program.process.dwProcessId);
    return program.main != nullptr;
}

DWORD WaitExit(Program& program) {
    // This value stays when the program has not ended within 20 seconds, so a caller's comparison
    // with 0 fails as it does for a bad exit code.
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(program.process.hProcess, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(program.process.hProcess, &code);
    return code;
}

// Checks that the program ended with status 0, saying how it did not.
void CheckExit(Program& program, const std::string& what) {
    const DWORD code = WaitExit(program);
    std::string how = "status " + std::to_string(code);
    if (code == STILL_ACTIVE) {
        how = "still running after 20 s";
        if (HWND box = FindOwnedDialog(program.main, 0))
            how += ", showing \"" + Text(GetDlgItem(box, 0xFFFF)) + "\"";
    }
    Check(code == 0, what + " (" + how + ")");
}

// Ends the process by force if it is still running, so a failed case leaves no program behind for
// the next one. To see a normal exit, call WaitExit first. The handles are closed here and must
// not be used afterwards.
void Stop(Program& program) {
    if (WaitForSingleObject(program.process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(program.process.hProcess, 99);
        WaitForSingleObject(program.process.hProcess, 5000);
    }
    CloseHandle(program.process.hThread);
    CloseHandle(program.process.hProcess);
}

// Gives the real resolution because wmain has made the process DPI aware; otherwise the system
// could report 96.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// MulDiv rounds to the nearest pixel: 11 at 144 dpi is 16.5 and becomes 17. The expected positions
// rest on this rounding.
int Scaled(int pixels, int dpi) {
    return MulDiv(pixels, dpi, USER_DEFAULT_SCREEN_DPI);
}

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return Utf8(name);
}

// A static control that shows text (not a picture or a frame).
bool IsTextStatic(HWND control) {
    // The mask drops flags such as SS_NOTIFY that share the style word with the type; with them
    // left in, the comparisons below would miss.
    const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK;
    return ClassOf(control) == "Static" &&
           (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
            type == SS_LEFTNOWORDWRAP);
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Every control where the Qt layout puts it, in client pixels at dpi. A
// static text may be taller, upwards, to hold a line of its font.
// With the system's fonts enlarged (grows), the status bar may be taller,
// downwards, and the window wider and taller to hold it.
void CheckGeometry(HWND window, int dpi, int width, int height, std::span<const layout::Box> boxes,
                   bool grows = false) {
    RECT client{};
    GetClientRect(window, &client);
    const bool fits =
        grows ? client.right >= Scaled(width, dpi) && client.bottom >= Scaled(height, dpi)
              : client.right == Scaled(width, dpi) && client.bottom == Scaled(height, dpi);
    Check(fits, "client area " + std::to_string(client.right) + "x" +
                    std::to_string(client.bottom) + " at " + std::to_string(dpi) + " dpi");
    for (const layout::Box& box : boxes) {
        HWND control = GetDlgItem(window, box.id);
        if (!Check(control != nullptr, std::string("control ") + box.name))
            continue;
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        RECT want{Scaled(box.x, dpi), Scaled(box.y, dpi), Scaled(box.x + box.width, dpi),
                  Scaled(box.y + box.height, dpi)};
        if (grows && box.id == IDC_STATUSBAR1) {
            want.right = client.right;
            want.bottom = std::max(want.bottom, client.bottom);
        }
        const bool top = IsTextStatic(control) ? r.top <= want.top : r.top == want.top;
        Check(r.left == want.left && top && r.right == want.right && r.bottom == want.bottom,
              std::string(box.name) + " at " + Describe(r) + ", layout " + Describe(want) + " at " +
                  std::to_string(dpi) + " dpi");
    }
}

// Every static text's text fits its control, measured in the template's
// font (宋体 as the system substitutes it) at dpi.
void CheckTextFits(HWND window, int points, int dpi) {
    LOGFONTW face{};
    // A negative height asks for the character height without the leading. 11 points are 15 pixels
    // at 96 dpi and 22 at 144; 9 points at 96 dpi are 12.
    face.lfHeight = -MulDiv(points, dpi, 72);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = GB2312_CHARSET;
    wcscpy_s(face.lfFaceName, L"宋体");
    HFONT font = CreateFontIndirectW(&face);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // The face the system really picked. It goes into the failure message, since a substitute font
    // can be the reason why a text is too wide.
    wchar_t used[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, used);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsTextStatic(child))
            continue;
        const std::wstring text = Wide(Text(child));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        RECT client{};
        GetClientRect(child, &client);
        // The font's line height is the least height asked for, so a short extent does not let a
        // control pass that cannot hold a whole line.
        Check(extent.cx <= client.right && std::max(extent.cy, metrics.tmHeight) <= client.bottom,
              "\"" + Utf8(text) + "\" (" + std::to_string(extent.cx) + "x" +
                  std::to_string(std::max(extent.cy, metrics.tmHeight)) + " in " + Utf8(used) +
                  ") fits " + std::to_string(client.right) + "x" + std::to_string(client.bottom) +
                  " at " + std::to_string(dpi) + " dpi");
    }
    // A font cannot be deleted while a device context holds it, so the old one goes back first.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
}

// A RECT in the memory of the process that owns a window, for messages whose
// lParam points at one: the system copies none of them between processes,
// and a pointer into the driver means nothing there (nor, when the two differ
// in bitness, the same size).
class RemoteRect {
public:
    explicit RemoteRect(HWND window) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processId);
        if (process_)
            address_ = VirtualAllocEx(process_, nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE,
                                      PAGE_READWRITE);
    }
    RemoteRect(const RemoteRect&) = delete;
    RemoteRect& operator=(const RemoteRect&) = delete;
    ~RemoteRect() {
        if (address_)
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_)
            CloseHandle(process_);
    }
    // The address in the other process, 0 when there is none.
    [[nodiscard]] LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
    bool Write(const RECT& rect) {
        return address_ && WriteProcessMemory(process_, address_, &rect, sizeof rect, nullptr);
    }
    bool Read(RECT& rect) const {
        return address_ && ReadProcessMemory(process_, address_, &rect, sizeof rect, nullptr);
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

// The status bar's parts hold their texts in the system's status font at
// dpi, whole: "就绪" in the first, at least the layout's width, and the
// rights line in the second; read through memory in the program.
void CheckStatusBar(HWND main, int dpi) {
    HWND status = GetDlgItem(main, IDC_STATUSBAR1);
    RemoteRect remote(status);
    RECT parts[2]{};
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR ok = 0;
        if (!Check(remote.Address() != 0, "memory in the program") ||
            !SendMessageTimeoutW(status, SB_GETRECT, i, remote.Address(), SMTO_NORMAL, kTimeoutMs,
                                 &ok) ||
            !remote.Read(parts[i]))
            ok = 0;
        if (!Check(ok != 0, "the status bar's part " + std::to_string(i)))
            return;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                               static_cast<UINT>(dpi));
    HFONT font = CreateFontIndirectW(&metrics.lfStatusFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE ready{};
    GetTextExtentPoint32W(dc, L"就绪", 2, &ready);
    const std::wstring rights = Wide(product::kRightsStatus);
    SIZE rightsSize{};
    GetTextExtentPoint32W(dc, rights.c_str(), static_cast<int>(rights.size()), &rightsSize);
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    const RECT& first = parts[0];
    const RECT& second = parts[1];
    const std::string at =
        " in a " + std::to_string(text.tmHeight) + "-pixel font at " + std::to_string(dpi) + " dpi";
    Check(first.right >= Scaled(layout::kStatusReadyWidth, dpi) &&
              first.right - first.left >= ready.cx,
          "status bar part " + Describe(first) + " for \"就绪\" " + std::to_string(ready.cx) +
              " wide" + at);
    Check(second.right - second.left >= rightsSize.cx,
          "status bar part " + Describe(second) + " for the rights line " +
              std::to_string(rightsSize.cx) + " wide" + at);
    // A part's own edge is a pixel each side of the text.
    Check(first.bottom - first.top - 2 >= text.tmHeight &&
              second.bottom - second.top - 2 >= text.tmHeight,
          "status bar parts " + Describe(first) + " and " + Describe(second) + " as tall as" + at);
}

// Each field comes right after the label that names it in the window order,
// which is what a screen reader names it by.
void CheckLabelOrder(HWND main) {
    // GW_HWNDNEXT gives the very next sibling, so any control placed between a label and its field
    // fails the check.
    for (const auto& [label, field] : {std::pair{IDC_LABELHZ, IDC_EDITHZ},
                                       {IDC_LABELV, IDC_EDITV},
                                       {IDC_LABELBOCHANG, IDC_EDITBOCHANG}}) {
        HWND next = GetWindow(GetDlgItem(main, label), GW_HWNDNEXT);
        Check(next == GetDlgItem(main, field), "after label " + std::to_string(label) + " comes " +
                                                   std::to_string(GetDlgCtrlID(next)));
    }
    // And no edit goes unnamed.
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == "Edit") {
            // Null for the first child, which therefore fails as an unnamed field.
            HWND before = GetWindow(child, GW_HWNDPREV);
            Check(before && IsTextStatic(before),
                  "a label before field " + std::to_string(GetDlgCtrlID(child)));
        }
    }
}

// Holds pointers only. The strings must outlive the Fields object, which is why Comma keeps its
// built texts in named variables.
struct Fields {
    const char* hz;
    const char* v;
    const char* bochang;
};

void Type(HWND main, const Fields& f) {
    SetText(GetDlgItem(main, IDC_EDITHZ), f.hz);
    SetText(GetDlgItem(main, IDC_EDITV), f.v);
    SetText(GetDlgItem(main, IDC_EDITBOCHANG), f.bochang);
}

// Compares texts, not values, so the way a number is written is checked as well: "680.0" would
// fail where "680" is expected.
void CheckFields(HWND main, const Fields& f) {
    CheckEqual(Text(GetDlgItem(main, IDC_EDITHZ)), f.hz, "frequency");
    CheckEqual(Text(GetDlgItem(main, IDC_EDITV)), f.v, "speed");
    CheckEqual(Text(GetDlgItem(main, IDC_EDITBOCHANG)), f.bochang, "wavelength");
}

// clang-format off
struct ClickCase { const char* name; Fields typed; int button; Fields shown; };
// Apart from the first row, the field to be calculated starts with a wrong number (7, 9 or 8), so
// a click that does nothing is noticed. The results are 340/0.5 = 680, 2*0.25 = 0.5 and 1/3 to 15
// digits.
const ClickCase kClicks[] = {
    {"start: all ones", {"1", "1", "1"}, IDC_BTNCALCF, {"1", "1", "1"}},
    {"340 and 0.5 give 680", {"7", "340", "0.5"}, IDC_BTNCALCF, {"680", "340", "0.5"}},
    {"speed", {"2", "9", "0.25"}, IDC_BTNCALCV, {"2", "0.5", "0.25"}},
    {"one third", {"3", "1", "8"}, IDC_BTNCALCEWAVE, {"3", "1", "0.333333333333333"}},
};

// The cases themselves are the panel's; these show the box the window shows.
struct ErrorCase { const char* name; Fields typed; int button; const char* text; };
const ErrorCase kErrors[] = {
    {"empty field", {"", "1", "1"}, IDC_BTNCALCF, "'' is not a valid floating point value."},
    {"division by zero", {"1", "1", "0"}, IDC_BTNCALCF, "Floating point division by zero."},
};
// clang-format on

// Whether a window lies within the work area of its monitor.
bool OnScreen(HWND window, std::string& where) {
    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    where = Describe(frame) + " in the work area " + Describe(area);
    return frame.left >= area.left && frame.top >= area.top && frame.right <= area.right &&
           frame.bottom <= area.bottom;
}

void ClickTable(HWND main) {
    for (const ClickCase& c : kClicks) {
        g_case = c.name;
        // The all-ones row is not typed: it checks the texts the program starts with. It must
        // therefore stay first, and nothing may type into the fields before this table runs.
        if (c.typed.hz != std::string("1") || c.typed.v != std::string("1"))
            Type(main, c.typed);
        Click(main, GetDlgItem(main, c.button));
        CheckFields(main, c.shown);
        // One look is enough, because Click returns after the handler has run or has a box up.
        Check(FindOwnedDialog(main, 0) == nullptr, "no box after a good click");
    }
}

void ErrorTable(HWND main) {
    // Texts too long for one line of the screen, without a space to break
    // at: the box stays on the screen and shows them whole.
    std::vector<ErrorCase> cases(std::begin(kErrors), std::end(kErrors));
    std::vector<std::string> long_texts;
    for (const std::size_t length : {std::size_t{300}, std::size_t{32000}}) {
        long_texts.push_back(std::string(length, '9') + "x");
        long_texts.push_back("'" + long_texts.back() + "' is not a valid floating point value.");
    }
    for (std::size_t i = 0; i < long_texts.size(); i += 2)
        cases.push_back({i == 0 ? "a 300-character quote" : "a 32,000-character quote",
                         {"1", "1", long_texts[i].c_str()},
                         IDC_BTNCALCF,
                         long_texts[i + 1].c_str()});
    for (const ErrorCase& c : cases) {
        g_case = c.name;
        Type(main, c.typed);
        const DWORD clicked = GetTickCount();
        Click(main, GetDlgItem(main, c.button));
        HWND box = FindOwnedDialog(main);
        Check(GetTickCount() - clicked < 2000, "the box up within 2 s");
        if (!Check(box != nullptr, "an error box owned by the main window"))
            continue;
        std::string where;
        const bool onScreen = OnScreen(box, where);
        Check(onScreen, "the box on the screen: " + where);
        std::string shown = Text(GetDlgItem(box, 0xFFFF));
        if (std::strlen(c.text) > 100) {
            // Broken into lines that fit, every character kept.
            std::erase(shown, '\r');
            std::erase(shown, '\n');
        }
        if (std::strlen(c.text) > 100)
            Check(shown == c.text, "the whole error text (" + std::to_string(shown.size()) +
                                       " bytes shown of " + std::to_string(std::strlen(c.text)) +
                                       ")");
        else
            CheckEqual(shown, c.text, "error text");
        CheckEqual(Text(box), product::kTitle, "caption");
        Check(!IsWindowEnabled(main), "main window disabled while the box is up");
        CheckFields(main, c.typed);
        SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
        Check(WaitGone(box), "box closed by OK");
        Barrier(main);
        Check(IsWindowEnabled(main), "main window enabled again");
        CheckFields(main, c.typed);
    }
}

// The screen's pixels under a control, as a bottom-up 24-bit DIB's rows.
std::vector<char> ScreenPixels(const RECT& r, DWORD stride) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height makes the rows run from the bottom up, the order in which
    // SaveControlPicture writes them to the file.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GDI may hold drawing calls back in a batch. The pixels are read straight from memory next,
    // so the copy has to be finished by then.
    GdiFlush();
    const char* first = static_cast<const char*>(bits);
    // Copied out now, because deleting the bitmap below frees the memory behind bits.
    std::vector<char> pixels(first, first + stride * static_cast<DWORD>(height));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Saves the control's picture once it is on the screen: two captures in a
// row alike, with both dark and light pixels (a busy machine may not have
// painted it yet), up to the driver's time limit.
bool SaveControlPicture(HWND control, const std::wstring& path) {
    RECT r{};
    GetWindowRect(control, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Bitmap rows are padded to a multiple of four bytes: five pixels are 15 bytes and take 16.
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    // Tests single colour bytes, not whole pixels. An area of one light colour has no dark byte
    // and an area of plain black has nothing else, so both are turned down as not painted yet.
    const auto drawn = [](const std::vector<char>& pixels) {
        const auto dark = [](char c) { return static_cast<unsigned char>(c) < 64; };
        return std::any_of(pixels.begin(), pixels.end(), dark) &&
               !std::all_of(pixels.begin(), pixels.end(), dark);
    };
    std::vector<char> pixels = ScreenPixels(r, stride);
    // Up to 200 captures, 50 ms apart, each compared with the one before. If none settles, the
    // last one is still written, and the result tells only whether the writing went well.
    for (DWORD waited = 0; waited < kTimeoutMs; waited += 50) {
        Sleep(50);
        std::vector<char> again = ScreenPixels(r, stride);
        const bool settled = again == pixels && drawn(again);
        pixels = std::move(again);
        if (settled)
            break;
    }
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    header.biSizeImage = static_cast<DWORD>(pixels.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels follow the two headers of 14 and 40 bytes, so they start at byte 54.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    return out.good();
}

void Dialogs(HWND main, const std::wstring& outDir) {
    g_case = "About";
    // The second round shows that the box can be opened again after it was closed.
    for (int showing = 0; showing < 2; ++showing) {
        Command(main, IDM_MNUABOUT);
        HWND about = FindOwnedDialog(main);
        if (!Check(about != nullptr, "About box shown"))
            break;
        CheckEqual(Text(about), "关于本软件About", "About caption");
        CheckEqual(Text(GetDlgItem(about, IDC_PRODUCTNAME)), product::kName, "product name");
        CheckEqual(Text(GetDlgItem(about, IDC_VERSION)), "版本号Version：2025", "version");
        CheckEqual(Text(GetDlgItem(about, IDC_COPYRIGHT)), product::kRightsZh, "rights");
        CheckEqual(Text(GetDlgItem(about, IDC_LABEL1)), product::kRightsEn, "rights, English");
        CheckEqual(Text(GetDlgItem(about, IDOK)), "关闭&OK", "OK button");
        CheckGeometry(about, ScreenDpi(), layout::kAboutWidth, layout::kAboutHeight,
                      layout::kAbout);
        CheckTextFits(about, 9, ScreenDpi());
        Check(!IsWindowEnabled(main), "main window disabled under About");
        // The dialog itself is given as the owner to wait for. If it is already gone the wait just
        // fails and is ignored, and WaitGone decides.
        Click(about, GetDlgItem(about, IDOK));
        Check(WaitGone(about), "About closed by its button");
    }

    g_case = "phone";
    Command(main, IDM_MNUPHONE);
    HWND phone = FindOwnedDialog(main);
    if (Check(phone != nullptr, "phone dialog shown")) {
        CheckEqual(Text(phone), "手机二维码访问本软件网站Visite with 2-Dims Code", "caption");
        CheckEqual(Text(GetDlgItem(phone, IDC_BTNCLOSE)), "关闭&Close", "close button");
        CheckGeometry(phone, ScreenDpi(), layout::kPhoneWidth, layout::kPhoneHeight,
                      layout::kPhone);
        Check(!IsWindowEnabled(main), "main window disabled under the phone dialog");
        // The picture is copied from the screen, so it has to be taken before the dialog is
        // closed.
        Check(SaveControlPicture(GetDlgItem(phone, IDC_IMG2DIMSCODE), outDir + L"\\qr.bmp"),
              "picture saved");
        Click(phone, GetDlgItem(phone, IDC_BTNCLOSE));
        Check(WaitGone(phone), "phone dialog closed by its button");
    }
    Barrier(main);
    Check(IsWindowEnabled(main), "main window enabled after the dialogs");
}

// Puts text on the clipboard, as a user's copy would.
bool SetClipboard(const std::wstring& text) {
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // The extra character is the terminator that CF_UNICODETEXT ends with. The clipboard takes
    // movable memory, so it is locked only while the text is copied in.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    bool ok = false;
    if (data) {
        auto* copy = static_cast<wchar_t*>(GlobalLock(data));
        std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
        GlobalUnlock(data);
        // After success the memory belongs to the clipboard and must not be freed here; after a
        // failure it is still ours.
        ok = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
        if (!ok)
            GlobalFree(data);
    }
    CloseClipboard();
    return ok;
}

// Asks for the length alone, which the buffer size in Text does not limit, so an overlong field
// would show its true length.
int TextLength(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kTimeoutMs, &length);
    return static_cast<int>(length);
}

// Each line of a message box's text fits the box's text control in the
// message font: the box wraps none of them, so no word stands on a line of
// its own.
void CheckLinesUnwrapped(HWND box) {
    HWND text = GetDlgItem(box, 0xFFFF);
    RECT client{};
    GetClientRect(text, &client);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring all = Wide(Text(text));
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t end = std::min(all.find(L'\n', start), all.size());
        std::wstring line = all.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        SIZE extent{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        Check(extent.cx <= client.right, "\"" + Utf8(line) + "\" (" + std::to_string(extent.cx) +
                                             " wide) on one line of " +
                                             std::to_string(client.right));
        start = end + 1;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
}

// A paste or a key that would make a field longer than it holds is refused
// whole, with the panel's warning; one that fits is taken.
void FieldLimit(HWND main) {
    g_case = "field limit";
    HWND field = GetDlgItem(main, IDC_EDITHZ);
    const std::string full(static_cast<std::size_t>(kFieldMaxLength), '7');
    const std::wstring fives(40000, L'5');
    struct Case {
        const char* name;
        std::string held;
        std::wstring pasted; // none: the key "5"
        std::size_t taken;   // when not refused
        bool refused;
    };
    const Case cases[] = {
        {"a 40,000-character paste", "1", fives, 0, true},
        {"a paste one past the limit", "12", fives.substr(0, full.size() - 1), 0, true},
        {"a paste up to the limit", "1", fives.substr(0, full.size() - 1), full.size() - 1, false},
        {"a paste's first line only", "1", L"55\r\n" + fives, 2, false},
        {"a key past the limit", full, L"", 0, true},
        {"a key up to the limit", full.substr(1), L"", 1, false},
    };
    for (const Case& c : cases) {
        g_case = std::string("field limit: ") + c.name;
        SetText(field, c.held);
        if (!c.pasted.empty()) {
            if (!Check(SetClipboard(c.pasted), "clipboard set"))
                continue;
            SendNotifyMessageW(field, EM_SETSEL, static_cast<WPARAM>(-1), 0); // caret at the end
            SendNotifyMessageW(field, WM_PASTE, 0, 0);
        } else {
            SendNotifyMessageW(field, WM_CHAR, L'5', 0);
        }
        Barrier(main);
        HWND box = FindOwnedDialog(main, c.refused ? 5000 : 300);
        if (c.refused && Check(box != nullptr, "a warning box")) {
            CheckEqual(Text(GetDlgItem(box, 0xFFFF)), FieldTooLongWarning(), "warning");
            CheckLinesUnwrapped(box);
            CheckEqual(Text(box), kHintCaption, "caption");
            SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
            Check(WaitGone(box), "warning closed by OK");
            Barrier(main);
        }
        if (!c.refused)
            Check(box == nullptr, "no box");
        const std::size_t want = c.held.size() + (c.refused ? 0 : c.taken);
        Check(static_cast<std::size_t>(TextLength(field)) == want,
              "the field holds " + std::to_string(TextLength(field)) + " characters, not " +
                  std::to_string(want));
    }
    SetText(field, "1");
}

// Like Found, but matched by process. count tells one box from several, and window is the last one
// seen.
struct ProcessBox {
    DWORD processId;
    HWND window = nullptr;
    int count = 0;
};

BOOL CALLBACK MatchProcessBox(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<ProcessBox*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == found->processId && ClassOf(window) == "#32770" && IsWindowVisible(window)) {
        found->window = window;
        ++found->count;
    }
    // Goes on after a match, since all the boxes have to be counted.
    return TRUE;
}

// The boxes a process shows, whatever owns them.
ProcessBox BoxesOf(const Program& program) {
    ProcessBox found{program.process.dwProcessId};
    EnumWindows(MatchProcessBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The ways a text goes into a field: typed, from an IME, pasted in each of
// the four ways a user pastes, and put there by another program.
enum class Way { Key, ImeChar, CtrlV, ShiftInsert, ContextMenu, Paste, ReplaceSel, SetText };

const char* Name(Way way) {
    switch (way) {
    case Way::Key:
        return "a key";
    case Way::ImeChar:
        return "WM_IME_CHAR";
    case Way::CtrlV:
        return "Ctrl+V";
    case Way::ShiftInsert:
        return "Shift+Insert";
    case Way::ContextMenu:
        return "the context menu's Paste";
    case Way::Paste:
        return "WM_PASTE";
    case Way::ReplaceSel:
        return "EM_REPLACESEL";
    case Way::SetText:
        return "WM_SETTEXT";
    }
    return "?";
}

struct MenuOf {
    DWORD processId;
    HWND window = nullptr;
};

BOOL CALLBACK MatchMenu(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<MenuOf*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == found->processId && ClassOf(window) == "#32768" && IsWindowVisible(window)) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

// Shift held down in the field's thread, as a user holds it for Shift+Insert.
void HoldShift(HWND field, bool down) {
    const DWORD thread = GetWindowThreadProcessId(field, nullptr);
    AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    for (const int key : {VK_SHIFT, VK_LSHIFT})
        keys[key] = down ? 0x80 : 0;
    SetKeyboardState(keys);
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
}

// Puts text into the field the given way, the caret at its end; a message
// that carries the text waits at most a moment, for a box it may open.
// False when the way could not be taken (no clipboard, no context menu).
bool Insert(HWND main, HWND field, Way way, const std::wstring& text) {
    SendNotifyMessageW(field, EM_SETSEL, kFieldMaxLength, kFieldMaxLength);
    DWORD_PTR ignored = 0;
    switch (way) {
    case Way::Key:
    case Way::ImeChar:
        for (const wchar_t ch : text)
            SendNotifyMessageW(field, way == Way::Key ? WM_CHAR : WM_IME_CHAR, ch, 1);
        break;
    case Way::ReplaceSel:
    case Way::SetText:
        SendMessageTimeoutW(field, way == Way::SetText ? WM_SETTEXT : EM_REPLACESEL, TRUE,
                            reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 1000, &ignored);
        break;
    default:
        if (!SetClipboard(text))
            return false;
        if (way == Way::CtrlV) {
            SendNotifyMessageW(field, WM_CHAR, 0x16, 1);
        } else if (way == Way::Paste) {
            SendNotifyMessageW(field, WM_PASTE, 0, 0);
        } else if (way == Way::ShiftInsert) {
            HoldShift(field, true);
            SendNotifyMessageW(field, WM_KEYDOWN, VK_INSERT, 1);
            Barrier(main);
            HoldShift(field, false);
        } else {
            // The edit's own menu, from the keyboard (Shift+F10), and its
            // "&Paste" chosen by its access key.
            SendNotifyMessageW(field, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(field), -1);
            DWORD processId = 0;
            GetWindowThreadProcessId(field, &processId);
            MenuOf menu{processId};
            for (int i = 0; i < 250 && !menu.window; ++i) {
                EnumWindows(MatchMenu, reinterpret_cast<LPARAM>(&menu));
                if (!menu.window)
                    Sleep(20);
            }
            if (!menu.window)
                return false;
            PostMessageW(menu.window, WM_CHAR, L'p', 1);
            for (int i = 0; i < 250 && IsWindowVisible(menu.window); ++i)
                Sleep(20);
        }
        break;
    }
    Barrier(main);
    return true;
}

// Every way into a field follows one rule: a change that would make it
// longer than it holds is refused whole, with the panel's warning; one that
// fits is taken.
void WaysIn(HWND main) {
    HWND field = GetDlgItem(main, IDC_EDITHZ);
    const std::wstring full(static_cast<std::size_t>(kFieldMaxLength), L'7');
    // A number after 32,765 spaces: cut anywhere, it would be another one.
    const std::wstring padded = std::wstring(32765, L' ') + L"2.5e5";
    struct Case {
        Way way;
        std::wstring held;
        std::wstring text;
        bool refused;
    };
    std::vector<Case> cases;
    for (const Way way : {Way::Key, Way::ImeChar}) {
        cases.push_back({way, full, L"5", true});
        cases.push_back({way, L"1", L"5", false});
    }
    for (const Way way : {Way::CtrlV, Way::ShiftInsert, Way::ContextMenu, Way::Paste,
                          Way::ReplaceSel, Way::SetText}) {
        cases.push_back({way, L"1", padded, true});
        // Up to the limit, and a short text.
        if (way == Way::SetText)
            cases.push_back({way, L"1", full, false});
        else
            cases.push_back({way, full.substr(1), L"5", false});
        cases.push_back({way, L"1", L"25", false});
    }
    for (const Case& c : cases) {
        g_case = std::string("way in: ") + Name(c.way) + ", " + std::to_string(c.text.size()) +
                 " into " + std::to_string(c.held.size());
        SetText(field, Utf8(c.held));
        if (!Check(Insert(main, field, c.way, c.text), "the way taken"))
            continue;
        HWND box = FindOwnedDialog(main, c.refused ? 5000 : 300);
        if (c.refused && Check(box != nullptr, "a warning box")) {
            CheckEqual(Text(GetDlgItem(box, 0xFFFF)), FieldTooLongWarning(), "warning");
            SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
            Check(WaitGone(box), "warning closed by OK");
            Barrier(main);
        }
        if (!c.refused && !Check(box == nullptr, "no box")) {
            SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
            WaitGone(box);
        }
        const std::wstring want = c.refused               ? c.held
                                  : c.way == Way::SetText ? c.text
                                                          : c.held + c.text;
        const int length = TextLength(field);
        Check(static_cast<std::size_t>(length) == want.size(),
              "the field holds " + std::to_string(length) + " characters, not " +
                  std::to_string(want.size()));
        if (want.size() < 100)
            CheckEqual(Text(field), Utf8(want), "field text");
    }
    SetText(field, "1");
}

// A paste into a single-line field ends at its first line break, the text
// before it kept, whichever way it is pasted.
void PasteLineBreak(HWND main) {
    HWND field = GetDlgItem(main, IDC_EDITV);
    const struct {
        const char* name;
        std::wstring pasted;
    } cases[] = {
        {"LF", L"340\n"},
        {"CR LF", L"340\r\n"},
        {"CR", L"340\r0.5"},
        {"a second line", L"340\n0.5"},
        {"CR LF and a second line", L"340\r\n0.5"},
    };
    for (const Way way : {Way::CtrlV, Way::ShiftInsert, Way::ContextMenu, Way::Paste}) {
        for (const auto& c : cases) {
            g_case = std::string("paste with a line break: ") + c.name + ", " + Name(way);
            SetText(field, "");
            if (!Check(Insert(main, field, way, c.pasted), "the way taken"))
                continue;
            CheckEqual(Text(field), "340", "field text");
        }
    }
    SetText(field, "");
}

// A flood of characters and pastes into a full field opens one warning, and
// the program goes on: no box opens inside another.
void Flood(HWND main, const Program& program) {
    HWND field = GetDlgItem(main, IDC_EDITBOCHANG);
    const std::string full(static_cast<std::size_t>(kFieldMaxLength), '7');
    for (const bool pastes : {false, true}) {
        g_case = pastes ? "flood of keys and pastes" : "flood of 3,000 keys";
        SetText(field, full);
        if (pastes && !Check(SetClipboard(L"5"), "clipboard set"))
            continue;
        for (int i = 0; i < 3000; ++i) {
            const UINT message = !pastes      ? WM_CHAR
                                 : i % 3 == 0 ? WM_CHAR
                                 : i % 3 == 1 ? WM_IME_CHAR
                                              : WM_PASTE;
            PostMessageW(field, message, message == WM_PASTE ? 0 : L'5', 1);
        }
        // A selection posted last: once the field has it, the box's own loop
        // has delivered every message posted before it (a busy machine may
        // take seconds).
        PostMessageW(field, EM_SETSEL, 1, 4);
        HWND box = FindOwnedDialog(main);
        Check(box != nullptr, "a warning box");
        // The selection's ends, below 65,536, in the answer's two halves.
        const auto marker = static_cast<DWORD_PTR>(MAKELONG(1, 4));
        DWORD_PTR selection = 0;
        for (int i = 0; i < 400 && selection != marker; ++i) {
            Sleep(50);
            SendMessageTimeoutW(field, EM_GETSEL, 0, 0, SMTO_NORMAL, kTimeoutMs, &selection);
        }
        Check(selection == marker, "every posted message delivered");
        const ProcessBox boxes = BoxesOf(program);
        Check(boxes.count == 1, std::to_string(boxes.count) + " boxes up, not one");
        for (int i = 0; i < 5 && BoxesOf(program).window; ++i) {
            HWND up = BoxesOf(program).window;
            SendNotifyMessageW(up, WM_COMMAND, IDOK, 0);
            WaitGone(up);
            Barrier(main);
        }
        Check(FindOwnedDialog(main, 500) == nullptr, "no box after the first is closed");
        Check(TextLength(field) == kFieldMaxLength,
              "the field holds " + std::to_string(TextLength(field)) + " characters");
    }
    SetText(field, "1");
}

// Moved to a monitor of twice the resolution and back, the main window lays
// itself out again with its fonts at that resolution.
void DpiChange(HWND main) {
    g_case = "resolution change";
    const int dpi = ScreenDpi();
    for (const int to : {dpi * 2, dpi}) {
        RECT frame{};
        GetWindowRect(main, &frame);
        RemoteRect suggested(main);
        DWORD_PTR ignored = 0;
        if (!Check(suggested.Write(frame), "the suggested frame in the program"))
            continue;
        SendMessageTimeoutW(main, WM_DPICHANGED, MAKEWPARAM(to, to), suggested.Address(),
                            SMTO_NORMAL, kTimeoutMs, &ignored);
        CheckGeometry(main, to, layout::kMainWidth, layout::kMainHeight, layout::kMain);
        CheckTextFits(main, 11, to);
        CheckStatusBar(main, to);
    }
}

// The windows at the screen's resolution, for runs at 144 and 192 dpi.
int Dpi(const std::wstring& exe) {
    Program program;
    const int dpi = ScreenDpi();
    g_case = "at " + std::to_string(dpi) + " dpi";
    if (!Check(Start(exe, program), "main window"))
        return 1;
    HWND main = program.main;
    CheckGeometry(main, dpi, layout::kMainWidth, layout::kMainHeight, layout::kMain);
    CheckTextFits(main, 11, dpi);
    CheckLabelOrder(main);
    CheckStatusBar(main, dpi);
    Command(main, IDM_MNUABOUT);
    if (HWND about = FindOwnedDialog(main); Check(about != nullptr, "About box")) {
        CheckGeometry(about, dpi, layout::kAboutWidth, layout::kAboutHeight, layout::kAbout);
        CheckTextFits(about, 9, dpi);
        SendNotifyMessageW(about, WM_COMMAND, IDOK, 0);
        WaitGone(about);
    }
    Command(main, IDM_MNUPHONE);
    if (HWND phone = FindOwnedDialog(main); Check(phone != nullptr, "phone dialog")) {
        CheckGeometry(phone, dpi, layout::kPhoneWidth, layout::kPhoneHeight, layout::kPhone);
        SendNotifyMessageW(phone, WM_COMMAND, IDCANCEL, 0);
        WaitGone(phone);
    }
    Command(main, IDM_MNUEXIT);
    CheckExit(program, "exit status 0");
    Stop(program);
    return 0;
}

// The system's fonts at pixels (character height at 96 dpi, scaled to the
// screen's), as "make text bigger" sets them; the metrics before go to
// saved, which restores them when given back with pixels 0.
bool SetSystemFonts(int pixels, NONCLIENTMETRICSW& saved) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (pixels == 0) {
        metrics = saved;
    } else {
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            return false;
        saved = metrics;
        for (LOGFONTW* font : {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont,
                               &metrics.lfMenuFont, &metrics.lfStatusFont, &metrics.lfMessageFont})
            font->lfHeight = -Scaled(pixels, ScreenDpi());
    }
    return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

// With the system's fonts enlarged, the main window grows to show its
// status bar whole, on the screen, every other control where the layout
// puts it.
int LargeFonts(const std::wstring& exe) {
    const int dpi = ScreenDpi();
    g_case = "system fonts at 24 pixels, " + std::to_string(dpi) + " dpi";
    NONCLIENTMETRICSW saved{};
    if (!Check(SetSystemFonts(24, saved), "system fonts enlarged"))
        return 1;
    Program program;
    if (Check(Start(exe, program), "main window")) {
        HWND main = program.main;
        CheckGeometry(main, dpi, layout::kMainWidth, layout::kMainHeight, layout::kMain, true);
        CheckTextFits(main, 11, dpi);
        CheckStatusBar(main, dpi);
        std::string where;
        const bool onScreen = OnScreen(main, where);
        Check(onScreen, "main window on the screen: " + where);
        Command(main, IDM_MNUEXIT);
        CheckExit(program, "exit status 0");
    }
    Stop(program);
    Check(SetSystemFonts(0, saved), "system fonts as they were");
    return 0;
}

// Started at the screen's resolution, then moved to a monitor of twice that
// and back (as Windows 8.1 and later tell a window), with no error box.
int Moved(const std::wstring& exe) {
    Program program;
    g_case = "moved";
    if (!Check(Start(exe, program), "main window"))
        return 1;
    Check(FindOwnedDialog(program.main, 0) == nullptr, "no error box");
    DpiChange(program.main);
    Check(FindOwnedDialog(program.main, 0) == nullptr, "no error box after the moves");
    Command(program.main, IDM_MNUEXIT);
    CheckExit(program, "exit status 0");
    Stop(program);
    return 0;
}

// A log-off while an error box is up, with a settings file that cannot be
// written: no box holds up the session's end; the failure is told once, at
// exit, in the error box's words.
void SessionEndFailure(const std::wstring& exe, const std::wstring& ini) {
    g_case = "log-off, settings file read-only";
    DeleteFileW(ini.c_str());
    Program program;
    if (!Check(Start(exe, program), "started"))
        return;
    HWND main = program.main;
    Command(main, IDM_MNUENGLISH);
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE made = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_READONLY, nullptr);
    Check(made != INVALID_HANDLE_VALUE, "read-only settings file made");
    CloseHandle(made);
    Type(main, {"", "1", "1"});
    Click(main, GetDlgItem(main, IDC_BTNCALCF));
    HWND error = FindOwnedDialog(main);
    Check(error != nullptr, "an error box is up");
    const DWORD before = GetTickCount();
    DWORD_PTR answer = 0;
    const LRESULT handled = SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF,
                                                SMTO_NORMAL, 5000, &answer);
    Check(handled != 0 && GetTickCount() - before < 5000, "the session-end handler returned");
    Sleep(300);
    Check(BoxesOf(program).count == 1, "no box but the error box during the session's end");
    if (error) {
        SendNotifyMessageW(error, WM_COMMAND, IDOK, 0);
        WaitGone(error);
    }
    Command(main, IDM_MNUEXIT);
    HWND box = nullptr;
    for (int i = 0; i < 500 && !box; ++i) {
        box = BoxesOf(program).window;
        if (!box)
            Sleep(20);
    }
    if (Check(box != nullptr, "the failure told at exit")) {
        CheckEqual(Text(GetDlgItem(box, 0xFFFF)), "Unable to write to " + Utf8(ini) + ".",
                   "error text");
        CheckEqual(Text(box), product::kTitle, "caption");
        SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
        WaitGone(box);
    }
    CheckExit(program, "exit status 0 after one box");
    Stop(program);
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(ini.c_str());
}

std::string ReadFile(const std::wstring& path) {
    // A missing file gives an empty string, so the searches in the callers fail and no separate
    // check is needed.
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command line of another process, or empty when the system will not
// tell. Asked for it, the system copies it out in this driver's layout
// whatever the other's bitness; a system that will not (before Windows 8.1,
// Wine) leaves the process parameters to read: a 64-bit process's through
// the 64-bit view a 32-bit driver has on 64-bit Windows.
std::wstring CommandLineOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return {};
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto find = [ntdll](const char* name) {
        return reinterpret_cast<void*>(GetProcAddress(ntdll, name));
    };
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<Query>(find("NtQueryInformationProcess"));
    std::wstring line;
    constexpr auto kProcessCommandLineInformation = static_cast<PROCESSINFOCLASS>(60);
    std::vector<unsigned char> copied(sizeof(UNICODE_STRING) + 65536);
    BOOL driverOn64 = FALSE;
    BOOL otherOn64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &driverOn64);
    IsWow64Process(process, &otherOn64);
    if (query && query(process, kProcessCommandLineInformation, copied.data(),
                       static_cast<ULONG>(copied.size()), nullptr) == 0) {
        UNICODE_STRING copy{};
        std::memcpy(&copy, copied.data(), sizeof copy);
        line.assign(copy.Buffer, copy.Length / sizeof(wchar_t));
    } else if (driverOn64 && !otherOn64) {
        // The 64-bit layouts: PEB.ProcessParameters at 0x20, the parameters'
        // CommandLine (a length, then a 64-bit pointer) at 0x70.
        using Query64 = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
        using Read64 = LONG(WINAPI*)(HANDLE, ULONG64, void*, ULONG64, ULONG64*);
        const auto query64 = reinterpret_cast<Query64>(find("NtWow64QueryInformationProcess64"));
        const auto read64 = reinterpret_cast<Read64>(find("NtWow64ReadVirtualMemory64"));
        struct {
            ULONG64 exitStatus, peb, affinity, priority, id, parent;
        } basic{};
        ULONG64 parameters = 0;
        struct {
            USHORT length, maximum;
            ULONG pad;
            ULONG64 buffer;
        } commandLine{};
        if (query64 && read64 &&
            query64(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
            read64(process, basic.peb + 0x20, &parameters, sizeof parameters, nullptr) == 0 &&
            read64(process, parameters + 0x70, &commandLine, sizeof commandLine, nullptr) == 0) {
            line.resize(commandLine.length / sizeof(wchar_t));
            if (read64(process, commandLine.buffer, line.data(), commandLine.length, nullptr) != 0)
                line.clear();
        }
    } else {
        PROCESS_BASIC_INFORMATION basic{};
        PEB peb{};
        RTL_USER_PROCESS_PARAMETERS parameters{};
        if (query && query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) == 0 &&
            ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) &&
            ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters,
                              nullptr)) {
            line.resize(parameters.CommandLine.Length / sizeof(wchar_t));
            if (!ReadProcessMemory(process, parameters.CommandLine.Buffer, line.data(),
                                   parameters.CommandLine.Length, nullptr))
                line.clear();
        }
    }
    CloseHandle(process);
    return line;
}

// Whether some process holds the file open: it cannot then be opened for
// nobody else.
bool HeldOpen(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

// A path's short (8.3) form, or the path itself where the volume keeps none.
std::string ShortPath(const std::string& path) {
    const std::wstring wide = Wide(path);
    std::wstring shortened(MAX_PATH, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), shortened.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return path;
    shortened.resize(length);
    return Utf8(shortened);
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The help viewer the shell started for the help file: its command line
// names the file (by its long or its short name), its title bar reads the
// help's title; it is closed again. Where the system tells no command line
// (Wine, to a 32-bit driver about the 64-bit viewer), the viewer is seen to
// hold the file open instead, and to let it go when it closes.
void CheckHelpViewer(const std::string& chm) {
    HWND viewer = nullptr;
    for (int i = 0; i < 500 && !viewer; ++i) {
        viewer = FindWindowW(L"HH Parent", nullptr);
        if (!viewer)
            Sleep(20);
    }
    if (!Check(viewer != nullptr, "the help viewer opened"))
        return;
    DWORD processId = 0;
    GetWindowThreadProcessId(viewer, &processId);
    const std::string line = Utf8(CommandLineOf(processId));
    const bool told = !line.empty();
    CheckEqual(Text(viewer), BELVANO_HELP_TITLE, "the viewer's title");
    if (told)
        Check(Lower(line).find(Lower(chm)) != std::string::npos ||
                  Lower(line).find(Lower(ShortPath(chm))) != std::string::npos,
              "the viewer opened " + chm + ": " + line);
    else
        Check(HeldOpen(chm),
              "the viewer, whose command line the system does not tell, holds " + chm + " open");
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    PostMessageW(viewer, WM_CLOSE, 0, 0);
    if (process) {
        Check(WaitForSingleObject(process, 10000) == WAIT_OBJECT_0, "the viewer closed");
        CloseHandle(process);
    }
    if (!told)
        Check(!HeldOpen(chm), "the closed viewer let " + chm + " go");
}

std::string HelpFileOf(const std::wstring& exe) {
    // Replaces what follows the last dot, so C:\dir\program.exe gives C:\dir\program.chm. The
    // program's path must have an extension.
    const std::string path = Utf8(exe);
    return path.substr(0, path.rfind('.')) + ".chm";
}

int Suite(const std::wstring& exe, const std::wstring& ini, const std::wstring& outDir) {
    DeleteFileW(ini.c_str());
    Program program;
    g_case = "start";
    if (!Check(Start(exe, program), "main window of class TFrmMain"))
        return 1;
    HWND main = program.main;
    CheckEqual(Text(main), product::kTitle, "caption");
    CheckGeometry(main, ScreenDpi(), layout::kMainWidth, layout::kMainHeight, layout::kMain);
    CheckTextFits(main, 11, ScreenDpi());
    CheckLabelOrder(main);
    CheckEqual(Text(GetDlgItem(main, IDC_GROUPBOX1)), "直线波速与频率计算", "group box");
    CheckEqual(Text(GetDlgItem(main, IDC_BTNCALCEWAVE)), "计算波长Wave", "button");
    // Tab goes through the fields, then the buttons, and round again.
    g_case = "tab order";
    const int order[] = {IDC_EDITHZ,   IDC_EDITV,        IDC_EDITBOCHANG, IDC_BTNCALCF,
                         IDC_BTNCALCV, IDC_BTNCALCEWAVE, IDC_EDITHZ};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        HWND next = GetNextDlgTabItem(main, GetDlgItem(main, order[i]), FALSE);
        Check(next == GetDlgItem(main, order[i + 1]),
              "after " + std::to_string(order[i]) + " comes " + std::to_string(GetDlgCtrlID(next)));
    }

    ClickTable(main);
    ErrorTable(main);
    FieldLimit(main);
    WaysIn(main);
    PasteLineBreak(main);
    Flood(main, program);
    DpiChange(main);
    Dialogs(main, outDir);

    // The shell gets the help file and the address; the test script reads
    // what reached it.
    g_case = "Help menu";
    Check(!HeldOpen(HelpFileOf(exe)), "nothing holds the help file before Help > Content");
    Command(main, IDM_MNUCONTENT);
    Check(FindOwnedDialog(main, 500) == nullptr, "no warning while the help file is there");
    CheckHelpViewer(HelpFileOf(exe));
    Command(main, IDM_MNUWEB);
    Check(FindOwnedDialog(main, 500) == nullptr, "no warning for the web page");

    g_case = "File > Exit";
    Command(main, IDM_MNUENGLISH);
    Command(main, IDM_MNUEXIT);
    CheckExit(program, "exit status 0");
    Stop(program);
    const std::string saved = ReadFile(ini);
    Check(saved.find("bChinese=0") != std::string::npos, "English saved at exit: " + saved);

    SessionEndFailure(exe, ini);

    g_case = "log-off";
    Program again;
    if (Check(Start(exe, again), "started again")) {
        Command(again.main, IDM_MNUCHINESE);
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(again.main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                            kTimeoutMs, &answer);
        Check(answer == TRUE, "agrees to end the session");
        SendMessageTimeoutW(again.main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                            kTimeoutMs, &answer);
        const std::string ended = ReadFile(ini);
        Check(ended.find("bChinese=1") != std::string::npos,
              "Chinese saved at the end of the session: " + ended);
    }
    Stop(again); // as the system ends it: no exit code of its own
    return 0;
}

// Help > Content of a copy with its help file, wherever it is: the viewer
// shows the help, or the program says it cannot; never nothing at all.
int Help(const std::wstring& exe) {
    Program program;
    g_case = "help file";
    if (!Check(Start(exe, program), "main window"))
        return 1;
    Command(program.main, IDM_MNUCONTENT);
    if (HWND box = FindOwnedDialog(program.main, 500)) {
        CheckEqual(Text(GetDlgItem(box, 0xFFFF)), HelpFileWarning(HelpFileOf(exe)), "warning");
        SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
        Check(WaitGone(box), "warning closed by OK");
    } else {
        CheckHelpViewer(HelpFileOf(exe));
    }
    Command(program.main, IDM_MNUEXIT);
    CheckExit(program, "exit status 0");
    Stop(program);
    return 0;
}

// Start-up as far as the shown window: nothing is written in the program's
// folder (no probe of it), and the shell is not loaded (it brings shlwapi,
// shcore and COM with it): it comes when first needed.
int QuietStart(const std::wstring& exe) {
    g_case = "start-up";
    const std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/"));
    HANDLE watched = CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (!Check(watched != INVALID_HANDLE_VALUE, "the program's folder watched"))
        return 1;
    alignas(DWORD) unsigned char changes[16384];
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Check(ReadDirectoryChangesW(watched, changes, sizeof changes, FALSE,
                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                    FILE_NOTIFY_CHANGE_SIZE,
                                nullptr, &overlapped, nullptr),
          "changes in the program's folder read");
    Program program;
    if (Check(Start(exe, program), "main window")) {
        // What the program has loaded once its window is shown.
        std::vector<HMODULE> modules(512);
        DWORD bytes = 0;
        std::string loaded;
        if (Check(EnumProcessModules(program.process.hProcess, modules.data(),
                                     static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes),
                  "the program's modules listed")) {
            modules.resize(std::min<size_t>(bytes / sizeof(HMODULE), modules.size()));
            for (HMODULE module : modules) {
                wchar_t name[MAX_PATH] = {};
                GetModuleBaseNameW(program.process.hProcess, module, name, MAX_PATH);
                loaded += " " + Lower(Utf8(name));
            }
        }
        // (COM may come with the themes: that is the system's.)
        Check(loaded.find(" shell32.dll") == std::string::npos,
              "shell32.dll not loaded before the window shows:" + loaded);
        // Whatever the start wrote is reported by now.
        Sleep(200);
        std::string written;
        DWORD got = 0;
        if (WaitForSingleObject(overlapped.hEvent, 0) == WAIT_OBJECT_0 &&
            GetOverlappedResult(watched, &overlapped, &got, FALSE)) {
            for (DWORD at = 0; got > 0 && at < got;) {
                const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(changes + at);
                written += " " + Utf8(std::wstring(change->FileName,
                                                   change->FileNameLength / sizeof(wchar_t)));
                if (!change->NextEntryOffset)
                    break;
                at += change->NextEntryOffset;
            }
            if (written.empty())
                written = " (more than the buffer holds)";
        }
        Check(written.empty(), "nothing written beside the program at start-up:" + written);
        CancelIo(watched);
        Command(program.main, IDM_MNUEXIT);
        CheckExit(program, "exit status 0");
    }
    Stop(program);
    CloseHandle(overlapped.hEvent);
    CloseHandle(watched);
    return 0;
}

// A copy without its help file, in a folder without one either: the warning.
int NoHelp(const std::wstring& exe) {
    Program program;
    g_case = "no help file";
    if (!Check(Start(exe, program), "main window"))
        return 1;
    // Help > Content, and F1 (the key posted to a field, as typed there).
    for (const bool key : {false, true}) {
        g_case = key ? "no help file, F1" : "no help file, Help > Content";
        if (key) {
            PostMessageW(GetDlgItem(program.main, IDC_EDITHZ), WM_KEYDOWN, VK_F1, 1);
            PostMessageW(GetDlgItem(program.main, IDC_EDITHZ), WM_KEYUP, VK_F1, 0xC0000001);
        } else {
            Command(program.main, IDM_MNUCONTENT);
        }
        HWND box = FindOwnedDialog(program.main);
        if (Check(box != nullptr, "a warning box owned by the main window")) {
            CheckEqual(Text(GetDlgItem(box, 0xFFFF)), HelpFileWarning(HelpFileOf(exe)), "warning");
            CheckEqual(Text(box), kHintCaption, "caption");
            Check(!IsWindowEnabled(program.main), "main window disabled under the warning");
            SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
            Check(WaitGone(box), "warning closed by OK");
        }
    }
    Command(program.main, IDM_MNUEXIT);
    CheckExit(program, "exit status 0");
    Stop(program);
    return 0;
}

// Holds each look of the program until the caller has taken its picture: it
// writes DIR\NAME.ready and waits until the file is gone.
void Pose(const std::wstring& dir, const wchar_t* name) {
    const std::wstring ready = dir + L"\\" + name + L".ready";
    // The temporary stream is closed at the end of this statement, so the file does not stay open
    // here while the caller deletes it.
    std::ofstream(ready.c_str()).put('\n');
    // Waits up to 30 seconds, 1500 times 20 ms, for the caller to delete the file; one still there
    // afterwards is a failure.
    for (int i = 0; i < 1500 && GetFileAttributesW(ready.c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(20);
    Check(GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES, "picture taken");
}

int Screenshots(const std::wstring& exe, const std::wstring& dir, bool large) {
    g_case = "screenshots";
    NONCLIENTMETRICSW saved{};
    if (large && !Check(SetSystemFonts(24, saved), "system fonts enlarged"))
        return 1;
    Program program;
    if (!Check(Start(exe, program), "main window")) {
        if (large)
            SetSystemFonts(0, saved);
        return 1;
    }
    HWND main = program.main;
    Type(main, {"1", "340", "0.5"});
    Click(main, GetDlgItem(main, IDC_BTNCALCF));
    Pose(dir, L"main");
    // The Set menu, opened from the keyboard (Alt+S): its check mark.
    SendNotifyMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, L's');
    DWORD processId = program.process.dwProcessId;
    MenuOf menu{processId};
    for (int i = 0; i < 250 && !menu.window; ++i) {
        EnumWindows(MatchMenu, reinterpret_cast<LPARAM>(&menu));
        if (!menu.window)
            Sleep(20);
    }
    if (Check(menu.window != nullptr, "the Set menu open")) {
        Pose(dir, L"set-menu");
        PostMessageW(menu.window, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(menu.window, WM_KEYDOWN, VK_ESCAPE, 1);
        for (int i = 0; i < 250 && IsWindowVisible(menu.window); ++i)
            Sleep(20);
    }
    Type(main, {"1", "1", "0"});
    Click(main, GetDlgItem(main, IDC_BTNCALCF));
    if (HWND box = FindOwnedDialog(main)) {
        Pose(dir, L"error");
        SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
        WaitGone(box);
    }
    // The field warning, and an error box quoting a long unbroken text.
    SetText(GetDlgItem(main, IDC_EDITHZ),
            std::string(static_cast<std::size_t>(kFieldMaxLength), '7'));
    SendNotifyMessageW(GetDlgItem(main, IDC_EDITHZ), WM_CHAR, L'5', 1);
    if (HWND box = FindOwnedDialog(main)) {
        Pose(dir, L"warning");
        SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
        WaitGone(box);
    }
    for (const auto& [length, name] :
         {std::pair{std::size_t{300}, L"error-long"}, {std::size_t{32000}, L"error-longest"}}) {
        Type(main, {"1", "1", std::string(length, '9').append("x").c_str()});
        Click(main, GetDlgItem(main, IDC_BTNCALCF));
        if (HWND box = FindOwnedDialog(main)) {
            Pose(dir, name);
            SendNotifyMessageW(box, WM_COMMAND, IDOK, 0);
            WaitGone(box);
        }
    }
    // The dialogs over the main window as it was pictured.
    Type(main, {"680", "340", "0.5"});
    for (const auto& [command, name] :
         {std::pair{IDM_MNUPHONE, L"phone"}, {IDM_MNUABOUT, L"about"}}) {
        Command(main, command);
        if (HWND dialog = FindOwnedDialog(main)) {
            Pose(dir, name);
            SendNotifyMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            WaitGone(dialog);
        }
    }
    Command(main, IDM_MNUEXIT);
    WaitExit(program);
    Stop(program);
    if (large)
        SetSystemFonts(0, saved);
    return 0;
}

// The fields read and write numbers with `separator` (the locale's decimal
// symbol, or "." for one that would corrupt a number).
int Comma(const std::wstring& exe, const std::string& separator) {
    Program program;
    g_case = "decimal symbol, separator " + separator;
    if (!Check(Start(exe, program), "main window"))
        return 1;
    const std::string half = "0" + separator + "5";
    const std::string third = "0" + separator + "333333333333333";
    Type(program.main, {"1", "340", half.c_str()});
    Click(program.main, GetDlgItem(program.main, IDC_BTNCALCF));
    CheckFields(program.main, {"680", "340", half.c_str()});
    Type(program.main, {"3", "1", "1"});
    Click(program.main, GetDlgItem(program.main, IDC_BTNCALCEWAVE));
    CheckFields(program.main, {"3", "1", third.c_str()});
    // A number in scientific form, written and read back.
    Type(program.main, {"100000", "1", "1"});
    Click(program.main, GetDlgItem(program.main, IDC_BTNCALCEWAVE));
    CheckFields(program.main, {"100000", "1", "1E-5"});
    Type(program.main, {"1", "1", "1E-5"});
    Click(program.main, GetDlgItem(program.main, IDC_BTNCALCF));
    CheckFields(program.main, {"100000", "1", "1E-5"});
    Check(FindOwnedDialog(program.main, 0) == nullptr, "no error box");
    Command(program.main, IDM_MNUEXIT);
    CheckExit(program, "exit status 0");
    Stop(program);
    return 0;
}

// One character drawn black on white in a small bitmap, as pixels.
std::vector<COLORREF> Drawn(HDC dc, HFONT font, wchar_t ch, bool glyph_index) {
    // Every picture has the same size and start point, so two characters look the same exactly
    // when their vectors are equal.
    constexpr int kSide = 64;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kSide, kSide);
    HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
    HGDIOBJ old_font = SelectObject(memory, font);
    RECT all = {0, 0, kSide, kSide};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    // With the glyph flag ch is a glyph number, not a character, which lets Fonts draw glyph 0
    // directly.
    ExtTextOutW(memory, 2, 2, glyph_index ? ETO_GLYPH_INDEX : 0, nullptr, &ch, 1, nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels.push_back(GetPixel(memory, x, y));
    // Both objects must be out of the device context before they are deleted, here and, for the
    // font, by the caller.
    SelectObject(memory, old_font);
    SelectObject(memory, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// Wine draws the window title, menus and message boxes in the system's
// fonts, not the program's: a character none of their linked fonts has comes
// out as the font's missing-glyph box (glyph 0).
int Fonts() {
    g_case = "system fonts";
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!Check(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0),
               "non-client metrics"))
        return 1;
    const std::wstring title = Wide(product::kTitle);
    HDC screen = GetDC(nullptr);
    for (const auto& [name, logfont] : {std::pair{"caption", &metrics.lfCaptionFont},
                                        {"small caption", &metrics.lfSmCaptionFont},
                                        {"menu", &metrics.lfMenuFont},
                                        {"status", &metrics.lfStatusFont},
                                        {"message", &metrics.lfMessageFont}}) {
        HFONT font = CreateFontIndirectW(logfont);
        // The reference is drawn anew for each font, because the missing-glyph box differs from
        // font to font.
        const std::vector<COLORREF> box = Drawn(screen, font, 0, true);
        std::wstring boxed;
        // Characters up to 0x7f are skipped. Any other whose pixels equal the reference is
        // collected, so the failure message lists exactly what the font cannot draw.
        for (wchar_t ch : title)
            if (ch > 0x7f && Drawn(screen, font, ch, false) == box)
                boxed += ch;
        Check(boxed.empty(), std::string(name) + " font \"" + Utf8(logfont->lfFaceName) +
                                 "\" weight " + std::to_string(logfont->lfWeight) +
                                 " draws as boxes: " + Utf8(boxed));
        DeleteObject(font);
    }
    // The title bars' buttons are Marlett's "0", "1" and "r"; where the font
    // is missing Wine draws them as those letters in another font.
    LOGFONTW symbols = {};
    symbols.lfHeight = -GetSystemMetrics(SM_CYSIZE);
    symbols.lfCharSet = SYMBOL_CHARSET;
    wcscpy_s(symbols.lfFaceName, L"Marlett");
    HFONT font = CreateFontIndirectW(&symbols);
    HGDIOBJ old_font = SelectObject(screen, font);
    wchar_t picked[LF_FACESIZE] = {};
    // CreateFontIndirectW succeeds even when the face is missing and a substitute is used. The
    // name of the face actually selected shows the difference.
    GetTextFaceW(screen, LF_FACESIZE, picked);
    SelectObject(screen, old_font);
    DeleteObject(font);
    CheckEqual(Utf8(picked), "Marlett", "the title bars' button font");
    ReleaseDC(nullptr, screen);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    // Measures the program's windows in real pixels, as the program draws them.
    if (mode != L"fonts")
        SetProcessDPIAware();
    if (mode == L"suite" && argc == 5)
        Suite(argv[2], argv[3], argv[4]);
    else if (mode == L"screenshots" && (argc == 4 || argc == 5))
        Screenshots(argv[2], argv[3], argc == 5 && std::wstring(argv[4]) == L"large");
    else if (mode == L"nohelp" && argc == 3)
        NoHelp(argv[2]);
    else if (mode == L"help" && argc == 3)
        Help(argv[2]);
    else if (mode == L"quietstart" && argc == 3)
        QuietStart(argv[2]);
    else if (mode == L"comma" && (argc == 3 || argc == 4))
        Comma(argv[2], argc == 4 ? Utf8(argv[3]) : ",");
    else if (mode == L"dpi" && argc == 3)
        Dpi(argv[2]);
    else if (mode == L"moved" && argc == 3)
        Moved(argv[2]);
    else if (mode == L"fonts" && argc == 2)
        Fonts();
    else if (mode == L"largefonts" && argc == 3)
        LargeFonts(argv[2]);
    else {
        std::fprintf(stderr,
                     "usage: driver suite PROGRAM INI OUTDIR | nohelp PROGRAM | help PROGRAM | "
                     "quietstart PROGRAM | comma PROGRAM [SEPARATOR] | dpi PROGRAM | "
                     "moved PROGRAM | fonts | largefonts PROGRAM\n");
        return 2;
    }
    std::printf("%d checks, %d failed\n", g_checks, g_failures);
    return g_failures > 255 ? 255 : g_failures;
}
