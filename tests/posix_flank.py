"""Runs the FLANK case table against the built POSIX program."""

import os
import subprocess
import sys

from cases import flank_cases, report


BYTES = "C"
UTF8 = "C.UTF-8"


def run_case(program, case, locale):
    env = dict(os.environ, LC_ALL=locale)
    run = subprocess.run([program, *case.args], stdin=subprocess.DEVNULL, env=env,
                         capture_output=True, timeout=10)
    expected = case.expected()
    problems = []
    if run.stdout != expected:
        problems.append(f"wrote {run.stdout[:200]!r}, expected {expected[:200]!r}")
    if run.returncode != case.status:
        problems.append(f"status {run.returncode}, expected {case.status}")
    if run.stderr:
        problems.append(f"wrote to stderr {run.stderr[:200]!r}")
    return (f"{case.name} (LC_ALL={locale})", not problems, "; ".join(problems))


def main(program):
    results = []
    for case in flank_cases("posix"):
        if case.utf8:
            results.append(run_case(program, case, UTF8))
            continue
        results.append(run_case(program, case, BYTES))
        # Plain ASCII must come out the same at a UTF-8 console.
        if case.is_ascii():
            results.append(run_case(program, case, UTF8))
    results.append(closed_output(program))
    return report(results)


def closed_output(program):
    """Writes that fail leave the status alone, even on a pipe nobody reads."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    run = subprocess.run([program, "3", "186", "8", "stringout", "78", "186"], stdout=write_end,
                         stdin=subprocess.DEVNULL, timeout=10)
    os.close(write_end)
    return ("output to a closed pipe keeps status 0", run.returncode == 0, f"status {run.returncode}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
