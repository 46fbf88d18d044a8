#pragma once
// The phone-access dialog: the QR picture of the product page, built into
// the program as the bitmap QRCODE, and a close button.

#include <windows.h>

// Shows the dialog modally over owner and returns when it is closed.
void ShowPhoneDialog(HINSTANCE instance, HWND owner);
