#include "win32/phonedialog.h"

#include "win32/layout.h"
#include "win32/windowkit.h"

namespace {

void BtnCloseClick(HWND dialog) {
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        RunTrapped(dialog, [dialog] {
            ApplyLayout(dialog, WindowDpi(dialog), layout::kPhoneWidth, layout::kPhoneHeight,
                        layout::kPhone);
            CentreOnScreen(dialog);
        });
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_BTNCLOSE || LOWORD(wParam) == IDCANCEL)
            RunTrapped(dialog, [dialog] { BtnCloseClick(dialog); });
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void ShowPhoneDialog(HINSTANCE instance, HWND owner) {
    DialogBoxParamW(instance, L"TFRMVISITEPHONE", owner, DialogProc, 0);
}
