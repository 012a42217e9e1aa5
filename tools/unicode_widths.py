#!/usr/bin/env python3
"""The columns a character takes at a UTF-8 terminal, as a table of FLANK's
own, from one pinned version of the Unicode data.

    unicode_widths.py extract [FOLDER]   reads Debian's unicode-data files
        (/usr/share/unicode) into tools/unicode/widths-VERSION.txt, the few
        properties the widths come from
    unicode_widths.py table [OUT]        writes the table from that extract
        (platform/posix/width_table.h, or OUT)

The extract is committed, so the table comes out the same wherever it is
made, whatever Unicode the system has."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXTRACTS = ROOT / "tools" / "unicode"
TABLE = ROOT / "platform" / "posix" / "width_table.h"
UNICODE_VERSION = "15.0.0"
EXTRACT = EXTRACTS / f"widths-{UNICODE_VERSION}.txt"

# General categories that show nothing of their own: nonspacing and enclosing
# marks, and format characters.
NO_COLUMN_CATEGORIES = ["Mn", "Me", "Cf"]
# East Asian widths that take two columns: wide and fullwidth.
TWO_COLUMN_WIDTHS = ["W", "F"]
# Unassigned code points that EastAsianWidth.txt's header gives W, which its
# lines leave out: the blocks and planes kept for ideographs.
DEFAULT_WIDE = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]
# Properties from PropList.txt and emoji-data.txt.
PROPERTIES = ["Prepended_Concatenation_Mark", "Regional_Indicator", "Emoji_Presentation"]
# Hangul Jamo vowels and final consonants join the syllable before them:
# no column of their own, though their category says a letter.
JOINING_JAMO = [(0x1160, 0x11FF), (0xD7B0, 0xD7FF)]
SOFT_HYPHEN = 0xAD  # a format character that terminals show as a hyphen
LENGTH_BITS = 11  # a table entry: first code point << 11 | (count - 1)


def code_range(text):
    first, _, last = text.strip().partition("..")
    return int(first, 16), int(last or first, 16)


def property_lines(path):
    """(first, last, value) of each line of a Unicode property file."""
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            where, value = line.split(";")[:2]
            yield (*code_range(where), value.strip())


def version_of(path):
    found = re.search(r"-(\d+\.\d+\.\d+)\.txt", path.read_text(encoding="utf-8").splitlines()[0])
    return found.group(1) if found else None


def merged(ranges):
    out = []
    for first, last in sorted(ranges):
        if out and first <= out[-1][1] + 1:
            out[-1][1] = max(out[-1][1], last)
        else:
            out.append([first, last])
    return out


def extract(folder):
    folder = pathlib.Path(folder)
    version = version_of(folder / "EastAsianWidth.txt")
    if version != UNICODE_VERSION:
        sys.exit(f"{folder} holds Unicode {version}; the table is made from {UNICODE_VERSION}")
    found = {name: [] for name in NO_COLUMN_CATEGORIES + TWO_COLUMN_WIDTHS + PROPERTIES}
    start = None
    for line in (folder / "UnicodeData.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split(";")
        code, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            start = code
            continue
        if category in found:
            found[category].append((start if name.endswith(", Last>") else code, code))
    for first, last, value in property_lines(folder / "EastAsianWidth.txt"):
        if value in TWO_COLUMN_WIDTHS:
            found[value].append((first, last))
    found["W"] += DEFAULT_WIDE
    for path in [folder / "PropList.txt", folder / "emoji" / "emoji-data.txt"]:
        for first, last, value in property_lines(path):
            if value in found:
                found[value].append((first, last))
    lines = [f"# Unicode {version}: the properties the column widths come from, each a list of",
             "# ranges of code points, read by tools/unicode_widths.py extract from Debian's",
             "# unicode-data (UnicodeData.txt, EastAsianWidth.txt with the ideographs' unassigned",
             "# code points it gives W, PropList.txt, emoji/emoji-data.txt)."]
    for name, ranges in found.items():
        lines.append(f"{name} " + " ".join(f"{a:04X}" if a == b else f"{a:04X}..{b:04X}" for a, b in merged(ranges)))
    EXTRACTS.mkdir(exist_ok=True)
    EXTRACT.write_text("\n".join(lines) + "\n", encoding="utf-8")


def read_extract():
    found = {}
    for line in EXTRACT.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            name, *ranges = line.split()
            found[name] = [code_range(r) for r in ranges]
    return found


def widths():
    """{code point: 0 or 2} for every code point that does not take one column."""
    found = read_extract()
    columns = {}
    for name in TWO_COLUMN_WIDTHS + ["Emoji_Presentation"]:
        for first, last in found[name]:
            columns.update(dict.fromkeys(range(first, last + 1), 2))
    # A lone regional indicator shows as a letter; only a pair is a flag.
    for name in ["Regional_Indicator"]:
        for first, last in found[name]:
            for code in range(first, last + 1):
                columns.pop(code, None)
    for name in NO_COLUMN_CATEGORIES:
        for first, last in found[name]:
            columns.update(dict.fromkeys(range(first, last + 1), 0))
    for first, last in JOINING_JAMO:
        columns.update(dict.fromkeys(range(first, last + 1), 0))
    # These show a sign of their own over the digits that follow.
    for first, last in found["Prepended_Concatenation_Mark"] + [(SOFT_HYPHEN, SOFT_HYPHEN)]:
        for code in range(first, last + 1):
            columns.pop(code, None)
    return columns


def entries(columns, width):
    """Packed table entries for the runs of code points of one width."""
    codes = sorted(code for code, w in columns.items() if w == width)
    runs = merged((code, code) for code in codes)
    packed = []
    longest = 1 << LENGTH_BITS
    for first, last in runs:
        while first <= last:
            count = min(last - first + 1, longest)
            packed.append(first << LENGTH_BITS | (count - 1))
            first += count
    return packed


def array(name, values):
    lines = [f"constexpr std::uint32_t {name}[] = {{"]
    for i in range(0, len(values), 6):
        lines.append("    " + " ".join(f"0x{v:08X}," for v in values[i:i + 6]))
    return lines + ["};"]


def table(out):
    columns = widths()
    lines = [
        f"// Generated by tools/unicode_widths.py from tools/unicode/{EXTRACT.name}: do not edit.",
        "// The code points that take no column and those that take two, in runs: each",
        f"// entry is the run's first code point << {LENGTH_BITS} | (its length - 1).",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        f"constexpr char unicode_version[] = \"{UNICODE_VERSION}\";",
        f"constexpr unsigned width_run_length_bits = {LENGTH_BITS};",
        "",
        *array("no_column_runs", entries(columns, 0)),
        "",
        *array("two_column_runs", entries(columns, 2)),
    ]
    pathlib.Path(out).write_text("\n".join(lines) + "\n", encoding="utf-8")


def main(args):
    if args[:1] == ["extract"]:
        extract(args[1] if len(args) > 1 else "/usr/share/unicode")
    elif args[:1] == ["table"]:
        table(args[1] if len(args) > 1 else TABLE)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
