"""Waiting on what a program in a tmux pane does: a program that reads keys
switches the pane's echo off once it is ready for them, and back on when it
is done; a shell command leaves a file behind."""

import os
import subprocess
import termios
import time


def wait_for_echo(tmux, on, timeout):
    """Waits until the pane's terminal has echo on (or off); False on time-out."""
    tty = subprocess.run(tmux + ["display-message", "-p", "#{pane_tty}"], capture_output=True,
                         text=True).stdout.strip()
    descriptor = os.open(tty, os.O_RDWR | os.O_NOCTTY)
    try:
        deadline = time.monotonic() + timeout
        while bool(termios.tcgetattr(descriptor)[3] & termios.ECHO) != on:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.01)
        return True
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
