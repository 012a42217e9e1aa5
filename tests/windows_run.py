"""Runs flank.exe and pickone.exe in cmd.exe under Wine: one generated batch
file for the case table and redirected input, then PICKONE at the Wine
console, driven through tmux and through exact key records that the tests'
own tool (windows/put_keys.cpp) writes into the console input.

    windows_run.py [--groups | --group NAME] BUILD TOOLS

BUILD holds flank.exe, pickone.exe and the Wine prefix; TOOLS, the tests'
own Windows tools."""

import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import time
from typing import NamedTuple

from lib.batch import Batch
from lib.cases import EXAMPLES, flank_cases, quote_argument, report
from lib.groups import chosen
from lib.homes import example_runs, fresh_folder, recipe_runs, require, standard_batch
from lib.panes import wait_for_echo, wait_for_file
from lib.waits import wait_until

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
# Where Debian's wine keeps wineserver when it is not on PATH, as in newer
# releases.
WINESERVER_FOLDERS = ["/usr/lib/x86_64-linux-gnu/wine", "/usr/lib/wine"]


def find_wineserver():
    """wineserver from PATH, else from wine's own folders."""
    return (shutil.which("wineserver") or shutil.which("wineserver", path=os.pathsep.join(WINESERVER_FOLDERS))
            or require("wineserver"))


class Wine(NamedTuple):
    """What every group runs with: wine, its environment (the build's own
    prefix) and the folder of the tests' Windows tools."""
    program: str
    env: dict
    tools: pathlib.Path


def start_wine(wine):
    subprocess.run([wine.program, "cmd", "/c", "exit"], env=wine.env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)


def prefix_ready(wine, wineserver):
    """What each group starts with, alone or after another: the prefix
    built, and a Wine server running that holds none of the runs' pipes (a
    run whose output is read, had it started the server, would end only
    with the server, seconds after the run)."""
    stamp = pathlib.Path(wine.env["WINEPREFIX"], ".update-timestamp")
    built = stamp.read_bytes() if stamp.exists() else None
    start_wine(wine)
    if not stamp.exists() or stamp.read_bytes() != built:
        # That start built the prefix (or brought it up to this Wine): let
        # it settle, server and all, before timing anything.
        subprocess.run([wineserver, "-w"], env=wine.env, timeout=TIMEOUT)
        start_wine(wine)


def wine_environment(build):
    return dict(os.environ, WINEPREFIX=str(build / "wineprefix"), WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8", LC_ALL="C.UTF-8")


def batch_runs(wine, folder):
    batch = standard_batch(folder, "windows", b"flank.exe", b"pickone.exe")
    # Where Windows ends the program's name decides where the arguments start.
    (folder / "my tools").mkdir()
    shutil.copy(folder / "flank.exe", folder / "my tools" / "flank.exe")
    for name, line in [("quoted program name with a blank", b'"my tools\\flank.exe" 0 91 1 ab 5 93'),
                       ("tab after the program name", b"flank.exe\t0 91 1 ab 5 93")]:
        batch.run(f"FLANK {name}", line, 0, b"[ab  ]\r\n")
    run_batch(wine, folder, batch, "RUN.BAT")
    return batch.judge(folder)


def run_batch(wine, folder, batch, name):
    batch.write(folder / name, header=["@ECHO OFF"])
    try:
        subprocess.run([wine.program, "cmd", "/c", name], cwd=folder, env=wine.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        print(f"cmd.exe did not finish within {TIMEOUT} s")


def example_batch_runs(wine, folder):
    """The example .cmd files as a user runs them, with their error output
    kept: in their own folder, and from another one, where they must find
    the programs beside themselves. A run that failed only because Wine's
    cmd missed a program makes all of them run again; any other fault, a
    lost write or a word from FLANK on the error output among them, is
    judged at once."""
    away = folder / "elsewhere"
    away.mkdir(exist_ok=True)
    for attempt in range(1, EXAMPLE_TRIES + 1):
        outcome, missed = [], []
        for where, tag, prefix in [(folder, f"X{attempt}", ""), (away, f"A{attempt}", "..\\")]:
            batch = Batch(tag=tag)
            for example in EXAMPLES:
                script = example.files["windows"]
                example_runs(batch, where, example, script, f"cmd.exe /c {prefix}{script}".encode(),
                             judge_status=True, errors=True,
                             where="" if where == folder else " from another folder")
            run_batch(wine, where, batch, f"{tag}.BAT")
            errors = batch.error_output(where)
            for name, ok, detail in batch.judge(where):
                outcome.append((name, ok, detail))
                if not ok and errors.get(name) and not WINE_MISSED_PROGRAM.sub(b"", errors[name]):
                    missed.append(name)
        if not missed or len(missed) < sum(not ok for _, ok, _ in outcome):
            return outcome
        print(f"Wine's cmd missed a program in {len(missed)} example runs: try {attempt} of {EXAMPLE_TRIES}")
    return outcome


def recipe_batch_runs(wine, folder):
    """The Windows README's recipes in cmd.exe, each with its error output
    kept; run again, all of them, when Wine's cmd only missed a program."""
    for attempt in range(1, EXAMPLE_TRIES + 1):
        batch = Batch(tag=f"P{attempt}")
        judged = recipe_runs(batch, folder, "windows", b"cmd.exe /c ", errors=True)
        run_batch(wine, folder, batch, f"{batch.tag}.BAT")
        missed = [said for said in batch.error_output(folder).values()
                  if said and not WINE_MISSED_PROGRAM.sub(b"", said)]
        if not missed or attempt == EXAMPLE_TRIES:
            return batch.judge(folder) + judged()
        print(f"Wine's cmd missed a program in a recipe run: try {attempt} of {EXAMPLE_TRIES}")


def direct_runs(wine, folder):
    """flank.exe started by Wine itself, so that its command line holds what
    no batch file under Wine can: characters beyond the code page, and
    standard output that fails."""
    results = []
    shutil.copy(wine.tools / "pipe_run.exe", folder / "pipe_run.exe")
    # A fullwidth quote must not turn into a quote and change the split.
    run = subprocess.run([wine.program, "flank.exe", "0", "91", "1", "\uff02a b\uff02", "9", "93"], cwd=folder,
                         env=wine.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    expected = b"[?a b?   ]\r\n"
    results.append(("FLANK a character the code page lacks becomes ?", run.stdout == expected,
                    f"wrote {run.stdout!r}, expected {expected!r}"))

    line = ["3", "186", "8", "stringout", "78", "186"]
    with open("/dev/full", "wb") as full:
        run = subprocess.run([wine.program, "flank.exe", *line], cwd=folder, env=wine.env, stdin=subprocess.DEVNULL,
                             stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT)
    # One line: the system's words bring a line end of their own.
    said = (run.stderr.startswith(b"flank: write error: ") and run.stderr.endswith(b"\r\n")
            and run.stderr.count(b"\n") == 1)
    results.append(("FLANK to a full disk gives 1 and says why", run.returncode == 1 and said,
                    f"status {run.returncode}, wrote to stderr {run.stderr!r}"))
    read_end, write_end = os.pipe()
    os.close(read_end)
    run = subprocess.run([wine.program, "flank.exe", *line], cwd=folder, env=wine.env, stdin=subprocess.DEVNULL,
                         stdout=write_end, stderr=subprocess.PIPE, timeout=TIMEOUT)
    os.close(write_end)
    results.append(("FLANK to a closed pipe gives 1 quietly", run.returncode == 1 and not run.stderr,
                    f"status {run.returncode}, wrote to stderr {run.stderr!r}"))
    # A pipe of Windows' own whose reader is gone fails with another error
    # than the host's pipe above.
    for program, arguments, status in [("flank.exe", line, 1), ("pickone.exe", [], 255)]:
        run = subprocess.run([wine.program, "pipe_run.exe", "closed-output", program, *arguments], cwd=folder,
                             env=wine.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
        results.append((f"{program} to a closed Windows pipe gives {status} quietly",
                         run.returncode == status and not run.stderr,
                         f"status {run.returncode}, wrote to stderr {run.stderr!r}"))

    # A pipe whose writer is done has simply ended: no word of an error.
    for name, command in [("a host pipe", [wine.program, "pickone.exe", "z"]),
                          ("a pipe of cmd's", [wine.program, "cmd", "/c", "echo ab| pickone.exe z"]),
                          ("a Windows pipe", [wine.program, "pipe_run.exe", "input", "ab", "pickone.exe", "z"])]:
        run = subprocess.run(command, cwd=folder, env=wine.env, input=b"ab", capture_output=True, timeout=TIMEOUT)
        results.append((f"PICKONE from {name} that ends gives 255 quietly",
                        run.returncode == 255 and not run.stderr,
                        f"status {run.returncode}, wrote to stderr {run.stderr!r}"))

    # Input that cannot be read is said, in one line, and ends with 255.
    run = subprocess.run([wine.program, "pickone.exe", "y"], cwd=folder, env=wine.env, capture_output=True,
                         preexec_fn=lambda: os.close(0), timeout=TIMEOUT)
    said = (run.stderr.startswith(b"pickone: cannot read the keys: ") and run.stderr.endswith(b"\r\n")
            and run.stderr.count(b"\n") == 1)
    results.append(("PICKONE with no standard input gives 255 and says why", run.returncode == 255 and said,
                    f"status {run.returncode}, wrote to stderr {run.stderr!r}"))

    return results


# Code pages whose conversions Windows fails when given flags or a
# replacement character (error 1004, so the programs "cannot read the command
# line"), where Wine takes them; and some that take them, to keep the '?'
# for a character the code page lacks.
CODE_PAGES_WITHOUT_FLAGS = [42, *range(50220, 50230), 52936, 54936, *range(57002, 57012), 65000, 65001]
CODE_PAGES_WITH_FLAGS = [437, 850, 852, 866, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 20127, 28591]


def conversion_flag_runs(wine, folder):
    """The programs' own choice of conversion flags, code page by code page."""
    shutil.copy(wine.tools / "conversion_flags.exe", folder / "conversion_flags.exe")
    code_pages = CODE_PAGES_WITHOUT_FLAGS + CODE_PAGES_WITH_FLAGS
    run = subprocess.run([wine.program, "conversion_flags.exe", *map(str, code_pages)], cwd=folder, env=wine.env,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=TIMEOUT)
    chosen = dict(line.split() for line in run.stdout.splitlines() if len(line.split()) == 2)
    results = []
    for name, group, flags in [("code pages that refuse conversion flags get none", CODE_PAGES_WITHOUT_FLAGS, "0"),
                               ("the other code pages get conversion flags", CODE_PAGES_WITH_FLAGS, "1")]:
        wrong = [code_page for code_page in group if chosen.get(str(code_page)) != flags]
        results.append((name, not wrong, f"wrong for {wrong}"))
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

    def rows_become(self, expected, count):
        """The first count rows, trimmed, once they are the expected ones or
        the wait is over: Wine's console and tmux draw in their own time."""
        rows = []

        def shown():
            rows[:] = [row.rstrip() for row in self.screen()[:count]]
            return rows == expected
        wait_until(shown, KEY_TIMEOUT)
        return rows

    def stop(self):
        subprocess.run(self.tmux + ["kill-server"], env=self.env, stderr=subprocess.DEVNULL)


# name, bytes in the key file, answers, status: input in UTF-8 as well.
UTF8_PICKONE_REDIRECTED = [
    ("UTF-8 file: \u00e9 gives its DOS code 130", b"x\xc3\xa9", "\u00e9\u00c9", 130),
    ("UTF-8 file: a lead byte at the end is its own code", b"\xc3", "\u251c", 195),
    ("UTF-8 file: \u0414 is not \u00f6", "\u0414\u00d6".encode(), "\u00e4\u00c4\u00f6\u00d6", 153),
    ("UTF-8 file: \u0434 has a status of its own", "\u042f\u0434".encode(), "\u0414\u0434\u041d\u043d", 180),
    ("UTF-8 file: a byte read ahead after a lone lead byte goes back", b"\xc3y", "\u251c", 195, b"y"),
]


def code_page_console_runs(wine, folder, code_page, tag, flank_runs, pickone_runs=(), full_disk_runs=()):
    """Runs in a console switched to a code page. Wine's cmd reads batch files
    in the OEM code page whatever chcp says, so characters beyond it reach the
    batch through environment variables.
    flank_runs: (name, arguments as bytes in UTF-8, status, expected output);
    pickone_runs: (name, bytes in the key file, answers, status[, what the
    file must still hold after PICKONE]);
    full_disk_runs: (name, arguments), FLANK writing to a full disk, which
    must say so in one line however many pieces its output takes."""
    shutil.copy(wine.tools / "pipe_run.exe", folder / "pipe_run.exe")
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
    for number, (name, keys, answers, status, *rest) in enumerate(pickone_runs, 1):
        stdin = f"{tag}K{number}.TXT"
        (folder / stdin).write_bytes(keys)
        if rest:
            # What is left of the file after PICKONE, from the handle it read.
            batch.run(f"PICKONE {name}", f"pipe_run.exe rest {stdin} pickone.exe ".encode() + variable_for(answers),
                      status, rest[0], expand=True)
            continue
        batch.run(f"PICKONE {name}", b"pickone.exe " + variable_for(answers), status, b"", stdin=stdin,
                  expand=True)
    error_files = []
    for number, (name, args) in enumerate(full_disk_runs, 1):
        words = [quote_argument(arg) if all(b < 0x80 for b in arg) else variable_for(arg.decode("utf-8"))
                 for arg in args]
        error_files.append((name, folder / f"{tag}F{number}.TXT", folder / f"{tag}S{number}.TXT"))
        # Wine's Z: drive is the host's root; its cmd takes 2> only after the command.
        batch.command(b"flank.exe " + b" ".join(words)
                      + f" > Z:\\dev\\full 2> {error_files[-1][1].name}".encode())
        batch.command(f"> {error_files[-1][2].name} ECHO %ERRORLEVEL%")
    end = folder / f"{tag}.END"
    batch.write(folder / f"{tag}.BAT", header=["@ECHO OFF", f"chcp {code_page} > nul"],
                footer=[f"ECHO done> {end.name}"])
    settings = " ".join(f"{name}={shlex.quote(value)}" for name, value in variables.items())
    pane = Pane(folder, wine.env, f"flank-{tag}")
    try:
        pane.start(f"{settings} wine cmd /c {tag}.BAT; sleep {TIMEOUT}")
        if not wait_for_file(end, TIMEOUT):
            print(f"the code page {code_page} batch did not finish")
    finally:
        pane.stop()
    results = batch.judge(folder)
    for name, errors, status_file in error_files:
        said = errors.read_bytes() if errors.exists() else b""
        status = status_file.read_text().strip() if status_file.exists() else "none"
        results.append((f"FLANK {name}", status == "1" and said.startswith(b"flank: write error: ")
                        and said.count(b"\n") == 1, f"status {status}, wrote to stderr {said!r}"))
    return results


# FLANK's line in pieces longer than the output buffer.
UTF8_FULL_DISK = [("a long line to a full disk is one error line",
                   [b"0", b"91", b"1", "\u0301".encode() * 2048, b"2", b"93"])]


def utf8_console_runs(wine, folder):
    """The case table's UTF-8 cases, and PICKONE reading UTF-8 files, in a
    console in code page 65001."""
    runs = [(case.name, case.args, case.status, case.expected(b"\r\n"))
            for case in flank_cases("windows") if case.utf8]
    return code_page_console_runs(wine, folder, 65001, "U", runs, UTF8_PICKONE_REDIRECTED, UTF8_FULL_DISK)


def double_byte_console_runs(wine, folder):
    """In code page 932 the second byte of \u8868 is 5Ch, a backslash: it
    must not escape the closing quote and change how the line splits."""
    runs = [("a double-byte character ending in a backslash byte, quoted",
             [b"0", b"91", b"1", "\u8868".encode(), b"9", b"93"], 0, b"[\x95\x5c      ]\r\n")]
    return code_page_console_runs(wine, folder, 932, "J", runs)


# code page, tag, FLANK runs, PICKONE runs: codes as the code page's own
# bytes for their characters, or stand-ins; keys back as the same codes.
SINGLE_BYTE_CONSOLES = [
    (850, "W",
     [("code page 850: 155 as its \u00a2, 186 as its double bar", [b"0", b"155", b"1", b"", b"1", b"186"], 0,
       b"\xbd\xba\r\n"),
      ("code page 850: 201 and 205, and \u00e9 in the string as it stands",
       [b"0", b"201", b"1", "\u00e9".encode(), b"3", b"205"], 0, b"\xc9\x82 \xcd\r\n")],
     [("code page 850: a typed \u00a2 gives 155", b"x\xbd", "\u00a2", 155)]),
    (866, "R",
     [("code page 866: 130 as ?, 186 as its double bar", [b"0", b"130", b"1", b"", b"1", b"186"], 0,
       b"?\xba\r\n"),
      ("code page 866: 155 as ?, its own letters as they stand",
       [b"0", b"155", b"1", "\u043c\u0438\u0440".encode(), b"5", b"205"], 0, b"?\xac\xa8\xe0 \xcd\r\n")],
     [("code page 866: a typed \u2551 gives 186", b"\xba", "\u2551", 186)]),
]


def single_byte_console_runs(wine, folder):
    results = []
    for code_page, tag, flank_runs, pickone_runs in SINGLE_BYTE_CONSOLES:
        results += code_page_console_runs(wine, folder, code_page, tag, flank_runs, pickone_runs)
    return results


def caller_code_page_runs(wine, folder):
    """The example .cmd files switch the console to code page 437 for their
    box and put the caller's page back."""
    results = []
    for number, example in enumerate(EXAMPLES, 1):
        script = example.files["windows"]
        (folder / f"PAGE{number}.KEY").write_bytes(example.runs[0][1])
        done = folder / f"PAGE{number}.TXT"
        pane = Pane(folder, wine.env, f"flank-page{number}")
        try:
            pane.start(f"wine cmd /c 'chcp 850 > nul & cmd /c {script} < PAGE{number}.KEY > PAGE{number}.OUT & "
                       f"chcp > PAGE{number}.PRT & ren PAGE{number}.PRT {done.name}'; sleep {TIMEOUT}")
            finished = wait_for_file(done, TIMEOUT)
        finally:
            pane.stop()
        page = done.read_bytes() if finished else None
        results.append((f"{script} keeps the caller's code page", page == b"Active code page: 850\r\n",
                        f"chcp after it said {page!r}"))
    return results


def full_row_runs(wine, folder):
    """Two lines that fill column 79, one after the other, at the console:
    each on a row of its own, with no empty row between, at the DOS width and
    wider, as the terminal shows them. (Wine's console moves to the next row
    at once; full_row_screen_runs has one that holds the wrap back.)"""
    results = []
    for width in [80, 100]:
        pane = Pane(folder, wine.env, f"flank-rows-{width}")
        done = folder / f"ROWS{width}.END"
        try:
            pane.start("wine cmd /c 'flank.exe 0 124 1 a 79 124 & flank.exe 0 124 1 b 79 124 & "
                       f"echo done> {done.name}'; sleep {TIMEOUT}", width)
            finished = wait_for_file(done, TIMEOUT)
            expected = ["|a" + " " * 77 + "|", "|b" + " " * 77 + "|", ""]
            rows = pane.rows_become(expected, 3)
        finally:
            pane.stop()
        results.append((f"FLANK full rows at a {width}-column console", finished and rows == expected,
                        f"screen {rows!r}"))
    return results


TYPED_LETTERS = "abcdefghijklmnopqrstuvwx"
# A long typed session: letters, arrows (0 and H, P, K, M) and characters
# code page 437 lacks, each burst typed at once.
TYPED_ARROWS = ["Up", "Down", "Left", "Right"]
TYPED_SESSION = [TYPED_LETTERS * 20, *TYPED_ARROWS, "\u20ac\u4e2d" * 50, TYPED_LETTERS * 20]
TYPED_SESSION_KEYS = sum(1 if keys in TYPED_ARROWS else len(keys) for keys in TYPED_SESSION)
# Every printable code the session does not type, so that no byte that was
# not a key can answer unseen; no quote or backslash, which Wine's command
# line would escape.
TYPED_SESSION_LIST = "".join(c for c in map(chr, range(33, 127)) if c not in TYPED_LETTERS + "HPKM\"\\")

# name, columns, output mode, code page, the letter of each full row: mode
# 3 wraps at the last column at once, as the classic console does; 7, with
# virtual terminal processing, holds the wrap back as a terminal does, and
# the cursor stays on the full row. A row alone shows whether FLANK ended
# it: after it, the next row's first character would wrap there anyway.
# The rows' bars are code 186, which 65001 and 850 convert.
FULL_ROW_SCREENS = [
    ("an 80-column console that wraps at once", 80, 3, 437, "ab"),
    ("an 80-column console that holds the wrap back", 80, 7, 437, "ab"),
    ("an 80-column console that holds the wrap back, a row alone", 80, 7, 437, "a"),
    ("a 100-column console", 100, 3, 437, "ab"),
    ("an 80-column console in code page 65001 that wraps at once", 80, 3, 65001, "ab"),
    ("an 80-column console in code page 850 that wraps at once", 80, 3, 850, "ab"),
]


def full_row_screen_runs(wine, folder):
    """Full rows, in a screen buffer of their own that the tests' tool
    (windows/console_rows.cpp) sets up and reads back: whether the console
    moved to the next row by itself or not, the rows stand one under the
    other and the cursor at the start of the next."""
    shutil.copy(wine.tools / "console_rows.exe", folder / "console_rows.exe")
    done = folder / "SCREENS.END"
    script = ""
    for number, (_, width, mode, code_page, letters) in enumerate(FULL_ROW_SCREENS, 1):
        rows = " & ".join([f"chcp {code_page} > nul"] + [f"flank.exe 0 186 1 {letter} 79 186" for letter in letters])
        script += f"wine console_rows.exe {width} {mode:x} SCREEN{number}.TXT cmd /c '{rows}'; "
    pane = Pane(folder, wine.env, "flank-screens")
    try:
        pane.start(f"{script}echo done > {done.name}; sleep {TIMEOUT}")
        if not wait_for_file(done, TIMEOUT):
            print("the screen buffer runs did not finish")
    finally:
        pane.stop()
    results = []
    for number, (name, _, _, _, letters) in enumerate(FULL_ROW_SCREENS, 1):
        expected = [f"\u2551{letter}" + " " * 77 + "\u2551" for letter in letters] + ["", f"cursor 0 {len(letters)}"]
        path = folder / f"SCREEN{number}.TXT"
        shown = path.read_text(encoding="utf-8").splitlines() if path.exists() else None
        results.append((f"FLANK full rows in {name}", shown == expected, f"rows and cursor {shown!r}"))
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
    (f"console: {TYPED_SESSION_KEYS:,} keys the list lacks, then the answer", f"wine pickone.exe {shlex.quote(TYPED_SESSION_LIST)}", TYPED_SESSION + ["y"], ord("y")),
    # No Alt with cursor keys: Wine's terminal console does not mark them as
    # enhanced keys, and Alt with a keypad key composes a character instead.
    # Not the '?' that stands in for it.
    ("console: a character the code page lacks is no key", "wine pickone.exe '?Y'", ["\u20ac", "Y"], ord("Y")),
    ("console: UTF-8 \u00e9 gives its DOS code 130",
     "wine cmd /c 'chcp 65001 > nul & pickone.exe \u00e9\u00c9'", ["x", "\u00e9"], 130),
    # 0xBD in code page 850, \u255c in 437.
    ("console: code page 850 \u00a2 gives its DOS code 155",
     "wine cmd /c 'chcp 850 > nul & pickone.exe \u00a2'", ["x", "\u00a2"], 155),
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


# Control key state flags and virtual keys of the Windows console.
RIGHT_ALT, LEFT_ALT, RIGHT_CTRL, LEFT_CTRL, SHIFT, NUMLOCK, ENHANCED = 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100
VK_SHIFT, VK_CONTROL, VK_MENU, VK_PACKET = 0x10, 0x11, 0x12, 0xE7
# put_keys types an asterisk, the code of no key, after each case's records:
# this status means they gave no key.
NO_KEY = ord("*")

# name, virtual key, PC scan code, state of its own (the grey block is enhanced)
MODIFIERS = {
    "plain": [],
    "Shift": [(VK_SHIFT, 0x2A, SHIFT, 0)],
    "left Ctrl": [(VK_CONTROL, 0x1D, LEFT_CTRL, 0)],
    "right Ctrl": [(VK_CONTROL, 0x1D, RIGHT_CTRL, ENHANCED)],
    "left Alt": [(VK_MENU, 0x38, LEFT_ALT, 0)],
    "right Alt": [(VK_MENU, 0x38, RIGHT_ALT, ENHANCED)],
    # AltGr: the console sees Left Ctrl, then Right Alt.
    "AltGr": [(VK_CONTROL, 0x1D, LEFT_CTRL, 0), (VK_MENU, 0x38, RIGHT_ALT, ENHANCED)],
}


def record(down, virtual_key, scan, character, state):
    return f"k:{int(down)}:{virtual_key:x}:{scan:x}:{ord(character) if character else 0:x}:{state:x}"


def press(virtual_key, scan, character="", state=0, held="plain"):
    """A key pressed and let go as the console reports it, with the held
    modifiers pressed before it and let go after."""
    modifiers = MODIFIERS[held]
    records, flags = [], 0
    for modifier_key, modifier_scan, flag, own in modifiers:
        flags |= flag
        records.append(record(True, modifier_key, modifier_scan, "", flags | own | state & NUMLOCK))
    records += [record(True, virtual_key, scan, character, flags | state),
                record(False, virtual_key, scan, character, flags | state)]
    for modifier_key, modifier_scan, flag, own in reversed(modifiers):
        flags &= ~flag
        records.append(record(False, modifier_key, modifier_scan, "", flags | own | state & NUMLOCK))
    return records


def typed(text):
    """Characters typed one after another, each as a key of its own."""
    return [r for c in text for r in press(0, 0, c)]


CONTROL_C = press(0x43, 0x2E, "\x03", held="left Ctrl")


def alt_keypad(keys, character, numlock=True):
    """Alt held while digits are typed on the keypad; the character comes
    with Alt's release. keys: (virtual key, scan code) of each digit."""
    lock = NUMLOCK if numlock else 0
    records = [record(True, VK_MENU, 0x38, "", LEFT_ALT | lock)]
    for virtual_key, scan in keys:
        records += [record(True, virtual_key, scan, "", LEFT_ALT | lock),
                    record(False, virtual_key, scan, "", LEFT_ALT | lock)]
    return records + [record(False, VK_MENU, 0x38, character, lock)]


def surrogates(character):
    """A character beyond the BMP as the console gives it: one record per
    UTF-16 unit."""
    units = character.encode("utf-16-le")
    return [r for i in (0, 2) for r in press(VK_PACKET, 0, chr(int.from_bytes(units[i:i + 2], "little")))]


# virtual key, PC scan code, then the DOS codes plain, with Shift, Ctrl and
# Alt (man/pickone.1's table).
FUNCTION_KEYS = [(0x70 + n, 0x3B + n, 59 + n, 84 + n, 94 + n, 104 + n) for n in range(10)] + [
    (0x7A, 0x57, 133, 135, 137, 139), (0x7B, 0x58, 134, 136, 138, 140)]
CURSOR_KEYS = [  # name, virtual key, scan code, plain, Ctrl, Alt (Shift is plain)
    ("Up", 0x26, 0x48, 72, 141, 152), ("Down", 0x28, 0x50, 80, 145, 160),
    ("Left", 0x25, 0x4B, 75, 115, 155), ("Right", 0x27, 0x4D, 77, 116, 157),
    ("Home", 0x24, 0x47, 71, 119, 151), ("End", 0x23, 0x4F, 79, 117, 159),
    ("Page Up", 0x21, 0x49, 73, 132, 153), ("Page Down", 0x22, 0x51, 81, 118, 161),
    ("Insert", 0x2D, 0x52, 82, 146, 162), ("Delete", 0x2E, 0x53, 83, 147, 163),
]


def key_table_cases():
    """Every key of the function-key table with every modifier, in code page
    437 with every code listed, so the status is the key's code."""
    cases = []
    for number, (virtual_key, scan, plain, shift, ctrl, alt) in enumerate(FUNCTION_KEYS, 1):
        codes = {"plain": plain, "Shift": shift, "left Ctrl": ctrl, "right Ctrl": ctrl,
                 "left Alt": alt, "right Alt": alt}
        for held, code in codes.items():
            cases.append((f"{held} F{number}", 437, "*", press(virtual_key, scan, held=held), code))
    for name, virtual_key, scan, plain, ctrl, alt in CURSOR_KEYS:
        codes = {"plain": plain, "Shift": plain, "left Ctrl": ctrl, "right Ctrl": ctrl,
                 "left Alt": alt, "right Alt": alt}
        for held, code in codes.items():
            cases.append((f"{held} {name} (grey block)", 437, "*",
                          press(virtual_key, scan, state=ENHANCED, held=held), code))
            # On the keypad with Num Lock off Alt composes a character instead.
            keypad_code = NO_KEY if "Alt" in held else code
            cases.append((f"{held} {name} (keypad)", 437, "*", press(virtual_key, scan, held=held),
                          keypad_code))
    return cases


def character(c):
    return f"{ord(c):x}"


def every_code_but(text):
    """The list of every code but those of text's characters."""
    return every_code_except(text.encode("cp437"))


def every_code_except(codes):
    return "*-" + ",".join(f"{code:x}" for code in sorted(set(codes) - {0}))


# One of each kind of key a long session has, and the codes it gives in code
# page 437 (0 and the scan code for a key without a character): letters, the
# grey cursor block, function keys alone and with a modifier, Alt with a
# letter, a character of code page 437's upper half, and characters it lacks,
# which give nothing there and a character key at a UTF-8 console.
SESSION_KEYS = [(typed(letter), [ord(letter)]) for letter in "abcdefghijklmnopqrstuvwx"] + [
    (press(virtual_key, scan, state=ENHANCED), [0, plain]) for _, virtual_key, scan, plain, _, _ in CURSOR_KEYS
] + [
    (press(virtual_key, scan), [0, plain]) for virtual_key, scan, plain, _, _, _ in FUNCTION_KEYS
] + [
    (press(0x74, 0x3F, held="Shift"), [0, 88]),
    (press(0x27, 0x4D, state=ENHANCED, held="left Ctrl"), [0, 116]),
    (press(0x51, 0x10, "q", held="left Alt"), [0, 16]),
    (typed("\u00e9"), [130]),
    (typed("\u20ac"), []),
    (typed("\u4e2d"), []),
    (surrogates("\U0001F600"), []),
]
SESSION_LENGTH = 1000


def long_session():
    """SESSION_LENGTH keys, taking SESSION_KEYS in turn, then y; and the list
    of every code but those the keys give."""
    keys = [SESSION_KEYS[n % len(SESSION_KEYS)] for n in range(SESSION_LENGTH)]
    records = [r for key_records, _ in keys for r in key_records] + typed("y")
    return every_code_except(code for _, codes in keys for code in codes), records


# Key files that cases read as redirected input: name, bytes.
KEY_FILES = {
    "KQ1.TXT": b"a" * 8 + b"y",
    "KQ2.TXT": b"\xc3Y",
    "KQ3.TXT": "\u00e9".encode() * 9 + b"y",
    "KQ4.TXT": b"a" * 9 + b"y",
}


def redirected(name):
    return [f"<{name}"]


# name, code page (input/output where they differ), answer list ("*": every
# code; else UTF-16 units), records, status
KEY_RECORD_CASES = [
    ("Tab is 9", 437, "*", press(0x09, 0x0F, "\t"), 9),
    ("Shift-Tab is 0 15", 437, "*", press(0x09, 0x0F, "\t", held="Shift"), 15),
    ("Enter is 13", 437, "*", press(0x0D, 0x1C, "\r"), 13),
    ("Backspace is 8", 437, "*", press(0x08, 0x0E, "\b"), 8),
    ("Escape is 27", 437, "*", press(0x1B, 0x01, "\x1b"), 27),
    ("Ctrl-A is 1", 437, "*", press(0x41, 0x1E, "\x01", held="left Ctrl"), 1),
    ("Shift-A is A", 437, "*", press(0x41, 0x1E, "A", held="Shift"), 65),
    ("a focus event is no key", 437, "*", ["f"] + typed("Y"), 89),
    ("a key let go is no key", 437, "*", [record(False, 0x41, 0x1E, "a", 0)], NO_KEY),
    ("\u00e9 from the keyboard is 130", 437, "*", typed("\u00e9"), 130),
    ("alpha is 224", 437, "*", typed("\u03b1"), 224),
    # Codes the code page lacks give nothing, not '?' and not a look-alike.
    ("a character the code page lacks is no key", 437, "*", typed("\u20ac"), NO_KEY),
    ("\u00c0 is no key, not its look-alike A", 437, "*", typed("\u00c0"), NO_KEY),
    ("a character beyond the BMP is no key in code page 437", 437, "*", surrogates("\U0001F600"), NO_KEY),
    ("\u00e9 is no key in code page 932, not its look-alike e", 932, f"{character('e')},3f",
     typed("\u00e9"), NO_KEY),
    ("a double-byte character gives its lead byte first", 932, character("\u8868"), typed("\u8868"), 0x95),
    ("AltGr-Q is @ (German layout), not Alt-Q", 437, "*", press(0x51, 0x10, "@", held="AltGr"), 64),
    ("AltGr-7 is { (German layout), not Alt-7", 437, "*", press(0x37, 0x08, "{", held="AltGr"), 123),
    ("AltGr-2 is \u00b2 (German layout), 253", 437, "*", press(0x32, 0x03, "\u00b2", held="AltGr"), 253),
    ("AltGr-E is no key in code page 437 (\u20ac)", 437, "*", press(0x45, 0x12, "\u20ac", held="AltGr"),
     NO_KEY),
    ("Alt with keypad 1 3 0 is \u00e9, 130", 437, "*",
     alt_keypad([(0x61, 0x4F), (0x63, 0x51), (0x60, 0x52)], "\u00e9"), 130),
    ("Alt with keypad 1 3 0, Num Lock off, is \u00e9, 130", 437, "*",
     alt_keypad([(0x23, 0x4F), (0x22, 0x51), (0x2D, 0x52)], "\u00e9", numlock=False), 130),
    ("Alt let go alone is no key", 437, "*", alt_keypad([], ""), NO_KEY),
    # Virtual-terminal input left on: keys and a terminal's replies come as
    # the characters of their sequences, and are decoded as at a terminal.
    ("VT input: Up is 0 72", 437, "*", ["vt"] + typed("\x1b[A"), 72),
    ("VT input: Ctrl-F5 is 0 98", 437, "*", ["vt"] + typed("\x1b[15;5~"), 98),
    ("VT input: Backspace is 8", 437, "*", ["vt"] + typed("\x7f"), 8),
    ("VT input: a mode report gives no key", 437, "*", ["vt"] + typed("\x1b[?2026;2$y"), NO_KEY),
    ("VT input: a colour report gives no key", 437, "*", ["vt"] + typed("\x1b]11;rgb:0000/0000/0000\x1b\\"),
     NO_KEY),
    ("VT input: a version report gives no key", 437, "*", ["vt"] + typed("\x1bP>|XTerm(388)\x1b\\"), NO_KEY),
    ("VT input: a title with \u00e9 in it gives no key", 437, "*", ["vt"] + typed("\x1b]l\u00e9t\u00e9\x1b\\"),
     NO_KEY),
    ("VT input: a mouse report far right gives no key", 437, "*", ["vt"] + typed("\x1b[M \u00e9!"), NO_KEY),
    ("VT input: Alt before a sequence of no key goes with it", 437, "*", ["vt"] + typed("\x1b\x1b[E"), NO_KEY),
    # U+0107's low byte is BEL, which would end the string.
    ("VT input: a title with \u0107 in it gives no key", 437, "*", ["vt"] + typed("\x1b]l\u0107x\x1b\\"), NO_KEY),
    ("VT input: Escape, then \u00e9 at once, gives Escape first", 437, "*", ["vt"] + typed("\x1b\u00e9"), 27),
    # The asterisk comes at once after the keys: a second Escape keeps the first alone.
    ("VT input: two Escapes give the first once the wait runs out", 437, "*", ["vt"] + typed("\x1b\x1b"), 27),
    ("VT input: U+0080 is no key", 437, "*", ["vt"] + typed("\u0080"), NO_KEY),
    # Processed input off: the console leaves Ctrl-C to the program.
    ("Ctrl-C ends PICKONE as the system's break does", 437, "*", ["raw"] + CONTROL_C, 0xC000013A),
    # The queue of ready key bytes must start again once it is empty, and
    # hand out no byte that was not a key: every code but the keys is listed.
    ("nine keys, the answer last", 437, every_code_but("a"), typed("a" * 8 + "y"), ord("y")),
    ("ten keys, the answer last", 437, every_code_but("a"), typed("a" * 9 + "y"), ord("y")),
    ("four cursor keys, then the answer", 437, every_code_but("H"),
     [r for _ in range(4) for r in press(0x26, 0x48, state=ENHANCED)] + typed("y"), ord("y")),
    ("UTF-8: ten keys, the answer last", 65001, every_code_but("\u00e9"), typed("\u00e9" * 9 + "y"), ord("y")),
    # Far more keys than any queue holds: each must be read and let go.
    (f"{SESSION_LENGTH:,} keys of every kind the list lacks, then the answer", 437, *long_session(), ord("y")),
    (f"UTF-8: {SESSION_LENGTH:,} keys of every kind the list lacks, then the answer", 65001, *long_session(),
     ord("y")),
    ("file: nine bytes, the answer last", 437, every_code_but("a"), redirected("KQ1.TXT"), ord("y")),
    ("file: ten bytes, the answer last", 437, every_code_but("a"), redirected("KQ4.TXT"), ord("y")),
    ("UTF-8 file: ten keys, the answer last", 65001, every_code_but("\u00e9"), redirected("KQ3.TXT"),
     ord("y")),
    ("UTF-8 file: a stray lead byte comes as itself before the next key", 65001, "*", redirected("KQ2.TXT"),
     0xC3),
    ("UTF-8 file: the key after a stray lead byte is kept", 65001, every_code_but("\u251c"),
     redirected("KQ2.TXT"), ord("Y")),
    ("UTF-8: a letter is its own byte", 65001, "*", typed("Y"), 89),
    ("UTF-8: \u00e9 is its DOS code 130", 65001, "*", typed("\u00e9"), 130),
    ("UTF-8: \u00c9 is its DOS code 144", 65001, "*", typed("\u00c9"), 144),
    # Any other character is a key of its own, answered for only by itself
    # in the list, with the last byte of its UTF-8 form.
    ("UTF-8: \u20ac is no byte of the list", 65001, "*", typed("\u20ac"), NO_KEY),
    ("UTF-8: \u20ac answers for itself with 172", 65001, character("\u20ac"), typed("\u20ac"), 0xAC),
    ("UTF-8: AltGr-E (\u20ac) is \u20ac, not Alt-E", 65001, character("\u20ac"),
     press(0x45, 0x12, "\u20ac", held="AltGr"), 0xAC),
    ("UTF-8: a character beyond the BMP is no byte of the list", 65001, "*", surrogates("\U0001F600"), NO_KEY),
    ("UTF-8: a character beyond the BMP answers for itself with 128", 65001, "d83d,de00",
     surrogates("\U0001F600"), 0x80),
    # U+1F640 has U+1F600's last UTF-8 byte: the next status up is its.
    ("UTF-8: a character beyond the BMP is told from one of the same last byte", 65001,
     "d83d,de00,d83d,de40", surrogates("\U0001F640"), 0x81),
    ("UTF-8: a lone high surrogate before a key is dropped", 65001, "*",
     press(VK_PACKET, 0, "\ud83d") + typed("Y"), 89),
    # ...and forgotten: a lone low one later is no half of a character with it.
    ("UTF-8: a lone high surrogate, a key, then a lone low one are no character beyond the BMP", 65001,
     "d83d,de00", press(VK_PACKET, 0, "\ud83d") + typed("Y") + press(VK_PACKET, 0, "\ude00"), NO_KEY),
    ("UTF-8: Alt with keypad 1 3 0 is \u00e9, 130", 65001, "*",
     alt_keypad([(0x61, 0x4F), (0x63, 0x51), (0x60, 0x52)], "\u00e9"), 130),
    ("UTF-8: Alt-1 is 0 120", 65001, "*", press(0x31, 0x02, "1", held="left Alt"), 120),
    # Text follows the output code page, whatever the input's.
    ("UTF-8 output, code page 437 input: \u00e9 is 130", "437/65001", character("\u00e9"), typed("\u00e9"),
     130),
] + [
    (f"{held} {letter} is 0 {scan}", 437, "*", press(ord(letter), scan, letter.lower(), held=held), scan)
    for held in ["left Alt", "right Alt"] for letter, scan in [("Q", 16), ("P", 25), ("A", 30), ("L", 38),
                                                               ("Z", 44), ("M", 50)]
] + [
    (f"Alt-{digit} is 0 {code}", 437, "*", press(ord(digit), 0x02 + index, digit, held="left Alt"), code)
    for index, (digit, code) in enumerate(zip("1234567890", range(120, 130)))
]


def put_keys_run(wine, folder, tag, cases):
    """Runs the cases (code page, answers, records) through put_keys in one
    Wine start; put_keys' line for each, as far as it got."""
    shutil.copy(wine.tools / "put_keys.exe", folder / "put_keys.exe")
    (folder / f"{tag}CASES.TXT").write_text(
        "".join(f"{code_page} {answers} {' '.join(records)}\n" for code_page, answers, records in cases))
    done = folder / f"{tag}.END"
    pane = Pane(folder, wine.env, f"pickone-{tag.lower()}")
    try:
        pane.start(f"wine put_keys.exe {tag}CASES.TXT {tag}RESULTS.TXT; echo $? > {done.name}; sleep {TIMEOUT}")
        if not wait_for_file(done, TIMEOUT):
            print("put_keys did not finish")
    finally:
        pane.stop()
    results_file = folder / f"{tag}RESULTS.TXT"
    lines = results_file.read_text().splitlines() if results_file.exists() else []
    return lines + ["nothing (put_keys stopped)"] * (len(cases) - len(lines))


def key_record_runs(wine, folder):
    """PICKONE reading key records that put_keys writes into the Wine console,
    one run per case, all in one Wine start."""
    for name, data in KEY_FILES.items():
        (folder / name).write_bytes(data)
    cases = key_table_cases() + KEY_RECORD_CASES
    lines = put_keys_run(wine, folder, "KEY", [case[1:4] for case in cases])
    results = []
    for got, (name, _, _, _, status) in zip(lines, cases):
        shown = "no key" if got == str(NO_KEY) else got
        results.append((f"key records: {name}", got == str(status),
                        f"status {shown}, expected {'no key' if status == NO_KEY else status}"))
    return results


# name, keys, whether the batch file goes on after PICKONE. Processed input
# is off, so the console gives Ctrl-C to PICKONE as a key.
BATCH_BREAK_CASES = [
    ("a listed key lets the batch file go on", typed("y"), True),
    ("Ctrl-C at PICKONE ends the batch file", CONTROL_C, False),
    ("Ctrl-C after keys the list lacks ends the batch file", typed("ab") + CONTROL_C, False),
]
# Each case runs this often: cmd.exe hears the break on a thread of its own,
# and a PICKONE that ends before the break has gone round lets it go on now
# and then only.
BATCH_BREAK_RUNS = 10


def batch_break_runs(wine, folder):
    """A batch file running PICKONE, started by put_keys in the console that
    has the keys: on Ctrl-C PICKONE must break every process on the console,
    as the system would, so that cmd.exe ends the batch file and its next
    line never runs. And PICKONE started by put_keys itself, which hears the
    break slowly ("late"): PICKONE must end only once it has heard."""
    cases, runs = [], []
    for number, (_, records, _) in enumerate(BATCH_BREAK_CASES, 1):
        names = [f"BREAK{number}-{run}" for run in range(1, BATCH_BREAK_RUNS + 1)]
        for name in names:
            (folder / f"{name}.BAT").write_bytes(
                f"@ECHO OFF\r\n> {name}.RUN ECHO started\r\npickone.exe %1\r\n"
                f"> {name}.ON ECHO went on\r\n".encode())
            cases.append((437, character("y"), ["raw", f"@{name}.BAT"] + records))
        runs.append(names)
    cases += [(437, character("y"), ["raw", "late"] + CONTROL_C)] * BATCH_BREAK_RUNS
    lines = iter(put_keys_run(wine, folder, "BREAK", cases))
    results = []
    for (name, _, goes_on), names in zip(BATCH_BREAK_CASES, runs):
        hung = sum(next(lines) == "hung" for _ in names)
        started = sum((folder / f"{run}.RUN").exists() for run in names)
        went_on = sum((folder / f"{run}.ON").exists() for run in names)
        results.append((f"key records: {name}, {len(names)} times",
                        not hung and started == len(names) and went_on == (len(names) if goes_on else 0),
                        f"of {len(names)} runs cmd.exe hung in {hung}, the batch file started in {started} "
                        f"and went on after PICKONE in {went_on}"))
    late = [next(lines) for _ in range(BATCH_BREAK_RUNS)]
    results.append((f"key records: Ctrl-C ends PICKONE only once the program that started it has heard the "
                    f"break, {BATCH_BREAK_RUNS} times", late == [str(0xC000013A)] * BATCH_BREAK_RUNS,
                    f"of {BATCH_BREAK_RUNS} runs PICKONE ended before put_keys had heard the break in {late.count('early')}, "
                    f"with the break's status in {late.count(str(0xC000013A))}"))
    return results


def console_runs(wine, folder):
    """PICKONE at the Wine console, which reads the keys tmux types into its terminal."""
    results = []
    for number, (name, command, keys, expected) in enumerate(CONSOLE_CASES, 1):
        # A server of its own: one killed after a hang may still be going away.
        tmux = ["tmux", "-L", f"pickone-test-{os.getpid()}-{number}"]
        try:
            results.append((name, *console_run(folder, wine.env, tmux, number, command, keys, expected)))
        finally:
            subprocess.run(tmux + ["kill-server"], env=wine.env, stderr=subprocess.DEVNULL)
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


# Each gives its checks' results (tests/lib/groups.py), run in a folder of
# its own with the programs and the example scripts copied in.
GROUPS = [
    batch_runs, example_batch_runs, recipe_batch_runs, caller_code_page_runs, direct_runs, conversion_flag_runs,
    utf8_console_runs, double_byte_console_runs, single_byte_console_runs, full_row_runs, full_row_screen_runs,
    key_record_runs, batch_break_runs, console_runs,
]


def main(groups, build, tools):
    build = pathlib.Path(build).resolve()
    wine = Wine(require("wine"), wine_environment(build), pathlib.Path(tools))
    wineserver = find_wineserver()
    require("tmux")
    results = []
    for group in groups:
        folder = fresh_folder(build, f"wintest/{group.__name__}", ["flank.exe", "pickone.exe"],
                              [e.files["windows"] for e in EXAMPLES])
        prefix_ready(wine, wineserver)
        results += group(wine, folder)
    return report(results)


if __name__ == "__main__":
    groups, arguments = chosen(GROUPS, sys.argv[1:])
    sys.exit(main(groups, *arguments[:2]))
