"""Runs the README's shell-script example as written, with each answer fed to
standard input: from the source tree with the built programs first on PATH,
and copied beside the programs with none on PATH."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from cases import EXAMPLE_RUNS, example_output, report

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "examples" / "box.sh"
PROGRAMS = ["flank", "pickone"]
# Where none of the built programs is.
SYSTEM_PATH = "/usr/bin:/bin"


def main(program_folder):
    program_folder = pathlib.Path(program_folder).resolve()
    # The example expects the bytes FLANK writes unchanged.
    env = dict(os.environ, LC_ALL="C")
    results = []
    with tempfile.TemporaryDirectory() as beside:
        for program in PROGRAMS:
            shutil.copy(program_folder / program, beside)
        shutil.copy(SCRIPT, beside)
        placements = [
            ("on PATH", SCRIPT, f"{program_folder}{os.pathsep}{SYSTEM_PATH}"),
            ("beside the programs", pathlib.Path(beside) / SCRIPT.name, SYSTEM_PATH),
        ]
        for placement, script, path in placements:
            for name, keys, answer, status in EXAMPLE_RUNS:
                run = subprocess.run(["sh", script], input=keys, capture_output=True,
                                     env=dict(env, PATH=path), cwd=tempfile.gettempdir(), timeout=10)
                expected = example_output(answer)
                problems = []
                if run.stdout != expected:
                    problems.append(f"wrote {run.stdout!r}, expected {expected!r}")
                if run.returncode != status:
                    problems.append(f"status {run.returncode}, expected {status}")
                results.append((f"example script {placement}, {name}", not problems, "; ".join(problems)))
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
