"""The manual pages must render without a single warning, in mandoc and groff,
at every terminal width from 60 to 200 columns, and fit it: every rendered
line, tables too, with each table's rows one under the other and no row
between them that the page lacks. groff runs as man runs it, with only the
preprocessors that the page's first line names. Each renders for an ASCII
terminal as well as a UTF-8 one, and no character of the UTF-8 rendering may
go missing from the ASCII one: man in the C locale formats for ASCII, where a
character the device lacks would leave a gap. A character beyond ASCII that a
page names (its .Ch list) shows as itself or as its number, never as a
formatter's look-alike such as 'e for an e acute, which reads as other keys."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from lib.homes import require

PAGES = sorted((pathlib.Path(__file__).resolve().parent.parent / "man").glob("*.1"))
# Terminal widths from a narrow window to a wide one, around the widths where
# a formatter changes its mind: groff's tables warn at 70 and below, and
# groff 1.22 broke long tables at 72 to 120.
WIDTHS = (60, 70, 72, 80, 100, 120, 200)
# man leaves groff a line two columns shorter than the terminal.
MAN_MARGIN = 2
OVERSTRIKE = re.compile(r".\x08")
# man's preprocessor line, such as '\" t for tbl, and groff's option for each letter.
PREPROCESSOR_LINE = re.compile(r"'\\\" ([a-z]+)\n")
PREPROCESSOR_OPTIONS = {"e": "-e", "g": "-g", "p": "-p", "r": "-R", "t": "-t", "v": "-v"}
# Requests that only a preprocessor reads, and the letter that names it. A
# newer groff warns of them when that preprocessor did not run; an older one
# is silent, so the line is checked here as well.
PREPROCESSOR_REQUESTS = {".TS": "t", ".EQ": "e", ".PS": "p", ".G1": "g"}
# The dashes of a UTF-8 rendering, which an ASCII one gives as a hyphen.
DASHES = str.maketrans({"\u2010": "-", "\u2011": "-", "\u2212": "-", "\u2013": "-"})
# A word broken at a line's end, and a hyphen within a word: the two renderings
# break lines in different places, so both join and drop them.
BROKEN_WORD = re.compile(r"(?<=[0-9A-Za-z])-\n\s*(?=[0-9A-Za-z])")
INNER_HYPHEN = re.compile(r"(?<=[0-9A-Za-z])-(?=[0-9A-Za-z])")
# How the pages write a character for a device that lacks it, and the
# characters a page names so (its .Ch lines).
UNICODE_NUMBER = re.compile(r"<U\+([0-9A-F]{4,6})>")
NAMED_CHARACTERS = re.compile(r"^\.Ch((?: [0-9A-F]{4,6})+)$", re.M)
# What mandoc shows for a character it cannot render.
UNKNOWN_CHARACTER = "<?>"
# A table's frame and rules in either rendering, which are no words of the page.
FRAME = "|+\u2502\u250c\u2510\u2514\u2518\u251c\u2524\u253c"
RULE = re.compile(r"[-\u2500]{3,}")


def preprocessors(text):
    """The letters of the page's preprocessor line, and a word on each one it lacks."""
    line = PREPROCESSOR_LINE.match(text)
    letters = line.group(1) if line else ""
    requests = {row.split()[0] for row in text.splitlines() if row.startswith(".") and row.split()}
    lacking = "".join(f"{request} needs {letter} in a first line '\\\" {letter}\n"
                      for request, letter in PREPROCESSOR_REQUESTS.items()
                      if request in requests and letter not in letters)
    return [PREPROCESSOR_OPTIONS[letter] for letter in letters if letter in PREPROCESSOR_OPTIONS], lacking


def named_characters(text):
    return {chr(int(number, 16)) for line in NAMED_CHARACTERS.findall(text) for number in line.split()}


def tables(text):
    """Each table of the page: the line of its .TS and its rows, each the
    words of its cells that hold no escape (None for a rule)."""
    found = []
    lines = text.splitlines()
    for number, line in enumerate(lines):
        if line != ".TS":
            continue
        rows, in_format, separator = [], True, "\t"
        for row in lines[number + 1:]:
            if row == ".TE":
                break
            if in_format:
                if row.endswith(";"):
                    separator = re.search(r"tab\((.)\)", row).group(1) if "tab(" in row else separator
                elif row.endswith("."):
                    in_format = False
            elif row == ".T&":
                in_format = True
            elif row in ("_", "="):
                rows.append(None)
            else:
                rows.append([word for cell in row.split(separator) if "\\" not in cell for word in cell.split()])
        found.append((number + 1, rows))
    return found


def table_faults(rendering, page_tables):
    """Where a table's rows do not follow one another in the rendering, each row
    on a line of its own, or "" when all do."""
    lines = [[word.strip(FRAME) for word in line.translate(DASHES).split()] for line in rendering.splitlines()]
    faults, start = "", 0
    for source_line, rows in page_tables:
        first = next((n for n in range(start, len(lines)) if is_row(lines[n], rows[0])), None)
        if first is None:
            faults += f"the table of line {source_line}: its first row is not shown\n"
            continue
        for offset, row in enumerate(rows):
            line = lines[first + offset] if first + offset < len(lines) else []
            if not line or (row is not None and not is_row(line, row)):
                shown = " ".join(line) or "a blank line"
                faults += (f"the table of line {source_line}: row {offset + 1} "
                           f"({' '.join(row or ['a rule'])}) shows as {shown}\n")
                break
        start = first + len(rows)
    return faults


def is_row(words, row):
    """Whether a line's words hold the row's, in order."""
    rest = iter(words)
    return bool(words) and all(any(word == shown for shown in rest) for word in row or [])


def words(rendering):
    """The words of a rendering, with dashes, quotes and hyphens as an ASCII one
    has them, and a character given by its number as that character."""
    text = UNICODE_NUMBER.sub(lambda number: chr(int(number.group(1), 16)), rendering)
    text = BROKEN_WORD.sub("", text.translate(DASHES))
    return [word for word in INNER_HYPHEN.sub("", text).split() if not RULE.fullmatch(word.strip(FRAME))]


def stand_in(word, named):
    """What an ASCII rendering may show for a word of the UTF-8 one: its ASCII
    characters and the page's named characters as they are (the latter by their
    numbers), and at least one character for each other one."""
    parts = re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]+", word)
    return re.compile("".join(re.escape(part) if part.isascii() or set(part) <= named
                              else f".{{{len(part)},}}" for part in parts))


def lost_characters(ascii_rendering, utf8_rendering, named):
    """Where the ASCII rendering lost a character of the UTF-8 one, or showed a
    look-alike for one the page names, with the words around it (the bracketed
    word, or the one before it, as a lost word shifts the rest), or "" when none
    is lost."""
    if not ascii_rendering.isascii():
        return "the ASCII rendering holds other characters\n"
    ascii_words, utf8_words = words(ascii_rendering), words(utf8_rendering)
    for number, word in enumerate(utf8_words):
        shown = ascii_words[number] if number < len(ascii_words) else ""
        if not stand_in(word, named).fullmatch(shown):
            before = " ".join(utf8_words[max(0, number - 6):number])
            return (f"UTF-8: ...{before} [{word}] {' '.join(utf8_words[number + 1:number + 6])}...\n"
                    f"ASCII: ...{' '.join(ascii_words[max(0, number - 6):number])} [{shown}] "
                    f"{' '.join(ascii_words[number + 1:number + 6])}...\n")
    if len(ascii_words) != len(utf8_words):
        return f"the ASCII rendering has {len(ascii_words) - len(utf8_words)} words more\n"
    return ""


def rendering_faults(rendering, width, page_tables, named):
    """What is wrong with one rendering for a terminal of width columns."""
    lines = rendering.splitlines()
    faults = "".join(f"line {number} is {len(line)} columns wide: {line}\n"
                     for number, line in enumerate(lines, 1) if len(line) > width)
    faults += "".join(f"line {number} shows {UNKNOWN_CHARACTER} for a character: {line}\n"
                      for number, line in enumerate(lines, 1) if UNKNOWN_CHARACTER in line)
    return faults + table_faults(rendering, page_tables)


def checks(mandoc, groff, man):
    """Each check: a name, its command, the terminal width its output is for
    (None where it only lints), the name of the UTF-8 check it must lose no
    character of, and its environment beyond the path."""
    groff_page = [groff, "-man", "PREPROCESSORS", "-ww"]
    found = [
        ("mandoc lint", [mandoc, "-Tlint", "-W", "warning"], None, None, {}),
        ("groff utf8 warnings", groff_page + ["-Tutf8", "-z"], None, None, {}),
        ("groff ascii warnings", groff_page + ["-Tascii", "-z"], None, None, {}),
    ]
    for width in WIDTHS:
        # -P-c: overstrikes, not colour sequences, which would count as columns.
        groff_shown = ["-P-c", f"-rLL={width - MAN_MARGIN}n"]
        found += [
            (f"mandoc utf8 {width}", [mandoc, "-Tutf8", f"-Owidth={width}"], width, None, {}),
            (f"mandoc ascii {width}", [mandoc, "-Tascii", f"-Owidth={width}"], width, f"mandoc utf8 {width}", {}),
            (f"groff utf8 {width}", groff_page + ["-Tutf8"] + groff_shown, width, None, {}),
            (f"groff ascii {width}", groff_page + ["-Tascii"] + groff_shown, width, f"groff utf8 {width}", {}),
        ]
        # man in a UTF-8 locale and in the C locale, where it formats for ASCII.
        if man:
            found += [
                (f"man C.UTF-8 {width}", [man, "-l"], width, None, {"LC_ALL": "C.UTF-8", "MANWIDTH": str(width)}),
                (f"man C {width}", [man, "-l"], width, f"man C.UTF-8 {width}", {"LC_ALL": "C", "MANWIDTH": str(width)}),
            ]
    return found


def main():
    mandoc, groff = require("mandoc"), require("groff")
    man = shutil.which("man")
    if not man:
        if os.environ.get("CI") == "true":
            print("man is missing: these tests must run in CI")
            return 1
        print("man is not installed: the pages are not checked as man -l shows them")
    failed = False
    for page in PAGES:
        options, lacking = preprocessors(page.read_text(encoding="utf-8"))
        if lacking:
            print(f"{page.name}:\n{lacking}")
            failed = True
    for page in PAGES:
        text = page.read_text(encoding="utf-8")
        options, _ = preprocessors(text)
        page_tables, named = tables(text), named_characters(text)
        renderings = {}
        for name, command, width, counterpart, settings in checks(mandoc, groff, man):
            argv = [word for part in command for word in (options if part == "PREPROCESSORS" else [part])]
            # Nothing of the caller's environment but the path: no MANOPT,
            # MANROFFOPT or locale of its own.
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", **settings}
            run = subprocess.run(argv + [str(page)], capture_output=True, env=env)
            output = run.stdout.decode("utf-8", errors="replace")
            problems = run.stderr.decode("utf-8", errors="replace")
            if width is None:
                problems += output
            else:
                renderings[name] = OVERSTRIKE.sub("", output)
                problems += rendering_faults(renderings[name], width, page_tables, named)
                if counterpart:
                    problems += lost_characters(renderings[name], renderings[counterpart], named)
            if run.returncode != 0 or problems:
                print(f"{name} ({pathlib.Path(argv[0]).name} {' '.join(argv[1:])}) {page.name}:\n{problems}")
                failed = True
    print(f"{len(PAGES)} pages checked at {', '.join(map(str, WIDTHS))} columns")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
