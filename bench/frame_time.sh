#!/usr/bin/env bash
# Frame times of the game window in the busiest second of play and while entering and
# scrolling the level map, under one virtual display.
#
#   bash bench/frame_time.sh [FRAME_TIME]
#
# Builds nothing (`make bench` does); the program defaults to build/bench/frame_time. It runs
# four times: as the game runs (its renderer with vsync), the same with the virtual display's
# GL on one thread (LP_NUM_THREADS=1: Mesa's software rasteriser, which makes the pixels on
# about 15 threads here, so a phone-like cost of the pixels shows apart from the game's own
# work), with vsync off (SDL_RENDER_VSYNC=0, so present holds only the drawing), and on SDL's
# software renderer (the game's fallback where there is no GPU). Each run prints its table and
# where the time went; a summary of the four follows. TENFOLD_FRAME_SIZE sets the window
# (default 540x960); every run also takes the window mid-game to a tall phone's and a large
# tablet's size (TENFOLD_RESIZE_SIZES, default 1080x2340 2560x1600). Every scene entry, popup,
# panel and resize is held to a slowest frame of 50 ms, the run with one GL thread to 100 ms. A measurement, not a gate: the result never changes the exit status. With
# TENFOLD_FRAME_SUMMARY set, every run's summary lines are also written to that file, each
# after its run's name and a tab (for the figures at the end of make bench).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
program="${1:-$root/build/bench/frame_time}"
size="${TENFOLD_FRAME_SIZE:-540x960}"
resize_sizes="${TENFOLD_RESIZE_SIZES:-1080x2340 2560x1600}"
resize_args=()
for resize in $resize_sizes; do resize_args+=(--resize-at "$resize"); done

if [ ! -x "$program" ]; then
    echo "frame_time: no program $program (build it with: make bench)" >&2
    exit 1
fi
if ! command -v xvfb-run >/dev/null; then
    echo "frame_time: xvfb-run is missing (Debian package 'xvfb')" >&2
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tenfold-frame-time.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One run: NAME, the slowest frame an entry may take there, then the environment it runs with;
# the game's log goes to a file. The display is large enough for the largest window.
run() {
    local name="$1" goal="$2"
    shift 2
    echo
    echo "==== $name"
    if ! env "$@" xvfb-run -a -s "-screen 0 ${RUN_SCREEN:-2600x2400}x24" \
        "$program" --size "${RUN_SIZE:-$size}" "${resize_args[@]}" --entry-goal "$goal" \
        --summary "$work/$name.tsv" --pixels "$work/$name.pixels" 2>"$work/$name.log"; then
        echo "frame_time: the $name run failed; its last messages:" >&2
        tail -n 20 "$work/$name.log" >&2
        rm -f "$work/$name.tsv"
    fi
}

configs=(shipped gl-one-thread vsync-off software)
run shipped 50
run gl-one-thread 100 LP_NUM_THREADS=1
run vsync-off 50 SDL_RENDER_VSYNC=0
run software 50 SDL_RENDER_DRIVER=software

# A tall phone's screen, its pixels made on all the threads.
pixel_runs() {
    configs+=(shipped-1080x2340)
    RUN_SIZE=1080x2340 run shipped-1080x2340 50
}
pixel_runs

summaries=()
for config in "${configs[@]}"; do
    [ -f "$work/$config.tsv" ] && summaries+=("$work/$config.tsv")
done
if [ ${#summaries[@]} -eq 0 ]; then
    echo "frame_time: no run completed" >&2
    exit 0
fi
if [ -n "${TENFOLD_FRAME_SUMMARY:-}" ]; then
    for tsv in "${summaries[@]}"; do
        config="$(basename "$tsv" .tsv)"
        awk -v config="$config" '{ print config "\t" $0 }' "$tsv"
        [ -f "${tsv%.tsv}.pixels" ] && awk -v config="$config" '{ print config "\t" $0 }' "${tsv%.tsv}.pixels"
    done >"$TENFOLD_FRAME_SUMMARY"
fi
echo
echo "Summary: frame time median / p99 in ms (without present in brackets); target median 8 ms"
awk -F '\t' '
    FNR == 1 { config = FILENAME; sub(/.*\//, "", config); sub(/\.tsv$/, "", config); configs[++n] = config }
    { if (!($1 in seen)) { seen[$1] = 1; order[++rows] = $1 }
      cell[$1, config] = sprintf("%5.1f / %5.1f (%4.1f / %5.1f)", $3, $4, $5, $6) }
    END {
        printf "%-36s", ""
        for (c = 1; c <= n; ++c) printf "  %-28s", configs[c]
        printf "\n"
        for (r = 1; r <= rows; ++r) {
            printf "%-36s", order[r]
            for (c = 1; c <= n; ++c) printf "  %-28s", ((order[r], configs[c]) in cell ? cell[order[r], configs[c]] : "-")
            printf "\n"
        }
    }' "${summaries[@]}" </dev/null
echo
echo "Every entry, popup, panel and resize: frame time p99 / slowest in ms against the goal of"
echo "its run (50 ms; 100 with one GL thread)"
awk -F '\t' '
    FNR == 1 { config = FILENAME; sub(/.*\//, "", config); sub(/\.tsv$/, "", config); configs[++n] = config }
    FNR == 1 { goal[config] = ($9 != "" ? $9 : 50) }
    $8 == 1 {
      if (!($1 in seen)) { seen[$1] = 1; order[++rows] = $1 }
      cell[$1, config] = sprintf("%5.1f / %5.1f %s", $4, $7, ($7 <= goal[config] ? "PASS" : "OVER")) }
    END {
        printf "%-36s", ""
        for (c = 1; c <= n; ++c) printf "  %-20s", configs[c] " (" goal[configs[c]] ")"
        printf "\n"
        for (r = 1; r <= rows; ++r) {
            printf "%-36s", order[r]
            for (c = 1; c <= n; ++c) printf "  %-20s", ((order[r], configs[c]) in cell ? cell[order[r], configs[c]] : "-")
            printf "\n"
        }
    }' "${summaries[@]}" </dev/null

# The pixels' goals: what a play frame writes (the bare window writes one screen a frame, its
# clear), the busiest second with the pixels made on one thread (a weak phone, the browser's
# software WebGL) and on a tall phone's screen with all threads.
pixel_goals() {
    echo "Pixels: the same picture for half the work (the bare window writes 1.00 screen a frame)"
    awk -F '\t' '
        FNR == 1 { config = FILENAME; sub(/.*\//, "", config); sub(/\.(tsv|pixels)$/, "", config) }
        config == "shipped" && $1 == "pixels" { pixels = sprintf("median %.2f, p90 %.2f (blended %.2f, %.2f)", $3, $4, $5, $6); pm = $3 }
        config == "gl-one-thread" && $1 == "A busiest second of the win" { one = sprintf("median %.1f, p99 %.1f ms", $3, $4); om = $3; op = $4 }
        config == "shipped-1080x2340" && $1 == "A busiest second of the win" { tall = sprintf("median %.1f, p99 %.1f ms", $3, $4); tm = $3 }
        function verdict(ok) { return ok ? "PASS" : "OVER" }
        END {
            row = "%-44s %-46s %-26s %s\n"
            printf row, "", "measured", "goal", ""
            if (pm != "") printf row, "screens written per play frame, 540x960", pixels, "median <= 1.5", verdict(pm <= 1.5)
            else printf row, "screens written per play frame, 540x960", "not measured", "median <= 1.5", ""
            if (om != "") printf row, "busiest second, LP_NUM_THREADS=1, 540x960", one, "median <= 8, p99 <= 16.7", verdict(om <= 8 && op <= 16.7)
            else printf row, "busiest second, LP_NUM_THREADS=1, 540x960", "not measured", "median <= 8, p99 <= 16.7", ""
            if (tm != "") printf row, "busiest second, all threads, 1080x2340", tall, "median <= 8", verdict(tm <= 8)
            else printf row, "busiest second, all threads, 1080x2340", "not measured", "median <= 8", ""
        }' "$work"/*.tsv "$work"/*.pixels 2>/dev/null </dev/null
}
echo
pixel_goals
exit 0
