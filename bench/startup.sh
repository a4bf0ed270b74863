#!/usr/bin/env bash
# Start-up time and memory of the game against a bare SDL window program, then the benchmark
# of the store's start-up loads.
#
#   bash bench/startup.sh [SDL_BASELINE [TENFOLD [LOAD_BENCH]]]
#
# Builds nothing (`make bench` does); the programs default to build/bench/. Under one virtual
# display it runs the baseline and the game in turn (a warm-up round, then TENFOLD_BENCH_RUNS
# rounds, default 9, as one round's ratio can swing by a third on a shared machine), the game
# each time with a new data folder, i.e. as a first run. Each run lasts TENFOLD_BENCH_FRAMES
# frames (default 150, about 2.5 s: the game gets through the loading screen to the home
# scene). The baseline and the game run back to back in each round, so both
# see the same load on the machine: each round gives a ratio of the game's time from process
# start to the first presented frame to the baseline's, and one of their peak resident memory.
# Reported: the median of those ratios against the targets (first frame within 1.5x the
# baseline, memory within 2x), with each program's median beside them. The game also reports its
# first frame with content (the first that shows a picture or a text, not a plain colour): its
# time over the baseline's first frame in the same round is held to 1.3x. The benchmarks of the
# store, the board, the HTTP frame, the frame times, the idle CPU (bench/idle_cpu.sh) and the
# level checker's games on both its engines, with their ratio, follow, then where the web
# build is there the browser page's budgets (tests/web/bench.mjs), and last one table of the
# figures a reader asks for, all from this run. The memory of a player's walk (home, the shop
# and the card panel, a won level, twenty games, the payment page) against the baseline's comes
# after the start-up rounds, TENFOLD_MEMORY_RUNS paired rounds (default 3). A measurement, not
# a gate: the result never changes the exit status.
#
# The game plays through SDL's dummy sound driver unless SDL_AUDIODRIVER says otherwise: a
# phone always has a sound device, while on a machine without one (CI, the virtual display)
# SDL gives up on the device only after a probe that costs about 100 ms on the way out.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
baseline="${1:-$root/build/bench/sdl_baseline}"
game="${2:-$root/build/bench/tenfold}"
load_bench="${3:-$(dirname "$baseline")/load_bench}"
runs="${TENFOLD_BENCH_RUNS:-9}"
frames="${TENFOLD_BENCH_FRAMES:-150}"
time_tool=/usr/bin/time
audio_driver="${SDL_AUDIODRIVER:-dummy}"

for program in "$baseline" "$game" "$load_bench"; do
    if [ ! -x "$program" ]; then
        echo "startup: no program $program (build it with: make bench)" >&2
        exit 1
    fi
done
if [ ! -x "$time_tool" ]; then
    echo "startup: $time_tool is missing (Debian package 'time'; make deps installs it)" >&2
    exit 1
fi
if ! command -v xvfb-run >/dev/null; then
    echo "startup: xvfb-run is missing (Debian package 'xvfb'; make deps installs it)" >&2
    exit 1
fi

# The median of the numbers after the first, with as many decimals as the first says.
median() {
    local decimals="$1"
    shift
    printf '%s\n' "$@" | sort -g | awk -v d="$decimals" '{ v[NR] = $1 }
        END { if (NR == 0) { print "-"; exit }
              m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf ("%." d "f\n", m) }'
}

# One run: NAME COMMAND…; prints "first-frame-ms max-rss-kb content-frame-ms" (the last "-" for a
# program that does not report it), nothing when the run failed.
measure() {
    local name="$1"
    shift
    local out="$work/$name.out" rss="$work/$name.rss"
    "$time_tool" -f '%M' -o "$rss" "$@" >"$out" 2>>"$work/$name.log"
    local status=$?
    local ms
    ms="$(awk '$1 == "first-frame-ms" { print $2; exit }' "$out")"
    local content
    content="$(awk '$1 == "content-frame-ms" { print $2; exit }' "$out")"
    if [ "$status" -ne 0 ] || [ -z "$ms" ]; then
        echo "startup: $name run failed (status $status); its messages:" >&2
        tail -n 20 "$work/$name.log" >&2
        return
    fi
    echo "$ms $(tail -n 1 "$rss") ${content:--}"
}

# One round, the baseline then the game; appends "base-ms base-kb - game-ms game-kb
# game-content-ms" to $results when both ran, so every line is a pair measured under the same
# load.
run_round() {
    local base game_run data
    base="$(measure baseline "$baseline" "$frames")"
    data="$(mktemp -d "$work/data.XXXXXX")"
    game_run="$(measure tenfold env SDL_AUDIODRIVER="$audio_driver" TENFOLD_REPORT_FIRST_FRAME=1 \
        TENFOLD_EXIT_AFTER_FRAMES="$frames" "$game" --data-dir "$data")"
    rm -rf "$data"
    if [ -n "$base" ] && [ -n "$game_run" ]; then echo "$base $game_run" >>"$results"; fi
}

# Everything that needs the display, inside one virtual X session.
inner() {
    results="$work/results"
    : >"$results"
    run_round
    : >"$results"  # the warm-up round fills the file cache; it is not counted
    for ((i = 0; i < runs; ++i)); do run_round; done

    local base_ms=() base_kb=() game_ms=() game_kb=() ms_ratio=() kb_ratio=()
    local content_ms=() content_ratio=()
    while read -r bms bkb _ gms gkb gcms; do
        base_ms+=("$bms") base_kb+=("$bkb") game_ms+=("$gms") game_kb+=("$gkb")
        ms_ratio+=("$(awk -v g="$gms" -v b="$bms" 'BEGIN { printf "%.3f", g / b }')")
        kb_ratio+=("$(awk -v g="$gkb" -v b="$bkb" 'BEGIN { printf "%.3f", g / b }')")
        if [ "$gcms" != "-" ]; then
            content_ms+=("$gcms")
            content_ratio+=("$(awk -v g="$gcms" -v b="$bms" 'BEGIN { printf "%.3f", g / b }')")
        fi
    done <"$results"
    if [ ${#base_ms[@]} -eq 0 ]; then
        echo "startup: no complete rounds to report" >&2
        return
    fi

    local bm gm bk gk rm rk
    bm="$(median 1 "${base_ms[@]}")" gm="$(median 1 "${game_ms[@]}")"
    bk="$(median 1 "${base_kb[@]}")" gk="$(median 1 "${game_kb[@]}")"
    rm="$(median 3 "${ms_ratio[@]}")" rk="$(median 3 "${kb_ratio[@]}")"
    local cm=- rc=-
    if [ ${#content_ms[@]} -gt 0 ]; then
        cm="$(median 1 "${content_ms[@]}")" rc="$(median 3 "${content_ratio[@]}")"
    fi
    echo "$rm $rk $bm $gm $bk $gk $rc $cm" >"$work/startup.figures"
    echo "Start-up, $frames frames per run, ${#base_ms[@]} rounds of the baseline then the game"
    echo "(the game's sound driver: $audio_driver); the ratio is the game's over the baseline's"
    echo "in the same round, the figure its median:"
    echo "  first frame ms  baseline: ${base_ms[*]}   game: ${game_ms[*]}"
    echo "                  ratios:   ${ms_ratio[*]}"
    echo "  content ms      game: ${content_ms[*]:-none reported}"
    echo "                  ratios to the baseline's first frame: ${content_ratio[*]:-}"
    echo "  peak RSS KB     baseline: ${base_kb[*]}   game: ${game_kb[*]}"
    echo "                  ratios:   ${kb_ratio[*]}"
    echo
    awk -v rm="$rm" -v rk="$rk" -v bm="$bm" -v gm="$gm" -v bk="$bk" -v gk="$gk" -v rc="$rc" -v cm="$cm" 'BEGIN {
        printf "%-22s %12s %12s %14s %8s  %s\n", "", "sdl_baseline", "tenfold", "paired ratio", "target", "result"
        printf "%-22s %12.1f %12.1f %13.2fx %7.1fx  %s\n", "first frame (ms)", bm, gm, rm, 1.5, (rm <= 1.5 ? "PASS" : "OVER")
        if (rc != "-") printf "%-22s %12.1f %12.1f %13.2fx %7.1fx  %s\n", "first content (ms)", bm, cm, rc, 1.3, (rc <= 1.3 ? "PASS" : "OVER")
        else printf "%-22s %12.1f %12s %14s %7.1fx  %s\n", "first content (ms)", bm, "-", "-", 1.3, "not reported"
        printf "%-22s %12.1f %12.1f %13.2fx %7.1fx  %s\n", "peak memory (MB)", bk / 1024, gk / 1024, rk, 2.0, (rk <= 2.0 ? "PASS" : "OVER")
    }'
    echo "(the programs' columns are their own medians over the rounds)"
}

# The memory a player's walk holds against the bare window, paired: each round runs the
# baseline, then frame_time's walk (home, the coin shop and the card panel, a won level, twenty
# games) and web_frame's payment page (where it is built), and each point's memory is taken over
# the baseline's peak of the same round. Reported per point: the medians of the peak so far
# (VmHWM, the goal's figure) and of the memory held there (VmRSS), each over the baseline's peak;
# the payment page's row also gives the web view's own cost apart (held once the web view was
# ready, its module and libraries loaded, GTK started and its first page made, less held before
# the deposit panel showed) and the peak without it: what the page did after that counts as the
# game's.
memory_inner() {
    local rounds="${TENFOLD_MEMORY_RUNS:-3}" walk="$work/walk.tsv" pay="$work/pay.tsv"
    local rows="$work/memory.rows"
    : >"$rows"
    for ((i = 0; i < rounds; ++i)); do
        local base
        base="$(measure baseline "$baseline" "$frames" | awk '{ print $2 }')"
        [ -n "$base" ] || continue
        rm -f "$walk" "$pay"
        if ! SDL_AUDIODRIVER="$audio_driver" "$frame_time" --memory "$walk" \
            >/dev/null 2>>"$work/walk.log"; then
            echo "startup: the memory walk failed; its last messages:" >&2
            tail -n 20 "$work/walk.log" >&2
            continue
        fi
        awk -v b="$base" -F '\t' '{ print $1 "\t" b "\t" $2 "\t" $3 }' "$walk" >>"$rows"
        if [ -x "$web_frame" ] &&
            SDL_AUDIODRIVER="$audio_driver" "$web_frame" --memory "$pay" \
                >/dev/null 2>>"$work/pay.log"; then
            # The web view's own cost: what the process held once its module was loaded, GTK
            # started and its context and first page made, less what it held before.
            awk -v b="$base" -F '\t' '$1 == "before the payment page" { before = $2 }
                $1 == "web view ready" { web = $2 - before }
                $1 == "payment page closed" { printf "%s\t%s\t%s\t%s\t%s\n", $1, b, $2, $3, web }' \
                "$pay" >>"$rows"
        fi
    done
    [ -s "$rows" ] || { echo "startup: no memory rounds to report" >&2; return; }
    echo "Memory along a player's walk, $rounds rounds of the bare window then the walk, unpaced"
    echo "(ratios over the bare window's peak in the same round; medians over the rounds):"
    python3 - "$rows" >"$work/memory.out" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    f = line.rstrip("\n").split("\t")
    rows.setdefault(f[0], []).append([float(x) for x in f[1:]])
order = ["home", "shop and card panel", "won level", "20 games", "payment page closed"]
print("%-22s %9s %9s %9s %9s %8s %9s %12s  %s" % ("point", "bare MB", "peak MB", "held MB",
      "peak", "held", "web MB", "peak no web", "result"))
for name in order:
    if name not in rows:
        continue
    r = rows[name]
    med = lambda xs: statistics.median(xs)
    base = med([x[0] for x in r])
    peak = med([x[2] / x[0] for x in r])
    held = med([x[1] / x[0] for x in r])
    web = med([x[3] for x in r]) if len(r[0]) > 3 else None
    alone = med([(x[2] - x[3]) / x[0] for x in r]) if web is not None else None
    goal = alone if alone is not None else peak
    print("memory %-15s %9.1f %9.1f %9.1f %8.2fx %7.2fx %9s %12s  %s" % (
        name, base / 1024, med([x[2] for x in r]) / 1024, med([x[1] for x in r]) / 1024, peak,
        held, "-" if web is None else "%.1f" % (web / 1024),
        "-" if alone is None else "%.2fx" % alone, "PASS" if goal <= 2.0 else "OVER"))
PY
    cat "$work/memory.out"
    echo "(peak: the highest memory so far; held: at the point; goal: the peak within 2x the"
    echo "bare window, the web view's own cost apart after the payment page)"
}

if [ "${TENFOLD_STARTUP_INNER:-}" = 1 ]; then
    inner
    echo
    memory_inner
    exit 0
fi

work="$(mktemp -d -t tenfold-startup.XXXXXX)"
trap 'rm -rf "$work"' EXIT
frame_time="$(dirname "$load_bench")/frame_time"
web_frame="$(dirname "$load_bench")/web_frame"
export work baseline game runs frames audio_driver frame_time web_frame
TENFOLD_STARTUP_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "${BASH_SOURCE[0]}" "$baseline" "$game" "$load_bench"

echo
echo "Store loads at start-up (Google Benchmark):"
"$load_bench"

echo
echo "Board play (Google Benchmark):"
"$(dirname "$load_bench")/board_bench"

echo
echo "A frame with ten requests in flight on loopback against an idle frame (Google Benchmark):"
"$(dirname "$load_bench")/http_frame_bench"
TENFOLD_FRAME_SUMMARY="$work/frames.tsv" \
    bash "$(dirname "${BASH_SOURCE[0]}")/frame_time.sh" "$(dirname "$load_bench")/frame_time"

# Built only where WebKitGTK is installed.
if [ -x "$(dirname "$load_bench")/web_frame" ]; then
    echo
    echo "The payment panels in the window: the page's first opening, GTK's turn with a page open,"
    echo "the card panel opening:"
    xvfb-run -a -s "-screen 0 1280x1024x24" "$(dirname "$load_bench")/web_frame" 2>/dev/null ||
        echo "web_frame: the run failed" >&2
    # The first opening again on one rasteriser thread (a weak machine's budget), held to
    # 100 ms; only its rows of the first opening.
    echo "The same first opening with LP_NUM_THREADS=1:"
    LP_NUM_THREADS=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$(dirname "$load_bench")/web_frame" --goal 100 2>/dev/null | grep '^  O ' ||
        echo "web_frame: the run failed" >&2
fi

echo
echo "Idle CPU at home and on the map against the bare window, paired:"
bash "$here/idle_cpu.sh" "$baseline" "$game" | tee "$work/idle.out"

echo
echo "Whole games of the level checker on one core, both engines in one run (Google Benchmark):"
"$(dirname "$load_bench")/levelcheck_bench" --benchmark_out="$work/games.json" \
    --benchmark_out_format=json
# Per set of games: both engines' games per second and the rules engine's over the scenes'.
python3 -c 'import json, sys
rate = {b["name"].split("/")[0]: b["games_per_s"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
for label, rules, scenes in (("greedy, level 50", "BM_GreedyGameRules", "BM_GreedyGameFastForward"),
                             ("full-check mix", "BM_CheckMixRules", "BM_CheckMixScenes")):
    if rules in rate and scenes in rate:
        print("levelcheck %-17s rules %8.1f games/s  scenes %6.1f games/s  ratio %.1fx (goal >= 10)"
              % (label, rate[rules], rate[scenes], rate[rules] / rate[scenes]))' \
    "$work/games.json" 2>/dev/null | tee "$work/engines.out"

# The browser page's budgets against a bare SDL page built the same way (tests/web/bench.mjs),
# where the web build, Chromium and the browser test's packages are there.
chromium="${TENFOLD_CHROMIUM:-/usr/bin/chromium}"
echo
echo "The browser page in headless Chromium against a bare SDL page, paired rounds:"
if [ ! -f "$root/build-web/play/tenfold.wasm" ] || [ ! -f "$root/build-web/play/baseline.wasm" ]; then
    echo "web bench: no web build (build-web/play); make web builds it (and installs Chromium and the test's packages)"
elif [ ! -x "$chromium" ] || [ ! -d "$root/tests/web/node_modules/puppeteer-core" ] ||
    ! command -v node >/dev/null; then
    echo "web bench: no Chromium ($chromium), node or tests/web/node_modules; make web installs them"
elif [ ! -x "$root/build/tenfold-services" ]; then
    echo "web bench: no build/tenfold-services; make build builds it"
else
    node "$root/tests/web/bench.mjs" "$root/build/tenfold-services" "$root/build-web/play" \
        "${TENFOLD_WEB_BENCH_ROUNDS:-5}" 2>&1 | tee "$work/web.out"
fi

# The package: the game's program and the modules beside it (the HTTP client's, the mixer's and,
# where WebKitGTK is installed, the web view's), each stripped of symbols, and the assets the
# game ships with.
stripped_bytes() {
    if [ ! -f "$1" ]; then
        echo 0
        return
    fi
    strip --strip-all -o "$work/stripped" "$1" 2>/dev/null
    stat -c %s "$work/stripped" 2>/dev/null || echo 0
}
binary_bytes="$(stripped_bytes "$game")"
module_bytes=0
for module in tenfold-curl.so tenfold-audio.so tenfold-webkit.so; do
    module_bytes=$((module_bytes + $(stripped_bytes "$(dirname "$game")/$module")))
done
asset_bytes="$(du -sb "$root/assets" | awk '{ print $1 }')"

# The figures a reader asks for, from the runs above, in one table.
read -r rm rk bm gm bk gk rc cm <"$work/startup.figures" 2>/dev/null ||
    rm=- rk=- bm=- gm=- bk=- gk=- rc=- cm=-
# A row of one frame-time run: CONFIG ROW; prints its median, p99 and slowest frame.
frame_row() {
    awk -F '\t' -v config="$1" -v row="$2" '$1 == config && $2 == row { print $4, $5, $8; exit }' \
        "$work/frames.tsv" 2>/dev/null
}
busiest="$(frame_row shipped "A busiest second of the win")"
busiest_one="$(frame_row gl-one-thread "A busiest second of the win")"
busiest_tall="$(frame_row shipped-1080x2340 "A busiest second of the win")"
# Screens written per play frame: median and p90.
pixels="$(awk -F '\t' '$1 == "shipped" && $2 == "pixels" { print $4, $5; exit }' \
    "$work/frames.tsv" 2>/dev/null)"
# The slowest frame of any scene entry, and the row it is in.
entry_worst_of() {
    awk -F '\t' -v config="$1" '$1 == config && $9 == 1 && (worst == "" || $8 > worst) {
        worst = $8; at = $2 } END { if (worst != "") print worst, at }' "$work/frames.tsv" 2>/dev/null
}
entry_worst="$(entry_worst_of shipped)"
entry_worst_one="$(entry_worst_of gl-one-thread)"
# The medians of the idle rounds: "idle-cpu home ratio median X (goal <= 2)".
idle_home="$(awk '$1 == "idle-cpu" && $2 == "home" { print $5; exit }' "$work/idle.out" 2>/dev/null)"
idle_map="$(awk '$1 == "idle-cpu" && $2 == "map" { print $5; exit }' "$work/idle.out" 2>/dev/null)"
games="$(python3 -c 'import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"].startswith("BM_GreedyGameFastForward"):
        print(b["games_per_s"])
        break' "$work/games.json" 2>/dev/null)"
# "levelcheck greedy, level 50 rules R games/s scenes S games/s ratio Xx ...": R and X.
rules_games="$(awk '$2 == "greedy," { print $6; exit }' "$work/engines.out" 2>/dev/null)"
engine_ratio="$(awk '$2 == "greedy," { sub("x", "", $12); print $12; exit }' "$work/engines.out" 2>/dev/null)"
mix_ratio="$(awk '$2 == "full-check" { sub("x", "", $11); print $11; exit }' "$work/engines.out" 2>/dev/null)"
echo
echo "Figures (one make bench run)"
awk -v rm="$rm" -v rk="$rk" -v bm="$bm" -v gm="$gm" -v bk="$bk" -v gk="$gk" \
    -v rc="${rc:--}" -v cm="${cm:--}" \
    -v busiest="$busiest" -v busiest_one="$busiest_one" -v entry_worst="$entry_worst" \
    -v busiest_tall="$busiest_tall" -v pixels="$pixels" \
    -v entry_worst_one="$entry_worst_one" \
    -v games="$games" -v rules_games="$rules_games" -v engine_ratio="$engine_ratio" \
    -v mix_ratio="$mix_ratio" \
    -v idle_home="$idle_home" -v idle_map="$idle_map" \
    -v bin="$binary_bytes" -v module="$module_bytes" -v assets="$asset_bytes" '
function frames(label, figures, target,    f) {
    if (figures == "") { printf row, label, "not measured", target; return }
    split(figures, f, " ")
    printf row, label, sprintf("median %.1f  p99 %.1f  max %.1f", f[1], f[2], f[3]), target
}
# The slowest frame of every entry and the row it is in, against its goal.
function worst(label, figures, goal,    e, n, k, where) {
    if (figures == "") { printf row, label, "not measured", "<= " goal; return }
    n = split(figures, e, " ")
    where = e[2]
    for (k = 3; k <= n; ++k) where = where " " e[k]
    printf row, label, sprintf("%.1f (%s) %s", e[1], where, (e[1] <= goal ? "PASS" : "OVER")), "<= " goal
}
function idle(label, ratio) {
    printf row, label, (ratio != "" && ratio != "-" ? sprintf("%.2fx (median)", ratio) : "not measured"), "<= 2x"
}
BEGIN {
    row = "%-48s %-34s %s\n"
    printf row, "figure", "measured", "target"
    if (rm > 0 && rk > 0) {
        printf row, "first frame vs the bare SDL window, paired", sprintf("%.2fx (%.0f / %.0f ms)", rm, gm, bm), "<= 1.5x"
        if (rc != "-") printf row, "first frame with content vs the bare window", sprintf("%.2fx (%.0f / %.0f ms) %s", rc, cm, bm, (rc <= 1.3 ? "PASS" : "OVER")), "<= 1.3x"
        printf row, "peak memory vs the bare SDL window, paired", sprintf("%.2fx (%.1f / %.1f MB)", rk, gk / 1024, bk / 1024), "<= 2x"
    } else {
        printf row, "first frame, peak memory vs the bare window", "not measured", ""
    }
    frames("play, busiest second at 540x960 (ms)", busiest, "median <= 8")
    # The same second with the pixels made on one thread: a weak phone, or WebGL in a browser.
    frames("  the same, LP_NUM_THREADS=1", busiest_one, "median <= 8, p99 <= 16.7")
    frames("play, busiest second at 1080x2340 (ms)", busiest_tall, "median <= 8")
    if (pixels != "") {
        split(pixels, p, " ")
        printf row, "screens written per play frame (bare: 1.00)", sprintf("median %.2f  p90 %.2f", p[1], p[2]), "median <= 1.5"
    } else {
        printf row, "screens written per play frame (bare: 1.00)", "not measured", "median <= 1.5"
    }
    worst("scene entries, slowest frame (ms)", entry_worst, 50)
    worst("  the same, LP_NUM_THREADS=1", entry_worst_one, 100)
    idle("idle CPU at home vs the bare window, paired", idle_home)
    idle("idle CPU on the map vs the bare window, paired", idle_map)
    printf row, "package (stripped binary + modules + assets)", sprintf("%.1f MB (%.1f + %.1f + %.1f)", (bin + module + assets) / 1048576, bin / 1048576, module / 1048576, assets / 1048576), ""
    printf row, "greedy games per second per core", (games != "" ? sprintf("%.1f", games) : "not measured"), ">= 50"
    printf row, "  on the rules engine", (rules_games != "" ? sprintf("%.1f", rules_games) : "not measured"), ""
    printf row, "rules engine over scenes, greedy level 50", (engine_ratio != "" ? sprintf("%.1fx", engine_ratio) : "not measured"), ">= 10x"
    printf row, "rules engine over scenes, full-check mix", (mix_ratio != "" ? sprintf("%.1fx", mix_ratio) : "not measured"), ">= 10x"
}'
if [ -s "$work/memory.out" ]; then
    echo
    echo "Memory along a player's walk against the bare window, paired (goal: peak <= 2x):"
    cat "$work/memory.out"
fi
# The browser page's figures, from the web bench above.
if grep -q '^web ' "$work/web.out" 2>/dev/null; then
    echo
    grep '^web ' "$work/web.out"
fi
exit 0
