"""PICKONE's statuses for characters that have no code page 437 code, at a
UTF-8 console (LC_ALL=C.UTF-8), the key fed through a pipe."""

import os
import subprocess
import sys

from lib.cases import report

UTF8 = dict(os.environ, LC_ALL="C.UTF-8")
# Only catches a hang: bench/bench.py has the speed goal.
TIMEOUT = 60
LONG_LIST_LENGTH = 32_000


def has_code(character):
    try:
        character.encode("cp437")
        return True
    except UnicodeEncodeError:
        return False


def distinct_characters(count=LONG_LIST_LENGTH):
    """count different characters from U+0100 up, none with a code page 437
    code: every one a character key, U+0100 to U+013F first, with the low
    6 bits 0 to 63, then U+0140 to U+017F."""
    characters = []
    code_point = 0x100
    while len(characters) < count:
        if not has_code(chr(code_point)):
            characters.append(chr(code_point))
        code_point += 1
    return "".join(characters)


# The code page 437 characters of codes BF to FE, each listed as its code.
CODES_BF_TO_FE = bytes(range(0xBF, 0xFF)).decode("cp437")

LONG_LIST = distinct_characters()

# name, list, the key typed, the status it must give
CASES = [
    ("a long list: its first character has the last byte of its UTF-8 form", LONG_LIST, "\u0100", 0x80),
    ("a long list: the first of the second 64, its status taken, has the next one up",
     LONG_LIST, "\u0140", 0xC0),
    ("a long list: the last of the second 64 passes 255 and 0 to 1", LONG_LIST, "\u017f", 0x01),
    ("a long list: its last character, with every status taken, has its own",
     LONG_LIST, LONG_LIST[-1], 0x80 | (ord(LONG_LIST[-1]) & 0x3F)),
    ("the first 64 said twice: their repeats take no status", distinct_characters(64) * 2 + "\u0140",
     "\u0140", 0xC0),
    ("codes BF to FE taken: \u013f passes 255, kept for no answer, and 0, to 1",
     CODES_BF_TO_FE + "\u013f", "\u013f", 0x01),
]


def main(program):
    results = []
    for name, answers, key, expected in CASES:
        try:
            run = subprocess.run([program, answers.encode()], input=key.encode(), capture_output=True,
                                 env=UTF8, timeout=TIMEOUT)
            problems = [] if run.returncode == expected else [f"status {run.returncode}, expected {expected}"]
            if run.stdout or run.stderr:
                problems.append(f"wrote {run.stdout[:80]!r} {run.stderr[:80]!r}")
        except subprocess.TimeoutExpired:
            problems = [f"no answer within {TIMEOUT} s"]
        results.append((name, not problems, "; ".join(problems)))
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
