"""Runs a test of an emulated program with the signal numbers that reach it.
qemu-user keeps some of this machine's signals for itself and moves the
others, each version its own way (7.2 passes SIGABRT as it is and makes 36
the program's first real-time signal, 10 makes them 35 and 38), so a probe
built for the processor and run under the same emulator says which of its
own signals each one sent from here became.

    emulated_signals.py PROBE TEST [ARGS...]

PROBE is the probe's launcher; TEST (a Python script) then runs as
TEST ARGS... FIRST_REALTIME ABORT, the signals to send for the program's
first real-time signal and for its SIGABRT."""

import os
import select
import signal
import subprocess
import sys
import time

# Only a limit for a probe that hangs: a loaded machine may be slow.
TIMEOUT = 60
WANTED = {"abort": "SIGABRT", "first real-time": "the first real-time signal"}


class Probe:
    def __init__(self, launcher):
        self.process = subprocess.Popen([launcher], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""
        if self.line(TIMEOUT) != "ready":
            self.close()
            raise RuntimeError("the probe did not start")

    def line(self, wait):
        """The probe's next line; "" when it ended, None when it said nothing."""
        deadline = time.monotonic() + wait
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 100)
            if not chunk:
                return ""
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def answer(self, number):
        """What signal NUMBER became: a line of the probe's, "" if it ended
        the emulator (or the program), None if nothing came of it. A byte
        written after the signal tells when the probe has acted on it: one
        the emulator keeps for itself is never seen at all."""
        self.process.send_signal(number)
        try:
            self.process.stdin.write(b"\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            return ""
        seen = self.line(TIMEOUT)
        if seen != "read" and seen and self.line(TIMEOUT) != "read":
            raise RuntimeError(f"the probe said {seen!r} for signal {number}, then no more")
        return None if seen == "read" else seen

    def close(self):
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass  # it ended (by the signal) before the line end could go
        try:
            self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


def learn(launcher):
    """The host signals that become the program's SIGABRT and its first
    real-time signal, by name; a name left out was not found."""
    found = {}
    probe = None
    try:
        for number in [int(signal.SIGABRT), *range(signal.SIGRTMIN, signal.SIGRTMAX + 1)]:
            if len(found) == len(WANTED):
                break
            probe = probe or Probe(launcher)
            seen = probe.answer(number)
            if seen in WANTED and seen not in found:
                found[seen] = number
            elif seen == "":
                probe.close()
                probe = None
        # Once more, in another order: an answer taken for another signal's
        # would show here.
        probe = probe or Probe(launcher)
        for name, number in reversed(found.items()):
            seen = probe.answer(number)
            if seen != name:
                raise RuntimeError(f"signal {number} gave {seen!r} the second time, {name!r} the first")
    finally:
        if probe:
            probe.close()
    return found


def main(launcher, test, *arguments):
    found = learn(launcher)
    missing = [WANTED[name] for name in WANTED if name not in found]
    if missing:
        print(f"no signal sent from here became the emulated program's {' or '.join(missing)}")
        return 1
    print(f"Emulated: SIGABRT is sent as {found['abort']}, "
          f"the first real-time signal as {found['first real-time']}", flush=True)
    run = subprocess.run([sys.executable, test, *arguments, str(found["first real-time"]), str(found["abort"])])
    return run.returncode


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
