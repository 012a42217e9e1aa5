"""Waiting for something the tests can see happen: the one loop that looks
until it has, with a time limit only for what hangs."""

import time


def wait_until(condition, timeout, pause=0.01, gives_up=None):
    """Looks at condition() until it gives something true, and returns that;
    False once timeout seconds have passed, or gives_up() is true (what was
    waited for can no longer come). pause: the seconds between looks, or a
    function that waits between them (and may do work meanwhile)."""
    deadline = time.monotonic() + timeout
    nap = pause if callable(pause) else lambda: time.sleep(pause)
    while not (seen := condition()):
        if time.monotonic() > deadline or (gives_up is not None and gives_up()):
            return False
        nap()
    return seen


def growing_pause(first, longest):
    """A pause for wait_until that starts short and doubles up to longest:
    a wait that is often over at once costs next to nothing, a long one
    no more looks than it needs."""
    length = first

    def nap():
        nonlocal length
        time.sleep(length)
        length = min(2 * length, longest)
    return nap
