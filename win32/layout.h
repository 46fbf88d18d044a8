#pragma once
// Every control's rectangle in pixels at 96 dpi, relative to its window's
// client area, as the Qt layouts in ui/ place it (tests/win32/layout_check.py
// compares the two, and the resource script's dialog units with these). The
// windows apply it after creation, scaled to the screen's resolution, so
// both programs share one geometry whatever the dialog font's metrics.

#include "win32/resource.h"

#include <windows.h>

namespace layout {

struct Box {
    int id;
    const char* name;
    int x, y, width, height;
};

// The client area below the menu bar; the status bar at its foot.
inline constexpr int kMainWidth = 408;
inline constexpr int kMainHeight = 289;
inline constexpr Box kMain[] = {
    {IDC_GROUPBOX1, "GroupBox1", 8, 8, 393, 249},
    {IDC_LABELHZ, "LabelHz", 16, 38, 177, 15},
    {IDC_EDITHZ, "EditHz", 16, 56, 177, 23},
    {IDC_LABELV, "LabelV", 16, 86, 177, 15},
    {IDC_EDITV, "EditV", 16, 104, 177, 23},
    {IDC_LABELBOCHANG, "LabelBochang", 16, 134, 177, 15},
    {IDC_EDITBOCHANG, "EditBochang", 16, 152, 177, 23},
    {IDC_BTNCALCF, "BtnCalcF", 200, 56, 193, 25},
    {IDC_BTNCALCV, "BtnCalcV", 200, 104, 193, 25},
    {IDC_BTNCALCEWAVE, "BtnCalceWave", 200, 152, 193, 25},
    {IDC_STATUSBAR1, "StatusBar1", 0, 270, 408, 19},
};
// The status bar's height; taller when its font needs it.
inline constexpr int kStatusHeight = 19;
// The status bar's first part, "就绪", before the rights line.
inline constexpr int kStatusReadyWidth = 50;

inline constexpr int kPhoneWidth = 211;
inline constexpr int kPhoneHeight = 247;
inline constexpr Box kPhone[] = {
    {IDC_IMG2DIMSCODE, "Img2DimsCode", 0, 0, 210, 210},
    {IDC_BTNCLOSE, "BtnClose", 0, 216, 209, 25},
};

inline constexpr int kAboutWidth = 298;
inline constexpr int kAboutHeight = 263;
inline constexpr Box kAbout[] = {
    {IDC_PANEL1, "Panel1", 8, 8, 281, 217},
    {IDC_PROGRAMICON, "ProgramIcon", 24, 24, 33, 33},
    {IDC_PRODUCTNAME, "ProductName", 72, 24, 181, 13},
    {IDC_VERSION, "Version", 72, 48, 201, 13},
    {IDC_COPYRIGHT, "Copyright", 16, 80, 216, 12},
    {IDC_LABEL1, "Label1", 16, 104, 240, 12},
    {IDOK, "OKButton", 103, 236, 75, 25},
};
// The program's icon in the About box, drawn at its real size.
inline constexpr int kAboutIconSize = 32;

} // namespace layout
