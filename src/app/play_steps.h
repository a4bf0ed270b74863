#pragma once
// A player's steps on the running game, written once for everything that plays it from
// outside: the automation driver, the game tests and the benchmarks. Each step runs whole
// frames through the caller's own frame function (the driver's fixed 1/60 s, or a benchmark's
// real window) and holds only Ref handles across those frames: when a scene change takes the
// board away mid-step, the step ends with a one-line reason instead of reading a freed object.
#include <functional>
#include <string>

#include "platform/components.h"
#include "platform/engine.h"

namespace tf {

class PlaySteps {
  public:
    // Runs one frame; false when it could not (a benchmark's window was closed).
    using Frame = std::function<bool()>;

    PlaySteps(Engine& engine, Frame frame) : engine_(engine), frame_(std::move(frame)) {}

    // Why the last step failed, in one line.
    const std::string& error() const { return error_; }

    bool Frames(int n);
    // The screen point of the active object NAME's centre: its rectangle's centre for a screen
    // widget, its position through the camera for a world object.
    bool CentreOf(const std::string& name, Vec2& screen);
    // A finger press on NAME's centre, then its release a frame later.
    bool Tap(const std::string& name);
    // Steps frames until the start-up loader has read the game's data and no scene change is
    // under way (at most `limit` seconds of frames).
    bool WaitForSceneChanges(double limit = 10);
    // What a tap on an unlocked level's button does, once start-up and any scene change under
    // way are over: level n becomes current and last played, saved, and the play scene fades
    // in. One frame is run after the request.
    bool OpenLevel(int n);
    // OpenLevel, then waits until the play scene has been built (a replay keeps the scene's
    // name, so the load itself is watched) and its board is up; with closeGoal the goal popup
    // is tapped away.
    bool StartLevel(int n, bool closeGoal = true);
    // Presses tray shape k, waits for the pick-up, moves the finger so the dragged copy's centre
    // comes onto board cell [x, y] over four frames, and lifts it.
    bool DragShape(int k, int x, int y);

    // Where the finger goes for the dragged copy's centre to be on the world point.
    static Vec2 FingerFor(const Camera& camera, Vec3 world);

  private:
    bool Fail(std::string why);
    Engine& engine_;
    Frame frame_;
    std::string error_;
};

// The names of the active objects a finger can use now (buttons, toggles and input fields), for
// a script that named one that is not there: sorted, each once, the first 30 and then how many
// more ("bMail, bPlay, bSound"; "none" when there are none).
std::string TappableNow(const Engine& engine);
// The same for the input fields alone, which `type` fills.
std::string InputFieldsNow(const Engine& engine);

}  // namespace tf
