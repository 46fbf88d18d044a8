#pragma once
// What the three windows share: exact pixel geometry, texts of controls, and
// the error trap around every handler.

#include "layout.h"

#include <windows.h>

#include <span>
#include <string>

// Gives a dialog built from its template the client size and control
// rectangles of its layout in pixels, scaled to the screen's resolution.
void ApplyLayout(HWND dialog, int width, int height, std::span<const layout::Box> boxes);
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
