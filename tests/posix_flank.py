"""Runs the FLANK case table against the built POSIX program."""

import subprocess
import sys

from cases import flank_cases, report


def main(program):
    results = []
    for case in flank_cases("posix"):
        run = subprocess.run([program, *case.args], stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=10)
        expected = case.expected()
        problems = []
        if run.stdout != expected:
            problems.append(f"wrote {run.stdout[:200]!r}, expected {expected[:200]!r}")
        if run.returncode != case.status:
            problems.append(f"status {run.returncode}, expected {case.status}")
        if run.stderr:
            problems.append(f"wrote to stderr {run.stderr[:200]!r}")
        results.append((case.name, not problems, "; ".join(problems)))
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
