"""Zips a staged folder so that the same files always give the same bytes.

Usage: make_zip.py ARCHIVE FOLDER. Entries come in sorted order, each dated
SOURCE_DATE_EPOCH (UTC), with MS-DOS attributes and no owner or mode, so
neither the build's clock, its umask nor its user shows in the zip.
"""

import os
import pathlib
import sys
import time
import zipfile

MS_DOS_HOST = 0  # "version made by" host: FAT attributes, no Unix owner or mode
DOS_ARCHIVE_ATTRIBUTE = 0x20  # a plain file, as DOS marks a new one
EARLIEST_ZIP_YEAR = 1980  # MS-DOS dates start there


def entry_date():
    stamp = time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))
    if stamp.tm_year < EARLIEST_ZIP_YEAR:
        return (EARLIEST_ZIP_YEAR, 1, 1, 0, 0, 0)
    return stamp[:6]


def main(archive, folder):
    folder = pathlib.Path(folder)
    files = sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file())
    if not files:
        sys.exit(f"make_zip.py: nothing staged in {folder}")
    date = entry_date()
    with zipfile.ZipFile(archive, "w") as zip_file:
        for name in files:
            entry = zipfile.ZipInfo(name, date)
            entry.create_system = MS_DOS_HOST
            entry.external_attr = DOS_ARCHIVE_ATTRIBUTE
            entry.compress_type = zipfile.ZIP_DEFLATED
            zip_file.writestr(entry, (folder / name).read_bytes(), compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
