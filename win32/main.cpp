// Belvano for Windows: start-up, the message loop and shutdown.
#include "panel/errortext.h"
#include "settings/Uinidatas.h"
#include "win32/mainwindow.h"
#include "win32/text.h"
#include "win32/windowkit.h"

#include <windows.h>

#include <commctrl.h>

#include <cfenv>
#include <optional>

namespace {

// A settings file that cannot be written at exit is reported in the error
// box, as any error is, and the program still ends normally.
void ReportSaveFailure(const std::string& message) {
    ShowErrorBox(nullptr, ErrorBoxText(message));
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    // Every floating-point exception masked: the calculator reads the status
    // flags instead of taking traps.
    std::fesetenv(FE_DFL_ENV);
    // Held until the process ends: the installer and uninstaller wait for it.
    CreateMutexW(nullptr, FALSE, L"Global\\BelvanoRunning");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    TIniDatas::SetSaveFailureReporter(&ReportSaveFailure);
    if (!TFrmMain::RegisterWindowClass(instance))
        return 1;

    std::optional<TFrmMain> FrmMain;
    RunTrapped(nullptr, [&] { FrmMain.emplace(instance); });
    if (!FrmMain || !FrmMain->Handle())
        return 1;
    // The first field takes the focus once the window is up (TFrmMain's
    // WM_INITDIALOG); showing it active gives it already. A window that
    // starts minimised takes it before, as it cannot once it is.
    HWND window = FrmMain->Handle();
    const auto focusFirstField = [window] {
        SendMessageW(window, WM_NEXTDLGCTL,
                     reinterpret_cast<WPARAM>(GetNextDlgTabItem(window, nullptr, FALSE)), TRUE);
    };
    if (show == SW_SHOWMINIMIZED || show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE ||
        show == SW_FORCEMINIMIZE)
        focusFirstField();
    ShowWindow(window, show);
    if (!IsChild(window, GetFocus()))
        focusFirstField();
    HACCEL keys = LoadAcceleratorsW(instance, L"TFRMMAIN");

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND main = FrmMain->Handle();
        if (main && keys && TranslateAcceleratorW(main, keys, &message))
            continue;
        if (main && IsDialogMessageW(main, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Destroying the window's object writes the settings file.
    FrmMain.reset();
    return 0;
}
