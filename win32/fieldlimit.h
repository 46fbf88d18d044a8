#pragma once
// The calculator's fields refuse a text longer than they hold.

#include <windows.h>

// A paste or key press that would make the edit longer than kFieldMaxLength
// is refused whole, with a warning box: the edit keeps what it held. The
// program's own texts (WM_SETTEXT) are kept as they come.
void RefuseOverlongText(HWND edit);
