"""The keys of a terminfo entry, as `infocmp -1 -x` prints them, with the PC
code each must give, and a runner that types one at PICKONE at a fresh
pseudo-terminal. Shared by the terminal test and tools/terminfo_sweep.py."""

import fcntl
import os
import re
import select
import subprocess
import termios
import time

from .panes import bytes_read, echo_on, has_read, waiting_call, waits_for_ever
from .waits import wait_until

# (capability, scan code); the character keys give their character.
NAMED = {
    "kbs": 8, "kent": 13, "kcuu1": 72, "kcud1": 80, "kcub1": 75, "kcuf1": 77, "khome": 71,
    "kend": 79, "kpp": 73, "knp": 81, "kich1": 82, "kdch1": 83, "kcbt": 15,
    # Shift with a cursor or editing key gives the key's own code.
    "kUP": 72, "kDN": 80, "kLFT": 75, "kRIT": 77, "kHOM": 71, "kEND": 79, "kPRV": 73, "kNXT": 81,
    "kIC": 82, "kDC": 83,
}
# Ctrl and Alt codes of the keys that have them, as the manual page lists them.
CTRL = {"kUP": 141, "kDN": 145, "kLFT": 115, "kRIT": 116, "kHOM": 119, "kEND": 117, "kPRV": 132,
        "kNXT": 118, "kIC": 146, "kDC": 147}
ALT = {"kUP": 152, "kDN": 160, "kLFT": 155, "kRIT": 157, "kHOM": 151, "kEND": 159, "kPRV": 153,
       "kNXT": 161, "kIC": 162, "kDC": 163}
# xterm's modifier suffixes: 3 Alt, 4 Alt-Shift, 5 Ctrl, 6 Ctrl-Shift, 7 Ctrl-Alt.
SUFFIX_GIVES = {"3": ALT, "4": ALT, "5": CTRL, "6": CTRL, "7": ALT}

PLAIN, SHIFT, CTRL_MOD, ALT_MOD = range(4)


def function_code(number, modifier):
    """F1-F12 alone and with Shift, Ctrl or Alt."""
    if number <= 10:
        return [59, 84, 94, 104][modifier] + number - 1
    return [133, 135, 137, 139][modifier] + number - 11


def unescape(text):
    """A capability value as infocmp prints it, as the bytes the terminal sends
    (\\200 is how terminfo stores a NUL)."""
    simple = {"E": 27, "e": 27, "n": 10, "r": 13, "t": 9, "b": 8, "f": 12, "s": 32, "l": 10,
              "^": 94, "\\": 92, ",": 44, ":": 58, "a": 7}
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            octal = re.match(r"[0-7]{1,3}", text[i + 1:])
            if octal:
                value = int(octal.group(), 8)
                out.append(0 if value in (0, 0o200) else value)
                i += 1 + len(octal.group())
            else:
                out.append(simple[text[i + 1]])
                i += 2
        elif c == "^":
            out.append(127 if text[i + 1] == "?" else ord(text[i + 1]) & 0x1F)
            i += 2
        else:
            out.append(ord(c))
            i += 1
    return bytes(out)


def capabilities(term):
    """Every string capability of an entry, unescaped; None when there is none."""
    run = subprocess.run(["infocmp", "-1", "-x", term], capture_output=True, text=True,
                         env=dict(os.environ, LC_ALL="C"))
    if run.returncode != 0:
        return None
    caps = {}
    for line in run.stdout.splitlines()[1:]:
        line = line.strip()
        if line.endswith(","):
            line = line[:-1]
        name, equals, value = line.partition("=")
        if equals:
            caps[name] = unescape(value)
    return caps


def _csi(sequence):
    """(introducer, params, final) of ESC [ / ESC O / 8-bit CSI forms, else None."""
    m = re.fullmatch(rb"(?:\x1b([\[O])|\x9b)((?:\d+(?:;\d+)?)?)(.)", sequence, re.S)
    if not m:
        return None
    params = [int(p) for p in m.group(2).split(b";")] if m.group(2) else []
    return (m.group(1) or b"[", params, m.group(3))


def numbering(caps):
    """"blocks" (kf13 is Shift-F1), "vt220" (kf13 is ESC [ 25 ~) or None."""
    f1, f13 = caps.get("kf1"), caps.get("kf13")
    if not f1 or not f13:
        return None
    first, thirteenth = _csi(f1), _csi(f13)
    if thirteenth and thirteenth[0] == b"[" and thirteenth[1] == [25] and thirteenth[2] == b"~":
        return "vt220"
    if not first or not thirteenth:
        return None
    if (first[0] == thirteenth[0] == b"[" and not first[1] and not thirteenth[1]
            and thirteenth[2][0] == first[2][0] + 12):
        return "blocks"
    if first[2] != thirteenth[2] or not thirteenth[1] or thirteenth[1][-1] != 2:
        return None
    if first[2] == b"~":
        return "blocks" if len(first[1]) == 1 and thirteenth[1] == [first[1][0], 2] else None
    shifted = thirteenth[0] == b"O" if len(thirteenth[1]) == 1 else thirteenth[1][0] == 1
    return "blocks" if not first[1] and shifted else None


def function_key_code(number, family):
    """The PC code of kfN, or None when the numbering gives it none."""
    if number <= 12:
        return function_code(number, PLAIN)
    if family == "blocks" and number <= 63:
        block, key = divmod(number - 1, 12)
        modifier = [SHIFT, CTRL_MOD, CTRL_MOD, ALT_MOD, ALT_MOD][block - 1]
        return function_code(key + 1, modifier)
    if family == "vt220":
        if number <= 22:
            return function_code(number - 10, SHIFT)
        if number <= 34:
            return function_code(number - 22, CTRL_MOD)
        if number <= 44:
            return function_code(number - 32, CTRL_MOD)
    return None


def pc_keys(caps):
    """[(capability, bytes, codes)]: every key of the entry with a PC meaning,
    and the codes that count as right for it (more than one when another key
    of the entry sends the same bytes, which no program can tell apart)."""
    family = numbering(caps)
    keys = []
    for name, sequence in caps.items():
        code = None
        if name in NAMED:
            code = NAMED[name]
        elif re.fullmatch(r"kf\d+", name) and int(name[2:]) >= 1:
            code = function_key_code(int(name[2:]), family)
        elif name[:-1] in SUFFIX_GIVES.get(name[-1:], {}):
            code = SUFFIX_GIVES[name[-1]][name[:-1]]
        if code is not None and sequence:
            keys.append((name, sequence, code))
    by_bytes = {}
    for name, sequence, code in keys:
        by_bytes.setdefault(sequence, set()).add(code)
    return [(name, sequence, sorted(by_bytes[sequence])) for name, sequence, code in keys]


# Listed with every answer: what PICKONE gives when the key gives something else.
SENTINEL = ord(")")
# Only a limit for what hangs: a loaded machine may be slow.
TIMEOUT = 30


def type_key(program, term, sequence, codes, locale="C", controlling=True):
    """PICKONE waiting for codes (and SENTINEL) at a fresh pseudo-terminal with
    TERM=term; types sequence, and SENTINEL once PICKONE, still running, has
    done with it (it waits for a key with no time-out again). Returns the
    status, "hung" or "never waited". controlling=False leaves the terminal
    no controlling one, which spares a fork of Python (a sweep of
    thousands): keys then act the same, but no signal keys."""
    master, slave = os.openpty()
    env = {"PATH": "/usr/bin:/bin", "LC_ALL": locale, "HOME": "/nonexistent"}
    if term:
        env["TERM"] = term

    def control_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    answers = bytes(codes + [SENTINEL])
    if controlling:
        started = dict(preexec_fn=control_terminal)
    else:
        started = dict(start_new_session=True)
    process = subprocess.Popen([program, answers], stdin=slave, stdout=slave, stderr=slave, env=env,
                               **started)
    os.close(slave)
    try:
        deadline = time.monotonic() + TIMEOUT
        if not wait_until(lambda: not echo_on(master), TIMEOUT, pause=0.001,
                          gives_up=lambda: process.poll() is not None):
            return "never waited"
        waiting = waiting_call(process.pid, TIMEOUT)
        target = (bytes_read(process.pid) or 0) + len(sequence)
        os.write(master, sequence)
        # Within the same limit as the wait for the terminal.
        has_read(process.pid, target, deadline - time.monotonic())
        if waiting is not None:
            waits_for_ever(process.pid, waiting, TIMEOUT)
        if process.poll() is not None:
            return process.returncode
        os.write(master, bytes([SENTINEL]))
        try:
            return process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return "hung"
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        while select.select([master], [], [], 0)[0]:
            try:
                if not os.read(master, 1024):
                    break
            except OSError:
                break
        os.close(master)
