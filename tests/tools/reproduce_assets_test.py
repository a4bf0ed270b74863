#!/usr/bin/env python3
"""The shipped levels, shape pool and sprites are what their generators make, byte for byte.

Runs one generator into a scratch folder and compares every file it owns with the shipped one
in assets/; fails with the list of files that differ, that the generator no longer makes (a
shipped file with no recipe) or that it makes but are not shipped.

Run as: python3 reproduce_assets_test.py levels|sprites
"""

import fnmatch
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# name: (the command, with {out} for the scratch assets folder; the files under assets/ it owns)
GENERATORS = {
    "levels": (["tools/levelgen/levelgen.py", "--out", "{out}"],
               ["BlockData.json", "LevelMap/*"]),
    "sprites": (["tools/art/make_sprites.py", "{out}/sprites"],
                ["sprites/*"]),
}


def files_under(folder):
    out = set()
    for here, _, names in os.walk(folder):
        for name in names:
            out.add(os.path.relpath(os.path.join(here, name), folder).replace(os.sep, "/"))
    return out


def owned(files, patterns):
    return {f for f in files if any(fnmatch.fnmatchcase(f, p) for p in patterns)}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    name = sys.argv[1]
    command, patterns = GENERATORS[name]
    with tempfile.TemporaryDirectory() as out:
        args = [sys.executable] + [os.path.join(ROOT, command[0])] + [a.format(out=out) for a in command[1:]]
        started = time.monotonic()
        done = subprocess.run(args, cwd=ROOT, capture_output=True, text=True)
        seconds = time.monotonic() - started
        if done.returncode != 0:
            print("FAIL: %s exited with status %d\n%s%s" % (command[0], done.returncode, done.stdout,
                                                            done.stderr))
            return 1
        made = owned(files_under(out), patterns)
        shipped = owned(files_under(ASSETS), patterns)
        differing = sorted(f for f in made & shipped if read(os.path.join(out, f)) !=
                           read(os.path.join(ASSETS, f)))
        unmade = sorted(shipped - made)
        unshipped = sorted(made - shipped)

    faults = (["differs: assets/" + f for f in differing] +
              ["shipped, but no recipe makes it: assets/" + f for f in unmade] +
              ["made, but not shipped: assets/" + f for f in unshipped])
    if faults:
        print("FAIL: %s does not reproduce the shipped files (%d of %d):\n  %s" % (
            command[0], len(faults), len(made | shipped), "\n  ".join(faults)))
        print("Run python3 %s and commit what it writes, or mend the recipe." % command[0])
        return 1
    print("%s: %d files reproduced byte for byte in %.1f s" % (command[0], len(made), seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
