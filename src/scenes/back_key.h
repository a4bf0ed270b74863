#pragma once
// The phone's back key: it closes the topmost popup or panel shown, the way that popup's own
// close button does; with none shown it takes the scene's own step back (pause a level, go home
// from the map, ask at home before quitting).
#include <functional>

#include "platform/game_object.h"

namespace tf {

// On a popup's root: what the back key does while this popup is the topmost one shown. An
// empty action keeps the press (a popup whose way out is not shown yet).
class BackAction : public Behaviour {
  public:
    std::function<void()> onBack;
};

// One per scene. Acts at most once a frame, and not at all while the scene is changing or a
// tap was let go in the same frame (the tap has already acted).
class BackKey : public Behaviour {
  public:
    // The scene's own step when no popup is shown; none: the press does nothing.
    std::function<void()> onScene;
    void Update() override;

    // The shown popup drawn in front of all the others, or null.
    static BackAction* Topmost(Engine& engine);
};

// Puts the back key's action on a popup's root.
void OnBack(GameObject* popupRoot, std::function<void()> action);
// Makes the scene's back key with its own step.
void MakeBackKey(Engine& engine, std::function<void()> onScene);

}  // namespace tf
