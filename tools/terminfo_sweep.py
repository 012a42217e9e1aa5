#!/usr/bin/env python3
"""Types every key of every terminfo entry on this machine at PICKONE, with
TERM set to the entry, and prints how many give their PC code.

    python3 tools/terminfo_sweep.py [PICKONE] [--locale C.UTF-8] [--jobs N]

A key counts when it has a PC meaning (see tests/lib/terminfo_keys.py). Keys that
send the terminal's signal characters (Ctrl-C, Ctrl-\\, Ctrl-Z) are the
terminal's own and are counted apart. Failures are printed by the shape of
their bytes. Not part of the test run: it takes a minute or two.
"""

import argparse
import collections
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
from lib import terminfo_keys  # noqa: E402

SIGNAL_BYTES = {0x03, 0x1C, 0x1A}
GOAL = 0.99


def entry_names():
    """Every entry the system's database holds, once."""
    folders = subprocess.run(["infocmp", "-D"], capture_output=True, text=True).stdout.split()
    names = set()
    for folder in folders:
        for _, _, files in os.walk(folder):
            names.update(files)
    names.discard("README")
    return sorted(names)


def shape(sequence):
    """ESC [ n ~, ESC O X, ^A X ^M ...: the bytes with digits and letters folded."""
    parts = []
    for token in re.findall(rb"\d+|[A-Za-z]|.", sequence, re.S):
        byte = token[0]
        if token.isdigit():
            parts.append("n")
        elif byte == 0x1B:
            parts.append("ESC")
        elif byte == 0x9B:
            parts.append("CSI")
        elif byte == 0x8F:
            parts.append("SS3")
        elif byte < 0x20:
            parts.append("^" + chr(byte + 64))
        elif byte == 0x7F:
            parts.append("DEL")
        elif byte >= 0x80:
            parts.append("hi")
        elif token.isalpha() and not (parts and parts[-1] == "ESC" and token in b"[O"):
            parts.append("X")
        else:
            parts.append(chr(byte))
    return " ".join(parts)


def group(name):
    if re.fullmatch(r"kf\d+", name):
        return "kf1-12" if int(name[2:]) <= 12 else "kf13+"
    return "modified" if name[-1].isdigit() else "named"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?", default=str(ROOT / "build" / "default" / "pickone"))
    parser.add_argument("--locale", default="C")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--examples", type=int, default=3)
    args = parser.parse_args()

    work = []
    signal_keys = 0
    for term in entry_names():
        caps = terminfo_keys.capabilities(term)
        for name, sequence, codes in terminfo_keys.pc_keys(caps or {}):
            if SIGNAL_BYTES & set(sequence):
                signal_keys += 1
            else:
                work.append((term, name, sequence, codes))

    def run(item):
        term, name, sequence, codes = item
        return item, terminfo_keys.type_key(args.program, term, sequence, codes, args.locale,
                                                     controlling=False)

    failures = collections.defaultdict(list)
    right = 0
    ended_unlisted = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for (term, name, sequence, codes), status in pool.map(run, work):
            if status in codes:
                right += 1
                continue
            if status != terminfo_keys.SENTINEL:
                ended_unlisted += 1
            failures[(group(name), shape(sequence))].append((term, name, sequence, codes, status))

    total = len(work)
    print(f"{len(entry_names())} entries, {total + signal_keys} keys with a PC meaning, LC_ALL={args.locale}")
    print(f"{signal_keys} send a signal character of the terminal and were not typed")
    print(f"{right} of {total} typed keys give their PC code: {100 * right / max(total, 1):.2f}%"
          f" (goal {100 * GOAL:.0f}%)")
    print(f"counting the signal keys as wrong: {100 * right / max(total + signal_keys, 1):.2f}%")
    print(f"{ended_unlisted} ended PICKONE with a status it was not waiting for")
    for (kind, form), cases in sorted(failures.items(), key=lambda item: -len(item[1])):
        print(f"{len(cases):6}  {kind:9} {form}")
        for term, name, sequence, codes, status in cases[:args.examples]:
            print(f"        {term} {name}={sequence!r} wants {codes}, got {status}")
    return 0 if right >= GOAL * total and ended_unlisted == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
