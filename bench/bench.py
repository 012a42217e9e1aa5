#!/usr/bin/env python3
"""Prints every size, speed and memory figure of the two programs in one table.

Run from the source tree after building the presets (bash tests/all.sh):
    python3 bench/bench.py
Each row names the goal and the command behind the figure; a figure that
misses its goal is marked MISSED, and then the run ends with status 1.
"""

import fcntl
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import termios
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build"
sys.path.insert(0, str(ROOT / "tests"))
from locales import make_locales  # noqa: E402  the tests' own locales
from posix_statuses import LONG_LIST  # noqa: E402  32,000 different characters
USAGE_EXAMPLE = ["3", "186", "8", "stringout", "78", "186"]
# The DLLs every Windows has, the only ones the .exe files may import.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}
rows = []


def row(figure, value, goal, command, met=None):
    """met: whether the figure meets its goal; None where it has none."""
    rows.append((figure, value, goal, command, met))


def instructions(argv, locale="C", settings=None):
    """Whole-process instruction count under callgrind; settings: locale
    variables instead of LC_ALL=locale alone."""
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *argv],
                       env=dict(os.environ, **(settings or {"LC_ALL": locale})), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        return int(re.search(r"^summary:\s*(\d+)", out.read_text(errors="replace"), re.M).group(1))


def flank_instructions():
    if not shutil.which("valgrind"):
        return
    true = instructions(["/bin/true"])
    dynamic_flank_instructions(true)
    static_flank_instructions(true)


LATIN1 = "en_US.ISO-8859-1"


def dynamic_flank_instructions(true):
    flank = BUILD / "default" / "flank"
    if not flank.exists():
        return
    runs = [({"LC_ALL": "C"}, 1.05), ({"LC_ALL": "C.UTF-8"}, 1.5)]
    installed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    with tempfile.TemporaryDirectory() as tmp:
        if "en_US.iso88591" in installed:
            runs.append(({"LC_ALL": LATIN1}, 1.5))
        else:
            # Made with localedef, so read from LOCPATH: the C library's slow
            # path, which a locale installed in its archive does not take.
            made, _ = make_locales(pathlib.Path(tmp) / "locales")
            if made:
                runs.append((made["iso-8859-1"], 1.5))
        for settings, goal in runs:
            locale = settings["LC_ALL"]
            own = instructions([str(flank), *USAGE_EXAMPLE], settings=settings)
            command = f"LC_ALL={locale} valgrind --tool=callgrind flank " + " ".join(USAGE_EXAMPLE)
            where = ", the locale read from LOCPATH" if "LOCPATH" in settings else ""
            row(f"flank instructions, LC_ALL={locale}", f"{own:,}", "", command + where)
            row(f"flank / true, LC_ALL={locale}", f"{own / true:.2f}", f"<= {goal}",
                f"beside /bin/true ({true:,}){where}", own / true <= goal)
            # printf of the line FLANK wrote, in the same locale.
            line = subprocess.run([flank, *USAGE_EXAMPLE], capture_output=True,
                                  env=dict(os.environ, **settings)).stdout
            printf = instructions(["/usr/bin/printf", "%s", line], settings=settings)
            row(f"flank / printf, LC_ALL={locale}", f"{own / printf:.2f}", "<= 0.45",
                f"beside /usr/bin/printf of the same line ({printf:,})", own / printf <= 0.45)


def static_flank_instructions(true):
    """The static musl build: no loader and no library to map, which is
    nearly all that a dynamic program's start costs."""
    flank = BUILD / "static" / "flank"
    if not flank.exists():
        return
    for locale in ["C", "C.UTF-8"]:
        own = instructions([str(flank), *USAGE_EXAMPLE], locale)
        row(f"static flank instructions, LC_ALL={locale}", f"{own:,}", "",
            f"LC_ALL={locale} valgrind --tool=callgrind build/static/flank " + " ".join(USAGE_EXAMPLE))
        row(f"static flank / true, LC_ALL={locale}", f"{own / true:.3f}", "<= 0.05", f"beside /bin/true ({true:,})",
            own / true <= 0.05)


def on_terminal(answers, command=None, env=None, program=None):
    master, slave = os.openpty()

    def control_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen((command or []) + [program or BUILD / "default" / "pickone", answers], stdin=slave,
                               stdout=slave, stderr=slave, preexec_fn=control_terminal, env=env)
    os.close(slave)
    while termios.tcgetattr(master)[3] & termios.ECHO:
        time.sleep(0.001)
    return master, process


def pickone_waiting():
    if not (BUILD / "default" / "pickone").exists():
        return
    master, process = on_terminal("y")
    time.sleep(2)
    fields = pathlib.Path(f"/proc/{process.pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    os.write(master, b"y")
    process.wait()
    os.close(master)
    row("pickone CPU while waiting 2 s", f"{ticks} ticks", "0 ticks", "utime+stime from /proc/PID/stat",
        ticks == 0)

    delays = []
    for _ in range(10):
        master, process = on_terminal("\x1b")
        start = time.monotonic()
        os.write(master, b"\x1b")
        process.wait()
        delays.append(time.monotonic() - start)
        os.close(master)
    delays.sort()
    median = delays[len(delays) // 2] * 1000
    row("pickone lone Escape to exit", f"{median:.0f} ms", "<= 60 ms", "median of 10 at a pseudo-terminal",
        median <= 60)


# The same figures before PICKONE read terminfo entries (58066b3).
START_UP_BEFORE_TERMINFO = {"TERM=xterm-256color": 144_063, "no TERM": 143_595}


def pickone_start_up(program=None):
    """Instructions from exec until PICKONE waits at a terminal, and its one key."""
    pickone = pathlib.Path(program) if program else BUILD / "default" / "pickone"
    if not shutil.which("valgrind") or not pickone.exists():
        return
    for term in ["xterm-256color", None]:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
        if term:
            env["TERM"] = term
        with tempfile.TemporaryDirectory() as tmp:
            out = pathlib.Path(tmp) / "callgrind.out"
            master, process = on_terminal("y", ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"],
                                          env, pickone)
            os.write(master, b"y")
            process.wait()
            os.close(master)
            count = int(re.search(r"^summary:\s*(\d+)", out.read_text(errors="replace"), re.M).group(1))
        name = f"TERM={term}" if term else "no TERM"
        row(f"pickone start-up until it waits, {name}", f"{count:,}", "",
            "valgrind --tool=callgrind pickone y at a pseudo-terminal, one key"
            f" (before terminfo: {START_UP_BEFORE_TERMINFO[name]:,})")


def pickone_long_list():
    """The last of 32,000 different characters, each with a status of its
    own to work out, fed through a pipe at a UTF-8 console. Each character
    once looked for in all of the list before it: tens of seconds of processor
    time."""
    pickone = BUILD / "default" / "pickone"
    if not shutil.which("valgrind") or not pickone.exists():
        return
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", pickone, LONG_LIST.encode()],
                       input=LONG_LIST[-1].encode(), env=dict(os.environ, LC_ALL="C.UTF-8"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        count = int(re.search(r"^summary:\s*(\d+)", out.read_text(errors="replace"), re.M).group(1))
    row("pickone, the last of 32,000 characters", f"{count:,}", "<= 100,000,000",
        "LC_ALL=C.UTF-8 valgrind --tool=callgrind pickone LIST, its last character through a pipe",
        count <= 100_000_000)


def sizes():
    for name, goal in [("FLANK.COM", 1536), ("PICKONE.COM", 1024)]:
        path = BUILD / "dos" / name
        if path.exists():
            row(f"{name} size", f"{path.stat().st_size:,} bytes", f"<= {goal:,}", f"stat build/dos/{name}",
                path.stat().st_size <= goal)
    for name in ["flank", "pickone"]:
        path = BUILD / "static" / name
        if path.exists():
            row(f"static {name} size", f"{path.stat().st_size:,} bytes", "<= 65,536", f"stat build/static/{name}",
                path.stat().st_size <= 65536)
    for name in ["flank.exe", "pickone.exe"]:
        path = BUILD / "windows" / name
        if not path.exists():
            continue
        row(f"{name} size", f"{path.stat().st_size:,} bytes", "<= 65,536", f"stat build/windows/{name}",
            path.stat().st_size <= 65536)
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
        dlls = re.findall(r"DLL Name: (\S+)", dump)
        row(f"{name} imports", ", ".join(dlls), "system DLLs only", "x86_64-w64-mingw32-objdump -p",
            bool(dlls) and {dll.lower() for dll in dlls} <= SYSTEM_DLLS)


def fuzz_figures():
    log_dir = BUILD / "fuzz" / "tests" / "fuzz" / "logs"
    for log in sorted(log_dir.glob("fuzz_*.log")) if log_dir.exists() else []:
        done = re.findall(r"Done (\d+) runs in (\d+) second", log.read_text(errors="replace"))
        if done:
            runs, seconds = map(int, done[-1])
            row(f"{log.stem} executions", f"{runs:,} ({runs // max(seconds, 1):,}/s)", "",
                f"build/fuzz/tests/fuzz/{log.stem} -max_total_time={seconds}")


def main():
    flank_instructions()
    pickone_waiting()
    pickone_start_up()
    pickone_long_list()
    sizes()
    fuzz_figures()
    widths = [max(len(str(r[i])) for r in rows + [("figure", "value", "goal", "how")]) for i in range(3)]
    print(f"{'':<6}  {'figure':<{widths[0]}}  {'value':>{widths[1]}}  {'goal':<{widths[2]}}  how")
    for figure, value, goal, command, met in rows:
        mark = "MISSED" if met is False else ""
        print(f"{mark:<6}  {figure:<{widths[0]}}  {value:>{widths[1]}}  {goal:<{widths[2]}}  {command}")
    missed = sum(met is False for *_, met in rows)
    if missed:
        print(f"{missed} of the figures miss their goals")
    return 0 if rows and not missed else 1


if __name__ == "__main__":
    sys.exit(main())
