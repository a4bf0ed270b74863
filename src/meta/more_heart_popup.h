#pragma once
// The out-of-lives popup of the map: buy a life for coins (or watch an advert), or wait for the
// next one, whose countdown the popup shows running; when that life comes the popup goes.
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class MoreHeartPopup : public Behaviour {
  public:
    static inline Ref<MoreHeartPopup> instance;
    Button* bBuy = nullptr;
    Color col{1, 1, 1, 1};
    Color colAlpha{1, 1, 1, 0.5f};
    Text* tNoLife = nullptr;
    Text* tFillLife = nullptr;
    Text* bBuyText = nullptr;
    Text* bWatchText = nullptr;
    // "Next life in 0:42", ticking while the popup shows.
    Text* tNextLife = nullptr;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Buy();
    void WatchAd();
    void OnRewarded();
    void Close();

  private:
    void ShowNextLife();
    // Opened with no lives: the first life to come ends the wait.
    bool waitingForLife_ = false;
};

}  // namespace tf
