#pragma once
// The automation driver: plays a script of commands against the running game, frame by frame
// at 1/60 s, and reports the first command it cannot carry out.
#include <istream>
#include <string>

#include "app/play_steps.h"
#include "platform/engine.h"

namespace tf {

class ScriptedClock;

struct ScriptResult {
    bool ok = true;
    std::string error;  // one line naming the script line
};

class ScriptDriver {
  public:
    static constexpr double kFrame = 1.0 / 60.0;
    ScriptDriver(Engine& engine, ScriptedClock* clock) : engine_(engine), clock_(clock) {}
    // Runs every line of the script; stops at quit or at the first failing line.
    ScriptResult Run(std::istream& script);
    // One command; false with a reason when it cannot be carried out.
    bool Execute(const std::string& line, std::string& error);
    void Step(int frames);

  private:
    // The player's steps (drags, level starts), run through this driver's frames.
    PlaySteps Steps();
    bool CentreOf(const std::string& name, Vec2& screen, std::string& error);
    Engine& engine_;
    ScriptedClock* clock_;
    bool quit_ = false;
};

}  // namespace tf
