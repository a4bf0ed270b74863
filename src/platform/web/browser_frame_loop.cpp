#include "platform/web/browser_frame_loop.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "platform/engine.h"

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
};

Loop loop;

double Now() {
    return emscripten_get_now() / 1000.0;
}

void Turn() {
    Engine& engine = *loop.engine;
    const Vec2 sizeBefore = engine.screenSize();
    if (loop.turn.pumpEvents) loop.turn.pumpEvents();
    if (loop.turn.drive && loop.turn.drive()) {
        loop.lastFrame = Now();
        loop.resting = false;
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
    // 0 frames a second: the page's own animation frames; no simulated endless loop, so the
    // caller returns and what it made on the heap lives on.
    emscripten_set_main_loop(&Turn, 0, 0);
}

}  // namespace tf
