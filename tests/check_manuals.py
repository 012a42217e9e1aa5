"""The manual pages must render without a single warning, in mandoc and groff,
and fit an 80-column terminal: every rendered line, tables too. groff runs as
man runs it, with only the preprocessors that the page's first line names."""

import os
import pathlib
import re
import subprocess
import sys

from homes import require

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


def preprocessors(text):
    """The letters of the page's preprocessor line, and a word on each one it lacks."""
    line = PREPROCESSOR_LINE.match(text)
    letters = line.group(1) if line else ""
    requests = {row.split()[0] for row in text.splitlines() if row.startswith(".") and row.split()}
    lacking = "".join(f"{request} needs {letter} in a first line '\\\" {letter}\n"
                      for request, letter in PREPROCESSOR_REQUESTS.items()
                      if request in requests and letter not in letters)
    return [PREPROCESSOR_OPTIONS[letter] for letter in letters if letter in PREPROCESSOR_OPTIONS], lacking


def main():
    mandoc, groff = require("mandoc"), require("groff")
    # A command, and whether its output is a terminal page to measure.
    checks = [
        ([mandoc, "-Tlint", "-W", "warning"], False),
        ([groff, "-man", "PREPROCESSORS", "-ww", "-Tutf8", "-z"], False),
        ([mandoc, "-Tutf8", f"-Owidth={COLUMNS}"], True),
        # -P-c: overstrikes, not colour sequences, which would count as columns.
        ([groff, "-man", "PREPROCESSORS", "-ww", "-Tutf8", "-P-c", f"-rLL={MAN_LINE_LENGTH}"], True),
    ]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    failed = False
    for page in PAGES:
        options, lacking = preprocessors(page.read_text(encoding="utf-8"))
        if lacking:
            print(f"{page.name}:\n{lacking}")
            failed = True
    for command, rendered in checks:
        for page in PAGES:
            options, _ = preprocessors(page.read_text(encoding="utf-8"))
            words = [word for part in command for word in (options if part == "PREPROCESSORS" else [part])]
            run = subprocess.run(words + [str(page)], capture_output=True, text=True, env=env)
            problems = run.stderr
            if not rendered:
                problems += run.stdout
            else:
                lines = OVERSTRIKE.sub("", run.stdout).splitlines()
                problems += "".join(f"line {number} is {len(line)} columns wide: {line}\n"
                                    for number, line in enumerate(lines, 1) if len(line) > COLUMNS)
            if run.returncode != 0 or problems:
                print(f"{pathlib.Path(words[0]).name} {' '.join(words[1:])} {page.name}:\n{problems}")
                failed = True
    print(f"{len(PAGES)} pages checked")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
