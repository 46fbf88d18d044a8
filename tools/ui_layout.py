#!/usr/bin/env python3
"""Writes the Windows program's layout header from the Qt Designer forms.

The forms in ui/ are where every window's geometry is written; the Windows
program places its controls from the header this makes of them:
- for the C++ code, each form's client size and every control's pixel
  rectangle at 96 dpi, relative to the client area (below a menu bar, the
  status bar at its foot), in namespace layout;
- for the resource script (RC_INVOKED), the same in the dialog units of the
  template's font, as macros <FORM>_SIZE and <FORM>_<CONTROL>.

The rules, for any form:
- a control named X is the resource identifier IDC_X (win32/resource.h
  names a system identifier such as IDOK under that name when it must be one);
- a form's client area is its size less its menu bar's height;
- the status bar's height is its fixed (minimum and maximum) height, and it
  lies along the client area's foot (kStatusHeight);
- a widget's dynamic integer property p becomes the constant kP.
The template font of each form's dialog is read from the resource script.

usage: ui_layout.py OUTPUT RESOURCE_SCRIPT KEY=FORM.ui...
(KEY names the form's tables: Main gives kMainWidth, kMainHeight, kMain.)
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# The dialog base units, in pixels at 96 dpi, of the templates' font (宋体)
# at each point size the resource script uses.
BASE_UNITS = {11: (8, 15), 9: (6, 12)}


def prop(widget, name):
    """A property's text, None when the widget does not set it."""
    node = widget.find(f"./property[@name='{name}']")
    return None if node is None else (node[0].text or "")


def rect(widget):
    r = widget.find("./property[@name='geometry']/rect")
    return [int(r.find(k).text) for k in ("x", "y", "width", "height")]


def size_property(widget, name):
    node = widget.find(f"./property[@name='{name}']/size")
    return None if node is None else [int(node.find(k).text) for k in ("width", "height")]


def controls(parent, dx=0, dy=0):
    """Every placed widget below parent, with its rectangle relative to the
    window's client area, in file order."""
    for w in parent.findall("./widget"):
        if w.get("class") in ("QMenuBar", "QStatusBar"):
            continue
        if w.find("./property[@name='geometry']") is None:  # a central widget
            yield from controls(w, dx, dy)
            continue
        x, y, width, height = rect(w)
        yield w, [x + dx, y + dy, width, height]
        yield from controls(w, dx + x, dy + y)


class Form:
    """One .ui file's window: its resource name (the file's stem), title,
    client size, boxes (name, rectangle, widget element) and constants."""

    def __init__(self, path):
        path = Path(path)
        self.resource = path.stem
        self.window = ET.parse(path).getroot().find("./widget")
        self.title = prop(self.window, "windowTitle")
        width, height = rect(self.window)[2:]
        for bar in self.window.findall("./widget[@class='QMenuBar']"):
            height -= rect(bar)[3]
        self.size = [width, height]
        self.boxes = [(w.get("name"), r, w) for w, r in controls(self.window)]
        self.constants = {}
        for bar in self.window.findall("./widget[@class='QStatusBar']"):
            low, high = size_property(bar, "minimumSize"), size_property(bar, "maximumSize")
            if not low or not high or low[1] != high[1]:
                raise SystemExit(f"{path}: the status bar {bar.get('name')} has no fixed height")
            self.constant("kStatusHeight", high[1], path)
            self.boxes.append((bar.get("name"), [0, height - high[1], width, high[1]], bar))
        for w in self.window.iter("widget"):
            for p in w.findall("./property[@stdset='0']"):
                if p[0].tag == "number":
                    name = p.get("name")
                    self.constant("k" + name[0].upper() + name[1:], int(p[0].text), path)

    def constant(self, name, value, path):
        if name in self.constants:
            raise SystemExit(f"{path}: {name} is given twice")
        self.constants[name] = value

    def widget(self, name):
        return self.window.find(f".//widget[@name='{name}']")


def identifier(name):
    return "IDC_" + name.upper()


def template_fonts(script):
    """Each dialog template's font size in points, by resource name."""
    return {m.group(1): int(m.group(2)) for m in
            re.finditer(r"^(\w+) DIALOGEX .*?^FONT (\d+),", script, re.S | re.M)}


def dialog_units(r, points):
    bx, by = BASE_UNITS[points]
    x, y, w, h = r
    return [round(x * 4 / bx), round(y * 8 / by), round(w * 4 / bx), round(h * 8 / by)]


def numbers(values):
    return ", ".join(map(str, values))


def header(forms, fonts, sources):
    out = [f"// Made by tools/ui_layout.py from {', '.join(sources)}: change those.",
           "#pragma once", "", "#ifdef RC_INVOKED", ""]
    for form in forms.values():
        res, points = form.resource, fonts[form.resource]
        out.append(f"// {res}: dialog units of its {points}-point font.")
        out.append(f"#define {res}_SIZE {numbers(dialog_units([0, 0] + form.size, points)[2:])}")
        # The status bar is made by the code, not by the template.
        for name, r, w in form.boxes:
            if w.get("class") != "QStatusBar":
                out.append(f"#define {res}_{name.upper()} {numbers(dialog_units(r, points))}")
        out.append("")
    out += ["#else", "", '#include "win32/resource.h"', "", "#include <windows.h>", "",
            "namespace layout {", "",
            "// A control's rectangle in pixels at 96 dpi, relative to its window's client",
            "// area; the windows apply it scaled to the screen's resolution.",
            "struct Box {", "    int id;", "    const char* name;", "    int x, y, width, height;",
            "};", ""]
    for key, form in forms.items():
        out.append(f"inline constexpr int k{key}Width = {form.size[0]};")
        out.append(f"inline constexpr int k{key}Height = {form.size[1]};")
        out.append(f"inline constexpr Box k{key}[] = {{")
        for name, r, _ in form.boxes:
            out.append(f'    {{{identifier(name)}, "{name}", {numbers(r)}}},')
        out.append("};")
        for constant, value in form.constants.items():
            out.append(f"inline constexpr int {constant} = {value};")
        out.append("")
    out += ["} // namespace layout", "", "#endif", ""]
    return "\n".join(out)


def read_forms(pairs):
    forms = {}
    for pair in pairs:
        key, path = pair.split("=", 1)
        forms[key] = Form(path)
    return forms


def main():
    output, script, *pairs = sys.argv[1:]
    forms = read_forms(pairs)
    fonts = template_fonts(Path(script).read_text(encoding="utf-8"))
    # Named by their folder and file only: the header is the same wherever the tree is.
    paths = [Path(pair.split("=", 1)[1]) for pair in pairs]
    sources = [f"{path.parent.name}/{path.name}" for path in paths]
    text = header(forms, fonts, sources)
    target = Path(output)
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
