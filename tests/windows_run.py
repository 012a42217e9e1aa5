"""Runs flank.exe and pickone.exe in cmd.exe under Wine: one generated batch
file for the case table and redirected input, then PICKONE at the Wine
console, driven through tmux."""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import time

from batch import Batch
from cases import flank_cases, quote_argument, report
from homes import example_runs, fresh_folder, require, standard_batch
from panes import wait_for_echo, wait_for_file

TIMEOUT = 180
# How long PICKONE may take at the console once its keys are typed.
KEY_TIMEOUT = 30
# Now and then (a few starts in ten thousand, Wine 8.0) Wine's cmd does not
# find a program that is there when a batch file names it without its .exe,
# and says so: the program never ran, and its line is missing from the
# output. Named with its .exe it was found every time.
# The tests' own lines name cmd.exe, flank.exe and pickone.exe in full.
WINE_MISSED_PROGRAM = re.compile(rb"Can't recognize '(flank|pickone) [^\r\n]*' as an internal or "
                                 rb"external command, or batch script\.\r?\n")
# The example runs again when that alone went wrong, this often at most.
EXAMPLE_TRIES = 5


def wine_environment(build):
    return dict(os.environ, WINEPREFIX=str(build / "wineprefix"), WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8", LC_ALL="C.UTF-8")


def batch_runs(wine, build, folder, env):
    batch = standard_batch(folder, "windows", b"flank.exe", b"pickone.exe",
                           full_row_end=True)
    # Where Windows ends the program's name decides where the arguments start.
    (folder / "my tools").mkdir()
    shutil.copy(folder / "flank.exe", folder / "my tools" / "flank.exe")
    for name, line in [("quoted program name with a blank", b'"my tools\\flank.exe" 0 91 1 ab 5 93'),
                       ("tab after the program name", b"flank.exe\t0 91 1 ab 5 93")]:
        batch.run(f"FLANK {name}", line, 0, b"[ab  ]\r\n")
    run_batch(wine, folder, batch, "RUN.BAT", env)
    return batch.judge(folder)


def run_batch(wine, folder, batch, name, env):
    batch.write(folder / name, header=["@ECHO OFF"])
    try:
        subprocess.run([wine, "cmd", "/c", name], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        print(f"cmd.exe did not finish within {TIMEOUT} s")


def example_batch_runs(wine, folder, env):
    """box.cmd as a user runs it, with its error output kept: in its own
    folder, and from another one, where it must find the programs beside
    itself. A run that failed only because Wine's cmd missed a program makes
    all of them run again; any other fault, a lost write or a word from FLANK
    on the error output among them, is judged at once."""
    away = folder / "elsewhere"
    away.mkdir(exist_ok=True)
    for attempt in range(1, EXAMPLE_TRIES + 1):
        outcome, missed = [], []
        for where, tag, command in [(folder, f"X{attempt}", b"cmd.exe /c box.cmd"),
                                    (away, f"A{attempt}", b"cmd.exe /c ..\\box.cmd")]:
            batch = Batch(tag=tag)
            example_runs(batch, where, command, judge_status=True, errors=True,
                         where="" if where == folder else " from another folder")
            run_batch(wine, where, batch, f"{tag}.BAT", env)
            errors = batch.error_output(where)
            for name, ok, detail in batch.judge(where):
                outcome.append((name, ok, detail))
                if not ok and errors.get(name) and not WINE_MISSED_PROGRAM.sub(b"", errors[name]):
                    missed.append(name)
        if not missed or len(missed) < sum(not ok for _, ok, _ in outcome):
            return outcome
        print(f"Wine's cmd missed a program in {len(missed)} example runs: try {attempt} of {EXAMPLE_TRIES}")
    return outcome


def direct_runs(wine, folder, env):
    """flank.exe started by Wine itself, so that its command line holds what
    no batch file under Wine can: characters beyond the code page, and
    standard output that fails."""
    results = []
    # A fullwidth quote must not turn into a quote and change the split.
    run = subprocess.run([wine, "flank.exe", "0", "91", "1", "\uff02a b\uff02", "9", "93"], cwd=folder,
                         env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    expected = b"[?a b?   ]\r\n"
    results.append(("FLANK a character the code page lacks becomes ?", run.stdout == expected,
                    f"wrote {run.stdout!r}, expected {expected!r}"))

    line = ["3", "186", "8", "stringout", "78", "186"]
    with open("/dev/full", "wb") as full:
        run = subprocess.run([wine, "flank.exe", *line], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                             stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT)
    # One line: the system's words bring a line end of their own.
    said = (run.stderr.startswith(b"flank: write error: ") and run.stderr.endswith(b"\r\n")
            and run.stderr.count(b"\n") == 1)
    results.append(("FLANK to a full disk gives 1 and says why", run.returncode == 1 and said,
                    f"status {run.returncode}, wrote to stderr {run.stderr!r}"))
    read_end, write_end = os.pipe()
    os.close(read_end)
    run = subprocess.run([wine, "flank.exe", *line], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                         stdout=write_end, stderr=subprocess.PIPE, timeout=TIMEOUT)
    os.close(write_end)
    results.append(("FLANK to a closed pipe gives 1 quietly", run.returncode == 1 and not run.stderr,
                    f"status {run.returncode}, wrote to stderr {run.stderr!r}"))

    # Input that cannot be read is said, in one line, and ends with 255.
    run = subprocess.run([wine, "pickone.exe", "y"], cwd=folder, env=env, capture_output=True,
                         preexec_fn=lambda: os.close(0), timeout=TIMEOUT)
    said = (run.stderr.startswith(b"pickone: cannot read the keys: ") and run.stderr.endswith(b"\r\n")
            and run.stderr.count(b"\n") == 1)
    results.append(("PICKONE with no standard input gives 255 and says why", run.returncode == 255 and said,
                    f"status {run.returncode}, wrote to stderr {run.stderr!r}"))
    return results


class Pane:
    """A tmux pane of its own, whose terminal Wine's console draws on."""

    def __init__(self, folder, env, name):
        self.folder, self.env = folder, env
        self.tmux = ["tmux", "-L", f"{name}-{os.getpid()}"]

    def start(self, script, width=80):
        subprocess.run(self.tmux + ["new-session", "-d", "-x", str(width), "-y", "25", "-c",
                                    str(self.folder), script], env=self.env, check=True)

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], env=self.env, capture_output=True,
                              text=True).stdout.splitlines()

    def stop(self):
        subprocess.run(self.tmux + ["kill-server"], env=self.env, stderr=subprocess.DEVNULL)


# name, bytes in the key file, answers, status: input in UTF-8 as well.
UTF8_PICKONE_REDIRECTED = [
    ("UTF-8 file: \u00e9 gives its DOS code 130", b"x\xc3\xa9", "\u00e9\u00c9", 130),
    ("UTF-8 file: a lead byte at the end is its own code", b"\xc3", "\u251c", 195),
    ("UTF-8 file: \u0414 is not \u00f6", "\u0414\u00d6".encode(), "\u00e4\u00c4\u00f6\u00d6", 153),
    ("UTF-8 file: \u0434 has a status of its own", "\u042f\u0434".encode(), "\u0414\u0434\u041d\u043d", 180),
]


def code_page_console_runs(folder, env, code_page, tag, flank_runs, pickone_runs=()):
    """Runs in a console switched to a code page. Wine's cmd reads batch files
    in the OEM code page whatever chcp says, so characters beyond it reach the
    batch through environment variables.
    flank_runs: (name, arguments as bytes in UTF-8, status, expected output);
    pickone_runs: (name, bytes in the key file, answers, status)."""
    batch = Batch(tag=tag)
    variables = {}

    def variable_for(text):
        name = f"{tag}{len(variables) + 1}"
        variables[name] = text
        # Quoted, as a closing quote is what a stray backslash would escape.
        return f'"%{name}%"'.encode()

    for name, args, status, expected in flank_runs:
        words = [quote_argument(arg) if all(b < 0x80 for b in arg) else variable_for(arg.decode("utf-8"))
                 for arg in args]
        batch.run(f"FLANK {name}", b"flank.exe " + b" ".join(words), status, expected, expand=True)
    for number, (name, keys, answers, status) in enumerate(pickone_runs, 1):
        stdin = f"{tag}K{number}.TXT"
        (folder / stdin).write_bytes(keys)
        batch.run(f"PICKONE {name}", b"pickone.exe " + variable_for(answers), status, b"", stdin=stdin,
                  expand=True)
    end = folder / f"{tag}.END"
    batch.write(folder / f"{tag}.BAT", header=["@ECHO OFF", f"chcp {code_page} > nul"],
                footer=[f"ECHO done> {end.name}"])
    settings = " ".join(f"{name}={shlex.quote(value)}" for name, value in variables.items())
    pane = Pane(folder, env, f"flank-{tag}")
    try:
        pane.start(f"{settings} wine cmd /c {tag}.BAT; sleep {TIMEOUT}")
        if not wait_for_file(end, TIMEOUT):
            print(f"the code page {code_page} batch did not finish")
    finally:
        pane.stop()
    return batch.judge(folder)


def utf8_console_runs(folder, env):
    """The case table's UTF-8 cases, and PICKONE reading UTF-8 files, in a
    console in code page 65001."""
    runs = [(case.name, case.args, case.status, case.expected(b"\r\n", full_row_end=True))
            for case in flank_cases("windows") if case.utf8]
    return code_page_console_runs(folder, env, 65001, "U", runs, UTF8_PICKONE_REDIRECTED)


def double_byte_console_runs(folder, env):
    """In code page 932 the second byte of \u8868 is 5Ch, a backslash: it
    must not escape the closing quote and change how the line splits."""
    runs = [("a double-byte character ending in a backslash byte, quoted",
             [b"0", b"91", b"1", "\u8868".encode(), b"9", b"93"], 0, b"[\x95\x5c      ]\r\n")]
    return code_page_console_runs(folder, env, 932, "J", runs)


def caller_code_page_runs(folder, env):
    """box.cmd switches the console to code page 437 for its box and puts
    the caller's page back."""
    (folder / "PAGE.KEY").write_bytes(b"N")
    done = folder / "PAGE.TXT"
    pane = Pane(folder, env, "flank-page")
    try:
        pane.start("wine cmd /c 'chcp 850 > nul & cmd /c box.cmd < PAGE.KEY > PAGE.OUT & "
                   f"chcp > PAGE.PRT & ren PAGE.PRT {done.name}'; sleep {TIMEOUT}")
        finished = wait_for_file(done, TIMEOUT)
    finally:
        pane.stop()
    page = done.read_bytes() if finished else None
    return [("example batch file keeps the caller's code page", page == b"Active code page: 850\r\n",
             f"chcp after it said {page!r}")]


def full_row_runs(folder, env):
    """Two lines that fill column 79, one after the other, at the console:
    each on a row of its own, with no empty row between, at the DOS width and
    wider. (Wine's console holds the wrap back as a terminal does, so it
    cannot show whether a console that wraps at once gets no line end.)"""
    results = []
    for width in [80, 100]:
        pane = Pane(folder, env, f"flank-rows-{width}")
        done = folder / f"ROWS{width}.END"
        try:
            pane.start("wine cmd /c 'flank.exe 0 124 1 a 79 124 & flank.exe 0 124 1 b 79 124 & "
                       f"echo done> {done.name}'; sleep {TIMEOUT}", width)
            finished = wait_for_file(done, TIMEOUT)
            time.sleep(0.5)
            rows = [row.rstrip() for row in pane.screen()[:3]]
        finally:
            pane.stop()
        expected = ["|a" + " " * 77 + "|", "|b" + " " * 77 + "|", ""]
        results.append((f"FLANK full rows at a {width}-column console", finished and rows == expected,
                        f"screen {rows!r}"))
    return results


# name, what the pane runs, keys as tmux send-keys names, status
CONSOLE_CASES = [
    ("console: an ignored key, then an accepted one", "wine pickone.exe YyNn", ["x", "N"], ord("N")),
    ("console: Up through its scan code", "wine pickone.exe H", ["Up"], 72),
    # Wine's console knows "ESC [ letter" keys only, not "ESC [ n ~" or SS3 ones.
    ("console: Left through its scan code", "wine pickone.exe K", ["Left"], 75),
    # In code page 437 alpha is 224, the byte that also starts extended keys.
    ("console: alpha is 224", "wine pickone.exe \u03b1H", ["\u03b1"], 224),
    ("console: Up is 72 beside alpha in the list", "wine pickone.exe \u03b1H", ["Up"], 72),
    ("console: alpha with a key typed ahead is still 224", "wine pickone.exe \u03b1H", ["\u03b1H"], 224),
    ("console: Tab is 9, not Shift-Tab's scan code", "wine pickone.exe \"$(printf '\\t')\"", ["Tab"], 9),
    ("console: Alt-1 is 0 and 120", "wine pickone.exe x", ["M-1"], 120),
    # No Alt with cursor keys: Wine's terminal console does not mark them as
    # enhanced keys, and Alt with a keypad key composes a character instead.
    # Not the '?' that stands in for it.
    ("console: a character the code page lacks is no key", "wine pickone.exe '?Y'", ["\u20ac", "Y"], ord("Y")),
    ("console: UTF-8 \u00e9 gives its DOS code 130",
     "wine cmd /c 'chcp 65001 > nul & pickone.exe \u00e9\u00c9'", ["x", "\u00e9"], 130),
    # Whole characters: none answers for a listed one that shares a byte with it.
    ("console: UTF-8 \u20ac is not \u00e9",
     "wine cmd /c 'chcp 65001 > nul & pickone.exe \u00e9\u00c9'", ["\u20ac", "\u00c9"], 144),
    ("console: UTF-8 \u0414 is not \u00f6",
     "wine cmd /c 'chcp 65001 > nul & pickone.exe \u00e4\u00c4\u00f6\u00d6'", ["\u0414", "\u00d6"], 153),
] + [
    (f"console: UTF-8 {key} in \u0414\u0434\u041d\u043d gives {status}",
     "wine cmd /c 'chcp 65001 > nul & pickone.exe \u0414\u0434\u041d\u043d'", ["\u042f", key], status)
    for key, status in [("\u0414", 148), ("\u0434", 180), ("\u041d", 157), ("\u043d", 189)]
]


def console_runs(folder, env):
    """PICKONE at the Wine console, which reads the keys tmux types into its terminal."""
    results = []
    for number, (name, command, keys, expected) in enumerate(CONSOLE_CASES, 1):
        # A server of its own: one killed after a hang may still be going away.
        tmux = ["tmux", "-L", f"pickone-test-{os.getpid()}-{number}"]
        try:
            results.append((name, *console_run(folder, env, tmux, number, command, keys, expected)))
        finally:
            subprocess.run(tmux + ["kill-server"], env=env, stderr=subprocess.DEVNULL)
    return results


def console_run(folder, env, tmux, number, command, keys, expected):
    status_file = folder / f"console{number}.txt"
    script = (f"{command} > console{number}.out; "
              f"echo $? > {status_file.name}.part; mv {status_file.name}.part {status_file.name}")
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", str(folder), script],
                   env=env, check=True)
    # Wine's console switches echo off once it reads keys.
    if not wait_for_echo(tmux, False, TIMEOUT):
        return False, "the Wine console never took the terminal"
    for key in keys:
        # Unchecked: a PICKONE that ended too soon is judged by its status.
        subprocess.run(tmux + ["send-keys", key], env=env, stderr=subprocess.DEVNULL)
        time.sleep(0.3)
    if not wait_for_file(status_file, KEY_TIMEOUT):
        return False, "no status: PICKONE did not end"
    status = int(status_file.read_text().strip())
    return status == expected, f"status {status}, expected {expected}"


def main(build):
    wine = require("wine")
    require("tmux")
    build = pathlib.Path(build).resolve()
    folder = fresh_folder(build, "wintest", ["flank.exe", "pickone.exe"], "box.cmd")
    env = wine_environment(build)
    # The first start builds the prefix; let it settle before timing anything.
    subprocess.run([wine, "cmd", "/c", "exit"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    subprocess.run(["wineserver", "-w"], env=env, timeout=TIMEOUT)
    results = batch_runs(wine, build, folder, env)
    results += example_batch_runs(wine, folder, env)
    results += caller_code_page_runs(folder, env)
    results += direct_runs(wine, folder, env)
    results += utf8_console_runs(folder, env)
    results += double_byte_console_runs(folder, env)
    results += full_row_runs(folder, env)
    results += console_runs(folder, env)
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
