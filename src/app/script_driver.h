#pragma once
// The automation driver: plays a script of commands against the running game, frame by frame
// at 1/60 s, and reports the first command it cannot carry out.
//
// Every command is one row of Commands(): its name, the words it takes, one line saying what
// it does, and the code that does it. Execute only splits the line, finds the row, reads the
// words the row asks for and runs the row, so a new command is one new row and every command
// refuses a bad word with the same kind of message.
#include <istream>
#include <string>
#include <string_view>
#include <vector>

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

    // One word a command takes after its name.
    struct Arg {
        enum class Kind {
            Whole,    // a whole number from lo to hi
            Number,   // a finite number from lo to hi
            Forward,  // "+" and then a number from lo to hi (the clock moves only forward)
            Word,     // any one word
            Literal,  // exactly the word `name` ("back")
            Rest,     // the rest of the line as written, spaces and all, perhaps empty (last)
        };
        std::string_view name;  // as the command list writes it: "N", "X", "NAME", "back"
        Kind kind = Kind::Word;
        double lo = 0, hi = 0;
        std::string_view unit = {};  // what a number counts ("seconds"), for the refusal
        bool optional = false;       // may be left off (only the last word)
    };
    // A word as read: its text, and its value when it is a number.
    struct Value {
        std::string text;
        double number = 0;
    };
    using Values = std::vector<Value>;
    // Carries the command out with its words (one Value for each Arg, in order); false with a
    // one-line reason when it cannot.
    using Handler = bool (*)(ScriptDriver& driver, const Values& args, std::string& error);
    struct Command {
        std::string_view name;
        std::vector<Arg> args;
        std::string_view help;  // one line: what the command does
        Handler run;
    };
    // Every command, in the order the command list gives them.
    static const std::vector<Command>& Commands();
    // The command as the command list writes it: "drag_shape K X Y", "clock +S".
    static std::string Usage(const Command& command);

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
    // A pointer press on NAME's centre; with release, its release a frame later.
    bool PressOn(const std::string& name, bool release, std::string& error);
    Engine& engine_;
    ScriptedClock* clock_;
    bool quit_ = false;
};

}  // namespace tf
