#pragma once
// What the three windows share: exact pixel geometry at any resolution,
// texts of controls, and the error trap around every handler.

#include "win32/layout.h"

#include <windows.h>

#include <span>
#include <string>

// A system function looked up when first used, or null where the module or
// the function is missing: imported, a function that an older Windows lacks
// would keep the program from loading there, and a library the window does
// not need would load at start-up.
template <typename Function> Function SystemFunction(HMODULE module, const char* name) {
    return module
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

// The resolution a window is drawn at, in dots per inch: its own where the
// system tells (Windows 10 1607 on), else the system's, which is what a
// window is drawn at before that.
int WindowDpi(HWND window);
// The system's status bar font for a window at dpi.
bool StatusFont(int dpi, LOGFONTW& font);
// Pixels at 96 dpi scaled to dpi.
int Scaled(int pixels, int dpi);

// Gives a dialog built from its template the client size and control
// rectangles of its layout in pixels, scaled to dpi. A static text is made
// at least one line of its font tall, growing upwards: a font's line may be
// taller than the layout allows (a CJK face's is), and a label sits right
// above the field it names.
void ApplyLayout(HWND dialog, int dpi, int width, int height, std::span<const layout::Box> boxes);

// Gives the dialog's controls its template font at newDpi instead of oldDpi
// (when a window moves to a monitor of another resolution); the new font is
// kept in owned, the one it replaces there deleted. skip keeps its own font.
void RescaleDialogFont(HWND dialog, int oldDpi, int newDpi, HFONT& owned, HWND skip = nullptr);
// Centres a window on the work area of the monitor it is on.
void CentreOnScreen(HWND window);

std::string ControlText(HWND dialog, int id);
void SetControlText(HWND dialog, int id, const std::string& utf8);

// The error box: the text, the error icon, the title as caption, modal to owner.
void ShowErrorBox(HWND owner, const std::string& text);

// Runs a handler; whatever it throws is shown in the error box and the
// program goes on.
template <typename Handler> void RunTrapped(HWND owner, Handler&& handler) noexcept;

void ShowCurrentError(HWND owner) noexcept;

template <typename Handler> void RunTrapped(HWND owner, Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ShowCurrentError(owner);
    }
}
