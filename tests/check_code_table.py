"""The FLANK page's table of code page 437's line and block characters, as a
reader sees it in groff and mandoc, for UTF-8 and for ASCII: every code from
176 to 223 once, each showing the character that FLANK writes for it (the
program's own table in platform/code_page_437.cpp), and named in words that
fit that character's Unicode name."""

import os
import pathlib
import re
import subprocess
import sys
import unicodedata

from lib.homes import require

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGE = ROOT / "man" / "flank.1"
MAPPING = ROOT / "platform" / "code_page_437.cpp"
CODES = range(176, 224)
OVERSTRIKE = re.compile(r".\x08")
SECTION = "Line and block characters"
# A row: the code, what it shows (the character, or its number where the
# device lacks it), and its name.
ROW = re.compile(r"\s+(\d+)\s+(\S+)\s+(\S.*?)\s*")
UNICODE_NUMBER = re.compile(r"<U\+([0-9A-F]{4,6})>")

# The lines that meet in a box drawing character (down, left, right, up, in
# that order), and what a box writer calls it.
PIECES = {
    "DR": "top-left corner", "DL": "top-right corner",
    "RU": "bottom-left corner", "LU": "bottom-right corner",
    "LR": "horizontal", "DU": "vertical",
    "DRU": "left-side join", "DLU": "right-side join",
    "DLR": "top join", "LRU": "bottom join", "DLRU": "crossing",
}
DIRECTIONS = {"UP": "U", "DOWN": "D", "LEFT": "L", "RIGHT": "R", "VERTICAL": "UD", "HORIZONTAL": "LR"}
WEIGHTS = {"LIGHT": "single", "SINGLE": "single", "DOUBLE": "double"}


def program_table():
    """Code to character, from 128 up, as the C++ array has it."""
    source = re.sub(r"//.*", "", MAPPING.read_text(encoding="utf-8"))
    array = re.search(r"high_half\[128\]\s*=\s*\{(.*?)\};", source, re.S)
    numbers = re.findall(r"0x([0-9A-Fa-f]+)", array.group(1)) if array else []
    if len(numbers) != 128:
        sys.exit(f"{MAPPING.name}: high_half holds {len(numbers)} characters, not 128")
    return {128 + index: chr(int(number, 16)) for index, number in enumerate(numbers)}


def expected_name(character):
    """The page's words for a character, from its Unicode name: 'BOX DRAWINGS
    DOWN SINGLE AND RIGHT DOUBLE' is a top-left corner, double horizontal,
    single vertical; 'LIGHT SHADE' is a light shade."""
    name = unicodedata.name(character, "")
    if not name.startswith("BOX DRAWINGS "):
        return name.lower()
    parts = name.removeprefix("BOX DRAWINGS ").split(" AND ")
    # A weight in front counts for every line the name gives without one.
    overall = None
    if parts[0].split()[0] in WEIGHTS:
        overall, parts[0] = parts[0].split(maxsplit=1)
    weights = {}
    for part in parts:
        direction, *weight = part.split()
        for line in DIRECTIONS[direction]:
            weights[line] = WEIGHTS[weight[0] if weight else overall]
    piece = PIECES["".join(sorted(weights))]
    across = {weights[line] for line in "LR" if line in weights}
    down = {weights[line] for line in "UD" if line in weights}
    if len(across | down) == 1:
        return f"{piece}, {weights.popitem()[1]}"
    return f"{piece}, {across.pop()} horizontal, {down.pop()} vertical"


def table_rows(rendering):
    """The rows of the table in a rendering: code, character shown, name. A
    row's name is its words and, under a heading that names the lines (such
    as "Double horizontal, single vertical"), the heading's."""
    lines = OVERSTRIKE.sub("", rendering).splitlines()
    start = next((number for number, line in enumerate(lines) if line.strip() == SECTION), None)
    if start is None:
        return []
    rows = []
    lines_named = ""
    for line in lines[start + 1:]:
        if line[:1].strip() or re.match(r"   \S", line):
            break  # the next section
        row = ROW.fullmatch(line)
        if row:
            shown = UNICODE_NUMBER.sub(lambda number: chr(int(number.group(1), 16)), row.group(2))
            rows.append((int(row.group(1)), shown, row.group(3) + lines_named))
        elif line.strip():
            heading = line.strip().lower().removesuffix(" lines")
            lines_named = f", {heading}" if re.search(r"\b(single|double)\b", heading) else ""
    return rows


def faults(rows, table):
    """What is wrong with the rows, one line each."""
    found = []
    codes = [code for code, _, _ in rows]
    found += [f"{code} is missing" for code in CODES if code not in codes]
    found += [f"{code} is there {codes.count(code)} times" for code in sorted(set(codes)) if codes.count(code) > 1]
    for code, shown, name in rows:
        if code not in CODES:
            found.append(f"{code} is no line or block character")
            continue
        right = table[code]
        if shown != right:
            found.append(f"{code} shows {shown!r} (U+{ord(shown[0]):04X}), FLANK writes {right} (U+{ord(right):04X})")
        elif name != expected_name(right):
            found.append(f"{code} {right} is named {name!r}, which should be {expected_name(right)!r}")
    return found


def main():
    groff, mandoc = require("groff"), require("mandoc")
    table = program_table()
    renderings = {
        "groff -Tutf8": [groff, "-t", "-man", "-Tutf8", "-P-c"],
        "groff -Tascii": [groff, "-t", "-man", "-Tascii", "-P-c"],
        "mandoc -Tutf8": [mandoc, "-Tutf8"],
    }
    failed = False
    for name, command in renderings.items():
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}
        run = subprocess.run(command + [str(PAGE)], capture_output=True, env=env, check=True)
        problems = faults(table_rows(run.stdout.decode("utf-8")), table)
        if problems:
            print(f"{name} {PAGE.name}, {SECTION}:\n" + "".join(f"  {problem}\n" for problem in problems))
            failed = True
    print(f"{len(CODES)} codes checked in {len(renderings)} renderings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
