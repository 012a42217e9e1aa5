"""The tables made by the tools in tools/ are the ones committed: each
made again, from the pinned Unicode extract and Python's codec tables,
comes out byte for byte the same, whatever Unicode this system has."""

import pathlib
import subprocess
import sys
import tempfile

from lib.cases import report

ROOT = pathlib.Path(__file__).resolve().parent.parent
# tool and its arguments, the committed file it writes
TABLES = [
    (["tools/unicode_widths.py", "table"], "platform/posix/width_table.h"),
    (["tools/single_byte_sets.py"], "platform/posix/single_byte_table.h"),
]


def main():
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        for tool, committed in TABLES:
            made = pathlib.Path(tmp) / pathlib.Path(committed).name
            run = subprocess.run([sys.executable, str(ROOT / tool[0]), *tool[1:], str(made)],
                                 capture_output=True, text=True, timeout=120)
            if run.returncode != 0:
                results.append((f"{committed} made again", False, run.stderr.strip()[-300:]))
                continue
            old = (ROOT / committed).read_text(encoding="utf-8").splitlines()
            new = made.read_text(encoding="utf-8").splitlines()
            differ = [f"line {n}: {a!r} now {b!r}" for n, (a, b) in enumerate(zip(old, new), 1) if a != b]
            if len(old) != len(new):
                differ.append(f"{len(old)} lines, now {len(new)}")
            results.append((f"{committed} made again by {tool[0]}", not differ, "; ".join(differ[:3])))
    return report(results)


if __name__ == "__main__":
    sys.exit(main())
