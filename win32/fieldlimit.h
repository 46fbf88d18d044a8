#pragma once
// The calculator's fields refuse a text longer than they hold.

#include <windows.h>

// Every change that would make the edit longer than kFieldMaxLength is
// refused whole, with the panel's warning, whichever way it comes: keys,
// IME characters, pastes (Ctrl+V, Shift+Insert, the context menu,
// WM_PASTE), EM_REPLACESEL and WM_SETTEXT; a paste ends at its first line
// break. While a box of the program is up the field takes no typing or
// paste at all, as its disabled window would not, and nothing opens a
// second box.
void RefuseOverlongText(HWND edit);

// The parent passes each EN_CHANGE of such an edit here: the net for a way
// in no message tells in advance (an IME's composition, a drop), which puts
// back the text last accepted.
void OverlongTextChanged(HWND edit);
