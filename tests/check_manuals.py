"""The manual pages must render without a single warning, in mandoc and groff,
and fit an 80-column terminal: every rendered line, tables too. groff runs as
man runs it, with only the preprocessors that the page's first line names.
Each renders for an ASCII terminal as well as a UTF-8 one, and no character of
the UTF-8 rendering may go missing from the ASCII one: man in the C locale
formats for ASCII, where a character the device lacks would leave a gap."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from lib.homes import require

PAGES = sorted((pathlib.Path(__file__).resolve().parent.parent / "man").glob("*.1"))
COLUMNS = 80
# man at 80 columns leaves groff its own terminal line length, 78n.
MAN_LINE_LENGTH = "78n"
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
# How the pages write a character for a device that lacks it.
UNICODE_NUMBER = re.compile(r"<U\+([0-9A-F]{4,6})>")


def preprocessors(text):
    """The letters of the page's preprocessor line, and a word on each one it lacks."""
    line = PREPROCESSOR_LINE.match(text)
    letters = line.group(1) if line else ""
    requests = {row.split()[0] for row in text.splitlines() if row.startswith(".") and row.split()}
    lacking = "".join(f"{request} needs {letter} in a first line '\\\" {letter}\n"
                      for request, letter in PREPROCESSOR_REQUESTS.items()
                      if request in requests and letter not in letters)
    return [PREPROCESSOR_OPTIONS[letter] for letter in letters if letter in PREPROCESSOR_OPTIONS], lacking


def words(rendering):
    """The words of a rendering, with dashes and hyphens as an ASCII one has them."""
    text = BROKEN_WORD.sub("", rendering.translate(DASHES))
    return INNER_HYPHEN.sub("", text).split()


def stand_in(word):
    """What an ASCII rendering may show for a word of the UTF-8 one: its ASCII
    characters as they are, and at least one character for each other one."""
    parts = re.findall(r"[\x00-\x7f]+|[^\x00-\x7f]+", word)
    return re.compile("".join(re.escape(part) if part.isascii() else f".{{{len(part)},}}" for part in parts))


def lost_characters(ascii_rendering, utf8_rendering):
    """Where the ASCII rendering lost a character of the UTF-8 one, with the words
    around it (the bracketed word, or the one before it, as a lost word shifts
    the rest), or "" when none is lost."""
    if not ascii_rendering.isascii():
        return "the ASCII rendering holds other characters\n"
    # A character given by its number counts as one, so that a string of them
    # with one missing is one short.
    shown_numbers = UNICODE_NUMBER.sub(lambda number: chr(int(number.group(1), 16)), ascii_rendering)
    ascii_words, utf8_words = words(shown_numbers), words(utf8_rendering)
    for number, word in enumerate(utf8_words):
        shown = ascii_words[number] if number < len(ascii_words) else ""
        if not stand_in(word).fullmatch(shown):
            before = " ".join(utf8_words[max(0, number - 6):number])
            return (f"UTF-8: ...{before} [{word}] {' '.join(utf8_words[number + 1:number + 6])}...\n"
                    f"ASCII: ...{' '.join(ascii_words[max(0, number - 6):number])} [{shown}] "
                    f"{' '.join(ascii_words[number + 1:number + 6])}...\n")
    if len(ascii_words) != len(utf8_words):
        return f"the ASCII rendering has {len(ascii_words) - len(utf8_words)} words more\n"
    return ""


def main():
    mandoc, groff = require("mandoc"), require("groff")
    man = shutil.which("man")
    if not man:
        if os.environ.get("CI") == "true":
            print("man is missing: these tests must run in CI")
            return 1
        print("man is not installed: the pages are not checked as man -l shows them")
    # A name for the run, its command, whether its output is a terminal page
    # to measure, and the name of the UTF-8 run it must lose no character of.
    groff_page = [groff, "-man", "PREPROCESSORS", "-ww"]
    # -P-c: overstrikes, not colour sequences, which would count as columns.
    groff_shown = ["-P-c", f"-rLL={MAN_LINE_LENGTH}"]
    checks = [
        ("mandoc lint", [mandoc, "-Tlint", "-W", "warning"], False, None),
        ("groff utf8 warnings", groff_page + ["-Tutf8", "-z"], False, None),
        ("groff ascii warnings", groff_page + ["-Tascii", "-z"], False, None),
        ("mandoc utf8", [mandoc, "-Tutf8", f"-Owidth={COLUMNS}"], True, None),
        ("mandoc ascii", [mandoc, "-Tascii", f"-Owidth={COLUMNS}"], True, "mandoc utf8"),
        ("groff utf8", groff_page + ["-Tutf8"] + groff_shown, True, None),
        ("groff ascii", groff_page + ["-Tascii"] + groff_shown, True, "groff utf8"),
    ]
    # man in a UTF-8 locale and in the C locale, where it formats for ASCII.
    if man:
        checks += [
            ("man C.UTF-8", [man, "-l"], True, None),
            ("man C", [man, "-l"], True, "man C.UTF-8"),
        ]
    # Nothing of the caller's environment but the path: no MANOPT, MANROFFOPT
    # or locale of its own.
    def environment(name):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}
        if name.startswith("man "):
            env.update(LC_ALL=name.split()[1], MANWIDTH=str(COLUMNS))
        return env
    failed = False
    for page in PAGES:
        options, lacking = preprocessors(page.read_text(encoding="utf-8"))
        if lacking:
            print(f"{page.name}:\n{lacking}")
            failed = True
    for page in PAGES:
        options, _ = preprocessors(page.read_text(encoding="utf-8"))
        renderings = {}
        for name, command, rendered, counterpart in checks:
            argv = [word for part in command for word in (options if part == "PREPROCESSORS" else [part])]
            run = subprocess.run(argv + [str(page)], capture_output=True, env=environment(name))
            output = run.stdout.decode("utf-8", errors="replace")
            problems = run.stderr.decode("utf-8", errors="replace")
            if not rendered:
                problems += output
            else:
                renderings[name] = OVERSTRIKE.sub("", output)
                lines = renderings[name].splitlines()
                problems += "".join(f"line {number} is {len(line)} columns wide: {line}\n"
                                    for number, line in enumerate(lines, 1) if len(line) > COLUMNS)
                if counterpart:
                    problems += lost_characters(renderings[name], renderings[counterpart])
            if run.returncode != 0 or problems:
                print(f"{name} ({pathlib.Path(argv[0]).name} {' '.join(argv[1:])}) {page.name}:\n{problems}")
                failed = True
    print(f"{len(PAGES)} pages checked")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
