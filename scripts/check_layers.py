#!/usr/bin/env python3
"""Checks that every #include "folder/file.h" of the game's own code follows the layer order.

The build writes the table this reads (build/layers/table.json): for each layer target its
folder, its files and the include roots its links give it. The roots ARE the rule: a target
may include the headers of its own folder and those of the folders whose roots its links bring
in, and nothing else. So the compiler and this check read the same links in CMakeLists.txt,
and this check only turns the compiler's "file not found" into a sentence that names the rule:

    src/data/x.cpp:12: the data layer may not include board/grid.h (data may use: platform)

Run by the build before any layer compiles, and by the tests:
    python3 scripts/check_layers.py TABLE [--source-dir DIR]
--source-dir reads the files from another copy of the tree (same relative paths under it).
Exit status 1 and one line per wrong-way include when any runs against the order.
"""

import argparse
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def load(table_path):
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)
    source = table["sourceDir"]
    folders = {os.path.normpath(root): folder for root, folder in table["roots"].items()}
    units = []
    for unit in table["units"]:
        roots = [os.path.normpath(r) for r in unit["includes"].split(";") if r]
        allowed = []
        for root in roots:
            folder = folders.get(root)
            if folder and folder != unit["layer"] and folder not in allowed:
                allowed.append(folder)
        files = [os.path.relpath(os.path.join(source, f), source) for f in unit["files"].split(";") if f]
        units.append({"layer": unit["layer"], "allowed": allowed, "files": files})
    # A header belongs to its folder, not to one target: where two targets share a folder (a
    # backend and its module host), it may use what either of them may.
    by_layer = {}
    for unit in units:
        mine = by_layer.setdefault(unit["layer"], [])
        mine.extend(f for f in unit["allowed"] if f not in mine)
    for folder, headers in table["headers"].items():
        files = [os.path.relpath(h, source) for h in headers.split(";") if h]
        units.append({"layer": folder, "allowed": by_layer.get(folder, []), "files": files})
    return source, sorted(set(folders.values())), units


def included_folder(include, including_file, source_dir, src_root):
    """The layer folder an include line reaches, or None where it is no layer's header."""
    # A quoted include looks beside the including file first, so "../board/grid.h" from
    # src/data reaches the board as surely as "board/grid.h" would.
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), include))
    if os.path.isfile(os.path.join(source_dir, beside)):
        rel = os.path.relpath(os.path.dirname(beside), src_root)
        return None if rel.startswith("..") else rel.replace(os.sep, "/")
    return os.path.dirname(os.path.normpath(include)).replace(os.sep, "/") or None


def rule(layer, allowed):
    if not allowed:
        return "%s may use only its own headers" % layer
    return "%s may use: %s" % (layer, ", ".join(sorted(allowed)))


def check(source, layers, units, source_dir):
    faults = []
    seen = set()
    for unit in units:
        for rel in unit["files"]:
            key = (rel, unit["layer"], tuple(unit["allowed"]))
            if key in seen:
                continue
            seen.add(key)
            with open(os.path.join(source_dir, rel), encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
            for number, text in enumerate(lines, 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                folder = included_folder(m.group(1), rel, source_dir, "src")
                if folder not in layers or folder == unit["layer"] or folder in unit["allowed"]:
                    continue
                shown = m.group(1) if not m.group(1).startswith(".") else "%s/%s" % (
                    folder, os.path.basename(m.group(1)))
                faults.append("%s:%d: the %s layer may not include %s (%s)" % (
                    rel.replace(os.sep, "/"), number, unit["layer"], shown,
                    rule(unit["layer"], unit["allowed"])))
    return faults


def main():
    ap = argparse.ArgumentParser(description="Checks the game's includes against the layer order.")
    ap.add_argument("table", help="the layer table the build writes (build/layers/table.json)")
    ap.add_argument("--source-dir", help="read the files from this copy of the source tree")
    args = ap.parse_args()
    source, layers, units = load(args.table)
    faults = check(source, layers, units, args.source_dir or source)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("layer check: %d include%s against the layer order; a layer includes only the "
              "folders its target links (CMakeLists.txt)" % (len(faults), "" if len(faults) == 1 else "s"),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
