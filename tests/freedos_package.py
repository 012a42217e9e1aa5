"""The FreeDOS package, FLANKPIK.ZIP, installed as FreeDOS's package tools
install it and used from there in DOSBox's shell.

Usage: freedos_package.py BUILD CPACK makes the packages of the DOS build
BUILD with CPACK, checks the package's layout and its APPINFO description,
unpacks it under C:\\FDOS, the DOS folder, and runs each of its examples
with only C:\\FDOS\\BIN on PATH, beside the same example run from the plain
zip unpacked into a folder of its own. freedos_package.py --layout BUILD
ZIP checks the layout of a package made already (packaging/check.sh)."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

from lib.batch import Batch
from lib.cases import BOX_RUNS, EXAMPLES, report
from lib.homes import DOSBOX_CONFIG, DOSBOX_TIMEOUT, require
from lib.packages import cpack_setting, make_packages

SOURCE = pathlib.Path(__file__).resolve().parent.parent
PACKAGE = "FLANKPIK"
PROGRAMS = ["FLANK.COM", "PICKONE.COM"]
# What the package's DOC folder holds besides the examples, and where from.
DOCUMENTS = {"README.TXT": "packaging/README-DOS.TXT", "LICENSE.TXT": "LICENSE"}
# The fields of an LSM description as FreeDOS's packages have them, in order;
# each must have a value.
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author", "Maintained-by",
              "Primary-site", "Original-site", "Platforms", "Copying-policy"]
# Up to 8 characters, a dot and up to 3 more, none of them lower-case.
DOS_NAME = re.compile(r"[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?")
# Where the package tools install, and where the plain zip is unpacked.
DOS_FOLDER = "FDOS"
PLAIN_FOLDER = "PLAIN"


def examples():
    return sorted(path.name for path in (SOURCE / "examples").glob("*.BAT"))


def crlf(path):
    return path.read_bytes().replace(b"\n", b"\r\n")


def description_checks(text, build):
    """The APPINFO description: Begin3, each field once with a value, End,
    CR LF line ends, and the version and date every package has."""
    name = f"{PACKAGE}.LSM"
    if b"\n" in text.replace(b"\r\n", b""):
        return [(f"{name} has CR LF line ends", False, "a line ends in LF alone")]
    lines = text.decode("cp437").split("\r\n")
    results = [(f"{name} opens with Begin3 and closes with End", lines[:1] == ["Begin3"] and lines[-2:] == ["End", ""],
                f"it opens with {lines[:1]} and closes with {lines[-2:]}")]
    fields = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:-2]]
    names = [field[0] for field in fields]
    results.append((f"{name} has the LSM fields in order", names == LSM_FIELDS,
                    f"it has {names}, expected {LSM_FIELDS}"))
    empty = [field[0] for field in fields if len(field) < 2 or not field[1]]
    results.append((f"{name} gives every field a value", not empty, f"empty: {empty}"))
    values = dict(field for field in fields if len(field) == 2)
    date = time.strftime("%Y-%m-%d", time.gmtime(int(cpack_setting(build, "CPACK_SOURCE_DATE_EPOCH"))))
    sites = [values.get(field, "") for field in ("Primary-site", "Original-site")]
    results.append((f"{name} names a place to fetch the package from", all(re.fullmatch(r"https?://\S+", site)
                                                                           for site in sites), f"it names {sites}"))
    for field, expected in [("Version", cpack_setting(build, "CPACK_PACKAGE_VERSION")), ("Entered-date", date)]:
        results.append((f"{name} {field} is the packages' own", values.get(field) == expected,
                        f"it is {values.get(field)!r}, expected {expected!r}"))
    return results


def layout_checks(package, build):
    """Upper-case 8.3 names; APPINFO, BIN and DOC\\FLANKPIK holding just what
    they should, as built."""
    build = pathlib.Path(build)
    with zipfile.ZipFile(package) as zip_file:
        entries = zip_file.namelist()
        files = {name: zip_file.read(name) for name in entries if not name.endswith("/")}
    bad_names = [name for name in entries if not all(DOS_NAME.fullmatch(part) for part in name.rstrip("/").split("/"))]
    results = [("every name in the package is upper-case 8.3", not bad_names, f"not so: {bad_names}")]
    expected = {f"APPINFO/{PACKAGE}.LSM": None}
    expected |= {f"BIN/{program}": (build / program).read_bytes() for program in PROGRAMS}
    expected |= {f"DOC/{PACKAGE}/{name}": crlf(SOURCE / source) for name, source in DOCUMENTS.items()}
    expected |= {f"DOC/{PACKAGE}/{name}": (SOURCE / "examples" / name).read_bytes() for name in examples()}
    missing = sorted(expected.keys() - files.keys())
    extra = sorted(files.keys() - expected.keys())
    results.append(("the package holds its description, programs, documents and examples, and nothing else",
                    not missing and not extra, f"missing {missing}, not expected {extra}"))
    differ = sorted(name for name, data in expected.items() if data is not None and files.get(name, data) != data)
    results.append(("the package's files are as built", not differ, f"these differ: {differ}"))
    return results + description_checks(files.get(f"APPINFO/{PACKAGE}.LSM", b""), build)


def example_runs(folder):
    """Each example, as the plain zip's user runs it (from its folder, the
    programs beside it) and as the package's user does (from anywhere,
    the programs on PATH), with each answer fed to its input. Returns the
    two batches and, per pair of runs, the name and their output files."""
    plain = Batch("P")
    installed = Batch("I")
    pairs = []
    known = {e.files["dos"]: e for e in EXAMPLES}
    for example in examples():
        # A known example's output is known; any other must match its plain run.
        shown = known.get(example)
        for number, (answer_name, keys, answer, _) in enumerate(shown.runs if shown else BOX_RUNS, 1):
            expected = shown.output(answer, b"\r\n") if shown else None
            stdin = f"{pathlib.Path(example).stem[:6]}{number}.KEY"
            # No keys at all: an empty file, whose input is at an end at once.
            (folder / PLAIN_FOLDER / stdin).write_bytes(keys or b"")
            (folder / stdin).write_bytes(keys or b"")
            name = f"{example} {answer_name}"
            plain.run(f"{name}, from the plain zip's folder", f"COMMAND /C {example}".encode(), None, expected,
                      stdin=stdin)
            installed.run(f"{name}, installed, from C:\\ with BIN on PATH",
                          f"COMMAND /C C:\\{DOS_FOLDER}\\DOC\\{PACKAGE}\\{example}".encode(), None, expected,
                          stdin=stdin)
            pairs.append((name, plain.checks[-1][2], installed.checks[-1][2]))
    return plain, installed, pairs


def same_output_checks(folder, pairs):
    results = []
    for name, plain_output, installed_output in pairs:
        plain = folder / PLAIN_FOLDER / plain_output
        installed = folder / installed_output
        got = [path.read_bytes() if path.exists() else None for path in (plain, installed)]
        results.append((f"{name}: installed, it writes what it writes from the plain zip",
                        got[0] is not None and got[0] == got[1], f"plain {got[0]!r}, installed {got[1]!r}"))
    return results


def install_and_run(build, cpack):
    dosbox = require("dosbox")
    build = pathlib.Path(build).resolve()
    with tempfile.TemporaryDirectory() as made:
        packages = make_packages(cpack, build, made)
        package = packages.get(f"{PACKAGE}.ZIP")
        plain_zip = next((path for name, path in packages.items() if name.endswith("-dos.zip")), None)
        if package is None or plain_zip is None:
            return report([("CPack makes the plain zip and the FreeDOS package", False, f"it made {sorted(packages)}")])
        results = layout_checks(package, build)
        folder = build / "freedostest"
        shutil.rmtree(folder, ignore_errors=True)
        # As the package tools install it: every folder of the zip under the DOS folder.
        with zipfile.ZipFile(package) as zip_file:
            zip_file.extractall(folder / DOS_FOLDER)
        with zipfile.ZipFile(plain_zip) as zip_file:
            zip_file.extractall(folder / PLAIN_FOLDER)
    plain, installed, pairs = example_runs(folder)
    # The plain zip's folder first, with none of the programs on PATH.
    lines = [b"@ECHO OFF", b"SET PATH=Z:\\", f"CD \\{PLAIN_FOLDER}".encode(), *plain.lines, b"CD \\",
             f"SET DOSDIR=C:\\{DOS_FOLDER}".encode(), f"SET PATH=C:\\{DOS_FOLDER}\\BIN;Z:\\".encode(),
             *installed.lines, b"EXIT"]
    (folder / "RUN.BAT").write_bytes(b"\r\n".join(lines) + b"\r\n")
    (folder / "dosbox.conf").write_text(DOSBOX_CONFIG)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(folder))
    try:
        subprocess.run([dosbox, "-conf", str(folder / "dosbox.conf"), "-c", f"mount c {folder}", "-c", "c:",
                        "-c", "RUN.BAT"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=DOSBOX_TIMEOUT)
    except subprocess.TimeoutExpired:
        print(f"DOSBox did not finish within {DOSBOX_TIMEOUT} s")
    results += plain.judge(folder / PLAIN_FOLDER) + installed.judge(folder) + same_output_checks(folder, pairs)
    return report(results)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--layout":
        sys.exit(report(layout_checks(sys.argv[3], sys.argv[2])))
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(install_and_run(sys.argv[1], sys.argv[2]))
