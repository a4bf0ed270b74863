#!/usr/bin/env bash
# Frame times of the game window in the busiest second of play and while entering and
# scrolling the level map, under one virtual display.
#
#   bash bench/frame_time.sh [FRAME_TIME]
#
# Builds nothing (`make bench` does); the program defaults to build/bench/frame_time. It runs
# three times: as the game runs (its renderer with vsync), with vsync off (SDL_RENDER_VSYNC=0,
# so present holds only the drawing), and on SDL's software renderer (the game's fallback
# where there is no GPU). Each run prints its table and where the time went; a summary of the
# three follows. TENFOLD_FRAME_SIZE sets the window (default 540x960). A measurement, not a
# gate: the result never changes the exit status. With TENFOLD_FRAME_SUMMARY set, the shipped
# run's summary lines are also copied to that file (for the figures at the end of make bench).
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
program="${1:-$root/build/bench/frame_time}"
size="${TENFOLD_FRAME_SIZE:-540x960}"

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

# One run: NAME then the environment it runs with; the game's log goes to a file.
run() {
    local name="$1"
    shift
    echo
    echo "==== $name"
    if ! env "$@" xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$program" --size "$size" --summary "$work/$name.tsv" 2>"$work/$name.log"; then
        echo "frame_time: the $name run failed; its last messages:" >&2
        tail -n 20 "$work/$name.log" >&2
        rm -f "$work/$name.tsv"
    fi
}

run shipped
run vsync-off SDL_RENDER_VSYNC=0
run software SDL_RENDER_DRIVER=software

if [ -n "${TENFOLD_FRAME_SUMMARY:-}" ] && [ -f "$work/shipped.tsv" ]; then
    cp "$work/shipped.tsv" "$TENFOLD_FRAME_SUMMARY"
fi

summaries=()
for config in shipped vsync-off software; do
    [ -f "$work/$config.tsv" ] && summaries+=("$work/$config.tsv")
done
if [ ${#summaries[@]} -eq 0 ]; then
    echo "frame_time: no run completed" >&2
    exit 0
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
exit 0
