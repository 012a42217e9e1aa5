"""Packs a staged folder into a .tar.gz so that the same files always give
the same bytes.

Usage: make_tarball.py ARCHIVE FOLDER. Everything goes under one folder named
after the archive; entries come in sorted order, each dated
SOURCE_DATE_EPOCH, owned by root, with mode 755 for programs and folders and
644 for the rest, so neither the build's clock, its umask nor its user shows.
The gzip header holds the same date and no file name.
"""

import gzip
import io
import os
import pathlib
import sys
import tarfile

SUFFIX = ".tar.gz"
PROGRAM_MODE = 0o755
FILE_MODE = 0o644


def entry(name, kind, mode, date, size=0):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.mode = mode
    info.mtime = date
    info.size = size
    info.uid = info.gid = 0
    info.uname = info.gname = "root"
    return info


def main(archive, folder):
    folder = pathlib.Path(folder)
    if not archive.endswith(SUFFIX):
        sys.exit(f"make_tarball.py: {archive} does not end in {SUFFIX}")
    top = pathlib.Path(archive).name[: -len(SUFFIX)]
    files = sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())
    if not files:
        sys.exit(f"make_tarball.py: nothing staged in {folder}")
    date = int(os.environ["SOURCE_DATE_EPOCH"])
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        folders = sorted({top} | {f"{top}/{parent}" for name in files
                                  for parent in map(str, pathlib.PurePosixPath(name).parents) if parent != "."})
        for name in folders:
            tar.addfile(entry(name, tarfile.DIRTYPE, PROGRAM_MODE, date))
        for name in files:
            path = folder / name
            mode = PROGRAM_MODE if os.access(path, os.X_OK) else FILE_MODE
            data = path.read_bytes()
            tar.addfile(entry(f"{top}/{name}", tarfile.REGTYPE, mode, date, len(data)), io.BytesIO(data))
    with open(archive, "wb") as out, gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=date,
                                                    compresslevel=9) as compressed:
        compressed.write(packed.getvalue())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
