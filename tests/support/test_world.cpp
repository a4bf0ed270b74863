/*
 * Builds a complete game session on headless backends and drives it one frame at a time for tests.
 * Init fills an EngineServices, hands it to a GameSession and keeps raw pointers to the clock and
 * audio device inside it, so both are valid only while the session lives. Every method that passes
 * time goes through the engine's Tick, directly or through the callback given to PlaySteps, so the
 * game advances only when a test asks it to.
 */
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>

#include "app/script_driver.h"
#include "board/gameplay_control.h"
#include "platform/app_services.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/headless/memory_store.h"
#include "platform/headless/null_renderer.h"
#include "platform/headless/scripted_web_view.h"
#include "platform/http.h"
#include "platform/key_value_store.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"

namespace fs = std::filesystem;

namespace tf::testing {

fs::path ShippedAssets() {
    return fs::path(TENFOLD_SOURCE_DIR) / "assets";
}

fs::path MakeTempFolder(const std::string& tag) {
    // Seeded once per process from the random device, so test processes running side by side get
    // different folder names.
    static std::mt19937_64 names(std::random_device{}());
    fs::path folder =
        fs::temp_directory_path() / ("tenfold-" + tag + "-" + std::to_string(names()));
    fs::create_directories(folder);
    return folder;
}

TestWorld::TestWorld(WorldOptions options) : data_(MakeTempFolder("data")) {
    Init(options);
}

// The folder belongs to the caller and stays after this world ends, so a later world can read the
// progress saved here.
TestWorld::TestWorld(const fs::path& dataFolder, WorldOptions options)
    : data_(dataFolder), ownsData_(false) {
    Init(options);
}

void TestWorld::Init(WorldOptions options) {
    overlay_ = MakeTempFolder("assets");
    log_ = std::make_shared<CaptureSink>();
    Log::AddSink(log_);

    EngineServices services;
    // A `now` that can't be parsed starts the clock at 0 instead of failing.
    auto clock = std::make_unique<ScriptedClock>(ParseLocalDateTime(options.now).value_or(0));
    clock_ = clock.get();
    services.clock = std::move(clock);
    if (options.sqliteStore) services.store = OpenSqliteStore(data_ / "prefs.db");
    // Covers both sqliteStore being off and a database that didn't open, so wrapStore is handed a
    // real store either way.
    if (!services.store) services.store = std::make_unique<MemoryKeyValueStore>();
    if (options.wrapStore) services.store = options.wrapStore(std::move(services.store));
    // Must exist before the renderer is made, since makeRenderer takes a reference to it.
    services.resources =
        std::make_unique<TextResources>(std::vector<fs::path>{overlay_, ShippedAssets()});
    auto audio = std::make_unique<LoggingAudioDevice>();
    audio_ = audio.get();
    services.audio = std::move(audio);
    if (options.makeRenderer) services.renderer = options.makeRenderer(*services.resources);
    if (!services.renderer) services.renderer = std::make_unique<NullRenderer>();
    auto app = std::make_unique<DesktopAppServices>(true);
    app->environment = [environment = options.environment](const std::string& name) {
        auto it = environment.find(name);
        return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    services.app = std::move(app);
    if (options.makeAds) services.ads = options.makeAds();
    if (options.makeHttp) services.http = options.makeHttp();
    // makeWebViews wins over scriptedWebView. The scripted host borrows the HTTP client, so that
    // has to be set first; the pointer is null without makeHttp.
    if (options.makeWebViews)
        services.web = options.makeWebViews();
    else if (options.scriptedWebView)
        services.web = std::make_unique<ScriptedWebViewHost>(services.http.get());

    // Every world is a new run of the game, as a new process would be.
    session_ = std::make_unique<GameSession>(std::move(services), Vec2{540, 960});
    // Seeded before the first scene loads, so draws made during loading repeat too.
    engine().random().InitState(options.seed);
    RegisterGameScenes(engine());
    if (options.startGame) engine().LoadScene(kLoadingScene);
}

Engine& TestWorld::engine() {
    return session_->engine();
}

TestWorld::~TestWorld() {
    // The session goes first: it holds the store open in the data folder, and lines logged during
    // its shutdown still reach the sink.
    session_.reset();
    Log::RemoveSink(log_);
    std::error_code ec;
    fs::remove_all(overlay_, ec);
    if (ownsData_) fs::remove_all(data_, ec);
}

void TestWorld::Overlay(const std::string& relative, const std::string& text) {
    const fs::path file = overlay_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void TestWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) engine().Tick(kFrame);
}

void TestWorld::Step(double seconds) {
    // Rounds up to whole frames: 0.51 s is 30.6, so 31 run. The 1e-9 stops floating-point error
    // just above a whole number from adding a frame.
    Frames(static_cast<int>(std::ceil(seconds * 60 - 1e-9)));
}

// `done` is checked before each frame, so 0 is returned if it already holds. The last tick can be
// up to a second long and may run past `seconds`.
int TestWorld::Rest(double seconds, const std::function<bool()>& done) {
    int frames = 0;
    for (const double start = engine().time().unscaledTime;
         engine().time().unscaledTime - start < seconds && !(done && done());) {
        engine().Tick(std::clamp(engine().SecondsToNextFrame(), kFrame, 1.0));
        ++frames;
    }
    return frames;
}

bool TestWorld::StepUntilScene(const std::string& scene, double limit) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
        if (engine().activeSceneName() == scene) return true;
        engine().Tick(kFrame);
    }
    // Catches a scene that became active in the last tick.
    return engine().activeSceneName() == scene;
}

PlaySteps TestWorld::Steps() {
    // The callback captures this world, so the returned steps must not outlive it.
    return PlaySteps(engine(), [this] {
        engine().Tick(kFrame);
        return true;
    });
}

void TestWorld::Tap(const std::string& name) {
    PlaySteps steps = Steps();
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(steps.Tap(name)) << steps.error();
}

GameplayControl* TestWorld::Game() {
    return GameplayControl::instance.get();
}

bool TestWorld::StartLevel(int n, bool closeGoal) {
    PlaySteps steps = Steps();
    if (steps.StartLevel(n, closeGoal)) return true;
    // Prints the reason without failing the test, leaving the caller to check the result.
    std::cerr << "StartLevel(" << n << "): " << steps.error() << "\n";
    return false;
}

void TestWorld::DragShape(int k, int x, int y) {
    PlaySteps steps = Steps();
    ASSERT_TRUE(steps.DragShape(k, x, y)) << steps.error();
}

bool TestWorld::RunScriptLine(const std::string& line) {
    ScriptDriver driver(engine(), &clock());
    std::string error;
    const bool ok = driver.Execute(line, error);
    EXPECT_TRUE(ok) << line << ": " << error;
    return ok;
}

}  // namespace tf::testing
