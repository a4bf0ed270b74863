#!/usr/bin/env python3
"""Tenfold's shape pool and its 99 levels, made from one fixed recipe.

Writes assets/BlockData.json (the shapes the tray draws from) and
assets/LevelMap/Level_1.json ... Level_99.json (one level each), then reads
every file back and checks the rules a level must keep to be playable and
winnable.  The output depends on nothing but this file: running it again
rewrites the same bytes.

Run from the repository root:

    python3 tools/levelgen/levelgen.py              # write the assets, then check them
    python3 tools/levelgen/levelgen.py --check      # only check the assets already there
    python3 tools/levelgen/levelgen.py --out DIR    # write and check them in DIR instead
    python3 tools/levelgen/levelgen.py --table      # also print one line per level
    python3 tools/levelgen/levelgen.py --show 12 40 # draw these levels' starting boards
    python3 tools/levelgen/levelgen.py --playtest 200
        # also let the level checker's greedy bot play every level 200 times and print
        # its win rates
    python3 tools/levelgen/levelgen.py --calibrate 200 --update
        # after changing a recipe: let the level checker play each level without a move
        # limit, store in MOVES below the moves that bring its greedy win rate nearest the
        # target_win_rate line, then run the first command again

Play-testing and calibration play on the game's own rules through the level checker
(tenfold-levelcheck; `make build` makes build/tenfold-levelcheck, --checker PATH names
another), with --levels FIRST-LAST to take part of the levels and --jobs N its worker
processes.  A problem with the recipe, the files or the checker ends the run with one
line that says what is wrong and status 1.  Standard library only.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
SEED = 0x7E9F01D
LEVEL_COUNT = 99
SIZE = 10  # the board is SIZE x SIZE cells
COLORS = 7  # block colours 1 ... 7

# Enumerations as the data carries them.
ET_BLANK, ET_FILL, ET_DIRT = 0, 1, 2
TGT_COMBO, TGT_FRUIT, TGT_DIRT, TGT_DOUBLE, TGT_SCORE, TGT_ICE, TGT_COLOR = range(7)
GOAL_NAMES = {TGT_COMBO: "combo", TGT_FRUIT: "fruit", TGT_DIRT: "dirt", TGT_DOUBLE: "double",
              TGT_SCORE: "score", TGT_ICE: "ice", TGT_COLOR: "color"}
GOAL_BY_NAME = {v: k for k, v in GOAL_NAMES.items()}
# Ice codes the cells understand, by the number of layers they give.
ICE_TYPE_FOR_LAYERS = {1: 3, 2: 2, 3: 0}
ICE_LAYERS_FOR_TYPE = {3: 1, 2: 2, 0: 3}

# The level that first explains each goal; no level before it asks for that goal,
# and no cell before it shows the matching board feature.
TUTORIAL_LEVEL = {TGT_SCORE: 1, TGT_COLOR: 9, TGT_DIRT: 17, TGT_DOUBLE: 25,
                  TGT_FRUIT: 32, TGT_ICE: 41, TGT_COMBO: 54}
BOOSTER_TUTORIAL_LEVEL = 2


class LevelgenError(Exception):
    """Something in the recipe, the files or the level checker is wrong; the text says what."""


def require(ok, text):
    # A check that holds under python -O too, where assert statements are dropped.
    if not ok:
        raise LevelgenError(text)


class Rng:
    """SplitMix64, so the content never depends on the Python version's own generator."""

    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def shuffle(self, items):
        for k in range(len(items), 1, -1):
            j = self.below(k)
            items[j], items[k - 1] = items[k - 1], items[j]


# ---------------------------------------------------------------------------
# Shape pool
# ---------------------------------------------------------------------------

# Each family is drawn once in a small picture ('#' a square, rows top to bottom)
# and turned through its distinct quarter turns.
SHAPE_FAMILIES = [
    ("single", "#"),
    ("domino", "##"),
    ("small corner", "##/#."),
    ("line 3", "###"),
    ("square 2", "##/##"),
    ("T", "###/.#."),
    ("S", ".##/##."),
    ("Z", "##./.##"),
    ("L", "#./#./##"),
    ("J", ".#/.#/##"),
    ("line 4", "####"),
    ("big corner", "###/#../#.."),
    ("plus", ".#./###/.#."),
    ("line 5", "#####"),
    ("square 3", "###/###/###"),
]


def _normalise(cells):
    mx = min(x for x, _ in cells)
    my = min(y for _, y in cells)
    return frozenset((x - mx, y - my) for x, y in cells)


def _turn(cells):
    # A quarter turn clockwise on screen: (x, y) -> (-y, x) with y pointing down.
    return _normalise({(-y, x) for x, y in cells})


def _family_rotations(picture):
    rows = picture.split("/")
    cells = _normalise({(x, y) for y, row in enumerate(rows) for x, ch in enumerate(row) if ch == "#"})
    seen = []
    for _ in range(4):
        if cells not in seen:
            seen.append(cells)
        cells = _turn(cells)
    return seen


def _frame(cells):
    """Puts a shape into the 5x5 frame, centred on the anchor (2, 2).

    An even extent cannot be centred exactly; it leans one cell left or up, the same
    way for every shape, so all shapes sit alike under the finger.
    """
    w = max(x for x, _ in cells) + 1
    h = max(y for _, y in cells) + 1
    ox, oy = (5 - w) // 2, (5 - h) // 2
    grid = [[0] * 5 for _ in range(5)]  # grid[i][j]: column i, row j
    for x, y in cells:
        grid[x + ox][y + oy] = 1
    return grid, max(w, h)


def build_pool():
    """The shape pool as (family, grid, shapeSize, squareSize), small shapes first."""
    pool = []
    for family, picture in SHAPE_FAMILIES:
        for cells in _family_rotations(picture):
            grid, square_size = _frame(cells)
            pool.append((family, grid, len(cells), square_size))
    pool.sort(key=lambda s: (s[2], s[3]))  # stable: a family's turns stay together
    return pool


def shape_string(grid, shape_size, square_size):
    columns = ",".join("".join(str(grid[i][j]) for j in range(5)) for i in range(5))
    return "%s_%d_%d" % (columns, shape_size, square_size)


def parse_shape_string(text):
    """Reads one pool entry the way the game does; returns (grid, shapeSize, squareSize)."""
    where = "pool: malformed shape %s: " % json.dumps(text)
    require(isinstance(text, str), where + "not a text")
    pieces = text.split("_", 2)
    require(len(pieces) == 3, where + "not columns_shapeSize_squareSize")
    groups = pieces[0].split(",", 4)
    require(len(groups) <= 5, where + "more than five columns")
    grid = [[0] * 5 for _ in range(5)]
    for k, group in enumerate(groups):
        require(len(group) <= 5 and group.isdigit(), where + "column %d is not up to five digits" % (k + 1))
        for m, ch in enumerate(group):
            grid[k][m] = int(ch)
    require(pieces[1].isdigit() and pieces[2].isdigit(), where + "sizes are not numbers")
    return grid, int(pieces[1]), int(pieces[2])


def admitted(pool_sizes, max_shape, max_square):
    """Ids the tray can draw under a level's caps (a cap of 0 or less is no cap)."""
    return [i for i, (ss, qs) in enumerate(pool_sizes)
            if (max_shape < 1 or ss <= max_shape) and (max_square < 1 or qs <= max_square)]


# ---------------------------------------------------------------------------
# Board pictures
# ---------------------------------------------------------------------------
# Ten rows of ten characters, top row first.  '.' leaves the cell alone; a letter
# names a group of cells that a level turns into holes, squares, dirt or ice.

PICTURES = {
    "corners": """
AA......AA
A........A
..........
..........
..........
..........
..........
..........
A........A
AA......AA""",
    "corner dots": """
A........A
..........
..........
..........
..........
..........
..........
..........
..........
A........A""",
    "notches": """
....AA....
..........
..........
..........
A........A
A........A
..........
..........
..........
....AA....""",
    "centre": """
..........
..........
..........
..........
....AA....
....AA....
..........
..........
..........
..........""",
    "eyes": """
..........
..........
..AA..AA..
..AA..AA..
..........
..........
..........
..........
..........
..........""",
    "four dots": """
..........
..........
..A....A..
..........
..........
..........
..........
..A....A..
..........
..........""",
    "side dots": """
..........
..........
..........
..........
A........A
A........A
..........
..........
..........
..........""",
    "side walls": """
..........
..........
..........
A........A
A........A
A........A
A........A
..........
..........
..........""",
    "floor": """
..........
..........
..........
..........
..........
..........
..........
..........
AAA....AAA
AAAA..AAAA""",
    "low floor": """
..........
..........
..........
..........
..........
..........
..........
..........
..........
AAAA..AAAA""",
    "cup": """
..........
..........
..........
..........
A........A
AA......AA
AAA....AAA
AAA....AAA
..........
..........""",
    "stairs": """
..........
..........
..........
..........
..........
A........A
AA......AA
AAA....AAA
AAAA..AAAA
AAAA..AAAA""",
    "pillars": """
..........
..........
.A......A.
.A..AA..A.
.A..AA..A.
.A..AA..A.
.A..AA..A.
.A......A.
..........
..........""",
    "four blocks": """
..........
.AA....AA.
.AA....AA.
..........
..........
..........
..........
.AA....AA.
.AA....AA.
..........""",
    "plus": """
..........
..........
..........
....AA....
...AAAA...
...AAAA...
....AA....
..........
..........
..........""",
    "ring": """
..........
..........
..BAAAAB..
..A....A..
..A....A..
..A....A..
..A....A..
..BAAAAB..
..........
..........""",
    "small ring": """
..........
..........
..........
...AAAA...
...A..A...
...A..A...
...AAAA...
..........
..........
..........""",
    "frame": """
..........
.BAAAAAAB.
.A......A.
.A......A.
.A......A.
.A......A.
.A......A.
.A......A.
.BAAAAAAB.
..........""",
    "twin bars": """
..........
..........
..........
..........
AAAA..AAAA
AAAA..AAAA
..........
..........
..........
..........""",
    "double floor": """
..........
..........
..........
..........
..........
..........
..........
..........
AAAA..AAAA
AAAA..AAAA""",
    "ladder": """
..........
AAAA..AAAA
..........
AAA....AAA
..........
..........
AAA....AAA
..........
AAAA..AAAA
..........""",
    "scatter": """
..........
.A......A.
...A..A...
..........
.A..AA..A.
.A..AA..A.
..........
...A..A...
.A......A.
..........""",
    "corner blocks": """
AA......AA
AA......AA
..........
..........
..........
..........
..........
..........
AA......AA
AA......AA""",
    "diamond": """
....AA....
...A..A...
..A....A..
.A......A.
A........A
A........A
.A......A.
..A....A..
...A..A...
....AA....""",
    "small diamond": """
..........
..........
....AA....
...A..A...
..A....A..
..A....A..
...A..A...
....AA....
..........
..........""",
    "cross": """
A........A
.A......A.
..A....A..
...A..A...
....AA....
....AA....
...A..A...
..A....A..
.A......A.
A........A""",
    "heart": """
..........
..AA..AA..
.A..AA..A.
.A......A.
.A......A.
..A....A..
...A..A...
....AA....
..........
..........""",
    "full heart": """
..........
..........
..AA..AA..
.AAAAAAAA.
.AAAAAAAA.
..AAAAAA..
...AAAA...
....AA....
..........
..........""",
    "smile": """
..........
..........
..AA..AA..
..AA..AA..
..........
..........
.A......A.
..A....A..
...AAAA...
..........""",
    "stripes": """
..........
..........
AAAA..AAAA
..........
..........
AAA.AA.AAA
..........
..........
AAAA..AAAA
..........""",
    "bars": """
..........
..........
..........
AAAA..AAAA
..........
..........
AAAA..AAAA
..........
..........
..........""",
    "chevron": """
..........
....AA....
...AAAA...
..AA..AA..
.AA....AA.
AA......AA
..........
..........
..........
..........""",
    "crown": """
..........
..........
..........
..........
..........
..........
A...AA...A
AA.AAAA.AA
AAA.AA.AAA
..........""",
    "flower": """
..........
...AAAA...
..A....A..
.A..BB..A.
.A.BBBB.A.
.A.BBBB.A.
.A..BB..A.
..A....A..
...AAAA...
..........""",
    "wings": """
..........
AA......AA
AAA....AAA
AAAA..AAAA
.AA....AA.
.AA....AA.
AAAA..AAAA
AAA....AAA
AA......AA
..........""",
    "house": """
..........
....AA....
...AAAA...
..AAAAAA..
..A....A..
..A.BB.A..
..A.BB.A..
..AAAAAA..
..........
..........""",
    "hourglass": """
..........
.AAAAAAAA.
..AAAAAA..
...AAAA...
....AA....
....AA....
...AAAA...
..AAAAAA..
.AAAAAAAA.
..........""",
    "tree": """
....AA....
...AAAA...
..AAAAAA..
....AA....
...AAAA...
..AAAAAA..
.AAAAAAAA.
....BB....
....BB....
..........""",
    "columns": """
..........
A..A..A..A
A..A..A..A
A..A..A..A
..........
..........
A..A..A..A
A..A..A..A
A..A..A..A
..........""",
    "arch": """
..........
..........
..........
..AAAAAA..
.AAAAAAAA.
.AA....AA.
.AA....AA.
.AA....AA.
..........
..........""",
    "centre block": """
..........
..........
..........
...AAAA...
...AAAA...
...AAAA...
...AAAA...
..........
..........
..........""",
    "gem": """
..........
..........
...AAAA...
..AAAAAA..
..AABBAA..
..AABBAA..
...AAAA...
....AA....
..........
..........""",
    "twin towers": """
..........
..AA..AA..
..AA..AA..
..AA..AA..
..AA..AA..
..AA..AA..
..AA..AA..
..........
..........
..........""",
    "zigzag": """
..........
AA........
.AA.......
..AA......
...AA.....
.....AA...
......AA..
.......AA.
........AA
..........""",
    "waves": """
..........
A...AA...A
.A.A..A.A.
..A....A..
..........
..........
..A....A..
.A.A..A.A.
A...AA...A
..........""",
    "rim": """
AAAAAAAAA.
A.........
A.........
A.........
A.........
.........A
.........A
.........A
.........A
.AAAAAAAAA""",
}


def _pinwheel():
    arm = [(1, 1), (2, 1), (3, 1), (3, 2)]
    cells = set()
    for x, y in arm:
        for _ in range(4):
            cells.add((x, y))
            x, y = SIZE - 1 - y, x
    rows = []
    for y in range(SIZE):
        rows.append("".join("A" if (x, y) in cells else "." for x in range(SIZE)))
    return "\n" + "\n".join(rows)


PICTURES["pinwheel"] = _pinwheel()


def picture_cells(name):
    rows = PICTURES[name].strip("\n").split("\n")
    require(len(rows) == SIZE and all(len(r) == SIZE for r in rows),
            "picture '%s' is not %d rows of %d cells" % (name, SIZE, SIZE))
    return {(x, y): ch for y, row in enumerate(rows) for x, ch in enumerate(row) if ch != "."}


def symmetries(cells):
    """Which symmetries of the board a picture keeps (by letter, not only by shape)."""
    found = []
    tests = {
        "mirror": lambda x, y: (SIZE - 1 - x, y),
        "flip": lambda x, y: (x, SIZE - 1 - y),
        "half turn": lambda x, y: (SIZE - 1 - x, SIZE - 1 - y),
        "quarter turn": lambda x, y: (SIZE - 1 - y, x),
    }
    for name, f in tests.items():
        if all(cells.get(f(x, y)) == ch for (x, y), ch in cells.items()):
            found.append(name)
    return found


# ---------------------------------------------------------------------------
# Level recipes
# ---------------------------------------------------------------------------
# A level is a goal and a stack of layers.  Each layer lays one picture on the board
# and says what each of its letters becomes:
#   blank          a hole
#   fill           a square coloured by the level's colour scheme
#   fill2          a square of the level's second colour
#   fruit          a square carrying a fruit of the goal colour
#   dirt1, dirt2   an empty cell with one or two layers of dirt
#   ice1 ... ice3  a square under one to three layers of ice
# Layers never overlap.  Moves and goal amounts come from the level's difficulty
# unless the recipe sets them.

def R(level, goal, layers=(), easy=False, moves=None, amount=None):
    """One level's recipe; easy marks a tutorial or breather, moves overrides MOVES and
    amount the goal amount its difficulty gives."""
    recipe = dict(level=level, goal=GOAL_BY_NAME[goal], layers=list(layers), easy=easy)
    if moves is not None:
        recipe["moves"] = moves
    if amount is not None:
        recipe["amount"] = amount
    return recipe


RECIPES = [
    # Score only: learn to fill lines on an open board, then meet squares and holes.
    R(1, "score", easy=True),
    R(2, "score", [("corner dots", "fill")], easy=True),
    R(3, "score", [("corners", "fill")]),
    R(4, "score", [("floor", "fill")]),
    R(5, "score", [("four blocks", "fill")]),
    R(6, "score", [("corners", "blank")]),
    R(7, "score", [("cup", "fill")]),
    R(8, "score", [("notches", "blank"), ("plus", "fill")]),
    # Colours.
    R(9, "color", easy=True),
    R(10, "score", [("pillars", "fill")]),
    R(11, "color", [("corners", "fill")]),
    R(12, "score", [("small ring", "fill"), ("corner dots", "blank")]),
    R(13, "color", [("eyes", "blank")]),
    R(14, "score", [("smile", "fill")]),
    R(15, "color", [("four blocks", "fill"), ("centre", "blank")]),
    R(16, "score", [("low floor", "fill")], easy=True),
    # Dirt.
    R(17, "dirt", [("plus", "dirt1")], easy=True),
    R(18, "dirt", [("bars", "dirt1"), ("corners", "fill")]),
    R(19, "color", [("corners", "blank"), ("cup", "fill")]),
    R(20, "score", [("heart", "fill")]),
    R(21, "dirt", [("four blocks", "dirt1")]),
    R(22, "color", [("pillars", "fill"), ("notches", "blank")]),
    R(23, "dirt", [("small diamond", "dirt1"), ("notches", "fill")]),
    R(24, "score", [("four dots", "blank")], easy=True),
    # Two lines at once.
    R(25, "double", [("stairs", "fill")], easy=True),
    R(26, "double", [("twin bars", "fill"), ("corners", "blank")]),
    R(27, "dirt", [("small ring", "dirt1"), ("centre", "dirt2")]),
    R(28, "color", [("crown", "fill"), ("corner dots", "blank")]),
    R(29, "double", [("cup", "fill"), ("corners", "blank")]),
    R(30, "score", [("pinwheel", "fill"), ("centre", "blank")]),
    R(31, "dirt", [("frame", "dirt1"), ("centre", "fill")]),
    # Fruit.
    R(32, "fruit", [("floor", "fill"), ("four dots", "fruit")], easy=True),
    R(33, "fruit", [("four blocks", "fill"), ("corner dots", "fruit")]),
    R(34, "double", [("double floor", "fill"), ("eyes", "blank")]),
    # The heart leaves so little room that the greedy bot won seven colours in 42 games of
    # 100 and five in 50 with no move limit: its board fills first.
    R(35, "color", [("heart", "fill"), ("corners", "blank")], amount=3),
    R(36, "fruit", [("smile", "fill"), ("notches", "blank")]),
    R(37, "dirt", [("ring", {"A": "dirt1", "B": "dirt2"})]),
    R(38, "score", [("corners", "fill")], easy=True),
    R(39, "fruit", [("ring", "fill"), ("centre", "fruit")]),
    R(40, "double", [("wings", "fill")]),
    # Ice.
    R(41, "ice", [("stripes", "ice1")], easy=True),
    R(42, "ice", [("stairs", "ice1"), ("eyes", "blank")]),
    R(43, "fruit", [("pillars", "fill"), ("four dots", "fruit"), ("corners", "blank")]),
    R(44, "dirt", [("heart", "dirt1"), ("corner dots", "fill")]),
    R(45, "ice", [("four blocks", "ice2")]),
    R(46, "color", [("arch", "fill"), ("corners", "blank")]),
    R(47, "double", [("stairs", "fill"), ("eyes", "blank")]),
    R(48, "ice", [("cup", "ice1"), ("centre", "fill")]),
    R(49, "score", [("smile", "fill")], easy=True),
    R(50, "dirt", [("corner blocks", "dirt1"), ("centre", "fill")]),
    R(51, "fruit", [("crown", "fill"), ("eyes", "fruit")]),
    R(52, "ice", [("heart", "ice1"), ("corner dots", "blank")]),
    R(53, "color", [("house", {"A": "fill", "B": "fill2"}), ("corners", "blank")]),
    # Combo, and everything together.
    R(54, "combo", [("stripes", "fill")], easy=True),
    R(55, "combo", [("bars", "fill"), ("corners", "blank")]),
    R(56, "ice", [("floor", "ice2"), ("small diamond", "fill")]),
    R(57, "dirt", [("pinwheel", "dirt1"), ("centre", "blank")]),
    R(58, "fruit", [("flower", {"A": "fill", "B": "fruit"})]),
    R(59, "combo", [("crown", "fill"), ("corner dots", "blank")]),
    R(60, "score", [("notches", "blank")], easy=True),
    R(61, "color", [("tree", {"A": "fill", "B": "fill2"})]),
    R(62, "double", [("wings", "fill"), ("corner dots", "blank")]),
    R(63, "ice", [("small diamond", "ice1"), ("corners", "blank")]),
    R(64, "dirt", [("frame", {"A": "dirt1", "B": "dirt2"}), ("small ring", "fill")]),
    R(65, "combo", [("stripes", "fill"), ("corner dots", "blank")]),
    R(66, "fruit", [("hourglass", "fill"), ("side dots", "blank"), ("corner dots", "fruit")]),
    R(67, "color", [("gem", {"A": "fill", "B": "fill2"}), ("corners", "blank")]),
    R(68, "ice", [("bars", "ice2"), ("corner dots", "blank")]),
    R(69, "score", [("four blocks", "fill"), ("centre", "blank")], easy=True),
    R(70, "dirt", [("centre block", "dirt2"), ("corners", "blank")]),
    R(71, "double", [("columns", "fill")]),
    R(72, "fruit", [("twin towers", "fill"), ("notches", "fruit")]),
    # Bars with holes between them: three lines in a row came within reach in 47 games of
    # 100 with no move limit, two in a row make it the level it should be.
    R(73, "combo", [("bars", "fill"), ("four dots", "blank")], amount=2),
    R(74, "ice", [("small ring", "ice2"), ("four dots", "blank")]),
    R(75, "color", [("zigzag", "fill"), ("corner dots", "blank")]),
    R(76, "dirt", [("scatter", "dirt1"), ("corners", "fill")]),
    R(77, "fruit", [("low floor", "fill"), ("four dots", "fruit")], easy=True),
    R(78, "double", [("hourglass", "fill")]),
    R(79, "ice", [("pinwheel", "ice1"), ("centre", "fill")]),
    R(80, "combo", [("wings", "fill")]),
    R(81, "score", [("full heart", "fill"), ("corners", "blank")]),
    R(82, "dirt", [("diamond", "dirt1"), ("small ring", "ice1")]),
    R(83, "color", [("rim", "fill"), ("centre", "blank")]),
    R(84, "ice", [("house", {"A": "ice1", "B": "ice2"})]),
    R(85, "fruit", [("arch", "fill"), ("corner dots", "fruit")]),
    R(86, "double", [("stairs", "fill")], easy=True),
    R(87, "combo", [("ladder", "fill"), ("corner dots", "blank")]),
    R(88, "dirt", [("corner blocks", "dirt2"), ("plus", "fill")]),
    R(89, "ice", [("ring", {"A": "ice1", "B": "ice2"}), ("corners", "blank")]),
    R(90, "color", [("hourglass", "fill"), ("corner dots", "blank")]),
    R(91, "fruit", [("wings", "fill"), ("side dots", "fruit")]),
    R(92, "combo", [("tree", {"A": "fill", "B": "fill2"}), ("corners", "blank")]),
    R(93, "double", [("gem", {"A": "fill", "B": "ice2"})]),
    R(94, "ice", [("low floor", "ice3")], easy=True),
    R(95, "dirt", [("rim", "dirt1"), ("plus", "fill")]),
    R(96, "combo", [("ladder", "fill"), ("centre", "blank")]),
    R(97, "color", [("full heart", "fill"), ("corners", "blank")]),
    R(98, "ice", [("frame", {"A": "ice1", "B": "ice2"}), ("centre", "blank")]),
    R(99, "dirt", [("diamond", "dirt1"), ("small ring", "ice2"), ("centre", "blank")]),
]

# How each colour scheme picks a palette index for a square at (x, y); every one of
# them keeps the board's mirror symmetry.
SCHEMES = {
    "solid": lambda x, y: 0,
    "rings": lambda x, y: int(max(abs(x - 4.5), abs(y - 4.5))) % 3,
    "bands": lambda x, y: int(abs(y - 4.5)) % 3,
    "columns": lambda x, y: int(abs(x - 4.5)) % 3,
    "diamond": lambda x, y: int((abs(x - 4.5) + abs(y - 4.5)) / 2) % 3,
}
SCHEME_ORDER = ["rings", "solid", "bands", "diamond", "columns"]


def difficulty(level, easy):
    """0 at the first level, 1 at the last; breathers and tutorials sit lower."""
    d = (level - 1) / (LEVEL_COUNT - 1)
    d += 0.06 * ((level % 6) / 5.0 - 0.5)  # a gentle saw so neighbours differ
    if easy:
        d -= 0.3
    return max(0.0, min(1.0, d))


CAP_TIERS = [  # (first level, maxShapeSize, maxSquareSize)
    (1, 3, 3),
    (5, 4, 3),
    (12, 4, 4),
    (25, 5, 3),
    (33, 5, 4),
    (45, 5, 5),
    (61, 0, 0),
]


CAP_FALLBACK = {(0, 0): [(5, 5), (5, 4), (5, 3)], (5, 5): [(5, 4), (5, 3)], (5, 4): [(5, 3)]}


def caps(level, easy):
    tier = max(k for k, (first, _, _) in enumerate(CAP_TIERS) if level >= first)
    if easy and level > 2:
        tier = max(0, tier - 1)
    return CAP_TIERS[tier][1], CAP_TIERS[tier][2]


def mean_squares(pool, ids):
    return sum(pool[i][2] for i in ids) / float(len(ids))


def nearest(v):
    """Rounds halves up (Python's round() sends them to the even neighbour)."""
    return int(math.floor(v + 0.5))


def round_to(v, step):
    return step * max(1, nearest(v / float(step)))


# Moves per level, written by --calibrate --update: the level checker plays each level
# without a limit, and a level gets the moves within which its greedy bot won the share
# of games target_win_rate asks for, within the floors and caps of the calibration
# settings below (see calibrate).
MOVES = {
    1: 27, 2: 24, 3: 24, 4: 24, 5: 20, 6: 20, 7: 20, 8: 20, 9: 34, 10: 21,
    11: 31, 12: 18, 13: 29, 14: 20, 15: 26, 16: 17, 17: 38, 18: 33, 19: 25, 20: 22,
    21: 37, 22: 27, 23: 37, 24: 17, 25: 58, 26: 47, 27: 40, 28: 27, 29: 50, 30: 23,
    31: 60, 32: 16, 33: 19, 34: 27, 35: 39, 36: 33, 37: 40, 38: 17, 39: 15, 40: 20,
    41: 12, 42: 18, 43: 19, 44: 46, 45: 49, 46: 24, 47: 21, 48: 8, 49: 20, 50: 27,
    51: 14, 52: 46, 53: 26, 54: 22, 55: 54, 56: 46, 57: 42, 58: 10, 59: 54, 60: 22,
    61: 22, 62: 50, 63: 50, 64: 58, 65: 55, 66: 34, 67: 24, 68: 7, 69: 25, 70: 60,
    71: 50, 72: 15, 73: 12, 74: 49, 75: 24, 76: 38, 77: 19, 78: 22, 79: 37, 80: 35,
    81: 33, 82: 49, 83: 23, 84: 33, 85: 23, 86: 49, 87: 44, 88: 51, 89: 50, 90: 28,
    91: 19, 92: 41, 93: 31, 94: 28, 95: 42, 96: 36, 97: 26, 98: 9, 99: 42,
}


def build_level(recipe, pool):
    level = recipe["level"]
    goal = recipe["goal"]
    easy = recipe.get("easy", False)
    rng = Rng(SEED * 1000 + level)
    d = difficulty(level, easy)
    max_shape, max_square = caps(level, easy)

    target_color = 0
    if goal in (TGT_COLOR, TGT_FRUIT):
        target_color = 1 + rng.below(COLORS)
    # Pre-set squares never count for a colour goal, so they never wear the goal colour:
    # a player would expect them to count.
    palette = [c for c in range(1, COLORS + 1) if c != target_color]
    rng.shuffle(palette)
    palette = palette[:3]
    scheme = SCHEMES[SCHEME_ORDER[level % len(SCHEME_ORDER)]]

    cells = {}
    for picture, kinds in recipe["layers"]:
        for (x, y), letter in sorted(picture_cells(picture).items(), key=lambda c: (c[0][1], c[0][0])):
            kind = kinds if isinstance(kinds, str) else kinds[letter]  # one kind for all letters, or one each
            require((x, y) not in cells, "level %d: layers meet at %d,%d" % (level, x, y))
            el = dict(type=ET_FILL, x=x, y=y, color=0, fruit=False, fruitColor=0,
                      ice=False, iceType=0, amount=0)
            if kind == "blank":
                el["type"] = ET_BLANK
            elif kind.startswith("dirt"):
                el["type"] = ET_DIRT
                el["amount"] = int(kind[4:])
            else:
                el["color"] = palette[1] if kind == "fill2" else palette[scheme(x, y)]
                if kind == "fruit":
                    el["fruit"] = True
                    el["fruitColor"] = target_color
                elif kind.startswith("ice"):
                    el["ice"] = True
                    el["iceType"] = ICE_TYPE_FOR_LAYERS[int(kind[3:])]
            cells[(x, y)] = el
    elements = [cells[k] for k in sorted(cells, key=lambda c: (c[1], c[0]))]

    # The tray may only offer shapes that have somewhere to go on the starting board;
    # where the biggest ones have no room, the caps step down until every shape fits.
    filled = 0
    for e in elements:
        if e["type"] != ET_DIRT:
            filled |= bit(e["x"], e["y"])
    sizes = [(p[2], p[3]) for p in pool]
    for step in CAP_FALLBACK.get((max_shape, max_square), []) + [None]:
        ids = admitted(sizes, max_shape, max_square)
        if all(any(m & filled == 0 for m, _, _, _ in placements(pool[i][1])) for i in ids):
            break
        require(step is not None, "level %d: the board leaves no room for small shapes" % level)
        max_shape, max_square = step

    # Goal amounts grow with difficulty; the moves to reach them were found by play-testing
    # (see --calibrate) and are kept in MOVES.
    fruit_chance = 0
    if goal == TGT_SCORE:
        amount = round_to(140 + 300 * d, 10)
    elif goal == TGT_COLOR:
        amount = 4 + nearest(7 * d)
    elif goal == TGT_DOUBLE:
        # Two lines at once and unbroken chains hang on the trays more than on moves: the
        # level checker found the greedy bot needing 90 moves and more for two doubles or a
        # chain of three in one game in nine of ten, so a tutorial asks for one double or a
        # chain of two, and later levels grow more slowly than the others: one double up
        # to the middle of the game, two after it.
        amount = 1 if level == TUTORIAL_LEVEL[goal] else 1 + int(2 * d)
    elif goal == TGT_COMBO:
        amount = 2 if level == TUTORIAL_LEVEL[goal] else 2 + nearest(1.2 * d)
    elif goal == TGT_FRUIT:
        amount = 3 + nearest(6 * d)
        # one refill more than the goal needs, two on a gentle level
        fruit_chance = amount + (2 if easy else 1)
    elif goal == TGT_DIRT:
        amount = sum(1 for e in elements if e["type"] == ET_DIRT)
    elif goal == TGT_ICE:
        amount = sum(1 for e in elements if e["ice"])
    amount = recipe.get("amount", amount)
    moves = recipe.get("moves", MOVES.get(level, 30))

    return {
        "elements": elements,
        "targets": [{"type": goal, "amount": amount, "color": target_color}],
        "moves": moves,
        "maxShapeSize": max_shape,
        "maxSquareSize": max_square,
        "iceChance": 0,
        "fruitChance": fruit_chance,
        "fruitMode": 0,
        "level": level,
    }


# ---------------------------------------------------------------------------
# Writing
# ---------------------------------------------------------------------------

def dump_compact(obj):
    return json.dumps(obj, separators=(", ", ": "))


def level_text(lv):
    lines = ["{"]
    if lv["elements"]:
        lines.append('  "elements": [')
        lines.append(",\n".join("    " + dump_compact(e) for e in lv["elements"]))
        lines.append("  ],")
    else:
        lines.append('  "elements": [],')
    lines.append('  "targets": [')
    lines.append(",\n".join("    " + dump_compact(t) for t in lv["targets"]))
    lines.append("  ],")
    rest = ["moves", "maxShapeSize", "maxSquareSize", "iceChance", "fruitChance", "fruitMode", "level"]
    lines.append(",\n".join('  "%s": %s' % (k, dump_compact(lv[k])) for k in rest))
    lines.append("}")
    return "\n".join(lines) + "\n"


def pool_text(pool):
    entries = ",\n".join('    "%s"' % shape_string(g, ss, qs) for _, g, ss, qs in pool)
    return '{\n  "blockData": [\n' + entries + "\n  ]\n}\n"


def write_file(path, text):
    try:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    except OSError as e:
        raise LevelgenError("cannot write %s: %s" % (path, e.strerror or e)) from None


def generate():
    pool = build_pool()
    outputs = {os.path.join(ASSETS, "BlockData.json"): pool_text(pool)}
    recipes = {r["level"]: r for r in RECIPES}
    require(sorted(recipes) == list(range(1, LEVEL_COUNT + 1)), "one recipe per level")
    for level in range(1, LEVEL_COUNT + 1):
        text = level_text(build_level(recipes[level], pool))
        outputs[os.path.join(ASSETS, "LevelMap", "Level_%d.json" % level)] = text
    return outputs


# ---------------------------------------------------------------------------
# Checks
# ---------------------------------------------------------------------------

def bit(x, y):
    return 1 << (y * SIZE + x)


def placements(grid):
    """Every anchor where a shape lies wholly on the board: (mask, anchor x, anchor y, cells)."""
    squares = [(i - 2, j - 2) for i in range(5) for j in range(5) if grid[i][j] == 1]
    out = []
    for ax in range(SIZE):
        for ay in range(SIZE):
            cells = [(ax + dx, ay + dy) for dx, dy in squares]
            if all(0 <= x < SIZE and 0 <= y < SIZE for x, y in cells):
                mask = 0
                for x, y in cells:
                    mask |= bit(x, y)
                out.append((mask, ax, ay, cells))
    return out


ELEMENT_KEYS = ["type", "x", "y", "color", "fruit", "fruitColor", "ice", "iceType", "amount"]
LEVEL_KEYS = ["elements", "targets", "moves", "maxShapeSize", "maxSquareSize", "iceChance",
              "fruitChance", "fruitMode", "level"]


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def read_json(path, where):
    """A file's JSON, or an error that names the file and what is wrong with it."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        raise LevelgenError(where + "no file %s" % path) from None
    except (OSError, UnicodeDecodeError, ValueError) as e:
        raise LevelgenError(where + "%s does not read as JSON: %s" % (path, e)) from None


def check_pool(path):
    data = read_json(path, "pool: ")
    require(isinstance(data, dict) and list(data) == ["blockData"], "pool: one key")
    strings = data["blockData"]
    require(isinstance(strings, list), "pool: blockData is not a list")
    require(strings, "pool: empty")
    seen = set()
    sizes = []
    for text in strings:
        grid, ss, qs = parse_shape_string(text)
        require(all(v in (0, 1) for col in grid for v in col), "pool: a square is not 0 or 1 in " + text)
        cells = [(i, j) for i in range(5) for j in range(5) if grid[i][j] == 1]
        require(cells, "pool: a shape without squares: " + text)
        w = max(i for i, _ in cells) - min(i for i, _ in cells) + 1
        h = max(j for _, j in cells) - min(j for _, j in cells) + 1
        require(ss == len(cells) and qs == max(w, h), "pool: size classes of " + text)
        # centred on the anchor: the leftover margin is split evenly, any odd cell left/up
        require(min(i for i, _ in cells) == (5 - w) // 2 and min(j for _, j in cells) == (5 - h) // 2,
            "pool: not centred: " + text)
        shape = frozenset(cells)
        require(shape not in seen, "pool: duplicate " + text)
        seen.add(shape)
        sizes.append((ss, qs))
    require(sizes == sorted(sizes), "pool: not ordered from small to large")
    # every shape comes in all its quarter turns, so no orientation is favoured
    for shape in seen:
        require(_turn(shape) in {_normalise(s) for s in seen}, "pool: a turn of a shape is missing")
    grids = [parse_shape_string(t)[0] for t in strings]
    return grids, sizes


def check_level(path, level, grids, sizes):
    """Checks the rules of one level file (a LevelgenError names the first one broken);
    returns its summary row."""
    where = "level %d: " % level
    lv = read_json(path, where)
    require(isinstance(lv, dict) and list(lv) == LEVEL_KEYS,
            where + "the keys are not %s in this order" % ", ".join(LEVEL_KEYS))
    require(isinstance(lv["elements"], list) and isinstance(lv["targets"], list),
            where + "elements and targets must be lists")
    for k in LEVEL_KEYS[2:]:
        require(is_int(lv[k]), where + "%s is not a whole number" % k)
    require(lv["level"] == level, where + "the level key says %d" % lv["level"])
    require(lv["iceChance"] == 0 and lv["fruitMode"] == 0, where + "iceChance and fruitMode must be 0")
    moves = lv["moves"]
    floor = HARD_MOVES_FLOOR if is_hard(level) else MOVES_FLOOR
    require(floor <= moves <= 60, where + "moves %d not within %d-60" % (moves, floor))

    require(len(lv["targets"]) == 1, where + "one target wanted, %d found" % len(lv["targets"]))
    t = lv["targets"][0]
    require(isinstance(t, dict) and list(t) == ["type", "amount", "color"] and all(is_int(t[k]) for k in t),
            where + "the target is not whole numbers type, amount, color")
    goal, amount, tcolor = t["type"], t["amount"], t["color"]
    require(goal in GOAL_NAMES and amount > 0, where + "goal type %d, amount %d" % (goal, amount))
    require(level >= TUTORIAL_LEVEL[goal], where + "goal before its tutorial")
    for g, tut in TUTORIAL_LEVEL.items():
        if level == tut:
            require(goal == g, where + "tutorial level must carry its goal")
    if level == BOOSTER_TUTORIAL_LEVEL:
        require(goal == TGT_SCORE, where + "booster tutorial is a score level")
    if goal in (TGT_COLOR, TGT_FRUIT):
        require(1 <= tcolor <= COLORS, where + "goal colour")
    else:
        require(tcolor == 0, where + "goal colour on a goal without colour")
    if goal != TGT_FRUIT:
        require(lv["fruitChance"] == 0, where + "fruit refills on a level without a fruit goal")

    ids = admitted(sizes, lv["maxShapeSize"], lv["maxSquareSize"])
    require(ids, where + "caps admit no shape")
    squares = mean_squares([(None, None, ss, qs) for ss, qs in sizes], ids)

    blank = occ = 0
    seen = set()
    dirt = ice = fruit = fills = 0
    for e in lv["elements"]:
        require(isinstance(e, dict) and list(e) == ELEMENT_KEYS,
                where + "an element's keys are not %s in this order" % ", ".join(ELEMENT_KEYS))
        for k in ELEMENT_KEYS:
            require(isinstance(e[k], bool) if k in ("fruit", "ice") else is_int(e[k]),
                    where + "an element's %s is not %s" % (k, "true or false" if k in ("fruit", "ice")
                                                            else "a whole number"))
        x, y = e["x"], e["y"]
        require(0 <= x < SIZE and 0 <= y < SIZE, where + "cell %d,%d off the board" % (x, y))
        require((x, y) not in seen, where + "two elements on cell %d,%d" % (x, y))
        seen.add((x, y))
        kind = e["type"]
        require(kind in (ET_BLANK, ET_FILL, ET_DIRT), where + "element type")
        if kind == ET_FILL:
            fills += 1
            occ |= bit(x, y)
            require(1 <= e["color"] <= COLORS, where + "square colour")
            if goal == TGT_COLOR:
                require(e["color"] != tcolor, where + "pre-set square in the goal colour")
            if e["fruit"]:
                require(level >= TUTORIAL_LEVEL[TGT_FRUIT], where + "fruit before its tutorial")
                require(e["fruitColor"] == tcolor and goal == TGT_FRUIT, where + "fruit colour")
                fruit += 1
            else:
                require(e["fruitColor"] == 0, where + "fruit colour without fruit")
            if e["ice"]:
                require(level >= TUTORIAL_LEVEL[TGT_ICE], where + "ice before its tutorial")
                require(e["iceType"] in ICE_LAYERS_FOR_TYPE, where + "ice code")
                ice += 1
            else:
                require(e["iceType"] == 0, where + "ice code without ice")
            require(e["amount"] == 0, where + "dirt amount on a square")
        else:
            require(e["color"] == 0 and not e["fruit"] and e["fruitColor"] == 0,
                where + "colour on an empty cell")
            require(not e["ice"] and e["iceType"] == 0, where + "ice on an empty cell")
            if kind == ET_DIRT:
                require(level >= TUTORIAL_LEVEL[TGT_DIRT], where + "dirt before its tutorial")
                require(e["amount"] in (1, 2), where + "dirt amount")
                dirt += 1
            else:
                require(e["amount"] == 0, where + "dirt amount on a hole")
                blank |= bit(x, y)

    # A designed board, not noise: the starting cells keep a mirror or a turn symmetry.
    look = {(e["x"], e["y"]): tuple(e[k] for k in ELEMENT_KEYS if k not in ("x", "y"))
            for e in lv["elements"]}
    require(symmetries(look), where + "the board keeps no symmetry")

    filled = occ | blank
    for k in range(SIZE):
        row = sum(bit(x, k) for x in range(SIZE))
        col = sum(bit(k, y) for y in range(SIZE))
        require(filled & row != row and filled & col != col, where + "a line is complete before play")
        require(bin(blank & row).count("1") <= 4 and bin(blank & col).count("1") <= 4,
            where + "too many holes in a line")
    for i in ids:
        require(any(m & filled == 0 for m, _, _, _ in placements(grids[i])),
            where + "shape %d fits nowhere at the start" % i)

    # Is the goal within reach of the moves?
    if goal == TGT_SCORE:
        # 2 points a placed square, and about one line (10 bonus points, 15 a line in a
        # double) for every ten squares placed.
        per_move = 2 * squares + 1.5 * squares
        require(amount <= moves * per_move, where + "score out of reach")
    elif goal == TGT_COLOR:
        # Only squares the tray brings count (pre-set ones carry no recorded colour), and one
        # shape in seven wears the goal colour.
        require(amount <= moves * squares / COLORS,
            where + "more goal-coloured squares than the tray brings on average")
    elif goal == TGT_DIRT:
        require(amount <= dirt, where + "more dirt asked than lies on the board")
    elif goal == TGT_ICE:
        require(amount <= ice, where + "more ice asked than lies on the board")
    elif goal == TGT_FRUIT:
        require(lv["fruitChance"] >= amount, where + "not enough fruit refills")
        # a refill comes every three moves and the first tray carries none
        require(3 * (amount - min(fruit, amount)) + 3 <= moves, where + "fruit cannot all arrive")
    elif goal == TGT_DOUBLE:
        require(amount * 3 <= moves, where + "too many double clears")
    elif goal == TGT_COMBO:
        require(amount + 5 <= moves and amount <= 10, where + "combo out of reach")
    return dict(level=level, goal=goal, amount=amount, moves=moves,
                caps=(lv["maxShapeSize"], lv["maxSquareSize"]),
                fills=fills, blanks=bin(blank).count("1"), dirt=dirt, ice=ice, fruit=fruit, color=tcolor)


def check_all():
    grids, sizes = check_pool(os.path.join(ASSETS, "BlockData.json"))
    rows, faults = [], []
    for level in range(1, LEVEL_COUNT + 1):
        try:
            path = os.path.join(ASSETS, "LevelMap", "Level_%d.json" % level)
            rows.append(check_level(path, level, grids, sizes))
        except LevelgenError as fault:
            faults.append(str(fault))
    for name in PICTURES:
        if not symmetries(picture_cells(name)):
            faults.append("picture '%s' keeps no symmetry" % name)
    if faults:
        raise LevelgenError("level check failed: " + "; ".join(faults))
    return grids, sizes, rows


def print_summary(rows, pool_size):
    print("shape pool: %d shapes; levels: %d" % (pool_size, len(rows)))
    for goal in sorted(GOAL_NAMES, key=lambda g: TUTORIAL_LEVEL[g]):
        mine = [r for r in rows if r["goal"] == goal]
        print("%-6s %2d levels (first %2d), amount %d-%d, moves %d-%d" % (
            GOAL_NAMES[goal], len(mine), mine[0]["level"],
            min(r["amount"] for r in mine), max(r["amount"] for r in mine),
            min(r["moves"] for r in mine), max(r["moves"] for r in mine)))


def board_picture(lv):
    """The starting board as text: '.' empty, '#' square, '*' square under ice,
    'o' square with a fruit, ' ' hole, '1'/'2' dirt."""
    rows = [["."] * SIZE for _ in range(SIZE)]
    for e in lv["elements"]:
        if e["type"] == ET_BLANK:
            ch = " "
        elif e["type"] == ET_DIRT:
            ch = str(e["amount"])
        else:
            ch = "*" if e["ice"] else ("o" if e["fruit"] else "#")
        rows[e["y"]][e["x"]] = ch
    return "\n".join("".join(r) for r in rows)


def print_table(rows, rates=None):
    for r in rows:
        extra = ""
        if rates is not None:
            extra = "  bot %3d%%" % round(100 * rates[r["level"]])
        print("%2d %-6s amount %4d moves %2d caps %d/%d  squares %2d holes %2d dirt %2d ice %2d fruit %d%s" % (
            r["level"], GOAL_NAMES[r["goal"]], r["amount"], r["moves"], r["caps"][0], r["caps"][1],
            r["fills"], r["blanks"], r["dirt"], r["ice"], r["fruit"], extra))


def update_moves(table):
    """Puts a new MOVES table into this file."""
    path = os.path.abspath(__file__)
    with open(path, encoding="utf-8") as f:
        source = f.read()
    start = source.find("\nMOVES = {\n") + 1
    end = source.find("\n}\n", start) + 2
    require(start > 0 and end > start, "%s holds no MOVES table to update" % path)
    write_file(path, source[:start] + moves_text(table) + source[end:])


def moves_text(table):
    items = ["%d: %s" % (lv, table[lv]) for lv in sorted(table)]
    return "MOVES = {\n" + "".join("    " + ", ".join(items[k:k + 10]) + ",\n"
                                   for k in range(0, len(items), 10)) + "}"


CALIBRATION_MOVES = 150
MOVES_FLOOR = 12  # a game shorter than this ends before it has begun
# Where the bot plays far below a person (chains and pairs of lines), its needs are cut
# down to what a planning player takes.
# Dirt and chains get a little more: at 50 and 45 moves the late ones stayed well under the
# win-rate line.
MOVES_CAP = {TGT_COMBO: 55, TGT_DOUBLE: 50, TGT_SCORE: 50, TGT_COLOR: 50, TGT_FRUIT: 50,
             TGT_DIRT: 60, TGT_ICE: 50}


# Win rates the level checker's greedy bot should reach on the real rules, level by level:
# a gentle fall within each stretch, a harder level every ten levels past 40 and a breather
# after it; tutorials stay easy. Past 40 the line starts low enough (two in three) that the
# goals the bot plays worst (two lines at once, chains) reach it within their moves cap, so
# neighbours do not jump between the cap and the line.
def target_win_rate(level, easy):
    if is_tutorial(level):
        return 0.95
    if level <= 10:
        rate = 0.97
    elif level <= 40:
        rate = 0.90 - 0.20 * (level - 11) / 29.0
    else:
        rate = 0.66 - 0.26 * (level - 41) / 58.0
        if is_hard(level):
            return 0.28
        if level % 10 == 9:
            rate += 0.08
    if easy:
        rate = min(rate + 0.06, 0.94 if level > 10 else 0.98)
    return rate


def is_hard(level):
    return level > 40 and level % 10 == 8 and not is_tutorial(level)


def band_top(level):
    """The highest win rate a level's stretch allows; tutorials and the first ten have none."""
    if is_tutorial(level) or level <= 10:
        return 1.0
    return 0.95 if level <= 40 else 0.85


def is_tutorial(level):
    return level in TUTORIAL_LEVEL.values() or level == BOOSTER_TUTORIAL_LEVEL


# A tutorial may take more moves than the cap of its goal: it must be won.
TUTORIAL_MOVES_CAP = 60
# The first ten levels never get fewer moves than this, however quickly the greedy bot wins
# them: a new player places shapes less surely than the bot.
EARLY_MOVES_FLOOR = 20
EARLY_LEVELS = 10
# The share of games the random bot, a player placing anywhere, wins on these levels.
RANDOM_WIN_TARGET = {1: 0.6}
# A harder level may be short: a few moves on a board that needs them well placed.
HARD_MOVES_FLOOR = 6


# ---------------------------------------------------------------------------
# Play-testing and calibration (--playtest, --calibrate)
# ---------------------------------------------------------------------------
# The level checker plays the levels on the game's own rules engine, with a greedy bot (best
# goal progress, lines and room left) and a random one (any legal placement); these read the
# report it writes.

CHECKER = os.path.join(ROOT, "build", "tenfold-levelcheck")
BOTS = ("greedy", "random")


def run_checker(checker, assets, runs, jobs, levels):
    """Lets the level checker play levels (first, last) of the assets folder runs times with
    each bot; returns its report's entries by level."""
    if not (os.path.isfile(checker) and os.access(checker, os.X_OK)):
        raise LevelgenError("build tenfold-levelcheck first (make build), or name it with --checker "
                            "PATH: there is no level checker at %s" % checker)
    command = [checker, "--levels", "%d-%d" % levels, "--runs", str(runs), "--assets", assets]
    if jobs:
        command += ["--jobs", str(jobs)]
    with tempfile.TemporaryDirectory() as out:
        try:
            done = subprocess.run(command + ["--out", out], capture_output=True, text=True)
        except OSError as e:
            raise LevelgenError("the level checker %s does not start: %s" % (checker, e)) from None
        # Its progress bar redraws one line; what it says besides comes on lines of their own.
        said = [line.strip() for line in done.stderr.replace("\r", "\n").split("\n")
                if line.strip() and not line.startswith("[")]
        if done.returncode != 0:
            raise LevelgenError("the level checker failed with status %d%s" % (
                done.returncode, ": " + said[-1] if said else ""))
        report = read_json(os.path.join(out, "report.json"), "the level checker's report: ")
    for line in said:
        if " wrote " not in line and "see report" not in line:  # the report's folder is gone
            print(line, file=sys.stderr)
    found = read_report(report, levels, runs)
    stuck = {level: sum(entry["bots"][name].get("stuckGames", 0) for name in BOTS)
             for level, entry in sorted(found.items())}
    if any(stuck.values()):
        print("levelgen: %d games stuck in the level checker, counted as lost (level %s)" % (
            sum(stuck.values()), ", ".join(str(lv) for lv, n in stuck.items() if n)), file=sys.stderr)
    return found


def read_report(report, levels, runs):
    """The report's entries by level, each level of the range there with both bots."""
    where = "the level checker's report: "
    entries = report.get("levels") if isinstance(report, dict) else None
    require(isinstance(entries, list), where + "no list of levels")
    found = {}
    for entry in entries:
        level = entry.get("level") if isinstance(entry, dict) else None
        require(is_int(level), where + "a level without its number")
        bots = entry.get("bots")
        require(isinstance(bots, dict), where + "level %d: no bots" % level)
        for name in BOTS:
            bot = bots.get(name)
            require(isinstance(bot, dict), where + "level %d: no %s bot" % (level, name))
            left = bot.get("movesLeftAtWins")
            require(bot.get("runs") == runs and isinstance(left, list) and len(left) <= runs and
                    all(is_int(n) and 0 <= n < CALIBRATION_MOVES for n in left) and
                    isinstance(bot.get("winRate"), (int, float)),
                    where + "level %d: the %s bot's runs, winRate or movesLeftAtWins do not add up" %
                    (level, name))
        found[level] = entry
    missing = [lv for lv in range(levels[0], levels[1] + 1) if lv not in found]
    require(not missing, where + "level %s not played" % ", ".join(map(str, missing)))
    return found


def moves_for(bot, want, cap, top=1.0):
    """The moves whose share of games won within them comes nearest the wanted share without
    passing the stretch's top: one move more can add a quarter of the games on a score level."""
    needed = [CALIBRATION_MOVES - left for left in bot["movesLeftAtWins"]]
    best = None
    for m in range(1, cap + 1):
        share = sum(1 for n in needed if n <= m) / float(bot["runs"])
        if share > top and best is not None:
            break
        if best is None or abs(share - want) < abs(best[1] - want):
            best = (m, share)
        if share >= want:
            break
    return best[0] if best else cap


def calibrate(runs, jobs, checker, levels):
    """Lets the level checker play the generated levels with no practical move limit; each
    level gets the moves within which its target share of games was won. Returns the moves
    by level."""
    recipes = {r["level"]: r for r in RECIPES}
    with tempfile.TemporaryDirectory() as assets:
        for path, text in generate().items():
            if os.path.basename(os.path.dirname(path)) == "LevelMap":
                lv = json.loads(text)
                lv["moves"] = CALIBRATION_MOVES
                text = level_text(lv)
            write_file(os.path.join(assets, os.path.relpath(path, ASSETS)), text)
        report = run_checker(checker, assets, runs, jobs, levels)
    table = {}
    for level in range(levels[0], levels[1] + 1):
        entry = report[level]
        greedy = entry["bots"]["greedy"]
        goal = recipes[level]["goal"]
        want = target_win_rate(level, recipes[level].get("easy", False))
        cap = max(MOVES_CAP[goal], TUTORIAL_MOVES_CAP) if is_tutorial(level) else MOVES_CAP[goal]
        moves = moves_for(greedy, want, cap, band_top(level))
        floor = HARD_MOVES_FLOOR if is_hard(level) else MOVES_FLOOR
        if level <= EARLY_LEVELS:
            floor = EARLY_MOVES_FLOOR
        if level in RANDOM_WIN_TARGET:
            floor = max(floor, moves_for(entry["bots"]["random"], RANDOM_WIN_TARGET[level], cap))
        table[level] = max(floor, min(cap, moves))
        print("%2d %-6s wins %3d/%d unlimited, wants %.0f%% -> moves %d" % (
            level, GOAL_NAMES[goal], len(greedy["movesLeftAtWins"]), greedy["runs"], 100 * want,
            table[level]))
    return table


def playtest(runs, jobs, checker, levels):
    """The greedy bot's win rate on each level as written, by level."""
    report = run_checker(checker, ASSETS, runs, jobs, levels)
    return {level: report[level]["bots"]["greedy"]["winRate"] for level in range(levels[0], levels[1] + 1)}


def level_range(text):
    """--levels: one level (12) or a range (1-3)."""
    first, _, last = text.partition("-")
    if first.isdigit() and (last or first).isdigit():
        a, b = int(first), int(last or first)
        if 1 <= a <= b <= LEVEL_COUNT:
            return a, b
    raise argparse.ArgumentTypeError("not a level or a range of levels within 1-%d: %s" % (LEVEL_COUNT, text))


def main():
    global ASSETS
    ap = argparse.ArgumentParser(description="Writes and checks the shape pool and the levels.")
    ap.add_argument("--out", metavar="FOLDER",
                    help="the assets folder to write and check (default: the shipped assets/); "
                         "FOLDER/BlockData.json and FOLDER/LevelMap/")
    ap.add_argument("--check", action="store_true", help="only check the files already written")
    ap.add_argument("--table", action="store_true", help="print one line per level")
    ap.add_argument("--playtest", type=int, metavar="GAMES",
                    help="let the level checker's greedy bot play each level GAMES times within its "
                         "moves and print its win rates")
    ap.add_argument("--show", type=int, nargs="*", metavar="LEVEL", help="draw these levels' boards")
    # --checker-calibrate is the name this had while a second calibration lived beside it.
    ap.add_argument("--calibrate", "--checker-calibrate", type=int, metavar="GAMES",
                    help="let the level checker play each level GAMES times with no move limit and "
                         "give it the moves that bring the greedy bot's win rate nearest its target")
    ap.add_argument("--update", action="store_true", help="with --calibrate: write the moves into MOVES")
    ap.add_argument("--levels", type=level_range, default=(1, LEVEL_COUNT), metavar="FIRST-LAST",
                    help="with --calibrate or --playtest: only these levels (default: all)")
    ap.add_argument("--jobs", type=int, default=6,
                    help="with --calibrate or --playtest: the level checker's worker processes")
    ap.add_argument("--checker", default=CHECKER, metavar="PATH",
                    help="the level checker's program (default: build/tenfold-levelcheck)")
    args = ap.parse_args()
    if args.out:
        ASSETS = os.path.abspath(args.out)
    for name in ("calibrate", "playtest"):
        value = getattr(args, name)
        if value is not None and value < 1:
            ap.error("--%s needs at least one game" % name)
    try:
        return run(args)
    except LevelgenError as fault:
        print("levelgen: %s" % fault, file=sys.stderr)
        return 1


def run(args):
    if args.calibrate:
        table = calibrate(args.calibrate, args.jobs, args.checker, args.levels)
        merged = dict(MOVES)
        merged.update(table)
        print(moves_text(merged))
        if args.update:
            update_moves(merged)
        return 0
    if args.show:
        for level in args.show:
            lv = read_json(os.path.join(ASSETS, "LevelMap", "Level_%d.json" % level), "level %d: " % level)
            print("level %d\n%s\n" % (level, board_picture(lv)))
        return 0
    if not args.check:
        outputs = generate()
        require(outputs == generate(), "the recipe is not deterministic")
        for path, text in outputs.items():
            write_file(path, text)
    grids, sizes, rows = check_all()
    rates = playtest(args.playtest, args.jobs, args.checker, args.levels) if args.playtest else None
    if args.table or rates is not None:
        print_table([r for r in rows if rates is None or r["level"] in rates], rates)
    print_summary(rows, len(sizes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
