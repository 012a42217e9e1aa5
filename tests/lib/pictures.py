"""The README's pictures of the menu example (docs/*.svg): a captured screen
written as SVG, one text element per row, in a grid that needs no font of its
own. tools/example_pictures.py makes them from real runs; the test
check_pictures.py reads their rows back and compares them with what the
example draws now."""

import html
import pathlib
import re
import subprocess

from .cases import MENU

ROOT = pathlib.Path(__file__).resolve().parents[2]
DOCS = ROOT / "docs"
# The answer the pictures show: 2, and the line the menu then writes.
ANSWER_KEY = "2"
ANSWER_LINE = next(answer for _, keys, answer, _ in MENU.runs if keys == ANSWER_KEY.encode()).decode().rstrip("\n")


class Picture:
    """One home's picture: its file in docs/, the example file it shows, the
    window's title, and its colours (background, text, title bar)."""

    def __init__(self, name, home, title, colours):
        self.path = DOCS / name
        self.home = home
        self.example = ROOT / "examples" / MENU.files[home]
        self.title = title
        self.background, self.text, self.bar = colours


PICTURES = [
    Picture("menu-terminal.svg", "posix", "sh examples/menu.sh at a terminal", ("#1e1e1e", "#d4d4d4", "#3c3c3c")),
    Picture("menu-cmd.svg", "windows", "menu.cmd in cmd.exe", ("#0c0c0c", "#cccccc", "#2b579a")),
    Picture("menu-dos.svg", "dos", "MENU.BAT under MS-DOS", ("#000000", "#aaaaaa", "#0000aa")),
]

# A cell of the grid, in SVG units: a character is about 0.6 em wide.
CELL_WIDTH, CELL_HEIGHT, FONT_SIZE = 9, 18, 15
MARGIN, BAR_HEIGHT = 12, 26
ROW = re.compile(r'<text class="row"[^>]*>(.*?)</text>', re.S)


def svg(picture, rows):
    """The rows of a screen as an SVG picture. textLength holds each row to
    its columns, so that the grid stays a grid in any monospace font."""
    columns = max(len(row) for row in rows)
    width = 2 * MARGIN + columns * CELL_WIDTH
    height = BAR_HEIGHT + 2 * MARGIN + len(rows) * CELL_HEIGHT
    lines = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">',
        f'<title>{html.escape(picture.title)}</title>',
        f'<rect width="{width}" height="{height}" rx="6" fill="{picture.background}"/>',
        f'<rect width="{width}" height="{BAR_HEIGHT}" rx="6" fill="{picture.bar}"/>',
        f'<rect y="{BAR_HEIGHT - 6}" width="{width}" height="6" fill="{picture.bar}"/>',
        f'<text x="{MARGIN}" y="{BAR_HEIGHT - 8}" font-family="sans-serif" font-size="13" '
        f'fill="#ffffff">{html.escape(picture.title)}</text>',
        f'<g font-family="DejaVu Sans Mono, Consolas, monospace" font-size="{FONT_SIZE}" '
        f'fill="{picture.text}" xml:space="preserve">',
    ]
    for number, row in enumerate(rows):
        y = BAR_HEIGHT + MARGIN + (number + 1) * CELL_HEIGHT - 5
        length = f' textLength="{len(row) * CELL_WIDTH}" lengthAdjust="spacingAndGlyphs"' if row else ""
        lines.append(f'<text class="row" x="{MARGIN}" y="{y}"{length}>{html.escape(row)}</text>')
    lines += ["</g>", "</svg>", ""]
    return "\n".join(lines)


def rows_of(text):
    """The rows of a picture, as they were captured."""
    return [html.unescape(row) for row in ROW.findall(text)]


def flank_lines(batch_file):
    """The arguments of each FLANK line of a batch file, split as the
    programs split a command tail (double quotes group words)."""
    lines = []
    for line in batch_file.read_text(encoding="ascii").splitlines():
        words = re.findall(r'"[^"]*"|\S+', line)
        if words and words[0].lower() == "flank":
            lines.append([word.strip('"') for word in words[1:]])
    return lines


def drawn_rows(picture, flank):
    """What the example draws when 2 is typed: its box, as FLANK (the program
    flank) draws it from the example's own lines, then the answer's line.
    The shell example runs as it is, at a UTF-8 terminal; the batch files'
    FLANK lines run in the C locale, their code page 437 bytes read as the
    DOS and Windows consoles show them."""
    flank = pathlib.Path(flank)
    if picture.home == "posix":
        run = subprocess.run(["sh", str(picture.example)], input=ANSWER_KEY.encode(), capture_output=True,
                             env={"PATH": f"{flank.parent}:/usr/bin:/bin", "LC_ALL": "C.UTF-8"}, timeout=60)
        return run.stdout.decode("utf-8").splitlines()
    rows = []
    for arguments in flank_lines(picture.example):
        run = subprocess.run([str(flank), *arguments], capture_output=True, env={"LC_ALL": "C"}, timeout=60)
        rows += run.stdout.decode("cp437").splitlines()
    return rows + [ANSWER_LINE]
