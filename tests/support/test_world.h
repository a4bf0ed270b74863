#pragma once
// The world a game test runs in: the real scenes on the headless backend, a temporary data
// folder, an assets overlay in front of the shipped assets (so a tiny level or shape pool can
// show the case), a fixed seed and a set clock. Frames are 1/60 s, so every run is the same.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/play_steps.h"
#include "platform/ads_sdk.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/wall_clock.h"
#include "platform/web_view.h"

namespace tf {
class GameplayControl;
class GameSession;
}  // namespace tf

namespace tf::testing {

// The shipped assets folder of the source tree.
std::filesystem::path ShippedAssets();
// A new empty folder under the system's temporary folder, removed with the world.
std::filesystem::path MakeTempFolder(const std::string& tag);

struct WorldOptions {
    std::string now = "2026-01-01T12:00:00";
    uint32_t seed = 1;
    // Start on the loading scene as the game does; false leaves the engine empty.
    bool startGame = true;
    // Keep the progress in prefs.db in the data folder (else in memory).
    bool sqliteStore = true;
    // Puts a store of the test's between the game and that one (a WatchedStore).
    std::function<std::unique_ptr<KeyValueStore>(std::unique_ptr<KeyValueStore>)> wrapStore =
        nullptr;
    // Builds the ad network SDK the engine is given; the offline one when empty.
    std::function<std::unique_ptr<AdsSdk>()> makeAds = nullptr;
    // Builds the HTTP client the engine polls; none when empty.
    std::function<std::unique_ptr<HttpClient>()> makeHttp = nullptr;
    // Gives the engine the scripted web view (over the HTTP client above); else pages open in
    // the system browser.
    bool scriptedWebView = false;
    // Builds another web view backend (a real browser's) instead.
    std::function<std::unique_ptr<WebViewHost>()> makeWebViews = nullptr;
    // Builds the renderer from the world's resources (e.g. an offscreen SDL one, which measures
    // text with the shipped fonts); none: the headless one that draws nothing and measures by a
    // fixed advance per character.
    std::function<std::unique_ptr<Renderer>(const TextResources&)> makeRenderer = nullptr;
    // The locale environment the game starts under ({"LANG", "ru_RU.UTF-8"}); none of the
    // machine's own reaches the game, so by default it starts in its default language.
    std::map<std::string, std::string> environment = {};
};

class TestWorld {
  public:
    // Runs one automation-driver line on this world; a refused line fails the test, with the
    // driver's message.
    bool RunScriptLine(const std::string& line);
    explicit TestWorld(WorldOptions options = {});
    // A second run over the same data folder, as a restart of the game would be.
    TestWorld(const std::filesystem::path& dataFolder, WorldOptions options);
    ~TestWorld();

    Engine& engine();
    LoggingAudioDevice& audio() { return *audio_; }
    ScriptedClock& clock() { return *clock_; }
    CaptureSink& log() { return *log_; }
    const std::filesystem::path& dataFolder() const { return data_; }
    const std::filesystem::path& overlay() const { return overlay_; }

    // Writes assets/P (relative to the overlay), e.g. Overlay("LevelMap/Level_1.json", "{…}").
    void Overlay(const std::string& relative, const std::string& text);

    void Step(double seconds);
    void Frames(int n);
    // Frames as the window runs them: after each, a rest for as long as the game needs no
    // frame (at most a second), which the next frame counts whole; until `done` holds or
    // `seconds` of real time have passed. Returns the frames run.
    int Rest(double seconds, const std::function<bool()>& done = nullptr);
    // Runs frames until the scene is active (at most `limit` seconds); false if it never is.
    bool StepUntilScene(const std::string& scene, double limit = 5);
    // The player's steps (taps, level starts, drags), run through this world's frames.
    PlaySteps Steps();
    // A finger press and release on the centre of the active object NAME.
    void Tap(const std::string& name);
    GameObject* Find(const std::string& name) { return engine().FindObject(name); }

    // The play scene's controller, or null outside a game.
    GameplayControl* Game();
    // What a tap on an unlocked level's button does, from the home scene once start-up is
    // over: level n becomes current and saved, and the play scene loads. Waits for the board
    // and, when closeGoal is set, taps the goal popup away. False if no board came up.
    bool StartLevel(int n, bool closeGoal = true);
    // Presses tray shape k, waits for the pick-up, moves so the dragged copy's centre is on
    // board cell [x, y] and releases, as the automation driver's drag_shape does.
    void DragShape(int k, int x, int y);

    static constexpr double kFrame = 1.0 / 60.0;

  private:
    void Init(WorldOptions options);
    std::filesystem::path data_, overlay_;
    bool ownsData_ = true;
    std::shared_ptr<CaptureSink> log_;
    LoggingAudioDevice* audio_ = nullptr;
    ScriptedClock* clock_ = nullptr;
    std::unique_ptr<GameSession> session_;
};

}  // namespace tf::testing
