"""The recipes the documents show, taken from the documents themselves, and
how each home's runner judges them.

A recipe is a code block that calls PICKONE and then names the code of one
of its listed keys, such as "case $? in 89|121)" or "IF ERRORLEVEL 121":
a branch on the answer. Code blocks are fenced blocks in Markdown (the
fence's language says the home: sh, bat for DOS, cmd for Windows), .EX
blocks in a manual page (sh, or make for lines that start with @), and in
a plain text README paragraphs indented deeper than the text before them
(the README's own home).

Each recipe runs once with each listed key as its input, and with its input
at an end. No answer must take a branch of its own: what the recipe wrote,
its status and what it left in its folder must differ from what each key
whose code the recipe names gave, or input that ended counts as that key
(a batch file that tests 121 before 255 says yes to it).
"""

import pathlib
import re
import textwrap

ROOT = pathlib.Path(__file__).resolve().parents[2]
# path, format, home of a plain text file, the homes it must show a recipe for
DOCUMENTS = [
    ("README.md", "markdown", None, {"posix", "dos"}),
    ("packaging/README-DOS.TXT", "text", "dos", {"dos"}),
    ("packaging/README-Windows.txt", "text", "windows", {"windows"}),
    ("packaging/README-Linux.txt", "text", "sh", {"posix"}),
    ("man/pickone.1", "roff", None, {"posix"}),
    ("man/flank.1", "roff", None, set()),
]
FENCE_HOMES = {"sh": "sh", "bat": "dos", "cmd": "windows"}
# The runner of each home and the recipe kinds it takes.
HOME_KINDS = {"posix": ("sh", "make"), "dos": ("dos",), "windows": ("windows",)}

CALL = re.compile(r"""(?i)(?:^|[\s;&|(@])pickone(?:\.exe|\.com)?[ \t]+("[^"\n]*"|'[^'\n]*'|[^\s;&|<>"']+)""")
NUMBER = re.compile(r"\b\d+\b")
LABEL = re.compile(r"(?im)^\s*:(\w+)")
GOTO = re.compile(r"(?i)\bgoto\s+:?(\w+)")
ROFF_ESCAPES = {r"\-": "-", r"\(aq": "'", r"\(dq": '"', r"\e": "\\", r"\&": ""}
# \[u0414] and the pages' string \*[u0414] both stand for the character.
ROFF_ESCAPE = re.compile(r"\\\*?\[u([0-9A-F]{4,6})\]|\\\(..|\\.")


class Recipe:
    def __init__(self, document, line, kind, text):
        self.name = f"{document} line {line}"
        self.kind = kind
        self.text = text
        call = CALL.search(text)
        self.answers = call.group(1).strip("\"'") if call else ""
        if "$" in self.answers or "%" in self.answers:
            raise ValueError(f"{self.name}: the list {self.answers!r} needs the shell to expand it")
        after = text[call.end():] if call else ""
        numbers = {int(n) for n in NUMBER.findall(after)}
        # Each listed character once, in order, and the codes of those the recipe tests for.
        self.keys = list(dict.fromkeys(self.answers))
        self.named = [key for key in self.keys if code(key) in numbers]

    def key_bytes(self, key):
        """The bytes a user's key gives in this recipe's home."""
        return key.encode("utf-8" if self.kind in ("sh", "make") else "cp437")


def code(character):
    """PICKONE's status for a character: its code page 437 code, else (at a
    UTF-8 console) the last byte of its UTF-8 form, as long as no other
    listed character has that status."""
    try:
        return character.encode("cp437")[0]
    except UnicodeEncodeError:
        return character.encode("utf-8")[-1]


def roff_text(line):
    def replace(match):
        if match.group(1):
            return chr(int(match.group(1), 16))
        if match.group(0) not in ROFF_ESCAPES:
            raise ValueError(f"no text known for the roff escape {match.group(0)!r} in {line!r}")
        return ROFF_ESCAPES[match.group(0)]
    return ROFF_ESCAPE.sub(replace, line)


def markdown_blocks(lines):
    """(first line number, language, lines) of each fenced block."""
    block = None
    for number, line in enumerate(lines, 1):
        if block is None and line.startswith("```"):
            block = (number + 1, line[3:].strip(), [])
        elif block is not None and line.startswith("```"):
            yield block
            block = None
        elif block is not None:
            block[2].append(line)


def roff_blocks(lines):
    block = None
    for number, line in enumerate(lines, 1):
        if line.startswith(".EX"):
            block = (number + 1, None, [])
        elif line.startswith(".EE") and block is not None:
            yield block
            block = None
        elif block is not None:
            block[2].append(roff_text(line))


def text_blocks(lines):
    """Paragraphs indented deeper than the last line of the text before them."""
    text_indent = 0
    paragraph = []
    for number, line in enumerate(lines + [""], 1):
        if line.strip():
            paragraph.append((number, line))
            continue
        if not paragraph:
            continue
        indent = min(len(l) - len(l.lstrip()) for _, l in paragraph)
        if indent > text_indent:
            yield paragraph[0][0], None, [l for _, l in paragraph]
        else:
            last = paragraph[-1][1]
            text_indent = len(last) - len(last.lstrip())
        paragraph = []


def document_recipes(path, form, home):
    lines = (ROOT / path).read_text(encoding="utf-8").splitlines()
    blocks = {"markdown": markdown_blocks, "roff": roff_blocks, "text": text_blocks}[form](lines)
    found = []
    for line, language, block in blocks:
        text = textwrap.dedent("\n".join(block)) + "\n"
        if form == "markdown":
            kind = FENCE_HOMES.get(language)
        elif form == "roff":
            kind = "make" if all(l.startswith("@") for l in block if l.strip()) else "sh"
        else:
            kind = home
        if kind is None:
            continue
        recipe = Recipe(path, line, kind, text)
        if recipe.named:
            found.append(recipe)
    return found


def shown_recipes(home):
    """The recipes of this home, and a failed result for each document that
    must show one of them and shows none: one the test can no longer find is
    one it no longer runs."""
    kinds = HOME_KINDS[home]
    recipes, results = [], []
    for path, form, text_home, required in DOCUMENTS:
        if form == "text" and text_home not in kinds:
            continue
        mine = [r for r in document_recipes(path, form, text_home) if r.kind in kinds]
        recipes += mine
        if home in required:
            results.append((f"recipes found in {path}", bool(mine), "no code block calls PICKONE and branches on "
                            "the code of a key it lists"))
    return recipes, results


def batch_file(recipe):
    """The recipe as a batch file, echo off. A passage that jumps to labels
    it does not have gets them, each saying its name, and a line that says
    when it fell through all its tests."""
    text = recipe.text
    defined = {label.upper() for label in LABEL.findall(text)}
    missing = list(dict.fromkeys(t.upper() for t in GOTO.findall(text) if t.upper() not in defined))
    lines = text.splitlines()
    if lines[0].lower() != "@echo off":
        lines.insert(0, "@ECHO OFF")
    if missing:
        lines += ["ECHO fell through", "GOTO RCPEND"]
        for label in missing:
            lines += [f":{label}", f"ECHO went to {label}", "GOTO RCPEND"]
        lines.append(":RCPEND")
    return ("\r\n".join(lines) + "\r\n").encode("cp437")


# What each run gets as its input at an end: the name said, and how.
ENDS = ["the null device", "an empty file"]


def judge(recipe, outcomes):
    """outcomes: {key or end: what the run gave}. One result per way the input ends."""
    results = []
    for end in ENDS:
        same = [key for key in recipe.named if outcomes[key] == outcomes[end]]
        detail = ", ".join(f"as {key!r} ({code(key)}) did" for key in same)
        results.append((f"recipe {recipe.name}: input at an end ({end}) takes a branch of its own",
                        not same, f"gave {outcomes[end]!r}, {detail}"))
    return results
