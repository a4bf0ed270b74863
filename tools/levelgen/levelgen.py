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
    python3 tools/levelgen/levelgen.py --playtest 24
        # also let the bot play every level 24 times and print its win rates
    python3 tools/levelgen/levelgen.py --calibrate 24 --update
        # after changing a recipe: let the bot find each level's moves, store them in
        # MOVES below, then run the first command again
    python3 tools/levelgen/levelgen.py --checker-calibrate 200 --jobs 6 --update
        # the same with the level checker (build/tenfold-levelcheck) playing the real
        # game: each level gets the moves that bring its greedy win rate nearest the
        # target_win_rate line below, then run the first command again

The bot plays by the board's rules and plans the shapes of one tray together; a
person who plans further ahead does better, so a level the bot wins often enough
is within reach.  Standard library only.
"""

import argparse
import json
import math
import os
import sys
from concurrent.futures import ProcessPoolExecutor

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
    pieces = text.split("_", 2)
    assert len(pieces) == 3, text
    groups = pieces[0].split(",", 4)
    assert len(groups) <= 5, text
    grid = [[0] * 5 for _ in range(5)]
    for k, group in enumerate(groups):
        assert len(group) <= 5 and group.isdigit(), text
        for m, ch in enumerate(group):
            grid[k][m] = int(ch)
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
    assert len(rows) == SIZE and all(len(r) == SIZE for r in rows), name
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


# Moves per level, written by --calibrate --update: the bot plays each level without a
# limit, and a level gets the moves that 60 in 100 of its games needed (80 on colour
# levels), times a slack that shrinks from 1.3 at the first level to 0.95 at the last
# (a quarter more on breathers and tutorials), never fewer than MOVES_FLOOR and at
# most MOVES_CAP.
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
            assert (x, y) not in cells, "level %d: layers meet at %d,%d" % (level, x, y)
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
        assert step is not None, "level %d: the board leaves no room for small shapes" % level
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
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def generate():
    pool = build_pool()
    outputs = {os.path.join(ASSETS, "BlockData.json"): pool_text(pool)}
    recipes = {r["level"]: r for r in RECIPES}
    assert sorted(recipes) == list(range(1, LEVEL_COUNT + 1)), "one recipe per level"
    for level in range(1, LEVEL_COUNT + 1):
        text = level_text(build_level(recipes[level], pool))
        outputs[os.path.join(ASSETS, "LevelMap", "Level_%d.json" % level)] = text
    return outputs


# ---------------------------------------------------------------------------
# Checks
# ---------------------------------------------------------------------------

FULL = (1 << (SIZE * SIZE)) - 1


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


def check_pool(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    assert list(data) == ["blockData"], "pool: one key"
    strings = data["blockData"]
    assert strings, "pool: empty"
    seen = set()
    sizes = []
    for text in strings:
        grid, ss, qs = parse_shape_string(text)
        assert all(v in (0, 1) for col in grid for v in col), text
        cells = [(i, j) for i in range(5) for j in range(5) if grid[i][j] == 1]
        assert cells, text
        w = max(i for i, _ in cells) - min(i for i, _ in cells) + 1
        h = max(j for _, j in cells) - min(j for _, j in cells) + 1
        assert ss == len(cells) and qs == max(w, h), "pool: size classes of " + text
        # centred on the anchor: the leftover margin is split evenly, any odd cell left/up
        assert min(i for i, _ in cells) == (5 - w) // 2 and min(j for _, j in cells) == (5 - h) // 2, \
            "pool: not centred: " + text
        shape = frozenset(cells)
        assert shape not in seen, "pool: duplicate " + text
        seen.add(shape)
        sizes.append((ss, qs))
    assert sizes == sorted(sizes), "pool: not ordered from small to large"
    # every shape comes in all its quarter turns, so no orientation is favoured
    for shape in seen:
        assert _turn(shape) in {_normalise(s) for s in seen}, "pool: a turn of a shape is missing"
    grids = [parse_shape_string(t)[0] for t in strings]
    return grids, sizes


def check_level(path, level, grids, sizes):
    """Asserts the rules of one level file; returns its summary row."""
    with open(path, encoding="utf-8") as f:
        lv = json.load(f)
    where = "level %d: " % level
    assert list(lv) == LEVEL_KEYS, where + "keys"
    for k in LEVEL_KEYS[2:]:
        assert is_int(lv[k]), where + k
    assert lv["level"] == level, where + "level key"
    assert lv["iceChance"] == 0 and lv["fruitMode"] == 0, where + "unread keys"
    moves = lv["moves"]
    assert (HARD_MOVES_FLOOR if is_hard(level) else MOVES_FLOOR) <= moves <= 60, where + "moves"

    assert len(lv["targets"]) == 1, where + "one target"
    t = lv["targets"][0]
    assert list(t) == ["type", "amount", "color"] and all(is_int(t[k]) for k in t), where + "target"
    goal, amount, tcolor = t["type"], t["amount"], t["color"]
    assert goal in GOAL_NAMES and amount > 0, where + "goal"
    assert level >= TUTORIAL_LEVEL[goal], where + "goal before its tutorial"
    for g, tut in TUTORIAL_LEVEL.items():
        if level == tut:
            assert goal == g, where + "tutorial level must carry its goal"
    if level == BOOSTER_TUTORIAL_LEVEL:
        assert goal == TGT_SCORE, where + "booster tutorial is a score level"
    if goal in (TGT_COLOR, TGT_FRUIT):
        assert 1 <= tcolor <= COLORS, where + "goal colour"
    else:
        assert tcolor == 0, where + "goal colour on a goal without colour"
    if goal != TGT_FRUIT:
        assert lv["fruitChance"] == 0, where + "fruit refills on a level without a fruit goal"

    ids = admitted(sizes, lv["maxShapeSize"], lv["maxSquareSize"])
    assert ids, where + "caps admit no shape"
    squares = mean_squares([(None, None, ss, qs) for ss, qs in sizes], ids)

    blank = occ = 0
    seen = set()
    dirt = ice = fruit = fills = 0
    for e in lv["elements"]:
        assert list(e) == ELEMENT_KEYS, where + "element keys"
        for k in ELEMENT_KEYS:
            assert isinstance(e[k], bool) if k in ("fruit", "ice") else is_int(e[k]), where + k
        x, y = e["x"], e["y"]
        assert 0 <= x < SIZE and 0 <= y < SIZE, where + "cell off the board"
        assert (x, y) not in seen, where + "two elements on one cell"
        seen.add((x, y))
        kind = e["type"]
        assert kind in (ET_BLANK, ET_FILL, ET_DIRT), where + "element type"
        if kind == ET_FILL:
            fills += 1
            occ |= bit(x, y)
            assert 1 <= e["color"] <= COLORS, where + "square colour"
            if goal == TGT_COLOR:
                assert e["color"] != tcolor, where + "pre-set square in the goal colour"
            if e["fruit"]:
                assert level >= TUTORIAL_LEVEL[TGT_FRUIT], where + "fruit before its tutorial"
                assert e["fruitColor"] == tcolor and goal == TGT_FRUIT, where + "fruit colour"
                fruit += 1
            else:
                assert e["fruitColor"] == 0, where + "fruit colour without fruit"
            if e["ice"]:
                assert level >= TUTORIAL_LEVEL[TGT_ICE], where + "ice before its tutorial"
                assert e["iceType"] in ICE_LAYERS_FOR_TYPE, where + "ice code"
                ice += 1
            else:
                assert e["iceType"] == 0, where + "ice code without ice"
            assert e["amount"] == 0, where + "dirt amount on a square"
        else:
            assert e["color"] == 0 and not e["fruit"] and e["fruitColor"] == 0, \
                where + "colour on an empty cell"
            assert not e["ice"] and e["iceType"] == 0, where + "ice on an empty cell"
            if kind == ET_DIRT:
                assert level >= TUTORIAL_LEVEL[TGT_DIRT], where + "dirt before its tutorial"
                assert e["amount"] in (1, 2), where + "dirt amount"
                dirt += 1
            else:
                assert e["amount"] == 0, where + "dirt amount on a hole"
                blank |= bit(x, y)

    # A designed board, not noise: the starting cells keep a mirror or a turn symmetry.
    look = {(e["x"], e["y"]): tuple(e[k] for k in ELEMENT_KEYS if k not in ("x", "y"))
            for e in lv["elements"]}
    assert symmetries(look), where + "the board keeps no symmetry"

    filled = occ | blank
    for k in range(SIZE):
        row = sum(bit(x, k) for x in range(SIZE))
        col = sum(bit(k, y) for y in range(SIZE))
        assert filled & row != row and filled & col != col, where + "a line is complete before play"
        assert bin(blank & row).count("1") <= 4 and bin(blank & col).count("1") <= 4, \
            where + "too many holes in a line"
    for i in ids:
        assert any(m & filled == 0 for m, _, _, _ in placements(grids[i])), \
            where + "shape %d fits nowhere at the start" % i

    # Is the goal within reach of the moves?
    if goal == TGT_SCORE:
        # 2 points a placed square, and about one line (10 bonus points, 15 a line in a
        # double) for every ten squares placed.
        per_move = 2 * squares + 1.5 * squares
        assert amount <= moves * per_move, where + "score out of reach"
    elif goal == TGT_COLOR:
        # Only squares the tray brings count (pre-set ones carry no recorded colour), and one
        # shape in seven wears the goal colour.
        assert amount <= moves * squares / COLORS, \
            where + "more goal-coloured squares than the tray brings on average"
    elif goal == TGT_DIRT:
        assert amount <= dirt, where + "more dirt asked than lies on the board"
    elif goal == TGT_ICE:
        assert amount <= ice, where + "more ice asked than lies on the board"
    elif goal == TGT_FRUIT:
        assert lv["fruitChance"] >= amount, where + "not enough fruit refills"
        # a refill comes every three moves and the first tray carries none
        assert 3 * (amount - min(fruit, amount)) + 3 <= moves, where + "fruit cannot all arrive"
    elif goal == TGT_DOUBLE:
        assert amount * 3 <= moves, where + "too many double clears"
    elif goal == TGT_COMBO:
        assert amount + 5 <= moves and amount <= 10, where + "combo out of reach"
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
        except AssertionError as fault:
            faults.append(str(fault))
    for name in PICTURES:
        if not symmetries(picture_cells(name)):
            faults.append("picture '%s' keeps no symmetry" % name)
    if faults:
        raise SystemExit("level check failed:\n  " + "\n  ".join(faults))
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


# ---------------------------------------------------------------------------
# Play-test bot (--playtest, --calibrate)
# ---------------------------------------------------------------------------
# Plays a level by the board's rules: squares score 2 each plus the line bonus,
# completed lines clear their occupied cells, ice peels a layer per clear, dirt
# under a cleared square loses a layer, squares placed by the tray carry their
# colour, two or more lines at once leave line bombs that fire when their cell
# clears, the tray refills after three placements (with a fruit on fruit levels),
# and the game is lost when moves run out or no shape fits.  Clears happen at
# once rather than one cell after another.  The bot plans the shapes of one tray
# together; a person who looks further ahead does better, so a level the bot wins
# often enough is within reach.

LINE_BONUS = {0: 0, 1: 10, 2: 30, 3: 60, 4: 100, 5: 150, 6: 250}
ROW_MASKS = [sum(bit(x, y) for x in range(SIZE)) for y in range(SIZE)]
COL_MASKS = [sum(bit(x, y) for y in range(SIZE)) for x in range(SIZE)]
COL0 = COL_MASKS[0]
COL9 = COL_MASKS[SIZE - 1]
LAST_ROW = ROW_MASKS[SIZE - 1]
# cells where a horizontal line of k squares can start
ROOM_MASK = {k: sum(bit(x, y) for x in range(SIZE - k + 1) for y in range(SIZE)) for k in range(1, SIZE + 1)}


def popcount(v):
    return bin(v).count("1")


class Game:
    """One game of a level, played by the bot."""

    BEAM = 6  # plans kept at each step of the tray search

    def __init__(self, lv, grids, sizes, seed, moves=None):
        self.rng = Rng(seed)
        t = lv["targets"][0]
        self.goal, self.amount, self.tcolor = t["type"], t["amount"], t["color"]
        self.moves = lv["moves"] if moves is None else moves
        self.fruit_chance = lv["fruitChance"]
        self.ids = admitted(sizes, lv["maxShapeSize"], lv["maxSquareSize"])
        self.sizes = sizes
        self.places = {}
        for i in self.ids:
            out = []
            for mask, ax, ay, cells in placements(grids[i]):
                lines = sorted({ROW_MASKS[y] for _, y in cells} | {COL_MASKS[x] for x, _ in cells})
                out.append((mask, ax, ay, cells, lines))
            self.places[i] = out
        self.occ = self.blank = 0
        self.ice = [0] * 100
        self.dirt = [0] * 100
        self.gcol = [0] * 100
        self.fruit = [0] * 100
        self.bomb = [0] * 100
        self.count = self.score = self.combo = 0
        for e in lv["elements"]:
            c = e["y"] * SIZE + e["x"]
            if e["type"] == ET_BLANK:
                self.blank |= 1 << c
            elif e["type"] == ET_DIRT:
                self.dirt[c] = e["amount"]
            else:
                self.occ |= 1 << c
                if e["ice"]:
                    self.ice[c] = ICE_LAYERS_FOR_TYPE[e["iceType"]]
                if e["fruit"]:
                    self.fruit[c] = e["fruitColor"]
        # the shapes that need the most room: the big square and the long lines
        self.watch3 = any(sizes[i] == (9, 3) for i in self.ids)
        self.watch_line = max([sizes[i][1] for i in self.ids if sizes[i][1] >= 4] or [0])

    def new_tray(self, with_fruit):
        tray = []
        for _ in range(3):
            sid = self.ids[self.rng.below(len(self.ids))]
            tray.append([sid, 1 + self.rng.below(COLORS), None])
        if with_fruit and self.goal == TGT_FRUIT and self.fruit_chance > 0:
            self.fruit_chance -= 1
            squares = [(k, n) for k, (sid, _, _) in enumerate(tray) for n in range(self.sizes[sid][0])]
            k, n = squares[self.rng.below(len(squares))]
            tray[k][2] = n
        return tray

    # -- rules ---------------------------------------------------------------
    def clear(self, occ, cells, state):
        """Clears the occupied ones of cells; returns the new occupancy, goal gain, peeled layers."""
        ice, dirt, gcol, fruit, bomb = state
        gain = peel = 0
        queue = []
        for c in cells:
            if occ >> c & 1:
                occ &= ~(1 << c)
                queue.append(c)
        while queue:
            c = queue.pop()
            if ice[c] > 0:
                ice[c] -= 1
                peel += 1
                if ice[c] > 0:
                    occ |= 1 << c  # the square stays under the ice that is left
                    continue
                if self.goal == TGT_ICE:
                    gain += 1
            if bomb[c]:
                x, y = c % SIZE, c // SIZE
                if bomb[c] == 1:
                    reach = range(y * SIZE, y * SIZE + SIZE)
                elif bomb[c] == 2:
                    reach = range(x, 100, SIZE)
                else:
                    reach = [j * SIZE + i for i in range(max(0, x - 2), min(SIZE, x + 3))
                             for j in range(max(0, y - 2), min(SIZE, y + 3))]
                bomb[c] = 0
                for r in reach:
                    if occ >> r & 1:
                        occ &= ~(1 << r)
                        queue.append(r)
            if self.goal == TGT_COLOR and gcol[c] == self.tcolor:
                gain += 1
            if dirt[c] > 0:
                dirt[c] -= 1
                peel += 1
                if dirt[c] == 0 and self.goal == TGT_DIRT:
                    gain += 1
            if fruit[c]:
                if self.goal == TGT_FRUIT and fruit[c] == self.tcolor:
                    gain += 1
                fruit[c] = 0
        return occ, gain, peel

    def full_lines(self, occ, lines):
        filled = occ | self.blank
        return [m for m in lines if filled & m == m]

    def play_shape(self, occ, place, color, fruit_square, state, bombs):
        """One placement on occ; returns (occ, goal gain, peeled layers, lines, points)."""
        mask, ax, ay, cells, lines = place
        ice, dirt, gcol, fruit, bomb = state
        occ |= mask
        for n, (x, y) in enumerate(cells):
            c = y * SIZE + x
            gcol[c] = color
            if n == fruit_square:
                fruit[c] = self.tcolor
        done = self.full_lines(occ, lines)
        n = len(done)
        points = 2 * len(cells) + LINE_BONUS.get(n, 0)
        gain = 1 if self.goal == TGT_DOUBLE and n >= 2 else 0
        peel = 0
        if n:
            if bombs and n >= 2:
                order = list(range(100))
                self.rng.shuffle(order)
                made = 0
                for c in order[:-1]:
                    if made == n - 1:
                        break
                    if c % SIZE != ax and c // SIZE != ay:
                        bomb[c] = 2 if self.rng.below(100) < 51 else 1
                        occ |= 1 << c
                        made += 1
            union = 0
            for m in done:
                union |= m
            cells_hit = [c for c in range(100) if union >> c & 1]
            occ, g, peel = self.clear(occ, cells_hit, state)
            gain += g
        return occ, gain, peel, n, points

    # -- choice --------------------------------------------------------------
    def reward(self, gain, peel, n, points, combo):
        """What one placement is worth towards the goal; combo is the streak before it."""
        goal = self.goal
        if goal == TGT_SCORE:
            return 0.35 * points
        if goal == TGT_COMBO:
            # starting a streak is worth little, carrying one on a lot: build first, then chain
            return (10.0 + 20.0 * combo) if n else -12.0 * combo
        if goal == TGT_DOUBLE:
            return 30.0 * gain - 3.0 * (n == 1)
        if goal == TGT_FRUIT:
            return 25.0 * gain + 1.0 * n
        if goal == TGT_COLOR:
            return 8.0 * gain + 1.0 * n
        return 10.0 * gain + 4.0 * peel + 1.0 * n

    def shape_of_board(self, occ):
        """How playable a board is: open, smooth, with room for the big shapes."""
        f = occ | self.blank
        e = ~f & FULL
        nb = ((e >> 1) & ~COL9) | ((e << 1) & ~COL0 & FULL) | (e >> SIZE) | ((e << SIZE) & FULL)
        iso = popcount(e & ~nb)
        rough = popcount((f ^ (f >> 1)) & ~COL9) + popcount((f ^ (f >> SIZE)) & ~LAST_ROW)
        v = -4.0 * iso - 0.45 * rough - 0.15 * popcount(f)
        if self.goal in (TGT_DOUBLE, TGT_COMBO):
            v += self.readiness(e)
        if self.watch3:
            h3 = e & (e >> 1) & (e >> 2) & ~COL_MASKS[8] & ~COL9
            if not (h3 & (h3 >> SIZE) & (h3 >> 2 * SIZE)):
                v -= 6
        k = self.watch_line
        if k:
            hh = vv = e
            for s in range(1, k):
                hh &= e >> s
                vv &= e >> (s * SIZE)
            if not hh & ROOM_MASK[k]:
                v -= 3
            if not vv:
                v -= 3
        return v

    def readiness(self, e):
        """Lines that a shape could soon finish: pairs alike for doubles, singles for combos."""
        v = 0.0
        if self.goal == TGT_DOUBLE:
            for k in range(SIZE - 1):
                a = e & ROW_MASKS[k]
                if a and a == (e & ROW_MASKS[k + 1]) >> SIZE and popcount(a) <= 3:
                    v += 6.0
                a = e & COL_MASKS[k]
                if a and a == (e & COL_MASKS[k + 1]) >> 1 and popcount(a) <= 3:
                    v += 6.0
        else:
            for m in ROW_MASKS + COL_MASKS:
                k = popcount(e & m)
                if 0 < k <= 3:
                    v += 3.0 * (4 - k)
        return v

    def marks(self, occ, state):
        """The cells the goal still counts, as a mask."""
        ice, dirt, gcol, fruit, _ = state
        goal = self.goal
        if goal == TGT_DIRT:
            cells = [c for c in range(100) if dirt[c] > 0]
        elif goal == TGT_ICE:
            cells = [c for c in range(100) if ice[c] > 0]
        elif goal == TGT_FRUIT:
            cells = [c for c in range(100) if fruit[c] == self.tcolor]
        elif goal == TGT_COLOR:
            cells = [c for c in range(100) if gcol[c] == self.tcolor and occ >> c & 1]
        else:
            return 0
        mask = 0
        for c in cells:
            mask |= 1 << c
        return mask

    def target_pull(self, occ, mask):
        """Lines through cells the goal counts are worth filling up."""
        if not mask:
            return 0.0
        f = occ | self.blank
        v = 0.0
        for m in ROW_MASKS + COL_MASKS:
            t = popcount(mask & m)
            if t:
                k = popcount(f & m)
                v += t * k * k * 0.03
        return v

    def stuck_share(self, occ):
        """Share of the shapes the tray may bring that would fit nowhere."""
        free = occ | self.blank
        stuck = 0
        for sid in self.ids:
            if not any(not (p[0] & free) for p in self.places[sid]):
                stuck += 1
        return stuck / float(len(self.ids))

    def best_move(self, tray):
        """Plans the shapes left in the tray together (a narrow beam over orders and
        places) and returns the first placement of the best plan, or None if none fits."""
        root = (0.0, self.occ, (self.ice, self.dirt, self.gcol, self.fruit, self.bomb),
                self.marks(self.occ, (self.ice, self.dirt, self.gcol, self.fruit, self.bomb)),
                self.combo, None, [k for k, s in enumerate(tray) if s is not None])
        beam = [(0.0, root)]
        finals = []
        while beam:
            children = []
            for _, node in beam:
                cum, occ, state, mask, combo, first, left = node
                free = occ | self.blank
                placed_any = False
                for k in left:
                    sid, color, fsq = tray[k]
                    rest = [j for j in left if j != k]
                    for place in self.places[sid]:
                        if place[0] & free:
                            continue
                        placed_any = True
                        st = (state[0][:], state[1][:], state[2][:], state[3][:], state[4][:])
                        occ2, gain, peel, n, points = self.play_shape(occ, place, color, fsq, st, False)
                        if n:
                            mask2 = self.marks(occ2, st)
                        else:
                            mask2 = mask
                            if self.goal == TGT_COLOR and color == self.tcolor:
                                mask2 |= place[0]
                            elif self.goal == TGT_FRUIT and fsq is not None:
                                x, y = place[3][fsq]
                                mask2 |= bit(x, y)
                        cum2 = cum + self.reward(gain, peel, n, points, combo) + 4.0 * n
                        v = cum2 + self.shape_of_board(occ2) + self.target_pull(occ2, mask2)
                        child = (cum2, occ2, st, mask2, combo + 1 if n else 0,
                                 first or (k, place), rest)
                        children.append((v, child))
                if first is not None and (not placed_any or not left):
                    finals.append((_ - (60.0 * len(left)), node))
            children.sort(key=lambda c: -c[0])
            beam, seen = [], set()
            for v, child in children:
                if child[1] in seen:
                    continue  # the same board reached in another order
                seen.add(child[1])
                beam.append((v, child))
                if len(beam) == self.BEAM:
                    break
        if not finals:
            return None
        finals.sort(key=lambda c: -c[0])
        best = None
        for v, node in finals[:self.BEAM]:
            v -= 25.0 * self.stuck_share(node[1])
            if best is None or v > best[0]:
                best = (v, node[5][0], node[5][1])
        return best

    def run(self):
        """Plays until the goal is reached (True) or moves or room run out (False)."""
        tray = self.new_tray(False)
        while True:
            if all(s is None for s in tray):
                tray = self.new_tray(True)
            choice = self.best_move(tray)
            if choice is None:
                return False
            _, k, place = choice
            sid, color, fsq = tray[k]
            tray[k] = None
            state = (self.ice, self.dirt, self.gcol, self.fruit, self.bomb)
            self.occ, gain, peel, n, points = self.play_shape(self.occ, place, color, fsq, state, True)
            self.score += points
            self.moves -= 1
            self.combo = self.combo + 1 if n else 0
            if self.goal == TGT_SCORE:
                self.count = self.score
            elif self.goal == TGT_COMBO:
                self.count = self.combo
            else:
                self.count += gain
            if self.count >= self.amount:
                return True
            if self.moves <= 0:
                return False


def _playtest_level(args):
    level, games = args
    grids, sizes = check_pool(os.path.join(ASSETS, "BlockData.json"))
    with open(os.path.join(ASSETS, "LevelMap", "Level_%d.json" % level), encoding="utf-8") as f:
        lv = json.load(f)
    wins = sum(Game(lv, grids, sizes, SEED + level * 7919 + g).run() for g in range(games))
    return level, wins / float(games)


def _calibrate_level(args):
    level, text, games = args
    grids, sizes = check_pool(os.path.join(ASSETS, "BlockData.json"))
    lv = json.loads(text)
    needed = []
    for g in range(games):
        game = Game(lv, grids, sizes, SEED + level * 104729 + g, moves=CALIBRATION_MOVES)
        won = game.run()
        needed.append(CALIBRATION_MOVES - game.moves if won else None)
    return level, needed


def calibrate(games):
    """Plays each level without a move limit; prints the moves the bot needed and a MOVES table."""
    outputs = generate()
    recipes = {r["level"]: r for r in RECIPES}
    jobs = [(lv, outputs[os.path.join(ASSETS, "LevelMap", "Level_%d.json" % lv)], games)
            for lv in range(1, LEVEL_COUNT + 1)]
    with ProcessPoolExecutor() as ex:
        results = dict(ex.map(_calibrate_level, jobs))
    table = {}
    for level in range(1, LEVEL_COUNT + 1):
        needed = results[level]
        wins = sorted(n for n in needed if n is not None)
        ranked = sorted(needed, key=lambda n: CALIBRATION_MOVES + 1 if n is None else n)
        goal = recipes[level]["goal"]
        q = ranked[int(len(ranked) * CALIBRATION_SHARE.get(goal, 0.6))]
        easy = recipes[level].get("easy", False)
        slack = 1.3 - 0.35 * difficulty(level, easy) + (0.25 if easy else 0.0)
        cap = MOVES_CAP[goal]
        table[level] = cap if q is None else max(MOVES_FLOOR, min(cap, int(-(-q * slack // 1))))
        print("%2d %-6s won %2d/%d  needed %s  -> moves %s" % (
            level, GOAL_NAMES[recipes[level]["goal"]], len(wins), games,
            " ".join(str(n) for n in wins[:12]), table[level]))
    items = ["%d: %s" % (lv, table[lv]) for lv in range(1, LEVEL_COUNT + 1)]
    text = "MOVES = {\n" + "".join("    " + ", ".join(items[k:k + 10]) + ",\n"
                                   for k in range(0, len(items), 10)) + "}"
    print(text)
    return text


def update_moves(text):
    """Puts a new MOVES table into this file."""
    path = os.path.abspath(__file__)
    with open(path, encoding="utf-8") as f:
        source = f.read()
    start = source.index("\nMOVES = {\n") + 1
    end = source.index("\n}\n", start) + 2
    write_file(path, source[:start] + text + source[end:])


CALIBRATION_MOVES = 150
MOVES_FLOOR = 12  # a game shorter than this ends before it has begun
# A colour goal hangs on the colours the tray happens to draw, so its games spread
# widely; its moves are set from the slower games.
CALIBRATION_SHARE = {TGT_COLOR: 0.8}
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


CHECKER = os.path.join(ROOT, "build", "tenfold-levelcheck")


def checker_calibrate(runs, jobs):
    """Lets the level checker play every level with no practical move limit on the real
    rules; a level then gets the moves within which its target share of games was won."""
    import shutil
    import subprocess
    import tempfile
    outputs = generate()
    recipes = {r["level"]: r for r in RECIPES}
    with tempfile.TemporaryDirectory() as tmp:
        assets = os.path.join(tmp, "assets")
        shutil.copytree(ASSETS, assets)
        for path, text in outputs.items():
            if "LevelMap" in path:
                lv = json.loads(text)
                lv["moves"] = CALIBRATION_MOVES
                text = level_text(lv)
            write_file(os.path.join(assets, os.path.relpath(path, ASSETS)), text)
        out = os.path.join(tmp, "out")
        subprocess.run([CHECKER, "--runs", str(runs), "--jobs", str(jobs), "--assets", assets,
                        "--out", out], check=True)
        with open(os.path.join(out, "report.json"), encoding="utf-8") as f:
            report = json.load(f)
    def moves_for(bot, want, cap, top=1.0):
        # The moves whose share of games won within them comes nearest the wanted share
        # without passing the stretch's top: one move more can add a quarter of the games on
        # a score level.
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

    table = {}
    for entry in report["levels"]:
        level = entry["level"]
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
    items = ["%d: %s" % (lv, table[lv]) for lv in range(1, LEVEL_COUNT + 1)]
    text = "MOVES = {\n" + "".join("    " + ", ".join(items[k:k + 10]) + ",\n"
                                   for k in range(0, len(items), 10)) + "}"
    print(text)
    return text


def playtest(games):
    with ProcessPoolExecutor() as ex:
        return dict(ex.map(_playtest_level, [(lv, games) for lv in range(1, LEVEL_COUNT + 1)]))


def main():
    global ASSETS
    ap = argparse.ArgumentParser(description="Writes and checks the shape pool and the levels.")
    ap.add_argument("--out", metavar="FOLDER",
                    help="the assets folder to write and check (default: the shipped assets/); "
                         "FOLDER/BlockData.json and FOLDER/LevelMap/")
    ap.add_argument("--check", action="store_true", help="only check the files already written")
    ap.add_argument("--table", action="store_true", help="print one line per level")
    ap.add_argument("--playtest", type=int, metavar="GAMES", help="let the bot play each level GAMES times")
    ap.add_argument("--show", type=int, nargs="*", metavar="LEVEL", help="draw these levels' boards")
    ap.add_argument("--calibrate", type=int, metavar="GAMES",
                    help="play each level without a move limit and suggest its moves")
    ap.add_argument("--update", action="store_true", help="with --calibrate: write the moves into MOVES")
    ap.add_argument("--checker-calibrate", type=int, metavar="GAMES",
                    help="like --calibrate, with the level checker (build/tenfold-levelcheck) "
                         "playing the real game; the moves give each level its target win rate")
    ap.add_argument("--jobs", type=int, default=6, help="with --checker-calibrate: worker processes")
    args = ap.parse_args()
    if args.out:
        ASSETS = os.path.abspath(args.out)
    if args.checker_calibrate:
        text = checker_calibrate(args.checker_calibrate, args.jobs)
        if args.update:
            update_moves(text)
        return 0
    if args.calibrate:
        text = calibrate(args.calibrate)
        if args.update:
            update_moves(text)
        return 0
    if args.show:
        for level in args.show:
            with open(os.path.join(ASSETS, "LevelMap", "Level_%d.json" % level), encoding="utf-8") as f:
                print("level %d\n%s\n" % (level, board_picture(json.load(f))))
        return 0
    if not args.check:
        outputs = generate()
        assert outputs == generate(), "the recipe is not deterministic"
        for path, text in outputs.items():
            write_file(path, text)
    grids, sizes, rows = check_all()
    rates = playtest(args.playtest) if args.playtest else None
    if args.table or rates is not None:
        print_table(rows, rates)
    print_summary(rows, len(sizes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
