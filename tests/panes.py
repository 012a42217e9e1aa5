"""Waiting on a tmux pane's terminal: a program that reads keys switches echo
off once it is ready for them, and back on when it is done."""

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
