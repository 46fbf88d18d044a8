#include "win32/windowkit.h"

#include "panel/errortext.h"
#include "panel/product.h"
#include "win32/text.h"

#include <cfenv>

namespace {

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

} // namespace

void ApplyLayout(HWND dialog, int width, int height, std::span<const layout::Box> boxes) {
    const int dpi = ScreenDpi();
    const auto scale = [dpi](int pixels) { return MulDiv(pixels, dpi, USER_DEFAULT_SCREEN_DPI); };
    RECT frame{0, 0, scale(width), scale(height)};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    AdjustWindowRectEx(&frame, style, GetMenu(dialog) != nullptr, exStyle);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const layout::Box& box : boxes) {
        if (HWND control = GetDlgItem(dialog, box.id))
            SetWindowPos(control, nullptr, scale(box.x), scale(box.y), scale(box.width),
                         scale(box.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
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
