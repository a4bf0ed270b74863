// The loads the loading screen runs before the home scene: the saved progress, the shape pool
// and the texts, each alone and the three together, on the real SQLite store in a temporary
// folder and the shipped assets. Together they should stay well under 10 ms so the loading
// bar, not the loads, sets how long the player waits.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/game_manager.h"
#include "data/save_records.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/wall_clock.h"

namespace fs = std::filesystem;

namespace tf {
namespace {

// 2024-03-16 10:00 local time: a fixed "now" for the first-run record's heart timer.
constexpr int64_t kNowMillis = 1'710'583'200'000;

// A player some weeks in: 36 levels won with one to three stars, coins and a best score, a
// board half full from an endless game left off, one tray shape already placed.
DataSaveModule ReturningPlayerRecord() {
    DataSaveModule r;
    r.language = "en";
    r.currentScore = 2310;
    r.bestScore = 18450;
    r.coin = 1240;
    r.heart = 3;
    r.stagesList.assign(kStageRecordCount, StageModule{});
    for (int level = 1; level <= 36; ++level) {
        StageModule& s = r.stagesList[static_cast<size_t>(level)];
        s.level = level;
        s.score = 900 + 137 * level;
        s.bestScore = s.score + 60 * (level % 5);
        s.stars = 1 + level % 3;
    }
    for (int i = 0; i < 100; ++i) {
        const bool filled = (i * 7) % 10 < 4;
        r.board.push_back(filled ? 1 : 0);
        r.boardColor.push_back(filled ? 1 + i % 7 : 0);
    }
    r.startIds = {4, 17, 9};
    r.startBlockColor = {2, 5, 1};
    r.startBlockVisible = {1, 0, 1};
    r.isSoundOn = true;
    r.isMusicOn = false;
    r.comboMatchCount = 2;
    r.isRate = true;
    r.lastLevel = 36;
    r.levelMax = 37;
    r.nextHeartTime = LocalMillisToTicks(kNowMillis + 25 * 60 * 1000);
    return r;
}

// A data folder of its own (removed at the end) with the store open in it, the shipped
// assets and a fixed clock, attached to the game store as the app does at start-up.
class Fixture {
  public:
    Fixture()
        : resources_(std::vector<fs::path>{fs::path(TENFOLD_SOURCE_DIR) / "assets"}),
          clock_(kNowMillis) {
        std::string pattern = (fs::temp_directory_path() / "tenfold-load-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~Fixture() {
        GameManager::Reset();
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Opens prefs.db in the data folder and attaches it; false when it cannot be opened.
    bool Open() {
        if (dir_.empty()) return false;
        store_.reset();
        store_ = OpenSqliteStore(dir_ / "prefs.db");
        GameManager::Reset();
        GameManager::Attach(store_.get(), &resources_, &clock_);
        return store_ != nullptr;
    }
    // Leaves the store as a first run finds it: no saved progress.
    void ForgetProgress() {
        store_->DeleteKey(GameManager::kSaveKey);
        store_->Flush();
    }
    // Leaves the store as the returning player's phone has it.
    void StoreProgress() {
        store_->SetString(GameManager::kSaveKey, ToOrderedJson(ReturningPlayerRecord()).dump());
        store_->Flush();
    }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
    TextResources resources_;
    ScriptedClock clock_;
    std::unique_ptr<KeyValueStore> store_;
};

Fixture* fixture = nullptr;

// Whether the loads found what the shipped assets hold; a run on a broken tree says so
// instead of timing error paths.
bool LoadsLookRight(benchmark::State& state) {
    if (GameManager::dataSave.stagesList.size() != kStageRecordCount) {
        state.SkipWithError("the saved progress did not load");
        return false;
    }
    return true;
}

void BM_LoadDataSaved_FirstRun(benchmark::State& state) {
    if (!fixture->Open()) return state.SkipWithError("no store");
    for (auto _ : state) {
        state.PauseTiming();
        fixture->ForgetProgress();
        state.ResumeTiming();
        // Builds the new record and writes it to disk at once.
        GameManager::LoadDataSaved();
    }
    if (LoadsLookRight(state) && GameManager::dataSave.levelMax != 1)
        state.SkipWithError("expected a first-run record");
}

void BM_LoadDataSaved_Progress(benchmark::State& state) {
    if (!fixture->Open()) return state.SkipWithError("no store");
    fixture->StoreProgress();
    for (auto _ : state) GameManager::LoadDataSaved();
    if (LoadsLookRight(state) && GameManager::dataSave.levelMax != 37)
        state.SkipWithError("expected the returning player's record");
}

void BM_LoadData(benchmark::State& state) {
    if (!fixture->Open()) return state.SkipWithError("no store");
    for (auto _ : state) GameManager::LoadData();
    if (GameManager::listBlockData.empty()) state.SkipWithError("the shape pool did not load");
    state.counters["shapes"] = static_cast<double>(GameManager::listBlockData.size());
}

void BM_LoadTexts(benchmark::State& state) {
    if (!fixture->Open()) return state.SkipWithError("no store");
    for (auto _ : state) GameManager::LoadTexts();
    GameManager::dataSave.language = "en";
    if (GameManager::Texts().tapContinue.empty()) state.SkipWithError("the texts did not load");
}

// What the loading screen does once its bar is full, for a first run and for a returning
// player.
void BM_StartupLoads_FirstRun(benchmark::State& state) {
    if (!fixture->Open()) return state.SkipWithError("no store");
    for (auto _ : state) {
        state.PauseTiming();
        fixture->ForgetProgress();
        state.ResumeTiming();
        GameManager::LoadDataSaved();
        GameManager::LoadData();
        GameManager::LoadTexts();
    }
    LoadsLookRight(state);
}

void BM_StartupLoads_Progress(benchmark::State& state) {
    if (!fixture->Open()) return state.SkipWithError("no store");
    fixture->StoreProgress();
    for (auto _ : state) {
        GameManager::LoadDataSaved();
        GameManager::LoadData();
        GameManager::LoadTexts();
    }
    LoadsLookRight(state);
}

// Before the loads, at start-up, the store reads every stored value from prefs.db; shown
// apart since the loads above read the copy it keeps in memory.
void BM_OpenStore_Progress(benchmark::State& state) {
    if (!fixture->Open()) return state.SkipWithError("no store");
    fixture->StoreProgress();
    for (auto _ : state) benchmark::DoNotOptimize(fixture->Open());
}

BENCHMARK(BM_LoadDataSaved_FirstRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDataSaved_Progress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupLoads_FirstRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupLoads_Progress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenStore_Progress)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tf

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tf::Log::AddSink(tf::MakeTerminalSink(tf::LogLevel::Warning));
    tf::Fixture fixture;
    if (fixture.dir().empty()) {
        std::fprintf(stderr, "load_bench: cannot make a temporary data folder\n");
        return 1;
    }
    tf::fixture = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    tf::fixture = nullptr;
    benchmark::Shutdown();
    tf::Log::ClearSinks();
    return 0;
}
