"""Runs the README's shell-script example as written, with the built programs
first on PATH and each answer fed to standard input."""

import os
import pathlib
import subprocess
import sys

from cases import EXAMPLE_RUNS, example_output, report

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "examples" / "box.sh"


def main(program_folder):
    path = f"{pathlib.Path(program_folder).resolve()}{os.pathsep}{os.environ['PATH']}"
    results = []
    for locale in ["C", "C.UTF-8"]:
        env = dict(os.environ, PATH=path, LC_ALL=locale)
        for name, keys, answer, status in EXAMPLE_RUNS:
            run = subprocess.run(["sh", SCRIPT], input=keys, capture_output=True, env=env, timeout=10)
            expected = example_output(answer, utf8=locale != "C")
            problems = []
            if run.stdout != expected:
                problems.append(f"wrote {run.stdout!r}, expected {expected!r}")
            if run.returncode != status:
                problems.append(f"status {run.returncode}, expected {status}")
            results.append((f"example script, {name} (LC_ALL={locale})", not problems, "; ".join(problems)))
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
