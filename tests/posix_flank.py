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
    results += code_page_437_table(program)
    results += lost_output(program)
    return report(results)


def code_page_437_table(program):
    """Every byte from 128 up, each a stray byte between ASCII ones, comes out
    at a UTF-8 console as Python's own code page 437 table has it."""
    results = []
    env = dict(os.environ, LC_ALL=UTF8)
    for first in range(128, 256, 32):
        codes = bytes(range(first, first + 32))
        text = b"".join(bytes([code]) + b"." for code in codes)
        run = subprocess.run([program, "0", "91", "1", text, "65", "93"], stdin=subprocess.DEVNULL,
                             env=env, capture_output=True, timeout=10)
        expected = ("[" + text.decode("cp437") + "]\n").encode()
        results.append((f"code page 437 codes {first} to {first + 31} at a UTF-8 console",
                        run.stdout == expected, f"wrote {run.stdout!r}, expected {expected!r}"))
    return results


# What FLANK writes, each of which must reach its reader or fail the call.
OUTPUTS = [
    ("the line", ["3", "186", "8", "stringout", "78", "186"]),
    ("a message", ["0", "91", "2", "abcdef", "7", "93"]),
    ("the usage screen", ["/?"]),
]


def lost_output(program):
    """A write that fails gives status 1; a full disk says so, a reader that
    went away needs no word."""
    results = []
    env = dict(os.environ, LC_ALL="C")
    for what, args in OUTPUTS:
        with open("/dev/full", "wb") as full:
            run = subprocess.run([program, *args], stdout=full, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, env=env, timeout=10)
        expected = b"flank: write error: No space left on device\n"
        problems = [] if run.returncode == 1 else [f"status {run.returncode}, expected 1"]
        if run.stderr != expected:
            problems.append(f"wrote to stderr {run.stderr!r}, expected {expected!r}")
        results.append((f"{what} to a full disk gives 1 and says why", not problems, "; ".join(problems)))

        read_end, write_end = os.pipe()
        os.close(read_end)
        run = subprocess.run([program, *args], stdout=write_end, stderr=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, env=env, timeout=10)
        os.close(write_end)
        problems = [] if run.returncode == 1 else [f"status {run.returncode}, expected 1"]
        if run.stderr:
            problems.append(f"wrote to stderr {run.stderr!r}")
        results.append((f"{what} to a closed pipe gives 1 quietly", not problems, "; ".join(problems)))
    return results


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
