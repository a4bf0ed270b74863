// The engine's fast-forward: which frames a Tick may pass over without changing what the game
// does. Kept apart from the frame itself so the frame reads the same with it on or off.
#include <algorithm>
#include <limits>

#include "platform/engine.h"

namespace tf {
namespace {

// Frame times are sums of float steps; the same tolerance as the scheduler's.
constexpr double kTimeEpsilon = 1e-6;
// A long quiet stretch is passed over ten seconds at a time, so a caller stepping to a wall
// of its own (a time limit) still gets control back.
constexpr int64_t kMaxSkippedFrames = 600;

}  // namespace

void Engine::AdvanceClocks(double realDt) {
    ++time_.frameCount;
    time_.unscaledTime += realDt;
    time_.time += realDt * time_.timeScale;
    services_.clock->AdvanceFrame(realDt);
}

int64_t Engine::SkippableFrames(double frameDt) const {
    if (frameDt <= 0 || !pendingScene_.empty() || !input_.idle() || HooksPending()) return 0;
    for (Behaviour* b : behaviours_)
        if (b && b->awoken_ && b->isActiveAndEnabled() && !b->gameObject()->destroying_ &&
            b->NeedsEveryFrame())
            return 0;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    double gameDue = fastForwardLimit_ > time_.time ? fastForwardLimit_ : kNever;
    double realDue = kNever;
    for (const RoutineEntry& r : routines_) {
        if (r.dead || r.ownerLife.expired()) continue;
        switch (r.handle.promise().wait.kind) {
            case WaitKind::GameSeconds:
                gameDue = std::min(gameDue, r.dueTime);
                break;
            case WaitKind::RealSeconds:
                realDue = std::min(realDue, r.dueTime);
                break;
            case WaitKind::NextFrame:
                // A routine stepping once a frame animates by the frame's delta time and
                // catches up in the landing frame, unless its owner counts frames.
                if (r.owner->NeedsEveryFrame()) return 0;
                break;
            default:
                return 0;  // a condition is tested every frame
        }
    }
    for (const InvokeEntry& i : invokes_)
        if (!i.cancelled && !i.ownerLife.expired()) gameDue = std::min(gameDue, i.dueTime);
    for (const PendingDestroy& d : destroys_)
        if (d.object) gameDue = std::min(gameDue, d.dueTime);
    // Count the frames as the clocks would step them, so the landing frame is the one that
    // frame-by-frame stepping finds due, to the last rounding.
    double t = time_.time, u = time_.unscaledTime;
    int64_t quiet = 0;
    while (quiet < kMaxSkippedFrames) {
        t += frameDt * time_.timeScale;
        u += frameDt;
        if (t + kTimeEpsilon >= gameDue || u + kTimeEpsilon >= realDue) break;
        ++quiet;
    }
    return quiet;
}

}  // namespace tf
