#!/usr/bin/env bash
# Idle CPU of the game window at home and on the level map against the bare SDL window, paired
# under one virtual display.
#
#   bash bench/idle_cpu.sh [SDL_BASELINE [TENFOLD]]
#
# Builds nothing (`make bench` does); the programs default to build/bench/. Each round runs the
# baseline, the game resting at home, and the game resting on the map (reached with a click on
# the play button, with one life spent beforehand so the map's life countdown ticks every
# second), one after the other. Each program is left to settle (TENFOLD_IDLE_SETTLE seconds,
# default 4), then its CPU time (all threads, user and system) is read from /proc over
# TENFOLD_IDLE_SECONDS (default 5). Reported: per round the share of one core each used and the
# ratio to the baseline of that round; then the medians over TENFOLD_BENCH_RUNS rounds (default
# 5) against the goal (at most 2x). A measurement, not a gate: the exit status is 0 whatever the
# figures are.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
baseline="${1:-$root/build/bench/sdl_baseline}"
game="${2:-$root/build/bench/tenfold}"
runs="${TENFOLD_BENCH_RUNS:-5}"
settle="${TENFOLD_IDLE_SETTLE:-4}"
window="${TENFOLD_IDLE_SECONDS:-5}"

for program in "$baseline" "$game"; do
    if [ ! -x "$program" ]; then
        echo "idle_cpu: no program $program (build it with: make bench)" >&2
        exit 1
    fi
done
if ! command -v xvfb-run >/dev/null; then
    echo "idle_cpu: xvfb-run is missing (Debian package 'xvfb')" >&2
    exit 1
fi

if [ -z "${TENFOLD_IDLE_INNER:-}" ]; then
    TENFOLD_IDLE_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$baseline" "$game"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tenfold-idle-cpu.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# A click (press and release) at window pixel X Y of the window titled TITLE, through XTest.
click() {
    python3 - "$@" <<'EOF'
import ctypes, subprocess, sys, time
title, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
info = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True).stdout
left = int(info.split("Absolute upper-left X:")[1].split()[0])
top = int(info.split("Absolute upper-left Y:")[1].split()[0])
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
xtst.XTestFakeMotionEvent(display, -1, left + x, top + y, 0)
x11.XFlush(display)
time.sleep(0.1)
xtst.XTestFakeButtonEvent(display, 1, 1, 0)
x11.XFlush(display)
time.sleep(0.1)
xtst.XTestFakeButtonEvent(display, 1, 0, 0)
x11.XFlush(display)
x11.XCloseDisplay(display)
EOF
}

# Clock ticks of CPU (user + system, every thread) the process has used.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Runs COMMAND… in the background; after the settle time (and SETUP, a shell command, when
# given) prints the share of one core it used over the window.
measure() {
    local setup="$1"
    shift
    "$@" >"$work/out.log" 2>&1 &
    local pid=$!
    sleep "$settle"
    if [ -n "$setup" ]; then
        eval "$setup"
        sleep 2
    fi
    local t0 t1
    t0="$(cpu_ticks "$pid")"
    sleep "$window"
    t1="$(cpu_ticks "$pid")"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    awk -v a="$t0" -v b="$t1" -v hz="$(getconf CLK_TCK)" -v s="$window" \
        'BEGIN { printf "%.3f\n", (b - a) / hz / s }'
}

# A data folder where one life has been spent, so the map counts down to the next.
spent_life_data() {
    local data
    data="$(mktemp -d "$work/data.XXXXXX")"
    printf 'level 1\nwait 3\nquit\n' | "$game" --headless --script - --data-dir "$data" >/dev/null 2>&1
    echo "$data"
}

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f\n", m }'
}

home_ratios=()
map_ratios=()
printf '%-6s %10s %10s %10s %10s %10s\n' round baseline home ratio map ratio
for round in $(seq 1 "$runs"); do
    base="$(measure "" "$baseline" 1000000)"
    data="$(mktemp -d "$work/data.XXXXXX")"
    home="$(measure "" "$game" --data-dir "$data")"
    data="$(spent_life_data)"
    rm -f "$work/map.log"
    map="$(measure "click Tenfold 270 685" "$game" --data-dir "$data" --log "$work/map.log")"
    # The map says how far the player has come as it starts.
    grep -q "leve max is" "$work/map.log" || echo "idle_cpu: round $round did not reach the map" >&2
    hr="$(awk -v g="$home" -v b="$base" 'BEGIN { printf "%.2f", (b > 0 ? g / b : 0) }')"
    mr="$(awk -v g="$map" -v b="$base" 'BEGIN { printf "%.2f", (b > 0 ? g / b : 0) }')"
    home_ratios+=("$hr")
    map_ratios+=("$mr")
    printf '%-6s %10s %10s %10s %10s %10s\n' "$round" "$base" "$home" "$hr" "$map" "$mr"
done
echo "idle-cpu home ratio median $(median "${home_ratios[@]}") (goal <= 2)"
echo "idle-cpu map ratio median $(median "${map_ratios[@]}") (goal <= 2)"
exit 0
