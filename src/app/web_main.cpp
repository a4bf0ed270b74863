// The browser page's program: the same game on the browser's backends. The progress lives in
// the page's IndexedDB, requests go through the browser, the picture and sound through SDL on
// the page's canvas, and the page's animation frames drive Engine::Tick. A page address
// parameter `script=PATH` plays a driver script served beside the page; each `dump NAME` prints
// one console line "TENFOLD_DUMP NAME {json}", each `shot NAME` one line "TENFOLD_SHOT NAME
// <the PNG in Base64>" (and, for a person at the page, a download), and each scene change
// "TENFOLD_SCENE NAME". The same dump and shot can be asked for while the game plays on its own
// (Module.tenfoldDump(NAME), Module.tenfoldShot(NAME)), so a test can play with real touches.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/script_driver.h"
#include "app/state_dump.h"
#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "payments/order_desk.h"
#include "platform/components.h"
#include "platform/crypto.h"
#include "platform/deferred_audio.h"
#include "platform/draw.h"
#include "platform/headless/memory_store.h"
#include "platform/http.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sprites.h"
#include "platform/wall_clock.h"
#include "platform/web/browser_app_services.h"
#include "platform/web/browser_frame_loop.h"
#include "platform/web/browser_web_view.h"
#include "platform/web/fetch_http_client.h"
#include "platform/web/idbfs_store.h"
#include "platform/web_origin.h"
#include "scenes/audio_clips.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"

namespace tf {
namespace {

// Where the page's files are: the assets and settings packed with the page, the progress in
// the folder kept in IndexedDB.
constexpr char kAssets[] = "/assets";
constexpr char kSettings[] = "/config/settings.json";
constexpr char kDataFolder[] = "/data";
// The longest a script's net_idle waits for the requests, as the headless driver does.
constexpr double kNetIdleSeconds = 30;
// The longest the run's opening waits for the loading screen's pictures, in seconds.
constexpr double kMostHeldForTheScreen = 1.0;

EM_JS(char*, tenfold_page_parameter, (const char* name), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value == null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// The canvas's size on the page, as the page's style sets it (the whole window in portrait, a
// portrait strip in the middle of a wide window).
EM_JS(void, tenfold_canvas_size, (int* width, int* height), {
    const canvas = Module.canvas;
    const box = canvas.getBoundingClientRect();
    HEAP32[width >> 2] = Math.max(1, Math.round(box.width));
    HEAP32[height >> 2] = Math.max(1, Math.round(box.height));
});

EM_JS(char*, tenfold_page_origin, (), {
    const text = location.origin;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// ms since the page's navigation began, the clock the bench reads both pages' first frames on.
EM_JS(double, tenfold_page_millis, (), { return performance.now(); });

// A screenshot offered to a person at the page as a download named NAME. A browser under
// automation (navigator.webdriver) gets none: its test reads the console line instead. The
// bytes are copied out of the game's memory, which a Blob cannot hold while it is shared with
// the workers.
// clang-format off
EM_JS(void, tenfold_offer_download, (const char* name, const unsigned char* bytes, int size), {
    if (navigator.webdriver) return;
    const blob = new Blob([HEAPU8.slice(bytes, bytes + size)], { type: 'image/png' });
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
});

// The page's own way to the dump and the screenshot while the game runs on real time and real
// input: Module.tenfoldDump(NAME) and Module.tenfoldShot(NAME) print the same lines a script's
// `dump NAME` and `shot NAME` print.
EM_JS(void, tenfold_expose_page_driver, (), {
    const call = function(fn, name) {
        const text = String(name || 'page');
        const size = lengthBytesUTF8(text) + 1;
        const at = _malloc(size);
        stringToUTF8(text, at, size);
        const ok = fn(at);
        _free(at);
        return ok != 0;
    };
    Module['tenfoldDump'] = function(name) { return call(_tenfold_page_dump, name); };
    Module['tenfoldShot'] = function(name) { return call(_tenfold_page_shot, name); };
});
// clang-format on

bool IsLoopback(const std::optional<WebOrigin>& origin) {
    return origin && (origin->host == "localhost" || origin->host == "[::1]" ||
                      origin->host.starts_with("127."));
}

// The local services serve the page and the game's services on one loopback origin, on
// whatever port they were started: a settings file that names a loopback service address means
// the page's own origin (a browser would refuse the other port's answers to the page).
void ServicesOnPageOrigin(Settings& settings) {
    char* text = tenfold_page_origin();
    const std::string page = text;
    std::free(text);
    const std::string configured = settings.Get("payCenterUrl");
    if (!IsLoopback(ParseWebOrigin(configured)) || !IsLoopback(ParseWebOrigin(page))) return;
    // The address's path (below the origin) stays.
    const size_t hostAt = configured.find("://");
    const size_t pathAt = configured.find('/', hostAt == std::string::npos ? 0 : hostAt + 3);
    const std::string moved =
        page + (pathAt == std::string::npos ? std::string() : configured.substr(pathAt));
    if (moved == configured) return;
    settings.Set("payCenterUrl", moved);
    Log::Info("The game's services are the page's own origin: " + moved);
}

std::string PageParameter(const char* name) {
    char* value = tenfold_page_parameter(name);
    if (!value) return {};
    std::string out = value;
    std::free(value);
    return out;
}

// A driver script served beside the page, played a line per animation frame; the frames it asks
// for run at once, at 1/60 s each, as headless.
struct PageScript {
    std::string path;
    bool loaded = false, failed = false, done = false;
    std::vector<std::string> lines;
    size_t next = 0;
    bool waitingForNet = false;
    double netDeadline = 0;
    // Frames of a `frames` or `wait` line still to run, one per animation frame, so that the
    // page draws them and the sprites made on workers in real time arrive as they would.
    long framesLeft = 0;
};

struct Game {
    // The assets, read by the renderer from its start and handed to the engine with it.
    std::unique_ptr<TextResources> resources;
    std::unique_ptr<SdlWindow> window;
    // Made with the window and handed to the engine with the loading screen.
    std::unique_ptr<SdlRenderer> firstRenderer;
    // Its pictures, made with it so that the loading screen's are asked for at once.
    std::unique_ptr<Sprites> sprites;
    SdlRenderer* renderer = nullptr;  // the session's, once it runs
    // The run: the engine and every game-wide static's owner.
    std::unique_ptr<GameSession> session;
    Engine* engine = nullptr;
    // The engine's store and sound device, opened behind the loading screen.
    StoreOpenedLater* store = nullptr;
    DeferredAudioDevice::HandOver handOverSound;
    // The store is open and the run's objects are made: the scripts, the dump and the
    // shot wait for it.
    bool runOpen = false;
    // The loading screen's first frame with a picture has been drawn.
    bool contentShown = false;
    double screenShownAt = 0;  // emscripten_get_now() when the loading screen was built
    ScriptedClock* scriptedClock = nullptr;
    std::unique_ptr<ScriptDriver> driver;
    PageScript script;
};

Game* game = nullptr;

void PrintDump(const std::string& name) {
    // The console is the page's standard output.
    std::cout << "TENFOLD_DUMP " << name << " " << MakeStateDump(*game->engine).dump() << std::endl;
}

// The download's name: the last part of the script's FILE, a PNG's.
std::string DownloadName(const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty()) name = "tenfold";
    if (!name.ends_with(".png")) name += ".png";
    return name;
}

// The frame on the canvas as a PNG, encoded by the renderer's image library: one console line
// "TENFOLD_SHOT NAME <Base64>", and a download for a person at the page.
bool PrintShot(const std::string& name, std::string& error) {
    Engine& engine = *game->engine;
    Picture picture;
    std::string png;
    if (!engine.renderer().Capture(engine.lastDrawList(), picture) ||
        !engine.renderer().EncodePng(picture, png)) {
        error = "cannot take a screenshot of the page";
        return false;
    }
    std::cout << "TENFOLD_SHOT " << name << " " << crypto::Base64Encode(crypto::ToBytes(png))
              << std::endl;
    tenfold_offer_download(DownloadName(name).c_str(),
                           reinterpret_cast<const unsigned char*>(png.data()),
                           static_cast<int>(png.size()));
    return true;
}

// The start-up bench's two marks, each one console line with performance.now() when the frame
// is on the canvas: "TENFOLD_FIRST_FRAME N" after the page's first frame (the loading screen's
// curtain, a plain clear of its colour, see ShowFirstFrame), compared with a bare page's first
// frame, and "TENFOLD_FIRST_CONTENT N" after the first frame that draws a picture (the loading
// screen's backdrop, through the curtain as it fades).
void ReportFirstContent() {
    if (game->contentShown || !game->renderer || game->renderer->PicturesDrawn() == 0) return;
    game->contentShown = true;
    std::printf("TENFOLD_FIRST_CONTENT %.1f\n", tenfold_page_millis());
    std::fflush(stdout);
}

void EndScript(const std::string& error) {
    game->script.done = true;
    if (error.empty()) {
        std::cout << "TENFOLD_SCRIPT_END ok" << std::endl;
    } else {
        Log::Error("script " + game->script.path + ": " + error);
        std::cout << "TENFOLD_SCRIPT_END " << error << std::endl;
    }
}

// One turn of the script; false once it is over (the page then runs on real time).
bool DriveScript() {
    PageScript& s = game->script;
    if (s.path.empty() || s.done) return false;
    // No real-time frames before the script starts, and it starts on the opened run.
    if (!s.loaded || !game->runOpen) return !s.failed;
    Engine& engine = *game->engine;
    if (s.framesLeft > 0) {
        --s.framesLeft;
        game->driver->Step(1);
        return true;
    }
    if (s.waitingForNet) {
        HttpClient* http = engine.http();
        if (!http || http->InFlight() == 0) {
            s.waitingForNet = false;
        } else if (emscripten_get_now() / 1000.0 > s.netDeadline) {
            EndScript("line " + std::to_string(s.next) + ": net_idle: requests still in flight");
            return false;
        } else {
            game->driver->Step(1);
            return true;
        }
    }
    while (s.next < s.lines.size()) {
        std::string line = s.lines[s.next++];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        std::istringstream words(line);
        std::string command, name;
        words >> command >> name;
        if (command == "quit") break;
        if (command == "dump") {
            PrintDump(name);
            return true;
        }
        if (std::string extra; command == "shot" && !name.empty() && !(words >> extra)) {
            std::string error;
            if (!PrintShot(name, error)) {
                EndScript("line " + std::to_string(s.next) + ": " + error);
                return false;
            }
            return true;
        }
        if (command == "frames" || command == "wait") {
            // Read as the driver reads them; anything else goes to it for its message.
            std::string extra;
            const bool alone = !(words >> extra);
            if (command == "frames") {
                if (const auto n = ParseNumber(name, 0, 1000000); n && alone) {
                    s.framesLeft = *n;
                    return true;
                }
            } else if (const auto seconds = ParseNumber(name, 0.0, 86400.0); seconds && alone) {
                s.framesLeft = static_cast<long>(std::ceil(*seconds * 60 - 1e-9));
                return true;
            }
        }
        if (command == "net_idle") {
            // The browser answers between frames: the wait is spread over the page's turns.
            s.waitingForNet = true;
            s.netDeadline = emscripten_get_now() / 1000.0 + kNetIdleSeconds;
            return true;
        }
        std::string error;
        if (!game->driver->Execute(line, error)) {
            EndScript("line " + std::to_string(s.next) + ": " + error);
            return false;
        }
        return true;
    }
    EndScript("");
    return false;
}

void OnScript(void*, void* data, int size) {
    std::istringstream text(std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
    for (std::string line; std::getline(text, line);) game->script.lines.push_back(line);
    game->script.loaded = true;
}

void OnScriptMissing(void*) {
    game->script.failed = true;
    Log::Error("The script " + game->script.path + " could not be fetched");
    std::cout << "TENFOLD_SCRIPT_END cannot fetch " << game->script.path << std::endl;
}

std::unique_ptr<KeyValueStore> OpenStore() {
    if (PersistentFolderState() != FolderState::Ready)
        Log::Error(
            "<color=red>The browser's storage cannot be used: progress is kept only "
            "until the page closes</color>");
    if (auto store = OpenSqliteStore(std::string(kDataFolder) + "/prefs.db"))
        return MakeSyncedStore(std::move(store));
    Log::Error("<color=red>Progress will not be kept: no store in the browser</color>");
    return std::make_unique<MemoryKeyValueStore>();
}

// The page's start, in the order the player sees it. Each step ends the browser's turn, so
// what it drew is on the screen before the next, heavier step runs: the page's first frame
// waits for no more than the bare window, and the loading screen for no more than the engine
// and its own pictures. The store, the run's objects and the sound come behind the loading
// screen, while its bar fills.
void OpenWindow();
void ShowFirstFrame();
void ShowLoadingScreen(void*);
void OpenTheRun();

// The window and its renderer, first of all; the first frame follows on the page's next
// animation frame.
void OpenWindow() {
    int width = 540, height = 960;
    tenfold_canvas_size(&width, &height);
    std::string whyNot;
    // Every device pixel: sharp on a phone's dense screen.
    game->window = SdlWindow::Create(width, height, whyNot, /*everyDevicePixel=*/true);
    if (!game->window) {
        Log::Error("tenfold: " + whyNot);
        return;
    }
    // The renderer reads no font until a label is drawn.
    game->firstRenderer = SdlRenderer::CreateForWindow(game->window->handle(), *game->resources);
    if (!game->firstRenderer) {
        Log::Error("tenfold: cannot draw on this page");
        return;
    }
    game->window->SetRenderer(game->firstRenderer.get());
    // The loading screen's pictures are asked for now, so the workers make them while the first
    // frame shows and the loading screen is built.
    game->sprites = std::make_unique<Sprites>(game->resources.get());
    game->firstRenderer->Prepare(
        OpeningPictures(*game->sprites, *game->resources, game->firstRenderer->OutputSize()));
    emscripten_request_animation_frame(
        [](double, void*) -> EM_BOOL {
            ShowFirstFrame();
            return EM_FALSE;
        },
        nullptr);
}

// The first frame: the whole canvas in the camera's colour, as the loading screen's curtain
// covers it; the loading screen is built once the browser has shown it.
void ShowFirstFrame() {
    DrawList curtain;
    curtain.clearColor = Camera().backgroundColor;
    game->firstRenderer->Render(curtain);
    std::printf("TENFOLD_FIRST_FRAME %.1f\n", tenfold_page_millis());
    std::fflush(stdout);
    emscripten_async_call(&ShowLoadingScreen, nullptr, 0);
}

// The settings, the engine over a store opened later and a sound device that comes later, the
// loading screen alone in it, and the page's frames.
void ShowLoadingScreen(void*) {
    Settings settings;
    std::string problem;
    if (!settings.Load(kSettings, problem, GameSettingKinds())) {
        Log::Error("tenfold: " + problem);
        return;
    }
    ServicesOnPageOrigin(settings);
    EngineServices services;
    game->script.path = PageParameter("script");
    if (!game->script.path.empty()) {
        // A script's clock moves with its frames only, as headless.
        auto clock = std::make_unique<ScriptedClock>(SystemClock().LocalUnixMillis());
        game->scriptedClock = clock.get();
        services.clock = std::move(clock);
    } else {
        services.clock = std::make_unique<SystemClock>();
    }
    auto store = std::make_unique<StoreOpenedLater>();
    game->store = store.get();
    services.store = std::move(store);
    services.resources = std::move(game->resources);
    services.sprites = std::move(game->sprites);
    auto app = std::make_unique<BrowserAppServices>();
    app->systemPreferredLanguages = &SdlWindow::PreferredLanguages;
    std::string languages;
    for (const std::string& code : app->PreferredLanguages())
        languages += (languages.empty() ? "" : ", ") + code;
    Log::Info("The browser's languages: " + (languages.empty() ? "none" : languages));
    services.app = std::move(app);
    HttpClientOptions http;
    http.allowCleartext = settings.GetBool("allowCleartext", false);
    // An order is written before its launch: a request waits until what the game committed
    // before it is in IndexedDB, so a tab killed while the launch is out still finds its order.
    services.http = MakeFetchHttpClient(http, {.mark = &CommitsMade, .kept = &CommitsKeptUpTo});
    // Payment pages of the game's origin in a frame over the canvas, others in a window of
    // their own that comes back to the return page beside this one.
    auto web = std::make_unique<BrowserWebViewHost>(
        [](const std::string& key) { return GameManager::UiText(key); });
    // A window of an earlier visit came back: its order is asked after now, not at the next
    // start.
    web->onStrayReturn = [] {
        if (OrderDesk* desk = OrderDesk::Instance.get()) desk->RescueAll();
    };
    services.web = std::move(web);
    game->renderer = game->firstRenderer.get();
    services.renderer = std::move(game->firstRenderer);
    // The page's sound (its audio context and mixer) opens with the store, behind the loading
    // screen; the clips and the theme asked for meanwhile wait for it.
    auto sound = std::make_unique<DeferredAudioDevice>();
    game->handOverSound = sound->handOver();
    services.audio = std::move(sound);

    const Vec2 size = game->renderer->OutputSize();
    game->session = std::make_unique<GameSession>(std::move(services),
                                                  size.x > 0 ? size : game->window->size());
    game->engine = &game->session->engine();
    Engine& engine = *game->engine;
    if (const std::string seed = PageParameter("seed"); !seed.empty())
        engine.random().InitState(static_cast<uint32_t>(std::strtoul(seed.c_str(), nullptr, 10)));
    engine.settings() = std::move(settings);
    RegisterGameScenes(engine);
    // The page's loading scene starts as its screen alone; OpenTheRun adds the rest.
    engine.RegisterScene(kLoadingScene, BuildLoadingScreen);
    engine.sceneLoaded.Subscribe(
        [](const std::string& scene) { std::cout << "TENFOLD_SCENE " << scene << std::endl; });
    engine.LoadScene(kLoadingScene);
    game->screenShownAt = emscripten_get_now();

    if (!game->script.path.empty()) {
        game->driver = std::make_unique<ScriptDriver>(engine, game->scriptedClock);
        emscripten_async_wget_data(game->script.path.c_str(), nullptr, &OnScript, &OnScriptMissing);
    }
    tenfold_expose_page_driver();
    RunBrowserFrames(
        engine,
        {
            .pumpEvents = [] { game->window->PumpEvents(game->engine->input(), game->engine); },
            .drive =
                [] {
                    OpenTheRun();
                    return DriveScript();
                },
            .afterTurn =
                [] {
                    ReportFirstContent();
                    SyncCommittedFolder();
                },
        });
}

// Once the browser has read the saved progress back into its folder: the store opened, the
// sound device opened and handed over, and the run's objects (the persistent ones, the loader)
// made behind the loading screen. The loader reads the progress only after its bar's second.
void OpenTheRun() {
    if (game->runOpen || PersistentFolderState() == FolderState::Reading) return;
    // The loading screen's pictures are made on the workers while the curtain lifts; the run's
    // heavy opening waits until they are on the screen, or until a machine that cannot make
    // them has had its while. A script's frames start only on the opened run.
    if (!game->contentShown && game->script.path.empty() &&
        emscripten_get_now() - game->screenShownAt < kMostHeldForTheScreen * 1000)
        return;
    game->runOpen = true;
    game->store->Open(OpenStore());
    game->handOverSound(SdlAudioDevice::Create());
    Engine& engine = *game->engine;
    engine.Instantiate(
        [](Engine& e, GameObject*) -> GameObject* {
            BuildLoadingRun(e);
            return nullptr;
        },
        nullptr);
    // The page's workers come up beside the first frames (the page does not wait for them):
    // the clip table waits for the clips across frames rather than holding a frame for a
    // thread that has not started yet.
    if (AudioManager* audio = AudioManager::instance.get())
        audio->clipTableReady = &AudioClipsReady;
}

}  // namespace
}  // namespace tf

extern "C" {

// Module.tenfoldDump and Module.tenfoldShot; 0 before the game runs or when the shot fails.
EMSCRIPTEN_KEEPALIVE int tenfold_page_dump(const char* name) {
    if (!tf::game || !tf::game->runOpen) return 0;
    tf::PrintDump(name);
    return 1;
}

EMSCRIPTEN_KEEPALIVE int tenfold_page_shot(const char* name) {
    if (!tf::game || !tf::game->runOpen) return 0;
    std::string error;
    if (tf::PrintShot(name, error)) return 1;
    tf::Log::Warning(error);
    return 0;
}

}  // extern "C"

int main() {
    using namespace tf;
    Log::AddSink(MakeConsoleSink(LogLevel::Info));
    game = new Game();
    game->resources = std::make_unique<TextResources>(std::vector<std::filesystem::path>{kAssets});
    OpenWindow();
    // Beside the steps of the start, on their way to the loading screen: the browser reads the
    // saved progress back, and a worker makes the sounds.
    MountPersistentFolder(kDataFolder);
    PrepareAudioClips();
    return 0;
}
