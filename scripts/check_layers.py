#!/usr/bin/env python3
"""Refuses an include that points up a floor of layers.txt.

Usage: check_layers.py [--root DIR] [--floors FILE]

Reads every C and C++ source (.c .cpp .h .rc) under DIR (default: the checkout), and for each
quoted include that names a file of a listed folder, checks that the included file stands on the
including file's floor and group or below. Prints one line per offending include,
"FILE:LINE: includes PATH (FLOOR: FOLDER) from FLOOR: FOLDER, above it", and a line per source in
a folder on no floor, and exits 1 when there is any; otherwise prints how many includes it
checked and exits 0.
"""
import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".c", ".cpp", ".h", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_floors(path):
    """Folder -> (floor index, group index, "floor: folder"), and the folders held to no floor."""
    places, unchecked = {}, set()
    floor_index = 0
    with open(path, encoding="utf-8") as floors:
        for number, line in enumerate(floors, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, colon, rest = line.partition(":")
            if not colon or not rest.strip():
                sys.exit("%s:%d: expected 'floor: folder ...'" % (path, number))
            name = name.strip()
            if name == "unchecked":
                unchecked.update(rest.split())
                continue
            for group_index, group in enumerate(rest.split("<")):
                for folder in group.split():
                    if folder in places:
                        sys.exit("%s:%d: %s is on two floors" % (path, number, folder))
                    places[folder] = (floor_index, group_index, "%s: %s" % (name, folder))
            floor_index += 1
    return places, unchecked


def place_of(relative, places):
    """The place of the longest listed folder holding `relative`, or None."""
    best = None
    for folder in places:
        if relative.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return places[best] if best else None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--floors")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    places, unchecked = read_floors(args.floors or os.path.join(root, "layers.txt"))

    faults, checked = [], 0
    for folder, subfolders, files in os.walk(root):
        subfolders.sort()
        relative_folder = os.path.relpath(folder, root).replace(os.sep, "/")
        top = relative_folder.split("/", 1)[0]
        if relative_folder != "." and (top.startswith(".") or top == "build" or top in unchecked):
            subfolders[:] = []
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            relative = name if relative_folder == "." else relative_folder + "/" + name
            own = place_of(relative, places)
            if own is None:
                faults.append("%s: in a folder on no floor of layers.txt" % relative)
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = place_of(match.group(1), places)
                    if target is None:
                        continue  # beside the file, generated, or a folder held to no floor
                    checked += 1
                    if target[:2] > own[:2]:
                        faults.append("%s:%d: includes %s (%s) from %s, above it" % (
                            relative, number, match.group(1), target[2], own[2]))
    for fault in faults:
        print(fault)
    if faults:
        print("layers: %d include(s) point up a floor, or sources stand on none" % len(faults))
        return 1
    print("layers: %d includes checked, every one points down or across" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
