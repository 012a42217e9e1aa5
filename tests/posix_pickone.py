"""PICKONE end to end: at a real pseudo-terminal, and with redirected input."""

import fcntl
import os
import pathlib
import select
import shlex
import shutil
import signal
import subprocess
import sys
import termios
import time

from cases import report, usage
from panes import wait_for_echo, wait_for_file

PROGRAM = None
TIMEOUT = 5
# Keys and lists are bytes unless a case asks for a UTF-8 console.
BYTES = dict(os.environ, LC_ALL="C")
UTF8 = dict(os.environ, LC_ALL="C.UTF-8")


class Terminal:
    """PICKONE started on a fresh pseudo-terminal as its controlling terminal."""

    def __init__(self, answers, typed_ahead=b"", env=BYTES):
        self.master, slave = os.openpty()
        self.found = termios.tcgetattr(self.master)
        if typed_ahead:
            os.write(self.master, typed_ahead)

        def control_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        if isinstance(answers, str):
            answers = answers.encode("latin-1")
        self.process = subprocess.Popen([PROGRAM, answers], stdin=slave, stdout=slave, stderr=slave,
                                        env=env, preexec_fn=control_terminal)
        os.close(slave)
        self.output = b""

    def wait_until_taken(self):
        """Waits until PICKONE has switched echo off."""
        deadline = time.monotonic() + TIMEOUT
        while termios.tcgetattr(self.master)[3] & termios.ECHO:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError("terminal never left echo mode")
            time.sleep(0.005)

    def type(self, *chunks, pause=0.0):
        for chunk in chunks:
            os.write(self.master, chunk)
            if pause:
                time.sleep(pause)

    def finish(self):
        """Waits for the end; returns the status (negative: killed by that signal)."""
        try:
            status = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = "hung"
        self.modes = termios.tcgetattr(self.master)
        while select.select([self.master], [], [], 0.05)[0]:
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
]


# At a UTF-8 console: answers and keys as UTF-8, code page 437 codes out.
UTF8_KEY_CASES = [
    ("UTF-8: \u00e9 gives its DOS code 130", "\u00e9\u00c9".encode(), [b"x", "\u00e9".encode()], 130),
    ("UTF-8: \u00c9 gives 144", "\u00e9\u00c9".encode(), ["\u00c9".encode()], 144),
    ("UTF-8: a character split across reads", "\u00e9".encode(), [b"\xc3", b"\xa9"], 130),
    ("UTF-8: no DOS code, matched byte by byte", "\u20ac".encode(), ["\u20ac".encode()], 0xE2),
    ("UTF-8: a stray byte is its own code", b"\xe9", [b"\xe9"], 0xE9),
    ("UTF-8: scan codes are never joined", b"\x85", [b"\x1b[23~"], 133),
]


def key_cases(results):
    cases = [(c, BYTES) for c in KEY_CASES] + [(c, UTF8) for c in UTF8_KEY_CASES]
    for (name, answers, chunks, expected), env in cases:
        term = Terminal(answers, env=env)
        term.wait_until_taken()
        term.type(*chunks, pause=0.01)
        status = term.finish()
        problems = []
        if status != expected:
            problems.append(f"status {status}, expected {expected}")
        if term.output:
            problems.append(f"wrote or echoed {term.output!r}")
        if not term.restored():
            problems.append("terminal modes not restored")
        check(results, name, problems)


def typed_ahead(results):
    term = Terminal("nYy", typed_ahead=b"xYn")
    status = term.finish()
    check(results, "keys typed ahead are read first, in order",
          [] if status == ord("Y") else [f"status {status}, expected {ord('Y')}"])


def signal_cases(results):
    for name, deliver, number in [
        ("Ctrl-C ends by SIGINT", lambda t: t.type(b"\x03"), signal.SIGINT),
        ("Ctrl-\\ ends by SIGQUIT", lambda t: t.type(b"\x1c"), signal.SIGQUIT),
        ("SIGTERM", lambda t: t.process.send_signal(signal.SIGTERM), signal.SIGTERM),
        ("SIGHUP", lambda t: t.process.send_signal(signal.SIGHUP), signal.SIGHUP),
        ("signal in the middle of a sequence", lambda t: (t.type(b"\x1b["), t.process.send_signal(signal.SIGTERM)),
         signal.SIGTERM),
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
        check(results, name, problems)


def job_control(results):
    """Ctrl-Z under an interactive shell: stopped with the terminal restored,
    then resumed by fg with the terminal taken again."""
    if not shutil.which("tmux"):
        if os.environ.get("CI") == "true":
            check(results, "Ctrl-Z and fg", ["tmux is missing"])
        else:
            print("skipped Ctrl-Z and fg: tmux is not installed")
        return
    folder = pathlib.Path(f"/tmp/pickone-jobs-{os.getpid()}")
    folder.mkdir()
    tmux = ["tmux", "-L", folder.name]

    def keys(*names):
        subprocess.run(tmux + ["send-keys", *names], check=True)

    def echo_is(on):
        return wait_for_echo(tmux, on, TIMEOUT)

    def file_appears(name):
        # A little longer, so the shell has finished writing it.
        found = wait_for_file(folder / name, TIMEOUT)
        time.sleep(0.05)
        return found

    screen = ""
    problems = []
    try:
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", str(folder),
                               "env -i PATH=/usr/bin:/bin TERM=screen PS1='$ ' sh -i"], check=True)
        keys("stty -a > before.txt", "Enter")
        steps = [
            (lambda: file_appears("before.txt"), "the shell never started"),
            (lambda: keys(shlex.quote(os.path.abspath(PROGRAM)) + " y", "Enter") or echo_is(False),
             "PICKONE never took the terminal"),
            (lambda: keys("C-z") or echo_is(True), "Ctrl-Z did not give the terminal back"),
            (lambda: keys("stty -a > stopped.txt", "Enter") or file_appears("stopped.txt"),
             "the shell did not run after Ctrl-Z"),
            (lambda: keys("fg", "Enter") or echo_is(False), "fg did not give PICKONE the terminal again"),
            (lambda: keys("-l", "xy") or echo_is(True), "PICKONE did not end on its key"),
            (lambda: keys("echo $? > status.txt", "Enter") or file_appears("status.txt"), "no status"),
        ]
        for step, failure in steps:
            if not step():
                problems.append(failure)
                break
        screen = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)

    def read(name):
        path = folder / name
        return path.read_text() if path.exists() else None

    if read("stopped.txt") is None or read("stopped.txt") != read("before.txt"):
        problems.append("terminal modes not restored while stopped")
    if (read("status.txt") or "").strip() != str(ord("y")):
        problems.append(f"status after fg {read('status.txt')!r}, expected {ord('y')}")
    if "xy" in screen:
        problems.append("keys echoed after fg")
    shutil.rmtree(folder, ignore_errors=True)
    check(results, "Ctrl-Z stops with the terminal restored, fg takes it again", problems)


def redirected(results):
    for case in [
        ("pipe bytes unchanged, no decoding", b"x\x1b[A", "[", ord("[")),
        ("pipe Enter as it stands", b"\n", "\n", 10),
        ("end of input gives 255", b"abc", "z", 255),
        ("empty input gives 255", b"", "z", 255),
        ("UTF-8 pipe: \u00e9 gives 130", b"x\xc3\xa9", "\u00e9\u00c9", 130, UTF8),
        ("UTF-8 pipe: a lead byte at the end is its own code", b"\xc3", b"\xc3", 0xC3, UTF8),
    ]:
        name, stdin, answers, expected = case[:4]
        env = case[4] if len(case) > 4 else BYTES
        run = subprocess.run([PROGRAM, answers], input=stdin, capture_output=True, env=env,
                             timeout=TIMEOUT)
        problems = []
        if run.returncode != expected:
            problems.append(f"status {run.returncode}, expected {expected}")
        if run.stdout or run.stderr:
            problems.append(f"wrote {run.stdout!r} {run.stderr!r}")
        check(results, name, problems)

    # What PICKONE does not take stays in the file for the next reader.
    with open(os.devnull, "rb") as null:
        run = subprocess.run([PROGRAM, "y"], stdin=null, capture_output=True, env=BYTES, timeout=TIMEOUT)
    check(results, "/dev/null gives 255", [] if run.returncode == 255 else [f"status {run.returncode}"])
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


def main(program):
    global PROGRAM
    PROGRAM = program
    results = []
    usage_screen(results)
    key_cases(results)
    typed_ahead(results)
    signal_cases(results)
    job_control(results)
    redirected(results)
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
