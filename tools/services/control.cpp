/*
 * Keeps scripted outcomes queued by request path, and a log of recent requests. SetNext turns a
 * JSON order into a queued outcome with a use count, TakeNext hands these out one use at a time,
 * and Record and Requests fill and read the log. One mutex guards both the queues and the log.
 */
#include "control.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace tf::services {
namespace {

constexpr std::size_t kMaxRequestsKept = 1000;
constexpr int kMaxCount = 1000;
constexpr int kMaxDelayMs = 60000;

// Read in both directions: SetNext finds the kind by name, OutcomeName the name by kind. A new
// kind needs a row here, a larger array size and a place in SetNext's error text.
constexpr std::array<std::pair<Outcome::Kind, const char*>, 13> kNames{{
    {Outcome::Kind::Code, "code"},
    {Outcome::Kind::Status, "status"},
    {Outcome::Kind::Delay, "delay"},
    {Outcome::Kind::Drop, "drop"},
    {Outcome::Kind::Garbage, "garbage"},
    {Outcome::Kind::Gzip, "gzip"},
    {Outcome::Kind::Declined, "declined"},
    {Outcome::Kind::Webview, "webview"},
    {Outcome::Kind::State, "state"},
    {Outcome::Kind::Browser, "browser"},
    {Outcome::Kind::WaitForm, "wait_form"},
    {Outcome::Kind::Reply, "reply"},
    {Outcome::Kind::Echo, "echo"},
}};

// An integer member within [LOW, HIGH], FALLBACK when absent; nothing when it is not one.
std::optional<int> IntMember(const nlohmann::json& request, const char* key, int fallback, int low,
                             int high) {
    auto it = request.find(key);
    if (it == request.end()) return fallback;
    // A member that is present but of another type is refused, not replaced by the fallback; 5.0
    // counts as a float and fails too.
    if (!it->is_number_integer()) return std::nullopt;
    // Read wide so that the range is tested before narrowing: 3000000000 is refused, not wrapped
    // into an int.
    long long value = it->get<long long>();
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

const char* OutcomeName(Outcome::Kind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) return name;
    }
    return "";
}

bool Control::SetNext(const nlohmann::json& request, std::string& error) {
    if (!request.is_object()) {
        error = "the body must be a JSON object";
        return false;
    }
    auto path = request.find("path");
    auto kind = request.find("outcome");
    if (path == request.end() || !path->is_string() || path->get<std::string>().empty()) {
        error = "\"path\" must be a non-empty text";
        return false;
    }
    Queued queued;
    // A missing or non-text "outcome" matches no row, so it ends in the same error as an unknown
    // name.
    auto named = std::find_if(kNames.begin(), kNames.end(), [&](const auto& entry) {
        return kind != request.end() && kind->is_string() && *kind == entry.second;
    });
    if (named == kNames.end()) {
        error =
            "\"outcome\" must be one of code, status, delay, drop, garbage, gzip, declined, "
            "webview, state, browser, wait_form, reply, echo";
        return false;
    }
    queued.outcome.kind = named->first;
    // All five numbers are checked whatever the outcome, so a bad "ms" refuses even a "status"
    // order.
    auto count = IntMember(request, "count", 1, 1, kMaxCount);
    auto code = IntMember(request, "code", 0, INT32_MIN, INT32_MAX);
    auto status = IntMember(request, "status", 500, 100, 599);
    auto delay = IntMember(request, "ms", 20000, 0, kMaxDelayMs);
    auto state = IntMember(request, "state", 0, 0, 99);
    if (!count || !code || !status || !delay || !state) {
        error =
            "\"count\" (1-1000), \"code\", \"status\" (100-599), \"ms\" (0-60000) and "
            "\"state\" (0-99) must be integers in range";
        return false;
    }
    // IntMember has already turned a missing member into 0, so its presence has to be asked for
    // separately.
    if (queued.outcome.kind == Outcome::Kind::State && !request.contains("state")) {
        error = "the outcome \"state\" needs a \"state\"";
        return false;
    }
    if (queued.outcome.kind == Outcome::Kind::Reply) {
        auto body = request.find("body");
        if (body == request.end() || !body->is_object()) {
            error = "the outcome \"reply\" needs a \"body\" object";
            return false;
        }
        // The request and the stored body are different JSON types; going through text converts
        // one to the other.
        queued.outcome.body = nlohmann::ordered_json::parse(body->dump());
    }
    if (queued.outcome.kind == Outcome::Kind::Code && !request.contains("code")) {
        error = "the outcome \"code\" needs a \"code\"";
        return false;
    }
    queued.count = *count;
    queued.outcome.code = *code;
    queued.outcome.status = *status;
    queued.outcome.delayMs = *delay;
    queued.outcome.state = *state;
    // Unlike the numbers, a "message" of the wrong type is ignored without an error.
    if (auto message = request.find("message"); message != request.end() && message->is_string()) {
        queued.outcome.message = message->get<std::string>();
    }
    // Everything above works on locals, so a refused order leaves the queues untouched and the
    // lock is held only for the append.
    std::lock_guard lock(mutex_);
    next_[path->get<std::string>()].push_back(queued);
    return true;
}

std::optional<Outcome> Control::TakeNext(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = next_.find(path);
    // The "*" queue serves a path only when its own queue is missing or used up. Used-up queues
    // stay in the map, hence the tests for empty.
    if (it == next_.end() || it->second.empty()) it = next_.find("*");
    if (it == next_.end() || it->second.empty()) return std::nullopt;
    Queued& front = it->second.front();
    // Copied before the pop, which destroys the entry that front refers to. An entry with count 3
    // serves three calls and leaves the queue on the third.
    Outcome outcome = front.outcome;
    if (--front.count == 0) it->second.pop_front();
    return outcome;
}

void Control::Record(nlohmann::json entry) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(entry));
    // Entry 1001 pushes out the oldest, so the log holds the latest 1000.
    if (requests_.size() > kMaxRequestsKept) requests_.pop_front();
}

nlohmann::json Control::Requests() const {
    std::lock_guard lock(mutex_);
    // Starting from an explicit array makes an empty log come out as [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : requests_) list.push_back(entry);
    return {{"requests", list}};
}

void Control::Reset() {
    std::lock_guard lock(mutex_);
    next_.clear();
    requests_.clear();
}

}  // namespace tf::services
