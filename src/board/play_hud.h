#pragma once
// What the board writes to and reads from the play scene's top bar: the coin, goal and move
// labels, the goal's icon and the booster popup. The goal itself and its count are the board
// controller's; the top bar only shows them. The top bar (play_ui/) is the one kind that fills
// this; the board sees only this part of it.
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
    GameObject* boosterPopup = nullptr;

    // Shows the icon of the level's goal.
    virtual void ShowGoal(const TargetModule& goal) = 0;
    // NO_SPACE_LEFT: offered because no tray shape fits, so the popup says why and offers to
    // decline; the top bar's own button opens the plain choice.
    virtual void ShowBoosterPopup(bool noSpaceLeft) = 0;
};

}  // namespace tf
