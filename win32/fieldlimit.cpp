#include "win32/fieldlimit.h"

#include "panel/calcpanel.h"
#include "panel/helpmenu.h"
#include "win32/text.h"

#include <commctrl.h>

#include <new>
#include <string>

namespace {

constexpr auto kLimit = static_cast<std::size_t>(kFieldMaxLength);
// Sent to the edit by OverlongTextChanged.
constexpr UINT kTextChanged = WM_APP + 1;

// What the field held when last within the limit, for the net.
struct Accepted {
    std::wstring text;
    DWORD start = 0;
    DWORD end = 0;
};

// What a single-line field takes of the clipboard's text: up to its first
// line break.
bool PastedText(HWND edit, std::wstring& pasted) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(edit))
        return false;
    bool ok = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::size_t size = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < size && text[length] && text[length] != L'\n' && text[length] != L'\r')
                ++length;
            try {
                pasted.assign(text, length);
                ok = true;
            } catch (...) {
                // No memory for the copy: nothing is pasted.
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return ok;
}

std::size_t Length(HWND edit) {
    return static_cast<std::size_t>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
}

// Whether replacing the selection by inserted characters passes the limit.
bool WouldOverflow(HWND edit, std::size_t inserted) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::size_t kept = Length(edit) - (end > start ? end - start : 0);
    return inserted > kLimit || kept + inserted > kLimit;
}

// A window under a modal box is disabled; so is the field's input.
bool TakesInput(HWND edit) {
    return IsWindowEnabled(GetAncestor(edit, GA_ROOT)) != FALSE;
}

// The warning, unless a box is already up: its modal loop may deliver many
// more refused changes, and each one's box would open inside the last.
void Warn(HWND edit) {
    if (!TakesInput(edit))
        return;
    try {
        MessageBoxW(GetAncestor(edit, GA_ROOT), Wide(FieldTooLongWarning()).c_str(),
                    Wide(kHintCaption).c_str(), MB_OK | MB_ICONWARNING);
    } catch (...) {
        // No memory for the warning's text: the refusal stands without it.
    }
}

bool IsTyped(WPARAM ch) {
    return ch >= L' ' && ch != 0x7F;
}

// The net: a text the messages above did not refuse, and longer than the
// field holds, is put back to the last one accepted.
void TextChanged(HWND edit, Accepted& accepted) {
    const std::size_t length = Length(edit);
    if (length > kLimit) {
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(accepted.text.c_str()));
        SendMessageW(edit, EM_SETSEL, accepted.start, accepted.end);
        Warn(edit);
        return;
    }
    try {
        accepted.text.resize(length + 1);
        accepted.text.resize(static_cast<std::size_t>(SendMessageW(
            edit, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(accepted.text.data()))));
    } catch (...) {
        accepted.text.clear(); // no memory: the net puts back an empty field
    }
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&accepted.start),
                 reinterpret_cast<LPARAM>(&accepted.end));
}

LRESULT CALLBACK FieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                           DWORD_PTR data) {
    switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
        if (!TakesInput(edit))
            return 0;
        if (IsTyped(wParam) && WouldOverflow(edit, 1)) {
            Warn(edit);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (!TakesInput(edit))
            return 0;
        // Shift+Insert pastes as Ctrl+V does, by the same rule.
        if (wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
            SendMessageW(edit, WM_PASTE, 0, 0);
            return 0;
        }
        break;
    case WM_IME_COMPOSITION:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        if (!TakesInput(edit))
            return 0;
        break;
    case WM_PASTE: {
        // Pasted here rather than by the edit, so that every system's edit
        // ends a paste at the same line break and none cuts it at its limit.
        std::wstring pasted;
        if (!TakesInput(edit) || !PastedText(edit, pasted) || pasted.empty())
            return 0;
        if (WouldOverflow(edit, pasted.size())) {
            Warn(edit);
            return 0;
        }
        return DefSubclassProc(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
    }
    case EM_REPLACESEL:
        if (lParam &&
            WouldOverflow(edit,
                          std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)).size())) {
            Warn(edit);
            return 0;
        }
        break;
    case WM_SETTEXT:
        if (lParam && std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)).size() > kLimit) {
            Warn(edit);
            return FALSE;
        }
        break;
    case kTextChanged:
        if (data)
            TextChanged(edit, *reinterpret_cast<Accepted*>(data));
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(edit, FieldProc, id);
        delete reinterpret_cast<Accepted*>(data);
        break;
    default:
        break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

void RefuseOverlongText(HWND edit) {
    // The edit's own limit as high as it goes: it would cut a text silently
    // where this refuses it whole.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    // Without memory for the net's copy the rule still holds for the rest.
    auto* accepted = new (std::nothrow) Accepted;
    if (!SetWindowSubclass(edit, FieldProc, 0, reinterpret_cast<DWORD_PTR>(accepted)))
        delete accepted;
    OverlongTextChanged(edit);
}

void OverlongTextChanged(HWND edit) {
    SendMessageW(edit, kTextChanged, 0, 0);
}
