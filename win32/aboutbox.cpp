#include "win32/aboutbox.h"

#include "panel/product.h"
#include "win32/layout.h"
#include "win32/windowkit.h"

namespace {

// The program's icon, drawn at its real size.
constexpr int kIconSize = 32;

void Initialise(HWND dialog) {
    const int dpi = WindowDpi(dialog);
    // The icon at the resolution's size, before the layout sizes its control.
    const int side = Scaled(kIconSize, dpi);
    if (HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, side, side, 0))
        SendDlgItemMessageW(dialog, IDC_PROGRAMICON, STM_SETICON, reinterpret_cast<WPARAM>(icon),
                            0);
    ApplyLayout(dialog, dpi, layout::kAboutWidth, layout::kAboutHeight, layout::kAbout);
    SetControlText(dialog, IDC_PRODUCTNAME, product::kName);
    SetControlText(dialog, IDC_COPYRIGHT, product::kRightsZh);
    SetControlText(dialog, IDC_LABEL1, product::kRightsEn);
    CentreOnScreen(dialog);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        RunTrapped(dialog, [dialog] { Initialise(dialog); });
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, IDOK);
        return TRUE;
    case WM_DESTROY:
        // The icon loaded at its size is the box's own.
        if (auto icon = reinterpret_cast<HICON>(
                SendDlgItemMessageW(dialog, IDC_PROGRAMICON, STM_GETICON, 0, 0)))
            DestroyIcon(icon);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner) {
    DialogBoxParamW(instance, L"TABOUTBOX", owner, DialogProc, 0);
}
