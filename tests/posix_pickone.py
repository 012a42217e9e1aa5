"""PICKONE end to end: at a real pseudo-terminal, and with redirected input.

    posix_pickone.py [--groups | --group NAME] PICKONE [FIRST_REALTIME ABORT]

FIRST_REALTIME and ABORT: the signals to send for the program's first
real-time signal and its SIGABRT, where an emulator moves them."""

import fcntl
import json
import os
import pathlib
import random
import resource
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
from concurrent.futures import ThreadPoolExecutor

from lib import terminfo_keys
from lib.cases import PICKONE_REDIRECTED, report, skipped, usage
from lib.groups import chosen
from lib.job_control import SCENARIOS as JOB_CONTROL_SCENARIOS
from lib.locales import make_locales, missing_utf8_environment, no_locale_environment
from lib.panes import (bytes_read, echo_on, has_read, process_state, state_becomes, status_or_hung, wait_for_echo,
                       wait_for_file, waiting_call, waits_for_ever)
from lib.waits import growing_pause, wait_until

PROGRAM = None
# The first real-time signal of the C library PICKONE was built with, and
# SIGABRT, as sent from here: an emulator may number them its own way.
FIRST_REALTIME = signal.SIGRTMIN
ABORT = signal.SIGABRT
# Only a limit for what hangs: a loaded machine may be slow.
TIMEOUT = 30
# How long a PICKONE that may spin is given to go to sleep instead.
NO_SPIN_WAIT = 2


class WaitRunsOut:
    """Among the writes of a row: the wait for the rest of a sequence runs
    out before the next one. Seen, not guessed: PICKONE then waits for a
    key with no time-out again."""


WAIT_RUNS_OUT = WaitRunsOut()
# Keys and lists are bytes unless a case asks for a UTF-8 console. No TERM
# unless a case names one: the built-in key table alone.
TERMINAL_SETTINGS = ("TERM", "TERMINFO", "TERMINFO_DIRS", "ESCDELAY")
CALLER = {name: value for name, value in os.environ.items() if name not in TERMINAL_SETTINGS}
BYTES = dict(CALLER, LC_ALL="C")
UTF8 = dict(CALLER, LC_ALL="C.UTF-8")


class Terminal:
    """PICKONE (or a command that starts it) on a fresh pseudo-terminal as its
    controlling terminal (unless controlling is False), with change_mode applied
    to the terminal's modes and the signals in ignored ignored and those in
    blocked blocked, as a caller may leave them."""

    def __init__(self, answers, typed_ahead=b"", command=None, change_mode=None, ignored=(), blocked=(),
                 cwd=None, env=BYTES, controlling=True, stderr=None):
        self.master, slave = os.openpty()
        if change_mode:
            mode = termios.tcgetattr(slave)
            change_mode(mode)
            termios.tcsetattr(slave, termios.TCSANOW, mode)
        self.found = termios.tcgetattr(self.master)
        if typed_ahead:
            os.write(self.master, typed_ahead)

        def control_terminal():
            os.setsid()
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            # Whatever this test was started with (a background job ignores SIGINT).
            signal.pthread_sigmask(signal.SIG_SETMASK, blocked)
            for number in signal.valid_signals() - {signal.SIGKILL, signal.SIGSTOP}:
                signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)

        if isinstance(answers, str):
            answers = answers.encode("latin-1")
        self.process = subprocess.Popen(command or [PROGRAM, answers], stdin=slave, stdout=slave,
                                        stderr=stderr or slave, env=env, preexec_fn=control_terminal, cwd=cwd)
        os.close(slave)
        self.output = b""
        # The system call PICKONE waits for keys in, once known.
        self.wait_call = None

    def echo_is(self, on):
        """Waits until the terminal's echo is on (or off); False on time-out."""
        return wait_until(lambda: echo_on(self.master) == on, TIMEOUT, pause=0.005,
                          gives_up=lambda: self.process.poll() is not None)

    def wait_until_taken(self):
        """Waits until PICKONE has switched echo off."""
        if not self.echo_is(False):
            raise AssertionError("terminal never left echo mode")

    def waits_for_ever(self):
        """Waits until PICKONE waits for a key with no time-out: it has acted
        on all that came before, an Escape's wait run out included."""
        if self.wait_call is None:
            self.wait_until_taken()
            self.wait_call = waiting_call(self.process.pid, TIMEOUT)
        return self.wait_call is not None and waits_for_ever(self.process.pid, self.wait_call, TIMEOUT)

    def stopped(self):
        """Waits until the process stops; False if it ended instead."""
        _, status = os.waitpid(self.process.pid, os.WUNTRACED)
        return os.WIFSTOPPED(status)

    def type(self, *chunks, pause=0.0):
        """Writes each chunk; a number among them is a longer pause, in seconds."""
        for chunk in chunks:
            if isinstance(chunk, float):
                time.sleep(chunk)
                continue
            os.write(self.master, chunk)
            if pause:
                time.sleep(pause)

    def finish(self):
        """Waits for the end; returns the status (negative: killed by that signal)."""
        status = status_or_hung(self.process, TIMEOUT)
        self.modes = termios.tcgetattr(self.master)
        # All it wrote, however late: the terminal reads as ended once every
        # process that had it has gone.
        deadline = time.monotonic() + TIMEOUT
        while select.select([self.master], [], [], max(0, deadline - time.monotonic()))[0]:
            try:
                chunk = os.read(self.master, 1024)
            except OSError:
                break
            if not chunk:
                break
            self.output += chunk
        os.close(self.master)
        return status

    def restored(self):
        # Input, output, control and local flags, and the special characters.
        return self.modes[:4] == self.found[:4] and self.modes[6] == self.found[6]


def check(results, name, problems):
    results.append((name, not problems, "; ".join(problems)))


# answers, keys typed once PICKONE waits, status
KEY_CASES = [
    ("first listed key", "YyNn", [b"y"], ord("y")),
    ("other keys ignored", "YyNn", [b"x?q N"], ord("N")),
    ("case matters", "y", [b"Yy"], ord("y")),
    ("Enter gives 13", "\r", [b"\r"], 13),
    ("Backspace gives 8", "\b", [b"\x7f"], 8),
    ("Up only through its scan code", "H", [b"\x1b[A"], 72),
    ("Up never answers a listed letter", "ABCD", [b"\x1b[A\x1bOA", b"D"], ord("D")),
    ("unknown sequence swallowed", "5~", [b"\x1b[25~", b"~"], ord("~")),
    ("lone Escape", "\x1b", [b"\x1b"], 27),
    ("Escape sequence split across reads", "\x1bH", [b"\x1b", b"[", b"A"], 72),
    ("F10 through its scan code", "D", [b"\x1b[21~"], 68),
    ("byte 186 as itself", "\xba", [b"\xba"], 186),
    ("more keys than the queue holds at once", "y", [b"aaaaaaaaaaay"], ord("y")),
    ("UTF-8 bytes stay bytes at a byte terminal", b"\xc3", [b"\xc3\xa9"], 0xC3),
    ("Alt with a high byte drops no key after it", b"\xba", [b"\x1b\xe9\xba"], 186),
    ("Ctrl-Up in the form without 1;", b"\x8d", [b"\x1b[5A"], 141),
    ("Shift-Left in the form without 1;", "K", [b"\x1b[2D"], 75),
    ("st's Ctrl-Delete with nothing after it", b"\x93", [b"\x1b[M"], 147),
]


def input_flag(flag):
    def change(mode):
        mode[0] |= flag
    return change


def control_character(index, value):
    def change(mode):
        mode[6][index] = value
    return change


# The caller's modes must not change the bytes: the change, answers, keys
# typed, status.
MODE_CASES = [
    ("ISTRIP left on keeps byte 186", input_flag(termios.ISTRIP), "\xba:", [b"\xba"], 186),
    ("IUCLC left on keeps capitals", input_flag(termios.IUCLC), "Yy", [b"Y"], ord("Y")),
    ("IGNCR left on keeps Enter", input_flag(termios.IGNCR), "\r", [b"\r"], 13),
    ("INLCR left on keeps line feed", input_flag(termios.INLCR), "\n\r", [b"\n"], 10),
    # Flow control would take these two before they arrive.
    ("IXON left on: Ctrl-S gives 19", input_flag(termios.IXON), "\x13", [b"\x13"], 19),
    ("IXON left on: Ctrl-Q gives 17", input_flag(termios.IXON), "q\x11", [b"\x11"], 17),
    # NUL is what switches a special character off: it is no erase key then.
    ("no erase character leaves NUL a key of its own", control_character(termios.VERASE, b"\0"),
     "\b\x7f", [b"\x00\x7f"], 127),
]


# Forms the emulators send that their terminfo entries do not list: settings
# added to the environment, answers, keys typed, status.
EMULATOR_CASES = [
    ("urxvt Alt-F1 is Escape before F1", {"TERM": "rxvt-unicode-256color"}, "hh", [b"\x1b\x1b[11~"], 104),
    ("urxvt Alt-Up is Escape before Up", {"TERM": "rxvt-unicode-256color"}, "\x1b\x98", [b"\x1b\x1b[A"], 152),
    ("st Insert out of keypad mode", {"TERM": "st-256color"}, "hR", [b"\x1b[4h"], 82),
    ("st Delete out of keypad mode", {"TERM": "st-256color"}, "PS", [b"\x1b[P"], 83),
    ("vt100 F5 is no keypad digit", {"TERM": "vt100"}, "4?", [b"\x1bOt"], 63),
    ("a TERM the database lacks: VT220 F13 is Shift-F3", {"TERM": "no-such-terminal"}, "V5~", [b"\x1b[25~"], 86),
    ("ESCDELAY waits longer for the rest of a sequence", {"ESCDELAY": "5000"}, "\x1bH", [b"\x1b", b"[A"], 72),
    # 2**32 + 100: wrapped round, it would be a wait shorter than the pause.
    ("an ESCDELAY beyond the int range is the longest wait", {"ESCDELAY": "4294967396"}, "\x1bH",
     [b"\x1b", b"[A"], 72),
    # A wait of 0 taken for no time-out would never answer.
    ("ESCDELAY=0: a lone Escape answers at once", {"ESCDELAY": "0"}, "\x1b", [b"\x1b"], 27),
]


# At a UTF-8 console: answers and keys as UTF-8, code page 437 codes out.
UTF8_KEY_CASES = [
    ("UTF-8: \u00e9 gives its DOS code 130", "\u00e9\u00c9".encode(), [b"x", "\u00e9".encode()], 130),
    ("UTF-8: \u00c9 gives 144", "\u00e9\u00c9".encode(), ["\u00c9".encode()], 144),
    ("UTF-8: a character split across reads", "\u00e9".encode(), [b"\xc3", b"\xa9"], 130),
    ("UTF-8: no DOS code: its last byte", "\u20ac".encode(), ["\u20ac".encode()], 0xAC),
    ("UTF-8: \u20ac is not \u00e9", "\u00e9\u00c9".encode(), ["\u20ac".encode(), "\u00c9".encode()], 144),
    ("UTF-8: \u0414 is not \u00f6", "\u00e4\u00c4\u00f6\u00d6".encode(), ["\u0414".encode(), "\u00d6".encode()], 153),
    ("UTF-8: \u042f is not in \u0414\u0434\u041d\u043d", "\u0414\u0434\u041d\u043d".encode(),
     ["\u042f".encode(), "\u0414".encode()], 148),
    ("UTF-8: a stray byte is its own code", b"\xe9", [b"\xe9"], 0xE9),
    ("UTF-8: scan codes are never joined", b"\x85", [b"\x1b[23~"], 133),
    ("UTF-8: a stray lead byte comes before the cursor key after it", b"\xc3H", [b"\xc3\x1b[A"], 0xC3),
    ("UTF-8: Alt with a lone lead byte drops no key after it", b"y", [b"\x1b\xc3y"], ord("y")),
    ("UTF-8: Alt with a byte that starts no character drops no key after it", b"\x80",
     [b"\x1b\xc0\x80"], 0x80),
    # Alt with a key of no DOS code of ours is swallowed: all of its bytes.
    ("UTF-8: Alt with \u00e9 leaves no stray byte", b"\xa9" + "\u00e9".encode(),
     [b"\x1b\xc3\xa9", "\u00e9".encode()], 130),
    ("UTF-8: Alt with a character of three bytes from EF leaves no stray byte", b"\xa3y",
     [b"\x1b\xef\xa3\xbf", b"y"], ord("y")),
    # Once the wait for the rest of that character has run out, a byte is a key again.
    ("UTF-8: Alt with a lone lead byte, then a pause, drops no later byte", b"\xa9y",
     [b"\x1b\xc3", WAIT_RUNS_OUT, b"\xa9y"], 0xA9),
]


# In a single-byte set: answers and keys in its bytes, and the same codes
# as at a UTF-8 console. charset, name, answers, keys typed, status
SINGLE_BYTE_KEY_CASES = [
    ("iso-8859-1", "\u00e9 gives its DOS code 130", b"\xe9\xc9", [b"x", b"\xe9"], 130),
    ("iso-8859-1", "\u00c9 gives 144", b"\xe9\xc9", [b"\xc9"], 144),
    ("iso-8859-1", "no DOS code: a character key, as at a UTF-8 console", b"\xa4", [b"\xa4"], 0xA4),
    ("iso-8859-1", "a control byte listed is the code \u00e9 gives", b"\x82", [b"\xe9"], 130),
    ("koi8-r", "\u2551 gives 186", "\u2551\u0416".encode("koi8-r"), ["\u2551".encode("koi8-r")], 186),
    ("koi8-r", "\u0434 gives 180, as at a UTF-8 console", "\u0414\u0434\u041d\u043d".encode("koi8-r"),
     ["\u0434".encode("koi8-r")], 180),
]


def locale_key_cases(results):
    """The cases above, and UTF-8 ones where the named locale is not installed."""
    single_byte, reason = make_locales(pathlib.Path(PROGRAM).resolve().parent / "pickone-locales")
    if single_byte is None:
        if os.environ.get("CI") == "true":
            check(results, "single-byte locales", [reason])
        else:
            print(f"skipped: the single-byte locale cases, as {reason}")
        single_byte = {}
    cases = [(f"{charset}: {name}", None, answers, keys, status, dict(os.environ, **single_byte[charset]))
             for charset, name, answers, keys, status in SINGLE_BYTE_KEY_CASES if charset in single_byte]
    cases.append(("UTF-8 locale not installed: \u00e9 gives 130", None, "\u00e9".encode(), ["\u00e9".encode()], 130,
                  missing_utf8_environment()))
    cases.append(("no locale variable set: UTF-8, \u00e9 gives 130", None, "\u00e9".encode(), ["\u00e9".encode()], 130,
                  no_locale_environment()))
    cases.append(("LANG=C: bytes, \u00e9's first answers", None, "\u00e9".encode(), ["\u00e9".encode()], 0xC3,
                  no_locale_environment(LANG="C")))
    return cases


# Whole characters at a UTF-8 console, typed and from a pipe: the answers,
# and each key typed alone with the status it must give.
CHARACTER_CASES = [
    ("\u0414\u0434\u041d\u043d", [("\u0414", 148), ("\u0434", 180), ("\u041d", 157), ("\u043d", 189)]),
    # The status of a listed code is taken: the next one up.
    ("\u00f6\u0414", [("\u00f6", 148), ("\u0414", 149)]),
    # A repeat takes no status of its own.
    ("\u0414\u0414\u0514", [("\u0514", 149)]),
    # Only the low 6 bits: \u0441 ends in 0x81, \u20ac in 0xAC; \U0001F600,
    # of four bytes, in 0x80.
    ("\u0441\u20ac\U0001F600", [("\u0441", 0x81), ("\u20ac", 0xAC), ("\U0001F600", 0x80)]),
]


def character_cases(results):
    for answers, keys in CHARACTER_CASES:
        for key, expected in keys:
            name = f"UTF-8: {key} in the list {answers} gives {expected}"
            term = Terminal(answers.encode(), env=UTF8)
            term.wait_until_taken()
            term.type(key.encode())
            status = term.finish()
            check(results, name, [] if status == expected else [f"status {status}, expected {expected}"])
            run = subprocess.run([PROGRAM, answers.encode()], input=key.encode(), capture_output=True, env=UTF8,
                                 timeout=TIMEOUT)
            check(results, f"pipe, {name}",
                  [] if run.returncode == expected else [f"status {run.returncode}, expected {expected}"])


# The wait for the rest of a sequence in rows whose key comes in pieces.
JOINING_WAIT_MS = 60000
# Longer than the default wait (50 ms), far shorter than the ESCDELAY of the
# row that sets one.
ESCDELAY_PAUSE = 0.2


def key_cases(results):
    cases = ([(name, None, *rest, BYTES) for name, *rest in KEY_CASES]
             + [(*case, BYTES) for case in MODE_CASES]
             + [(name, None, *rest, dict(BYTES, **settings)) for name, settings, *rest in EMULATOR_CASES]
             + [(name, None, *rest, UTF8) for name, *rest in UTF8_KEY_CASES]
             + locale_key_cases(results))
    for name, change_mode, answers, chunks, expected, env in cases:
        # Each chunk is read before the next is written. A row that sets
        # ESCDELAY pauses longer than the default wait between them; in any
        # other, chunks that join into one key must come within the wait
        # however slow a loaded machine is, so it is given a long one.
        writes = list(chunks[:1])
        for chunk in chunks[1:]:
            writes += [ESCDELAY_PAUSE, chunk] if "ESCDELAY" in env and chunk is not WAIT_RUNS_OUT else [chunk]
        if len(chunks) > 1 and "ESCDELAY" not in env and WAIT_RUNS_OUT not in chunks:
            env = dict(env, ESCDELAY=str(JOINING_WAIT_MS))
        term = Terminal(answers, change_mode=change_mode, env=env)
        term.wait_until_taken()
        type_and_wait(term, writes, time.monotonic() + TIMEOUT)
        status = term.finish()
        problems = []
        if status != expected:
            problems.append(f"status {status}, expected {expected}")
        if term.output:
            problems.append(f"wrote or echoed {term.output!r}")
        if not term.restored():
            problems.append("terminal modes not restored")
        check(results, name, problems)


# What terminals send besides keys, as their documentation gives it: the
# replies a program that asked and ended first leaves to the next reader,
# and the reports a mode left on sends.
REPLY_CASES = [
    ("DECRPM private mode report", b"\x1b[?2026;2$y"),
    ("DECRPM ANSI mode report", b"\x1b[4;1$y"),
    ("OSC colour report ended by ST", b"\x1b]11;rgb:0000/0000/0000\x1b\\"),
    ("OSC colour report ended by BEL", b"\x1b]10;rgb:ffff/ffff/ffff\x07"),
    ("DECRQSS reply", b"\x1bP1$r0;1m\x1b\\"),
    ("XTVERSION reply", b"\x1bP>|XTerm(388)\x1b\\"),
    ("DA3 reply", b"\x1bP!|00000000\x1b\\"),
    ("APC graphics reply", b"\x1b_Gi=31;OK\x1b\\"),
    ("PM string", b"\x1b^note\x1b\\"),
    ("SOS string", b"\x1bXyes\x1b\\"),
    ("X10 mouse press", b"\x1b[M !!"),
    ("X10 mouse press whose bytes spell a key", b"\x1b[M#yY"),
    ("X10 mouse press far right", b"\x1b[M \xff\xc2"),
    ("SGR mouse press and release", b"\x1b[<0;10;5M\x1b[<0;10;5m"),
    ("urxvt mouse report", b"\x1b[32;10;5M"),
    ("focus in and out", b"\x1b[I\x1b[O"),
    ("bracketed paste markers", b"\x1b[200~\x1b[201~"),
    ("cursor position report", b"\x1b[24;80R"),
    ("cursor position report at the top left", b"\x1b[1;1R"),
    ("cursor position report with no parameters", b"\x1b[R"),
    ("DA1 reply", b"\x1b[?62;22c"),
    ("DA2 reply", b"\x1b[>1;10;0c"),
    ("DSR reply", b"\x1b[0n"),
    ("kitty keyboard flags", b"\x1b[?1u"),
    ("window size report", b"\x1b[8;24;80t"),
    ("bare CSI t", b"\x1b[t"),
    ("Alt before a sequence of no key", b"\x1b\x1b[E"),
]
# At a UTF-8 terminal only: a far position takes two bytes.
UTF8_REPLY_CASES = [("UTF-8 mouse report far right", b"\x1b[M \xc2\x80!")]
# Every printable byte, and Escape, which a reply's own could leak.
EVERY_PRINTABLE = bytes(range(0x20, 0x7F)) + b"\x1b"
# No byte of a reply, nor a scan code any key here could give.
REPLY_ANSWER = b"&"
REPLY_TERMINALS = [("no TERM", BYTES), ("UTF-8", UTF8), ("xterm-256color", dict(BYTES, TERM="xterm-256color"))]


def terminal_replies(results):
    """Each reply between wrong keys and before the answer, with every
    printable byte listed: the answer is the first status. With only the
    reply's own characters listed, the reply never answers, and a key typed
    after it still does."""
    for terminal, env in REPLY_TERMINALS:
        for name, reply in REPLY_CASES + (UTF8_REPLY_CASES if env is UTF8 else []):
            own = bytes(sorted({byte for byte in reply if 0x20 <= byte < 0x7F}))
            for answers, writes, expected in [
                    (EVERY_PRINTABLE, [b"\x01", reply, b"\x02" + reply + REPLY_ANSWER], REPLY_ANSWER[0]),
                    (own, [reply, reply + reply, WAIT_RUNS_OUT, own[-1:]], own[-1])]:
                term = Terminal(answers, env=env)
                term.wait_until_taken()
                type_and_wait(term, writes, time.monotonic() + TIMEOUT)
                status = term.finish()
                problems = [] if status == expected else [f"status {status}, expected {expected}"]
                listed = "every printable byte" if answers is EVERY_PRINTABLE else "its own characters"
                check(results, f"{name}, {terminal}, {listed} listed", problems)


# Every key with a PC meaning in each of these entries, as the installed
# database gives its bytes, typed with TERM set to the entry.
TERMINFO_ENTRIES = [
    "xterm-256color", "tmux-256color", "screen", "linux", "putty-256color", "rxvt-unicode-256color",
    "vt100", "vt220", "st-256color", "cons25", "sun",
]


def terminfo_entries(results):
    if not shutil.which("infocmp"):
        if os.environ.get("CI") == "true":
            check(results, "terminfo entries", ["infocmp is missing"])
        else:
            results.append(skipped("terminfo entries", "infocmp is not installed"))
        return
    for entry in TERMINFO_ENTRIES:
        caps = terminfo_keys.capabilities(entry)
        if caps is None:
            check(results, f"TERM={entry}", ["not in the terminfo database (ncurses-term)"])
            continue
        keys = terminfo_keys.pc_keys(caps)
        for locale in ["C", "C.UTF-8"]:
            def typed(key):
                name, sequence, codes = key
                return key, terminfo_keys.type_key(PROGRAM, entry, sequence, codes, locale)
            with ThreadPoolExecutor(8) as pool:
                wrong = [f"{name}={sequence!r} gave {status}, expected {codes}"
                         for (name, sequence, codes), status in pool.map(typed, keys) if status not in codes]
            check(results, f"TERM={entry}, LC_ALL={locale}: all {len(keys)} keys",
                  wrong if keys else ["no keys"])


def compiled_entry(name):
    """The installed compiled entry's file."""
    for folder in subprocess.run(["infocmp", "-D"], capture_output=True, text=True).stdout.split():
        for layout in (name[0], f"{ord(name[0]):02x}"):
            path = pathlib.Path(folder, layout, name)
            if path.exists():
                return path
    return None


def terminfo_places(results):
    """vt100's entry under a name of its own, in each place curses looks, in
    either folder layout: its F5 (ESC O t) is the built-in keypad 4."""
    source = compiled_entry("vt100") if shutil.which("infocmp") else None
    if source is None:
        results.append(skipped("terminfo places", "there is no vt100 entry"))
        return
    name = "pickone-test"
    hex_folder = f"{ord(name[0]):02x}"
    # settings (FOLDER: the temporary folder), where the entry goes
    for settings, place in [
        ({"TERMINFO": "FOLDER"}, hex_folder),
        ({"TERMINFO_DIRS": "/nonexistent::FOLDER"}, name[0]),
        ({"HOME": "FOLDER"}, f".terminfo/{name[0]}"),
    ]:
        with tempfile.TemporaryDirectory() as folder:
            target = pathlib.Path(folder, place)
            target.mkdir(parents=True)
            shutil.copy(source, target / name)
            env = dict(BYTES, TERM=name, **{k: v.replace("FOLDER", folder) for k, v in settings.items()})
            term = Terminal("4?", env=env)
            term.wait_until_taken()
            type_and_wait(term, [b"\x1bOt", b"?"], time.monotonic() + TIMEOUT)
            status = term.finish()
        where = ", ".join(f"{k}={v}" for k, v in settings.items())
        check(results, f"entry found through {where} in {place}/",
              [] if status == 63 else [f"status {status}, expected 63"])


# Long sessions, typed as people type over time, every key unlisted until
# the last: a queue of decoded keys that is emptied only when asked for a
# key it lacks, which it never is, takes no key after 12 bytes that gave
# keys. In the table, a string is one write; these pieces make many, or
# pause. Every write is read by PICKONE before the next goes.


class OneByOne:
    """count keys, each a write of its own."""

    def __init__(self, key, count):
        self.key, self.count = key, count

    def writes(self, session):
        return [as_bytes(self.key)] * self.count


class TerminalKeys:
    """Every key of the terminal's entry whose codes are not listed, each
    a write of its own, or all in one."""

    def __init__(self, one_write=False):
        self.one_write = one_write

    def writes(self, session):
        keys = session.unlisted_keys()
        return [b"".join(keys)] if self.one_write else keys


class RandomTyping:
    """size bytes of seeded random typing in one write: letters and other
    bytes, Escape before a letter (Alt), the terminal's unlisted keys and
    characters of two to four UTF-8 bytes, leaving out every byte of the
    list and the terminal's signal keys, and a lone Escape last. Alt+2
    gives 121, as y does: these rows list keys that no other key gives,
    such as r (114)."""

    def __init__(self, size, seed):
        self.size, self.seed = size, seed

    def writes(self, session):
        rng = random.Random(self.seed)
        keys = session.unlisted_keys()
        left_out = session.listed | session.signal_keys
        typed = bytearray()
        while len(typed) < self.size:
            kind = rng.random()
            if kind < 0.4:
                key = bytes([rng.randrange(0x20, 0x7F)])
            elif kind < 0.5:
                key = bytes([rng.randrange(0x100)])
            elif kind < 0.55:
                key = b"\x1b" + bytes([rng.randrange(0x20, 0x7F)])
            elif kind < 0.8:
                key = rng.choice(keys)
            else:
                low, high = rng.choice([(0x80, 0x800), (0x800, 0xD800), (0x10000, 0x110000)])
                key = chr(rng.randrange(low, high)).encode()
            if not left_out.intersection(key):
                typed += key
        return [bytes(typed[:self.size - 1]) + b"\x1b"]


class EscapeWaitOver:
    """The row's ESCDELAY run out: what came last is a key of its own by
    then, so the next key is neither Alt with it nor the end of its
    sequence."""

    def writes(self, session):
        return [WAIT_RUNS_OUT]


def as_bytes(text):
    return text.encode() if isinstance(text, str) else text


# Typed with TERM unset: an xterm's keys, which the built-in table knows.
UNSET_TERM_KEYS = "xterm-256color"


class Session:
    def __init__(self, terminal, locale, answers):
        self.settings = dict(setting.split("=", 1) for setting in terminal.split())
        self.env = dict(CALLER, LC_ALL=locale, **self.settings)
        self.answers = as_bytes(answers)
        self.listed = set(self.answers)
        self.signal_keys = set()

    def unlisted_keys(self):
        entry = self.settings.get("TERM", UNSET_TERM_KEYS)
        keys = entry_keys(entry)
        if keys is None:
            raise LookupError(f"TERM={entry} is not in the terminfo database (ncurses-term)")
        return [sequence for _, sequence, codes in keys if not self.listed.intersection(codes)]


ENTRY_KEYS = {}


def entry_keys(entry):
    if entry not in ENTRY_KEYS:
        caps = terminfo_keys.capabilities(entry) if shutil.which("infocmp") else None
        ENTRY_KEYS[entry] = terminfo_keys.pc_keys(caps) if caps else None
    return ENTRY_KEYS[entry]


# Generous: a hang, not a slow emulator, is what it catches.
SESSION_TIMEOUT = 120


def type_and_wait(term, writes, deadline):
    """Writes each in turn and waits until PICKONE has read all of it; a
    number is a pause in seconds. Stops when PICKONE ends, whose status
    then tells whether it should have; False when it stopped reading.
    What it has read, not the terminal's input queue, tells: a write
    reaches that queue a moment after it returns."""
    pid = term.process.pid
    target = bytes_read(pid) or 0
    os.set_blocking(term.master, False)
    try:
        for write in writes:
            if term.process.poll() is not None:
                return True
            if isinstance(write, float):
                time.sleep(write)
                continue
            if write is WAIT_RUNS_OUT:
                if not term.waits_for_ever():
                    return term.process.poll() is not None
                continue
            target += len(write)
            left = memoryview(write)
            while left:
                if not select.select([], [term.master], [], max(0, deadline - time.monotonic()))[1]:
                    return False
                try:
                    left = left[os.write(term.master, left):]
                except BlockingIOError:
                    pass
            if not has_read(pid, target, deadline - time.monotonic(), pause=growing_pause(0.0001, 0.005)):
                return False
        return True
    except OSError:
        return term.process.poll() is not None
    finally:
        os.set_blocking(term.master, True)


# name, terminal settings, LC_ALL, what is typed, answers, status
SESSION_CASES = [
    # The 12th unlisted key fills a queue of 12, the 13th goes past it.
    ("12 letters, one by one", "TERM=xterm-256color", "C", [OneByOne("a", 12), "y"], "yn", 121),
    ("12 Enters, one by one", "TERM=linux", "C.UTF-8", [OneByOne("\r", 12), "y"], "yn", 121),
    ("12 letters and the answer in one write", "TERM=putty-256color", "C.UTF-8", ["a" * 12 + "y"], "yn", 121),
    ("12 Backspaces and the answer in one write", "", "C", ["\x7f" * 12 + "y"], "yn", 121),
    ("13 letters, one by one", "", "C.UTF-8", [OneByOne("b", 13), "n"], "yn", 110),
    ("13 spaces, one by one", "TERM=putty-256color", "C", [OneByOne(" ", 13), "n"], "yn", 110),
    ("13 letters and the answer in one write", "TERM=linux", "C", ["b" * 13 + "n"], "yn", 110),
    ("13 Tabs and the answer in one write", "TERM=xterm-256color", "C.UTF-8", ["\t" * 13 + "n"], "yn", 110),
    ("100 letters, one by one", "TERM=linux", "C.UTF-8", [OneByOne("x", 100), "y"], "yn", 121),
    ("100 digits, one by one", "", "C", [OneByOne("7", 100), "y"], "yn", 121),
    ("100 letters and the answer in one write", "", "C", ["x" * 100 + "y"], "yn", 121),
    ("100 capitals and the answer in one write", "TERM=putty-256color", "C.UTF-8", ["Y" * 100 + "y"], "yn", 121),
    ("1000 letters, one by one", "TERM=putty-256color", "C", [OneByOne("q", 1000), "y"], "yn", 121),
    ("1000 letters, one by one", "TERM=xterm-256color", "C.UTF-8", [OneByOne("q", 1000), "n"], "yn", 110),
    ("1000 letters and the answer in one write", "TERM=xterm-256color", "C.UTF-8", ["q" * 1000 + "y"], "yn", 121),
    ("1000 digits and the answer in one write", "TERM=linux", "C", ["0123456789" * 100 + "y"], "yn", 121),
    # The cursor and function keys of the terminal, each giving one key.
    ("every unlisted key of the terminal, one by one", "TERM=xterm-256color", "C", [TerminalKeys(), "y"],
     "yn", 121),
    ("every unlisted key of the terminal in one write", "TERM=linux", "C.UTF-8",
     [TerminalKeys(one_write=True), "y"], "yn", 121),
    ("every unlisted key of the terminal, one by one", "TERM=putty-256color", "C.UTF-8", [TerminalKeys(), "n"],
     "yn", 110),
    ("an xterm's keys in one write", "", "C", [TerminalKeys(one_write=True), "y"], "yn", 121),
    # Characters of two, three and four bytes, each byte once a key of its own.
    ("6 Cyrillic letters, one by one", "TERM=xterm-256color", "C.UTF-8", [OneByOne("\u042f", 6), "y"], "yn", 121),
    ("4 CJK characters and the answer in one write", "TERM=linux", "C.UTF-8", ["\u4e2d" * 4 + "y"], "yn", 121),
    ("3 emoji, one by one", "TERM=putty-256color", "C.UTF-8", [OneByOne("\U0001F600", 3), "y"], "yn", 121),
    ("1000 characters of 2 to 4 bytes, then a listed one", "", "C.UTF-8",
     ["\u00e9\u042f\u4e2d\U0001F600" * 250, "\u0434"], "\u0414\u0434\u041d\u043d", 180),
    ("the same characters' bytes at a byte terminal, one by one", "TERM=linux", "C",
     [OneByOne("\u00e9\u042f\u4e2d\U0001F600", 100), "y"], "yn", 121),
    # 100 KB of everything, then a pause past ESCDELAY before the answer.
    ("100 KB of random typing", "TERM=xterm-256color ESCDELAY=100", "C.UTF-8",
     [RandomTyping(100_000, 1), EscapeWaitOver(), "r"], "r", 114),
    ("100 KB of random typing", "TERM=linux ESCDELAY=100", "C", [RandomTyping(100_000, 2), EscapeWaitOver(), "r"],
     "r", 114),
    ("100 KB of random typing", "TERM=putty-256color ESCDELAY=100", "C.UTF-8",
     [RandomTyping(100_000, 3), EscapeWaitOver(), "\u0434"], "\u0434", 180),
    ("100 KB of random typing", "ESCDELAY=100", "C", [RandomTyping(100_000, 4), EscapeWaitOver(), "r"], "r", 114),
]


def run_session(case):
    """Runs one row; its name and problems, or None when it cannot run here."""
    name, terminal, locale, typed, answers, expected = case
    title = f"session at {terminal or 'no TERM'}, LC_ALL={locale}: {name}"
    session = Session(terminal, locale, answers)
    try:
        if any(isinstance(piece, (TerminalKeys, RandomTyping)) for piece in typed):
            session.unlisted_keys()
    except LookupError as missing:
        if shutil.which("infocmp") or os.environ.get("CI") == "true":
            return title, [str(missing)]
        print(f"skipped {title}: infocmp is not installed")
        return None
    term = Terminal(session.answers, env=session.env)
    session.signal_keys = {term.found[6][index][0] for index in (termios.VINTR, termios.VQUIT, termios.VSUSP)}
    writes = [write for piece in typed
              for write in ([as_bytes(piece)] if isinstance(piece, (str, bytes)) else piece.writes(session))]
    term.wait_until_taken()
    problems = []
    if not type_and_wait(term, writes, time.monotonic() + SESSION_TIMEOUT):
        problems.append("PICKONE stopped reading")
    status = term.finish()
    if status != expected:
        problems.append(f"status {status}, expected {expected}")
    if term.output:
        problems.append(f"wrote or echoed {term.output[:80]!r}")
    if not term.restored():
        problems.append("terminal modes not restored")
    return title, problems


def sessions(results):
    # A few at once: a deaf PICKONE costs each its whole wait.
    with ThreadPoolExecutor(4) as pool:
        for outcome in pool.map(run_session, SESSION_CASES):
            if outcome:
                check(results, *outcome)


def typed_ahead(results):
    term = Terminal("nYy", typed_ahead=b"xYn")
    status = term.finish()
    check(results, "keys typed ahead are read first, in order",
          [] if status == ord("Y") else [f"status {status}, expected {ord('Y')}"])


def send(number):
    return lambda term: term.process.send_signal(number)


def signal_cases(results):
    for name, deliver, number in [
        ("Ctrl-C ends by SIGINT", lambda t: t.type(b"\x03"), signal.SIGINT),
        ("Ctrl-\\ ends by SIGQUIT", lambda t: t.type(b"\x1c"), signal.SIGQUIT),
        ("SIGTERM", send(signal.SIGTERM), signal.SIGTERM),
        ("SIGHUP", send(signal.SIGHUP), signal.SIGHUP),
        ("signal in the middle of a sequence", lambda t: (t.type(b"\x1b["), t.process.send_signal(signal.SIGTERM)),
         signal.SIGTERM),
        *[(number.name, send(number), number) for number in (
            signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU,
            signal.SIGXFSZ, signal.SIGPWR, signal.SIGPIPE, signal.SIGIO, signal.SIGSTKFLT)],
        ("the first real-time signal", send(FIRST_REALTIME), FIRST_REALTIME),
        ("a real-time signal", send(FIRST_REALTIME + 3), FIRST_REALTIME + 3),
        ("the last real-time signal", send(signal.SIGRTMAX), signal.SIGRTMAX),
        ("SIGABRT sent from outside", send(ABORT), signal.SIGABRT),
    ]:
        term = Terminal("y")
        term.wait_until_taken()
        deliver(term)
        status = term.finish()
        problems = []
        if status != -number:
            problems.append(f"status {status}, expected death by signal {number}")
        if not term.restored():
            problems.append("terminal modes not restored")
        check(results, f"ends by {name}" if name.startswith("S") else name, problems)


def ignored_signals(results):
    """A signal the caller ignored stays ignored: PICKONE waits on for its key."""
    for name, number, deliver in [
        ("Ctrl-C", signal.SIGINT, lambda t: t.type(b"\x03")),
        ("SIGTERM", signal.SIGTERM, send(signal.SIGTERM)),
    ]:
        term = Terminal("y", ignored=[number])
        term.wait_until_taken()
        deliver(term)
        # Had it caught the signal, the signal would have woken it: it waits
        # again only once it is done with it (and dead, never).
        term.waits_for_ever()
        term.type(b"y")
        status = term.finish()
        problems = [] if status == ord("y") else [f"status {status}, expected {ord('y')}"]
        if not term.restored():
            problems.append("terminal modes not restored")
        check(results, f"{name} ignored by the caller stays ignored", problems)


def other_callers(results):
    """Callers that leave things otherwise than a shell in front would."""
    for name, settings, deliver, expected in [
        # tcgetpgrp fails: no job control, and no waiting for a front that never comes.
        ("a terminal that is not the controlling one is read", dict(controlling=False),
         lambda t: t.type(b"xy"), ord("y")),
        ("SIGTERM blocked by the caller still ends it", dict(blocked=[signal.SIGTERM]),
         send(signal.SIGTERM), -signal.SIGTERM),
        # The break comes once every key before it has been read and let go.
        ("an empty list waits for the break key", dict(answers=b""),
         lambda t: (type_and_wait(t, [b"y \r\x1b[A"], time.monotonic() + TIMEOUT), t.waits_for_ever(),
                    t.type(b"\x03")), -signal.SIGINT),
    ]:
        settings.setdefault("answers", b"y")
        term = Terminal(**settings)
        taken = term.echo_is(False)
        if taken:
            deliver(term)
        status = term.finish()
        problems = [] if taken else ["terminal never taken"]
        if status != expected:
            problems.append(f"status {status}, expected {expected}")
        if not term.restored():
            problems.append("terminal modes not restored")
        check(results, name, problems)


def terminal_gone(results):
    """The terminal closes under a PICKONE that ignores SIGHUP (nohup): that
    is the end of its input, 255 without a word, not a wait for ever."""
    with tempfile.TemporaryFile() as errors:
        term = Terminal("y", ignored=[signal.SIGHUP], stderr=errors)
        term.wait_until_taken()
        os.close(term.master)
        status = status_or_hung(term.process, TIMEOUT)
        errors.seek(0)
        said = errors.read()
    problems = [] if status == 255 else [f"status {status}, expected 255"]
    if said:
        problems.append(f"said {said!r}")
    check(results, "a terminal that goes away ends the input", problems)


def job_control_scenarios(results):
    """Each scenario in a session of its own, led by tests/lib/job_control.py."""
    for scenario in JOB_CONTROL_SCENARIOS:
        run = subprocess.run([sys.executable, "-m", "lib.job_control", os.path.abspath(PROGRAM), scenario],
                             cwd=pathlib.Path(__file__).resolve().parent, capture_output=True, text=True,
                             start_new_session=True, timeout=4 * TIMEOUT)
        try:
            problems = json.loads(run.stdout)
        except ValueError:
            problems = [f"the session leader failed: {run.stderr.strip()[-300:]}"]
        if isinstance(problems, dict):
            results.append(skipped(f"job control: {scenario}", problems["skipped"]))
            continue
        check(results, f"job control: {scenario}", problems)


def stopped_from_outside(results):
    """SIGSTOP can't be caught; someone resets the terminal meanwhile, and
    SIGCONT must bring PICKONE's own modes back."""
    term = Terminal("y")
    term.wait_until_taken()
    problems = []
    term.process.send_signal(signal.SIGSTOP)
    if not term.stopped():
        problems.append("SIGSTOP did not stop it")
    termios.tcsetattr(term.master, termios.TCSANOW, term.found)  # as "stty sane" would
    term.process.send_signal(signal.SIGCONT)
    if not term.echo_is(False):
        problems.append("echo not switched off again after SIGCONT")
    type_and_wait(term, [b"x", b"y"], time.monotonic() + TIMEOUT)
    status = term.finish()
    if status != ord("y"):
        problems.append(f"status {status}, expected {ord('y')}")
    if term.output:
        problems.append(f"echoed {term.output!r}")
    if not term.restored():
        problems.append("terminal modes not restored")
    check(results, "SIGCONT after SIGSTOP takes the terminal again", problems)


def time_limits(results):
    """timeout from a non-interactive shell at the terminal. Without
    --foreground PICKONE is in a group of its own, behind the shell's."""
    # command line, keys typed once the terminal is taken (None: never taken), status
    for name, command, keys, expected in [
        ("timeout from a group of its own ends with 124", "timeout 2 {}", None, 124),
        # A limit a loaded machine cannot reach before the key is typed.
        ("timeout --foreground asks for the key", "timeout --foreground 60 {}", b"N", ord("N")),
        ("timeout --foreground ends with 124", "timeout --foreground 1 {}", b"", 124),
    ]:
        with tempfile.TemporaryDirectory() as folder:
            script = ("stty -a > before; " + command.format(shlex.quote(os.path.abspath(PROGRAM)) + " YN")
                      + "; status=$?; stty -a > after; exit $status")
            term = Terminal("", command=["sh", "-c", script], cwd=folder)
            problems = []
            if keys is not None:
                if term.echo_is(False):
                    term.type(keys)
                else:
                    problems.append("terminal never taken")
            status = term.finish()
            if status != expected:
                problems.append(f"status {status}, expected {expected}")
            before, after = (pathlib.Path(folder, name) for name in ("before", "after"))
            if not after.exists() or before.read_text() != after.read_text():
                problems.append("stty -a differs after")
            if not term.restored():
                problems.append("terminal modes not restored")
            check(results, name, problems)


class TmuxShell:
    """An interactive sh in a tmux pane, run in a folder of its own."""

    def __init__(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="pickone-jobs-"))
        self.tmux = ["tmux", "-L", self.folder.name]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", str(self.folder),
                                    "env -i PATH=/usr/bin:/bin TERM=screen PS1='$ ' sh -i"], check=True)

    def keys(self, *names):
        subprocess.run(self.tmux + ["send-keys", *names], check=True)

    def echo_is(self, on):
        return wait_for_echo(self.tmux, on, TIMEOUT)

    def writes(self, command, name):
        """Has the shell run command with its output to the file name, whole
        once it is there; False on time-out."""
        self.keys(f"{command} > {name}.part && mv {name}.part {name}", "Enter")
        return wait_for_file(self.folder / name, TIMEOUT)

    def read(self, name):
        path = self.folder / name
        return path.read_text() if path.exists() else None

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout

    def shows(self, text):
        """Waits until text is on the screen; False on time-out."""
        return wait_until(lambda: text in self.screen(), TIMEOUT)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.folder, ignore_errors=True)


def have_tmux(results, name):
    if shutil.which("tmux"):
        return True
    if os.environ.get("CI") == "true":
        check(results, name, ["tmux is missing"])
    else:
        results.append(skipped(name, "tmux is not installed"))
    return False


def run_steps(steps):
    """Runs (step, failure) pairs until one gives False; its failure, or None."""
    for step, failure in steps:
        if not step():
            return failure
    return None


def job_control(results):
    """Ctrl-Z under an interactive shell: stopped with the terminal restored,
    then resumed by fg with the terminal taken again."""
    name = "Ctrl-Z stops with the terminal restored, fg takes it again"
    if not have_tmux(results, name):
        return
    shell = TmuxShell()
    screen = ""
    problems = []
    try:
        failure = run_steps([
            (lambda: shell.writes("stty -a", "before.txt"), "the shell never started"),
            (lambda: shell.keys(shlex.quote(os.path.abspath(PROGRAM)) + " y", "Enter") or shell.echo_is(False),
             "PICKONE never took the terminal"),
            (lambda: shell.keys("C-z") or shell.echo_is(True), "Ctrl-Z did not give the terminal back"),
            (lambda: shell.writes("stty -a", "stopped.txt"), "the shell did not run after Ctrl-Z"),
            (lambda: shell.keys("fg", "Enter") or shell.echo_is(False),
             "fg did not give PICKONE the terminal again"),
            (lambda: shell.keys("-l", "xy") or shell.echo_is(True), "PICKONE did not end on its key"),
            (lambda: shell.writes("echo $?", "status.txt"), "no status"),
        ])
        if failure:
            problems.append(failure)
        screen = shell.screen()
        if shell.read("stopped.txt") is None or shell.read("stopped.txt") != shell.read("before.txt"):
            problems.append("terminal modes not restored while stopped")
        if (shell.read("status.txt") or "").strip() != str(ord("y")):
            problems.append(f"status after fg {shell.read('status.txt')!r}, expected {ord('y')}")
    finally:
        shell.close()
    if "xy" in screen:
        problems.append("keys echoed after fg")
    check(results, name, problems)


def killed_while_stopped(results):
    """kill ends a stopped job: one stopped behind the shell while it waits
    for the terminal, and one stopped by Ctrl-Z. sh's kill does not continue
    a stopped job the way bash's does, so the test sends SIGCONT after it."""
    started = "sh -c 'echo $$ > pid.part; mv pid.part pid.txt; exec " + shlex.quote(os.path.abspath(PROGRAM)) + " y'"
    for name, start, stop in [
        ("kill ends a job waiting behind the shell", started + " &", lambda shell: True),
        ("kill ends a job stopped by Ctrl-Z", started,
         lambda shell: shell.echo_is(False) and (shell.keys("C-z") or shell.echo_is(True))),
    ]:
        if not have_tmux(results, name):
            return
        shell = TmuxShell()
        problems = []
        pid = None
        try:
            failure = run_steps([
                (lambda: shell.writes("stty -a", "before.txt"), "the shell never started"),
                (lambda: shell.keys(start, "Enter") or wait_for_file(shell.folder / "pid.txt", TIMEOUT),
                 "PICKONE never started"),
                (lambda: stop(shell), "Ctrl-Z did not give the terminal back"),
                (lambda: state_becomes(int(shell.read("pid.txt")), ("T",), TIMEOUT), "PICKONE never stopped"),
                (lambda: shell.keys("kill %1; kill -CONT %1", "Enter")
                 or state_becomes(int(shell.read("pid.txt")), (None, "Z"), TIMEOUT), "kill did not end PICKONE"),
                (lambda: shell.writes("stty -a", "after.txt"), "the shell did not run after kill"),
            ])
            if failure:
                problems.append(failure)
            if shell.read("after.txt") != shell.read("before.txt"):
                problems.append("terminal modes changed")
            if not shell.shows("Terminated"):
                problems.append(f"the shell did not report death by SIGTERM; its screen: {shell.screen().strip()!r}")
            if shell.read("pid.txt"):
                pid = int(shell.read("pid.txt"))
        finally:
            shell.close()
        if pid and process_state(pid) not in (None, "Z"):
            os.kill(pid, signal.SIGKILL)
        check(results, name, problems)


def redirected(results):
    """The shared table from a file, as the other homes run it, and through
    a pipe; then more pipes."""
    cases = [(f"{how}: {name}", keys, args, status, BYTES, how == "pipe")
             for name, keys, args, status in PICKONE_REDIRECTED
             for how in ["file", "pipe"] if how == "file" or keys is not None]
    cases += [(*case, True) for case in [
        ("pipe: bytes unchanged, no decoding", b"x\x1b[A", [b"["], ord("["), BYTES),
        ("pipe: Enter as it stands", b"\n", [b"\n"], 10, BYTES),
        ("UTF-8 pipe: \u00e9 gives 130", b"x\xc3\xa9", ["\u00e9\u00c9".encode()], 130, UTF8),
        ("UTF-8 pipe: a lead byte at the end is its own code", b"\xc3", [b"\xc3"], 0xC3, UTF8),
        ("UTF-8 pipe: \u0414 is not \u00f6", "\u0414\u00d6".encode(), ["\u00e4\u00c4\u00f6\u00d6".encode()], 153, UTF8),
        ("UTF-8 pipe: 1000 characters of 2 to 4 bytes, then a listed one",
         ("\u00e9\u042f\u4e2d\U0001F600" * 250 + "\u0434").encode(), ["\u0414\u0434\u041d\u043d".encode()], 180, UTF8),
    ]]
    for name, stdin, args, expected, env, pipe in cases:
        with open(os.devnull, "rb") if stdin is None else tempfile.TemporaryFile() as source:
            if not pipe and stdin is not None:
                source.write(stdin)
                source.seek(0)
            run = subprocess.run([PROGRAM, *args], capture_output=True, env=env, timeout=TIMEOUT,
                                 **(dict(input=stdin) if pipe else dict(stdin=source)))
        problems = []
        if run.returncode != expected:
            problems.append(f"status {run.returncode}, expected {expected}")
        if run.stdout or run.stderr:
            problems.append(f"wrote {run.stdout!r} {run.stderr!r}")
        check(results, name, problems)

    # A parent's non-blocking setting on a shared pipe is no end of input,
    # and no reason to spin: the wait is spent in the kernel.
    read, write = os.pipe()
    os.set_blocking(read, False)
    cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
    process = subprocess.Popen([PROGRAM, "y"], stdin=read, env=BYTES)
    # One that spins never sleeps, and spends the whole wait on the CPU.
    waiting_call(process.pid, NO_SPIN_WAIT)
    os.write(write, b"y")
    status = status_or_hung(process, TIMEOUT)
    cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (cpu_after.ru_utime + cpu_after.ru_stime) - (cpu_before.ru_utime + cpu_before.ru_stime)
    os.close(read)
    os.close(write)
    problems = [] if status == ord("y") else [f"status {status}"]
    if cpu >= 0.2:
        problems.append(f"used {cpu:.2f} s of CPU: it spun")
    check(results, "a non-blocking pipe is waited on", problems)

    # Input that cannot be read says why.
    folder = os.open("/", os.O_RDONLY)
    is_folder = subprocess.run([PROGRAM, "y"], stdin=folder, capture_output=True, env=BYTES, timeout=TIMEOUT)
    os.close(folder)
    closed = subprocess.run([PROGRAM, "y"], capture_output=True, env=BYTES, timeout=TIMEOUT,
                            preexec_fn=lambda: os.close(0))
    for name, run, cause in [("a folder", is_folder, "Is a directory"),
                             ("closed input", closed, "Bad file descriptor")]:
        message = f"pickone: cannot read the keys: {cause}\n".encode()
        problems = [] if run.returncode == 255 else [f"status {run.returncode}"]
        if run.stderr != message or run.stdout:
            problems.append(f"wrote {run.stdout!r}, {run.stderr!r}")
        check(results, f"{name} gives 255 and says why", problems)

    # A lead byte that nothing continues: the byte read ahead goes back to a
    # file, and so does a lead byte read ahead, held when the answer came.
    for name, keys, left in [("a byte read ahead goes back", b"\xc3y", b"y"),
                             ("a lead byte read ahead goes back", b"\xc3\xc3y", b"\xc3y")]:
        with tempfile.TemporaryFile() as source:
            source.write(keys)
            source.seek(0)
            run = subprocess.run([PROGRAM, b"\xc3"], stdin=source, env=UTF8, timeout=TIMEOUT)
            rest = source.read()
        check(results, f"UTF-8 file: {name}",
              [] if run.returncode == 0xC3 and rest == left else [f"status {run.returncode}, left {rest!r}"])

    # What PICKONE does not take stays in the pipe for the next reader.
    read, write = os.pipe()
    os.write(write, b"aby")
    os.close(write)
    subprocess.run([PROGRAM, "b"], stdin=read, env=BYTES, timeout=TIMEOUT)
    rest = os.read(read, 16)
    os.close(read)
    check(results, "reads no further than the accepted key", [] if rest == b"y" else [f"left {rest!r}"])


def usage_screen(results):
    run = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, capture_output=True, env=BYTES,
                         timeout=TIMEOUT)
    problems = []
    if run.stdout != usage("pickone"):
        problems.append(f"wrote {run.stdout[:80]!r}...")
    if run.returncode != 255:
        problems.append(f"status {run.returncode}, expected 255")
    check(results, "no list shows usage with 255", problems)


# Each adds its checks to the results (tests/lib/groups.py).
GROUPS = [
    usage_screen, key_cases, character_cases, terminal_replies, terminfo_entries, terminfo_places, sessions, typed_ahead,
    signal_cases, ignored_signals, other_callers, terminal_gone, job_control_scenarios, stopped_from_outside,
    time_limits, job_control, killed_while_stopped, redirected,
]


def main(groups, program, first_realtime=None, abort=None):
    global PROGRAM, FIRST_REALTIME, ABORT
    PROGRAM = program
    if first_realtime:
        FIRST_REALTIME = int(first_realtime)
    if abort:
        ABORT = int(abort)
    results = []
    for group in groups:
        group(results)
    return report(results)


if __name__ == "__main__":
    groups, arguments = chosen(GROUPS, sys.argv[1:])
    sys.exit(main(groups, *arguments[:3]))
