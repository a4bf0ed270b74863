#pragma once
// The out-of-lives popup of the map: buy a life for coins (or watch an advert).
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

    void Awake() override;
    void OnEnable() override;
    void Buy();
    void WatchAd();
    void OnRewarded();
    void Close();
};

}  // namespace tf
