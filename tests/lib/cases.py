"""The FLANK case table and the bits every home's runner needs to read it."""

import json
import pathlib
import random

# The tests' folder, which holds the case table and the usage screens.
HERE = pathlib.Path(__file__).resolve().parent.parent
SKIPPED = 77  # ctest's SKIP_RETURN_CODE


class FlankCase:
    def __init__(self, raw):
        self.name = raw["name"]
        # None: bytes as they stand, in the C locale.
        self.charset = raw.get("charset")
        self.utf8 = self.charset == "utf-8"
        self.args = [self._argument(a) for a in raw["args"]]
        self.tail = self._bytes(raw["tail"]) if "tail" in raw else None
        self.status = raw["status"]
        self.usage = raw.get("usage", False)
        self.out = raw.get("out", [])
        self.homes = raw.get("homes", ["posix", "dos", "windows"])

    def _bytes(self, text):
        if self.utf8:
            # U+DC80..U+DCFF stand for the stray bytes 80..FF.
            return text.encode("utf-8", "surrogateescape")
        return text.encode(self.charset or "latin-1")

    def _argument(self, item):
        if isinstance(item, dict):
            return self._bytes(item["repeat"]) * item["times"]
        return self._bytes(item)

    def is_ascii(self):
        """True when the case reads and writes the same in every character
        set: printable ASCII only, as a set converts a control in the string."""
        return (all(0x20 <= b < 0x7F for b in b"".join(self.args))
                and all(b < 0x80 for b in self.expected()))

    def expected(self, line_end=b"\n"):
        """The exact bytes the program must write, with this home's line end."""
        if self.usage:
            return (HERE / "flank_usage.txt").read_bytes().replace(b"\n", line_end)
        out = b""
        for piece in self.out:
            if isinstance(piece, int):
                out += b" " * piece
            elif isinstance(piece, dict) and "repeat" in piece:
                out += self._bytes(piece["repeat"]) * piece["times"]
            elif isinstance(piece, dict):
                out += line_end
            else:
                out += self._bytes(piece).replace(b"\n", line_end)
        return out

    def command_tail(self):
        """What follows the program name on a DOS or Windows command line."""
        if self.tail is not None:
            return self.tail
        return b" ".join(quote_argument(a) for a in self.args)


def flank_cases(home):
    table = json.loads((HERE / "flank_cases.json").read_text(encoding="utf-8"))
    return [FlankCase(c) for c in table["cases"] if home in c.get("homes", [home])]


def quote_argument(arg):
    """Quotes one argument so that the command-tail splitter gives it back."""
    if arg and not any(c in arg for c in b' \t"'):
        return arg
    out = b'"'
    backslashes = 0
    for c in arg:
        if c == ord("\\"):
            backslashes += 1
            continue
        if c == ord('"'):
            out += b"\\" * (2 * backslashes + 1) + b'"'
        else:
            out += b"\\" * backslashes + bytes([c])
        backslashes = 0
    return out + b"\\" * (2 * backslashes) + b'"'


def usage(program):
    return (HERE / f"{program}_usage.txt").read_bytes()


def skipped(name, reason):
    """The result of checks that cannot run here, said as it is made."""
    print(f"skipped: {name}, as {reason}")
    return (name, None, reason)


def report(results):
    """Prints one line per failure and the closing count; returns the exit
    code. Only skipped checks: skipped; none at all is a fault of the test."""
    checked = [r for r in results if r[1] is not None]
    failed = [r for r in checked if not r[1]]
    for name, ok, detail in failed:
        print(f"FAIL {name}: {detail}")
    skips = len(results) - len(checked)
    print(f"{len(checked) - len(failed)} passed, {len(failed)} failed" + (f", {skips} skipped" if skips else ""))
    if not results:
        print("FAIL: nothing was checked")
        return 1
    return 1 if failed else 0 if checked else SKIPPED


def random_bytes(size, seed, left_out):
    """size seeded random bytes, none of them in left_out."""
    rng = random.Random(seed)
    return bytes(rng.choices([byte for byte in range(256) if byte not in left_out], k=size))


# PICKONE with redirected input, in every home: name, bytes of the input
# (None: the null device), arguments, status.
PICKONE_REDIRECTED = [
    ("answer after ignored bytes", b"x?N", [b"YyNn"], 78),
    ("case matters", b"Yy", [b"y"], 121),
    ("byte 186 as itself", b"\xba", [b"\xba"], 186),
    ("file with no accepted byte gives 255", b"abc", [b"z"], 255),
    ("empty file gives 255", b"", [b"z"], 255),
    ("null device gives 255", None, [b"z"], 255),
    ("arguments after the list are ignored", b"aN", [b"YN", b"abc"], 78),
    ("a blank in the list is an answer", b"x y", [b"Y N"], 32),
    ("more keys than the queue holds at once", b"aaaaaaaaaaay", [b"y"], 121),
    ("an empty list accepts no byte", b"ab y", [b""], 255),
    # Long input, a key file as large as a day's typing: bytes unchanged.
    ("12 unlisted bytes, then the answer", b"a" * 12 + b"y", [b"yn"], 121),
    ("13 unlisted bytes, then the answer", b"b" * 13 + b"n", [b"yn"], 110),
    ("100 unlisted bytes, then the answer", b"x" * 100 + b"y", [b"yn"], 121),
    ("1000 unlisted bytes, then the answer", b"q" * 1000 + b"y", [b"yn"], 121),
    ("cursor and function keys' bytes, then the answer",
     b"\x1b[A\x1bOB\x1b[[A\x1bOP\x1b[15~\x1b[1;5D\x1b[24;2~" * 100 + b"y", [b"yn"], 121),
    ("UTF-8 bytes of two, three and four, then the answer", "\u00e9\u042f\u4e2d\U0001F600".encode() * 100 + b"y",
     [b"yn"], 121),
    ("100 KB of random bytes, then the answer", random_bytes(100_000, 1, b"y") + b"y", [b"y"], 121),
    ("100 KB of random bytes and no answer gives 255", random_bytes(100_000, 2, b"y"), [b"y"], 255),
]


# The example scripts (examples/): keys fed to standard input (None: the
# null device), the line they end with, and the exit status of the shell and
# cmd.exe forms.
BOX_RUNS = [
    ("yes", b"xy", b"Updating.\n", 0),
    ("no", b"N", b"Nothing changed.\n", 0),
    ("no answer", b"q", b"No answer.\n", 1),
    ("input at an end", None, b"No answer.\n", 1),
]
MENU_RUNS = [
    ("choice 1", b"1", b"Backing up.\n", 0),
    ("choice 2", b"2", b"Restoring.\n", 0),
    ("choice 3", b"3", b"Checking the disk.\n", 0),
    ("choice 4", b"4", b"Cleaning up.\n", 0),
    ("Escape", b"\x1b", b"Cancelled.\n", 0),
    ("wrong keys, then a choice", b"x05 \rq4", b"Cleaning up.\n", 0),
    ("wrong keys, then Escape", b"5x\x1b", b"Cancelled.\n", 0),
    ("wrong keys, then the input ends", b"x5", b"No choice.\n", 1),
    ("input at an end", None, b"No choice.\n", 1),
]


# How the examples' side bars, code 186, show in each character set.
SIDE_BARS = {None: b"\xba", "utf-8": "\u2551".encode(), "iso-8859-1": b"|", "koi8-r": b"\xa1"}


class Example:
    """One example of examples/ in every home: its file in each, the rows of
    its box (the column of the text, the text) and its runs."""

    # The frame's corners, at columns 2 and 40.
    LEFT, RIGHT = 2, 40

    def __init__(self, files, rows, runs):
        self.files, self.rows, self.runs = files, rows, runs

    def output(self, answer, line_end=b"\n", charset=None):
        """The box as the example draws it, then the answer line."""
        border = b" " * self.LEFT + b"+" + b"-" * (self.RIGHT - self.LEFT - 1) + b"+\n"
        bar = SIDE_BARS[charset]
        box = border
        for column, text in self.rows:
            box += (b" " * self.LEFT + bar + b" " * (column - self.LEFT - 1) + text
                    + b" " * (self.RIGHT - column - len(text)) + bar + b"\n")
        box += border
        return (box + answer).replace(b"\n", line_end)


BOX = Example({"posix": "box.sh", "dos": "BOX.BAT", "windows": "box.cmd"},
              [(5, b"Proceed with the update? (Y/N)")], BOX_RUNS)
MENU = Example({"posix": "menu.sh", "dos": "MENU.BAT", "windows": "menu.cmd"},
               [(5, b"Pick a task:"), (7, b"1  Back up"), (7, b"2  Restore"), (7, b"3  Check the disk"),
                (7, b"4  Clean up"), (7, b"Esc  Cancel")], MENU_RUNS)
EXAMPLES = [BOX, MENU]
