"""Runs the README's shell-script example as written, with each answer fed to
standard input: from the source tree with the built programs first on PATH,
and copied beside the programs with none on PATH."""

import os
import pathlib
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from cases import EXAMPLE_RUNS, example_output, report
from locales import make_locales
from panes import wait_for_echo, wait_for_file

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "examples" / "box.sh"
PROGRAMS = ["flank", "pickone"]
# Where none of the built programs is.
SYSTEM_PATH = "/usr/bin:/bin"


def main(program_folder):
    program_folder = pathlib.Path(program_folder).resolve()
    results = []
    # Bytes as FLANK writes them unchanged, at a UTF-8 console, and in a
    # set that lacks the side bars.
    charsets = {None: {"LC_ALL": "C"}, "utf-8": {"LC_ALL": "C.UTF-8"}}
    single_byte, reason = make_locales(program_folder / "example-locales")
    if single_byte:
        charsets["iso-8859-1"] = single_byte["iso-8859-1"]
    elif reason is None:
        pass
    elif os.environ.get("CI") == "true":
        results.append(("example script in ISO-8859-1", False, reason))
    else:
        print(f"skipped: the example script in ISO-8859-1, as {reason}")
    with tempfile.TemporaryDirectory() as beside:
        for program in PROGRAMS:
            shutil.copy(program_folder / program, beside)
        shutil.copy(SCRIPT, beside)
        placements = [
            ("on PATH", SCRIPT, f"{program_folder}{os.pathsep}{SYSTEM_PATH}"),
            ("beside the programs", pathlib.Path(beside) / SCRIPT.name, SYSTEM_PATH),
        ]
        for placement, script, path in placements:
            for charset, settings in charsets.items():
                env = dict(os.environ, PATH=path, **settings)
                for name, keys, answer, status in EXAMPLE_RUNS:
                    run = subprocess.run(["sh", script], input=keys, capture_output=True, env=env,
                                         cwd=tempfile.gettempdir(), timeout=10)
                    expected = example_output(answer, charset=charset)
                    problems = []
                    if run.stdout != expected:
                        problems.append(f"wrote {run.stdout!r}, expected {expected!r}")
                    if run.returncode != status:
                        problems.append(f"status {run.returncode}, expected {status}")
                    results.append((f"example script {placement}, {name} (LC_ALL={settings['LC_ALL']})", not problems,
                                    "; ".join(problems)))
    results.append(at_a_terminal(f"{program_folder}{os.pathsep}{SYSTEM_PATH}"))
    return report(results)


def at_a_terminal(path):
    """At a UTF-8 terminal the box shows, side bars and all, before PICKONE
    waits, and the answer is taken from the keyboard."""
    name = "example script at a UTF-8 terminal"
    if not shutil.which("tmux"):
        if os.environ.get("CI") == "true":
            return (name, False, "tmux is missing")
        print(f"skipped {name}: tmux is not installed")
        return (name, True, "")
    folder = pathlib.Path(f"/tmp/box-example-{os.getpid()}")
    folder.mkdir()
    tmux = ["tmux", "-L", folder.name]
    env = dict(os.environ, PATH=path, LC_ALL="C.UTF-8")
    script = f"sh {shlex.quote(str(SCRIPT))}; echo $? > status.txt"
    problems = []
    try:
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", str(folder), script],
                       env=env, check=True)
        if not wait_for_echo(tmux, False, 10):
            problems.append("PICKONE never took the terminal")
        shown = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout
        expected = example_output(b"", charset="utf-8").decode().splitlines()
        if shown.splitlines()[:3] != expected:
            problems.append(f"screen while waiting {shown.splitlines()[:4]!r}, expected {expected!r}")
        subprocess.run(tmux + ["send-keys", "y"], check=True)
        if not wait_for_file(folder / "status.txt", 10):
            problems.append("the script did not end on its key")
        else:
            time.sleep(0.05)
            if (folder / "status.txt").read_text().strip() != "0":
                problems.append(f"status {(folder / 'status.txt').read_text().strip()}")
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)
    return (name, not problems, "; ".join(problems))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
