#pragma once
// The one pointer path: mouse and touch both arrive as pointer down / move / up in screen
// pixels from the top left, plus the back key. Events are queued by the backend and applied
// at the start of a frame, so a press and a release in one frame are both seen.
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace tf {

class Input {
  public:
    // Fed by the backends and the automation driver.
    void PushPointerDown(Vec2 screen);
    void PushPointerMove(Vec2 screen);
    void PushPointerUp(Vec2 screen);
    void PushBack();
    // Typed text (UTF-8), delivered to the focused input field.
    void PushText(const std::string& text) { typed_ += text; }
    void PushBackspace() { ++backspaces_; }
    std::string TakeTyped() { return std::exchange(typed_, {}); }
    int TakeBackspaces() { return std::exchange(backspaces_, 0); }

    // Read by game code during a frame.
    bool GetMouseButtonDown() const { return down_; }
    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonUp() const { return up_; }
    Vec2 mousePosition() const { return position_; }
    bool backPressed() const { return back_; }

    // Applies the queued events; called by the engine at the start of a frame.
    void BeginFrame();
    // The press and release edges of this frame, for routing presses to objects.
    bool pressedThisFrame() const { return down_; }
    bool releasedThisFrame() const { return up_; }
    Vec2 pressPosition() const { return pressPos_; }
    Vec2 releasePosition() const { return releasePos_; }
    // Nothing queued, held or happening this frame: frames without input can pass unseen.
    bool idle() const {
        return queue_.empty() && typed_.empty() && backspaces_ == 0 && !held_ && !down_ && !up_ &&
               !back_;
    }

  private:
    enum class Kind { Down, Move, Up, Back };
    struct Queued {
        Kind kind;
        Vec2 pos;
    };
    std::vector<Queued> queue_;
    std::string typed_;
    int backspaces_ = 0;
    bool down_ = false, held_ = false, up_ = false, back_ = false;
    Vec2 position_, pressPos_, releasePos_;
};

}  // namespace tf
