// The board's heaviest moments, on the real play scene with nothing drawn: the fit test of a
// full tray on a crowded board (it runs after every placement), a placement that completes a
// row and a column at once, and a full board of square bombs set off and stepped frame by
// frame to its end. Each should stay within 1 ms of work per frame, so on a phone the board
// never costs the player a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_steps.h"
#include "board/block.h"
#include "board/gameplay_control.h"
#include "board/grid.h"
#include "data/game_manager.h"
#include "data/level_records.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/components.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/headless/memory_store.h"
#include "platform/headless/null_renderer.h"
#include "platform/key_value_store.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace tf {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Not one of the tutorial levels, so no hand or speech bubble joins the board.
constexpr int kLevel = 3;
constexpr int kBoardSide = 10;
// A score goal no benchmark reaches: the win sequence never starts under the timing.
constexpr int kUnreachableScore = 1'000'000'000;

// Shapes as the pool resource writes them: groups are columns, characters rows, frame cell
// [2, 2] is the anchor.
constexpr const char* kSquare3x3 = "00000,01110,01110,01110,00000_9_3";
constexpr const char* kBarAcross5 = "00100,00100,00100,00100,00100_5_5";
constexpr const char* kCorner5 = "00000,01110,01000,01000,00000_5_3";
constexpr const char* kPlus = "00000,00100,01110,00100,00000_5_3";

using CellTest = std::function<bool(int x, int y)>;

// A level of the crafted boards: the cells the test marks are pre-set blocks, in the seven
// colours in turn; a score goal out of reach and moves to spare.
Json MakeLevel(const CellTest& filled) {
    Json elements = Json::array();
    for (int x = 0; x < kBoardSide; ++x)
        for (int y = 0; y < kBoardSide; ++y)
            if (filled(x, y))
                elements.push_back(
                    Json{{"type", ET_FILL}, {"x", x}, {"y", y}, {"color", 1 + (x + y) % 7}});
    return Json{
        {"elements", elements},
        {"targets",
         Json::array({Json{{"type", TGT_SCORE}, {"amount", kUnreachableScore}, {"color", 0}}})},
        {"moves", 99},
        {"level", kLevel}};
}

// The play scene on the headless engine, as the game starts it: the loading scene, the home
// scene, then the level, with its goal popup tapped away. The crafted level sits in an assets
// folder of its own in front of the shipped assets; progress is kept in memory.
class PlayWorld {
  public:
    explicit PlayWorld(const Json& level) {
        std::string pattern = (fs::temp_directory_path() / "tenfold-board-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        overlay_ = pattern;
        fs::create_directories(overlay_ / "LevelMap");
        std::ofstream(overlay_ / "LevelMap" / ("Level_" + std::to_string(kLevel) + ".json"))
            << level.dump();

        EngineServices services;
        services.clock =
            std::make_unique<ScriptedClock>(ParseLocalDateTime("2026-01-01T12:00:00").value_or(0));
        services.store = std::make_unique<MemoryKeyValueStore>();
        services.resources = std::make_unique<TextResources>(
            std::vector<fs::path>{overlay_, fs::path(TENFOLD_SOURCE_DIR) / "assets"});
        services.audio = std::make_unique<LoggingAudioDevice>();
        services.renderer = std::make_unique<NullRenderer>();
        services.app = std::make_unique<DesktopAppServices>(true);

        session_ = std::make_unique<GameSession>(std::move(services), Vec2{540, 960});
        engine().random().InitState(1);
        RegisterGameScenes(engine());
        engine().LoadScene(kLoadingScene);
        started_ = StartLevel();
    }

    ~PlayWorld() {
        session_.reset();
        std::error_code ec;
        if (!overlay_.empty()) fs::remove_all(overlay_, ec);
    }

    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    bool started() const { return started_; }
    Engine& engine() { return session_->engine(); }
    GameplayControl* game() { return GameplayControl::instance.get(); }
    Grid* Cell(int x, int y) { return game()->GridAt(x, y); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().Tick(kFrame);
    }

    // The id of a shape of the pool, by its pool string; -1 when the pool lacks it.
    static int ShapeId(const char* text) {
        const std::optional<BlockModule> wanted = ParseBlockString(text, nullptr);
        if (!wanted) return -1;
        const auto& pool = GameManager::listBlockData;
        for (size_t id = 0; id < pool.size(); ++id)
            if (pool[id].blockGrid == wanted->blockGrid) return static_cast<int>(id);
        return -1;
    }

    // Whether a cell is in the middle of being cleared.
    bool AnyClearRunning() { return !rules::Settled(game()->boardState()); }

    // Puts the board back to the pattern: blocks where it says, empty cells elsewhere, no
    // bombs, no clear under way and no coin in the air. What was destroyed goes in the frame
    // that follows.
    void LayBoard(const CellTest& filled) {
        // The clears under way play out first: the board's steps are its own to finish.
        while (AnyClearRunning()) Frames(1);
        for (Grid* g : game()->listAllGrids) {
            g->CreateBomb(NOONE);
            if (filled(g->X, g->Y))
                g->SetGrid(ET_FILL, 1 + (g->X + g->Y) % 7, 0, false, false, 0, 0);
            else
                g->ClearGrid();
        }
        engine().ForEachObject([&](GameObject& o) {
            if (o.name() == "coin" && !o.destroying()) engine().Destroy(&o);
        });
        Frames(1);
    }

  private:
    // What a tap on an unlocked level's button does, then a tap on the goal popup, the
    // tray's pop-in and the camera settle.
    bool StartLevel() {
        PlaySteps steps(engine(), [this] {
            engine().Tick(kFrame);
            return true;
        });
        if (!steps.StartLevel(kLevel) || !steps.Frames(60)) return false;
        return game()->listAllGrids.size() == kBoardSide * kBoardSide;
    }

    fs::path overlay_;
    std::unique_ptr<GameSession> session_;
    bool started_ = false;
};

// ---- the fit test of the tray ----

// Columns 0–6 full (70 blocks), columns 7–9 free: the 3×3 and the corner fit only once the
// scan reaches column 8, the five-long bar across fits nowhere, so every anchor is tried.
bool Crowded(int x, int) {
    return x < 7;
}

void BM_TrayFitOnCrowdedBoard(benchmark::State& state) {
    PlayWorld world(MakeLevel(Crowded));
    if (!world.started()) return state.SkipWithError("the play scene did not start");
    const int ids[3] = {PlayWorld::ShapeId(kSquare3x3), PlayWorld::ShapeId(kBarAcross5),
                        PlayWorld::ShapeId(kCorner5)};
    GameplayControl* game = world.game();
    for (int k = 0; k < 3; ++k) {
        if (ids[k] < 0) return state.SkipWithError("the shipped shape pool lacks a big shape");
        game->listStartBlock[k]->InitBlock(ids[k]);
        game->listStartBlock[k]->gameObject()->SetActive(true);
    }
    for (auto _ : state) game->CheckHaveStartBlockMatch();
    state.counters["fits"] = static_cast<double>(game->listStartBlock[0]->listGridsCanMatch.size() +
                                                 game->listStartBlock[1]->listGridsCanMatch.size() +
                                                 game->listStartBlock[2]->listGridsCanMatch.size());
    if (game->isFailed) state.SkipWithError("the fit test found no fit and the game was lost");
}
BENCHMARK(BM_TrayFitOnCrowdedBoard)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- a placement that completes a row and a column ----

// Row 5 and column 5 full but for the plus's five cells around [5, 5], and a sprinkle of
// blocks elsewhere that completes no line (every other row and column keeps a gap).
bool CrossReady(int x, int y) {
    const bool plus = (y == 5 && x >= 4 && x <= 6) || (x == 5 && y >= 4 && y <= 6);
    if (plus) return false;
    if (x == 5 || y == 5) return true;
    return (x + 2 * y) % 3 == 0;
}

void BM_PlacementCompletesRowAndColumn(benchmark::State& state) {
    PlayWorld world(MakeLevel(CrossReady));
    if (!world.started()) return state.SkipWithError("the play scene did not start");
    const int plus = PlayWorld::ShapeId(kPlus);
    if (plus < 0) return state.SkipWithError("the shipped shape pool lacks the plus");
    // Both outlive the frame each board reset runs.
    const Ref<GameplayControl> game = world.game();
    game->moveBlock->InitBlock(plus);
    game->moveBlock->setBlockColor(3);
    const Ref<Grid> anchor = world.Cell(5, 5);
    int64_t cleared = 0;
    for (auto _ : state) {
        if (!game || !anchor) {
            state.SkipWithError("the play scene ended under the benchmark");
            break;
        }
        const rules::Placement result = game->PlaceShape(plus, *anchor);
        state.PauseTiming();
        if (!result.placed || result.lineCount == 0) {
            state.SkipWithError("the plus did not complete its row and column");
            break;
        }
        cleared += static_cast<int64_t>(game->boardState().pending.size());
        world.LayBoard(CrossReady);
        state.ResumeTiming();
    }
    state.counters["cells_cleared"] =
        benchmark::Counter(static_cast<double>(cleared), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlacementCompletesRowAndColumn)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- a full board of square bombs ----

// Every cell a block; square bombs on every cell whose coordinates are both multiples of the
// spacing (2: 25 bombs, each within reach of the next; 1: all 100). One bomb at a corner is
// cleared and the frames run until no cell is still clearing: the whole chain is timed, and
// its frames are counted so the work per frame can be read off.
void BM_SquareBombChainOnFullBoard(benchmark::State& state) {
    const int spacing = static_cast<int>(state.range(0));
    auto full = [](int, int) { return true; };
    PlayWorld world(MakeLevel(full));
    if (!world.started()) return state.SkipWithError("the play scene did not start");
    Engine& engine = world.engine();
    int64_t frames = 0;
    // Each chain's slowest frame; their median is the typical worst frame, kept apart from
    // the odd frame the system takes away.
    std::vector<double> worstFrames;
    for (auto _ : state) {
        state.PauseTiming();
        world.LayBoard(full);
        for (Grid* g : world.game()->listAllGrids)
            if (g->X % spacing == 0 && g->Y % spacing == 0) g->CreateBomb(SQUAREBOMB);
        state.ResumeTiming();

        world.Cell(0, 0)->Clear(0.2f);
        int chainFrames = 0;
        double worstFrame = 0;
        while (world.AnyClearRunning() && chainFrames < 600) {
            const auto start = std::chrono::steady_clock::now();
            engine.Tick(kFrame);
            const std::chrono::duration<double, std::micro> spent =
                std::chrono::steady_clock::now() - start;
            worstFrame = std::max(worstFrame, spent.count());
            ++chainFrames;
        }

        state.PauseTiming();
        frames += chainFrames;
        worstFrames.push_back(worstFrame);
        bool boardCleared = true;
        for (Grid* g : world.game()->listAllGrids)
            boardCleared = boardCleared && !g->haveBlockCell();
        if (!boardCleared) {
            state.SkipWithError("the chain stopped before the board was clear");
            break;
        }
        // The explosions fade for two seconds after the last clear; they go before the next run.
        world.Frames(150);
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (!worstFrames.empty()) {
        std::sort(worstFrames.begin(), worstFrames.end());
        state.counters["worst_frame_us"] = worstFrames[worstFrames.size() / 2];
        state.counters["max_frame_us"] = worstFrames.back();
    }
}
BENCHMARK(BM_SquareBombChainOnFullBoard)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tf

BENCHMARK_MAIN();
