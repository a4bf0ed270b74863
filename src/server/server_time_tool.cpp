/*
 * Keeps the server clock as a base plus the unscaled engine time passed since it was set: a base
 * of 1000 set at 20 s reads 1015 at 35 s.
 */
#include "server/server_time_tool.h"

#include <cmath>
#include <limits>

#include "platform/engine.h"

namespace tf {
namespace {

float RealTimeSinceStartup() {
    const Engine* engine = Engine::Current();
    return engine ? static_cast<float>(engine->time().unscaledTime) : 0.0f;
}

}  // namespace

void ServerTimeTool::Set(double seconds) {
    if (seconds > 0 && seconds != base_) {
        base_ = seconds;
        setAt_ = RealTimeSinceStartup();
    }
}

double ServerTimeTool::ServerTimeSpanSeconds() {
    return base_ + static_cast<double>(RealTimeSinceStartup() - setAt_);
}

int32_t ServerTimeTool::ServerTimeSpanSecondsInt32() {
    const double rounded = std::nearbyint(ServerTimeSpanSeconds());
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    // Written as a negated test so that NaN, which fails every comparison, also lands here;
    // casting NaN or an out-of-range double to int32_t is undefined.
    if (!(rounded >= kMin)) return std::numeric_limits<int32_t>::min();
    if (rounded > kMax) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

void ServerTimeTool::Reset() {
    base_ = 0;
    setAt_ = 0;
}

}  // namespace tf
