#!/usr/bin/env python3
"""Turns the Qt layouts of the three windows into Windows dialog templates.

The .ui files are the one source of geometry and captions: this writes the
DIALOGEX and MENU resources (UTF-8, code page 65001) and a header with every
control's identifier and its pixel rectangle, which the windows apply after
creation and the test driver checks.

usage: uitorc.py MAIN.ui PHONE.ui ABOUT.ui OUT.rc OUT.h
"""

import sys
import xml.etree.ElementTree as ET

# Dialog units per pixel come from the font's average character width and
# height; the templates use the nominal ones of 宋体 (half-width Latin glyphs),
# and the windows then move every control to its exact pixel rectangle.
FONTS = {15: (11, 8, 15), 12: (9, 6, 12)}  # pixels: (points at 96 dpi, base x, base y)

# The main window's client area below the menu bar, and the status bar in it.
MAIN_CLIENT_HEIGHT = 289
STATUS_HEIGHT = 19

IDS = {
    "GroupBox1": 100, "LabelHz": 101, "EditHz": 102, "LabelV": 103, "EditV": 104,
    "LabelBochang": 105, "EditBochang": 106, "BtnCalcF": 107, "BtnCalcV": 108,
    "BtnCalceWave": 109, "StatusBar1": 110,
    "Img2DimsCode": 200, "BtnClose": 201,
    "Panel1": 300, "ProgramIcon": 301, "ProductName": 302, "Version": 303,
    "Copyright": 304, "Label1": 305, "OKButton": 1,  # IDOK: Enter and Esc close the box
    "MnuExit": 400, "MnuChinese": 401, "MnuEnglish": 402, "MnuContent": 403,
    "MnuWeb": 404, "MnuPhone": 405, "MnuAbout": 406,
}


def rect(widget):
    r = widget.find("./property[@name='geometry']/rect")
    return [int(r.find(k).text) for k in ("x", "y", "width", "height")]


def prop(widget, name):
    node = widget.find(f"./property[@name='{name}']")
    if node is None:
        return None
    child = node[0]
    return child.text or ""


def quote(text):
    return '"' + text.replace('"', '""') + '"'


def controls(parent, dx=0, dy=0):
    """Every widget below parent, depth first, with window-relative rectangles."""
    for w in parent.findall("./widget"):
        cls, name = w.get("class"), w.get("name")
        if cls == "QWidget":  # the main window's central widget: the client area itself
            yield from controls(w)
            continue
        if cls in ("QMenuBar", "QStatusBar"):
            continue
        x, y, width, height = rect(w)
        yield cls, name, w, [x + dx, y + dy, width, height]
        yield from controls(w, dx + x, dy + y)


def template(name, caption, size, pixels, items, style, extra=""):
    points, bx, by = FONTS[pixels]

    def dlu(r):
        x, y, w, h = r
        return (f"{round(x * 4 / bx)}, {round(y * 8 / by)}, "
                f"{round(w * 4 / bx)}, {round(h * 8 / by)}")

    lines = [f"{name} DIALOGEX 0, 0, {dlu([0, 0, *size]).split(', ', 2)[2]}",
             f"STYLE {style}", f"CAPTION {quote(caption)}",
             f'FONT {points}, "宋体", 400, 0, 134']
    lines += [extra] if extra else []
    lines.append("BEGIN")
    for kind, text, ident, cls, ctl_style, ex, r in items:
        lines.append(f"    CONTROL {quote(text)}, {ident}, {quote(cls)}, {ctl_style}, "
                     f"{dlu(r)}, {ex}")
    lines.append("END")
    return "\n".join(lines) + "\n"


def main_window(root, geometry):
    window = root.find("./widget")
    items, tab = [], []
    order = [t.text for t in root.findall("./tabstops/tabstop")]
    found = {}
    for cls, name, w, r in controls(window):
        found[name] = (cls, w, r)
    # Template order is the tab order: the group box and labels first, then
    # the tab stops in the layout's order.
    for name in ["GroupBox1", "LabelHz", "LabelV", "LabelBochang"] + order:
        cls, w, r = found[name]
        ident = f"IDC_{name.upper()}"
        if cls == "QGroupBox":
            items.append(("group", prop(w, "title"), ident, "Button",
                          "BS_GROUPBOX | WS_CHILD | WS_VISIBLE", "0", r))
        elif cls == "QLabel":
            items.append(("label", prop(w, "text"), ident, "Static",
                          "SS_LEFT | SS_NOPREFIX | WS_CHILD | WS_VISIBLE", "0", r))
        elif cls == "QLineEdit":
            items.append(("edit", prop(w, "text"), ident, "Edit",
                          "ES_LEFT | ES_AUTOHSCROLL | WS_CHILD | WS_VISIBLE | WS_TABSTOP",
                          "WS_EX_CLIENTEDGE", r))
        elif cls == "QPushButton":
            items.append(("button", prop(w, "text"), ident, "Button",
                          "BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP", "0", r))
        geometry.append((name, r))
    width = rect(window)[2]
    geometry.append(("StatusBar1", [0, MAIN_CLIENT_HEIGHT - STATUS_HEIGHT, width, STATUS_HEIGHT]))
    style = ("DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | "
             "WS_MINIMIZEBOX")
    extra = 'CLASS "TFrmMain"\nMENU TFRMMAIN'
    rc = template("TFRMMAIN", prop(window, "windowTitle"), [width, MAIN_CLIENT_HEIGHT], 15,
                  items, style, extra)

    # The menu bar, in the layout's order, with the separator before About.
    actions = {a.get("name"): prop(a, "text") for a in window.findall("./action")}
    bar = window.find("./widget[@class='QMenuBar']")
    menus = {m.get("name"): m for m in bar.findall("./widget[@class='QMenu']")}
    menu = ["TFRMMAIN MENU", "BEGIN"]
    for entry in bar.findall("./addaction"):
        m = menus[entry.get("name")]
        menu.append(f"    POPUP {quote(prop(m, 'title'))}")
        menu.append("    BEGIN")
        for a in m.findall("./addaction"):
            if a.get("name") == "MnuAbout":
                menu.append("        MENUITEM SEPARATOR")
            menu.append(f"        MENUITEM {quote(actions[a.get('name')])}, "
                        f"IDM_{a.get('name').upper()}")
        menu.append("    END")
    menu.append("END")
    return rc + "\n" + "\n".join(menu) + "\n", [width, MAIN_CLIENT_HEIGHT]


def phone(root, geometry):
    window = root.find("./widget")
    items = []
    for cls, name, w, r in controls(window):
        ident = f"IDC_{name.upper()}"
        if name == "Img2DimsCode":
            items.append(("picture", "QRCODE", ident, "Static",
                          "SS_BITMAP | WS_CHILD | WS_VISIBLE", "0", r))
        else:
            items.append(("button", prop(w, "text"), ident, "Button",
                          "BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP", "0", r))
        geometry.append((name, r))
    size = rect(window)[2:]
    style = "DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU"
    return template("TFRMVISITEPHONE", prop(window, "windowTitle"), size, 15, items,
                    style), size


def about(root, geometry):
    window = root.find("./widget")
    items = []
    for cls, name, w, r in controls(window):
        ident = f"IDC_{name.upper()}" if name != "OKButton" else "IDOK"
        if name == "Panel1":
            # Lowered outer and raised inner bevel: the etched frame.
            items.append(("panel", "", ident, "Static", "SS_ETCHEDFRAME | WS_CHILD | WS_VISIBLE",
                          "0", r))
        elif name == "ProgramIcon":
            items.append(("icon", "MAINICON", ident, "Static",
                          "SS_ICON | SS_REALSIZEIMAGE | WS_CHILD | WS_VISIBLE", "0", r))
        elif cls == "QLabel":
            items.append(("label", prop(w, "text") or "", ident, "Static",
                          "SS_LEFT | SS_NOPREFIX | WS_CHILD | WS_VISIBLE", "0", r))
        else:
            items.append(("button", prop(w, "text"), ident, "Button",
                          "BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP", "0", r))
        geometry.append((name, r))
    size = rect(window)[2:]
    style = "DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU"
    return template("TABOUTBOX", prop(window, "windowTitle"), size, 12, items, style), size


def main():
    main_ui, phone_ui, about_ui, out_rc, out_h = sys.argv[1:6]
    tables = {}
    parts = []
    for key, path, make in (("Main", main_ui, main_window), ("Phone", phone_ui, phone),
                            ("About", about_ui, about)):
        geometry = []
        text, size = make(ET.parse(path).getroot(), geometry)
        parts.append(text)
        tables[key] = (geometry, size)

    with open(out_rc, "w", encoding="utf-8") as rc:
        rc.write("// Generated by win32/uitorc.py from the Qt layouts: do not edit.\n")
        rc.write("#pragma code_page(65001)\n#include \"layout.h\"\n\n")
        rc.write("\n".join(parts))

    with open(out_h, "w", encoding="utf-8") as h:
        h.write("// Generated by win32/uitorc.py from the Qt layouts: do not edit.\n")
        h.write("#pragma once\n\n")
        for name, value in IDS.items():
            if name != "OKButton":
                prefix = "IDM_" if name.startswith("Mnu") else "IDC_"
                h.write(f"#define {prefix}{name.upper()} {value}\n")
        h.write("\n#ifndef RC_INVOKED\nnamespace layout {\n\n")
        h.write("// A control's rectangle in pixels, relative to its window's client area.\n")
        h.write("struct Box {\n    int id;\n    const char* name;\n"
                "    int x, y, width, height;\n};\n\n")
        for key, (geometry, size) in tables.items():
            h.write(f"inline constexpr int k{key}Width = {size[0]};\n")
            h.write(f"inline constexpr int k{key}Height = {size[1]};\n")
            h.write(f"inline constexpr Box k{key}[] = {{\n")
            for name, (x, y, w, hh) in geometry:
                h.write(f"    {{{IDS[name]}, \"{name}\", {x}, {y}, {w}, {hh}}},\n")
            h.write("};\n\n")
        h.write("} // namespace layout\n#endif\n")


if __name__ == "__main__":
    main()
