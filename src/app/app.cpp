#include "app/app.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/backend_modules.h"
#include "app/options.h"
#include "app/script_driver.h"
#include "platform/app_services.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/headless/memory_store.h"
#include "platform/headless/null_renderer.h"
#include "platform/headless/scripted_web_view.h"
#include "platform/http.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/process_time.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sprites.h"
#if TENFOLD_WEBKIT
#include "platform/webkit/webkit_module.h"
#endif
#include "scenes/audio_clips.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"

namespace fs = std::filesystem;

namespace tf {
namespace {

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// A file shipped with the program: beside it, one folder up (the build folder), or in the source
// tree it was built from (so `make run` works straight from the build folder); empty when none
// of them has it.
fs::path FindShipped(const fs::path& relative) {
    const fs::path exe = ExecutableDir();
    for (const fs::path& root : {exe, exe.parent_path(), fs::path(TENFOLD_SOURCE_DIR)}) {
        std::error_code ec;
        if (fs::is_regular_file(root / relative, ec)) return root / relative;
    }
    return {};
}

// The assets folder: the option, else the shipped one.
fs::path FindAssets(const Options& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    const fs::path texts = FindShipped("assets/texts.json");
    return texts.empty() ? fs::path(TENFOLD_SOURCE_DIR) / "assets" : texts.parent_path();
}

// Where the progress lives: the option, else the user's data folder.
fs::path FindDataDir(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "tenfold";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/tenfold";
    return fs::current_path() / "tenfold-data";
}

}  // namespace

std::string FindSettingsFile(const Options& o) {
    // Found apart from the assets: `--assets DIR` swaps the game's content, not the operator's
    // settings (the feedback mail's address among them).
    return o.configFile.empty() ? FindShipped("config/settings.json").string() : o.configFile;
}

const SettingKinds& GameSettingKinds() {
    using enum SettingKind;
    static const SettingKinds kinds = {
        {"supportEmail", Text},           {"adBannerId", Text},
        {"adInterstitialId", Text},       {"adRewardedVideoId", Text},
        {"payCenterUrl", Text},           {"authKey", Text},
        {"isOpenMessageEncrypt", Switch}, {"messageEncryptKey", Text},
        {"payCenterAppKey", Text},        {"payCenterAppSecret", Text},
        {"buildCode", TextOrWhole},       {"isPayCenter", Switch},
        {"allowCleartext", Switch},       {"paymentPageDeveloperBar", Switch},
    };
    return kinds;
}

namespace {

struct Setup {
    EngineServices services;
    ScriptedClock* scriptedClock = nullptr;
    Settings settings;
    std::string settingsProblem;  // why the settings file could not be read; empty when it was
    std::unique_ptr<BackendModules> modules;  // the window's, loaded after its first frame
};

// The progress store in the data folder, or one in memory (with the error logged) when there
// is none.
std::unique_ptr<KeyValueStore> OpenStore(const fs::path& dataDir) {
    if (auto store = OpenSqliteStore(dataDir / "prefs.db")) return store;
    Log::Error("<color=red>Progress will not be kept: no store in " + dataDir.string() +
               "</color>");
    return std::make_unique<MemoryKeyValueStore>();
}

Setup MakeServices(const Options& o, bool windowed) {
    Setup setup;
    if (o.nowLocalMillis) {
        auto clock = std::make_unique<ScriptedClock>(*o.nowLocalMillis);
        setup.scriptedClock = clock.get();
        setup.services.clock = std::move(clock);
    } else if (!windowed) {
        // Headless runs never read the system clock once started: the frames move it.
        auto clock = std::make_unique<ScriptedClock>(SystemClock().LocalUnixMillis());
        setup.scriptedClock = clock.get();
        setup.services.clock = std::move(clock);
    } else {
        setup.services.clock = std::make_unique<SystemClock>();
    }
    const fs::path dataDir = FindDataDir(o);
    // In the window the file is opened and checked beside the renderer's set-up, off the way
    // to the first frame; a headless run opens it in turn, so its log reads the same each run.
    if (windowed)
        setup.services.store =
            std::make_unique<StoreOpenedAhead>([dataDir] { return OpenStore(dataDir); });
    else
        setup.services.store = OpenStore(dataDir);
    setup.services.resources =
        std::make_unique<TextResources>(std::vector<fs::path>{FindAssets(o)});
    setup.services.sprites = std::make_unique<Sprites>(setup.services.resources.get());
    setup.services.app = std::make_unique<DesktopAppServices>(!windowed);
    // Read before the engine exists: the HTTP client is made with the operator's switch.
    const std::string settingsFile = FindSettingsFile(o);
    if (!settingsFile.empty())
        setup.settings.Load(settingsFile, setup.settingsProblem, GameSettingKinds());
    HttpClientOptions http;
    http.allowCleartext = setup.settings.GetBool("allowCleartext", false);
    if (windowed) {
        setup.modules = std::make_unique<BackendModules>(ExecutableDir(), http);
        setup.services.http = setup.modules->MakeHttpClient();
    } else {
        setup.services.http = HttpClientFromModuleNow(ExecutableDir(), http);
    }
    return setup;
}

// Hands the engine its settings and opens the loading scene; false (with one line on standard
// error) when the settings file could not be read, or holds a value of the wrong kind: the
// game would run without its service addresses, or with a switch silently at its default.
bool StartGame(Engine& engine, const Options& o, Setup& setup) {
    if (!setup.settingsProblem.empty()) {
        std::cerr << "tenfold: " << setup.settingsProblem << "\n";
        return false;
    }
    if (o.seed) engine.random().InitState(*o.seed);
    engine.settings() = std::move(setup.settings);
    RegisterGameScenes(engine);
    engine.LoadScene(kLoadingScene);
    return true;
}

int RunHeadless(const Options& o) {
    Setup setup = MakeServices(o, false);
    setup.services.audio = std::make_unique<LoggingAudioDevice>();
    // Headless payment pages are fetched and recorded; the driver moves them (web_go).
    setup.services.web = std::make_unique<ScriptedWebViewHost>(setup.services.http.get());
    auto renderer = SdlRenderer::CreateOffscreen(o.width, o.height, *setup.services.resources);
    if (renderer)
        setup.services.renderer = std::move(renderer);
    else
        setup.services.renderer = std::make_unique<NullRenderer>();

    std::ifstream file;
    std::istream* script = &std::cin;
    if (o.script != "-") {
        std::error_code ec;
        // A folder opens as a stream that reads nothing: the script would pass having run none.
        if (!fs::is_directory(o.script, ec)) file.open(o.script);
        if (!file.is_open()) {
            std::cerr << "tenfold: cannot read script " << o.script << "\n";
            return 2;
        }
        script = &file;
    }

    ScriptedClock* clock = setup.scriptedClock;
    GameSession session(std::move(setup.services),
                        {static_cast<float>(o.width), static_cast<float>(o.height)});
    Engine& engine = session.engine();
    if (!StartGame(engine, o, setup)) return 2;

    ScriptDriver driver(engine, clock);
    ScriptResult result = driver.Run(*script);
    if (!result.ok) {
        std::cerr << "tenfold: " << result.error << "\n";
        return 2;
    }
    return 0;
}

// The one line a windowed start without a window prints; the run then ends with status 2.
void NoWindow(const std::string& why) {
    std::cerr << "tenfold: " << why << "; set a display, or run with --headless\n";
}

int RunWindow(const Options& o) {
    // Told before anything starts, so the player reads the one line that matters.
    if (const std::string why = SdlWindow::NoDisplayReason(); !why.empty()) {
        NoWindow(why);
        return 2;
    }
    // The services first: the store then opens on a worker while SDL opens the window, and the
    // renderer's workers rasterise the first frame's pictures meanwhile.
    Setup setup = MakeServices(o, true);
    auto renderer = SdlRenderer::CreateAhead(*setup.services.resources);
    if (renderer)
        renderer->Prepare(
            OpeningPictures(*setup.services.sprites, *setup.services.resources,
                            {static_cast<float>(o.width), static_cast<float>(o.height)}));
    std::string whyNot;
    auto window = SdlWindow::Create(o.width, o.height, whyNot);
    if (!window) {
        NoWindow(whyNot);
        return 2;
    }
    // Held here, between the window and the engine: at the end the worker that loads them is
    // joined after the engine is gone and before the window closes SDL's video.
    std::unique_ptr<BackendModules> modules = std::move(setup.modules);
    if (!renderer || !renderer->AttachWindow(window->handle())) {
        std::cerr << "tenfold: cannot draw on this display\n";
        return 1;
    }
    SdlRenderer* rendererRaw = renderer.get();
    window->SetRenderer(rendererRaw);
    setup.services.renderer = std::move(renderer);
    setup.services.audio = modules->MakeAudioDevice();
    auto* app = static_cast<DesktopAppServices*>(setup.services.app.get());
    SdlWindow* windowRaw = window.get();
    app->systemOpenUrl = [windowRaw](const std::string& a) { return windowRaw->OpenUrl(a); };
    app->systemSetClipboard = [windowRaw](const std::string& t) { windowRaw->SetClipboard(t); };
    app->systemPreferredLanguages = &SdlWindow::PreferredLanguages;
#if TENFOLD_WEBKIT
    // Payment pages open in WebKitGTK over the window's page rectangle (GTK turns once a frame,
    // from the frame loop), from the module beside the program, loaded once the deposit panel
    // shows.
    const fs::path module = ExecutableDir() / kWebKitModuleFile;
    auto web = std::make_unique<WebKitModuleHost>(module.string(), [windowRaw, rendererRaw] {
        WebViewAnchor anchor;
        windowRaw->DesktopPosition(anchor.x, anchor.y);
        const Vec2 points = windowRaw->size(), pixels = rendererRaw->OutputSize();
        if (points.x > 0 && pixels.x > 0) anchor.scale = points.x / pixels.x;
        anchor.x11Window = windowRaw->X11Window();
        anchor.shown = !windowRaw->minimized();
        return anchor;
    });
    setup.services.web = std::move(web);
#endif

    const Vec2 size = rendererRaw->OutputSize();
    GameSession session(std::move(setup.services), size.x > 0 ? size : window->size());
    Engine& engine = session.engine();
    if (!StartGame(engine, o, setup)) return 2;
#if TENFOLD_WEBKIT
    window->SetFramePump([&engine] { static_cast<WebKitModuleHost*>(engine.webViews())->Pump(); });
#endif

    // The start-up measurement asks when the first frame is on screen, when the first that
    // shows a picture or a text is, and for a run of a set number of frames.
    const char* reportSwitch = std::getenv("TENFOLD_REPORT_FIRST_FRAME");
    const bool reportFirstFrame = reportSwitch && std::string(reportSwitch) == "1";
    bool contentShown = false;
    const char* exitSwitch = std::getenv("TENFOLD_EXIT_AFTER_FRAMES");
    const long framesToRun = exitSwitch ? std::atol(exitSwitch) : 0;
    window->RunFrames(engine, [&](long frames) {
        if (frames == 1 && reportFirstFrame)
            std::cout << "first-frame-ms " << std::lround(MillisSinceProcessStart()) << std::endl;
        if (!contentShown && reportFirstFrame && rendererRaw->PicturesDrawn() > 0) {
            contentShown = true;
            std::cout << "content-frame-ms " << std::lround(MillisSinceProcessStart()) << " frame "
                      << frames << std::endl;
        }
        // A frame is on screen: the sound and network libraries load behind the first (later
        // calls do nothing).
        modules->StartLoading();
        return framesToRun <= 0 || frames < framesToRun;
    });
    window->SetFramePump(nullptr);
    return 0;
}

}  // namespace

int RunTenfold(int argc, char** argv) {
#if TENFOLD_WEBKIT
    // Before the first thread (the clips are synthesised on one).
    KeepWebPagesOffTheGpu();
#endif
    PrepareAudioClips();
    std::string error;
    auto options = ParseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "tenfold: " << error << "\n" << UsageText();
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    Log::AddSink(MakeTerminalSink(options->headless ? LogLevel::Warning : LogLevel::Info));
    if (!options->logFile.empty()) {
        if (auto sink = MakeFileSink(options->logFile))
            Log::AddSink(sink);
        else
            std::cerr << "tenfold: cannot write the log to " << options->logFile << "\n";
    }
    const int code = options->headless ? RunHeadless(*options) : RunWindow(*options);
    Log::ClearSinks();
    return code;
}

}  // namespace tf
