"""Runs FLANK.COM and PICKONE.COM in DOSBox's own shell: one start, one batch."""

import os
import pathlib
import subprocess
import sys

from cases import report
from homes import example_runs, fresh_folder, require, standard_batch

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
TIMEOUT = 120


def main(build):
    dosbox = require("dosbox")
    build = pathlib.Path(build).resolve()
    folder = fresh_folder(build, "dostest", ["FLANK.COM", "PICKONE.COM"], "BOX.BAT")
    batch = standard_batch(folder, "dos", b"FLANK.COM", b"PICKONE.COM",
                           full_row_end=False)
    # COMMAND /C, as DOS takes no redirection for a batch file itself.
    example_runs(batch, folder, b"COMMAND /C BOX.BAT", judge_status=False)
    batch.write(folder / "RUN.BAT", footer=["EXIT"])
    (folder / "dosbox.conf").write_text(DOSBOX_CONFIG)

    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=str(folder))
    command = [dosbox, "-conf", str(folder / "dosbox.conf"),
               "-c", f"mount c {folder}", "-c", "c:", "-c", "RUN.BAT"]
    try:
        subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        print(f"DOSBox did not finish within {TIMEOUT} s")
    return report(batch.judge(folder))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
