#!/usr/bin/env python3
"""Refuses a library that takes a symbol from a library of its own floor or
of a higher one: the floors' rule, held where an include cannot show it (a
function declared by hand and defined higher up).

  check_links.py NM FLOOR...   each FLOOR is the floor's libraries, joined by ","

As a guard against a check that sees nothing, the same libraries with the
two lowest floors swapped must break the rule.
"""
import subprocess
import sys


def symbols(nm, library, flags):
    out = subprocess.run([nm, "-C", *flags, library], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        # "<address> <type> <name>" when defined, "U <name>" when not; the
        # name may hold blanks, the archive's member lines end with ":".
        parts = line.split(None, 2 if flags[0] == "--defined-only" else 1)
        if line.endswith(":") or len(parts) < 2:
            continue
        names.add(parts[-1])
    return names


def faults(floors, defined, undefined):
    level = {lib: i for i, floor in enumerate(floors) for lib in floor}
    found = []
    for floor in floors:
        for lib in floor:
            for name in sorted(undefined[lib] - defined[lib]):
                owners = [other for other in defined if name in defined[other]]
                if owners and not any(level[o] < level[lib] for o in owners):
                    found.append(f"{lib} takes {name} from {', '.join(owners)}")
    return found


def main():
    nm, floors = sys.argv[1], [arg.split(",") for arg in sys.argv[2:]]
    libs = [lib for floor in floors for lib in floor]
    defined = {lib: symbols(nm, lib, ["--defined-only", "-g"]) for lib in libs}
    undefined = {lib: symbols(nm, lib, ["-u"]) for lib in libs}
    found = faults(floors, defined, undefined)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} references point to the same floor or up", file=sys.stderr)
        return 1
    if not faults([floors[1], floors[0], *floors[2:]], defined, undefined):
        print("the check found nothing even with the two lowest floors swapped", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
