/*
 * Plays a text script against the engine: Run reads lines, skips blanks and comments, and hands
 * each remaining line to Execute, which splits it, finds its row in the command table, checks the
 * words against the row's Args and calls the row's handler. Handlers push input or call other
 * services, and those that need the game to react step frames at once, so the next command sees
 * the result. Errors travel back as one string, to which Run adds the line number. The player's
 * steps borrow the driver's own Step as their frame function.
 */
#include "app/script_driver.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>

#include "app/play_steps.h"
#include "app/state_dump.h"
#include "data/save_records.h"
#include "payments/order_desk.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "platform/numbers.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "server/server_api_manager.h"

namespace tf {
namespace {

using Arg = ScriptDriver::Arg;
using Kind = ScriptDriver::Arg::Kind;

// Script numbers become frame counts, screen pixels and clock moves; past this bound they would
// not fit, and a huge wait would quietly run no frames at all.
constexpr double kMaxScriptNumber = 1e6;
// A wait steps every frame of it: a day of game time is the longest a script may ask for.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;
// A tray slot or a board cell is any whole number here: the drag itself names the one that is
// not on the board.
constexpr double kAnyInt = std::numeric_limits<int>::max();

// A word of the line and where it ends, so that a command taking the rest of the line gets it
// exactly as written.
struct Word {
    std::string text;
    size_t end = 0;
};

std::vector<Word> SplitWords(const std::string& line) {
    std::vector<Word> words;
    const auto space = [&line](size_t i) {
        // The cast matters: isspace is undefined for a negative char, which bytes beyond ASCII can
        // be.
        return std::isspace(static_cast<unsigned char>(line[i])) != 0;
    };
    for (size_t i = 0; i < line.size();) {
        if (space(i)) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && !space(i)) ++i;
        // The end is the index just past the word: "type iName  a b" gives ends 4, 10, 13 and 15.
        words.push_back({line.substr(start, i - start), i});
    }
    return words;
}

// A bound as a script writes it: 1000000, not 1e+06.
std::string Figure(double value) {
    // Whole values below 1e15 fit a long long and print without an exponent; others, such as 0.5,
    // go through the stream.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    std::ostringstream out;
    out << value;
    return out.str();
}

// What a number word must be, for the refusal: "a whole number from 1 to 100".
std::string Describe(const Arg& arg) {
    // A whole number that may be any int has no bound worth telling, so the refusal leaves the
    // range out. A double holds both int limits exactly, so the comparison is reliable.
    const bool anyInt = arg.kind == Kind::Whole && arg.lo <= -kAnyInt - 1 && arg.hi >= kAnyInt;
    std::string what = arg.kind == Kind::Whole ? "a whole number"
                       : arg.unit.empty()      ? "a number"
                                               : std::string(arg.unit);
    // For `clock` the parts add up to "seconds from 0 to 1000000 after a +".
    if (!anyInt) what += " from " + Figure(arg.lo) + " to " + Figure(arg.hi);
    if (arg.kind == Kind::Forward) what += " after a +";
    return what;
}

// The word as the command's argument, or nothing when it is not one.
std::optional<double> Read(const Arg& arg, const std::string& word) {
    switch (arg.kind) {
        case Kind::Whole:
            // A double holds every int exactly, so a handler can cast the value back without loss.
            if (const auto n =
                    ParseNumber(word, static_cast<int>(arg.lo), static_cast<int>(arg.hi)))
                return *n;
            return std::nullopt;
        case Kind::Number:
            return ParseNumber(word, arg.lo, arg.hi);
        case Kind::Forward:
            // The sign is required and then cut off: "+30" reads as 30, while "30" is refused.
            if (!word.starts_with('+')) return std::nullopt;
            return ParseNumber(std::string_view(word).substr(1), arg.lo, arg.hi);
        case Kind::Literal:
            // The zero only says that the word was accepted; an empty result is what means
            // refusal.
            if (word == arg.name) return 0.0;
            return std::nullopt;
        case Kind::Word:
        case Kind::Rest:
            return 0.0;
    }
    return std::nullopt;
}

std::string CountOf(size_t n) {
    return std::to_string(n) + (n == 1 ? " value" : " values");
}

// Reads the words after the command's name as its row asks; false with the command's usage
// and what was wrong.
bool ReadArguments(const ScriptDriver::Command& command, const std::string& line,
                   const std::vector<Word>& words, ScriptDriver::Values& args, std::string& error) {
    // Usage gives "drag_shape K X Y", and cutting the name and one space leaves "K X Y". A command
    // without arguments needs its own branch, since its usage is just the name and substr would
    // throw past the end.
    const std::string wants =
        std::string(command.name) + " wants " +
        (command.args.empty() ? "no values"
                              : ScriptDriver::Usage(command).substr(command.name.size() + 1));
    const size_t given = words.empty() ? 0 : words.size() - 1;
    // Free text may hold any number of words, so the count check below does not apply to it.
    const bool takesRest = !command.args.empty() && command.args.back().kind == Kind::Rest;
    if (!takesRest && given > command.args.size()) {
        error = wants + ", not " + CountOf(given);
        return false;
    }
    for (size_t i = 0; i < command.args.size(); ++i) {
        const Arg& arg = command.args[i];
        if (arg.kind == Kind::Rest) {
            // What follows the word before it (the name, for `type`).
            std::string rest = i < words.size() ? line.substr(words[i].end) : "";
            // Only the one separating space goes; further spaces belong to the text. In "type
            // iName  a b" the name ends at 10, so the rest is "  a b" and the value becomes " a
            // b".
            if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            args.push_back({std::move(rest)});
            continue;
        }
        // The command's name is words[0], so argument i is words[i + 1].
        if (i + 1 >= words.size()) {
            if (!arg.optional) {
                error = wants;
                return false;
            }
            // An empty Value keeps one entry per Arg, so the handler can index the optional word
            // without checking.
            args.push_back({});
            continue;
        }
        const std::string& word = words[i + 1].text;
        const std::optional<double> value = Read(arg, word);
        if (!value) {
            // A bad count reads: frames wants N: N is a whole number from 0 to 1000000, not "x". A
            // literal already shows the exact word in the usage, so it gets no description.
            error = wants;
            if (arg.kind != Kind::Literal)
                error += ": " + std::string(arg.name) + " is " + Describe(arg);
            error += ", not \"" + word + "\"";
            return false;
        }
        args.push_back({word, *value});
    }
    return true;
}

const ScriptDriver::Command* FindCommand(std::string_view name) {
    // The table is a static that is never changed, so the returned pointer stays valid between
    // calls.
    for (const ScriptDriver::Command& c : ScriptDriver::Commands())
        if (c.name == name) return &c;
    return nullptr;
}

std::string CommandNames() {
    std::string names;
    for (const ScriptDriver::Command& c : ScriptDriver::Commands())
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

}  // namespace

const std::vector<ScriptDriver::Command>& ScriptDriver::Commands() {
    using D = ScriptDriver;
    using V = const Values&;
    using E = std::string&;
    static constexpr Arg name{"NAME"};
    static constexpr Arg pixelX{"X", Kind::Number, -kMaxScriptNumber, kMaxScriptNumber,
                                "screen pixels"};
    static constexpr Arg pixelY{"Y", Kind::Number, -kMaxScriptNumber, kMaxScriptNumber,
                                "screen pixels"};
    // Built once, on the first call. The handlers capture nothing, which lets them become plain
    // function pointers; they index their values unchecked and rely on ReadArguments having
    // supplied one per Arg.
    static const std::vector<Command> kCommands = {
        {"frames",
         {{"N", Kind::Whole, 0, kMaxScriptNumber}},
         "step N frames of 1/60 s",
         [](D& d, V a, E) {
             d.Step(static_cast<int>(a[0].number));
             return true;
         }},
        {"wait",
         {{"S", Kind::Number, 0, kMaxWaitSeconds, "seconds"}},
         "step frames until S seconds have passed (whole frames, rounded up)",
         [](D& d, V a, E) {
             // The small subtraction stops a rounding error in the product from adding a frame: a
             // hair over 30 still gives 30, while 0.51 s is 30.6 and gives 31. The longest wait is
             // 5184000 frames, which fits an int.
             d.Step(static_cast<int>(std::ceil(a[0].number * 60 - 1e-9)));
             return true;
         }},
        {"tap",
         {name},
         "pointer down on the centre of the active object NAME, next frame pointer up",
         [](D& d, V a, E error) { return d.PressOn(a[0].text, true, error); }},
        {"press",
         {name},
         "pointer down on the centre of the active object NAME",
         [](D& d, V a, E error) { return d.PressOn(a[0].text, false, error); }},
        {"down",
         {pixelX, pixelY},
         "pointer down at X Y, screen pixels from the top left",
         [](D& d, V a, E) {
             d.engine_.input().PushPointerDown(
                 {static_cast<float>(a[0].number), static_cast<float>(a[1].number)});
             d.Step(1);
             return true;
         }},
        {"move",
         {pixelX, pixelY},
         "pointer moves to X Y, screen pixels from the top left",
         [](D& d, V a, E) {
             d.engine_.input().PushPointerMove(
                 {static_cast<float>(a[0].number), static_cast<float>(a[1].number)});
             d.Step(1);
             return true;
         }},
        {"up",
         {},
         "pointer up where it is",
         [](D& d, V, E) {
             // Uses the pointer's present position, so the release adds no movement of its own.
             d.engine_.input().PushPointerUp(d.engine_.input().mousePosition());
             d.Step(1);
             return true;
         }},
        {"drag_shape",
         {{"K", Kind::Whole, -kAnyInt - 1, kAnyInt},
          {"X", Kind::Whole, -kAnyInt - 1, kAnyInt},
          {"Y", Kind::Whole, -kAnyInt - 1, kAnyInt}},
         "press tray shape K (0-2), wait for the pick-up, move so the dragged copy's centre is "
         "on board cell [X,Y], release",
         [](D& d, V a, E error) {
             PlaySteps steps = d.Steps();
             if (steps.DragShape(static_cast<int>(a[0].number), static_cast<int>(a[1].number),
                                 static_cast<int>(a[2].number)))
                 return true;
             // The steps object is a local, so its reason is copied out before it goes.
             error = steps.error();
             return false;
         }},
        {"type",
         {name, {"TEXT", Kind::Rest}},
         "type TEXT into input field NAME, character by character, through its filter",
         [](D& d, V a, E error) {
             GameObject* o = d.engine_.FindObject(a[0].text);
             // A missing object and one without an input field end in the same refusal, which
             // lists the fields that would work.
             InputField* field = o ? o->GetComponent<InputField>() : nullptr;
             if (!field) {
                 error = "no active input field named \"" + a[0].text +
                         "\"; input fields now: " + InputFieldsNow(d.engine_);
                 return false;
             }
             field->ActivateInputField();
             // Each character gets its own frame. An empty TEXT only activates the field and runs
             // none.
             for (char c : a[1].text) {
                 field->TypeCharacter(c);
                 d.Step(1);
             }
             return true;
         }},
        {"level",
         {{"N", Kind::Whole, 1, kStageRecordCount}},
         "what a tap on unlocked level N's button does: current and last level N, save, fade "
         "into the play scene",
         [](D& d, V a, E error) {
             PlaySteps steps = d.Steps();
             if (steps.OpenLevel(static_cast<int>(a[0].number))) return true;
             error = steps.error();
             return false;
         }},
        {"key",
         {{"back", Kind::Literal}},
         "the back key",
         [](D& d, V, E) {
             d.engine_.input().PushBack();
             d.Step(1);
             return true;
         }},
        {"clock",
         {{"S", Kind::Forward, 0, kMaxScriptNumber, "seconds"}},
         "move the local wall clock S seconds forward without stepping frames",
         [](D& d, V a, E error) {
             // The driver may be built without a scripted clock, and then time cannot be moved.
             if (!d.clock_) {
                 error = "the clock is the system's here";
                 return false;
             }
             d.clock_->AdvanceSeconds(a[0].number);
             return true;
         }},
        {"dump",
         {{"FILE", Kind::Word, 0, 0, {}, true}},
         "write the state dump (JSON) to FILE, - (or nothing) for standard output",
         [](D& d, V a, E error) {
             const std::string& file = a[0].text;
             const std::string text = MakeStateDump(d.engine_).dump(2) + "\n";
             if (file.empty() || file == "-") {
                 // Flushed at once, so that a program reading the output gets the whole dump
                 // before the script goes on.
                 std::cout << text << std::flush;
                 return true;
             }
             // A write that fails (a full disk) shows only once the file is closed.
             std::ofstream out(file);
             out << text;
             out.close();
             if (!out) {
                 error = "cannot write " + file;
                 return false;
             }
             return true;
         }},
        {"shot",
         {{"FILE"}},
         "write the current frame as a PNG",
         [](D& d, V a, E error) {
             Picture picture;
             // Saves the frame already drawn and steps none, so input must have had its frame
             // beforehand. A failed capture skips the saving.
             if (!d.engine_.renderer().Capture(d.engine_.lastDrawList(), picture) ||
                 !d.engine_.renderer().SavePng(picture, a[0].text)) {
                 error = "cannot write a screenshot to \"" + a[0].text + "\"";
                 return false;
             }
             return true;
         }},
        {"net_idle",
         {},
         "step frames until no request of either HTTP client is in flight or waiting to retry "
         "(at most 30 s of real time)",
         [](D& d, V, E error) {
             // Requests run against real servers on the machine's clock, so the bound is real
             // time.
             const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             // Looks everything up afresh on each call, as frames run in between; a client or desk
             // that does not exist counts as idle.
             const auto busy = [&d] {
                 HttpClient* http = d.engine_.http();
                 const OrderDesk* desk = OrderDesk::Instance.get();
                 return !ServerApiManager::uniqueAPIs.empty() ||
                        PayCenterManager::InFlightCount() > 0 || (http && http->InFlight() > 0) ||
                        (desk && desk->Asking());
             };
             // Tested before the first frame, so an idle network returns without stepping.
             while (busy()) {
                 if (std::chrono::steady_clock::now() >= limit) {
                     error = "the network is still busy after 30 s of real time";
                     return false;
                 }
                 d.Step(1);
                 // Gives real replies time to arrive instead of spinning. Each pass still moves
                 // the game by 1/60 s, so game time can run well ahead of real time here.
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             }
             return true;
         }},
        {"web_go",
         {{"URL"}},
         "the open payment page moves to URL, as if the payer's page went there",
         [](D&, V a, E error) {
             PaymentWebCanvas* page = PaymentWebCanvas::Instance.get();
             // A page that exists but is hidden is refused as well.
             if (!page || !page->shown()) {
                 error = "no payment page is open";
                 return false;
             }
             // No frame is stepped here; a script that needs one asks for it itself.
             page->WebGo(a[0].text);
             return true;
         }},
        {"foreground",
         {},
         "the application returns to the foreground",
         [](D& d, V, E) {
             d.engine_.app().onForeground.Raise();
             d.Step(1);
             return true;
         }},
        {"quit",
         {},
         "end the script",
         [](D& d, V, E) {
             // Run tests this before reading another line. Nothing resets it, so a later Run on
             // the same driver returns success without reading anything.
             d.quit_ = true;
             return true;
         }},
    };
    return kCommands;
}

std::string ScriptDriver::Usage(const Command& command) {
    std::string usage(command.name);
    // Puts the plus sign in front of a forward argument, giving "clock +S".
    for (const Arg& arg : command.args)
        usage += (arg.kind == Kind::Forward ? " +" : " ") + std::string(arg.name);
    return usage;
}

PlaySteps ScriptDriver::Steps() {
    // The frame function captures this driver, so the returned object must not outlive it. It
    // reports success every time, because Step has no failure to pass on.
    return PlaySteps(engine_, [this] {
        Step(1);
        return true;
    });
}

void ScriptDriver::Step(int frames) {
    // The frame length is fixed, so a script's result does not hang on how fast the machine runs.
    // Zero or fewer frames do nothing.
    for (int i = 0; i < frames; ++i) engine_.Tick(kFrame);
}

ScriptResult ScriptDriver::Run(std::istream& script) {
    std::string line;
    int number = 0;
    // Both quit tests stand before getline, so no further line is taken from the stream once the
    // game or the script has ended.
    while (!quit_ && !engine_.app().quitRequested() && std::getline(script, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // script.
        ++number;
        // getline leaves the carriage return of a Windows line ending, which would otherwise
        // become part of the text of `type`.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string error;
        // Leading blanks are cut, but trailing ones stay because `type` takes its text as written.
        if (!Execute(line.substr(first), error))
            return {false, "script line " + std::to_string(number) + " \"" + line.substr(first) +
                               "\": " + error};
    }
    // The default result is a success, for the end of the script as well as for a quit.
    return {};
}

bool ScriptDriver::CentreOf(const std::string& name, Vec2& screen, std::string& error) {
    PlaySteps steps = Steps();
    if (steps.CentreOf(name, screen)) return true;
    error = steps.error();
    return false;
}

bool ScriptDriver::PressOn(const std::string& name, bool release, std::string& error) {
    Vec2 at;
    if (!CentreOf(name, at, error)) return false;
    engine_.input().PushPointerDown(at);
    Step(1);
    // Without a release the pointer stays down, for later `move` and `up` commands to carry on
    // from.
    if (!release) return true;
    engine_.input().PushPointerUp(at);
    Step(1);
    return true;
}

bool ScriptDriver::Execute(const std::string& line, std::string& error) {
    const std::vector<Word> words = SplitWords(line);
    // Run never passes a blank line, but a direct caller can; the empty name is then refused as
    // unknown.
    const std::string name = words.empty() ? "" : words.front().text;
    const Command* command = FindCommand(name);
    if (!command) {
        error = "unknown command \"" + name + "\" (the commands are " + CommandNames() + ")";
        return false;
    }
    Values args;
    // All words are checked before the handler starts, so a line with a bad word leaves the game
    // untouched.
    if (!ReadArguments(*command, line, words, args, error)) return false;
    return command->run(*this, args, error);
}

}  // namespace tf
