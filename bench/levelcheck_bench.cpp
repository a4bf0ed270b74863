// Whole games per second on one core: the level checker's greedy bot plays a mid-game level
// on the real rules in fast-forward, one game per iteration, each with its own seed. The
// figure is the checker's speed per worker; the frame-by-frame run beside it shows what the
// fast-forward buys.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "levelcheck/level_game.h"

namespace {

constexpr int kMidGameLevel = 50;

void PlayGames(benchmark::State& state, bool fastForward) {
    tf::levelcheck::CheckWorld world({std::filesystem::path(TENFOLD_SOURCE_DIR) / "assets"},
                                     fastForward);
    int run = 0, wins = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto r = world.Play(kMidGameLevel, tf::levelcheck::BotKind::Greedy,
                                  tf::levelcheck::GameSeed(kMidGameLevel, run), run);
        ++run;
        wins += r.won ? 1 : 0;
        frames += r.frames;
    }
    state.counters["games_per_s"] = benchmark::Counter(double(run), benchmark::Counter::kIsRate);
    state.counters["frames_per_game"] = run ? double(frames) / run : 0;
    state.counters["win_rate"] = run ? double(wins) / run : 0;
}

void BM_GreedyGameFastForward(benchmark::State& state) {
    PlayGames(state, true);
}
void BM_GreedyGameFrameByFrame(benchmark::State& state) {
    PlayGames(state, false);
}

}  // namespace

BENCHMARK(BM_GreedyGameFastForward)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GreedyGameFrameByFrame)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_MAIN();
