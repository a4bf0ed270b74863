// When the game next needs a frame: what lets a window rest while nothing on the screen moves.
// Kept apart from the frame itself, as the fast-forward is, so the frame reads the same either
// way; both ask the same scheduler.
#include <algorithm>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/web_view.h"

namespace tf {

bool Engine::HooksPending() const {
    for (size_t i = std::min(parkedUpTo_, pendingWake_.size()); i < pendingWake_.size(); ++i)
        if (Behaviour* b = pendingWake_[i];
            b->alive() && !b->awoken_ && b->gameObject()->activeInHierarchy())
            return true;
    for (Behaviour* b : behaviours_)
        if (b && b->awoken_ && !b->started_ && b->isActiveAndEnabled() &&
            !b->gameObject()->destroying_)
            return true;
    return false;
}

double Engine::RealSecondsTo(double gameTime) const {
    if (time_.timeScale <= 0) return Behaviour::kNoChange;
    return (gameTime - time_.time) / time_.timeScale;
}

double Engine::SecondsToNextFrame() const {
    // What the next frame does at once.
    if (!pendingScene_.empty() || !input_.idle()) return 0;
    if (ranAfterUpdate_ || HooksPending()) return 0;
    if (services_.http && services_.http->InFlight() > 0) return 0;  // answers come in a frame
    if (services_.web && services_.web->Busy()) return 0;     // a shown page turns every frame
    if (services_.renderer->PrepareProgress() < 1) return 0;  // its textures are made in one

    // What animates on its own.
    double next = Behaviour::kNoChange;
    for (Behaviour* b : behaviours_)
        if (b && b->awoken_ && b->isActiveAndEnabled() && !b->gameObject()->destroying_)
            next = std::min(next, b->SecondsToNextChange());

    // What the scheduler has due.
    for (const RoutineEntry& r : routines_) {
        if (r.dead || r.ownerLife.expired()) continue;
        switch (r.handle.promise().wait.kind) {
            case WaitKind::GameSeconds:
                next = std::min(next, RealSecondsTo(r.dueTime));
                break;
            case WaitKind::RealSeconds:
                next = std::min(next, r.dueTime - time_.unscaledTime);
                break;
            case WaitKind::Until:
                // Tested again in every frame the game runs: what makes it hold (a press, a
                // popup closed, another routine's end) comes in a frame of its own, and work
                // done after this routine was tested gets the frame after.
                break;
            default:
                return 0;  // the next frame resumes it
        }
    }
    for (const InvokeEntry& i : invokes_)
        if (!i.cancelled && !i.ownerLife.expired()) next = std::min(next, RealSecondsTo(i.dueTime));
    for (const PendingDestroy& d : destroys_)
        if (d.object) next = std::min(next, RealSecondsTo(d.dueTime));
    return std::max(0.0, next);
}

}  // namespace tf
