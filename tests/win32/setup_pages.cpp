// Walks the installer's or uninstaller's pages as a user who clicks the
// default button on each: prints every page's window texts (UTF-8, one
// "class|id|text" line each) and, given a folder, waits on each page until a
// picture of it is taken (NAME.ready made there, removed by the taker).
// Message boxes are answered with their first button. Ends when no window
// of the set-up is left for 20 s, or (failing) after 20 pages.
// usage: setup_pages.exe "COMMAND LINE" [FOLDER]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

void Print(const std::wstring& line) {
    int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, out.data(), size, nullptr, nullptr);
    std::fputs(out.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The set-up's top-level dialog: the wizard or one of its message boxes,
// whose caption names the product.
BOOL CALLBACK FindSetup(HWND window, LPARAM result) {
    if (IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
        TextOf(window).find(L"Belvano") != std::wstring::npos) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindSetupWindow() {
    HWND found = nullptr;
    EnumWindows(FindSetup, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The window's own line, then each visible control's, in z-order.
BOOL CALLBACK AddText(HWND child, LPARAM lines) {
    if (IsWindowVisible(child) && ClassOf(child) != L"#32770")
        reinterpret_cast<std::vector<std::wstring>*>(lines)->push_back(
            ClassOf(child) + L"|" + std::to_wstring(GetDlgCtrlID(child)) + L"|" + TextOf(child));
    return TRUE;
}

std::vector<std::wstring> Texts(HWND top) {
    std::vector<std::wstring> lines{L"title|0|" + TextOf(top)};
    EnumChildWindows(top, AddText, reinterpret_cast<LPARAM>(&lines));
    return lines;
}

// The button a user presses: the wizard's Next/Install/Finish/Close (id 1),
// a message box's first.
HWND DefaultButton(HWND top) {
    if (HWND next = GetDlgItem(top, IDOK); next && IsWindowVisible(next))
        return next;
    for (int id : {IDRETRY, IDYES, IDCANCEL})
        if (HWND button = GetDlgItem(top, id))
            return button;
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && argc != 3) {
        Print(L"usage: setup_pages.exe \"COMMAND LINE\" [FOLDER]");
        return 2;
    }
    std::wstring command = argv[1];
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &process)) {
        Print(L"cannot start " + command);
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::vector<std::wstring> shown;
    int pages = 0;
    // A page is taken once its texts have stayed the same for half a second
    // and its button can be pressed; none for 20 s ends the walk.
    DWORD last_seen = GetTickCount();
    std::vector<std::wstring> settling;
    int still = 0;
    // A set-up that shows more pages than it has goes round in a loop.
    while (GetTickCount() - last_seen < 20000 && pages < 20) {
        Sleep(100);
        HWND top = FindSetupWindow();
        if (!top)
            continue;
        last_seen = GetTickCount();
        std::vector<std::wstring> texts = Texts(top);
        HWND button = DefaultButton(top);
        if (texts != settling) {
            settling = texts;
            still = 0;
            continue;
        }
        if (++still < 5 || !button || !IsWindowEnabled(button) || texts == shown)
            continue;
        shown = texts;
        ++pages;
        Print(L"page " + std::to_wstring(pages));
        for (const std::wstring& line : texts)
            Print(L"  " + line);
        if (argc == 3) {
            std::wstring ready =
                std::wstring(argv[2]) + L"\\page" + std::to_wstring(pages) + L".ready";
            CloseHandle(
                CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            for (int i = 0; i < 300 && GetFileAttributesW(ready.c_str()) != INVALID_FILE_ATTRIBUTES;
                 ++i)
                Sleep(100);
        }
        PostMessageW(button, BM_CLICK, 0, 0);
    }
    Print(L"pages: " + std::to_wstring(pages));
    return pages > 0 && pages < 20 ? 0 : 1;
}
