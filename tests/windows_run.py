"""Runs flank.exe and pickone.exe in cmd.exe under Wine: one generated batch
file for the case table and redirected input, then PICKONE at the Wine
console, driven through tmux."""

import os
import pathlib
import shlex
import subprocess
import sys
import time

from cases import report
from homes import example_runs, fresh_folder, require, standard_batch
from panes import wait_for_echo, wait_for_file

TIMEOUT = 180
# How long PICKONE may take at the console once its keys are typed.
KEY_TIMEOUT = 30


def wine_environment(build):
    return dict(os.environ, WINEPREFIX=str(build / "wineprefix"), WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=", LANG="C.UTF-8", LC_ALL="C.UTF-8")


def batch_runs(wine, build, folder, env):
    batch = standard_batch(folder, "windows", b"flank.exe", b"pickone.exe",
                           full_row_end=True)
    example_runs(batch, folder, b"cmd /c box.cmd", judge_status=True)
    batch.write(folder / "RUN.BAT", header=["@ECHO OFF"])
    try:
        subprocess.run([wine, "cmd", "/c", "RUN.BAT"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        print(f"cmd.exe did not finish within {TIMEOUT} s")
    return batch.judge(folder)


# name, answers, keys as tmux send-keys names, status
CONSOLE_CASES = [
    ("console: an ignored key, then an accepted one", "YyNn", ["x", "N"], ord("N")),
    ("console: Up through its scan code", "H", ["Up"], 72),
    # Wine's console knows "ESC [ letter" keys only, not "ESC [ n ~" or SS3 ones.
    ("console: Left through its scan code", "K", ["Left"], 75),
]


def console_runs(folder, env):
    """PICKONE at the Wine console, which reads the keys tmux types into its terminal."""
    results = []
    socket = f"pickone-test-{os.getpid()}"
    tmux = ["tmux", "-L", socket]
    try:
        for number, (name, answers, keys, expected) in enumerate(CONSOLE_CASES, 1):
            status_file = folder / f"console{number}.txt"
            script = (f"wine pickone.exe {shlex.quote(answers)} > console{number}.out; "
                      f"echo $? > {status_file.name}.part; mv {status_file.name}.part {status_file.name}")
            subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", str(folder), script],
                           env=env, check=True)
            # Wine's console switches echo off once it reads keys.
            if not wait_for_echo(tmux, False, TIMEOUT):
                results.append((name, False, "the Wine console never took the terminal"))
                continue
            for key in keys:
                subprocess.run(tmux + ["send-keys", key], env=env, check=True)
                time.sleep(0.3)
            if not wait_for_file(status_file, KEY_TIMEOUT):
                subprocess.run(tmux + ["kill-server"], env=env, stderr=subprocess.DEVNULL)
                results.append((name, False, "no status: PICKONE did not end"))
                continue
            status = int(status_file.read_text().strip())
            problems = [] if status == expected else [f"status {status}, expected {expected}"]
            results.append((name, not problems, "; ".join(problems)))
    finally:
        subprocess.run(tmux + ["kill-server"], env=env, stderr=subprocess.DEVNULL)
    return results


def main(build):
    wine = require("wine")
    require("tmux")
    build = pathlib.Path(build).resolve()
    folder = fresh_folder(build, "wintest", ["flank.exe", "pickone.exe"], "box.cmd")
    env = wine_environment(build)
    # The first start builds the prefix; let it settle before timing anything.
    subprocess.run([wine, "cmd", "/c", "exit"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    subprocess.run(["wineserver", "-w"], env=env, timeout=TIMEOUT)
    results = batch_runs(wine, build, folder, env)
    results += console_runs(folder, env)
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
