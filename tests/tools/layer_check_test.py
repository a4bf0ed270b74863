#!/usr/bin/env python3
"""The layer check against the build's own table: the real tree passes, and a copy of it with
wrong-way includes planted in it fails with one line per include that names the rule.

Run as: python3 layer_check_test.py <build>/layers/table.json
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "scripts", "check_layers.py")

# (file, line planted at its end, the message expected for it or None where the include is allowed)
PLANTED = [
    ("src/data/wallet.cpp", '#include "board/grid.h"',
     "the data layer may not include board/grid.h (data may use: platform)"),
    # A header is held to its folder's rule as a source is.
    ("src/platform/log.h", '#include "data/wallet.h"',
     "the platform layer may not include data/wallet.h (platform may use only its own headers)"),
    # A backend is the program's to pick, never the game's.
    ("src/board/grid.cpp", '#include "platform/sdl/sdl_renderer.h"',
     "the board layer may not include platform/sdl/sdl_renderer.h "
     "(board may use: ads, data, meta, platform)"),
    # A path beside the file reaches the other folder all the same.
    ("src/ads/admob.cpp", '#  include "../meta/fading.h"',
     "the ads layer may not include meta/fading.h (ads may use: data, platform)"),
    # Downwards is fine: the scenes build on the board.
    ("src/scenes/home_scene.cpp", '#include "board/grid.h"', None),
]


def run(table, source_dir=None):
    command = [sys.executable, CHECK, table] + (["--source-dir", source_dir] if source_dir else [])
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    table = sys.argv[1]
    failures = []

    code, out = run(table)
    if code != 0 or out:
        failures.append("the shipped tree should pass quietly, got status %d:\n%s" % (code, out))

    with open(table, encoding="utf-8") as f:
        source = json.load(f)["sourceDir"]
    with tempfile.TemporaryDirectory() as copy:
        shutil.copytree(os.path.join(source, "src"), os.path.join(copy, "src"))
        expected = []
        for rel, include, message in PLANTED:
            path = os.path.join(copy, rel)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            if not text.endswith("\n"):
                text += "\n"
            line = text.count("\n") + 1
            with open(path, "w", encoding="utf-8") as f:
                f.write(text + include + "\n")
            if message:
                expected.append("%s:%d: %s" % (rel, line, message))
        code, out = run(table, copy)
        lines = out.splitlines()
        if code != 1:
            failures.append("the planted includes should fail the check, got status %d" % code)
        for want in expected:
            if want not in lines:
                failures.append("missing: %s" % want)
        extra = [l for l in lines if l not in expected and not l.startswith("layer check:")]
        if extra:
            failures.append("unexpected lines:\n  " + "\n  ".join(extra))
        if "layer check: %d includes against the layer order" % len(expected) not in out:
            failures.append("no summary line counting %d includes:\n%s" % (len(expected), out))

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("layer check: the shipped tree passes; %d wrong-way includes reported as planted"
              % len(expected))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
