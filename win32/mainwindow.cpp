#include "win32/mainwindow.h"

#include "panel/helpmenu.h"
#include "panel/product.h"
#include "settings/exepath.h"
#include "settings/filestore.h"
#include "settings/placementfacts.h"
#include "win32/aboutbox.h"
#include "win32/fieldlimit.h"
#include "win32/layout.h"
#include "win32/phonedialog.h"
#include "win32/text.h"
#include "win32/windowkit.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

namespace {

// Whether the ANSI code page spells text without loss.
bool SpeltInAnsi(const std::wstring& text) {
    if (GetACP() == CP_UTF8)
        return true;
    BOOL lost = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(),
                            static_cast<int>(text.size()), nullptr, 0, nullptr, &lost);
    return length > 0 && !lost;
}

// The help viewer, hh.exe, reads its command line in the ANSI code page: a
// path that code page cannot spell reaches it garbled, and it ends without a
// window or a word. Such a path goes by its short (8.3) name, which is
// ASCII; where the volume keeps no short names, nothing (the caller warns).
std::wstring ViewerPath(const std::wstring& path) {
    if (SpeltInAnsi(path))
        return path;
    std::wstring shortened(MAX_PATH, L'\0');
    DWORD length = GetShortPathNameW(path.c_str(), shortened.data(), MAX_PATH);
    if (length >= MAX_PATH) {
        shortened.resize(length);
        length = GetShortPathNameW(path.c_str(), shortened.data(), length);
    }
    if (length == 0 || length >= shortened.size())
        return {};
    shortened.resize(length);
    return SpeltInAnsi(shortened) ? shortened : std::wstring();
}

// The Help menu's way to the shell.
class ShellHelpHost final : public HelpMenuHost {
public:
    ShellHelpHost(const TFrmMain& window, HWND owner) : window_(window), owner_(owner) {}

    [[nodiscard]] std::string HelpFileBeside() const override { return window_.HelpFileName(); }
    [[nodiscard]] std::string HelpFileInstalled() const override {
        return window_.InstalledHelpFileName();
    }
    [[nodiscard]] bool IsFile(const std::string& path) const override {
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    [[nodiscard]] bool IsProgram(const std::string& path) const override {
        return SameFile(path, ExecutablePath());
    }
    bool OpenFile(const std::string& path) override {
        const std::wstring viewed = ViewerPath(Wide(path));
        return !viewed.empty() && Open(viewed);
    }
    bool OpenAddress(const std::string& address) override { return Open(Wide(address)); }
    void ShowHint(const std::string& text) override {
        MessageBoxW(owner_, Wide(text).c_str(), Wide(kHintCaption).c_str(), MB_OK | MB_ICONWARNING);
    }

private:
    // The shell is loaded on the first use, not at start-up.
    bool Open(const std::wstring& document) {
        using Execute = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
        static const auto execute =
            SystemFunction<Execute>(LoadLibraryW(L"shell32.dll"), "ShellExecuteW");
        if (!execute)
            return false;
        const auto result = reinterpret_cast<INT_PTR>(
            execute(owner_, L"open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

    const TFrmMain& window_;
    HWND owner_;
};

enum Menu { kFileMenu = 0, kSetMenu = 1, kHelpMenu = 2 };

// Posted once the window is made: the settings are read, and the language
// applied, once it shows, before any input is taken.
constexpr UINT kFirstShown = WM_APP;

} // namespace

bool TFrmMain::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefDlgProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

TFrmMain::TFrmMain(HINSTANCE instance)
    : MainFormCommands(ExecutablePath(), IniDatas), instance_(instance) {
    CreateDialogParamW(instance, L"TFRMMAIN", nullptr, &TFrmMain::DialogProc,
                       reinterpret_cast<LPARAM>(this));
}

TFrmMain::~TFrmMain() {
    if (window_)
        DestroyWindow(window_);
    if (statusFont_)
        DeleteObject(statusFont_);
    if (dialogFont_)
        DeleteObject(dialogFont_);
}

INT_PTR CALLBACK TFrmMain::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TFrmMain*>(GetWindowLongPtrW(window, DWLP_USER));
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<TFrmMain*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
    }
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR TFrmMain::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        RunTrapped(window_, [this] { Initialise(); });
        // No focus yet: setting it would activate the window while hidden,
        // before it can show; wWinMain gives the first field the focus.
        return FALSE;
    case kFirstShown:
        RunTrapped(window_, [this] {
            IniDatas.Read();
            FormShow();
        });
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) {
            OverlongTextChanged(reinterpret_cast<HWND>(lParam));
            return TRUE;
        }
        RunTrapped(window_, [this, wParam] { Command(LOWORD(wParam)); });
        return TRUE;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == GetSubMenu(GetMenu(window_), kSetMenu))
            RunTrapped(window_, [this, wParam] { MnuSetClick(reinterpret_cast<HMENU>(wParam)); });
        return TRUE;
    case WM_SETTINGCHANGE:
        if (lParam && lstrcmpiW(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0)
            RunTrapped(window_, [this] { ReadDecimalSymbol(); });
        return FALSE;
    case WM_DPICHANGED:
        RunTrapped(window_, [this, wParam, lParam] {
            DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        });
        return TRUE;
    case WM_QUERYENDSESSION:
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_ENDSESSION:
        // No box may hold up the log-off: EndSession reports nothing.
        if (wParam)
            EndSession();
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window_);
        return TRUE;
    case WM_DESTROY:
        window_ = nullptr;
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

void TFrmMain::Initialise() {
    dpi_ = WindowDpi(window_);
    // The window moves itself to a monitor of another resolution; the dialog
    // manager would from Windows 10 1703 on.
    using DpiBehaviour = BOOL(WINAPI*)(HWND, int, int);
    if (const auto disable = SystemFunction<DpiBehaviour>(GetModuleHandleW(L"user32.dll"),
                                                          "SetDialogDpiChangeBehavior"))
        disable(window_, 3, 3); // DDC_DISABLE_ALL
    HWND status = CreateWindowExW(
        0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
        0, 0, 0, window_, reinterpret_cast<HMENU>(IDC_STATUSBAR1), instance_, nullptr);
    SetStatusFont();
    for (const int field : {IDC_EDITHZ, IDC_EDITV, IDC_EDITBOCHANG})
        RefuseOverlongText(GetDlgItem(window_, field));
    Layout();
    SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"就绪"));
    const std::wstring rights = Wide(product::kRightsStatus);
    SendMessageW(status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(rights.c_str()));

    CentreOnScreen(window_);
    ReadDecimalSymbol();
    PostMessageW(window_, kFirstShown, 0, 0);
}

// The status bar keeps the system's own font, not the window's.
void TFrmMain::SetStatusFont() {
    LOGFONTW status{};
    if (!StatusFont(dpi_, status))
        return;
    HFONT font = CreateFontIndirectW(&status);
    if (!font)
        return;
    SendMessageW(GetDlgItem(window_, IDC_STATUSBAR1), WM_SETFONT, reinterpret_cast<WPARAM>(font),
                 FALSE);
    if (statusFont_)
        DeleteObject(statusFont_);
    statusFont_ = font;
}

void TFrmMain::Layout() {
    ApplyLayout(window_, dpi_, layout::kMainWidth, layout::kMainHeight, layout::kMain);
    // The status bar's font is the system's, which a user may enlarge: the
    // bar then grows down and the window with it, and the window widens to
    // show the rights line whole.
    HWND status = GetDlgItem(window_, IDC_STATUSBAR1);
    HDC dc = GetDC(status);
    HGDIOBJ old = SelectObject(dc, statusFont_ ? statusFont_ : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE ready{};
    GetTextExtentPoint32W(dc, L"就绪", 2, &ready);
    const std::wstring rights = Wide(product::kRightsStatus);
    SIZE rightsSize{};
    GetTextExtentPoint32W(dc, rights.c_str(), static_cast<int>(rights.size()), &rightsSize);
    SelectObject(dc, old);
    ReleaseDC(status, dc);
    int borders[3] = {};
    SendMessageW(status, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // A part's text sits inside the bar's borders and the part's own edge.
    const int padding = 2 * borders[1] + 2 * GetSystemMetrics(SM_CYBORDER);
    const int textPadding = 2 * borders[0] + Scaled(12, dpi_);
    // The first part as wide as the layout has it, or as "就绪" needs.
    const int readyEdge =
        std::max(Scaled(layout::kStatusReadyWidth, dpi_), static_cast<int>(ready.cx) + textPadding);
    const int top = Scaled(layout::kMainHeight - layout::kStatusHeight, dpi_);
    const int height = std::max(Scaled(layout::kMainHeight, dpi_) - top,
                                static_cast<int>(metrics.tmHeight) + padding);
    RECT client{};
    GetClientRect(window_, &client);
    RECT frame{};
    GetWindowRect(window_, &frame);
    // No wider than the screen's work area: there a line too long is cut.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const int widest = static_cast<int>(monitor.rcWork.right - monitor.rcWork.left) -
                       static_cast<int>(frame.right - frame.left - client.right);
    const int width =
        std::max(Scaled(layout::kMainWidth, dpi_),
                 std::min(widest, readyEdge + static_cast<int>(rightsSize.cx) + textPadding));
    if (width != client.right || top + height != client.bottom) {
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + width - client.right,
                     frame.bottom - frame.top + top + height - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(status, nullptr, 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int edges[] = {readyEdge, -1};
    SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    InvalidateRect(window_, nullptr, TRUE);
}

void TFrmMain::DpiChanged(int dpi, const RECT& suggested) {
    if (dpi <= 0)
        return;
    RescaleDialogFont(window_, dpi_, dpi, dialogFont_, GetDlgItem(window_, IDC_STATUSBAR1));
    dpi_ = dpi;
    SetStatusFont();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

void TFrmMain::Command(int id) {
    switch (id) {
    case IDC_BTNCALCF:
        BtnCalcFClick();
        break;
    case IDC_BTNCALCV:
        BtnCalcVClick();
        break;
    case IDC_BTNCALCEWAVE:
        BtnCalceWaveClick();
        break;
    case IDM_MNUEXIT:
        MnuExitClick();
        break;
    case IDM_MNUCHINESE:
        MnuChineseClick();
        break;
    case IDM_MNUENGLISH:
        MnuEnglishClick();
        break;
    case IDM_MNUCONTENT:
        MnuContentClick();
        break;
    case IDM_MNUWEB:
        MnuWebClick();
        break;
    case IDM_MNUPHONE:
        MnuPhoneClick();
        break;
    case IDM_MNUABOUT:
        MnuAboutClick();
        break;
    default:
        break; // Esc (IDCANCEL) does not close a main window
    }
}

FieldTexts TFrmMain::Typed() const {
    return {ControlText(window_, IDC_EDITHZ), ControlText(window_, IDC_EDITV),
            ControlText(window_, IDC_EDITBOCHANG)};
}

void TFrmMain::ShowResults(const FieldTexts& shown) {
    SetControlText(window_, IDC_EDITBOCHANG, shown.bochang);
    SetControlText(window_, IDC_EDITHZ, shown.hz);
    SetControlText(window_, IDC_EDITV, shown.v);
}

void TFrmMain::BtnCalcFClick() {
    ShowResults(Calc.Click(CalcButton::Frequency, Typed()));
}

void TFrmMain::BtnCalcVClick() {
    ShowResults(Calc.Click(CalcButton::Speed, Typed()));
}

void TFrmMain::BtnCalceWaveClick() {
    ShowResults(Calc.Click(CalcButton::Wavelength, Typed()));
}

void TFrmMain::ReadDecimalSymbol() {
    wchar_t symbol[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, LOCALE_NAME_MAX_LENGTH))
        Calc.SetDecimalSymbol(Utf8(symbol));
    else
        Calc.SetDecimalSymbol(".");
}

void TFrmMain::MnuExitClick() {
    SendMessageW(window_, WM_CLOSE, 0, 0);
}

void TFrmMain::EndSession() noexcept {
    // The process may end without the window being destroyed: save now, as
    // at exit. A failure waits for the save at exit, which reports it once.
    try {
        IniDatas.Save();
    } catch (...) {
        // Nothing may be shown while the session ends.
    }
}

void TFrmMain::MnuSetClick(HMENU setMenu) {
    // Check marks, not radio bullets: the menu shows which language is chosen.
    const bool chinese = ChineseChecked();
    CheckMenuItem(setMenu, IDM_MNUCHINESE, MF_BYCOMMAND | (chinese ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(setMenu, IDM_MNUENGLISH, MF_BYCOMMAND | (chinese ? MF_UNCHECKED : MF_CHECKED));
}

std::string TFrmMain::InstalledHelpFileName() const {
    // Where the installer puts the program puts its help too.
    const std::string folder = WindowsInstallFolder();
    return folder.empty() ? std::string() : folder + "\\belvano.chm";
}

void TFrmMain::MnuContentClick() {
    ShellHelpHost host(*this, window_);
    OpenHelpContent(host);
}

void TFrmMain::MnuWebClick() {
    ShellHelpHost host(*this, window_);
    OpenWebPage(host);
}

void TFrmMain::MnuPhoneClick() {
    ShowPhoneDialog(instance_, window_);
}

void TFrmMain::MnuAboutClick() {
    ShowAboutBox(instance_, window_);
}
