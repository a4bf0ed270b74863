// What the payment panels cost a frame of the real game window:
//
//   O  the payment page's first opening, through the web view's module as the game loads it:
//      every frame from the deposit panel showing (the module starts loading then) through the
//      tap on PayPal two frames later to the page's first load finished, each held to a goal
//      (--goal, 50 ms by default; 100 ms for a run on one rasteriser thread);
//   P  a PayPal page open in the web view (WebKitGTK over the window, against the local
//      services): GTK's turn in each frame, while the page loads, while it sits, and while the
//      pay button's click takes it on to the end address;
//   K  the card panel opening from the deposit panel: each frame from the tap for one second,
//      the first time (its pictures and texts rasterised then) and a second time.
//
// The game runs as the window loop runs it (SDL window and renderer, GTK turned before the
// events), each frame one fixed 1/60 s step. A frame's time is Engine::Tick, drawing and present
// included; GTK's turn is timed apart.
//
//   web_frame [--shot FILE] [--memory FILE] [--goal MS]
//
// --shot writes a picture of the whole display while the page is open (what a player sees).
// --memory writes the resident memory at home before the first page, once the web view is ready
// (its module and libraries loaded, GTK started, its context and a page made: what the web view
// itself costs the process, the page running in WebKit's own processes) and once the paid page
// has closed, one "point<TAB>now-kb<TAB>peak-kb" line each.
// A measurement, not a gate: the exit status says only whether the scenarios could be run.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "data/game_manager.h"
#include "payments/more_coin_popup.h"
#include "payments/payment_web_canvas.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "platform/engine.h"
#include "platform/headless/memory_store.h"
#include "platform/http.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/process_memory.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sprites.h"
#include "platform/wall_clock.h"
#include "platform/webkit/webkit_module.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"
#include "support/services_process.h"

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace tf {
namespace {

constexpr double kFrame = 1.0 / 60.0;

double MillisSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

struct Sample {
    double pumpMs = 0;   // GTK's turn
    double tickMs = 0;   // the game's frame, drawing and present included
    double frameMs = 0;  // the whole frame: GTK's turn, the window's events and the game's
};

class Session {
  public:
    Session(SdlWindow& window, Engine& engine, WebKitModuleHost& web)
        : window_(window), engine_(engine), web_(web) {}
    std::vector<Sample>* recording = nullptr;

    bool Frame() {
        const auto start = SteadyClock::now();
        web_.Pump();
        const double pumpMs = MillisSince(start);
        if (!window_.PumpEvents(engine_.input(), &engine_)) return false;
        const auto tick = SteadyClock::now();
        engine_.Tick(kFrame);
        const double spent = MillisSince(start);
        if (recording) recording->push_back({pumpMs, MillisSince(tick), spent});
        if (spent < 1000 * kFrame) SDL_Delay(static_cast<Uint32>(1000 * kFrame - spent));
        return true;
    }
    bool Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!Frame()) return false;
        return true;
    }
    // Frames until DONE holds, at most SECONDS of them.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            if (!Frame()) return false;
        }
        return done();
    }
    bool Tap(const std::string& name) {
        GameObject* o = engine_.FindObject(name);
        auto* rect = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!rect) return Fail("no " + name + " to tap");
        // The finger lifts where it pressed, whatever the press did to the button.
        const Vec2 at = rect->screenRect.Center();
        engine_.input().PushPointerDown(at);
        if (!Frame()) return false;
        engine_.input().PushPointerUp(at);
        return Frame();
    }
    bool Fail(const std::string& why) {
        std::cerr << "web_frame: " << why << "\n";
        return false;
    }

  private:
    SdlWindow& window_;
    Engine& engine_;
    WebKitModuleHost& web_;
};

void Print(const char* name, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    const double p99 = v[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1];
    std::printf("%-44s %5zu frames  median %6.3f  p99 %6.3f  max %6.3f ms\n", name, n, median, p99,
                v.back());
}

std::vector<double> Pumps(const std::vector<Sample>& s) {
    std::vector<double> v;
    for (const Sample& x : s) v.push_back(x.pumpMs);
    return v;
}

std::vector<double> Ticks(const std::vector<Sample>& s) {
    std::vector<double> v;
    for (const Sample& x : s) v.push_back(x.tickMs);
    return v;
}

// The whole display as a PNG, through the GTK the web view's module started (the bench links
// none of it, as the game does not): its functions are found in the libraries already loaded.
void Shot(const std::string& file) {
    void* gdk = dlopen("libgdk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    void* pixbuf = dlopen("libgdk_pixbuf-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    auto find = [](void* lib, const char* name) { return lib ? dlsym(lib, name) : nullptr; };
    auto rootWindow = reinterpret_cast<void* (*)()>(find(gdk, "gdk_get_default_root_window"));
    auto width = reinterpret_cast<int (*)(void*)>(find(gdk, "gdk_window_get_width"));
    auto height = reinterpret_cast<int (*)(void*)>(find(gdk, "gdk_window_get_height"));
    auto grab = reinterpret_cast<void* (*)(void*, int, int, int, int)>(
        find(gdk, "gdk_pixbuf_get_from_window"));
    auto save = reinterpret_cast<int (*)(void*, const char*, const char*, void*, ...)>(
        find(pixbuf, "gdk_pixbuf_save"));
    auto unref = reinterpret_cast<void (*)(void*)>(find(gobject, "g_object_unref"));
    void* picture = nullptr;
    if (rootWindow && width && height && grab && save && unref) {
        void* root = rootWindow();
        picture = root ? grab(root, 0, 0, width(root), height(root)) : nullptr;
    }
    if (!picture || !save(picture, file.c_str(), "png", nullptr, nullptr))
        std::cerr << "web_frame: cannot write " << file << "\n";
    if (picture) unref(picture);
}

// O: the first opening's frames against the goal, the longest ones named by their frame from
// the deposit panel's showing, and when the web view was ready and the page shown.
bool PrintOpening(const std::vector<Sample>& frames, int readyAt, int shownAt, double goalMs) {
    std::vector<double> whole;
    for (const Sample& x : frames) whole.push_back(x.frameMs);
    Print("  O every frame, deposit panel to page loaded", whole);
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return frames[a].frameMs > frames[b].frameMs; });
    std::printf("  O longest frames:");
    for (size_t k = 0; k < std::min<size_t>(5, order.size()); ++k)
        std::printf("  #%zu %.1f ms", order[k], frames[order[k]].frameMs);
    std::printf("\n  O web view ready at frame #%d, page shown at frame #%d\n", readyAt, shownAt);
    const double longest = whole.empty() ? 0 : *std::max_element(whole.begin(), whole.end());
    const bool pass = !whole.empty() && longest <= goalMs;
    std::printf("%-44s %8.1f ms  goal <= %.0f ms  %s\n", "  O the payment page's first opening",
                longest, goalMs, pass ? "PASS" : "OVER");
    return pass;
}

bool CardPanelShown(Engine& engine) {
    GameObject* panel = engine.FindObject("CreditCardUI");
    return panel && panel->activeInHierarchy();
}

int Run(const std::string& shot, const std::string& memory, double goalMs) {
    testing::ServicesProcess services;
    if (!services.Start({})) {
        std::cerr << "web_frame: " << services.error() << "\n";
        return 1;
    }
    const fs::path data =
        fs::temp_directory_path() / ("tenfold-web-frame-" + std::to_string(getpid()));
    fs::create_directories(data);
    struct Cleanup {
        fs::path folder;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } cleanup{data};

    std::string whyNot;
    auto window = SdlWindow::Create(540, 960, whyNot);
    if (!window) {
        std::cerr << "web_frame: no window: " << whyNot << "\n";
        return 1;
    }
    EngineServices s;
    s.clock = std::make_unique<SystemClock>();
    s.store = OpenSqliteStore(data / "prefs.db");
    if (!s.store) s.store = std::make_unique<MemoryKeyValueStore>();
    s.resources = std::make_unique<TextResources>(
        std::vector<fs::path>{fs::path(TENFOLD_SOURCE_DIR) / "assets"});
    s.sprites = std::make_unique<Sprites>(s.resources.get());
    s.app = std::make_unique<DesktopAppServices>(false);
    auto renderer = SdlRenderer::CreateForWindow(window->handle(), *s.resources);
    if (!renderer) return 1;
    window->SetRenderer(renderer.get());
    const Vec2 size = renderer->OutputSize();
    s.renderer = std::move(renderer);
    s.audio = SdlAudioDevice::Create();
    s.http = MakeCurlHttpClient();
    SdlWindow* windowRaw = window.get();
    // The web view as the game has it: from its module, loaded once the deposit panel shows.
    auto web = std::make_unique<WebKitModuleHost>(TENFOLD_WEBKIT_MODULE, [windowRaw] {
        WebViewAnchor anchor;
        windowRaw->DesktopPosition(anchor.x, anchor.y);
        anchor.x11Window = windowRaw->X11Window();
        return anchor;
    });
    WebKitModuleHost& host = *web;
    s.web = std::move(web);

    GameSession run(std::move(s), size.x > 0 ? size : window->size());
    Engine& engine = run.engine();
    std::string problem;
    if (!engine.settings().Load(std::string(TENFOLD_SOURCE_DIR) + "/config/settings.json",
                                problem)) {
        std::cerr << "web_frame: " << problem << "\n";
        return 1;
    }
    engine.settings().Set("payCenterUrl", services.baseUrl());
    engine.settings().Set("isPayCenter", "true");
    RegisterGameScenes(engine);
    engine.LoadScene(kLoadingScene);

    Session session(*window, engine, host);
    std::vector<Sample> opening, loading, sitting, paying, card1, card2;
    auto page = [] { return PaymentWebCanvas::Instance.get(); };
    bool ok = session.Until([&] { return engine.activeSceneName() == "scn_home"; }, 10) &&
              session.Frames(30);
    std::string points;
    auto point = [&](const char* name) {
        const ResidentMemory m = ReadResidentMemory();
        points += std::string(name) + '\t' + std::to_string(m.nowKb) + '\t' +
                  std::to_string(m.peakKb) + '\n';
    };
    point("before the payment page");

    // O, then P: the deposit panel shows, the player taps PayPal two frames later (before the
    // web view is ready: the page waits for it), the page opens, loads, sits for two seconds,
    // and is paid.
    ok = ok && services.SetNext("v1/payments/paypal", {{"outcome", "webview"}});
    int readyAt = -1, shownAt = -1;
    auto watch = [&] {
        const int frame = static_cast<int>(opening.size());
        if (readyAt < 0 && host.Ready()) {
            readyAt = frame;
            point("web view ready");
        }
        if (shownAt < 0 && page() && page()->webView()) shownAt = frame;
    };
    session.recording = &opening;
    if (ok) MoreCoinPopup::instance->BuyProdcutId(1);
    ok = ok && session.Frames(2) && session.Tap("paypal");
    ok = ok && (session.Until(
                    [&] {
                        watch();
                        return shownAt >= 0;
                    },
                    10) ||
                session.Fail("no page opened in the web view"));
    int finished = 0;
    if (ok)
        page()->webView()->onPageFinished.Subscribe([&](int, const std::string&) { ++finished; });
    const size_t shownFrames = opening.size();
    ok = ok && (session.Until(
                    [&] {
                        watch();
                        return finished > 0;
                    },
                    20) ||
                session.Fail("the page never finished loading"));
    loading.assign(
        opening.begin() + static_cast<std::ptrdiff_t>(std::min(shownFrames, opening.size())),
        opening.end());
    session.recording = &sitting;
    ok = ok && session.Frames(120);
    if (ok && !shot.empty()) Shot(shot);
    session.recording = &paying;
    if (ok)
        page()->webView()->EvaluateJavaScript("document.getElementById('pay').click()", nullptr);
    ok = ok && (session.Until([&] { return page()->buyStatus == 3; }, 20) ||
                session.Fail("the order was never answered"));
    session.recording = nullptr;
    ok = ok && (session.Until([&] { return !page() || !page()->webView(); }, 10) ||
                session.Fail("the paid page did not close"));
    ok = ok && session.Frames(60);
    point("payment page closed");
    const int coins = GameManager::dataSave.coin;

    // K: the card panel, twice.
    for (std::vector<Sample>* card : {&card1, &card2}) {
        if (!ok) break;
        MoreCoinPopup::instance->BuyProdcutId(1);
        ok = session.Frames(30) && session.Tap("credit_card");
        session.recording = card;
        ok = ok && session.Frames(60);
        session.recording = nullptr;
        ok = ok && (CardPanelShown(engine) || session.Fail("the card panel did not open"));
        ok = ok && session.Tap("_OnClose_") && session.Tap("OnClose") && session.Frames(30);
    }
    if (!ok) return 2;
    if (!memory.empty() && !(std::ofstream(memory) << points)) {
        std::cerr << "web_frame: cannot write " << memory << "\n";
        return 2;
    }

    std::printf("The payment page's first opening, the web view loaded as the game loads it:\n");
    PrintOpening(opening, readyAt, shownAt, goalMs);
    std::printf("GTK's turn per frame with a page open (budget 1 ms):\n");
    Print("  P page loading", Pumps(loading));
    Print("  P page open, sitting", Pumps(sitting));
    Print("  P pay pressed, on to the end address", Pumps(paying));
    std::vector<double> all = Pumps(loading);
    for (const auto* part : {&sitting, &paying})
        for (const Sample& x : *part) all.push_back(x.pumpMs);
    Print("  P all frames with a page open", all);
    std::printf("The game's frame (Tick, drawing and present) while the page is open:\n");
    Print("  P page loading", Ticks(loading));
    Print("  P page open, sitting", Ticks(sitting));
    std::printf("Opening the card panel, one second from the tap (budget 16.7 ms a frame):\n");
    Print("  K first opening", Ticks(card1));
    Print("  K second opening", Ticks(card2));
    std::printf("coins after the purchase: %d\n", coins);
    return 0;
}

}  // namespace
}  // namespace tf

int main(int argc, char** argv) {
    std::string shot, memory;
    double goalMs = 50;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--shot" && i + 1 < argc) {
            shot = argv[++i];
        } else if (arg == "--memory" && i + 1 < argc) {
            memory = argv[++i];
        } else if (arg == "--goal" && i + 1 < argc) {
            goalMs = std::atof(argv[++i]);
        } else {
            std::cerr << "usage: web_frame [--shot FILE] [--memory FILE] [--goal MS]\n";
            return 2;
        }
    }
    // As the game does, before any thread starts.
    tf::KeepWebPagesOffTheGpu();
    tf::Log::AddSink(tf::MakeTerminalSink(tf::LogLevel::Warning));
    const int code = tf::Run(shot, memory, goalMs);
    tf::Log::ClearSinks();
    return code;
}
