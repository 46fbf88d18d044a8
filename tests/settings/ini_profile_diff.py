#!/usr/bin/env python3
"""The settings layer's INI reader and editor against the Windows profile API.

Generates INI texts full of odd but plausible lines (some in UTF-8 or UTF-16
of either byte order with a byte order mark), reads chosen values from
each through the project (ini_probe, native) and through
GetPrivateProfileStringA (profile_probe.exe, one Wine process for the whole
batch), then sets a value to 0 and to 1 with the project's editor in fresh
copies and reads it back through the profile API. Every answer must agree.

Left out, because Wine differs there from Windows (whose rules the program
follows), or because the A functions cannot show it:
- Blanks other than space and tab (\\v, \\f, Ctrl-Z, no-break space): Wine trims
  every Unicode space around names and values; Windows trims spaces and tabs.
- Bytes above 0x7F in names and values: the A functions convert through the
  ANSI code page of the run, and Wine folds case through Unicode, where the
  program compares bytes and folds ASCII letters only.
- NUL bytes: the profile API returns C strings, which end at the first one.
- A quoted value of exactly 2047 bytes between its quotes: Wine's copy cuts
  the text to the 2048-byte buffer, then removes a closing quote that did not
  fit by dropping the value's own last byte (a defect of Wine's quote
  handling); the program keeps all 2047, which that buffer holds. Shorter and
  longer quoted values are generated.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import time

# Names, some equal but for case, some with blanks, quotes or dots inside.
NAMES = ["Setting", "setting", "SETTING", "bChinese", "BCHINESE", "bchinese", "a", "A",
         "b c", "x\ty", "k'q", 'k"q', "Sec.1", "key", "Key", "v2", "_u", "z-z"]
VALUES = ["0", "1", "yes", "no", "", "hello world", '"quoted"', "'single'", "\"mixed'",
          '"', "''", '""', "a=b", "=", "; not a comment", "[x]", " spaced  value ",
          "\t", '"  padded  "', "1 ; trailing"]
BLANKS = ["", "", "", " ", "  ", "\t", " \t "]


def blank(rnd):
    return rnd.choice(BLANKS)


def name(rnd):
    return rnd.choice(NAMES)


def value(rnd):
    r = rnd.random()
    if r < 0.05:
        # Around the 2047-byte cut, quoted or not.
        opening, closing = rnd.choice(["", '"']), rnd.choice(["", '"'])
        sizes = [2046, 2047, 2048, 2049, 3000]
        if opening and closing:
            sizes.remove(2047)  # Wine drops its last byte (see above)
        text = "".join(rnd.choice("abcXYZ019 ") for _ in range(rnd.choice(sizes)))
        return opening + text + closing
    return rnd.choice(VALUES)


def section_line(rnd, sections):
    """A line starting with "[", most of them section headers."""
    s = name(rnd)
    t = name(rnd)
    kind = rnd.randrange(10)
    if kind <= 3:
        line = f"[{blank(rnd)}{s}{blank(rnd)}]"
    elif kind == 4:
        line = f"[{s}]]"  # more than one "]": the name runs to the last
    elif kind == 5:
        line = f"[{s}]{t}]"
    elif kind == 6:
        line = f"[{s}"  # no "]": not a section header
    elif kind == 7:
        line = f"[{s}] {t}"  # text after the "]"
    elif kind == 8:
        line = f"[{s}]{blank(rnd)}; comment"
    else:
        line = rnd.choice(["[]", "[ ]", "[", "]", f"[[{s}]]"])
    sections.add(s)
    return blank(rnd) + line + blank(rnd)


def key_line(rnd, keys):
    k = name(rnd)
    keys.add(k)
    kind = rnd.randrange(10)
    if kind <= 5:
        return f"{blank(rnd)}{k}{blank(rnd)}={blank(rnd)}{value(rnd)}{blank(rnd)}"
    if kind == 6:
        return f"{blank(rnd)}{k}{blank(rnd)}"  # no "=": a key without a value
    if kind == 7:
        return f"{k}={value(rnd)}={value(rnd)}"
    if kind == 8:
        return f"={value(rnd)}"
    return f"{k} ="


def other_line(rnd):
    return rnd.choice(["", " ", "\t", "; comment", ";key=1", " ;x", "# hash", "=", "==",
                       ";[Setting]"])


def generate(rnd):
    """One INI text (bytes) and the names it uses."""
    sections, keys = set(), set()
    eol_style = rnd.choice(["\n", "\r\n", "\r", "mixed"])
    lines = []
    for _ in range(rnd.randint(0, 14)):
        r = rnd.random()
        if r < 0.3:
            lines.append(section_line(rnd, sections))
        elif r < 0.85:
            lines.append(key_line(rnd, keys))
        else:
            lines.append(other_line(rnd))
    text = ""
    for i, line in enumerate(lines):
        eol = rnd.choice(["\n", "\r\n", "\r"]) if eol_style == "mixed" else eol_style
        last = i == len(lines) - 1
        text += line + ("" if last and rnd.random() < 0.3 else eol)
    r = rnd.random()
    if r < 0.05:
        return ("\ufeff" + text).encode("utf-8"), sections, keys
    if r < 0.10:
        return ("\ufeff" + text).encode("utf-16-le"), sections, keys
    if r < 0.13:
        return ("\ufeff" + text).encode("utf-16-be"), sections, keys
    return text.encode("utf-8"), sections, keys


def queries_for(rnd, sections, keys):
    """(section, key) pairs to look up: names used in the file, variants, misses."""
    pool_s = sorted(sections) + ["Setting"]
    pool_k = sorted(keys) + ["bChinese"]
    pairs = {("Setting", "bChinese")}
    for _ in range(4):
        s = rnd.choice(pool_s)
        k = rnd.choice(pool_k)
        r = rnd.random()
        if r < 0.1:
            s = s + "]"  # the name "[a]]" gives under the last-"]" rule
        elif r < 0.2:
            s = s + "]" + rnd.choice(pool_s)
        elif r < 0.25:
            k = "missing"
        pairs.add((s, k))
    return sorted(pairs)


def storable(section, key):
    """Whether the project's editor accepts the names (it refuses the rest)."""
    s, k = section.strip(" \t"), key.strip(" \t")
    return (s and "]" not in s and k and "=" not in k and k[0] not in ";[")


def hexs(text):
    return text.encode("utf-8").hex()


def run_batches(args, work, entries):
    """Runs the project's and Wine's reads of entries [(file, section, key)]."""
    native_req = os.path.join(work, "native.req")
    wine_req = os.path.join(work, "wine.req")
    with open(native_req, "w", newline="\n") as n, open(wine_req, "w", newline="\n") as w:
        for file, s, k in entries:
            n.write(f"R\t{os.path.join(work, file)}\t{hexs(s)}\t{hexs(k)}\n")
            # Relative to Wine's working folder, with a separator: a bare name
            # would be looked for in the Windows folder.
            w.write(".\\" + file.replace("/", "\\") + f"\t{hexs(s)}\t{hexs(k)}\n")
    native = run_native(args, work, native_req)
    env = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=os.path.join(work, "wineprefix"))
    started = time.monotonic()
    subprocess.run(args.wine + [args.probe, "wine.req", "wine.ans"], cwd=work, env=env,
                   check=True, stdout=subprocess.DEVNULL)
    print(f"  profile API under Wine: {len(entries)} lookups in one process, "
          f"{time.monotonic() - started:.1f} s")
    with open(os.path.join(work, "wine.ans")) as f:
        wine = f.read().split("\n")[:-1]
    if len(wine) != len(entries) or len(native) != len(entries):
        sys.exit(f"FAIL: {len(entries)} lookups, {len(native)} project answers, "
                 f"{len(wine)} Wine answers")
    return native, wine


def run_native(args, work, requests):
    answers = os.path.join(work, os.path.basename(requests) + ".ans")
    subprocess.run([args.native, requests, answers], check=True)
    with open(answers) as f:
        return f.read().split("\n")[:-1]


def show(data):
    return repr(bytes.fromhex(data) if all(c in "0123456789abcdef" for c in data) else data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True, help="ini_probe")
    parser.add_argument("--probe", required=True, help="profile_probe.exe")
    parser.add_argument("--work", required=True, help="folder for the generated files")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", type=int,
                        default=int(os.environ.get("BELVANO_INI_DIFF_SEED", "20261215")))
    parser.add_argument("--wine", default="wine", help="command running a Windows program")
    args = parser.parse_args()
    args.wine = args.wine.split()
    args.probe = os.path.abspath(args.probe)
    started = time.monotonic()
    print(f"seed {args.seed} (another: --seed N or BELVANO_INI_DIFF_SEED=N), "
          f"{args.count} files")

    work = os.path.abspath(args.work)
    for sub in ("files", "set0", "set1"):
        shutil.rmtree(os.path.join(work, sub), ignore_errors=True)
        os.makedirs(os.path.join(work, sub))

    rnd = random.Random(args.seed)
    reads, texts, targets = [], [], []
    for i in range(args.count):
        text, sections, keys = generate(rnd)
        file = f"files/{i:05}.ini"
        with open(os.path.join(work, file), "wb") as f:
            f.write(text)
        texts.append(text)
        pairs = queries_for(rnd, sections, keys)
        reads.extend((i, file, s, k) for s, k in pairs)
        candidates = [p for p in pairs if storable(*p)]
        targets.append(rnd.choice(candidates))

    kinds = {"UTF-16LE": b"\xff\xfe", "UTF-16BE": b"\xfe\xff", "UTF-8 with BOM": b"\xef\xbb\xbf"}
    counts = ", ".join(f"{sum(t.startswith(bom) for t in texts)} {kind}"
                       for kind, bom in kinds.items())
    print(f"  generated: {counts}, the rest bytes without a byte order mark")

    # Reading: the same value from both, file by file.
    native, wine = run_batches(args, work, [(f, s, k) for _, f, s, k in reads])
    bad_files, shown = set(), 0
    for (i, file, s, k), mine, theirs in zip(reads, native, wine):
        if mine != theirs:
            bad_files.add(i)
            if shown < 6:
                shown += 1
                print(f"  read differs in {file} [{s!r}] {k!r}: project {show(mine)}, "
                      f"profile API {show(theirs)}\n    text {texts[i]!r}")
    print(f"read: {args.count - len(bad_files)} of {args.count} files agree "
          f"({len(reads)} lookups, {sum(a != b for a, b in zip(native, wine))} differ)")
    read_failures = len(bad_files)

    # Writing: the project's edit to 0 and to 1, each in a fresh copy (Wine
    # keeps files it has read by modification time), read back by the API.
    edits = []
    for i, (s, k) in enumerate(targets):
        for v in ("0", "1"):
            copy = os.path.join(work, f"set{v}", f"{i:05}.ini")
            with open(copy, "wb") as f:
                f.write(texts[i])
            edits.append(f"W\t{copy}\t{hexs(s)}\t{hexs(k)}\t{hexs(v)}\n")
    edit_req = os.path.join(work, "edit.req")
    with open(edit_req, "w", newline="\n") as f:
        f.writelines(edits)
    results = run_native(args, work, edit_req)
    errors = [(n, r) for n, r in enumerate(results) if r != "ok"]
    for n, r in errors[:6]:
        print(f"  project's edit failed: {edits[n].strip()}: {r}")
    entries = [(f"set{v}/{i:05}.ini", s, k) for i, (s, k) in enumerate(targets) for v in "01"]
    native_back, wine_back = run_batches(args, work, entries)
    bad_files, shown = set(), 0
    for n, ((file, s, k), mine, theirs) in enumerate(zip(entries, native_back, wine_back)):
        expected = file[3].encode().hex()
        if theirs != expected or mine != expected:
            i = n // 2
            bad_files.add(i)
            if shown < 6:
                shown += 1
                with open(os.path.join(work, file), "rb") as f:
                    edited = f.read()
                print(f"  write-back differs in {file} [{s!r}] {k!r}: profile API "
                      f"{show(theirs)}, project {show(mine)}\n    before {texts[i]!r}\n"
                      f"    after  {edited!r}")
    print(f"write-back: {args.count - len(bad_files)} of {args.count} files read back "
          f"0 and 1 through the profile API")
    print(f"{time.monotonic() - started:.1f} s in all")
    if read_failures or bad_files or errors:
        sys.exit(1)


if __name__ == "__main__":
    main()
