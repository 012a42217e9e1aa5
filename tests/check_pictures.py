"""The README's pictures (docs/menu-*.svg) must show what the menu example
draws now: each picture's rows must hold, one under the other, the rows its
home's example draws when 2 is typed (lib/pictures.py): the shell example run
as it is, and the batch files' FLANK lines run by FLANK. A picture that no
longer matches is made again with tools/example_pictures.py.

Usage: check_pictures.py PROGRAM_FOLDER (flank and pickone)."""

import pathlib
import sys

from lib.cases import report
from lib.pictures import PICTURES, drawn_rows, rows_of


def holds(rows, block):
    """Whether block stands in rows, one row under the other."""
    return any(rows[start:start + len(block)] == block for start in range(len(rows) - len(block) + 1))


def main(programs):
    results = []
    for picture in PICTURES:
        name = picture.path.name
        if not picture.path.exists():
            results.append((f"{name} is in docs/", False, "no such file: make it with tools/example_pictures.py"))
            continue
        shown = rows_of(picture.path.read_text(encoding="utf-8"))
        drawn = drawn_rows(picture, pathlib.Path(programs) / "flank")
        results.append((f"{name} shows what {picture.example.name} draws", bool(drawn) and holds(shown, drawn),
                        "it shows\n" + "\n".join(shown) + "\nwhere the example draws\n" + "\n".join(drawn)))
    return report(results)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
