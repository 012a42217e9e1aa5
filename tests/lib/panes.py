"""Waiting on what a program in a tmux pane does: a program that reads keys
switches the pane's echo off once it is ready for them, and back on when it
is done; a shell command leaves a file behind; a process shows its state
in /proc."""

import os
import pathlib
import subprocess
import termios
import time


def wait_for_echo(tmux, on, timeout):
    """Waits until the pane's terminal has echo on (or off); False on time-out."""
    tty = subprocess.run(tmux + ["display-message", "-p", "#{pane_tty}"], capture_output=True,
                         text=True).stdout.strip()
    try:
        descriptor = os.open(tty, os.O_RDWR | os.O_NOCTTY)
    except OSError:
        return False  # the pane has ended already
    try:
        deadline = time.monotonic() + timeout
        while bool(termios.tcgetattr(descriptor)[3] & termios.ECHO) != on:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.01)
        return True
    except termios.error:
        return False  # the pane ended while we waited
    finally:
        os.close(descriptor)


def wait_for_file(path, timeout):
    """Waits until path exists; False on time-out."""
    deadline = time.monotonic() + timeout
    while not path.exists():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def process_state(pid):
    """The state letter in /proc (T: stopped, Z: dead, not yet reaped); None once gone."""
    try:
        return pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def state_becomes(pid, states, timeout):
    """Waits until the process is in one of states (a tuple of letters, None
    for gone); False on time-out."""
    deadline = time.monotonic() + timeout
    while process_state(pid) not in states:
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True


def status_or_hung(process, timeout):
    """The process's exit status, or "hung" (and it is killed) when it has
    not ended within timeout seconds."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "hung"


def blocked_call(pid):
    """The system call the process is blocked in, as its number and six
    arguments; None while it runs, or once it is gone."""
    try:
        fields = pathlib.Path(f"/proc/{pid}/syscall").read_text().split()
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None
    if len(fields) < 7 or not fields[0].isdigit():
        return None
    return [int(fields[0])] + [int(field, 16) for field in fields[1:7]]


def waiting_call(pid, timeout):
    """The number of the system call a process is first seen asleep in: for
    PICKONE once it has taken the terminal, its wait for keys. None if it
    never sleeps, or ends."""
    deadline = time.monotonic() + timeout
    while (call := blocked_call(pid)) is None or process_state(pid) != "S":
        if time.monotonic() > deadline or process_state(pid) in (None, "Z"):
            return None
        time.sleep(0.001)
    return call[0]


def waits_for_ever(pid, call_number, timeout):
    """Waits until the process is blocked in call_number (the key wait's
    pselect) with no time-out: it has done all it had to with what came
    before, a sequence's wait run out included. False on time-out."""
    deadline = time.monotonic() + timeout
    while True:
        call = blocked_call(pid)
        # pselect's fifth argument is its time-out, 0 for none; a stopped
        # process still shows the call it stopped in.
        if call is not None and call[0] == call_number and call[5] == 0 and process_state(pid) == "S":
            return True
        if time.monotonic() > deadline or process_state(pid) in (None, "Z"):
            return False
        time.sleep(0.001)


def bytes_read(pid):
    """What the process has read so far, in bytes, from any file; None once it is gone."""
    try:
        with open(f"/proc/{pid}/io") as counts:
            return next(int(line.split()[1]) for line in counts if line.startswith("rchar:"))
    except (OSError, StopIteration):
        return None
