"""PICKONE under job control, as a shell runs it: this script leads a session
of its own on a fresh pseudo-terminal and starts PICKONE in a process group
of its own, in front or behind, then plays one scenario. It prints one JSON
line: the problems found (none: []).

    python3 -m lib.job_control PROGRAM SCENARIO   (from tests/)

posix_pickone.py starts it with a new session (start_new_session), so that
it can take the terminal as its controlling one."""

import fcntl
import json
import os
import pathlib
import resource
import signal
import subprocess
import sys
import termios
import time

from .panes import (blocked_call, echo_on, pending_signals, process_state, state_becomes, status_or_hung, waiting_call,
                    waits_for_ever)
from .waits import wait_until

# Only a limit for what hangs: a loaded machine may be slow.
TIMEOUT = 30
# Where lib is, for the reporter of the orphaned group.
TESTS = pathlib.Path(__file__).resolve().parents[1]
# A program that waits in the kernel uses next to nothing; one that spins
# uses all of a core.
CPU_LIMIT = 0.5
# The wait for the rest of a sequence while the terminal hangs up: far
# longer than any test takes.
SEQUENCE_WAIT_MS = 60000
# Linux's ioctl that hangs a terminal up, as vhangup does; it needs
# CAP_SYS_ADMIN.
TIOCVHANGUP = 0x5437


class Job:
    def __init__(self, program, answers=b"y", front=True, ignored=(), blocked=()):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
        self.found = termios.tcgetattr(self.master)
        self.problems = []
        self.status = None
        self.cpu = 0.0
        slave = self.slave

        def enter_group():
            os.setpgid(0, 0)
            if front:
                os.tcsetpgrp(slave, os.getpid())
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for number in signal.valid_signals() - {signal.SIGKILL, signal.SIGSTOP}:
                signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)
            signal.pthread_sigmask(signal.SIG_SETMASK, blocked)

        self.process = subprocess.Popen([program, answers], stdin=slave, stdout=slave, stderr=slave,
                                        env=dict(os.environ, LC_ALL="C"), preexec_fn=enter_group)
        self.pid = self.process.pid

    def modes(self):
        return termios.tcgetattr(self.master)

    def echo_is(self, on):
        return wait_until(lambda: echo_on(self.master) == on, TIMEOUT, pause=0.005)

    def expect(self, condition, problem):
        if not condition:
            self.problems.append(problem)
        return condition

    def becomes_stopped(self):
        return state_becomes(self.pid, ("T",), TIMEOUT)

    def to_front(self):
        os.tcsetpgrp(self.slave, self.pid)
        os.killpg(self.pid, signal.SIGCONT)

    def take_back(self):
        os.tcsetpgrp(self.slave, os.getpgrp())

    def wait(self, until_stopped=False):
        """Waits for the end (or a stop); the status as the shell sees it:
        an exit code, -N for death by signal N, "stopped by SIGNAME" or "hung"."""
        flags = os.WNOHANG | (os.WUNTRACED if until_stopped else 0)
        reaped = wait_until(lambda: (seen := os.wait4(self.pid, flags))[0] and seen, TIMEOUT, pause=0.005)
        if not reaped:
            os.kill(self.pid, signal.SIGKILL)
            self.cpu += os.wait4(self.pid, 0)[2].ru_utime
            return "hung"
        _, status, usage = reaped
        self.cpu += usage.ru_utime + usage.ru_stime
        if os.WIFSTOPPED(status):
            return f"stopped by {signal.Signals(os.WSTOPSIG(status)).name}"
        return os.WEXITSTATUS(status) if os.WIFEXITED(status) else -os.WTERMSIG(status)

    def finish(self, expected, modes=None):
        """Waits for the end; checks the status, the CPU time and that the
        modes are back as found (or as modes says)."""
        status = self.wait()
        self.expect(status == expected, f"status {status}, expected {expected}")
        self.expect(self.cpu < CPU_LIMIT, f"used {self.cpu:.2f} s of CPU: it spun")
        if modes is not None:
            after = self.modes()
            self.expect(after[:4] == modes[:4] and after[6] == modes[6], "terminal modes not as they should be")
        return self.problems


def in_front_then_taken_away(program):
    """Another group takes the terminal; SIGTERM must still end PICKONE, which
    must not touch a terminal that is no longer its own (that would stop it)."""
    job = Job(program)
    if not job.expect(job.echo_is(False), "terminal never taken"):
        return job.finish(None)
    job.take_back()
    raw = job.modes()
    os.kill(job.pid, signal.SIGTERM)
    status = job.wait(until_stopped=True)
    job.expect(status == -signal.SIGTERM, f"status {status}, expected death by SIGTERM")
    job.expect(job.modes()[:4] == raw[:4], "changed the modes of a terminal not its own")
    if str(status).startswith("stopped"):
        os.kill(job.pid, signal.SIGKILL)
        job.wait()
    return job.problems


def orphaned(program):
    """Behind, in a group no shell can bring to the front (its parent has
    left the session): the system refuses instead of stopping, and PICKONE
    must give up with 255, not spin."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    found = termios.tcgetattr(master)
    read_end, write_end = os.pipe()
    # The group's only member outside PICKONE is a reporter whose parent
    # exits at once: it reports PICKONE's status and CPU time through the pipe.
    # It starts PICKONE only once it has a new parent, outside the session:
    # before that the group is not yet orphaned, and a read would stop it.
    reporter = ("import os, signal, subprocess, sys\n"
                "sys.path.insert(0, %r)\n"
                "from lib.waits import wait_until\n"
                "for number in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP):\n"
                "    signal.signal(number, signal.SIG_DFL)\n"
                "os.setpgid(0, 0)\n"
                "parent = os.getpid()\n"
                "if os.fork(): os._exit(0)\n"
                "wait_until(lambda: os.getppid() != parent, %d, pause=0.001)\n"
                "p = subprocess.Popen([sys.argv[1], b'y'], env=dict(os.environ, LC_ALL='C'))\n"
                "try:\n"
                "    status = p.wait(timeout=%d)\n"
                "except subprocess.TimeoutExpired:\n"
                "    p.kill(); p.wait(); status = 'hung'\n"
                "u = os.times()\n"
                "os.write(%d, repr((status, u.children_user + u.children_system)).encode())\n"
                % (str(TESTS), TIMEOUT, TIMEOUT, write_end))
    subprocess.run([sys.executable, "-c", reporter, program], stdin=slave, stdout=slave, stderr=slave,
                   pass_fds=[write_end])
    os.close(write_end)
    got = b""
    while chunk := os.read(read_end, 100):
        got += chunk
    problems = []
    if not got:
        return ["no report"]
    status, cpu = eval(got.decode())
    if status != 255:
        problems.append(f"status {status}, expected 255")
    if cpu >= CPU_LIMIT:
        problems.append(f"used {cpu:.2f} s of CPU: it spun")
    if termios.tcgetattr(master)[:4] != found[:4]:
        problems.append("changed the terminal")
    return problems


def stopped_and_continued(program):
    """SIGSTOP and SIGCONT from outside, with the terminal left alone
    meanwhile: the modes to put back at the end are still the ones found."""
    job = Job(program)
    if job.expect(job.echo_is(False), "terminal never taken"):
        waiting = waiting_call(job.pid, TIMEOUT)
        os.kill(job.pid, signal.SIGSTOP)
        job.expect(job.wait(until_stopped=True) == "stopped by SIGSTOP", "SIGSTOP did not stop it")
        os.kill(job.pid, signal.SIGCONT)
        # The key comes once PICKONE has acted on SIGCONT and waits again.
        job.expect(waiting is not None and waits_for_ever(job.pid, waiting, TIMEOUT), "not waiting after SIGCONT")
        os.write(job.master, b"y")
    return job.finish(ord("y"), job.found)


def waiting_in_front(program):
    """A long wait for a key is spent in the kernel."""
    job = Job(program)
    if job.expect(job.echo_is(False), "terminal never taken"):
        time.sleep(1.5)
        os.write(job.master, b"y")
    return job.finish(ord("y"), job.found)


def stopped_by_ctrl_z(job):
    """Ctrl-Z: PICKONE stops by SIGTSTP, as a shell reports it ("Stopped"),
    and the shell takes the terminal back."""
    os.write(job.master, b"\x1a")
    status = job.wait(until_stopped=True)
    if not job.expect(status == "stopped by SIGTSTP", f"Ctrl-Z: {status}, expected stopped by SIGTSTP"):
        return False
    job.take_back()
    return True


def changed_while_stopped(program, character, setting, answers, typed, expected):
    """Ctrl-Z, then the user changes a control character at the shell (stty
    intr ^G, say) and brings PICKONE back: the setting must survive
    PICKONE's end, and PICKONE must read typed by the new settings."""
    job = Job(program, answers)
    if not job.expect(job.echo_is(False), "terminal never taken"):
        return job.finish(None)
    if not stopped_by_ctrl_z(job):
        return job.finish(None)
    stopped = job.modes()
    job.expect(stopped[:4] == job.found[:4] and stopped[6] == job.found[6], "modes not restored while stopped")
    changed = termios.tcgetattr(job.slave)
    changed[6][character] = setting
    termios.tcsetattr(job.slave, termios.TCSANOW, changed)
    changed = termios.tcgetattr(job.master)
    job.to_front()
    if job.expect(job.echo_is(False), "fg did not give it the terminal again"):
        os.write(job.master, typed)
    return job.finish(expected, changed)


def stopped_then_signalled(program):
    """Brought back by fg after Ctrl-Z, PICKONE's own handlers must be back:
    SIGTERM then ends it with the terminal restored."""
    job = Job(program)
    if job.expect(job.echo_is(False), "terminal never taken") and stopped_by_ctrl_z(job):
        job.to_front()
        if job.expect(job.echo_is(False), "fg did not give it the terminal again"):
            os.kill(job.pid, signal.SIGTERM)
    return job.finish(-signal.SIGTERM, job.found)


def continued_after_fg(program):
    """Ctrl-Z, fg, then a SIGCONT from outside (kill -CONT): PICKONE takes
    the terminal again and waits on; the stop it acted on once must not
    stop it a second time."""
    job = Job(program)
    if not (job.expect(job.echo_is(False), "terminal never taken") and stopped_by_ctrl_z(job)):
        return job.finish(None)
    job.to_front()
    waiting = waiting_call(job.pid, TIMEOUT) if job.echo_is(False) else None
    if not job.expect(waiting is not None and waits_for_ever(job.pid, waiting, TIMEOUT),
                      "fg did not give it the terminal again"):
        return job.finish(None)
    os.kill(job.pid, signal.SIGCONT)
    # Taken, and then either waiting for a key again or stopped.
    job.expect(wait_until(lambda: signal.SIGCONT not in (pending_signals(job.pid) or ())
                          and (process_state(job.pid) == "T" or waits_for_ever(job.pid, waiting, 0)),
                          TIMEOUT, pause=0.001), "never acted on SIGCONT")
    os.write(job.master, b"y")
    status = job.wait(until_stopped=True)
    job.expect(status == ord("y"), f"after SIGCONT: {status}, expected {ord('y')}")
    if str(status).startswith("stopped"):
        os.kill(job.pid, signal.SIGKILL)
        job.wait()
    else:
        after = job.modes()
        job.expect(after[:4] == job.found[:4] and after[6] == job.found[6], "terminal modes not restored")
    return job.problems


def stopped_from_outside(program, number):
    """kill -TTIN (or -TTOU) while PICKONE waits: it stops by that signal,
    as the shell reports it, with the terminal put back, and takes it again
    when brought back."""
    job = Job(program)
    name = signal.Signals(number).name
    if not job.expect(job.echo_is(False), "terminal never taken"):
        return job.finish(None)
    os.kill(job.pid, number)
    status = job.wait(until_stopped=True)
    if not job.expect(status == f"stopped by {name}", f"{name}: {status}, expected stopped by {name}"):
        return job.finish(None)
    stopped = job.modes()
    job.expect(stopped[:4] == job.found[:4] and stopped[6] == job.found[6], "modes not restored while stopped")
    job.take_back()
    job.to_front()
    if job.expect(job.echo_is(False), "fg did not give it the terminal again"):
        os.write(job.master, b"y")
    return job.finish(ord("y"), job.found)


def read_from_behind(program):
    """The terminal taken away while PICKONE waits, and a key typed: PICKONE
    must not read it from behind, nor give up, but wait stopped until it is
    brought back, then answer with the first listed key."""
    job = Job(program)
    if not job.expect(job.echo_is(False), "terminal never taken"):
        return job.finish(None)
    job.take_back()
    os.write(job.master, b"x")
    if job.expect(job.becomes_stopped(), "did not wait stopped behind the shell"):
        job.to_front()
        os.write(job.master, b"y")
    return job.finish(ord("y"))


def started_behind(program, ignored=(), blocked=()):
    """Started with & (behind the shell): it waits stopped, using no CPU,
    until it is brought to the front, then reads its key."""
    job = Job(program, front=False, ignored=ignored, blocked=blocked)
    if job.expect(job.becomes_stopped(), "did not wait stopped behind the shell"):
        job.to_front()
        if job.expect(job.echo_is(False), "never took the terminal in front"):
            os.write(job.master, b"y")
    return job.finish(ord("y"), job.found)


def started_behind_then_signalled(program):
    """Brought to the front from behind, PICKONE's own handlers must be back:
    SIGTERM then ends it with the terminal restored."""
    job = Job(program, front=False)
    if job.expect(job.becomes_stopped(), "did not wait stopped behind the shell"):
        job.to_front()
        if job.expect(job.echo_is(False), "never took the terminal in front"):
            os.kill(job.pid, signal.SIGTERM)
    return job.finish(-signal.SIGTERM, job.found)


def waits_in_a_sequence(master, pid, waiting):
    """Escape typed: PICKONE waits, with a time-out, for the rest."""
    os.write(master, b"\x1b")
    return wait_until(lambda: (call := blocked_call(pid)) is not None and call[0] == waiting and call[5] != 0
                      and process_state(pid) == "S", TIMEOUT, pause=0.001)


def stopped(pid):
    os.kill(pid, signal.SIGSTOP)
    return state_becomes(pid, ("T",), TIMEOUT)


def stopped_and_continued_at(pid, waiting):
    if not stopped(pid):
        return False
    os.kill(pid, signal.SIGCONT)
    return waits_for_ever(pid, waiting, TIMEOUT)


# Where PICKONE is when its terminal hangs up: what puts it there, given
# the terminal's master side, its process and the call it waits for keys in.
HANG_UP_STATES = {
    "waiting": lambda master, pid, waiting: waits_for_ever(pid, waiting, TIMEOUT),
    "inside a sequence": waits_in_a_sequence,
    "stopped then continued": lambda master, pid, waiting: stopped_and_continued_at(pid, waiting),
    "stopped": lambda master, pid, waiting: stopped(pid),
}


def hung_up(program, state, other_end_open=False):
    """The terminal hangs up under a PICKONE that leads its session: the
    system sends it SIGHUP, by which it must die, in every state, and not
    take the end of its input for no answer. With the other end still open
    the terminal lives on, with the modes it was found with."""
    master, slave = os.openpty()
    found = termios.tcgetattr(master)
    name = os.ttyname(slave)

    def lead():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        for number in signal.valid_signals() - {signal.SIGKILL, signal.SIGSTOP}:
            signal.signal(number, signal.SIG_DFL)

    # Escape listed: a sequence cut short by the end would answer 27.
    process = subprocess.Popen([program, b"y\x1b"], stdin=slave, stdout=slave, stderr=slave, preexec_fn=lead,
                               env=dict(os.environ, LC_ALL="C", ESCDELAY=str(SEQUENCE_WAIT_MS)))
    os.close(slave)
    problems = []
    taken = wait_until(lambda: not echo_on(master), TIMEOUT, pause=0.005, gives_up=lambda: process.poll() is not None)
    waiting = waiting_call(process.pid, TIMEOUT) if taken else None
    if waiting is None or not HANG_UP_STATES[state](master, process.pid, waiting):
        problems.append(f"never {state}")
    if other_end_open:
        hanger = os.open(name, os.O_RDWR | os.O_NOCTTY)
        try:
            fcntl.ioctl(hanger, TIOCVHANGUP)
        except PermissionError:
            process.kill()
            process.wait()
            return {"skipped": "hanging a terminal up needs CAP_SYS_ADMIN"}
        finally:
            os.close(hanger)
    else:
        os.close(master)
    status = status_or_hung(process, TIMEOUT)
    if status != -signal.SIGHUP:
        problems.append(f"status {status}, expected death by SIGHUP")
    if other_end_open:
        modes = termios.tcgetattr(master)
        if modes[:4] != found[:4] or modes[6] != found[6]:
            problems.append("terminal modes not restored")
        os.close(master)
    return problems


SCENARIOS = {
    "waiting in front": waiting_in_front,
    "taken away": in_front_then_taken_away,
    "orphaned": orphaned,
    "stopped and continued": stopped_and_continued,
    "changed while stopped": lambda program: changed_while_stopped(
        program, termios.VINTR, b"\x07", answers=b"y", typed=b"y", expected=ord("y")),
    # Both listed: Ctrl-X taken by the old settings, as a key of its own, gives 24.
    "erase changed while stopped": lambda program: changed_while_stopped(
        program, termios.VERASE, b"\x18", answers=b"\x08\x18", typed=b"\x18", expected=8),
    "stopped by Ctrl-Z, then signalled": stopped_then_signalled,
    "stopped by Ctrl-Z, fg, then SIGCONT from outside": continued_after_fg,
    "started behind": started_behind,
    "started behind, SIGTTOU ignored": lambda program: started_behind(program, ignored=[signal.SIGTTOU]),
    "started behind, SIGTTOU blocked": lambda program: started_behind(program, blocked=[signal.SIGTTOU]),
    "started behind, then signalled": started_behind_then_signalled,
    "stopped by SIGTTIN from outside": lambda program: stopped_from_outside(program, signal.SIGTTIN),
    "stopped by SIGTTOU from outside": lambda program: stopped_from_outside(program, signal.SIGTTOU),
    "taken away, then a key typed": read_from_behind,
    **{f"hung up {state}": lambda program, state=state: hung_up(program, state) for state in HANG_UP_STATES},
    "hung up with its other end still open": lambda program: hung_up(program, "waiting", other_end_open=True),
}


if __name__ == "__main__":
    # A shell ignores these so that it can hand the terminal around.
    for number in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP):
        signal.signal(number, signal.SIG_IGN)
    print(json.dumps(SCENARIOS[sys.argv[2]](sys.argv[1].encode())))
