// Identifiers of the windows' controls and menu commands, shared by the
// resource script (dialogs.rc) and the code.
#pragma once

// Main window
#define IDC_GROUPBOX1 100
#define IDC_LABELHZ 101
#define IDC_EDITHZ 102
#define IDC_LABELV 103
#define IDC_EDITV 104
#define IDC_LABELBOCHANG 105
#define IDC_EDITBOCHANG 106
#define IDC_BTNCALCF 107
#define IDC_BTNCALCV 108
#define IDC_BTNCALCEWAVE 109
#define IDC_STATUSBAR1 110

// Phone dialog
#define IDC_IMG2DIMSCODE 200
#define IDC_BTNCLOSE 201

// About box; its button is IDOK, so Enter and Esc close it
#define IDC_OKBUTTON IDOK
#define IDC_PANEL1 300
#define IDC_PROGRAMICON 301
#define IDC_PRODUCTNAME 302
#define IDC_VERSION 303
#define IDC_COPYRIGHT 304
#define IDC_LABEL1 305

// Menu commands
#define IDM_MNUEXIT 400
#define IDM_MNUCHINESE 401
#define IDM_MNUENGLISH 402
#define IDM_MNUCONTENT 403
#define IDM_MNUWEB 404
#define IDM_MNUPHONE 405
#define IDM_MNUABOUT 406
