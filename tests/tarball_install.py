"""The static tarball's install commands, as its README gives them, run in
roots that lack the folders they install into.

Usage: tarball_install.py BUILD CPACK. Makes the tarball of the static build
BUILD with CPACK, unpacks it, takes the indented block after "To install"
from its README and runs it word for word but for /usr/local, which becomes
the root's, then checks that the programs and pages landed with their modes
and bytes, and nothing else did. The examples beside the README run from the
unpacked folder with no program on PATH, as its README says they do."""

import os
import pathlib
import subprocess
import sys
import tarfile
import tempfile

from lib.cases import report
from lib.packages import example_runs, make_packages

PREFIX = "/usr/local"
# Where none of the programs is.
SYSTEM_PATH = "/usr/bin:/bin"
# What the commands must install, by its path under the prefix: the member
# of the tarball it comes from and its mode.
INSTALLED = {
    "bin/flank": ("flank", 0o755),
    "bin/pickone": ("pickone", 0o755),
    "share/man/man1/flank.1": ("flank.1", 0o644),
    "share/man/man1/pickone.1": ("pickone.1", 0o644),
}
# name, the folders of PREFIX that the root has before the install
ROOTS = [
    ("a fresh Debian's /usr/local, with no man1 folder", ["bin", "share/man"]),
    ("an empty root", []),
]


def install_commands(readme):
    """The indented lines that follow the paragraph starting "To install"."""
    lines = readme.splitlines()
    start = next((n for n, line in enumerate(lines) if line.startswith("To install")), None)
    if start is None:
        return []
    block = []
    for line in lines[start + 1:]:
        if line.startswith("  "):
            block.append(line.strip())
        elif block:
            break
    return block


def run_in_root(name, commands, root, folders, top):
    prefix = root / PREFIX.lstrip("/")
    for folder in folders:
        (prefix / folder).mkdir(parents=True)
    script = "\n".join(commands).replace(PREFIX, str(prefix))
    # Nothing may reach outside the root: a command that names another
    # folder would install into this machine.
    outside = sorted({word for word in script.split() if word.startswith("/") and not word.startswith(str(root))})
    if outside:
        return [(f"install in {name}", False, f"the commands name folders outside {PREFIX}: {outside}")]
    run = subprocess.run(["sh", "-e", "-c", f"umask 022\n{script}"], cwd=top, capture_output=True,
                         env=dict(os.environ, LC_ALL="C"), timeout=30)
    if run.returncode != 0:
        return [(f"install in {name}", False, f"status {run.returncode}: {(run.stdout + run.stderr).decode()!r}")]
    landed = {path.relative_to(root).as_posix() for path in root.rglob("*") if not path.is_dir()}
    expected = {f"{PREFIX.lstrip('/')}/{path}" for path in INSTALLED}
    results = [(f"install in {name} puts the programs and pages, and nothing else", landed == expected,
                f"it made {sorted(landed)}")]
    for path, (member, mode) in INSTALLED.items():
        target = prefix / path
        if target.exists():
            got = target.stat().st_mode & 0o777
            same = target.read_bytes() == (top / member).read_bytes()
            results.append((f"install in {name}: {path} is the tarball's {member}, mode {mode:o}",
                            same and got == mode, f"mode {got:o}, {'the same' if same else 'other'} bytes"))
    return results


def main(build, cpack):
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        packages = make_packages(cpack, build, work / "packages")
        tarballs = [path for name, path in packages.items() if name.endswith(".tar.gz")]
        if len(tarballs) != 1:
            return report([("CPack makes the tarball", False, f"it made {sorted(packages)}")])
        with tarfile.open(tarballs[0]) as tar:
            # Python's extraction filter, where it has one, takes the tarball as data.
            tar.extractall(work / "unpacked", **({"filter": "data"} if hasattr(tarfile, "data_filter") else {}))
        top = work / "unpacked" / tarballs[0].name[: -len(".tar.gz")]
        commands = install_commands((top / "README").read_text())
        if not commands:
            return report([("the README gives install commands", False, "no indented block after \"To install\"")])
        results = []
        for number, (name, folders) in enumerate(ROOTS):
            root = work / f"root{number}"
            root.mkdir()
            results += run_in_root(name, commands, root, folders, top)
        results += example_runs(top, SYSTEM_PATH, "the unpacked tarball's")
        return report(results)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
