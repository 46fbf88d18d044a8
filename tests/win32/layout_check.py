#!/usr/bin/env python3
"""The Windows program's resource script against the Qt forms.

Every window's geometry is written in its form, ui/<NAME>.ui, and the build
makes win32/layout.h of it (tools/ui_layout.py). What win32/dialogs.rc still
holds by hand must agree with the forms: one dialog per form, named after
it, sized and placed by the header's macros of that form; each control
once, under its identifier, with the form's text; the captions and the
menu; and each label right before the field it names (its buddy in the
.ui), as screen readers name fields. win32/resource.h names every control.

usage: layout_check.py SOURCE_DIR
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import ui_layout  # noqa: E402
from ui_layout import prop  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def split_args(text):
    return [a.strip() for a in re.findall(r'(?:"(?:[^"]|"")*"|[^,])+', text)]


def unquote(arg):
    return arg[1:-1].replace('""', '"') if arg.startswith('"') else None


def rc_dialogs(text):
    """Each dialog template: its size argument, caption and controls as
    (text, identifier, position argument)."""
    dialogs = {}
    for m in re.finditer(r"^(\w+) DIALOGEX 0, 0, ([^\n]*)\n(.*?)^BEGIN\n(.*?)^END", text,
                         re.S | re.M):
        header, body = m.group(3), m.group(4)
        caption = unquote(re.search(r"^CAPTION (.*)$", header, re.M).group(1))
        items = []
        for line in body.splitlines():
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            keyword, rest = line.split(None, 1)
            args = split_args(rest)
            # CONTROL text, id, class, style, position[, extended style];
            # the others text, id, position[, style].
            position = args[4] if keyword == "CONTROL" else args[2]
            items.append((unquote(args[0]), args[1], position))
        dialogs[m.group(1)] = (m.group(2).strip(), caption, items)
    return dialogs


def check_dialog(form, dialog, defined):
    size, caption, items = dialog
    res = form.resource
    check(size == f"{res}_SIZE", f"{res}: size {size}, not {res}_SIZE")
    check(caption == form.title, f"{res}: caption {caption!r}, .ui {form.title!r}")
    placed = [name for name, _, w in form.boxes if w.get("class") != "QStatusBar"]
    by_id = {ui_layout.identifier(name): name for name in placed}
    order = []
    for text, ident, position in items:
        name = by_id.get(ident)
        if not name:
            check(False, f"{res}: {ident} is no control of {res}.ui")
            continue
        order.append(name)
        want = f"{res}_{name.upper()}"
        check(position == want, f"{res}: {name} at {position}, not {want}")
        w = form.widget(name)
        label = prop(w, "text") if prop(w, "title") is None else prop(w, "title")
        if label:
            check(text == label, f"{res}: {name} says {text!r}, .ui {label!r}")
    check(sorted(order) == sorted(placed), f"{res}: controls {order}, .ui {placed}")
    # A label's field follows it directly.
    for name in placed:
        buddy = prop(form.widget(name), "buddy")
        if buddy:
            i = order.index(name) if name in order else -1
            check(0 <= i < len(order) - 1 and order[i + 1] == buddy,
                  f"{res}: {buddy} does not follow its label {name}")
    for name, _, _ in form.boxes:
        check(ui_layout.identifier(name) in defined,
              f"resource.h: no {ui_layout.identifier(name)}")


def check_menu(window, rc_text):
    """The main window's menu: the .ui's menus and actions, in order."""
    actions = {a.get("name"): prop(a, "text") for a in window.findall("./action")}
    bar = window.find("./widget[@class='QMenuBar']")
    menus = {m.get("name"): m for m in bar.findall("./widget[@class='QMenu']")}
    want = []
    for entry in bar.findall("./addaction"):
        m = menus[entry.get("name")]
        want.append(("POPUP", prop(m, "title")))
        want += [("MENUITEM", actions[a.get("name")]) for a in m.findall("./addaction")]
    menu = re.search(r"^TFRMMAIN MENU\nBEGIN\n(.*?)^END", rc_text, re.S | re.M).group(1)
    # An item's shortcut, after a tab (\t in the script), is the code's in
    # both programs, not the form's.
    have = [(k, unquote(split_args(rest)[0]).split("\\t")[0]) for k, rest in
            re.findall(r"^\s*(POPUP|MENUITEM) (?!SEPARATOR)(.*)$", menu, re.M)]
    check(have == want, f"menu {have}, .ui {want}")


def main():
    src = Path(sys.argv[1])
    rc_text = (src / "win32/dialogs.rc").read_text(encoding="utf-8")
    check(rc_text.count("#pragma code_page(65001)") == 1, "dialogs.rc: no UTF-8 code page")
    check('#include "win32/layout.h"' in rc_text, "dialogs.rc: the layout header is not included")
    resource_h = (src / "win32/resource.h").read_text(encoding="utf-8")
    defined = set(re.findall(r"^#define (\w+) ", resource_h, re.M))
    dialogs = rc_dialogs(rc_text)
    forms = {path.stem: ui_layout.Form(path) for path in sorted((src / "ui").glob("*.ui"))}
    check(sorted(dialogs) == sorted(forms),
          f"dialogs.rc: dialogs {sorted(dialogs)}, forms {sorted(forms)}")
    for name, form in forms.items():
        if name in dialogs:
            check_dialog(form, dialogs[name], defined)
    check_menu(ET.parse(src / "ui/TFRMMAIN.ui").getroot().find("./widget"), rc_text)

    for f in failures:
        print("FAIL:", f)
    print(f"layout: {len(failures)} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
