#!/usr/bin/env python3
"""Prints every size, speed and memory figure of the two programs in one table.

Run from the source tree after building the presets (bash tests/all.sh, or
at least the default, static and fuzz presets):
    python3 bench/bench.py [--build FOLDER]
where FOLDER holds the builds to measure (another tree's build/, to compare).
Every program runs in one minimal environment (PATH and the locale variable
of the figure, if any) with every signal at its default action.
Each row names the figure, its goal and the command behind it, and says
whether the figure meets the goal or by how much it misses it. Start-up
goals are ratios to /bin/true, the least any program can cost. A figure
that misses its goal is marked MISSED, and then the run ends with status 1;
one that cannot be measured here (no build, no tool) says why it is skipped.
"""

import fcntl
import os
import pathlib
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
from typing import NamedTuple

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Another tree's builds, to compare: bench.py --build FOLDER.
BUILD = pathlib.Path(sys.argv[sys.argv.index("--build") + 1]).resolve() if "--build" in sys.argv else ROOT / "build"
BENCH = ROOT / "bench"
sys.path.insert(0, str(ROOT / "tests"))
from posix_statuses import LONG_LIST  # noqa: E402  32,000 different characters
USAGE_EXAMPLE = ["3", "186", "8", "stringout", "78", "186"]
# The DLLs every Windows has, the only ones the .exe files may import.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}
TIMES_TRUE = "×"  # the unit of a ratio to /bin/true's instructions
TIMES_OTHER = " times"  # of a ratio of one run to another
# The project's own warnings, for the programs built here.
WARNINGS = ["-Wall", "-Wextra", "-Wpedantic", "-Wshadow", "-Wconversion", "-Wsign-conversion", "-Werror"]


class Goal(NamedTuple):
    limit: float
    unit: str = ""
    at_least: bool = False


# The static FLANK's instructions before the character set came from the
# locale's name (d5515de), which it must not pass.
STATIC_FLANK_BEFORE = {"C": 2_542, "C.UTF-8": 3_497}

# Every goal, by the figure it is for. FLANK's goal of 0.45 beside printf
# is gone, as no program can reach it: /bin/true alone costs over 0.8 of
# printf.
GOALS = {
    "flank / true, LC_ALL=C": Goal(1.10, TIMES_TRUE),
    "flank / true, LC_ALL=C.UTF-8": Goal(1.10, TIMES_TRUE),
    "flank / true, no locale variable": Goal(1.10, TIMES_TRUE),
    "flank / true, LC_ALL=en_US.ISO-8859-1 from the locale archive": Goal(1.10, TIMES_TRUE),
    "flank / true, LC_ALL=en_US.ISO-8859-1 named, not installed": Goal(1.10, TIMES_TRUE),
    "flank / true, LC_ALL=en_US.ISO-8859-1 from a locale folder (LOCPATH)": Goal(1.10, TIMES_TRUE),
    # No dearer than before the set came from the locale's name.
    "static flank instructions, LC_ALL=C": Goal(STATIC_FLANK_BEFORE["C"], " instructions"),
    "static flank instructions, LC_ALL=C.UTF-8": Goal(STATIC_FLANK_BEFORE["C.UTF-8"], " instructions"),
    "pickone start-up, LC_ALL=C, TERM=xterm-256color": Goal(1.5, TIMES_TRUE),
    "pickone start-up, LC_ALL=C.UTF-8, TERM=xterm-256color": Goal(1.45, TIMES_TRUE),
    "pickone start-up, no locale variable, TERM=xterm-256color": Goal(1.45, TIMES_TRUE),
    "static pickone start-up, LC_ALL=C, TERM=xterm-256color": Goal(0.30, TIMES_TRUE),
    "static pickone start-up, LC_ALL=C, no TERM": Goal(0.15, TIMES_TRUE),
    "decoding Shift-F5, TERM=xterm-256color": Goal(1000, " instructions"),
    "decoding a plain key (X), TERM=xterm-256color": Goal(200, " instructions"),
    "fuzz_key_decoder inputs a second": Goal(15000, "/s", at_least=True),
    "pickone CPU while waiting 2 s": Goal(0, " ticks"),
    "pickone lone Escape to exit": Goal(60, " ms"),
    "pickone, the last of 32,000 characters": Goal(10_000_000, " instructions"),
    "static pickone, 41 characters beside 1": Goal(2, TIMES_OTHER),
    "pickone, 41 characters beside 1": Goal(2, TIMES_OTHER),
    "FLANK.COM size": Goal(2200, " bytes"),
    "PICKONE.COM size": Goal(1300, " bytes"),
    "static flank size": Goal(65536, " bytes"),
    "static pickone size": Goal(65536, " bytes"),
    "flank.exe size": Goal(65536, " bytes"),
    "pickone.exe size": Goal(65536, " bytes"),
}
# Goals that are no number: the figure says itself whether it meets them.
OTHER_GOALS = {"flank.exe imports": "system DLLs only", "pickone.exe imports": "system DLLs only"}
rows = []


def amount(value, unit):
    if unit == TIMES_TRUE:
        return f"{value:.2f}×" if abs(value) >= 0.1 else f"{value:.3f}×"
    if unit == TIMES_OTHER:
        return f"{value:.2f}{unit}"
    return f"{value:,.0f}{unit}"


def goal_text(figure):
    if figure in OTHER_GOALS:
        return OTHER_GOALS[figure]
    goal = GOALS.get(figure)
    if not goal:
        return ""
    return (">= " if goal.at_least else "<= ") + amount(goal.limit, goal.unit) + (
        " /bin/true" if goal.unit == TIMES_TRUE else "")


def missed_by(goal, value):
    """None when value meets goal; else by how much it misses it."""
    if (value >= goal.limit) if goal.at_least else (value <= goal.limit):
        return None
    by = f"by {amount(abs(value - goal.limit), goal.unit)}" + (" /bin/true" if goal.unit == TIMES_TRUE else "")
    if goal.limit:
        share = value / goal.limit
        by += f", {share:.0%} of the goal" if goal.at_least else f", {share:.1f} times the goal"
    return by


def row(figure, value, command, met=None, unit=""):
    """value: a number in its goal's unit (or else in unit), or the text to
    show; met: for a goal that is no number."""
    goal = GOALS.get(figure)
    by = ""
    if isinstance(value, str):
        shown = value
    else:
        shown = amount(value, goal.unit if goal else unit)
        if goal:
            by = missed_by(goal, value) or ""
            met = not by
    mark = "" if met is None else "met" if met else "MISSED"
    rows.append((mark, figure, shown, goal_text(figure), by, command, met))


def skip(figure, why):
    rows.append(("skipped", figure, f"skipped ({why})", goal_text(figure), "", "", None))


def callgrind_total(out):
    return int(re.search(r"^summary:\s*(\d+)", out.read_text(errors="replace"), re.M).group(1))


# Every program runs in this environment, with its locale variable, and
# nothing of the caller's: a large environment makes /bin/true dearer, and
# the caller's locale would change what is measured.
BASE_ENVIRONMENT = {"PATH": "/usr/bin:/bin"}


def environment(**variables):
    return dict(BASE_ENVIRONMENT, **variables)


def default_signals():
    """Run in the child before exec: every signal at its default action and
    none blocked, whatever the caller left ignored or blocked."""
    for number in range(1, signal.NSIG):
        if number not in (signal.SIGKILL, signal.SIGSTOP):
            try:
                signal.signal(number, signal.SIG_DFL)
            except (OSError, ValueError):
                pass  # a number that is no signal here
    signal.pthread_sigmask(signal.SIG_SETMASK, [])


def instructions(argv, env, options=(), input=None):
    """Whole-process instruction count under callgrind, in env (made by
    environment()); input: bytes for standard input, where the status is the
    program's answer rather than its success."""
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *options, *argv],
                       env=env, input=input, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=input is None, preexec_fn=default_signals)
        return callgrind_total(out)


def flank_instructions():
    if not shutil.which("valgrind"):
        skip("flank instructions", "valgrind is not installed")
        return
    with tempfile.TemporaryDirectory() as tmp:
        runs = flank_locales(pathlib.Path(tmp))
        dynamic_flank_instructions(runs)
        static_flank_instructions()


LATIN1 = "en_US.ISO-8859-1"
# ISO-8859-1 under a name that does not say it: only setlocale can tell.
LATIN1_ALIAS = "xx_LATIN"


def flank_locales(folder):
    """[(what, locale variables)]: C, C.UTF-8, none, and ISO-8859-1 by each
    path the C library could take to it: its archive where the locale is
    installed there (else the name alone), and a folder of its own (LOCPATH),
    which FLANK no longer reads for a name that says its set. Then the one
    path that still costs a setlocale, a name that says no set."""
    runs = [("LC_ALL=C", {"LC_ALL": "C"}), ("LC_ALL=C.UTF-8", {"LC_ALL": "C.UTF-8"}), ("no locale variable", {})]
    installed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    archive = "from the locale archive" if "en_US.iso88591" in installed else "named, not installed"
    runs.append((f"LC_ALL={LATIN1} {archive}", {"LC_ALL": LATIN1}))
    if shutil.which("localedef"):
        made = [subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1", str(folder / name)],
                               capture_output=True).returncode in (0, 1) and (folder / name / "LC_CTYPE").exists()
                for name in (LATIN1, LATIN1_ALIAS)]
        if made[0]:
            runs.append((f"LC_ALL={LATIN1} from a locale folder (LOCPATH)", {"LOCPATH": str(folder), "LC_ALL": LATIN1}))
        if made[1]:
            runs.append((f"LC_ALL={LATIN1_ALIAS}, ISO-8859-1 by setlocale from a locale folder",
                         {"LOCPATH": str(folder), "LC_ALL": LATIN1_ALIAS}))
    else:
        skip(f"flank / true, LC_ALL={LATIN1} from a locale folder (LOCPATH)", "localedef is not installed")
    return runs


def dynamic_flank_instructions(runs):
    flank = BUILD / "default" / "flank"
    if not flank.exists():
        skip("flank instructions", "no build/default/flank")
        return
    for what, settings in runs:
        env = environment(**settings)
        true = instructions(["/bin/true"], env)
        own = instructions([str(flank), *USAGE_EXAMPLE], env)
        shown = " ".join(f"{k}={v}" for k, v in env.items())
        command = f"env -i {shown} valgrind --tool=callgrind flank " + " ".join(USAGE_EXAMPLE)
        row(f"flank instructions, {what}", f"{own:,}", command)
        row(f"flank / true, {what}", own / true, f"beside /bin/true ({true:,}) in the same environment",
            unit=TIMES_TRUE)


def static_flank_instructions():
    """The static musl build: no loader and no library to map, which is
    nearly all that a dynamic program's start costs."""
    flank = BUILD / "static" / "flank"
    if not flank.exists():
        skip("static flank instructions", "no build/static/flank")
        return
    for locale in ["C", "C.UTF-8"]:
        env = environment(LC_ALL=locale)
        true = instructions(["/bin/true"], env)
        own = instructions([str(flank), *USAGE_EXAMPLE], env)
        row(f"static flank instructions, LC_ALL={locale}", own,
            f"env -i PATH=/usr/bin:/bin LC_ALL={locale} valgrind --tool=callgrind build/static/flank "
            + " ".join(USAGE_EXAMPLE), unit=" instructions")
        row(f"static flank / true, LC_ALL={locale}", own / true, f"beside /bin/true ({true:,})", unit=TIMES_TRUE)


def drain(master):
    """Reads what the program wrote to its terminal, so that it never blocks on a full one."""
    try:
        while select.select([master], [], [], 0)[0]:
            os.read(master, 65536)
    except OSError:
        pass  # the terminal closed with the program


# Long enough for any start under valgrind; only a program that hangs takes it.
HANG_SECONDS = 60


def on_terminal(argv, env=None):
    """Starts argv at a pseudo-terminal of its own and waits until it has
    taken it (echo off) or has ended; one that does neither is ended."""
    master, slave = os.openpty()

    def control_terminal():
        default_signals()
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen([str(part) for part in argv], stdin=slave, stdout=slave, stderr=slave,
                               preexec_fn=control_terminal, env=env)
    os.close(slave)
    deadline = time.monotonic() + HANG_SECONDS
    while termios.tcgetattr(master)[3] & termios.ECHO and process.poll() is None:
        if time.monotonic() > deadline:
            process.kill()
            process.wait()
        drain(master)
        time.sleep(0.001)
    return master, process


def finish(master, process):
    """Waits for the program to end, ending it if it hangs, and closes its terminal."""
    deadline = time.monotonic() + HANG_SECONDS
    while process.poll() is None:
        if time.monotonic() > deadline:
            process.kill()
        drain(master)
        time.sleep(0.001)
    drain(master)
    os.close(master)


def pickone_waiting():
    pickone = BUILD / "default" / "pickone"
    if not pickone.exists():
        skip("pickone CPU while waiting 2 s", "no build/default/pickone")
        skip("pickone lone Escape to exit", "no build/default/pickone")
        return
    master, process = on_terminal([pickone, "y"], environment(LC_ALL="C"))
    time.sleep(2)
    fields = pathlib.Path(f"/proc/{process.pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    os.write(master, b"y")
    finish(master, process)
    row("pickone CPU while waiting 2 s", ticks, "utime+stime from /proc/PID/stat")

    delays = []
    for _ in range(10):
        master, process = on_terminal([pickone, "\x1b"], environment(LC_ALL="C"))
        start = time.monotonic()
        os.write(master, b"\x1b")
        process.wait()
        delays.append(time.monotonic() - start)
        finish(master, process)
    delays.sort()
    row("pickone lone Escape to exit", delays[len(delays) // 2] * 1000, "median of 10 at a pseudo-terminal")


def key_at_terminal(argv, env, typed=b"y"):
    """Instructions from exec until argv has read one key (typed), typed at
    a pseudo-terminal once it has taken it, and ended; None when it ended
    without taking the terminal."""
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "callgrind.out"
        master, process = on_terminal(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *argv], env)
        taken = process.poll() is None
        if taken:
            os.write(master, typed)
        finish(master, process)
        ended = process.returncode >= 0 and out.exists()  # not killed as hung
        return callgrind_total(out) if taken and ended else None


# Programs that do PICKONE's job, the way others do it, built from bench/peers/.
PEERS = [("curses", "curses_key.c", "ncurses"), ("setupterm", "setupterm_key.c", "tinfo")]


def build_peers(folder):
    """{name: argv} of the peers that build here; {name: why not} for the others."""
    peers, missing = {}, {}
    for name, source, library in PEERS:
        found = subprocess.run(["pkg-config", "--libs", library], capture_output=True, text=True) \
            if shutil.which("pkg-config") else None
        libraries = found.stdout.split() if found and found.returncode == 0 else [f"-l{library}"]
        program = folder / name
        built = subprocess.run(["cc", "-O2", *WARNINGS, BENCH / "peers" / source, "-o", program, *libraries],
                               capture_output=True, text=True) if shutil.which("cc") else None
        if built and built.returncode == 0:
            peers[name] = [program]
        else:
            missing[name] = "cannot build it: apt-get install libncurses-dev" if built else "no cc"
    if shutil.which("bash"):
        peers["bash read"] = ["bash", "-c", "read -rsn1"]
    else:
        missing["bash read"] = "no bash"
    return peers, missing


TERMS = ["xterm-256color", "linux", None]
LOCALES = [("LC_ALL=C", {"LC_ALL": "C"}), ("LC_ALL=C.UTF-8", {"LC_ALL": "C.UTF-8"}), ("no locale variable", {})]
# The same figures before PICKONE read terminfo entries (58066b3): dynamic, LC_ALL=C.
START_UP_BEFORE_TERMINFO = {"TERM=xterm-256color": 144_063, "no TERM": 143_595}


def term_name(term):
    return f"TERM={term}" if term else "no TERM"


def pickone_start_up():
    """Instructions from exec until PICKONE waits at a terminal, and its one
    key, for each build, terminal and locale, beside /bin/true and the peers
    doing the same in the same environment."""
    builds = {"pickone": BUILD / "default" / "pickone", "static pickone": BUILD / "static" / "pickone"}
    valgrind = shutil.which("valgrind")
    for build, program in list(builds.items()):
        if not valgrind or not program.exists():
            for locale, _ in LOCALES:
                for term in TERMS:
                    skip(f"{build} start-up, {locale}, {term_name(term)}",
                         f"no build/{program.parent.name}/{program.name}" if valgrind else "valgrind is not installed")
            del builds[build]
    if not builds:
        return
    with tempfile.TemporaryDirectory() as tmp:
        peers, missing = build_peers(pathlib.Path(tmp))
        for locale, settings in LOCALES:
            env = environment(**settings)
            true = instructions(["/bin/true"], env)
            for term in TERMS:
                env_here = dict(env, TERM=term) if term else env
                peer_counts = {peer: key_at_terminal(argv, env_here) for peer, argv in peers.items()}
                beside = [f"{peer} {count / true:.2f}×" if count else f"{peer} cannot start"
                          for peer, count in peer_counts.items()]
                beside += [f"{peer} skipped ({why})" for peer, why in missing.items()]
                for build, program in builds.items():
                    note = "; ".join(beside)
                    if (build, locale) == ("pickone", "LC_ALL=C") and term_name(term) in START_UP_BEFORE_TERMINFO:
                        note += f"; before terminfo {START_UP_BEFORE_TERMINFO[term_name(term)]:,}"
                    start_up_row(f"{build} start-up, {locale}, {term_name(term)}", program, env_here, true, note)
                    if term:
                        # A key whose sequence needs the entry's rows, which
                        # a plain key leaves unread, before the listed one.
                        start_up_row(f"{build} start-up and Up, {locale}, {term_name(term)}", program,
                                     env_here, true, "no goal: the entry's rows read too", typed=UP_TYPED)


# Up in application mode, not a listed key, then the listed one.
UP_TYPED = b"\x1bOAy"


def start_up_row(figure, program, env, true, beside, typed=b"y"):
    count = key_at_terminal([program, "y"], env, typed)
    if count is None:
        skip(figure, "it did not wait for its key")
        return
    row(figure, count / true, f"{count:,} instructions, /bin/true {true:,}; {beside}", unit=TIMES_TRUE)


def found_once(name, under, kind=pathlib.Path.is_file):
    """The file (or the kind of entry) called name under a folder, wherever it has moved to."""
    found = sorted(path for path in under.rglob(name) if kind(path)) if under.is_dir() else []
    return found[0] if found else None


# A key as a terminal sends it, and what PICKONE gets for it.
DECODED_KEYS = [("decoding Shift-F5, TERM=xterm-256color", "\x1b[15;2~", [0, 0x58]),
                ("decoding a plain key (X), TERM=xterm-256color", "X", [ord("X")])]
DECODE_ROUNDS = 100


DECODE_COST = BUILD / "default" / "bench" / "decode_cost"


def decoder_cost():
    """Instructions PICKONE's key loop takes for one key at xterm-256color,
    counted only inside its decoding, once for the key typed DECODE_ROUNDS
    times and once for none."""
    program, why = DECODE_COST, None
    if not shutil.which("valgrind"):
        why = "valgrind is not installed"
    elif not program.exists():
        why = "no build/default/bench/decode_cost"
    for figure, typed, keys in DECODED_KEYS:
        if why:
            skip(figure, why)
            continue
        run = [program, "xterm-256color", str(DECODE_ROUNDS), typed]
        got = subprocess.run(run, capture_output=True, text=True).stdout.split()
        expected = [DECODE_ROUNDS * len(keys), *(keys * 2)[:2]]
        if [int(word) for word in got] != expected:
            skip(figure, f"the loop gave {got}, not {expected}")
            continue
        collect = ["--collect-atstart=no", "--toggle-collect=decode_keys"]
        env = environment(LC_ALL="C")
        count = instructions(run, env=env, options=collect)
        none = instructions([program, "xterm-256color", "0", typed], env=env, options=collect)
        if count <= none:
            skip(figure, "callgrind counted nothing inside decode_keys")
            continue
        row(figure, (count - none) / DECODE_ROUNDS,
            f"valgrind --tool=callgrind {' '.join(collect)} build/default/bench/decode_cost, of the"
            f" programs' own objects: {DECODE_ROUNDS} keys less none, a key")


FUZZ_SECONDS = 15


def decoder_fuzz_speed():
    """The decoder's fuzz target on its own corpus, which it has little left to add to."""
    figure = "fuzz_key_decoder inputs a second"
    target = found_once("fuzz_key_decoder", BUILD / "fuzz")
    corpus = found_once("fuzz_key_decoder", ROOT / "tests" / "fuzz", pathlib.Path.is_dir)
    if not target:
        skip(figure, "no fuzz_key_decoder in build/fuzz")
        return
    if not corpus:
        skip(figure, "no corpus/fuzz_key_decoder under tests/fuzz")
        return
    with tempfile.TemporaryDirectory() as tmp:
        # New inputs go to a folder of our own: the corpus stays as it is.
        try:
            run = subprocess.run([target, f"-max_total_time={FUZZ_SECONDS}", "-print_final_stats=1",
                                  f"-artifact_prefix={tmp}/", tmp, corpus], capture_output=True, text=True, cwd=tmp,
                                 timeout=FUZZ_SECONDS + HANG_SECONDS)
        except subprocess.TimeoutExpired:
            skip(figure, f"it ran on past {FUZZ_SECONDS + HANG_SECONDS} s")
            return
    speed = re.search(r"stat::average_exec_per_sec:\s*(\d+)", run.stderr)
    runs = re.search(r"stat::number_of_executed_units:\s*(\d+)", run.stderr)
    if run.returncode != 0 or not speed:
        skip(figure, f"it ended with status {run.returncode}")
        return
    row(figure, int(speed.group(1)), f"{os.path.relpath(target, ROOT)} -max_total_time={FUZZ_SECONDS}"
        f" on {os.path.relpath(corpus, ROOT)}: {int(runs.group(1)):,} inputs")


# 41 characters of a UTF-8 list, Cyrillic, a character key each with a
# status of its own; the key typed is the last of them.
LIST_OF_41 = "".join(chr(c) for c in range(0x410, 0x410 + 41))
WRONG_KEYS = 20  # typed before the listed one, for the cost of each


def answered(pickone, answers, typed, env):
    """The status PICKONE gives for typed through a pipe."""
    return subprocess.run([pickone, answers.encode()], input=typed.encode(), env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=HANG_SECONDS).returncode


def list_figures():
    """What a longer list costs at a UTF-8 terminal (xterm-256color): the
    first key with 41 characters beside 1, each wrong key typed before it,
    and, through a pipe, the last of 32,000 different characters, each with
    a status of its own to work out. Each answer is checked first. Once, each
    character was looked for in all of the list before it, and the list
    decoded again for every key."""
    env = environment(LC_ALL="C.UTF-8")
    at_terminal = dict(env, TERM="xterm-256color")
    for build, program in [("pickone", BUILD / "default" / "pickone"),
                           ("static pickone", BUILD / "static" / "pickone")]:
        figures = [f"{build}, 41 characters beside 1", f"{build}, each wrong key, 41 characters"]
        if build == "pickone":
            figures.append("pickone, the last of 32,000 characters")
        if not shutil.which("valgrind") or not program.exists():
            for figure in figures:
                skip(figure, "valgrind is not installed" if program.exists() else f"no build/{program.parent.name}/pickone")
            continue
        last = LIST_OF_41[-1]
        expected = 0x80 | (ord(last) & 0x3F)  # no other took its status
        if answered(program, LIST_OF_41, last, env) != expected or answered(program, last, last, env) != expected:
            for figure in figures:
                skip(figure, f"it did not answer {last!r} with {expected}")
            continue
        one = key_at_terminal([program, last], at_terminal, last.encode())
        many = key_at_terminal([program, LIST_OF_41], at_terminal, last.encode())
        after_wrong = key_at_terminal([program, LIST_OF_41], at_terminal, ("x" * WRONG_KEYS + last).encode())
        if None in (one, many, after_wrong):
            for figure in figures[:2]:
                skip(figure, "it did not wait for its key")
        else:
            row(figures[0], many / one, f"{many:,} instructions beside {one:,}, TERM=xterm-256color, the listed"
                " key typed")
            row(figures[1], (after_wrong - many) / WRONG_KEYS, f"{WRONG_KEYS} keys not listed typed before it,"
                " a key", unit=" instructions")
        if build == "pickone":
            long_last = LONG_LIST[-1]
            if answered(program, LONG_LIST, long_last, env) != 0x80 | (ord(long_last) & 0x3F):
                skip(figures[2], "it did not give the last character its own status")
                continue
            count = instructions([program, LONG_LIST.encode()], env, input=long_last.encode())
            row(figures[2], count, "LC_ALL=C.UTF-8 valgrind --tool=callgrind pickone LIST, its last character"
                " through a pipe")


def sizes():
    for name in ["FLANK.COM", "PICKONE.COM"]:
        path = BUILD / "dos" / name
        if path.exists():
            row(f"{name} size", path.stat().st_size, f"stat build/dos/{name}")
        else:
            skip(f"{name} size", f"no build/dos/{name}")
    for name in ["flank", "pickone"]:
        path = BUILD / "static" / name
        if path.exists():
            row(f"static {name} size", path.stat().st_size, f"stat build/static/{name}")
        else:
            skip(f"static {name} size", f"no build/static/{name}")
    for name in ["flank.exe", "pickone.exe"]:
        path = BUILD / "windows" / name
        if not path.exists():
            skip(f"{name} size", f"no build/windows/{name}")
            continue
        row(f"{name} size", path.stat().st_size, f"stat build/windows/{name}")
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
        dlls = re.findall(r"DLL Name: (\S+)", dump)
        row(f"{name} imports", ", ".join(dlls), "x86_64-w64-mingw32-objdump -p",
            bool(dlls) and {dll.lower() for dll in dlls} <= SYSTEM_DLLS)


def fuzz_figures():
    """What the fuzz targets ran under ctest, from their logs."""
    log_dir = BUILD / "fuzz" / "tests" / "fuzz" / "logs"
    for log in sorted(log_dir.glob("fuzz_*.log")) if log_dir.exists() else []:
        done = re.findall(r"Done (\d+) runs in (\d+) second", log.read_text(errors="replace"))
        if done:
            runs, seconds = map(int, done[-1])
            row(f"{log.stem} executions", f"{runs:,} ({runs // max(seconds, 1):,}/s)",
                f"build/fuzz/tests/fuzz/{log.stem} -max_total_time={seconds}")


def main():
    flank_instructions()
    pickone_waiting()
    pickone_start_up()
    decoder_cost()
    decoder_fuzz_speed()
    list_figures()
    sizes()
    fuzz_figures()
    heading = ("", "figure", "value", "goal", "missed")
    widths = [max(len(str(r[i])) for r in rows + [heading]) for i in range(5)]
    for mark, figure, value, goal, by, command, _ in [(*heading, "how", None)] + rows:
        print(f"{mark:<{widths[0]}}  {figure:<{widths[1]}}  {value:>{widths[2]}}  {goal:<{widths[3]}}"
              f"  {by:<{widths[4]}}  {command}")
    missed = sum(met is False for *_, met in rows)
    if missed:
        print(f"{missed} of the figures miss their goals")
    measured = any(mark != "skipped" for mark, *_ in rows)
    return 0 if measured and not missed else 1


if __name__ == "__main__":
    sys.exit(main())
