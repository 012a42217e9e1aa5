"""Runs the FLANK case table against the built POSIX program, and the tables
of codes and locales that only a POSIX C library has.

    posix_flank.py [--groups | --group NAME] FLANK"""

import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import unicodedata

from lib.cases import flank_cases, report, skipped
from lib.groups import chosen
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
from single_byte_sets import SETS as SINGLE_BYTE_SETS  # noqa: E402  the program's own tables
from lib.locales import C_LIBRARY, charset_of, make_locales, missing_utf8_environment, no_locale_environment, require_missing


BYTES = {"LC_ALL": "C"}
UTF8 = {"LC_ALL": "C.UTF-8"}
# A code's stand-in where the set lacks its character.
STAND_INS = {179: "|", 186: "|", 196: "-", 205: "="}
C1_CONTROLS = range(0x80, 0xA0)


def described(settings):
    return " ".join(f"{k}={v}" for k, v in settings.items() if k in ("LC_ALL", "LANG"))


def run_case(program, case, settings):
    env = dict(settings) if "LANG" in settings else dict(os.environ, **settings)
    run = subprocess.run([program, *case.args], stdin=subprocess.DEVNULL, env=env,
                         capture_output=True, timeout=10)
    expected = case.expected()
    problems = []
    if case.charset == "iso-8859-1" and any(b in C1_CONTROLS for b in run.stdout):
        problems.append("wrote a C1 control byte")
    if run.stdout != expected:
        problems.append(f"wrote {run.stdout[:200]!r}, expected {expected[:200]!r}")
    if run.returncode != case.status:
        problems.append(f"status {run.returncode}, expected {case.status}")
    if run.stderr:
        problems.append(f"wrote to stderr {run.stderr[:200]!r}")
    return (f"{case.name} ({described(settings)})", not problems, "; ".join(problems))


def single_byte_locales(program, group, results):
    """The test locales ({charset: settings}), made for the group in a folder
    of its own, and why there are none where there are none (which fails
    in CI where they cannot be made)."""
    single_byte, reason = make_locales(pathlib.Path(program).resolve().parent / "flank-locales" / group)
    if single_byte is None:
        if os.environ.get("CI") == "true":
            results.append(("single-byte locales", False, reason))
        else:
            print(f"skipped: the single-byte locale cases, as {reason}")
        return {}, reason
    return single_byte, f"the locales made here are not for this build's C library ({C_LIBRARY})"


def case_table(program):
    """Each case of the table in its character set, and the plain ASCII
    ones in every set."""
    results = []
    single_byte, _ = single_byte_locales(program, "case_table", results)
    missing_utf8 = missing_utf8_environment()
    if not require_missing(missing_utf8):
        results.append(("a UTF-8 locale that is not installed", False, "it is installed here"))
    for case in flank_cases("posix"):
        if case.utf8:
            results.append(run_case(program, case, UTF8))
            results.append(run_case(program, case, missing_utf8))
        elif case.charset is not None:
            for label, settings in single_byte.items():
                if charset_of(label) == case.charset:
                    results.append(run_case(program, case, settings))
        else:
            results.append(run_case(program, case, BYTES))
            # Plain ASCII must come out the same in every set.
            if case.is_ascii():
                for settings in [UTF8, *single_byte.values()]:
                    results.append(run_case(program, case, settings))
    return results


def readme_try(program):
    """The README's first try, run with no locale set as on a fresh system,
    shows the line the README says it shows."""
    readme = (pathlib.Path(__file__).resolve().parent.parent / "README.md").read_text(encoding="utf-8")
    blocks = readme.split("```")
    command = next(b for b in blocks if "build/default/flank" in b).split("build/default/flank", 1)[1].split()
    shown = next(b for b in blocks if "stringout" in b and "\u2551" in b).strip("\n") + "\n"
    run = subprocess.run([program, *command], stdin=subprocess.DEVNULL, env=no_locale_environment(),
                         capture_output=True, timeout=10)
    return [("the README's try with no locale set", run.stdout == shown.encode(),
             f"wrote {run.stdout!r}, the README shows {shown.encode()!r}")]


# Locale variables naming locales that are not installed (C and C.UTF-8
# are, where said), and the two side bars of code 186 they give.
UTF8_BARS = "\u2551\u2551\n".encode()
BYTE_BARS = b"\xba\xba\n"
# Code 186's stand-in, where the set lacks its character (ISO-8859-15 does).
STAND_IN_BARS = b"||\n"
LATIN_BARS = STAND_IN_BARS
LOCALE_NAMES = [
    ({"LC_ALL": "C", "LC_CTYPE": "C.UTF-8"}, BYTE_BARS),  # the manuals' example: LC_ALL comes first
    ({"LC_ALL": "C", "LC_CTYPE": "xx_XX.UTF-8"}, BYTE_BARS),
    ({"LC_CTYPE": "xx_XX.utf8", "LANG": "C"}, UTF8_BARS),
    ({"LC_ALL": "xx_XX.Utf-8@euro", "LC_CTYPE": "C"}, UTF8_BARS),
    ({"LC_ALL": "", "LC_CTYPE": "xx_XX.UTF8"}, UTF8_BARS),
    ({"LC_CTYPE": "C", "LANG": "xx_XX.UTF-8"}, BYTE_BARS),  # C is installed: no guessing
    # A single-byte set the name says, in every spelling glibc takes.
    ({"LANG": "xx_XX.ISO-8859-15"}, LATIN_BARS),
    ({"LANG": "xx_XX.iso885915@euro"}, LATIN_BARS),
    ({"LANG": "xx_XX.ISO_8859-15"}, LATIN_BARS),
    ({"LANG": "xx_XX.885915"}, LATIN_BARS),
    ({"LANG": "xx_XX.KOI8-R"}, b"\xa1\xa1\n"),
    ({}, UTF8_BARS),  # none at all: cron, env -i, a container
    ({"LC_ALL": "", "LC_CTYPE": "", "LANG": ""}, UTF8_BARS),
    ({"LANG": "C"}, BYTE_BARS),
    ({"LC_CTYPE": "POSIX"}, BYTE_BARS),
]
# A name that says no set: the C library decides, and glibc, lacking the
# locale, gives C; musl takes every name as UTF-8.
C_LIBRARY_NAMES = [{"LANG": "xx_XX"}]
# A set the name says that neither the program nor the C library knows:
# ASCII alone is sure, and codes go out as stand-ins, never raw bytes.
UNKNOWN_SET_NAMES = [{"LANG": "xx_XX.UTF-16"}, {"LANG": "xx_XX.CP1250"}, {"LC_ALL": "xx_XX.ARMSCII-8"},
                     {"LANG": "xx_XX.EUC-JP"}]


def locale_names(program):
    results = []
    library_bars = UTF8_BARS if C_LIBRARY == "musl" else BYTE_BARS
    cases = (LOCALE_NAMES + [(names, library_bars) for names in C_LIBRARY_NAMES]
             + [(names, STAND_IN_BARS) for names in UNKNOWN_SET_NAMES])
    for variables, expected in cases:
        env = no_locale_environment(**variables)
        run = subprocess.run([program, "0", "186", "1", "", "1", "186"], stdin=subprocess.DEVNULL, env=env,
                             capture_output=True, timeout=10)
        results.append((f"locale variables {variables}", run.stdout == expected,
                        f"wrote {run.stdout!r}, expected {expected!r}"))
    return results


def multibyte_set(program):
    """A set of more than one byte a character that is not UTF-8 takes bytes
    as they stand: its characters are never stray bytes, the codes raw."""
    results = []
    single_byte, why = single_byte_locales(program, "multibyte_set", results)
    if "euc-jp" not in single_byte:
        return results or [skipped("EUC-JP: bytes as they stand", why)]
    settings = single_byte["euc-jp"]
    text = "\u3042".encode("euc-jp")
    run = subprocess.run([program, "0", "186", "1", text, "4", "130"], stdin=subprocess.DEVNULL,
                         env=dict(os.environ, **settings), capture_output=True, timeout=10)
    expected = b"\xba" + text + b" \x82\n"
    return results + [("EUC-JP: bytes as they stand", run.stdout == expected,
                       f"wrote {run.stdout!r}, expected {expected!r}")]


def shown_in(charset, code):
    """What a code looks like in a single-byte set: its character, or the stand-in."""
    try:
        return dos_character(code).encode(charset)
    except UnicodeEncodeError:
        return STAND_INS.get(code, "+" if 179 <= code <= 218 else "?").encode()


def single_byte_tables(program):
    """single_byte_table in each single-byte set of the tests' locales."""
    results = []
    single_byte, why = single_byte_locales(program, "single_byte_tables", results)
    if not single_byte:
        return results or [skipped("the single-byte tables", why)]
    single_byte.pop("euc-jp", None)
    for label, settings in single_byte.items():
        results += single_byte_table(program, charset_of(label), settings, label)
    return results


def own_sets(program):
    """single_byte_table in every single-byte set the program knows by its
    name, none of them installed."""
    results = []
    for name, codec in SINGLE_BYTE_SETS:
        settings = {"LOCPATH": "/nonexistent", "LC_ALL": f"xx_XX.{name}"}
        results += single_byte_table(program, codec, settings, f"{name}, not installed")
    return results


def single_byte_table(program, charset, settings, label):
    """Every code from 127 up, as the opening character and as a byte of the
    string, comes out in a single-byte set as Python's tables have it: the
    set's own characters pass, its controls and the bytes it leaves out are
    stray bytes shown as codes."""
    env = dict(os.environ, **settings)
    problems = []
    for code in range(127, 255):
        byte = bytes([code])
        # A byte the set leaves out shows as its code, as a control does.
        character = byte.decode(charset, "replace")
        is_control = character == "\ufffd" or unicodedata.category(character) == "Cc"
        text_shown = shown_in(charset, code) if is_control else byte
        run = subprocess.run([program, "0", str(code), "1", byte, "2", "124"], stdin=subprocess.DEVNULL,
                             env=env, capture_output=True, timeout=10)
        # A mark takes no column, nor a format character but the soft hyphen:
        # a blank fills it.
        no_column = unicodedata.category(character) in ("Mn", "Me", "Cf") and character != "\u00ad"
        blank = b" " if not is_control and no_column else b""
        expected = shown_in(charset, code) + text_shown + blank + b"|\n"
        if run.stdout != expected:
            problems.append(f"{code}: wrote {run.stdout!r}, expected {expected!r}")
    return [(f"{label}: every code from 127 up, as a code and in the string", not problems,
             "; ".join(problems[:5]))]


# What the DOS console shows for the control codes 1 to 31, which Python's
# code page 437 table leaves as controls.
CONTROL_PICTURES = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
                    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


def dos_character(code):
    """What the DOS console shows for a code."""
    if code < 32:
        return CONTROL_PICTURES[code - 1]
    return "\u2302" if code == 127 else bytes([code]).decode("cp437")


def code_page_437_table(program):
    """Every control code and every byte from 128 up, each between ASCII
    ones, comes out at a UTF-8 console as the DOS console shows it."""
    results = []
    env = dict(os.environ, **UTF8)
    groups = [("control codes 1 to 31 and 127", [*range(1, 32), 127])]
    groups += [(f"codes {first} to {first + 31}", range(first, first + 32)) for first in range(128, 256, 32)]
    for name, codes in groups:
        text = b"".join(bytes([code]) + b"." for code in codes)
        run = subprocess.run([program, "0", "91", "1", text, "65", "93"], stdin=subprocess.DEVNULL,
                             env=env, capture_output=True, timeout=10)
        expected = ("[" + "".join(dos_character(code) + "." for code in codes) + "]\n").encode()
        results.append((f"code page 437 {name} at a UTF-8 console",
                        run.stdout == expected, f"wrote {run.stdout!r}, expected {expected!r}"))
    return results


# What FLANK writes, each of which must reach its reader or fail the call.
OUTPUTS = [
    ("the line", ["3", "186", "8", "stringout", "78", "186"]),
    ("a message", ["0", "91", "2", "abcdef", "7", "93"]),
    ("the usage screen", ["/?"]),
]


def no_file_growth():
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))


# Files that take no more: where, the file, what FLANK is started with,
# the cause it must name. At the size limit (ulimit -f) SIGXFSZ would kill
# it unless it takes that as the write error it is.
REFUSING_FILES = [
    ("to a full disk", lambda: open("/dev/full", "wb"), None, "No space left on device"),
    ("past the file size limit", tempfile.TemporaryFile, no_file_growth, "File too large"),
]


def lost_output(program):
    """A write that fails gives status 1; a file that takes no more says
    why, a reader that went away needs no word."""
    results = []
    env = dict(os.environ, LC_ALL="C")
    for what, args in OUTPUTS:
        for where, open_file, start, cause in REFUSING_FILES:
            with open_file() as file:
                run = subprocess.run([program, *args], stdout=file, stderr=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, env=env, timeout=10, preexec_fn=start)
            expected = f"flank: write error: {cause}\n".encode()
            problems = [] if run.returncode == 1 else [f"status {run.returncode}, expected 1"]
            if run.stderr != expected:
                problems.append(f"wrote to stderr {run.stderr!r}, expected {expected!r}")
            results.append((f"{what} {where} gives 1 and says why", not problems, "; ".join(problems)))

        read_end, write_end = os.pipe()
        os.close(read_end)
        run = subprocess.run([program, *args], stdout=write_end, stderr=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, env=env, timeout=10)
        os.close(write_end)
        problems = [] if run.returncode == 1 else [f"status {run.returncode}, expected 1"]
        if run.stderr:
            problems.append(f"wrote to stderr {run.stderr!r}")
        results.append((f"{what} to a closed pipe gives 1 quietly", not problems, "; ".join(problems)))
    return results


# Each gives its checks' results (tests/lib/groups.py).
GROUPS = [case_table, code_page_437_table, locale_names, multibyte_set, single_byte_tables, own_sets, lost_output,
          readme_try]


def main(groups, program):
    results = []
    for group in groups:
        results += group(program)
    return report(results)


if __name__ == "__main__":
    groups, arguments = chosen(GROUPS, sys.argv[1:])
    sys.exit(main(groups, *arguments[:1]))
