"""The manual pages must render without a single warning, in mandoc and groff."""

import pathlib
import subprocess
import sys

from homes import require

PAGES = sorted((pathlib.Path(__file__).resolve().parent.parent / "man").glob("*.1"))


def main():
    checks = [
        [require("mandoc"), "-Tlint", "-W", "warning"],
        [require("groff"), "-man", "-t", "-ww", "-z"],
    ]
    failed = False
    for command in checks:
        for page in PAGES:
            run = subprocess.run(command + [str(page)], capture_output=True, text=True)
            if run.returncode != 0 or run.stdout or run.stderr:
                print(f"{' '.join(command[:2])} {page.name}: {run.stdout}{run.stderr}")
                failed = True
    print(f"{len(PAGES)} pages checked")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
