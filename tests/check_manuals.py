"""The manual pages must render without a single warning, in mandoc and groff,
and fit an 80-column terminal: every rendered line, tables too."""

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


def main():
    mandoc, groff = require("mandoc"), require("groff")
    # A command, and whether its output is a terminal page to measure.
    checks = [
        ([mandoc, "-Tlint", "-W", "warning"], False),
        ([groff, "-man", "-t", "-ww", "-Tutf8", "-z"], False),
        ([mandoc, "-Tutf8", f"-Owidth={COLUMNS}"], True),
        # -P-c: overstrikes, not colour sequences, which would count as columns.
        ([groff, "-man", "-t", "-ww", "-Tutf8", "-P-c", f"-rLL={MAN_LINE_LENGTH}"], True),
    ]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    failed = False
    for command, rendered in checks:
        for page in PAGES:
            run = subprocess.run(command + [str(page)], capture_output=True, text=True, env=env)
            problems = run.stderr
            if not rendered:
                problems += run.stdout
            else:
                lines = OVERSTRIKE.sub("", run.stdout).splitlines()
                problems += "".join(f"line {number} is {len(line)} columns wide: {line}\n"
                                    for number, line in enumerate(lines, 1) if len(line) > COLUMNS)
            if run.returncode != 0 or problems:
                print(f"{pathlib.Path(command[0]).name} {' '.join(command[1:])} {page.name}:\n{problems}")
                failed = True
    print(f"{len(PAGES)} pages checked")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
