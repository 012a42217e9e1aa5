"""The static musl build: programs that need no loader or library, and
locale names and widths taken as the glibc build takes them."""

import os
import struct
import subprocess
import sys

from lib.cases import report

PT_DYNAMIC = 2
PT_INTERP = 3
BAR = "\u2551".encode()  # code 186 at a UTF-8 console
TEAR = "\U0001F972"  # SMILING FACE WITH TEAR: two columns, though one to musl's own widths

# locale variables set (none: the caller's all removed), string, expected line
LOCALE_CASES = [
    ("no locale variable is UTF-8", {}, "ab", BAR + b" ab  " + BAR + b"\n"),
    ("a locale named in ISO-8859-1 writes that set, installed or not", {"LANG": "en_US.ISO-8859-1"}, "ab",
     b"| ab  |\n"),
    ("LC_ALL=C writes the bytes", {"LC_ALL": "C"}, "ab", b"\xba ab  \xba\n"),
    ("LC_ALL=POSIX writes the bytes", {"LC_ALL": "POSIX"}, "ab", b"\xba ab  \xba\n"),
    ("an emoji of Unicode 13 takes two columns", {"LC_ALL": "C.UTF-8"}, TEAR,
     BAR + b" " + TEAR.encode() + b"  " + BAR + b"\n"),
]


def segment_types(path):
    """The program header types of a 64-bit little-endian ELF file."""
    data = open(path, "rb").read()
    if data[:6] != b"\x7fELF\x02\x01":
        return None
    offset, = struct.unpack_from("<Q", data, 0x20)
    size, count = struct.unpack_from("<HH", data, 0x36)
    return [struct.unpack_from("<I", data, offset + n * size)[0] for n in range(count)]


def main(flank, pickone):
    results = []
    for program in (flank, pickone):
        types = segment_types(program)
        problems = []
        if types is None:
            problems.append("not a 64-bit little-endian ELF file")
        elif PT_INTERP in types or PT_DYNAMIC in types:
            problems.append("has a program interpreter or a dynamic section")
        results.append((f"{os.path.basename(program)} is linked statically", not problems, "; ".join(problems)))

    quiet = {k: v for k, v in os.environ.items() if not (k.startswith("LC_") or k == "LANG")}
    for name, variables, text, expected in LOCALE_CASES:
        run = subprocess.run([flank, "0", "186", "2", text.encode(), "6", "186"], env=dict(quiet, **variables),
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        problems = [] if run.stdout == expected else [f"wrote {run.stdout!r}, expected {expected!r}"]
        if run.returncode != 0:
            problems.append(f"status {run.returncode}")
        results.append((name, not problems, "; ".join(problems)))
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
