// What the network costs a frame: Engine::Tick on the headless home scene with no request out,
// against the same frame with ten requests in flight to a loopback server through the curl
// client. Two loads: ten requests the server holds open (the poll over waiting transfers), and
// ten that the server answers after 10 ms with a typical reply, each sent again from its
// notice (completions, reply copies and new sends every few frames). The goal is under 0.5 ms
// more than the idle frame.
//
// Only Tick is timed; between frames the benchmark sleeps 1 ms so the server and the kernel
// move as they would while a real frame waits for its turn.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/game_manager.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/headless/memory_store.h"
#include "platform/headless/null_renderer.h"
#include "platform/http.h"
#include "platform/key_value_store.h"
#include "platform/resources.h"
#include "platform/wall_clock.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"

namespace tf {
namespace {

using namespace std::chrono_literals;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kInFlight = 10;

// The game server's stand-in: "/held" answers only when let go, "/reply" after 10 ms.
class LoopbackServer {
  public:
    LoopbackServer() {
        const std::string reply =
            R"({"code":0,"time":1767268800,"message":"","data":{"order_no":"2026-1-1-1767268800-123456-u1","url":")" +
            std::string(900, 'p') + R"("}})";
        // Replies go out at once (no wait on the client's delayed acknowledgement), on
        // connections kept for the whole run.
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(100000);
        server_.Get("/reply", [reply](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(10ms);
            res.set_content(reply, "application/json");
        });
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 60s, [this] { return release_; });
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop asked for before the server listens would be lost and the join below
        // would wait for ever, so the server is listening before anyone can stop it.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }
    std::string Url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

// The headless engine on the home scene, with the curl client as the app makes it.
class HomeWorld {
  public:
    HomeWorld() {
        EngineServices services;
        services.clock =
            std::make_unique<ScriptedClock>(ParseLocalDateTime("2026-01-01T12:00:00").value_or(0));
        services.store = std::make_unique<MemoryKeyValueStore>();
        services.resources = std::make_unique<TextResources>(std::vector<std::filesystem::path>{
            std::filesystem::path(TENFOLD_SOURCE_DIR) / "assets"});
        services.audio = std::make_unique<LoggingAudioDevice>();
        services.renderer = std::make_unique<NullRenderer>();
        services.app = std::make_unique<DesktopAppServices>(true);
        services.http = MakeCurlHttpClient();
        session_ = std::make_unique<GameSession>(std::move(services), Vec2{540, 960});
        engine().random().InitState(1);
        RegisterGameScenes(engine());
        engine().LoadScene(kLoadingScene);
        for (int i = 0; i < 600 && engine().activeSceneName() != "scn_home"; ++i)
            engine().Tick(kFrame);
        for (int i = 0; i < 120; ++i) engine().Tick(kFrame);  // the fade settles
    }
    ~HomeWorld() { session_.reset(); }
    Engine& engine() { return session_->engine(); }
    HttpClient& http() { return *engine().http(); }

  private:
    std::unique_ptr<GameSession> session_;
};

// Times Tick alone, with the 1 ms pause between frames left out.
void TimedFrames(benchmark::State& state, Engine& engine) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Tick(kFrame);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::this_thread::sleep_for(1ms);
    }
}

HttpCall Call(const std::string& url) {
    HttpCall call;
    call.url = url;
    return call;
}

void BM_FrameIdle(benchmark::State& state) {
    HomeWorld world;
    TimedFrames(state, world.engine());
}
BENCHMARK(BM_FrameIdle)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_FrameTenHeld(benchmark::State& state) {
    LoopbackServer server;
    HomeWorld world;
    int ended = 0;
    for (int i = 0; i < kInFlight; ++i)
        world.http().Send(Call(server.Url("/held")), [&](const HttpResult&) { ++ended; });
    for (int i = 0; i < 30; ++i) world.engine().Tick(kFrame);  // connected and sent
    TimedFrames(state, world.engine());
    state.counters["inFlight"] = static_cast<double>(world.http().InFlight());
    state.counters["ended"] = ended;
    server.Release();
}
BENCHMARK(BM_FrameTenHeld)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_FrameTenCycling(benchmark::State& state) {
    LoopbackServer server;
    HomeWorld world;
    const std::string url = server.Url("/reply");
    long replies = 0;
    std::function<void(const HttpResult&)> again = [&](const HttpResult& r) {
        if (r.state == HttpState::Finished && r.status == 200) ++replies;
        world.http().Send(Call(url), again);
    };
    for (int i = 0; i < kInFlight; ++i) world.http().Send(Call(url), again);
    // Warm up: every connection made once, so the timing sees the steady state.
    for (int i = 0; i < 2000 && replies < 3 * kInFlight; ++i) {
        world.engine().Tick(kFrame);
        std::this_thread::sleep_for(1ms);
    }
    const long before = replies;
    TimedFrames(state, world.engine());
    state.counters["repliesPerFrame"] =
        static_cast<double>(replies - before) / static_cast<double>(state.iterations());
    state.counters["inFlight"] = static_cast<double>(world.http().InFlight());
}
BENCHMARK(BM_FrameTenCycling)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace tf

BENCHMARK_MAIN();
