"""Runs the shell and make recipes of the README, the POSIX README and the
manual pages (tests/lib/recipes.py) with the built programs first on PATH, once
with each listed key as standard input and once with it at an end: no answer
must take a branch of its own."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from lib.cases import report
from lib.recipes import ENDS, judge, shown_recipes

SYSTEM_PATH = "/usr/bin:/bin"
# Only catches a hang.
TIMEOUT = 20
# A folder as the recipes expect to find it: a list of names, and the file it names.
STAGE = {"list": "old.txt\n", "old.txt": "kept\n"}


def run(recipe, keys, program_folder):
    """What the recipe gave: its output, status and the files it left in its
    folder. A recipe that reads the terminal reads the keys instead."""
    with tempfile.TemporaryDirectory() as top:
        top = pathlib.Path(top)
        folder = top / "work"
        folder.mkdir()
        for name, text in STAGE.items():
            (folder / name).write_text(text)
        key_file = pathlib.Path(os.devnull)
        if keys is not None:
            key_file = top / "keys"
            key_file.write_bytes(keys)
        text = recipe.text.replace("/dev/tty", str(key_file))
        if recipe.kind == "make":
            (top / "Makefile").write_text("answer:\n" + "".join(f"\t{line}\n" for line in text.splitlines()))
            command = ["make", "-s", "-f", str(top / "Makefile")]
        else:
            (top / "recipe.sh").write_text(text)
            command = ["sh", str(top / "recipe.sh")]
        env = dict(os.environ, PATH=f"{program_folder}{os.pathsep}{SYSTEM_PATH}", LC_ALL="C.UTF-8")
        with open(key_file, "rb") as stdin:
            try:
                done = subprocess.run(command, stdin=stdin, capture_output=True, env=env, cwd=folder,
                                      timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                return "hung"
        return done.stdout, done.returncode, {p.name: p.read_bytes() for p in sorted(folder.iterdir())}


def main(program_folder):
    program_folder = pathlib.Path(program_folder).resolve()
    recipes, results = shown_recipes("posix")
    for recipe in recipes:
        if recipe.kind == "make" and not shutil.which("make"):
            if os.environ.get("CI") == "true":
                results.append((f"recipe {recipe.name}", False, "make is missing"))
            else:
                print(f"skipped: recipe {recipe.name}, as make is not installed")
            continue
        outcomes = {key: run(recipe, recipe.key_bytes(key), program_folder) for key in recipe.named}
        outcomes[ENDS[0]] = run(recipe, None, program_folder)
        outcomes[ENDS[1]] = run(recipe, b"", program_folder)
        results += judge(recipe, outcomes)
    return report(results)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
