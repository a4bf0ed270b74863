/*
 * Turns the pointer and back events queued since the last BeginFrame into the state read during a
 * frame. Events are replayed in arrival order; the edge flags start each frame false, while held_
 * and the positions carry over.
 */
#include "platform/input.h"

namespace tf {

void Input::PushPointerDown(Vec2 screen) {
    queue_.push_back({Kind::Down, screen});
}
void Input::PushPointerMove(Vec2 screen) {
    queue_.push_back({Kind::Move, screen});
}
void Input::PushPointerUp(Vec2 screen) {
    queue_.push_back({Kind::Up, screen});
}
void Input::PushBack() {
    queue_.push_back({Kind::Back, {}});
}

void Input::BeginFrame() {
    down_ = up_ = back_ = false;
    for (const auto& e : queue_) {
        switch (e.kind) {
            case Kind::Down:
                position_ = pressPos_ = e.pos;
                down_ = held_ = true;
                break;
            case Kind::Move:
                position_ = e.pos;
                break;
            case Kind::Up:
                position_ = releasePos_ = e.pos;
                // A release without a press moves the position but raises no edge.
                if (held_) up_ = true;
                held_ = false;
                break;
            case Kind::Back:
                back_ = true;
                break;
        }
    }
    queue_.clear();
}

}  // namespace tf
