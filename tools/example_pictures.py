"""Makes the README's pictures, docs/menu-*.svg, from real runs of the menu
example: examples/menu.sh at a UTF-8 terminal (tmux, the default build),
menu.cmd in Wine's cmd.exe (tmux, the windows build) and MENU.BAT in DOSBox's
shell (the dos build, with the DOS test tools). In each, the example is typed
at the prompt and answered with 2; the screen is then captured, cut to the
rows from the command to the answer's line, and written as SVG.

Usage: python3 tools/example_pictures.py [HOME...] (posix, windows, dos; all
by default), after building those presets. The test check_pictures.py fails
when a picture no longer shows what its example draws."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests"))
from lib.homes import DOSBOX_CONFIG, DOSBOX_TIMEOUT  # noqa: E402
from lib.panes import wait_for_echo  # noqa: E402
from lib.pictures import ANSWER_KEY, ANSWER_LINE, PICTURES, svg  # noqa: E402
from lib.waits import wait_until  # noqa: E402

BUILD = ROOT / "build"
# Only a limit for a run that hangs; Wine's first start makes its prefix.
TIMEOUT = 120
COLUMNS, LINES = 80, 25
# Keys for the DOS test tool KEYS (scan code and character, in hex): 2, then
# the commands that DOSBox's shell reads at its prompt once MENU.BAT is done.
DOS_KEYS = " ".join(["0332"] + [f"00{ord(c):02X}" for c in "SCREEN S"] + ["1C0D"]
                    + [f"00{ord(c):02X}" for c in "EXIT"] + ["1C0D"])


def cut(rows, command):
    """The rows from the one that holds the typed command to the answer's line,
    each without its trailing blanks."""
    rows = [row.rstrip() for row in rows]
    start = next(n for n, row in enumerate(rows) if row.endswith(command))
    answer = rows.index(ANSWER_LINE, start)
    return rows[start:answer + 1]


class Pane:
    """A tmux pane of its own, started with nothing of this environment but env."""

    def __init__(self, env, folder, program):
        self.tmux = ["tmux", "-L", f"pictures-{os.getpid()}"]
        self.env = env
        subprocess.run(self.tmux + ["-f", "/dev/null", "new-session", "-d", "-x", str(COLUMNS), "-y", str(LINES),
                                    "-c", str(folder), program], env=env, check=True)

    def rows(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], env=self.env, capture_output=True,
                              text=True).stdout.splitlines()

    def shows(self, condition):
        if not wait_until(lambda: condition([row.rstrip() for row in self.rows()]), TIMEOUT):
            raise SystemExit(f"the pane never showed what was awaited; it shows:\n" + "\n".join(self.rows()))

    def type(self, *keys):
        subprocess.run(self.tmux + ["send-keys", *keys], env=self.env, check=True)

    def stop(self):
        subprocess.run(self.tmux + ["kill-server"], env=self.env, stderr=subprocess.DEVNULL)


def answered(pane, command, waiting):
    """Types the command, waits until waiting() holds, types 2 and returns the
    screen once the answer's line and the next prompt are on it."""
    pane.type("-l", command)
    pane.type("Enter")
    waiting()
    pane.type("-l", ANSWER_KEY)
    pane.shows(lambda rows: ANSWER_LINE in rows and any(rows[rows.index(ANSWER_LINE) + 1:]))
    return cut(pane.rows(), command)


def terminal_rows():
    """menu.sh typed at the prompt of a UTF-8 terminal, the default build's
    programs first on PATH."""
    programs = BUILD / "default"
    # No history file left behind.
    env = {"PATH": f"{programs}:/usr/bin:/bin", "LC_ALL": "C.UTF-8", "TERM": "xterm-256color",
           "HOME": tempfile.gettempdir(), "HISTFILE": "/dev/null"}
    # A user's prompt, root's or not: tmux hands the shell no PS1 of ours.
    pane = Pane(env, ROOT, "env PS1='$ ' bash --norc --noprofile -i")
    try:
        pane.shows(lambda rows: "$" in rows)
        # PICKONE has the terminal once echo is off.
        return answered(pane, "sh examples/menu.sh", lambda: wait_for_echo(pane.tmux, False, TIMEOUT))
    finally:
        pane.stop()


def cmd_rows():
    """menu.cmd typed at Wine's cmd.exe prompt in C:\\MENU, beside the windows
    build's programs, in a Wine prefix of the pictures' own."""
    prefix = BUILD / "pictures" / "wineprefix"
    env = {"PATH": "/usr/bin:/bin", "HOME": str(BUILD / "pictures"), "WINEPREFIX": str(prefix),
           "WINEDEBUG": "-all", "TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}
    prefix.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    folder = prefix / "drive_c" / "MENU"
    folder.mkdir(exist_ok=True)
    for name in ["flank.exe", "pickone.exe"]:
        shutil.copy(BUILD / "windows" / name, folder / name)
    shutil.copy(ROOT / "examples" / "menu.cmd", folder / "menu.cmd")
    pane = Pane(env, folder, "wine cmd")
    try:
        pane.shows(lambda rows: any(row.endswith("C:\\MENU>") for row in rows))
        # The box's closing border is its last row, drawn before PICKONE waits.
        return answered(pane, "menu", lambda: pane.shows(lambda rows: sum(row.lstrip().startswith("+-")
                                                                          for row in rows) == 2))
    finally:
        pane.stop()
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)


def dos_rows():
    """MENU.BAT typed at DOSBox's prompt with 2 already in the keyboard buffer
    (the test tool KEYS), the screen then read from video memory by SCREEN,
    which the keys after 2 run at the prompt."""
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        for name in ["FLANK.COM", "PICKONE.COM"]:
            shutil.copy(BUILD / "dos" / name, folder / name)
        for name in ["KEYS.COM", "SCREEN.COM"]:
            shutil.copy(BUILD / "dos" / "tests" / "dos" / name, folder / name)
        shutil.copy(ROOT / "examples" / "MENU.BAT", folder / "MENU.BAT")
        # ECHO ON before the last line shows it at the prompt, as typed; a
        # batch file started from another ends it, so MENU.BAT runs last.
        (folder / "RUN.BAT").write_bytes(b"@ECHO OFF\r\nCLS\r\nKEYS " + DOS_KEYS.encode() + b"\r\nECHO ON\r\nMENU\r\n")
        (folder / "dosbox.conf").write_text(DOSBOX_CONFIG)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(folder))
        subprocess.run(["dosbox", "-conf", str(folder / "dosbox.conf"), "-c", f"mount c {folder}", "-c", "c:",
                        "-c", "RUN.BAT"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=DOSBOX_TIMEOUT)
        # Each cell is a character and its attribute.
        shown = (folder / "S").read_bytes()[::2].decode("cp437")
    rows = [shown[n:n + COLUMNS] for n in range(0, COLUMNS * LINES, COLUMNS)]
    return cut(rows, "C:\\>MENU")


CAPTURES = {"posix": terminal_rows, "windows": cmd_rows, "dos": dos_rows}


def main(homes):
    for picture in PICTURES:
        if picture.home in homes:
            rows = CAPTURES[picture.home]()
            picture.path.parent.mkdir(exist_ok=True)
            picture.path.write_text(svg(picture, rows), encoding="utf-8")
            print(f"{picture.path.relative_to(ROOT)}: {len(rows)} rows")


if __name__ == "__main__":
    chosen = sys.argv[1:] or list(CAPTURES)
    unknown = [home for home in chosen if home not in CAPTURES]
    if unknown:
        sys.exit(__doc__)
    main(chosen)
