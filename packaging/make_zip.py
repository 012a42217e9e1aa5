"""Zips a staged folder so that the same files always give the same bytes.

Usage: make_zip.py [--dos-names] ARCHIVE FOLDER. Entries come in sorted
order, each folder before what it holds, each dated SOURCE_DATE_EPOCH (UTC),
with MS-DOS attributes and no owner or mode, so neither the build's clock,
its umask nor its user shows in the zip. --dos-names refuses any name that
DOS could not give back as it is: upper-case, 8.3.
"""

import os
import pathlib
import re
import sys
import time
import zipfile

MS_DOS_HOST = 0  # "version made by" host: FAT attributes, no Unix owner or mode
DOS_ARCHIVE_ATTRIBUTE = 0x20  # a plain file, as DOS marks a new one
DOS_DIRECTORY_ATTRIBUTE = 0x10
EARLIEST_ZIP_YEAR = 1980  # MS-DOS dates start there
# Up to 8 characters, a dot and up to 3 more, none of them lower-case.
DOS_NAME = re.compile(r"[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?")


def entry_date():
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))
    if stamp.tm_year < EARLIEST_ZIP_YEAR:
        return (EARLIEST_ZIP_YEAR, 1, 1, 0, 0, 0)
    return stamp[:6]


def main(archive, folder, dos_names):
    folder = pathlib.Path(folder)
    files = sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())
    if not files:
        sys.exit(f"make_zip.py: nothing staged in {folder}")
    if dos_names:
        for name in files:
            if not all(DOS_NAME.fullmatch(part) for part in name.split("/")):
                sys.exit(f"make_zip.py: {name} is not an upper-case 8.3 name, as DOS needs")
    # DOS unzippers that make no folder of their own get each one first.
    folders = sorted({parent.as_posix() + "/" for name in files
                      for parent in pathlib.PurePosixPath(name).parents if parent.name})
    date = entry_date()
    with zipfile.ZipFile(archive, "w") as zip_file:
        for name in sorted(folders + files):
            entry = zipfile.ZipInfo(name, date)
            entry.create_system = MS_DOS_HOST
            if name.endswith("/"):
                entry.external_attr = DOS_DIRECTORY_ATTRIBUTE
                zip_file.writestr(entry, b"")
                continue
            entry.external_attr = DOS_ARCHIVE_ATTRIBUTE
            entry.compress_type = zipfile.ZIP_DEFLATED
            zip_file.writestr(entry, (folder / name).read_bytes(), compresslevel=9)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    dos_names = arguments[:1] == ["--dos-names"]
    if dos_names:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit(__doc__)
    main(*arguments, dos_names)
