#pragma once
// What the board writes to and reads from the play scene's top bar: the coin, goal and move
// labels, the booster popup, and the level's goal itself, which the whole board reads. The top
// bar (play_ui/) is the one kind that fills it; the board sees only this part of it.
#include "data/level_records.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class PlayHud : public Behaviour {
  public:
    static inline Ref<PlayHud> instance;

    Text* tCoin = nullptr;
    Text* tTargetCount = nullptr;
    Text* tMoveCount = nullptr;
    TargetModule target;
    GameObject* boosterPopup = nullptr;

    // Takes the current level's first goal and shows its icon.
    virtual void Init() = 0;
    // NO_SPACE_LEFT: offered because no tray shape fits, so the popup says why and offers to
    // decline; the top bar's own button opens the plain choice.
    virtual void ShowBoosterPopup(bool noSpaceLeft) = 0;
};

// The level's goal while a top bar is up; null without one.
inline const TargetModule* CurrentTarget() {
    PlayHud* hud = PlayHud::instance.get();
    return hud ? &hud->target : nullptr;
}

inline bool TargetIs(int type) {
    const TargetModule* t = CurrentTarget();
    return t && t->type == type;
}

}  // namespace tf
