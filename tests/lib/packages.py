"""The packages of a build as packaging/all.sh makes them, for the tests
that install them as users would."""

import pathlib
import re
import subprocess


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
