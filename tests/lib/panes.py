"""Waiting on what a program in a tmux pane does: a program that reads keys
switches the pane's echo off once it is ready for them, and back on when it
is done; a shell command leaves a file behind; a process shows its state
in /proc."""

import os
import pathlib
import subprocess
import termios

from .waits import wait_until


def echo_on(terminal):
    """Whether the terminal (either side of a pseudo-terminal) echoes."""
    return bool(termios.tcgetattr(terminal)[3] & termios.ECHO)


def wait_for_echo(tmux, on, timeout):
    """Waits until the pane's terminal has echo on (or off); False on time-out."""
    tty = subprocess.run(tmux + ["display-message", "-p", "#{pane_tty}"], capture_output=True,
                         text=True).stdout.strip()
    try:
        descriptor = os.open(tty, os.O_RDWR | os.O_NOCTTY)
    except OSError:
        return False  # the pane has ended already
    try:
        return wait_until(lambda: echo_on(descriptor) == on, timeout)
    except termios.error:
        return False  # the pane ended while we waited
    finally:
        os.close(descriptor)


def wait_for_file(path, timeout):
    """Waits until path exists; False on time-out."""
    return wait_until(path.exists, timeout)


def process_state(pid):
    """The state letter in /proc (T: stopped, Z: dead, not yet reaped); None once gone."""
    try:
        return pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def gone(pid):
    """Whether the process has ended (reaped or not)."""
    return process_state(pid) in (None, "Z")


def state_becomes(pid, states, timeout):
    """Waits until the process is in one of states (a tuple of letters, None
    for gone); False on time-out."""
    return wait_until(lambda: process_state(pid) in states, timeout, pause=0.005)


def status_or_hung(process, timeout):
    """The process's exit status, or "hung" (and it is killed) when it has
    not ended within timeout seconds."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "hung"


def pending_signals(pid):
    """The signals sent to the process and not yet taken by it, its
    threads' and its own; None once it is gone."""
    try:
        lines = pathlib.Path(f"/proc/{pid}/status").read_text().splitlines()
    except (FileNotFoundError, ProcessLookupError):
        return None
    bits = 0
    for line in lines:
        if line.startswith(("SigPnd:", "ShdPnd:")):
            bits |= int(line.split()[1], 16)
    return {number for number in range(1, 65) if bits >> (number - 1) & 1}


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
    call = wait_until(lambda: (call := blocked_call(pid)) is not None and process_state(pid) == "S" and call,
                      timeout, pause=0.001, gives_up=lambda: gone(pid))
    return call[0] if call else None


def waits_for_ever(pid, call_number, timeout):
    """Waits until the process is blocked in call_number (the key wait's
    pselect) with no time-out: it has done all it had to with what came
    before, a sequence's wait run out included. False on time-out."""
    def waits():
        call = blocked_call(pid)
        # pselect's fifth argument is its time-out, 0 for none; a stopped
        # process still shows the call it stopped in.
        return call is not None and call[0] == call_number and call[5] == 0 and process_state(pid) == "S"
    return wait_until(waits, timeout, pause=0.001, gives_up=lambda: gone(pid))


def bytes_read(pid):
    """What the process has read so far, in bytes, from any file; None once it is gone."""
    try:
        with open(f"/proc/{pid}/io") as counts:
            return next(int(line.split()[1]) for line in counts if line.startswith("rchar:"))
    except (OSError, StopIteration):
        return None


def has_read(pid, target, timeout, pause=0.001):
    """Waits until the process has read target bytes in all (bytes_read's
    count), or has ended; False on time-out."""
    return wait_until(lambda: (read := bytes_read(pid)) is None or read >= target or gone(pid), timeout,
                      pause=pause)
