#pragma once
// The coin shop: seven coin packs for real money. A pack becomes a commodity record for the
// deposit panel; when the payment flow reports success, the pack's coins are credited to the
// saved progress and to whatever coin count the active scene shows.
#include <map>
#include <optional>
#include <string>

#include "payments/coin_packs.h"
#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "server/charge_messages.h"

namespace tf {

class MoreCoinPopup : public Behaviour {
  public:
    static inline Ref<MoreCoinPopup> instance;
    static inline const std::map<int, ProductData>& ProductDataDict = CoinPacks();

    GameObject* popup = nullptr;
    Button* bWatchAds = nullptr;
    Text* tWatchAds = nullptr;
    Text* tDescription = nullptr;
    // The pack buttons by pack index (set in the scene): a bought pack's coins fly from its own.
    std::map<int, GameObject*> packButtons;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowPopup();
    void Close();
    bool shown() const { return popup && popup->activeSelf(); }
    // A pack button.
    void BuyProdcutId(int index);
    // The pack of INDEX (pack 1 for an index outside the table) as the deposit panel's
    // commodity, and the panel opened with it.
    static void BuyProductByIndex(int index);
    static ChargeMallResponse::Commodity MakeCommodity(int index);
    void OnChargeSuccess(const ChargeMallResponse::Commodity& commodity);
    void OnChargeFailed(const ChargeMallResponse::Commodity& commodity);
    void OnRewarded(int coinCount);
    void OnRewarded() { OnRewarded(15); }
    void WatchAds();

  private:
    void Unsubscribe();
    std::optional<Event<const ChargeMallResponse::Commodity&>::Token> successToken_, failToken_;
};

}  // namespace tf
