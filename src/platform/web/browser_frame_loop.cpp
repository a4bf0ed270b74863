#include "platform/web/browser_frame_loop.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/app_services.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tf {
namespace {

// As the window's loop: a stall (a busy page, a debugger) counts as at most half a second of
// play beyond the rest, and a rest lasts a second at most.
constexpr double kLongestStall = 0.5;
constexpr double kLongestRest = 1.0;

struct Loop {
    Engine* engine = nullptr;
    BrowserTurn turn;
    double lastFrame = 0;  // seconds, when the last frame began
    double dueAt = 0;      // the next frame is due then, or at once with input
    bool resting = false;
    bool hidden = false;
    uint64_t frames = 0;        // turns that ran the game (real-time or the driver's)
    uint64_t framesAtHide = 0;  // `frames` when the page was hidden
    double hiddenAt = 0;        // seconds, when the page was hidden
};

Loop loop;

double Now() {
    return emscripten_get_now() / 1000.0;
}

// A hidden page (another tab, a locked phone) gets no turns at all: the loop is paused, not
// merely left without animation frames, so nothing of the game runs in the background. On its
// return the game hears of the foreground as on the desktop (the lives catch up on the wall
// clock), and the first frame counts no time of the absence as play.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    const bool hidden = event->hidden != 0;
    if (hidden == loop.hidden) return EM_TRUE;
    loop.hidden = hidden;
    if (hidden) {
        loop.framesAtHide = loop.frames;
        loop.hiddenAt = Now();
        emscripten_pause_main_loop();
        Log::Info("The page is hidden: the game rests until it shows again");
        return EM_TRUE;
    }
    const double away = Now() - loop.hiddenAt;
    Log::Info("The page shows again after " + std::to_string(static_cast<long>(away)) + " s (" +
              std::to_string(loop.frames - loop.framesAtHide) + " turns while hidden)");
    loop.lastFrame = Now();
    loop.dueAt = 0;
    loop.resting = false;
    emscripten_resume_main_loop();
    loop.engine->app().onForeground.Raise();
    return EM_TRUE;
}

// Browsers start a page's sound only from a player's gesture: SDL's audio context begins
// suspended and is resumed from the first touch, click or key. touchend and pointerup count:
// a browser does not take a touch's start as a gesture. (JavaScript, kept from the C++
// formatter, which would split its operators.)
// clang-format off
EM_JS(void, tenfold_resume_sound_on_gesture, (), {
    const kinds = [ 'pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown' ];
    const resume = function() {
        const sdl = Module['SDL2'];
        const context = sdl && sdl.audioContext;
        if (!context) return;
        if (context.state == 'running') {
            kinds.forEach(function(kind) { document.removeEventListener(kind, resume, true); });
            return;
        }
        context.resume().then(
            function() {
                if (context.state != 'running') return;
                kinds.forEach(function(kind) { document.removeEventListener(kind, resume, true); });
                console.log('The sound starts with the first touch');
            },
            function(){});
    };
    kinds.forEach(function(kind) { document.addEventListener(kind, resume, true); });
});
// clang-format on

void Turn() {
    Engine& engine = *loop.engine;
    const Vec2 sizeBefore = engine.screenSize();
    if (loop.turn.pumpEvents) loop.turn.pumpEvents();
    if (loop.turn.drive && loop.turn.drive()) {
        loop.lastFrame = Now();
        loop.resting = false;
        ++loop.frames;
    } else {
        const double now = Now();
        const double period = 1.0 / std::max(1, engine.time().targetFrameRate);
        const bool woken = !engine.input().idle() || engine.screenSize() != sizeBefore;
        // A display faster than the target rate still gets the target rate's frames.
        const bool due = woken ? now - loop.lastFrame >= period * 0.5 : now >= loop.dueAt;
        if (due) {
            const double elapsed = now - loop.lastFrame;
            const double rested = loop.resting ? std::min(elapsed, kLongestRest) : 0.0;
            loop.lastFrame = now;
            engine.Tick(std::min(elapsed, rested + kLongestStall));
            ++loop.frames;
            const double rest = engine.SecondsToNextFrame();
            loop.resting = rest >= period;
            loop.dueAt = now + (loop.resting ? std::min(rest, kLongestRest) : period * 0.9);
        }
    }
    if (loop.turn.afterTurn) loop.turn.afterTurn();
}

}  // namespace

void RunBrowserFrames(Engine& engine, BrowserTurn turn) {
    loop.engine = &engine;
    loop.turn = std::move(turn);
    loop.lastFrame = Now();
    loop.dueAt = 0;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    tenfold_resume_sound_on_gesture();
    // 0 frames a second: the page's own animation frames; no simulated endless loop, so the
    // caller returns and what it made on the heap lives on.
    emscripten_set_main_loop(&Turn, 0, 0);
}

}  // namespace tf
