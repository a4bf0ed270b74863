#include "app/script_driver.h"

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

// Script numbers become frame counts, screen pixels and clock moves; past this bound they would
// not fit, and a huge wait would quietly run no frames at all.
constexpr double kMaxScriptNumber = 1e6;
// A wait steps every frame of it: a day of game time is the longest a script may ask for.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;

// The next word of the line as a number in [lo, hi] (the one reading of numbers that options
// share).
template <class T>
bool ReadNumber(std::istringstream& in, T lo, T hi, T& out) {
    std::string token;
    if (!(in >> token)) return false;
    const std::optional<T> value = ParseNumber(token, lo, hi);
    if (value) out = *value;
    return value.has_value();
}

// How many words each command takes after its name; `type` takes the rest of the line.
std::optional<int> MostArguments(const std::string& command) {
    static const std::pair<std::string_view, int> kCommands[] = {
        {"frames", 1}, {"wait", 1},       {"tap", 1},        {"press", 1},
        {"down", 2},   {"move", 2},       {"up", 0},         {"level", 1},
        {"key", 1},    {"clock", 1},      {"dump", 1},       {"shot", 1},
        {"quit", 0},   {"drag_shape", 3}, {"foreground", 0}, {"web_go", 1},
    };
    for (const auto& [name, count] : kCommands)
        if (command == name) return count;
    return std::nullopt;
}

}  // namespace

PlaySteps ScriptDriver::Steps() {
    return PlaySteps(engine_, [this] {
        Step(1);
        return true;
    });
}

void ScriptDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_.Tick(kFrame);
}

ScriptResult ScriptDriver::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (!quit_ && !engine_.app().quitRequested() && std::getline(script, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string error;
        if (!Execute(line.substr(first), error))
            return {false, "script line " + std::to_string(number) + " \"" + line.substr(first) +
                               "\": " + error};
    }
    return {};
}

bool ScriptDriver::CentreOf(const std::string& name, Vec2& screen, std::string& error) {
    PlaySteps steps = Steps();
    if (steps.CentreOf(name, screen)) return true;
    error = steps.error();
    return false;
}

bool ScriptDriver::Execute(const std::string& line, std::string& error) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (const std::optional<int> most = MostArguments(command)) {
        std::istringstream rest(line);
        std::string word;
        int words = -1;
        while (rest >> word) ++words;
        if (words > *most) {
            error = command + " takes " + (*most == 0 ? "no" : std::to_string(*most)) +
                    (*most == 1 ? " value" : " values") + ", not " + std::to_string(words);
            return false;
        }
    }
    if (command == "frames") {
        int n = 0;
        if (!ReadNumber(in, 0, static_cast<int>(kMaxScriptNumber), n)) {
            error = "frames wants a whole number from 0 to 1000000";
            return false;
        }
        Step(n);
        return true;
    }
    if (command == "wait") {
        double seconds = 0;
        if (!ReadNumber(in, 0.0, kMaxWaitSeconds, seconds)) {
            error = "wait wants seconds from 0 to 86400 (a day)";
            return false;
        }
        Step(static_cast<int>(std::ceil(seconds * 60 - 1e-9)));
        return true;
    }
    if (command == "tap" || command == "press") {
        std::string name;
        in >> name;
        Vec2 at;
        if (!CentreOf(name, at, error)) return false;
        engine_.input().PushPointerDown(at);
        Step(1);
        if (command == "tap") {
            engine_.input().PushPointerUp(at);
            Step(1);
        }
        return true;
    }
    if (command == "down" || command == "move") {
        double x = 0, y = 0;
        if (!ReadNumber(in, -kMaxScriptNumber, kMaxScriptNumber, x) ||
            !ReadNumber(in, -kMaxScriptNumber, kMaxScriptNumber, y)) {
            error = command + " wants X Y in screen pixels";
            return false;
        }
        const Vec2 at{static_cast<float>(x), static_cast<float>(y)};
        if (command == "down")
            engine_.input().PushPointerDown(at);
        else
            engine_.input().PushPointerMove(at);
        Step(1);
        return true;
    }
    if (command == "up") {
        engine_.input().PushPointerUp(engine_.input().mousePosition());
        Step(1);
        return true;
    }
    if (command == "type") {
        std::string name;
        in >> name;
        std::string text;
        std::getline(in, text);
        if (!text.empty() && text.front() == ' ') text.erase(0, 1);
        GameObject* o = engine_.FindObject(name);
        InputField* field = o ? o->GetComponent<InputField>() : nullptr;
        if (!field) {
            error = "no active input field named \"" + name + "\"";
            return false;
        }
        field->ActivateInputField();
        for (char c : text) {
            field->TypeCharacter(c);
            Step(1);
        }
        return true;
    }
    if (command == "level") {
        int n = 0;
        if (!ReadNumber(in, 1, kStageRecordCount, n)) {
            error = "level wants a level number from 1 to " + std::to_string(kStageRecordCount);
            return false;
        }
        PlaySteps steps = Steps();
        if (steps.OpenLevel(n)) return true;
        error = steps.error();
        return false;
    }
    if (command == "key") {
        std::string key;
        in >> key;
        if (key != "back") {
            error = "the only key is back";
            return false;
        }
        engine_.input().PushBack();
        Step(1);
        return true;
    }
    if (command == "clock") {
        std::string amount;
        in >> amount;
        const std::optional<double> seconds =
            amount.starts_with('+') ? ParseNumber(amount.substr(1), 0.0, kMaxScriptNumber)
                                    : std::nullopt;
        if (!seconds) {
            error = "clock wants +SECONDS, at most 1000000";
            return false;
        }
        if (!clock_) {
            error = "the clock is the system's here";
            return false;
        }
        clock_->AdvanceSeconds(*seconds);
        return true;
    }
    if (command == "dump") {
        std::string file;
        in >> file;
        const std::string text = MakeStateDump(engine_).dump(2) + "\n";
        if (file.empty() || file == "-") {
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
    }
    if (command == "shot") {
        std::string file;
        in >> file;
        Picture picture;
        if (file.empty() || !engine_.renderer().Capture(engine_.lastDrawList(), picture) ||
            !engine_.renderer().SavePng(picture, file)) {
            error = "cannot write a screenshot to \"" + file + "\"";
            return false;
        }
        return true;
    }
    if (command == "net_idle") {
        // Requests run against real servers on the machine's clock, so the bound is real time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto busy = [this] {
            HttpClient* http = engine_.http();
            const OrderDesk* desk = OrderDesk::Instance.get();
            return !ServerApiManager::uniqueAPIs.empty() || PayCenterManager::InFlightCount() > 0 ||
                   (http && http->InFlight() > 0) || (desk && desk->Asking());
        };
        while (busy()) {
            if (std::chrono::steady_clock::now() >= limit) {
                error = "the network is still busy after 30 s of real time";
                return false;
            }
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    if (command == "foreground") {
        engine_.app().onForeground.Raise();
        Step(1);
        return true;
    }
    if (command == "web_go") {
        std::string url;
        in >> url;
        PaymentWebCanvas* page = PaymentWebCanvas::Instance.get();
        if (url.empty()) {
            error = "web_go needs an address";
            return false;
        }
        if (!page || !page->shown()) {
            error = "no payment page is open";
            return false;
        }
        page->WebGo(url);
        return true;
    }
    if (command == "quit") {
        quit_ = true;
        return true;
    }
    if (command == "drag_shape") {
        constexpr int kLo = std::numeric_limits<int>::min(), kHi = std::numeric_limits<int>::max();
        int k = -1, x = -1, y = -1;
        if (!ReadNumber(in, kLo, kHi, k) || !ReadNumber(in, kLo, kHi, x) ||
            !ReadNumber(in, kLo, kHi, y)) {
            error = "drag_shape wants K X Y";
            return false;
        }
        PlaySteps steps = Steps();
        if (steps.DragShape(k, x, y)) return true;
        error = steps.error();
        return false;
    }
    error = "unknown command \"" + command + "\"";
    return false;
}

}  // namespace tf
