"""What the DOS and Windows runners share: the runs every shell must pass, and
how a missing tool is handled."""

import os
import pathlib
import shutil
import sys

from .batch import Batch
from .cases import PICKONE_REDIRECTED, SKIPPED, flank_cases, quote_argument, usage
from .recipes import ENDS, batch_file, judge, shown_recipes

# DOSBox as the DOS runners start it: no window, no sound, at full speed.
DOSBOX_CONFIG = """\
[sdl]
output=surface
[cpu]
core=dynamic
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
"""
# Only a limit for a start that hangs.
DOSBOX_TIMEOUT = 120


def require(tool):
    """Returns the tool's path; when missing, skips (or fails in CI) and exits."""
    path = shutil.which(tool)
    if path:
        return path
    if os.environ.get("CI") == "true":
        print(f"{tool} is missing: these tests must run in CI")
        sys.exit(1)
    print(f"skipped: {tool} is not installed")
    sys.exit(SKIPPED)


def fresh_folder(build, name, programs, examples):
    """An empty folder in the build tree with the programs and example scripts copied in."""
    folder = build / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for program in programs:
        shutil.copy(build / program, folder / program)
    for example in examples:
        shutil.copy(pathlib.Path(__file__).resolve().parents[2] / "examples" / example, folder / example)
    return folder


def standard_batch(folder, home, flank, pickone, line_end=b"\r\n"):
    """The FLANK case table and the redirected PICKONE runs, as one batch."""
    batch = Batch()
    for case in flank_cases(home):
        if case.charset is not None:
            continue  # those need a console in their set: the home's runner sees to them
        tail = case.command_tail()
        batch.run(f"FLANK {case.name}", flank + b" " + tail, case.status, case.expected(line_end))
    batch.run("PICKONE usage", pickone, 255, usage("pickone").replace(b"\n", line_end))
    for number, (name, keys, args, status) in enumerate(PICKONE_REDIRECTED, 1):
        stdin = key_input(folder, f"K{number}.TXT", keys)
        tail = b" ".join(quote_argument(arg) for arg in args)
        batch.run(f"PICKONE {name}", pickone + b" " + tail, status, b"", stdin=stdin)
    return batch


def key_input(folder, name, keys):
    """What a run's standard input is redirected from: the null device for
    keys None, else a file of the keys, written here under name."""
    if keys is None:
        return "NUL"
    (folder / name).write_bytes(keys)
    return name


def example_runs(batch, folder, example, script, command, judge_status, line_end=b"\r\n", errors=False, where=""):
    """Runs an example batch file (script, as command starts it) with each
    answer fed to standard input. errors: its error output must stay empty;
    where: said in each run's name."""
    for number, (name, keys, answer, status) in enumerate(example.runs, 1):
        # The DOS name's first letter keeps the examples' key files apart.
        stdin = key_input(folder, f"{batch.tag}{example.files['dos'][0]}{number}.TXT", keys)
        batch.run(f"{script}{where}, {name}", command, status if judge_status else None,
                  example.output(answer, line_end), stdin=stdin, errors=errors)


def recipe_runs(batch, folder, home, command, errors=False):
    """Adds the home's shown recipes (lib/recipes.py), each as a batch file
    of its own run by command, with each key it names as standard input and
    with the input at an end. Returns a function that judges them once the
    shell is done: no answer must take a branch of its own."""
    recipes, results = shown_recipes(home)
    runs = []
    extension = "BAT" if home == "dos" else "CMD"
    for number, recipe in enumerate(recipes, 1):
        name = f"{batch.tag}RCP{number}.{extension}"
        (folder / name).write_bytes(batch_file(recipe))
        inputs = [(key, recipe.key_bytes(key)) for key in recipe.named] + [(ENDS[0], None), (ENDS[1], b"")]
        outputs = {}
        for index, (what, keys) in enumerate(inputs, 1):
            stdin = key_input(folder, f"{batch.tag}R{number}K{index}.TXT", keys)
            batch.run(f"recipe {recipe.name}, input {what!r}", command + name.encode(), None, stdin=stdin,
                      errors=errors)
            outputs[what] = folder / batch.checks[-1][2]
        runs.append((recipe, outputs))

    def judged():
        outcome = list(results)
        for recipe, outputs in runs:
            outcome += judge(recipe, {what: path.read_bytes() if path.exists() else None
                                      for what, path in outputs.items()})
        return outcome
    return judged
