#pragma once
// A coin count on screen (the home screen's pill, the map's, the top bar's in a level): the one
// writer of its label. It shows the wallet's count less the coins of a purchase still flying to
// it, so it counts up as they land and always comes to rest on what the wallet holds.
#include <vector>

#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class CoinCounter : public Behaviour {
  public:
    Text* label = nullptr;  // none: the object's own label

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Writes the count as it stands now.
    void Refresh();

    // The counter the player sees now (the last one shown); null when no scene shows one.
    static CoinCounter* OnScreen();
    // Every counter on screen writes its count again (coins landed, or a flight ended).
    static void RefreshAll();

  private:
    static std::vector<Ref<CoinCounter>>& Shown();
    Event<int>::Token walletToken_ = 0;
};

}  // namespace tf
