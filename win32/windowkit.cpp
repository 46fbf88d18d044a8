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

// What Windows 10 1607 added for windows of differing resolutions, looked
// up when first used: imported, it would keep the program from loading on
// any older Windows at all.
template <typename Function> Function FromUser32(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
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

bool StatusFont(int dpi, LOGFONTW& font) {
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const auto forDpi = FromUser32<ForDpi>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (forDpi) {
        if (!forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
            return false;
        font = metrics.lfStatusFont;
        return true;
    }
    // The system resolution's metrics: scaled for a window Windows 8.1 moved
    // to a monitor of another.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    font = metrics.lfStatusFont;
    font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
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

void ShowErrorBox(HWND owner, const std::string& text) {
    // Later arithmetic starts from a clean state, and a drag cannot outlive the error.
    std::feclearexcept(FE_ALL_EXCEPT);
    ReleaseCapture();
    MessageBoxW(owner, Wide(text).c_str(), Wide(product::kTitle).c_str(), MB_OK | MB_ICONERROR);
}

void ShowCurrentError(HWND owner) noexcept {
    try {
        ShowErrorBox(owner, CurrentErrorBoxText());
    } catch (...) {
        // The box itself failed (out of memory): nothing is left to report with.
    }
}
