#pragma once
// The About box: the icon, the product name, its version and the rights notice.

#include <windows.h>

// Shows the box modally over owner and returns when it is closed.
void ShowAboutBox(HINSTANCE instance, HWND owner);
