#include "win32/windowkit.h"

#include "panel/errortext.h"
#include "panel/product.h"
#include "win32/text.h"

#include <algorithm>
#include <cfenv>

namespace {

bool IsTextStatic(HWND control) {
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    if (lstrcmpiW(name, L"Static") != 0)
        return false;
    switch (GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        return true;
    default:
        return false;
    }
}

// The height of one line of the control's font, in pixels.
int LineHeight(HWND control) {
    HDC dc = GetDC(control);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

// What Windows 10 1607 added for windows of differing resolutions.
template <typename Function> Function FromUser32(const char* name) {
    return SystemFunction<Function>(GetModuleHandleW(L"user32.dll"), name);
}

// The resolution the system draws every window at (before Windows 10 1607),
// or the primary monitor's.
int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The window size that holds the client area in frame at dpi.
void AdjustFrame(RECT& frame, DWORD style, bool menu, DWORD exStyle, int dpi) {
    using ForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto forDpi = FromUser32<ForDpi>("AdjustWindowRectExForDpi");
    if (forDpi)
        forDpi(&frame, style, menu, exStyle, static_cast<UINT>(dpi));
    else // the system's frame, which is the one drawn there; ApplyLayout corrects the rest
        AdjustWindowRectEx(&frame, style, menu, exStyle);
}

} // namespace

int WindowDpi(HWND window) {
    using ForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = FromUser32<ForWindow>("GetDpiForWindow");
    const UINT dpi = window && forWindow ? forWindow(window) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

namespace {

// The system's non-client metrics at dpi.
bool Metrics(int dpi, NONCLIENTMETRICSW& metrics) {
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const auto forDpi = FromUser32<ForDpi>("SystemParametersInfoForDpi");
    metrics = {};
    metrics.cbSize = sizeof metrics;
    if (forDpi)
        return forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                      static_cast<UINT>(dpi)) != FALSE;
    // The system resolution's metrics: scaled for a window Windows 8.1 moved
    // to a monitor of another.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    for (LOGFONTW* font : {&metrics.lfStatusFont, &metrics.lfMessageFont})
        font->lfHeight = MulDiv(font->lfHeight, dpi, SystemDpi());
    return true;
}

} // namespace

bool StatusFont(int dpi, LOGFONTW& font) {
    NONCLIENTMETRICSW metrics;
    if (!Metrics(dpi, metrics))
        return false;
    font = metrics.lfStatusFont;
    return true;
}

int Scaled(int pixels, int dpi) {
    return MulDiv(pixels, dpi, USER_DEFAULT_SCREEN_DPI);
}

void ApplyLayout(HWND dialog, int dpi, int width, int height, std::span<const layout::Box> boxes) {
    const int clientWidth = Scaled(width, dpi);
    const int clientHeight = Scaled(height, dpi);
    RECT frame{0, 0, clientWidth, clientHeight};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    AdjustFrame(frame, style, GetMenu(dialog) != nullptr, exStyle, dpi);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame as drawn may differ from the estimate (a menu bar that wraps,
    // a frame still at the old resolution): one correction.
    RECT client{};
    GetClientRect(dialog, &client);
    if (client.right != clientWidth || client.bottom != clientHeight) {
        GetWindowRect(dialog, &frame);
        SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left + clientWidth - client.right,
                     frame.bottom - frame.top + clientHeight - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const layout::Box& box : boxes) {
        HWND control = GetDlgItem(dialog, box.id);
        if (!control)
            continue;
        const int top = Scaled(box.y, dpi);
        const int bottom = Scaled(box.y + box.height, dpi);
        int y = top;
        if (IsTextStatic(control))
            y = std::min(top, bottom - LineHeight(control));
        // Edges scaled, not sizes: controls that meet at 96 dpi meet at any.
        const int left = Scaled(box.x, dpi);
        SetWindowPos(control, nullptr, left, y, Scaled(box.x + box.width, dpi) - left, bottom - y,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void RescaleDialogFont(HWND dialog, int oldDpi, int newDpi, HFONT& owned, HWND skip) {
    // The dialog answers WM_GETFONT with its template's font whatever it was
    // given since: the last one made here is the one in use.
    const HFONT current =
        owned ? owned : reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    if (!current || !GetObjectW(current, sizeof font, &font))
        return;
    font.lfHeight = MulDiv(font.lfHeight, newDpi, oldDpi);
    HFONT scaled = CreateFontIndirectW(&font);
    if (!scaled)
        return;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != skip)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(scaled), FALSE);
    }
    if (owned)
        DeleteObject(owned);
    owned = scaled;
}

void CentreOnScreen(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame{};
    GetWindowRect(window, &frame);
    const RECT& area = monitor.rcWork;
    const int x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
    const int y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

void SetControlText(HWND dialog, int id, const std::string& utf8) {
    SetDlgItemTextW(dialog, id, Wide(utf8).c_str());
}

namespace {

// The text with a line break wherever a line would be wider than width in
// the font selected into dc: after the last space that fits, or, in a word
// wider than that, after the last character. Boxes then need not wrap it
// (a wrapping edit takes minutes over 32,000 characters without a space).
std::wstring BrokenToWidth(HDC dc, std::wstring_view text, int width) {
    std::wstring broken;
    broken.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos)
            end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.remove_suffix(1);
        while (true) {
            // No line holds more than this many characters of any font.
            const auto measured = static_cast<int>(std::min<std::size_t>(line.size(), 4096));
            int fit = 0;
            SIZE extent{};
            GetTextExtentExPointW(dc, line.data(), measured, width, &fit, nullptr, &extent);
            if (static_cast<std::size_t>(fit) >= line.size()) {
                broken += line;
                break;
            }
            std::size_t cut = line.substr(0, static_cast<std::size_t>(fit) + 1).rfind(L' ');
            const bool atSpace = cut != std::wstring_view::npos && cut > 0;
            if (!atSpace)
                cut = std::max<std::size_t>(static_cast<std::size_t>(fit), 1);
            broken += line.substr(0, cut);
            broken += L"\r\n";
            line.remove_prefix(atSpace ? cut + 1 : cut);
        }
        if (end < text.size())
            broken += L"\r\n";
        start = end + 1;
    }
    return broken;
}

std::size_t LineCount(std::wstring_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

// The message font at dpi, or the stock one; owned says whether to delete it.
HFONT MessageFont(int dpi, bool& owned) {
    NONCLIENTMETRICSW metrics;
    HFONT font = Metrics(dpi, metrics) ? CreateFontIndirectW(&metrics.lfMessageFont) : nullptr;
    owned = font != nullptr;
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A box for an error text too tall for a message box on this screen: the
// whole text in a read-only field that scrolls, the error icon and OK, as
// large as the screen's work area allows.
struct LongErrorBox {
    const std::wstring& text;
    const std::wstring& title;
    RECT area;
    HFONT font = nullptr;
    bool owned = false;
};

constexpr int kLongErrorText = 0xFFFF; // where a message box has its text

void LayOutLongErrorBox(HWND box, LongErrorBox& data) {
    SetWindowTextW(box, data.title.c_str());
    const int dpi = WindowDpi(box);
    data.font = MessageFont(dpi, data.owned);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, data.font);
    TEXTMETRICW line{};
    GetTextMetricsW(dc, &line);
    const int margin = Scaled(11, dpi);
    const int icon = GetSystemMetrics(SM_CXICON);
    const int buttonWidth = Scaled(75, dpi);
    const int buttonHeight =
        std::max(Scaled(23, dpi), static_cast<int>(line.tmHeight) + Scaled(8, dpi));
    const int areaWidth = data.area.right - data.area.left;
    const int areaHeight = data.area.bottom - data.area.top;
    // The frame, to keep the whole box inside the work area.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
    const int frameWidth = frame.right - frame.left;
    const int frameHeight = frame.bottom - frame.top;
    const int fieldWidth = std::min(Scaled(480, dpi), areaWidth * 3 / 4) - icon - 3 * margin;
    // Inside the field's edges, its margins and its scroll bar.
    const std::wstring broken =
        BrokenToWidth(dc, data.text, fieldWidth - GetSystemMetrics(SM_CXVSCROLL) - Scaled(12, dpi));
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    const int fieldHeight = std::min(
        static_cast<int>(LineCount(broken)) * static_cast<int>(line.tmHeight) + Scaled(8, dpi),
        areaHeight * 3 / 4 - frameHeight - buttonHeight - 3 * margin);
    const int width = icon + fieldWidth + 3 * margin;
    const int height = fieldHeight + buttonHeight + 3 * margin;
    const int x = data.area.left + (areaWidth - width - frameWidth) / 2;
    const int y = data.area.top + (areaHeight - height - frameHeight) / 2;
    SetWindowPos(box, nullptr, x, y, width + frameWidth, height + frameHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(box, GWLP_HINSTANCE));
    HWND picture = CreateWindowExW(0, L"Static", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin,
                                   margin, icon, icon, box, nullptr, instance, nullptr);
    SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
    // Its lines already fit: the field need not wrap them.
    HWND field = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", nullptr,
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE |
                                     ES_AUTOHSCROLL | ES_READONLY,
                                 2 * margin + icon, margin, fieldWidth, fieldHeight, box,
                                 reinterpret_cast<HMENU>(kLongErrorText), instance, nullptr);
    SendMessageW(field, EM_SETLIMITTEXT, 0, 0);
    HWND ok =
        CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                        (width - buttonWidth) / 2, height - margin - buttonHeight, buttonWidth,
                        buttonHeight, box, reinterpret_cast<HMENU>(IDOK), instance, nullptr);
    for (HWND control : {field, ok})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(data.font), FALSE);
    SetWindowTextW(field, broken.c_str());
    SetFocus(ok);
}

INT_PTR CALLBACK LongErrorBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(box, DWLP_USER, lParam);
        LayOutLongErrorBox(box, *reinterpret_cast<LongErrorBox*>(lParam));
        return FALSE; // the focus is set
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(box, IDOK);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The text as a message box shows it within the work area, its lines no
// wider than half of it; empty when that would be taller than half of it.
std::wstring MessageBoxText(HWND owner, const std::wstring& text, const RECT& area) {
    bool owned = false;
    HFONT font = MessageFont(WindowDpi(owner), owned);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW line{};
    GetTextMetricsW(dc, &line);
    std::wstring broken = BrokenToWidth(dc, text, (area.right - area.left) / 2);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (owned)
        DeleteObject(font);
    if (static_cast<int>(LineCount(broken)) * line.tmHeight > (area.bottom - area.top) / 2)
        broken.clear();
    return broken;
}

} // namespace

void ShowErrorBox(HWND owner, const std::string& text) {
    // Later arithmetic starts from a clean state, and a drag cannot outlive the error.
    std::feclearexcept(FE_ALL_EXCEPT);
    ReleaseCapture();
    const std::wstring wide = Wide(text);
    const std::wstring title = Wide(product::kTitle);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // A word wider than the screen is broken where it must be; nothing is cut.
    const std::wstring shown = wide.empty() ? wide : MessageBoxText(owner, wide, monitor.rcWork);
    if (wide.empty() || !shown.empty()) {
        MessageBoxW(owner, shown.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    // A template with no controls: the box makes its own, sized to the screen.
    struct alignas(DWORD) {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, caption;
    } blank{{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 0, 0}, 0, 0, 0};
    LongErrorBox data{wide, title, monitor.rcWork};
    MessageBeep(MB_ICONERROR);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &blank.dialog, owner, LongErrorBoxProc,
                            reinterpret_cast<LPARAM>(&data));
    if (data.owned)
        DeleteObject(data.font);
}

void ShowCurrentError(HWND owner) noexcept {
    try {
        ShowErrorBox(owner, CurrentErrorBoxText());
    } catch (...) {
        // The box itself failed (out of memory): nothing is left to report with.
    }
}
