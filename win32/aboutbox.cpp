#include "win32/aboutbox.h"

#include "layout.h"
#include "panel/product.h"
#include "win32/windowkit.h"

namespace {

void Initialise(HWND dialog) {
    ApplyLayout(dialog, layout::kAboutWidth, layout::kAboutHeight, layout::kAbout);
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
    default:
        return FALSE;
    }
}

} // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner) {
    DialogBoxParamW(instance, L"TABOUTBOX", owner, DialogProc, 0);
}
