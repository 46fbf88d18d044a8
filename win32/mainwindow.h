#pragma once
// The main window: three fields, three buttons, the menu and the status bar,
// built from the TFRMMAIN dialog template under its own window class. What
// the buttons and the Help menu do is the panel's; this is the wiring.

#include "panel/calcpanel.h"
#include "panel/mainform.h"
#include "settings/Uinidatas.h"

#include <windows.h>

#include <string>

inline constexpr wchar_t kMainWindowClass[] = L"TFrmMain";

class TFrmMain : public MainFormCommands {
public:
    explicit TFrmMain(HINSTANCE instance);
    ~TFrmMain();
    TFrmMain(const TFrmMain&) = delete;
    TFrmMain& operator=(const TFrmMain&) = delete;

    // Registers the window class the template names; once per process.
    static bool RegisterWindowClass(HINSTANCE instance);

    [[nodiscard]] HWND Handle() const noexcept { return window_; }

    // The help file the installer put in the program folder; UTF-8, as is
    // HelpFileName's.
    [[nodiscard]] std::string InstalledHelpFileName() const;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise();
    void Command(int id);

    void BtnCalcFClick();
    void BtnCalcVClick();
    void BtnCalceWaveClick();
    void MnuExitClick();
    void MnuSetClick(HMENU setMenu);
    void MnuContentClick();
    void MnuWebClick();
    void MnuPhoneClick();
    void MnuAboutClick();
    void ReadDecimalSymbol();
    void EndSession() noexcept;
    void Layout();
    void SetStatusFont();
    void DpiChanged(int dpi, const RECT& suggested);

    [[nodiscard]] FieldTexts Typed() const;
    void ShowResults(const FieldTexts& shown);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HFONT statusFont_ = nullptr;
    HFONT dialogFont_ = nullptr; // the template's font at another resolution
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    CalcPanel Calc;
    TIniDatas IniDatas{TIniDatas::ReadLater{}}; // read once the window shows
};
