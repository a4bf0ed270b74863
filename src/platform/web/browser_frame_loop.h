#pragma once
// The browser's frame loop: the page gives the game one turn per animation frame
// (emscripten_set_main_loop, no blocking loop of our own), and each turn runs Engine::Tick as
// the desktop window's loop does: the real time since the last frame, a frame only while the
// game needs one (or input came), else a rest of at most a second. A hidden page gets no turns
// (the loop pauses) and on its return the game hears of the foreground; the page's sound
// starts with the first gesture. Only app/ includes this header.
#include <functional>

namespace tf {

class Engine;

struct BrowserTurn {
    // Takes the page's events into the engine's input (and resizes into the engine).
    std::function<void()> pumpEvents;
    // Runs instead of the real-time frame while it returns true (the automation driver, which
    // steps frames of its own).
    std::function<bool()> drive;
    // After every turn, whether a frame ran or not (the store's write to IndexedDB).
    std::function<void()> afterTurn;
};

// Starts the loop and returns at once; the page keeps calling it until it is closed.
void RunBrowserFrames(Engine& engine, BrowserTurn turn);

}  // namespace tf
