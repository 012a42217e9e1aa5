"""The Debian package of the POSIX build, unpacked as dpkg installs it.

Usage: deb_package.py BUILD CPACK. Makes the .deb of BUILD with CPACK and
unpacks it into a root of its own: the shell examples must be in
/usr/share/doc/flank-pickone/examples/, where Debian users look, as they are
written and not executable (as Debian ships examples), and run from there
with the package's programs on PATH."""

import pathlib
import shutil
import subprocess
import sys
import tempfile

from lib.cases import EXAMPLES, report
from lib.homes import require
from lib.packages import example_runs, make_packages

SOURCE = pathlib.Path(__file__).resolve().parent.parent
EXAMPLES_FOLDER = "usr/share/doc/flank-pickone/examples"
EXAMPLE_MODE = 0o644


def main(build, cpack):
    dpkg_deb = require("dpkg-deb")
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        packages = make_packages(cpack, build, work / "packages")
        debs = [path for name, path in packages.items() if name.endswith(".deb")]
        if len(debs) != 1:
            return report([("CPack makes the .deb", False, f"it made {sorted(packages)}")])
        root = work / "root"
        subprocess.run([dpkg_deb, "-x", str(debs[0]), str(root)], check=True)
        results = []
        shipped = sorted(path.name for path in (root / EXAMPLES_FOLDER).glob("*"))
        written = sorted(example.files["posix"] for example in EXAMPLES)
        results.append((f"the .deb's /{EXAMPLES_FOLDER} holds the shell examples", shipped == written,
                        f"it holds {shipped}"))
        for name in shipped:
            path = root / EXAMPLES_FOLDER / name
            mode = path.stat().st_mode & 0o777
            same = path.read_bytes() == (SOURCE / "examples" / name).read_bytes()
            results.append((f"the .deb's {name} is examples/{name}, mode {EXAMPLE_MODE:o}",
                            same and mode == EXAMPLE_MODE, f"mode {mode:o}, {'the same' if same else 'other'} bytes"))
        results += example_runs(root / EXAMPLES_FOLDER, f"{root}/usr/bin:/usr/bin:/bin", "the .deb's")
        return report(results)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
