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
