#include "win32/fieldlimit.h"

#include "panel/calcpanel.h"
#include "panel/helpmenu.h"
#include "win32/text.h"

#include <commctrl.h>

#include <string>

namespace {

// What a single-line edit takes of a pasted text: up to its first line
// feed, without the carriage return before it.
std::size_t PastedLength(HWND edit) {
    std::size_t length = 0;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(edit))
        return 0;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::size_t size = GlobalSize(data) / sizeof(wchar_t);
            while (length < size && text[length] && text[length] != L'\n')
                ++length;
            if (length < size && text[length] == L'\n' && length > 0 && text[length - 1] == L'\r')
                --length;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return length;
}

// Whether replacing the selection by inserted characters passes the limit.
bool WouldOverflow(HWND edit, std::size_t inserted) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<std::size_t>(GetWindowTextLengthW(edit));
    const std::size_t kept = length - (end > start ? end - start : 0);
    return kept + inserted > static_cast<std::size_t>(kFieldMaxLength);
}

void Warn(HWND edit) {
    MessageBoxW(GetAncestor(edit, GA_ROOT), Wide(FieldTooLongWarning()).c_str(),
                Wide(kHintCaption).c_str(), MB_OK | MB_ICONWARNING);
}

LRESULT CALLBACK FieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR) {
    std::size_t inserted = 0;
    switch (message) {
    case WM_CHAR:
        inserted = wParam >= L' ' && wParam != 0x7F ? 1 : 0;
        break;
    case WM_PASTE:
        inserted = PastedLength(edit);
        break;
    case EM_REPLACESEL:
        inserted = lParam ? std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)).size() : 0;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, FieldProc, id);
        break;
    default:
        break;
    }
    if (inserted > 0 && WouldOverflow(edit, inserted)) {
        // Refused before the edit changes: nothing to take back.
        try {
            Warn(edit);
        } catch (...) {
            // No memory for the warning's text: the refusal stands without it.
        }
        return 0;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

void RefuseOverlongText(HWND edit) {
    // The limit too, for any way in the check above does not see.
    SendMessageW(edit, EM_SETLIMITTEXT, kFieldMaxLength, 0);
    SetWindowSubclass(edit, FieldProc, 0, 0);
}
