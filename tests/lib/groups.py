"""The groups of an end-to-end script: checks that need nothing from one
another, so that ctest runs each group as a test of its own (TEST.GROUP)
and any one of them can be run again alone.

    SCRIPT --groups          the names, one a line, as CMake reads them
    SCRIPT --group NAME ...  that group alone, with the script's arguments
    SCRIPT ...               every group, in order

A group is a function; its name is the group's."""

import sys


def chosen(groups, arguments):
    """The groups to run and the script's other arguments, wherever the
    options stand among them (a wrapper may add arguments at the end)."""
    names = [group.__name__ for group in groups]
    rest = list(arguments)
    if "--groups" in rest:
        print("\n".join(names))
        sys.exit(0)
    if "--group" not in rest:
        return groups, rest
    at = rest.index("--group")
    name = rest[at + 1] if at + 1 < len(rest) else None
    del rest[at:at + 2]
    if name not in names:
        sys.exit(f"no group {name!r}: the groups are {', '.join(names)}")
    return [groups[names.index(name)]], rest
