#!/usr/bin/env python3
"""The Windows program's hand-kept layout against the Qt layouts.

win32/layout.h holds every control's pixel rectangle and win32/dialogs.rc the
same in dialog units; both must agree with ui/*.ui (positions, sizes, texts,
menu), and in the resource script each label must come right before the
field it names (its buddy in the .ui), as screen readers name fields.

usage: layout_check.py SOURCE_DIR
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# Qt's menu bar above the main window's client area; the status bar's height.
MENU_BAR = 23
STATUS_BAR = 19
# Dialog units: the templates' fonts (points) and their base units in pixels.
BASE_UNITS = {11: (8, 15), 9: (6, 12)}
DIALOGS = {"Main": ("TFRMMAIN.ui", "TFRMMAIN"), "Phone": ("TFRMVISITEPHONE.ui", "TFRMVISITEPHONE"),
           "About": ("TABOUTBOX.ui", "TABOUTBOX")}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def prop(widget, name):
    node = widget.find(f"./property[@name='{name}']")
    return None if node is None else (node[0].text or "")


def rect(widget):
    r = widget.find("./property[@name='geometry']/rect")
    return [int(r.find(k).text) for k in ("x", "y", "width", "height")]


def ui_controls(parent, dx=0, dy=0):
    """Every widget below parent with window-relative rectangles, in file order."""
    for w in parent.findall("./widget"):
        if w.get("class") in ("QMenuBar", "QStatusBar"):
            continue
        if w.find("./property[@name='geometry']") is None:  # a central widget
            yield from ui_controls(w, dx, dy)
            continue
        x, y, width, height = rect(w)
        yield w, [x + dx, y + dy, width, height]
        yield from ui_controls(w, dx + x, dy + y)


def layout_tables(text):
    tables = {}
    for name in DIALOGS:
        size = [int(re.search(rf"k{name}{k} = (\d+);", text).group(1)) for k in ("Width", "Height")]
        body = re.search(rf"k{name}\[\] = \{{(.*?)\n\}};", text, re.S).group(1)
        rows = re.findall(r'\{(\w+), "(\w+)", (\d+), (\d+), (\d+), (\d+)\}', body)
        tables[name] = (size, {n: (ident, [int(v) for v in r]) for ident, n, *r in rows})
    return tables


def split_args(text):
    return [a.strip() for a in re.findall(r'(?:"(?:[^"]|"")*"|[^,])+', text)]


def unquote(arg):
    return arg[1:-1].replace('""', '"') if arg.startswith('"') else None


def rc_dialogs(text):
    dialogs = {}
    for m in re.finditer(r"^(\w+) DIALOGEX 0, 0, (\d+), (\d+)\n(.*?)^BEGIN\n(.*?)^END", text,
                         re.S | re.M):
        header, body = m.group(4), m.group(5)
        font = int(re.search(r"^FONT (\d+),", header, re.M).group(1))
        caption = unquote(re.search(r"^CAPTION (.*)$", header, re.M).group(1))
        items = []
        for line in body.splitlines():
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            keyword, rest = line.split(None, 1)
            args = split_args(rest)
            if keyword == "CONTROL":
                text_, ident, cls, numbers = unquote(args[0]), args[1], unquote(args[2]), args[4:8]
            else:
                text_, ident, numbers = unquote(args[0]), args[1], args[2:6]
                cls = {"LTEXT": "Static", "ICON": "Static"}.get(keyword, "Button")
            items.append((keyword, text_, ident, cls, [int(n) for n in numbers]))
        dialogs[m.group(1)] = ([int(m.group(2)), int(m.group(3))], font, caption, items)
    return dialogs


def dialog_units(r, font):
    bx, by = BASE_UNITS[font]
    x, y, w, h = r
    return [round(x * 4 / bx), round(y * 8 / by), round(w * 4 / bx), round(h * 8 / by)]


def main():
    src = Path(sys.argv[1])
    tables = layout_tables((src / "win32/layout.h").read_text(encoding="utf-8"))
    rc_text = (src / "win32/dialogs.rc").read_text(encoding="utf-8")
    check(rc_text.count("#pragma code_page(65001)") == 1, "dialogs.rc: no UTF-8 code page")
    rcs = rc_dialogs(rc_text)
    for key, (ui_file, resource) in DIALOGS.items():
        root = ET.parse(src / "ui" / ui_file).getroot()
        window = root.find("./widget")
        (width, height), boxes = tables[key]
        ui_w, ui_h = rect(window)[2:]
        if key == "Main":
            ui_h -= MENU_BAR
            check(boxes.get("StatusBar1", (0, None))[1] == [0, ui_h - STATUS_BAR, ui_w, STATUS_BAR],
                  "Main: the status bar is not the client area's foot")
        check([width, height] == [ui_w, ui_h], f"{key}: size {width}x{height}, .ui {ui_w}x{ui_h}")
        widgets = {w.get("name"): (w, r) for w, r in ui_controls(window)}
        for name, (w, r) in widgets.items():
            check(name in boxes and boxes[name][1] == r,
                  f"{key}: {name} at {boxes.get(name, (0, None))[1]}, .ui {r}")
        for name in boxes:
            check(name in widgets or name == "StatusBar1", f"{key}: {name} is in no .ui")

        if not (resource in rcs):
            check(False, f"dialogs.rc: no {resource}")
            continue
        size, font, caption, items = rcs[resource]
        check(size == dialog_units([0, 0, width, height], font)[2:],
              f"{resource}: size {size} in dialog units")
        check(caption == prop(window, "windowTitle"), f"{resource}: caption {caption}")
        by_id = {ident: name for name, (ident, _) in boxes.items()}
        order = []
        for keyword, text, ident, cls, units in items:
            name = by_id.get(ident)
            if not name:
                check(False, f"{resource}: {ident} is in no layout")
                continue
            order.append(name)
            check(units == dialog_units(boxes[name][1], font),
                  f"{resource}: {name} at {units}, layout {dialog_units(boxes[name][1], font)}")
            w = widgets[name][0]
            want = prop(w, "text") if prop(w, "title") is None else prop(w, "title")
            if want:
                check(text == want, f"{resource}: {name} says {text!r}, .ui {want!r}")
        check(sorted(order) == sorted(widgets), f"{resource}: controls {order}")
        # A label's field follows it directly.
        for name, (w, _) in widgets.items():
            buddy = prop(w, "buddy")
            if buddy:
                i = order.index(name) if name in order else -1
                check(0 <= i < len(order) - 1 and order[i + 1] == buddy,
                      f"{resource}: {buddy} does not follow its label {name}")

    # The menu: the .ui's menus and actions, in order.
    root = ET.parse(src / "ui/TFRMMAIN.ui").getroot()
    window = root.find("./widget")
    # The shortcuts (after a tab, \t in the script) are set in code on both
    # sides: the texts before them are compared.
    actions = {a.get("name"): prop(a, "text") for a in window.findall("./action")}
    bar = window.find("./widget[@class='QMenuBar']")
    menus = {m.get("name"): m for m in bar.findall("./widget[@class='QMenu']")}
    want = []
    for entry in bar.findall("./addaction"):
        m = menus[entry.get("name")]
        want.append(("POPUP", prop(m, "title")))
        want += [("MENUITEM", actions[a.get("name")]) for a in m.findall("./addaction")]
    menu = re.search(r"^TFRMMAIN MENU\nBEGIN\n(.*?)^END", rc_text, re.S | re.M).group(1)
    have = [(k, unquote(split_args(rest)[0]).split("\\t")[0]) for k, rest in
            re.findall(r"^\s*(POPUP|MENUITEM) (?!SEPARATOR)(.*)$", menu, re.M)]
    check(have == want, f"menu {have}, .ui {want}")

    for f in failures:
        print("FAIL:", f)
    print(f"layout: {len(failures)} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
