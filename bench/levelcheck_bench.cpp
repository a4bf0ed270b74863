// Whole games per second on one core, for the level checker's two engines side by side: the
// board's rules alone and the real scenes in fast-forward (and, beside them, frame by frame,
// which shows what the fast-forward buys). One game per iteration, each with its own seed.
// Two sets of games: the greedy bot on a mid-game level, and the mix a full check plays (every
// level in turn, both bots).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "levelcheck/level_game.h"
#include "levelcheck/rules_game.h"

namespace {

using tf::levelcheck::BotKind;

constexpr int kMidGameLevel = 50;
constexpr int kLevels = 99;

std::filesystem::path Assets() {
    return std::filesystem::path(TENFOLD_SOURCE_DIR) / "assets";
}

// Game `run` of a set: the mid-game level with the greedy bot, or the full check's mix.
struct GameOf {
    int level;
    BotKind bot;
};
GameOf Pick(bool mix, int run) {
    if (!mix) return {kMidGameLevel, BotKind::Greedy};
    return {1 + run / 2 % kLevels, run % 2 == 0 ? BotKind::Greedy : BotKind::Random};
}

template <typename World>
void PlayGames(benchmark::State& state, World& world, bool mix) {
    int run = 0, wins = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const GameOf g = Pick(mix, run);
        const auto r = world.Play(g.level, g.bot, tf::levelcheck::GameSeed(g.level, run), run);
        ++run;
        wins += r.won ? 1 : 0;
        frames += r.frames;
    }
    state.counters["games_per_s"] = benchmark::Counter(double(run), benchmark::Counter::kIsRate);
    state.counters["frames_per_game"] = run ? double(frames) / run : 0;
    state.counters["win_rate"] = run ? double(wins) / run : 0;
}

void Rules(benchmark::State& state, bool mix) {
    tf::levelcheck::RulesWorld world({Assets()});
    PlayGames(state, world, mix);
}

void Scenes(benchmark::State& state, bool mix, bool fastForward) {
    tf::levelcheck::CheckWorld world({Assets()}, fastForward);
    PlayGames(state, world, mix);
}

void BM_GreedyGameRules(benchmark::State& state) {
    Rules(state, false);
}
void BM_GreedyGameFastForward(benchmark::State& state) {
    Scenes(state, false, true);
}
void BM_GreedyGameFrameByFrame(benchmark::State& state) {
    Scenes(state, false, false);
}
void BM_CheckMixRules(benchmark::State& state) {
    Rules(state, true);
}
void BM_CheckMixScenes(benchmark::State& state) {
    Scenes(state, true, true);
}

}  // namespace

BENCHMARK(BM_GreedyGameRules)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GreedyGameFastForward)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GreedyGameFrameByFrame)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CheckMixRules)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CheckMixScenes)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_MAIN();
