"""Runs FLANK.COM and PICKONE.COM in DOSBox's own shell: one start, one batch.

Besides the shared runs, the programs are started by the tests' own loader
(tests/dos/launch.S) as a harsher machine would start them, and PICKONE reads
keys put in the BIOS keyboard buffer (tests/dos/keys.S) and keys typed over
time (tests/dos/feed.S), with the screen saved afterwards (tests/dos/screen.S)
to show that nothing was echoed."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from lib.cases import EXAMPLES, flank_cases, report
from lib.homes import (DOSBOX_CONFIG, DOSBOX_TIMEOUT, example_runs, fresh_folder, recipe_runs, require,
                       standard_batch)

TOOLS = ["FEED.COM", "KEYS.COM", "LAUNCH.COM", "SCREEN.COM"]
PROGRAMS = {"FLANK": b"FLANK.COM", "PICKONE": b"PICKONE.COM"}

OLD_PROCESSOR = b"This program needs a 386 or later.\r\n"
NO_MEMORY = b"Not enough memory.\r\n"
UNFIT_STATUS = {"FLANK": 1, "PICKONE": 255}
# LAUNCH options that make the processor look older than a 386.
OLD_PROCESSORS = [("an 8086", "8"), ("a 286", "2")]

ANSWER_KEYS = "L.TXT"
SCREEN = "S.TXT"
# Two lines whose closing character fills column 79, to a file and to the console.
FULL_ROWS = [b"FLANK 0 124 1 a 79 124", b"FLANK 0 124 1 b 79 124"]
FULL_ROWS_FILE = "ROWS.TXT"
FULL_ROWS_SCREEN = "ROWS.SCR"
FULL_ROWS_SHOWN = ["|a" + " " * 77 + "|", "|b" + " " * 77 + "|", " " * 80]
# name, keys for KEYS (scan code and character code in hex), answers, status
CONSOLE_CASES = [
    ("an ignored key, then an answer", "2D78 314E", b"YyNn", ord("N")),
    ("Up as 0 and its scan code", "4800", b"H", 72),
]

# One of each kind of key a long session has, as the BIOS buffer holds it:
# scan code and character code. Letters, the cursor and editing keys and
# the function keys (0 and the scan code), with Shift, Ctrl and Alt,
# characters typed on the keypad with Alt, Enter, Escape, Tab and Backspace.
LETTER_SCAN_CODES = dict(zip("qwertyuiop", range(0x10, 0x1A))) | dict(zip("asdfghjkl", range(0x1E, 0x27))) | \
    dict(zip("zxcvbnm", range(0x2C, 0x33)))
SESSION_KEYS = [(LETTER_SCAN_CODES[letter], ord(letter)) for letter in "abcdefghijklmnopqrstuvwx"] + [
    (scan, 0) for scan in [0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53, *range(0x3B, 0x45)]
] + [(0x54, 0), (0x5E, 0), (0x68, 0), (0x10, 0), (0, 0x82), (0, 0xBA), (0x1C, 0x0D), (0x01, 0x1B), (0x0F, 0x09),
     (0x0E, 0x08)]
SESSION_LENGTH = 1000
SESSION_FILE = "SESSION.KEY"
# Bytes that no key of the session gives, and that pass the shell as they
# are; y answers, after the session.
SESSION_ANSWERS = bytes(code for code in range(33, 127)
                        if code not in {byte for key in SESSION_KEYS for byte in (key[1] or key[0],)}
                        and chr(code) not in "\"%<>|&^/?=,;")


def map_symbol(build, program, symbol):
    """A symbol's value from the program's linker map."""
    text = (build / f"{program}.map").read_text()
    return int(re.search(rf"^\s+0x([0-9a-f]+)\s+{symbol} = ", text, re.M).group(1), 16)


def launched_runs(batch, folder, build):
    """The programs as an older processor, a loader that leaves the flags and
    registers dirty, a failing DOS call or short memory would start them."""
    example = next(c for c in flank_cases("dos") if c.name == "usage example")
    # Enter before the answer: only a list that took in the tail's CR answers it.
    (folder / ANSWER_KEYS).write_bytes(b"x?\rN")
    # program: its tail, the input, the status and output of a good run
    good = {
        "FLANK": (example.command_tail(), None, example.status, example.expected(b"\r\n")),
        "PICKONE": (b"YyNn", ANSWER_KEYS, ord("N"), b""),
    }

    def launch(name, options, program, outcome=None):
        tail, stdin, status, expected = good[program]
        if outcome is not None:
            status, expected = outcome
        batch.run(f"{program} {name}", b"LAUNCH " + options.encode() + b" " + PROGRAMS[program] + b" " + tail,
                  status, expected, stdin=stdin)

    for program in PROGRAMS:
        launch("started by the launcher as DOS would", "-", program)
        launch("with the direction flag set and the upper halves of the registers dirty", "D", program)
        for processor, option in OLD_PROCESSORS:
            launch(f"on {processor}", option, program, (UNFIT_STATUS[program], OLD_PROCESSOR))
        # DOS puts SP 2 bytes below the top of a short block.
        floor = map_symbol(build, program, "stack_floor")
        launch("with its block one paragraph short", f"M{floor // 16:04X}", program,
               (UNFIT_STATUS[program], NO_MEMORY))
        launch("with just enough memory", f"M{(floor + 2 + 15) // 16:04X}", program)
    # An undefined DX that looks like NUL would end PICKONE before it reads a byte.
    launch("reading its input as a file when IOCTL 4400h fails", "F", "PICKONE")
    # PICKONE YyNn from a parent whose tail's count takes in the CR: Enter is not listed.
    launch("with the tail's count taking in its closing carriage return", "R", "PICKONE")

    # Output that DOS refuses or cuts short fails FLANK, whatever it wrote.
    # "[ ]" and CR LF are five bytes, as many as error 5 (access denied): only
    # the carry flag tells that write from a good one.
    for what, tail in [("the line", example.command_tail()), ("a five-byte line", b'0 91 1 "" 2 93'),
                       ("a message", b"0 91 2 abcdef 7 93"), ("the usage screen", b"/?")]:
        for how, option in [("refused", "W"), ("cut short by a full disk", "S")]:
            batch.run(f"FLANK with {what} {how}", b"LAUNCH " + option.encode() + b" FLANK.COM " + tail,
                      1, b"")
    batch.run("PICKONE's usage screen refused still gives 255", b"LAUNCH W PICKONE.COM", 255, b"")


def full_row_runs(batch):
    """Only the console moves to the next row by itself after column 79: a
    file gets each line end, and the console no empty row between."""
    batch.command(b"> " + FULL_ROWS_FILE.encode() + b" " + FULL_ROWS[0])
    batch.command(b">> " + FULL_ROWS_FILE.encode() + b" " + FULL_ROWS[1])
    batch.command("CLS")
    for line in FULL_ROWS:
        batch.command(line)
    batch.command(f"SCREEN {FULL_ROWS_SCREEN}")


def full_row_checks(folder):
    results = []
    path = folder / FULL_ROWS_FILE
    got = path.read_bytes() if path.exists() else None
    expected = "".join(row + "\r\n" for row in FULL_ROWS_SHOWN[:2]).encode()
    results.append(("FLANK two full rows to a file are two lines", got == expected,
                    f"wrote {got!r}, expected {expected!r}"))
    path = folder / FULL_ROWS_SCREEN
    shown = path.read_bytes()[::2].decode("cp437") if path.exists() else ""
    rows = [shown[i:i + 80] for i in range(0, 240, 80)]
    results.append(("FLANK two full rows at the console on consecutive rows", rows == FULL_ROWS_SHOWN,
                    f"the screen shows {rows!r}"))
    return results


# IOCTL 4400h gives a file's drive number in the low bits, where a device
# has its kind: a file on E: has the null device's bit, one on D: the console's.
OTHER_DRIVES = ["E", "D"]


def other_drive_runs(batch, folder):
    """PICKONE reading a key file on another drive: a file all the same."""
    for drive in OTHER_DRIVES:
        (folder / drive).mkdir()
        (folder / drive / "K.TXT").write_bytes(b"xy")
        batch.run(f"PICKONE reading a file on drive {drive}:", b"PICKONE y", ord("y"), b"",
                  stdin=f"{drive}:\\K.TXT")


def console_runs(batch, folder):
    """PICKONE at the console, with its keys waiting in the BIOS buffer, and
    with many more keys than it holds typed over time; the screen, cleared
    first, is saved to show that nothing was echoed."""
    batch.command("CLS")
    for name, keys, answers, status in CONSOLE_CASES:
        batch.command(f"KEYS {keys}")
        batch.run(f"PICKONE at the console, {name}", b"PICKONE " + answers, status, capture=False)
    keys = [SESSION_KEYS[n % len(SESSION_KEYS)] for n in range(SESSION_LENGTH)] + [(0x15, ord("y"))]
    (folder / SESSION_FILE).write_bytes(b"".join(bytes([character, scan]) for scan, character in keys))
    batch.run(f"PICKONE at the console, {SESSION_LENGTH:,} keys it does not list, typed over time, then an answer",
              f"FEED {SESSION_FILE} PICKONE.COM ".encode() + SESSION_ANSWERS, ord("y"), capture=False)
    batch.command(f"SCREEN {SCREEN}")


def screen_check(folder):
    path = folder / SCREEN
    if not path.exists():
        return ("PICKONE at the console leaves the screen blank", False, "the screen was never saved")
    shown = path.read_bytes()[::2].decode("cp437")
    ok = not shown.strip(" ")
    return ("PICKONE at the console leaves the screen blank", ok, "" if ok else f"the screen shows {shown.strip()!r}")


def main(build, tools):
    dosbox = require("dosbox")
    build = pathlib.Path(build).resolve()
    folder = fresh_folder(build, "dostest", ["FLANK.COM", "PICKONE.COM"], [e.files["dos"] for e in EXAMPLES])
    for tool in TOOLS:
        shutil.copy(pathlib.Path(tools) / tool, folder / tool)
    batch = standard_batch(folder, "dos", PROGRAMS["FLANK"], PROGRAMS["PICKONE"])
    # COMMAND /C, as DOS takes no redirection for a batch file itself.
    for example in EXAMPLES:
        script = example.files["dos"]
        example_runs(batch, folder, example, script, b"COMMAND /C " + script.encode(), judge_status=False)
    recipes_judged = recipe_runs(batch, folder, "dos", b"COMMAND /C ")
    launched_runs(batch, folder, build)
    full_row_runs(batch)
    # Last: a PICKONE that misses its keys waits for ever.
    other_drive_runs(batch, folder)
    console_runs(batch, folder)
    batch.write(folder / "RUN.BAT", header=["@ECHO OFF"], footer=["EXIT"])
    (folder / "dosbox.conf").write_text(DOSBOX_CONFIG)

    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(folder))
    command = [dosbox, "-conf", str(folder / "dosbox.conf"),
               "-c", f"mount c {folder}"]
    for drive in OTHER_DRIVES:
        command += ["-c", f"mount {drive.lower()} {folder / drive}"]
    command += ["-c", "c:", "-c", "RUN.BAT"]
    try:
        subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=DOSBOX_TIMEOUT)
    except subprocess.TimeoutExpired:
        print(f"DOSBox did not finish within {DOSBOX_TIMEOUT} s")
    return report(batch.judge(folder) + recipes_judged() + full_row_checks(folder) + [screen_check(folder)])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
