"""The packages of a build as packaging/all.sh makes them, for the tests
that install them as users would."""

import os
import pathlib
import re
import subprocess

from .cases import EXAMPLES

# Only a limit for a run that hangs: a loaded machine may be slow.
EXAMPLE_TIMEOUT = 60


def make_packages(cpack, build, folder):
    """Runs the build's CPack into folder; returns the packages it made, by
    name (none, with what CPack said, where it failed)."""
    build = pathlib.Path(build)
    folder = pathlib.Path(folder)
    run = subprocess.run([cpack, "--config", str(build / "CPackConfig.cmake"), "-B", str(folder)],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout + run.stderr)
        return {}
    return {path.name: path for path in folder.iterdir() if path.is_file() and path.suffix != ".json"}


def cpack_setting(build, name):
    """A value that the build's configure handed to CPack."""
    text = (pathlib.Path(build) / "CPackConfig.cmake").read_text()
    return re.search(rf'^set\({name} "([^"]*)"\)$', text, re.M).group(1)


def example_runs(folder, path, where):
    """Each shell example as a package ships it in folder, run with each of
    its answers and PATH=path, in the C locale, where FLANK's bytes go out
    as they are: (name, passed, detail) for each run."""
    folder = pathlib.Path(folder)
    results = []
    for example in EXAMPLES:
        script = folder / example.files["posix"]
        if not script.is_file():
            results.append((f"{where} {script.name} runs", False, f"{script} is missing"))
            continue
        for name, keys, answer, status in example.runs:
            # No keys: the null device, input at an end.
            feed = {"input": keys} if keys is not None else {"stdin": subprocess.DEVNULL}
            run = subprocess.run(["sh", str(script)], capture_output=True, **feed,
                                 env=dict(os.environ, PATH=path, LC_ALL="C"), cwd="/", timeout=EXAMPLE_TIMEOUT)
            expected = example.output(answer)
            problems = [f"wrote {run.stdout!r}, expected {expected!r}"] if run.stdout != expected else []
            if run.returncode != status:
                problems.append(f"status {run.returncode}, expected {status}")
            results.append((f"{where} {script.name}, {name}", not problems, "; ".join(problems)))
    return results
