"""Runs the example scripts (examples/*.sh) as written, with each answer fed
to standard input: from the source tree with the built programs first on
PATH, and copied beside the programs with none on PATH. Then at a terminal:
the box drawn while PICKONE waits (tmux), and the menu answered from the
keyboard of a pseudo-terminal, cursor and function keys among the wrong
keys, and a lone Escape.

    posix_examples.py [--groups | --group NAME] PROGRAM_FOLDER"""

import fcntl
import os
import pathlib
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import termios
import time

from lib.cases import BOX, EXAMPLES, MENU, report, skipped
from lib.groups import chosen
from lib.locales import make_locales
from lib.panes import echo_on, status_or_hung, wait_for_echo, wait_for_file
from lib.waits import wait_until

EXAMPLE_FOLDER = pathlib.Path(__file__).resolve().parent.parent / "examples"
PROGRAMS = ["flank", "pickone"]
# Where none of the built programs is.
SYSTEM_PATH = "/usr/bin:/bin"
# Only a limit for a run that hangs: a loaded machine may be slow.
TIMEOUT = 60


def piped_runs(program_folder):
    """Each example script with each of its answers piped in, from both
    places, in each character set."""
    results = []
    # Bytes as FLANK writes them unchanged, at a UTF-8 console, and in a
    # set that lacks the side bars.
    charsets = {None: {"LC_ALL": "C"}, "utf-8": {"LC_ALL": "C.UTF-8"}}
    single_byte, reason = make_locales(program_folder / "example-locales")
    if single_byte:
        charsets["iso-8859-1"] = single_byte["iso-8859-1"]
    elif reason is None:
        pass
    elif os.environ.get("CI") == "true":
        results.append(("example scripts in ISO-8859-1", False, reason))
    else:
        print(f"skipped: the example scripts in ISO-8859-1, as {reason}")
    with tempfile.TemporaryDirectory() as beside:
        for program in PROGRAMS:
            shutil.copy(program_folder / program, beside)
        for example in EXAMPLES:
            shutil.copy(EXAMPLE_FOLDER / example.files["posix"], beside)
        placements = [
            ("on PATH", EXAMPLE_FOLDER, f"{program_folder}{os.pathsep}{SYSTEM_PATH}"),
            ("beside the programs", pathlib.Path(beside), SYSTEM_PATH),
        ]
        for example in EXAMPLES:
            for placement, folder, path in placements:
                script = folder / example.files["posix"]
                for charset, settings in charsets.items():
                    env = dict(os.environ, PATH=path, **settings)
                    for name, keys, answer, status in example.runs:
                        results.append(piped_run(script, keys, env, example.output(answer, charset=charset),
                                                 status, f"{script.name} {placement}, {name} "
                                                 f"(LC_ALL={settings['LC_ALL']})"))
    return results


def piped_run(script, keys, env, expected, status, name):
    """keys: bytes fed through a pipe, or None for the null device."""
    if keys is None:
        run = subprocess.run(["sh", script], stdin=subprocess.DEVNULL, capture_output=True, env=env,
                             cwd=tempfile.gettempdir(), timeout=TIMEOUT)
    else:
        run = subprocess.run(["sh", script], input=keys, capture_output=True, env=env,
                             cwd=tempfile.gettempdir(), timeout=TIMEOUT)
    problems = []
    if run.stdout != expected:
        problems.append(f"wrote {run.stdout!r}, expected {expected!r}")
    if run.returncode != status:
        problems.append(f"status {run.returncode}, expected {status}")
    return (name, not problems, "; ".join(problems))


def box_at_a_terminal(program_folder):
    """At a UTF-8 terminal the box shows, side bars and all, before PICKONE
    waits, and the answer is taken from the keyboard."""
    name = "example script at a UTF-8 terminal"
    if not shutil.which("tmux"):
        if os.environ.get("CI") == "true":
            return [(name, False, "tmux is missing")]
        return [skipped(name, "tmux is not installed")]
    path = f"{program_folder}{os.pathsep}{SYSTEM_PATH}"
    folder = pathlib.Path(f"/tmp/box-example-{os.getpid()}")
    folder.mkdir()
    tmux = ["tmux", "-L", folder.name]
    env = dict(os.environ, PATH=path, LC_ALL="C.UTF-8")
    script = f"sh {shlex.quote(str(EXAMPLE_FOLDER / BOX.files['posix']))}; echo $? > status.part; mv status.part status.txt"
    problems = []
    try:
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", str(folder), script],
                       env=env, check=True)
        if not wait_for_echo(tmux, False, TIMEOUT):
            problems.append("PICKONE never took the terminal")
        # tmux draws what the pane wrote in its own time.
        expected = BOX.output(b"", charset="utf-8").decode().splitlines()
        shown = []

        def box_shown():
            shown[:] = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                                      text=True).stdout.splitlines()
            return shown[:3] == expected
        if not wait_until(box_shown, TIMEOUT):
            problems.append(f"screen while waiting {shown[:4]!r}, expected {expected!r}")
        subprocess.run(tmux + ["send-keys", "y"], check=True)
        if not wait_for_file(folder / "status.txt", TIMEOUT):
            problems.append("the script did not end on its key")
        else:
            if (folder / "status.txt").read_text().strip() != "0":
                problems.append(f"status {(folder / 'status.txt').read_text().strip()}")
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)
    return [(name, not problems, "; ".join(problems))]


# The menu at a terminal: name, keys typed once PICKONE waits (each a write
# of its own), the line the script ends with, its status.
MENU_TYPED = [(f"choice {key}", [key.encode()], answer, status) for key, answer, status in
              [("1", b"Backing up.\n", 0), ("2", b"Restoring.\n", 0), ("3", b"Checking the disk.\n", 0),
               ("4", b"Cleaning up.\n", 0)]] + [
    ("a lone Escape", [b"\x1b"], b"Cancelled.\n", 0),
    # Their sequences start with Escape; as keys they are 0 and a scan code
    # (72, 59, 63) that the menu does not list.
    ("Up, F1, F5, Enter and keys it does not list, then a choice",
     [b"\x1b[A", b"\x1bOP", b"\x1b[15~", b"\r", b"x", b"5", b"3"], b"Checking the disk.\n", 0),
    ("Down and 0, then a lone Escape", [b"\x1b[B", b"0", b"\x1b"], b"Cancelled.\n", 0),
]
# Long enough for PICKONE to tell a lone Escape (ESCDELAY, 50 ms) from the
# start of a sequence.
KEY_PAUSE = 0.2


def menu_at_a_terminal(program_folder):
    """menu.sh at a pseudo-terminal that is its controlling terminal, the
    keys typed there: exact bytes on the terminal and the status."""
    env = {name: value for name, value in os.environ.items()
           if name not in ("TERM", "TERMINFO", "TERMINFO_DIRS", "ESCDELAY")}
    env.update(PATH=f"{program_folder}{os.pathsep}{SYSTEM_PATH}", LC_ALL="C.UTF-8")
    command = ["sh", str(EXAMPLE_FOLDER / MENU.files["posix"])]
    results = []
    for name, keys, answer, status in MENU_TYPED:
        expected = MENU.output(answer, line_end=b"\r\n", charset="utf-8")
        output, got = typed_run(command, keys, env)
        problems = []
        if output != expected:
            problems.append(f"the terminal got {output!r}, expected {expected!r}")
        if got != status:
            problems.append(f"status {got}, expected {status}")
        results.append((f"menu.sh at a terminal, {name}", not problems, "; ".join(problems)))
    return results


def typed_run(command, keys, env):
    """Runs command at a fresh pseudo-terminal and types the keys there once
    the terminal's echo is off (PICKONE waits); returns what the terminal
    got and the status ("hung" if it did not end)."""
    master, slave = os.openpty()

    def take_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env,
                               preexec_fn=take_terminal, cwd=tempfile.gettempdir())
    os.close(slave)
    output = bytearray()

    def read_for(seconds):
        deadline = time.monotonic() + seconds
        while select.select([master], [], [], max(0.0, deadline - time.monotonic()))[0]:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal's last process has gone
                return
            if not chunk:
                return
            output.extend(chunk)

    try:
        # What it writes meanwhile is read as it comes.
        wait_until(lambda: not echo_on(master) or process.poll() is not None, TIMEOUT,
                   pause=lambda: read_for(0.01))
        for chunk in keys:
            os.write(master, chunk)
            read_for(KEY_PAUSE)
        status = status_or_hung(process, TIMEOUT)
        read_for(0.2)
    finally:
        os.close(master)
    return bytes(output), status


# Each gives its checks' results (tests/lib/groups.py).
GROUPS = [piped_runs, box_at_a_terminal, menu_at_a_terminal]


def main(groups, program_folder):
    program_folder = pathlib.Path(program_folder).resolve()
    results = []
    for group in groups:
        results += group(program_folder)
    return report(results)


if __name__ == "__main__":
    groups, arguments = chosen(GROUPS, sys.argv[1:])
    sys.exit(main(groups, *arguments[:1]))
