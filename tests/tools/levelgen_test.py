#!/usr/bin/env python3
"""The level generator's calibration through the level checker, and its errors.

A calibration of three levels runs on the real checker; a stand-in checker with a fixed report
pins the moves each level gets from its win rates and the errors of a checker that fails or
reports nonsense; broken asset files are named in one line with status 1. Every case runs both
plainly and under python -O, which drops assert statements.

Run as: python3 levelgen_test.py <build>/tenfold-levelcheck
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LEVELGEN = os.path.join(ROOT, "tools", "levelgen", "levelgen.py")
CALIBRATION_MOVES = 150  # the move limit a calibration gives every level

# The stand-in checker: answers with the status, complaint and report of plan.json beside it.
FAKE_CHECKER = """#!%s
import json, os, sys
plan = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "plan.json")))
out = sys.argv[sys.argv.index("--out") + 1]
os.makedirs(out, exist_ok=True)
with open(os.path.join(out, "report.json"), "w") as f:
    f.write(plan["report"] if isinstance(plan["report"], str) else json.dumps(plan["report"]))
sys.stderr.write(plan.get("stderr", ""))
sys.exit(plan.get("status", 0))
"""

RUNS = 4


def bot(needed):
    """A bot's report from the moves each game needed to win (None: lost)."""
    left = sorted(CALIBRATION_MOVES - n for n in needed if n is not None)
    return {"runs": RUNS, "wins": len(left), "winRate": len(left) / RUNS, "stuckGames": 0,
            "movesLeftAtWins": left}


def report(levels):
    return {"runsPerBot": RUNS, "levels": [
        {"level": lv, "bots": {"greedy": bot(greedy), "random": bot(rand)}}
        for lv, (greedy, rand) in levels.items()]}


# Level 1 is held to the random bot winning three games in five: its 45 moves come from the
# random bot, not the greedy one's 10. Level 2 wins quickly and gets the early levels' floor
# of 20; level 3 wants nearly every game won, which takes 30.
DECIDED = {1: ([10, 10, 10, 10], [40, 45, 50, None]),
           2: ([5, 5, 5, 5], [None] * 4),
           3: ([21, 22, 25, 30], [None] * 4)}

# (name, the stand-in's plan, the status wanted, a text its output must hold)
CHECKER_CASES = [
    ("moves from win rates", {"report": report(DECIDED)}, 0, None),
    ("checker fails", {"report": "", "status": 3, "stderr": "tenfold-levelcheck: no room\n"}, 1,
     "the level checker failed with status 3: tenfold-levelcheck: no room"),
    ("level missing from the report", {"report": report({1: DECIDED[1], 2: DECIDED[2]})}, 1,
     "level 3 not played"),
    ("report not JSON", {"report": "{\"levels\": ["}, 1, "does not read as JSON"),
    ("more wins than games", {"report": report({1: DECIDED[1], 2: DECIDED[2],
                                                3: ([1] * (RUNS + 1), [None] * 4)})}, 1,
     "level 3: the greedy bot's runs, winRate or movesLeftAtWins do not add up"),
]


def break_moves(folder):
    path = os.path.join(folder, "LevelMap", "Level_5.json")
    with open(path, encoding="utf-8") as f:
        level = json.load(f)
    level["moves"] = 200
    with open(path, "w", encoding="utf-8") as f:
        json.dump(level, f)


def write(relative, text):
    def breaker(folder):
        with open(os.path.join(folder, relative), "w", encoding="utf-8") as f:
            f.write(text)
    return breaker


# (name, what breaks the written assets, a text the one line of error must hold)
BROKEN_ASSETS = [
    ("moves out of range", break_moves, "level 5: moves 200 not within 12-60"),
    ("level not JSON", write("LevelMap/Level_7.json", '{"elements": ['), "level 7: "),
    ("level missing", lambda folder: os.remove(os.path.join(folder, "LevelMap", "Level_9.json")),
     "level 9: no file"),
    ("malformed shape", write("BlockData.json", '{"blockData": ["1x_1_1"]}'), "pool: malformed shape"),
]


def levelgen(optimise, *args):
    command = [sys.executable] + (["-O"] if optimise else []) + [LEVELGEN] + list(args)
    done = subprocess.run(command, cwd=ROOT, capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def expect_error(failures, name, result, text):
    code, out, err = result
    lines = err.strip().split("\n")
    if code != 1 or len(lines) != 1 or not lines[0].startswith("levelgen: ") or text not in lines[0]:
        failures.append("%s: wanted status 1 and one line with %r, got %d:\n%s%s" % (
            name, text, code, out[-2000:], err[-2000:]))


def main():
    checker = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        fake = os.path.join(tmp, "fake", "tenfold-levelcheck")
        os.makedirs(os.path.dirname(fake))
        with open(fake, "w", encoding="utf-8") as f:
            f.write(FAKE_CHECKER % sys.executable)
        os.chmod(fake, 0o755)
        assets = os.path.join(tmp, "assets")
        code, out, err = levelgen(False, "--out", assets)
        if code != 0:
            failures.append("writing the assets failed with status %d:\n%s%s" % (code, out, err))

        for optimise in (False, True):
            mode = " (python -O)" if optimise else ""

            # The real checker plays three levels; the rest of the table stays as it is.
            code, out, err = levelgen(optimise, "--calibrate", "12", "--levels", "1-3", "--jobs", "2",
                                      "--checker", checker)
            decided = [line for line in out.split("\n") if "-> moves" in line]
            if code != 0 or [line.split()[0] for line in decided] != ["1", "2", "3"] or \
                    "MOVES = {" not in out or " 99: " not in out:
                failures.append("calibration on the checker%s: status %d\n%s%s" % (mode, code, out, err))

            for name, plan, status, text in CHECKER_CASES:
                with open(os.path.join(tmp, "fake", "plan.json"), "w", encoding="utf-8") as f:
                    json.dump(plan, f)
                result = levelgen(optimise, "--calibrate", str(RUNS), "--levels", "1-3", "--checker", fake)
                if status == 1:
                    expect_error(failures, name + mode, result, text)
                    continue
                got = {int(line.split()[0]): int(line.rsplit(" ", 1)[1])
                       for line in result[1].split("\n") if "-> moves" in line}
                if result[0] != 0 or got != {1: 45, 2: 20, 3: 30}:
                    failures.append("%s%s: wanted moves {1: 45, 2: 20, 3: 30}, got %s (status %d)\n%s" % (
                        name, mode, got, result[0], result[2]))

            expect_error(failures, "no checker" + mode,
                         levelgen(optimise, "--calibrate", "4", "--checker", os.path.join(tmp, "none")),
                         "build tenfold-levelcheck first (make build)")

            for name, breaker, text in BROKEN_ASSETS:
                folder = os.path.join(tmp, "broken")
                shutil.rmtree(folder, ignore_errors=True)
                shutil.copytree(assets, folder)
                breaker(folder)
                expect_error(failures, name + mode, levelgen(optimise, "--check", "--out", folder), text)

    if failures:
        print("FAIL:\n" + "\n".join(failures))
        return 1
    print("levelgen: calibration on the checker and %d stand-in and broken-input cases pass, "
          "plainly and under -O" % (len(CHECKER_CASES) + len(BROKEN_ASSETS) + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
