#!/usr/bin/env python3
"""tools/ui_layout.py's rules on a small form of every kind of widget it
reads: a nested control lands at its parents' offsets added, the menu bar
leaves the client area, the status bar lies along its foot, a dynamic
integer property becomes a constant, and the resource script's macros are
dialog units of the template's font.

usage: ui_layout_test.py
"""

import subprocess
import sys
import tempfile
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools/ui_layout.py"

FORM = """<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QMainWindow" name="Win">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>130</height></rect></property>
  <widget class="QWidget" name="central">
   <widget class="QGroupBox" name="Outer">
    <property name="geometry"><rect><x>8</x><y>16</y><width>100</width><height>60</height></rect></property>
    <widget class="QFrame" name="Inner">
     <property name="geometry"><rect><x>4</x><y>8</y><width>50</width><height>30</height></rect></property>
     <widget class="QLabel" name="Deep">
      <property name="geometry"><rect><x>2</x><y>3</y><width>10</width><height>15</height></rect></property>
     </widget>
    </widget>
   </widget>
  </widget>
  <widget class="QMenuBar" name="Bar">
   <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>20</height></rect></property>
  </widget>
  <widget class="QStatusBar" name="Status">
   <property name="minimumSize"><size><width>0</width><height>18</height></size></property>
   <property name="maximumSize"><size><width>16777215</width><height>18</height></size></property>
   <property name="partWidth" stdset="0"><number>40</number></property>
  </widget>
 </widget>
</ui>
"""

SCRIPT = 'SAMPLE DIALOGEX 0, 0, SAMPLE_SIZE\nFONT 11, "宋体", 400, 0, 134\nBEGIN\nEND\n'

# Each line the header must hold: base units 8 × 15 at 11 points.
WANT = [
    "#define SAMPLE_SIZE 100, 59",
    "#define SAMPLE_OUTER 4, 9, 50, 32",
    "#define SAMPLE_INNER 6, 13, 25, 16",
    "#define SAMPLE_DEEP 7, 14, 5, 8",
    "inline constexpr int kSampleWidth = 200;",
    "inline constexpr int kSampleHeight = 110;",
    '    {IDC_OUTER, "Outer", 8, 16, 100, 60},',
    '    {IDC_INNER, "Inner", 12, 24, 50, 30},',
    '    {IDC_DEEP, "Deep", 14, 27, 10, 15},',
    '    {IDC_STATUS, "Status", 0, 92, 200, 18},',
    "inline constexpr int kStatusHeight = 18;",
    "inline constexpr int kPartWidth = 40;",
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        (work / "SAMPLE.ui").write_text(FORM, encoding="utf-8")
        (work / "dialogs.rc").write_text(SCRIPT, encoding="utf-8")
        out = work / "layout.h"
        run = [sys.executable, str(TOOL), str(out), str(work / "dialogs.rc"),
               f"Sample={work / 'SAMPLE.ui'}"]
        subprocess.run(run, check=True)
        lines = out.read_text(encoding="utf-8").splitlines()
        failures += [f"missing: {w}" for w in WANT if w not in lines]
        # The header names no folder of the machine that made it.
        failures += [f"a path: {line}" for line in lines if str(work) in line]
        # The status bar is made in code, not by the resource script.
        failures += [f"a macro for the status bar: {line}" for line in lines
                     if line.startswith("#define SAMPLE_STATUS")]
        # Made again, the same bytes, and the file is not rewritten.
        before = out.stat().st_mtime_ns, out.read_bytes()
        subprocess.run(run, check=True)
        if (out.stat().st_mtime_ns, out.read_bytes()) != before:
            failures.append("made again, the header changed")
    for f in failures:
        print("FAIL:", f)
    print(f"ui_layout: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
