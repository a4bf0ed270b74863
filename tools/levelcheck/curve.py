#!/usr/bin/env python3
"""Draws the level checker's curve: win rate and moves left per level for both bots.

    python3 tools/levelcheck/curve.py REPORT.json CURVE.png

The greedy bot's win rate is the line a designer balances; the random bot's is the floor.
Marker shapes give each level's goal, tutorial levels are marked with a star above the
plot, and the bands the curve should keep to are shaded.  Uses Debian's python3-matplotlib.
"""

import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

GOAL_MARKERS = {"score": "o", "color": "s", "dirt": "D", "double": "^", "fruit": "P",
                "ice": "*", "combo": "X"}
GOAL_COLOURS = {"score": "#0072B2", "color": "#CC79A7", "dirt": "#8C6D31", "double": "#D55E00",
                "fruit": "#009E73", "ice": "#56B4E9", "combo": "#E69F00"}


def main(report_path, out_path):
    with open(report_path, encoding="utf-8") as f:
        report = json.load(f)
    levels = report["levels"]
    xs = [l["level"] for l in levels]
    greedy = [100 * l["bots"]["greedy"]["winRate"] for l in levels]
    rand = [100 * l["bots"]["random"]["winRate"] for l in levels]
    left_greedy = [l["bots"]["greedy"]["movesLeftMedian"] for l in levels]
    left_random = [l["bots"]["random"]["movesLeftMedian"] for l in levels]
    moves = [l["moves"] for l in levels]

    fig, (top, bottom) = plt.subplots(2, 1, figsize=(14, 8.5), sharex=True,
                                      gridspec_kw={"height_ratios": [3, 2]})
    fig.suptitle("Tenfold levels: %d games per level and bot" % report["runsPerBot"])

    # The bands: 1-10 at least 90 %, 11-40 60-95 %, 41-99 30-85 % (harder ones 15-40 %).
    top.fill_between([0.5, 10.5], 90, 100, color="#009E73", alpha=0.10, lw=0)
    top.fill_between([10.5, 40.5], 60, 95, color="#009E73", alpha=0.10, lw=0)
    top.fill_between([40.5, 99.5], 30, 85, color="#009E73", alpha=0.10, lw=0)
    top.fill_between([40.5, 99.5], 15, 30, color="#E69F00", alpha=0.08, lw=0)

    top.plot(xs, greedy, color="#333333", lw=1.2, label="greedy bot", zorder=2)
    top.plot(xs, rand, color="#999999", lw=1.0, ls="--", label="random bot", zorder=2)
    for goal, marker in GOAL_MARKERS.items():
        pts = [(x, g) for x, g, l in zip(xs, greedy, levels) if l["goal"] == goal]
        if pts:
            top.scatter([p[0] for p in pts], [p[1] for p in pts], marker=marker, s=42,
                        color=GOAL_COLOURS[goal], edgecolor="white", lw=0.5, zorder=3,
                        label=goal)
    tutorials = [l["level"] for l in levels if l["tutorial"]]
    for t in tutorials:
        top.axvline(t, color="#56B4E9", lw=0.8, alpha=0.5, zorder=1)
    top.scatter(tutorials, [103] * len(tutorials), marker="v", color="#56B4E9", s=30,
                clip_on=False, label="tutorial level")
    top.set_ylim(0, 100)
    top.set_ylabel("games won (%)")
    top.grid(axis="y", alpha=0.3)
    top.legend(loc="lower left", ncol=5, fontsize=8, framealpha=0.9)

    bottom.bar(xs, moves, color="#DDDDDD", width=0.8, label="moves of the level")
    bottom.plot(xs, left_greedy, color="#333333", lw=1.2, marker=".", label="greedy: moves left at a win")
    bottom.plot(xs, left_random, color="#999999", lw=1.0, ls="--", label="random: moves left at a win")
    bottom.set_ylabel("moves (median)")
    bottom.set_xlabel("level")
    bottom.grid(axis="y", alpha=0.3)
    bottom.legend(loc="upper left", fontsize=8, framealpha=0.9)
    bottom.set_xlim(0.5, max(xs) + 0.5)

    fig.tight_layout()
    fig.savefig(out_path, dpi=110)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
