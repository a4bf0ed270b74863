// Frame times of the real game window in the two moments a player would feel a stutter most:
//
//   A  the busiest second of play: one drop fills three rows and three columns of a nearly
//      full board and reaches the goal with moves to spare, so the win sequence plants a
//      square bomb per move left and sets them all off, with explosions, clear bursts, line
//      sweeps and coins flying at once;
//   B  entering the level map (99 buttons, their numbers and stars) and scrolling it with
//      the finger for two seconds;
//   C  on the map, opening the coin shop (seven packs) and then the deposit panel of a pack;
//   D  entering the play scene: the level's button, the fade, the board's first second with
//      the goal popup tapped away (from the map, and again from the board for the replay);
//   E  the window resized mid-game as a player drags its corner: a new size every other
//      frame through a dozen sizes and back to the first, then half a second at rest;
//   F  every other entry a player passes, each a row: the loading screen from the first frame
//      to the home scene's first second, the coin shop and a pack's deposit panel opened again
//      and the card panel's first opening, the win popup (first and replay), the way back to the
//      map from it, a lost level's drop to its popup and the way back to the map from that, and
//      (--resize-at) the window taken mid-game to another size at once and dragged through a dozen
//      about it.
//
// A scene entry's worst frame is what a player sees as the stall of a scene change: entries
// (and the resize) are held to a slowest frame of 50 ms as well as the median every row is
// held to.
//
// The game runs as its window loop runs it (SDL window, the SDL renderer, SDL sound when
// there is a device, the progress in SQLite in a data folder of its own, the log on the
// terminal) except that each frame is one fixed 1/60 s step, so every run plays the same.
// Input is fed to the engine the way the automation driver feeds it.
//
// A frame's time runs from the start of Engine::Tick to the end of the renderer's drawing,
// the present included. The program also puts itself in front of a few library calls and
// times them on their own: SDL_RenderPresent (the figures without it are reported too; the
// table's notes say what present holds on each renderer), the rasterising of sprites and
// text, the making of textures and the SQLite statements that write the progress. What is
// left is the game's own work: logic, layout and the draw list.
//
//   frame_time [--size WxH] [--resize-at WxH]... [--entry-goal MS] [--csv FILE] [--summary FILE]
//              [--pixels FILE]
//   frame_time [--size WxH] --memory FILE
//
// --csv writes every measured frame, --summary one line per table row (for bench/frame_time.sh),
// --pixels the pixels written per play frame, in screens (the renderer counts them as it draws).
// --entry-goal sets the slowest frame an entry may take (default 50 ms).
// --memory plays a player's walk instead, unpaced, and writes the resident memory at each of
// its points (home; the coin shop and the card panel opened and closed; a won level; twenty
// games), one "point<TAB>now-kb<TAB>peak-kb" line each (for bench/startup.sh).
//
// A measurement, not a gate: the exit status says only whether the scenarios could be run.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/backend_modules.h"
#include "app/play_steps.h"
#include "board/block.h"
#include "board/gameplay_control.h"
#include "board/grid.h"
#include "data/game_manager.h"
#include "data/level_records.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "platform/engine.h"
#include "platform/headless/memory_store.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/process_memory.h"
#include "platform/resources.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "scenes/audio_clips.h"
#include "scenes/game_scenes.h"
#include "scenes/game_session.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Where a frame's time goes, from the library calls the game makes: each is timed by a
// definition below that stands in front of the library's own for the whole program and calls
// it. Nested calls (a library calling its own entry points) count once.
struct Cost {
    double ms = 0;
    int calls = 0;
    int depth = 0;
};
struct FrameCosts {
    Cost present;  // SDL_RenderPresent
    Cost svg;      // sprites rasterised from their SVG files
    Cost text;     // SDL_ttf: fonts opened, texts measured and rasterised
    Cost upload;   // textures made from rasterised pictures, whole or a band of rows
    Cost store;    // SQLite statements: the progress written to disk
};
FrameCosts costs;

// Each sprite rasterisation: the file, the size asked for and how long it took.
struct Rasterisation {
    std::string file;
    int width = 0, height = 0;
    double ms = 0;
    std::string phase;
};
std::vector<Rasterisation> rasterisations;
std::string lastOpenedFile;
std::string currentPhase;
// The game's frames run here; sprites rasterised ahead on the renderer's worker are not part
// of any frame and are left out of the costs.
const std::thread::id mainThread = std::this_thread::get_id();
bool OnMainThread() {
    return std::this_thread::get_id() == mainThread;
}

class Timed {
  public:
    explicit Timed(Cost& cost)
        : cost_(cost), outer_(cost.depth++ == 0), start_(SteadyClock::now()) {}
    ~Timed() {
        --cost_.depth;
        if (!outer_) return;
        cost_.ms += std::chrono::duration<double, std::milli>(SteadyClock::now() - start_).count();
        ++cost_.calls;
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

  private:
    Cost& cost_;
    bool outer_;
    SteadyClock::time_point start_;
};

// The library's own definition of a function this program stands in front of.
template <class Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

double MillisSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

}  // namespace

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto next = Next<decltype(&SDL_RenderPresent)>("SDL_RenderPresent");
    Timed t(costs.present);
    if (next) next(renderer);
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    static const auto next =
        Next<decltype(&SDL_CreateTextureFromSurface)>("SDL_CreateTextureFromSurface");
    Timed t(costs.upload);
    return next ? next(renderer, surface) : nullptr;
}

// Large pictures go into their textures a band of rows at a time, over frames.
int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static const auto next = Next<decltype(&SDL_UpdateTexture)>("SDL_UpdateTexture");
    Timed t(costs.upload);
    return next ? next(texture, rect, pixels, pitch) : -1;
}

// The sprite loader opens the SVG file just before rasterising it: its name is kept for the
// list of rasterisations.
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    static const auto next = Next<decltype(&SDL_RWFromFile)>("SDL_RWFromFile");
    if (!OnMainThread()) return next ? next(file, mode) : nullptr;
    lastOpenedFile = file ? std::filesystem::path(file).filename().string() : "";
    return next ? next(file, mode) : nullptr;
}

SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
    static const auto next = Next<decltype(&IMG_LoadSizedSVG_RW)>("IMG_LoadSizedSVG_RW");
    if (!OnMainThread()) return next ? next(src, width, height) : nullptr;
    const double before = costs.svg.ms;
    SDL_Surface* surface = nullptr;
    {
        Timed t(costs.svg);
        surface = next ? next(src, width, height) : nullptr;
    }
    rasterisations.push_back({lastOpenedFile, surface ? surface->w : width,
                              surface ? surface->h : height, costs.svg.ms - before, currentPhase});
    return surface;
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize) {
    static const auto next = Next<decltype(&TTF_OpenFontRW)>("TTF_OpenFontRW");
    Timed t(costs.text);
    return next ? next(src, freesrc, ptsize) : nullptr;
}

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) {
    static const auto next = Next<decltype(&TTF_SizeUTF8)>("TTF_SizeUTF8");
    Timed t(costs.text);
    return next ? next(font, text, w, h) : -1;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
    static const auto next = Next<decltype(&TTF_RenderUTF8_Blended)>("TTF_RenderUTF8_Blended");
    Timed t(costs.text);
    return next ? next(font, text, fg) : nullptr;
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* arg, char** errmsg) {
    static const auto next = Next<decltype(&sqlite3_exec)>("sqlite3_exec");
    Timed t(costs.store);
    return next ? next(db, sql, callback, arg, errmsg) : SQLITE_ERROR;
}

int sqlite3_step(sqlite3_stmt* statement) {
    static const auto next = Next<decltype(&sqlite3_step)>("sqlite3_step");
    Timed t(costs.store);
    return next ? next(statement) : SQLITE_ERROR;
}

namespace tf {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Not one of the tutorial levels, so no hand or speech bubble joins the board.
constexpr int kLevel = 3;
constexpr int kMoves = 30;
// The memory walk's games win with two moves to spare: a short win sequence, twenty times.
constexpr int kMemoryWalkMoves = 3;
constexpr float kTargetMedianMs = 8.0f;
// The slowest frame any entry may take: 50 ms as the game ships, raised with --entry-goal for
// the run whose pixels are made on one thread (a weak phone's budget).
float kTargetEntryMaxMs = 50.0f;
// The level that is lost: the same board with one move and a goal out of reach, so the drop
// clears lines and the lose popup comes up.
constexpr int kLoseLevel = 4;
// The tray only ever holds the 3×3 square, so the drop that fills the hole is always there.
constexpr const char* kSquare3x3 = "00000,01110,01110,01110,00000_9_3";

// The board of scenario A: every cell a block but the 3×3 hole around [5, 5]. The drop fills
// rows 4–6 and columns 4–6 at once (six lines) and its score passes the goal.
Json MakeWinLevel(int moves) {
    Json elements = Json::array();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (std::abs(x - 5) > 1 || std::abs(y - 5) > 1)
                elements.push_back(
                    Json{{"type", ET_FILL}, {"x", x}, {"y", y}, {"color", 1 + (x + 2 * y) % 7}});
    return Json{
        {"elements", elements},
        {"targets", Json::array({Json{{"type", TGT_SCORE}, {"amount", 100}, {"color", 0}}})},
        {"moves", moves},
        {"level", kLevel}};
}

// The pixels a frame wrote, in screens of the output: the bare window's frame is one (its clear).
struct FramePixels {
    double filled = 0, blended = 0;
};
FramePixels ScreensFilled(const SdlRenderer& renderer) {
    const Vec2 out = renderer.OutputSize();
    const double screen = static_cast<double>(out.x) * out.y;
    const SdlRenderer::PixelCount count = renderer.LastFramePixels();
    return screen > 0 ? FramePixels{count.filled / screen, count.blended / screen} : FramePixels{};
}

// The window's renderer, with the time of each Render call and the size of its draw list.
class TimedRenderer : public Renderer {
  public:
    explicit TimedRenderer(std::unique_ptr<SdlRenderer> inner) : inner_(std::move(inner)) {}

    Vec2 MeasureText(const std::string& text, float fontPx, int face) override {
        return inner_->MeasureText(text, fontPx, face);
    }
    int TextFace(std::string_view text) override { return inner_->TextFace(text); }
    void Render(const DrawList& list) override {
        const auto start = SteadyClock::now();
        inner_->Render(list);
        lastRenderMs = MillisSince(start);
        lastCommands = list.cmds.size();
        lastPixels = ScreensFilled(*inner_);
    }
    bool Capture(const DrawList& list, Picture& out) override { return inner_->Capture(list, out); }
    bool SavePng(const Picture& image, const std::string& path) override {
        return inner_->SavePng(image, path);
    }

    void Prepare(const DrawList& upcoming) override { inner_->Prepare(upcoming); }
    float PrepareProgress() override { return inner_->PrepareProgress(); }
    void Trim(const DrawList& keep) override { inner_->Trim(keep); }

    SdlRenderer& inner() { return *inner_; }
    double lastRenderMs = 0;
    size_t lastCommands = 0;
    FramePixels lastPixels;

  private:
    std::unique_ptr<SdlRenderer> inner_;
};

struct FrameSample {
    std::string phase;
    double tickMs = 0;     // Engine::Tick, drawing and present included
    double renderMs = 0;   // the renderer's Render: drawing and present
    double presentMs = 0;  // inside SDL_RenderPresent
    size_t commands = 0;   // draw commands of the frame
    FrameCosts costs;      // the library calls inside the Tick
    FramePixels pixels;    // what the frame's drawing wrote
};

// The game in its window, stepped one frame at a time with input pushed in between.
class Session {
  public:
    Session(SdlWindow& window, Engine& engine, TimedRenderer& renderer)
        : window_(window), engine_(engine), renderer_(renderer) {}

    // Samples go here while it is set.
    std::vector<FrameSample>* recording = nullptr;
    std::string phase;
    // Off for the memory walk: it measures what is held, not how long a frame takes.
    bool paced = true;
    // What the window loop does once a frame is on screen (the modules' loading).
    std::function<void()> afterFrame;

    // One frame as the window loop runs it: events, the timed Tick, then the pacing wait.
    bool Frame() {
        const auto frameStart = SteadyClock::now();
        if (!window_.PumpEvents(engine_.input(), &engine_)) return false;
        costs = {};
        currentPhase = recording ? phase : "";
        const auto tickStart = SteadyClock::now();
        engine_.Tick(kFrame);
        const double tickMs = MillisSince(tickStart);
        if (recording)
            recording->push_back({phase, tickMs, renderer_.lastRenderMs, costs.present.ms,
                                  renderer_.lastCommands, costs, renderer_.lastPixels});
        if (afterFrame) afterFrame();
        const double spentMs = MillisSince(frameStart);
        const double budgetMs = 1000.0 / std::max(1, engine_.time().targetFrameRate);
        if (paced && spentMs < budgetMs) SDL_Delay(static_cast<Uint32>(budgetMs - spentMs));
        return true;
    }

    bool Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!Frame()) return false;
        return true;
    }

    bool StepUntilScene(const std::string& scene, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (engine_.activeSceneName() == scene) return true;
            if (!Frame()) return false;
        }
        return engine_.activeSceneName() == scene;
    }

    // The driver's `tap NAME`.
    bool Tap(const std::string& name) {
        PlaySteps steps = Steps();
        return steps.Tap(name) || Fail(steps.error());
    }

    // The driver's `level N`, then the goal popup tapped away and the tray's pop-in.
    bool StartLevel(int level) {
        PlaySteps steps = Steps();
        if (!steps.StartLevel(level) || !steps.Frames(60)) return Fail(steps.error());
        return true;
    }

    // The driver's `drag_shape K X Y`.
    bool DragShape(int k, int x, int y) {
        PlaySteps steps = Steps();
        return steps.DragShape(k, x, y) || Fail(steps.error());
    }

    bool Fail(const std::string& why) {
        std::cerr << "frame_time: " << why << "\n";
        return false;
    }

    Engine& engine() { return engine_; }

  private:
    PlaySteps Steps() {
        return PlaySteps(engine_, [this] { return Frame(); });
    }

    SdlWindow& window_;
    Engine& engine_;
    TimedRenderer& renderer_;
};

// ---- statistics ----

struct Summary {
    size_t frames = 0;
    double median = 0, p99 = 0, max = 0;
};

// Median and 99th percentile by nearest rank (of 60 frames the 99th is the slowest).
Summary Summarise(std::vector<double> v) {
    Summary s;
    s.frames = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.p99 = v[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1];
    s.max = v.back();
    return s;
}

struct Row {
    std::string name;
    std::vector<FrameSample> frames;
    // A scene entry: its slowest frame is held to kTargetEntryMaxMs.
    bool entry = false;
};

bool MeetsTarget(const Row& row, const Summary& all) {
    return all.median <= kTargetMedianMs && (!row.entry || all.max <= kTargetEntryMaxMs);
}

std::vector<double> Column(const std::vector<FrameSample>& frames, double FrameSample::*field) {
    std::vector<double> v;
    for (const FrameSample& f : frames) v.push_back(f.*field);
    return v;
}

std::vector<double> WithoutPresent(const std::vector<FrameSample>& frames) {
    std::vector<double> v;
    for (const FrameSample& f : frames) v.push_back(f.tickMs - f.presentMs);
    return v;
}

// The 60 frames in a row with the most time spent: the second where the most happens.
std::vector<FrameSample> BusiestSecond(const std::vector<FrameSample>& frames, size_t& startsAt) {
    const size_t window = 60;
    startsAt = 0;
    if (frames.size() <= window) return frames;
    double sum = 0, best = -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        sum += frames[i].tickMs;
        if (i >= window) sum -= frames[i - window].tickMs;
        if (i + 1 >= window && sum > best) {
            best = sum;
            startsAt = i + 1 - window;
        }
    }
    return {frames.begin() + static_cast<long>(startsAt),
            frames.begin() + static_cast<long>(startsAt + window)};
}

void PrintTable(const std::vector<Row>& rows, const std::string& driver, bool vsync, Vec2 size) {
    std::printf(
        "\nFrame times, %dx%d window, SDL renderer \"%s\", vsync %s, one 1/60 s step per frame, "
        "paced to "
        "60 Hz\n",
        static_cast<int>(size.x), static_cast<int>(size.y), driver.c_str(), vsync ? "on" : "off");
    std::printf(
        "(ms; frame = Engine::Tick start to the end of drawing, present included; "
        "p99 by nearest rank)\n\n");
    std::printf("%-40s %6s | %7s %7s %7s | %9s %7s | %8s %7s | %-15s  %s\n", "", "frames", "median",
                "p99", "max", "-present", "p99", "present", "cmds", "target", "");
    for (const Row& row : rows) {
        const Summary all = Summarise(Column(row.frames, &FrameSample::tickMs));
        const Summary bare = Summarise(WithoutPresent(row.frames));
        const Summary present = Summarise(Column(row.frames, &FrameSample::presentMs));
        size_t commands = 0;
        for (const FrameSample& f : row.frames) commands = std::max(commands, f.commands);
        char target[32];
        if (row.entry)
            std::snprintf(target, sizeof target, "med %.0f, max %.0f", kTargetMedianMs,
                          kTargetEntryMaxMs);
        else
            std::snprintf(target, sizeof target, "med %.0f", kTargetMedianMs);
        std::printf("%-40s %6zu | %7.2f %7.2f %7.2f | %9.2f %7.2f | %8.2f %7zu | %-15s  %s\n",
                    row.name.c_str(), all.frames, all.median, all.p99, all.max, bare.median,
                    bare.p99, present.median, commands, target,
                    MeetsTarget(row, all) ? "PASS" : "OVER");
    }
    std::printf(
        "\n-present: the frame without the time inside SDL_RenderPresent. present: its median. "
        "cmds: the largest draw list.\n");
    if (driver == "software")
        std::printf(
            "The software renderer makes the pixels while drawing (inside -present); present "
            "copies the "
            "window's picture to the display.\n");
    else if (vsync)
        std::printf(
            "On \"%s\" drawing only queues the commands; present hands them to the GL driver, "
            "which makes "
            "the pixels, and may wait for the display's refresh (SDL_RENDER_VSYNC=0 shows present "
            "without "
            "any wait). -present is the game's own work.\n",
            driver.c_str());
    else
        std::printf(
            "On \"%s\" drawing only queues the commands; present hands them to the GL driver, "
            "which makes "
            "the pixels (with no wait for the display's refresh: vsync is off).\n",
            driver.c_str());
}

// One line per row for the script's summary: the row's name, frames, median, p99, both again
// without present, the slowest frame, 1 for a scene entry (0 otherwise) and the slowest frame
// an entry is held to.
void WriteSummary(const std::string& path, const std::vector<Row>& rows) {
    std::ofstream out(path);
    for (const Row& row : rows) {
        const Summary all = Summarise(Column(row.frames, &FrameSample::tickMs));
        const Summary bare = Summarise(WithoutPresent(row.frames));
        out << row.name << '\t' << all.frames << '\t' << all.median << '\t' << all.p99 << '\t'
            << bare.median << '\t' << bare.p99 << '\t' << all.max << '\t' << row.entry << '\t'
            << kTargetEntryMaxMs << '\n';
    }
}

// The frame's time outside the timed library calls: game logic, layout, the draw list and
// the queuing of the drawing.
double Rest(const FrameSample& f) {
    const FrameCosts& c = f.costs;
    return f.tickMs - c.present.ms - c.svg.ms - c.text.ms - c.upload.ms - c.store.ms;
}

void PrintCostLine(const char* label, const std::string& name, double frames, const FrameCosts& c,
                   double rest) {
    std::printf("%-40s %-6s %8.2f %7.2f %5.1f %7.2f %5.1f %7.2f %7.2f %5.1f %8.2f\n", name.c_str(),
                label, c.present.ms / frames, c.svg.ms / frames, c.svg.calls / frames,
                c.text.ms / frames, c.text.calls / frames, c.upload.ms / frames,
                c.store.ms / frames, c.store.calls / frames, rest / frames);
}

// Per row: the mean frame, split by where the time went, and the slowest frame split the
// same way.
void PrintBreakdown(const std::vector<Row>& rows) {
    std::printf(
        "\nWhere the time goes (ms per frame; n: calls per frame; rest: game logic, layout, draw "
        "list, "
        "queuing the drawing)\n\n");
    std::printf("%-40s %-6s %8s %7s %5s %7s %5s %7s %7s %5s %8s\n", "", "", "present", "svg", "n",
                "text", "n", "upload", "store", "n", "rest");
    for (const Row& row : rows) {
        if (row.frames.empty()) continue;
        FrameCosts sum;
        double rest = 0;
        const FrameSample* worst = &row.frames.front();
        for (const FrameSample& f : row.frames) {
            for (auto [into, from] :
                 {std::pair{&sum.present, &f.costs.present}, std::pair{&sum.svg, &f.costs.svg},
                  std::pair{&sum.text, &f.costs.text}, std::pair{&sum.upload, &f.costs.upload},
                  std::pair{&sum.store, &f.costs.store}}) {
                into->ms += from->ms;
                into->calls += from->calls;
            }
            rest += Rest(f);
            if (f.tickMs > worst->tickMs) worst = &f;
        }
        PrintCostLine("mean", row.name, static_cast<double>(row.frames.size()), sum, rest);
        PrintCostLine("worst", "", 1, worst->costs, Rest(*worst));
    }
}

// The sprite rasterisations of the measured frames, by file, the costliest first.
void PrintRasterisations() {
    struct ByFile {
        std::string file;
        int count = 0;
        double ms = 0, slowest = 0;
        std::string phases;
    };
    std::vector<ByFile> files;
    double total = 0;
    int count = 0;
    for (const Rasterisation& r : rasterisations) {
        if (r.phase.empty()) continue;
        auto it = std::find_if(files.begin(), files.end(),
                               [&](const ByFile& f) { return f.file == r.file; });
        if (it == files.end()) it = files.insert(files.end(), ByFile{r.file, 0, 0, 0, ""});
        ++it->count;
        it->ms += r.ms;
        it->slowest = std::max(it->slowest, r.ms);
        if (it->phases.find(r.phase) == std::string::npos)
            it->phases += (it->phases.empty() ? "" : ", ") + r.phase;
        total += r.ms;
        ++count;
    }
    std::sort(files.begin(), files.end(),
              [](const ByFile& a, const ByFile& b) { return a.ms > b.ms; });
    std::printf(
        "\nSprites rasterised during the measured frames: %d, %.1f ms in all; the costliest "
        "files:\n",
        count, total);
    std::printf("  %-26s %5s %9s %9s  %s\n", "file", "times", "ms in all", "slowest", "phases");
    for (size_t i = 0; i < files.size() && i < 12; ++i)
        std::printf("  %-26s %5d %9.1f %9.1f  %s\n", files[i].file.c_str(), files[i].count,
                    files[i].ms, files[i].slowest, files[i].phases.c_str());
    std::printf("\n");
}

// ---- pixels ----

constexpr double kTargetScreensFilled = 1.5;

// The frames of play: the board's from the drop to the win popup.
std::vector<FrameSample> PlayFrames(const std::vector<Row>& rows) {
    std::vector<FrameSample> play;
    for (const Row& row : rows)
        if (row.name.rfind("A drop to win popup", 0) == 0)
            play.insert(play.end(), row.frames.begin(), row.frames.end());
    return play;
}

// The 90th percentile by nearest rank.
double P90(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::ceil(0.9 * static_cast<double>(v.size()))) - 1];
}

// Pixels written per play frame, in screens (median and p90), those blended apart, against the
// bare window's one screen a frame; and, with --pixels, one line "pixels<TAB>frames<TAB>median
// <TAB>p90<TAB>blended median<TAB>blended p90" for bench/frame_time.sh.
void ReportPixels(const std::vector<FrameSample>& play, const std::string& file) {
    std::vector<double> filled, blended;
    for (const FrameSample& f : play) {
        filled.push_back(f.pixels.filled);
        blended.push_back(f.pixels.blended);
    }
    const double median = Summarise(filled).median, p90 = P90(filled);
    const double blendMedian = Summarise(blended).median, blendP90 = P90(blended);
    std::printf(
        "Pixels written per play frame (%zu frames, from the drop to the win popup), in screens "
        "(the bare window writes 1.00): median %.2f, p90 %.2f; blended median %.2f, p90 %.2f; "
        "goal median <= %.1f: %s\n",
        play.size(), median, p90, blendMedian, blendP90, kTargetScreensFilled,
        median <= kTargetScreensFilled ? "PASS" : "OVER");
    if (file.empty()) return;
    std::ofstream out(file);
    out << "pixels\t" << play.size() << '\t' << median << '\t' << p90 << '\t' << blendMedian << '\t'
        << blendP90 << '\n';
}

void WriteCsv(const std::string& path, const std::vector<Row>& rows) {
    std::ofstream out(path);
    out << "row,frame,phase,tick_ms,render_ms,present_ms,svg_ms,svg_calls,text_ms,text_calls,"
           "upload_ms,store_ms,"
           "store_calls,rest_ms,commands,screens_filled,screens_blended\n";
    for (const Row& row : rows)
        for (size_t i = 0; i < row.frames.size(); ++i) {
            const FrameSample& f = row.frames[i];
            const FrameCosts& c = f.costs;
            out << '"' << row.name << "\"," << i << ',' << f.phase << ',' << f.tickMs << ','
                << f.renderMs << ',' << c.present.ms << ',' << c.svg.ms << ',' << c.svg.calls << ','
                << c.text.ms << ',' << c.text.calls << ',' << c.upload.ms << ',' << c.store.ms
                << ',' << c.store.calls << ',' << Rest(f) << ',' << f.commands << ','
                << f.pixels.filled << ',' << f.pixels.blended << '\n';
        }
}

// ---- the scenarios ----

// B: from the home scene, the play button, the fade, the map's first second; then a finger
// down on the map beside the trail, two seconds of dragging down and back up, and the lift.
bool RunMapScenario(Session& s, std::vector<FrameSample>& enter, std::vector<FrameSample>& scroll,
                    float& cameraTravel) {
    s.recording = &enter;
    s.phase = "enter";
    if (!s.Tap("bPlay")) return false;
    if (!s.StepUntilScene("scn_selectLevel", 5)) return s.Fail("the map did not load");
    if (!s.Frames(60)) return false;

    const Ref<GameObject> cameraObject = s.engine().FindObject("Main Camera");
    if (!cameraObject) return s.Fail("the map has no camera");
    const float startY = cameraObject->transform().position().y;
    cameraTravel = 0;
    s.recording = &scroll;
    s.phase = "scroll";
    const Vec2 screen = s.engine().screenSize();
    // Left of the trail, below the top bar and above the corner buttons: nothing takes the press.
    const float x = screen.x * 0.07f, top = screen.y * 0.2f, bottom = screen.y * 0.9f;
    s.engine().input().PushPointerDown({x, top});
    if (!s.Frame()) return false;
    const int frames = 118;
    for (int i = 1; i <= frames; ++i) {
        const float half = frames / 2.0f;
        const float t = i <= half ? i / half : (frames - i) / half;
        s.engine().input().PushPointerMove({x, top + (bottom - top) * t});
        if (!s.Frame()) return false;
        if (!cameraObject) return s.Fail("the map's camera went during the drag");
        cameraTravel =
            std::max(cameraTravel, std::abs(cameraObject->transform().position().y - startY));
    }
    s.engine().input().PushPointerUp({x, top});
    if (!s.Frame()) return false;
    s.recording = nullptr;
    if (cameraTravel < 1) return s.Fail("the drag did not scroll the map");
    return true;
}

// C: on the map, the coin button, the shop's first half second, a pack, the deposit panel's
// first half second; then both closed again.
bool RunShopScenario(Session& s, std::vector<FrameSample>& frames) {
    s.recording = &frames;
    s.phase = "shop";
    if (!s.Tap("bMoreCoin") || !s.Frames(30)) return false;
    if (!s.Tap("Pack_4") || !s.Frames(30)) return false;
    s.recording = nullptr;
    return s.Tap("OnClose") && s.Frames(10) && s.Tap("MoreCoinPopup/bClose") && s.Frames(30);
}

// D then A: the level entered (its frames into `entry`), the drop into the hole, then every
// frame until the win popup has been up for half a second.
bool RunWinScenario(Session& s, std::vector<FrameSample>& entry, std::vector<FrameSample>& frames,
                    const std::string& run) {
    s.recording = &entry;
    s.phase = run + " entry";
    if (!s.StartLevel(kLevel)) return false;
    s.recording = &frames;
    s.phase = run + " drop";
    if (!s.DragShape(0, 5, 5)) return false;
    GameplayControl* game = GameplayControl::instance.get();
    if (!game || !game->isWin) return s.Fail("the drop did not reach the goal");
    s.phase = run + " win";
    for (int i = 0; i < 60 * 30; ++i) {
        GameObject* popup = s.engine().FindObject("winPopup");
        if (popup && popup->activeInHierarchy()) break;
        if (!s.Frame()) return false;
    }
    s.phase = run + " popup";
    if (!s.Frames(30)) return false;
    s.recording = nullptr;
    return true;
}

// E: a level started again, then the window's corner dragged through sizes, each taken in by
// the window loop as the player's drag delivers it, and back to where it started.
bool RunResizeScenario(Session& s, SDL_Window* window, std::vector<FrameSample>& frames) {
    if (!s.StartLevel(kLevel)) return false;
    int startW = 0, startH = 0;
    SDL_GetWindowSize(window, &startW, &startH);
    s.recording = &frames;
    s.phase = "resize";
    for (int i = 1; i <= 12; ++i) {
        // Wider and shorter, then narrower and taller than it started.
        const int w = startW + (i <= 6 ? 40 * i : 240 - 60 * (i - 6));
        const int h = startH + (i <= 6 ? -30 * i : -180 + 50 * (i - 6));
        SDL_SetWindowSize(window, w, h);
        if (!s.Frames(2)) return false;
    }
    SDL_SetWindowSize(window, startW, startH);
    if (!s.Frames(30)) return false;
    s.recording = nullptr;
    if (s.engine().screenSize() != Vec2{static_cast<float>(startW), static_cast<float>(startH)})
        return s.Fail("the window did not take its first size back");
    return true;
}

// ---- every entry a player passes, each held to the slowest-frame goal ----

// The level of the lose popup: the win level's board with a single move and a goal that the
// drop cannot reach.
Json MakeLoseLevel() {
    Json level = MakeWinLevel(1);
    level["targets"] = Json::array({Json{{"type", TGT_SCORE}, {"amount", 100000}, {"color", 0}}});
    level["level"] = kLoseLevel;
    return level;
}

// Steps frames until the object NAME is shown, at most `seconds`.
bool FramesUntilShown(Session& s, const std::string& name, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        GameObject* o = s.engine().FindObject(name);
        if (o && o->activeInHierarchy()) return true;
        if (!s.Frame()) return false;
    }
    return s.Fail(name + " did not show");
}

// The frames of a win from the one that put the popup up (the last of the "win" phase) to the
// end of its first half second.
std::vector<FrameSample> PopupOpening(const std::vector<FrameSample>& frames,
                                      const std::string& run) {
    std::vector<FrameSample> out;
    for (size_t i = 0; i < frames.size(); ++i) {
        const bool lastOfWin = frames[i].phase == run + " win" &&
                               (i + 1 == frames.size() || frames[i + 1].phase != run + " win");
        if (lastOfWin || frames[i].phase == run + " popup") out.push_back(frames[i]);
    }
    return out;
}

// The coin shop from the map (its second opening: C has the first), then a pack's deposit panel,
// then the card panel, each tap and its first half second in a row of its own; all closed after.
bool RunShopPanels(Session& s, std::vector<FrameSample>& shop, std::vector<FrameSample>& deposit,
                   std::vector<FrameSample>& card) {
    s.phase = "coin shop";
    s.recording = &shop;
    if (!s.Tap("bMoreCoin") || !s.Frames(30)) return false;
    s.phase = "deposit panel";
    s.recording = &deposit;
    if (!s.Tap("Pack_4") || !s.Frames(30)) return false;
    s.phase = "card panel";
    s.recording = &card;
    if (!s.Tap("credit_card") || !s.Frames(30)) return false;
    s.recording = nullptr;
    GameObject* panel = s.engine().FindObject("CreditCardUI");
    if (!panel || !panel->activeInHierarchy()) return s.Fail("the card panel did not open");
    return s.Tap("_OnClose_") && s.Frames(10) && s.Tap("OnClose") && s.Frames(10) &&
           s.Tap("MoreCoinPopup/bClose") && s.Frames(30);
}

// From a result popup back to the map: the tap on its map button, the fade, the map's first
// second.
bool RunBackToMap(Session& s, const std::string& button, std::vector<FrameSample>& frames) {
    if (!FramesUntilShown(s, button, 5)) return false;
    s.phase = "to map";
    s.recording = &frames;
    if (!s.Tap(button) || !s.StepUntilScene("scn_selectLevel", 5) || !s.Frames(60)) return false;
    s.recording = nullptr;
    return true;
}

// The lost level: started, the one drop, every frame until the lose popup is up and its first
// half second.
bool RunLoseScenario(Session& s, std::vector<FrameSample>& frames) {
    if (!s.StartLevel(kLoseLevel)) return false;
    s.phase = "lose";
    s.recording = &frames;
    if (!s.DragShape(0, 5, 5)) return false;
    if (!FramesUntilShown(s, "losePopup", 30) || !s.Frames(30)) return false;
    s.recording = nullptr;
    GameplayControl* game = GameplayControl::instance.get();
    return (game && game->isFailed) || s.Fail("the level was not lost");
}

// The window taken mid-game to another size at once (a phone turned, a window snapped to half a
// large screen), dragged through a dozen sizes about it, half a second at rest, and put back.
bool RunResizeAt(Session& s, SDL_Window* window, int width, int height,
                 std::vector<FrameSample>& frames) {
    int startW = 0, startH = 0;
    SDL_GetWindowSize(window, &startW, &startH);
    s.recording = &frames;
    s.phase = "resize " + std::to_string(width) + "x" + std::to_string(height);
    SDL_SetWindowSize(window, width, height);
    if (!s.Frames(30)) return false;
    for (int i = 1; i <= 12; ++i) {
        const int w = width + (i <= 6 ? 40 * i : 240 - 60 * (i - 6));
        const int h = height + (i <= 6 ? -30 * i : -180 + 50 * (i - 6));
        SDL_SetWindowSize(window, w, h);
        if (!s.Frames(2)) return false;
    }
    SDL_SetWindowSize(window, width, height);
    if (!s.Frames(30)) return false;
    s.recording = nullptr;
    const Vec2 reached = s.engine().screenSize();
    SDL_SetWindowSize(window, startW, startH);
    if (!s.Frames(60)) return false;
    if (reached != Vec2{static_cast<float>(width), static_cast<float>(height)})
        return s.Fail("the window did not take the size " + std::to_string(width) + "x" +
                      std::to_string(height) + " (is the display large enough?)");
    return true;
}

// Each entry's slowest frame against its goal, with where that frame's time went: the figure a
// player feels as a stall.
void PrintEntryWorst(const std::vector<Row>& rows) {
    std::printf(
        "\nThe slowest frame of each entry, goal %.0f ms (ms; the frame's phase; present, "
        "sprites rasterised, text, textures made, the rest)\n\n",
        static_cast<double>(kTargetEntryMaxMs));
    std::printf("%-40s %8s  %-22s %8s %6s %6s %6s %6s  %s\n", "", "slowest", "phase", "present",
                "svg", "text", "upload", "rest", "");
    for (const Row& row : rows) {
        if (!row.entry || row.frames.empty()) continue;
        const FrameSample* worst = &row.frames.front();
        for (const FrameSample& f : row.frames)
            if (f.tickMs > worst->tickMs) worst = &f;
        const FrameCosts& c = worst->costs;
        std::printf("entry %-34s %8.1f  %-22s %8.1f %6.1f %6.1f %6.1f %6.1f  %s\n",
                    row.name.c_str(), worst->tickMs, worst->phase.c_str(), c.present.ms, c.svg.ms,
                    c.text.ms, c.upload.ms, Rest(*worst),
                    worst->tickMs <= kTargetEntryMaxMs ? "PASS" : "OVER");
    }
}

// The memory walk: the points a player passes, each written with the resident memory there.
// Twenty games of the won level in all, the first of them the point after a won level.
bool RunMemoryWalk(Session& s, const std::string& file) {
    std::ofstream out(file);
    if (!out) return s.Fail("cannot write " + file);
    auto point = [&](const char* name) {
        const ResidentMemory m = ReadResidentMemory();
        out << name << '\t' << m.nowKb << '\t' << m.peakKb << '\n';
        return static_cast<bool>(out);
    };
    s.paced = false;
    if (!s.Frames(60) || !point("home")) return false;
    if (!s.Tap("bPlay") || !s.StepUntilScene("scn_selectLevel", 5) || !s.Frames(60)) return false;
    if (!s.Tap("bMoreCoin") || !s.Frames(30) || !s.Tap("Pack_4") || !s.Frames(30)) return false;
    if (!s.Tap("credit_card") || !s.Frames(30)) return false;
    GameObject* card = s.engine().FindObject("CreditCardUI");
    if (!card || !card->activeInHierarchy()) return s.Fail("the card panel did not open");
    if (!s.Tap("_OnClose_") || !s.Frames(10) || !s.Tap("OnClose") || !s.Frames(10) ||
        !s.Tap("MoreCoinPopup/bClose") || !s.Frames(60) || !point("shop and card panel"))
        return false;
    std::vector<FrameSample> unused;
    for (int game = 1; game <= 20; ++game) {
        if (!RunWinScenario(s, unused, unused, "memory")) return false;
        unused.clear();
        if (game == 1 && !point("won level")) return false;
    }
    return point("20 games");
}

struct Options {
    int width = 540, height = 960;
    // Further window sizes the game is resized to mid-game, a row each.
    std::vector<std::pair<int, int>> resizeAt;
    std::string csv;
    std::string summary;
    std::string memory;
    std::string pixels;
};

std::optional<Options> ParseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
                o.height <= 0)
                return std::nullopt;
        } else if (arg == "--csv" && i + 1 < argc) {
            o.csv = argv[++i];
        } else if (arg == "--summary" && i + 1 < argc) {
            o.summary = argv[++i];
        } else if (arg == "--memory" && i + 1 < argc) {
            o.memory = argv[++i];
        } else if (arg == "--pixels" && i + 1 < argc) {
            o.pixels = argv[++i];
        } else if (arg == "--resize-at" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
                return std::nullopt;
            o.resizeAt.emplace_back(w, h);
        } else if (arg == "--entry-goal" && i + 1 < argc) {
            const float goal = std::strtof(argv[++i], nullptr);
            if (!(goal > 0)) return std::nullopt;
            kTargetEntryMaxMs = goal;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// A new empty folder under the system's temporary folder.
fs::path MakeTempFolder(const std::string& tag) {
    std::string pattern =
        (fs::temp_directory_path() / ("tenfold-frame-time-" + tag + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

int Run(const Options& o) {
    const fs::path data = MakeTempFolder("data"), overlay = MakeTempFolder("assets");
    if (data.empty() || overlay.empty()) {
        std::cerr << "frame_time: cannot make a temporary folder\n";
        return 1;
    }
    struct Cleanup {
        fs::path a, b;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(a, ec);
            fs::remove_all(b, ec);
        }
    } cleanup{data, overlay};
    fs::create_directories(overlay / "LevelMap");
    std::ofstream(overlay / "LevelMap" / ("Level_" + std::to_string(kLevel) + ".json"))
        << MakeWinLevel(o.memory.empty() ? kMoves : kMemoryWalkMoves).dump();
    std::ofstream(overlay / "LevelMap" / ("Level_" + std::to_string(kLoseLevel) + ".json"))
        << MakeLoseLevel().dump();
    std::ofstream(overlay / "BlockData.json")
        << Json{{"blockData", Json::array({kSquare3x3})}}.dump();

    const fs::path shipped = fs::path(TENFOLD_SOURCE_DIR) / "assets";
    EngineServices services;
    services.clock =
        std::make_unique<ScriptedClock>(ParseLocalDateTime("2026-01-01T12:00:00").value_or(0));
    services.store = OpenSqliteStore(data / "prefs.db");
    if (!services.store) services.store = std::make_unique<MemoryKeyValueStore>();
    services.resources = std::make_unique<TextResources>(std::vector<fs::path>{overlay, shipped});
    services.sprites = std::make_unique<Sprites>(services.resources.get());
    services.app = std::make_unique<DesktopAppServices>(false);
    // As the game starts: the first frame's pictures are rasterised while the window opens.
    auto sdl = SdlRenderer::CreateAhead(*services.resources);
    if (sdl)
        sdl->Prepare(OpeningPictures(*services.sprites, *services.resources,
                                     {static_cast<float>(o.width), static_cast<float>(o.height)}));
    std::string whyNot;
    auto window = SdlWindow::Create(o.width, o.height, whyNot);
    if (!window) {
        std::cerr << "frame_time: no display to open a window on (run it under xvfb-run): "
                  << whyNot << "\n";
        return 1;
    }
    if (!sdl || !sdl->AttachWindow(window->handle())) {
        std::cerr << "frame_time: cannot draw on this display\n";
        return 1;
    }
    window->SetRenderer(sdl.get());
    const std::string driver = sdl->DriverName();
    const Vec2 size = sdl->OutputSize();
    auto timed = std::make_unique<TimedRenderer>(std::move(sdl));
    TimedRenderer* renderer = timed.get();
    services.renderer = std::move(timed);
    // The sound device as the game has it: a stand-in that takes the clips at once, the mixer's
    // module loaded on a worker after the first frame.
    std::error_code exeError;
    BackendModules modules(fs::read_symlink("/proc/self/exe", exeError).parent_path(), {});
    services.audio = modules.MakeAudioDevice();

    GameSession run(std::move(services), size.x > 0 ? size : window->size());
    Engine& engine = run.engine();
    engine.random().InitState(1);
    const fs::path settings = fs::path(TENFOLD_SOURCE_DIR) / "config" / "settings.json";
    std::error_code ec;
    std::string problem;
    if (fs::is_regular_file(settings, ec) && !engine.settings().Load(settings.string(), problem))
        std::cerr << "frame_time: " << problem << "\n";
    RegisterGameScenes(engine);
    engine.LoadScene(kLoadingScene);

    Session s(*window, engine, *renderer);
    s.afterFrame = [&modules] { modules.StartLoading(); };
    if (!o.memory.empty()) {
        const bool walked =
            (s.StepUntilScene("scn_home", 10) || s.Fail("the home scene did not come up")) &&
            RunMemoryWalk(s, o.memory);
        return walked ? 0 : 2;
    }
    std::vector<FrameSample> enter, scroll, shop, firstEntry, firstWin, secondEntry, secondWin,
        resize;
    std::vector<FrameSample> loading, coinShop, deposit, card, toMap, lose, loseToMap;
    std::vector<std::vector<FrameSample>> resizedAt(o.resizeAt.size());
    float travel = 0;
    // From the process's first frame: the loading screen, the bar, the home scene's first second.
    s.recording = &loading;
    s.phase = "loading";
    bool ok = s.StepUntilScene("scn_home", 10) || s.Fail("the home scene did not come up");
    ok = ok && s.Frames(60);
    s.recording = nullptr;
    ok = ok && RunMapScenario(s, enter, scroll, travel);
    ok = ok && RunShopScenario(s, shop) && RunShopPanels(s, coinShop, deposit, card);
    ok = ok && RunWinScenario(s, firstEntry, firstWin, "first") &&
         RunWinScenario(s, secondEntry, secondWin, "replay");
    ok = ok && RunBackToMap(s, "winPopup/bMenu", toMap);
    ok = ok && RunLoseScenario(s, lose) && RunBackToMap(s, "losePopup/bMenu", loseToMap);
    ok = ok && RunResizeScenario(s, window->handle(), resize);
    if (ok && !o.resizeAt.empty() && !s.StartLevel(kLevel)) ok = false;
    for (size_t i = 0; ok && i < o.resizeAt.size(); ++i)
        ok = RunResizeAt(s, window->handle(), o.resizeAt[i].first, o.resizeAt[i].second,
                         resizedAt[i]);
    if (!ok) return 2;

    size_t firstAt = 0, secondAt = 0;
    std::vector<Row> rows;
    rows.push_back({"A busiest second of the win", BusiestSecond(firstWin, firstAt)});
    rows.push_back({"A drop to win popup, whole", firstWin});
    rows.push_back({"A busiest second, level replayed", BusiestSecond(secondWin, secondAt)});
    std::vector<FrameSample> both = enter;
    both.insert(both.end(), scroll.begin(), scroll.end());
    rows.push_back({"B entering the map (tap to +1 s)", enter, true});
    rows.push_back({"B scrolling the map, 2 s drag", scroll});
    rows.push_back({"B entering and scrolling", both});
    rows.push_back({"C opening the shop and a pack", shop, true});
    rows.push_back({"D entering the level (tap to +1 s)", firstEntry, true});
    rows.push_back({"D entering it again from the board", secondEntry, true});
    rows.push_back({"E resizing mid-game, 12 sizes", resize, true});
    rows.push_back({"F loading to home (start to +1 s)", loading, true});
    rows.push_back({"F coin shop opened again", coinShop, true});
    rows.push_back({"F deposit panel opened again", deposit, true});
    rows.push_back({"F card panel opening", card, true});
    rows.push_back({"F win popup opening", PopupOpening(firstWin, "first"), true});
    rows.push_back({"F win popup again, replay", PopupOpening(secondWin, "replay"), true});
    rows.push_back({"F play to map (win popup's map)", toMap, true});
    rows.push_back({"F drop to lose popup", lose, true});
    rows.push_back({"F play to map (lose popup's map)", loseToMap, true});
    for (size_t i = 0; i < o.resizeAt.size(); ++i)
        rows.push_back({"F resized to " + std::to_string(o.resizeAt[i].first) + "x" +
                            std::to_string(o.resizeAt[i].second) + ", 12 sizes",
                        resizedAt[i], true});
    SDL_RendererInfo info{};
    SDL_Renderer* sdlRenderer = SDL_GetRenderer(window->handle());
    const bool vsync = sdlRenderer && SDL_GetRendererInfo(sdlRenderer, &info) == 0 &&
                       (info.flags & SDL_RENDERER_PRESENTVSYNC);
    PrintTable(rows, driver, vsync, size);
    PrintBreakdown(rows);
    std::printf(
        "A: the busiest second starts %.2f s after the finger went down (%.2f s on the replay); "
        "the whole sequence is %zu frames.\n",
        static_cast<double>(firstAt) * kFrame, static_cast<double>(secondAt) * kFrame,
        firstWin.size());
    PrintRasterisations();
    PrintEntryWorst(rows);
    std::printf("B: the drag moved the map camera up to %.1f world units.\n",
                static_cast<double>(travel));
    ReportPixels(PlayFrames(rows), o.pixels);
    if (!o.csv.empty()) WriteCsv(o.csv, rows);
    if (!o.summary.empty()) WriteSummary(o.summary, rows);
    return 0;
}

}  // namespace
}  // namespace tf

int main(int argc, char** argv) {
    const auto options = tf::ParseArgs(argc, argv);
    if (!options) {
        std::cerr
            << "usage: frame_time [--size WxH] [--resize-at WxH]... [--entry-goal MS] [--csv FILE]"
               " [--summary FILE] [--pixels FILE | --memory FILE]\n";
        return 2;
    }
    // As the game's main does first: the sound clips are synthesised on a worker from here on.
    tf::PrepareAudioClips();
    // The log goes where the windowed game sends it, information lines included.
    tf::Log::AddSink(tf::MakeTerminalSink(tf::LogLevel::Info));
    const int code = tf::Run(*options);
    tf::Log::ClearSinks();
    return code;
}
