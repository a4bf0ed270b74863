/*
 * Runs the coin shop: it turns a tapped pack into a commodity for the deposit panel and answers
 * the outcome events. Start subscribes to the two events on FunctionDefine, and the tokens kept
 * there must be handed back before this object goes. Coins of a purchase are not added here: the
 * order book has done so by the time OnChargeSuccess runs, which shows the notice and starts the
 * flight.
 */
#include "payments/more_coin_popup.h"

#include "ads/admob.h"
#include "data/wallet.h"
#include "meta/coin_flight.h"
#include "meta/shop_requests.h"
#include "payments/coin_packs.h"
#include "payments/deposit_info_ui.h"
#include "platform/engine.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"

namespace tf {

void MoreCoinPopup::Awake() {
    instance = this;
    // The request looks at instance on each call instead of capturing this, so with no shop set it
    // does nothing.
    ShopRequests::openCoinShop = [] {
        if (MoreCoinPopup* shop = instance.get()) shop->ShowPopup();
    };
}

void MoreCoinPopup::Start() {
    FunctionDefine* define = FunctionDefine::Instance.get();
    if (!define) return;
    // Old tokens are given back first, so a second Start does not leave two handlers showing one
    // payment twice.
    Unsubscribe();
    successToken_ = define->chargeSuccessCallBackParams1.Subscribe(
        [this](const ChargeMallResponse::Commodity& c) { OnChargeSuccess(c); });
    failToken_ = define->chargeFailCallBackParams1.Subscribe(
        [this](const ChargeMallResponse::Commodity& c) { OnChargeFailed(c); });
}

// The handlers capture this, so they must not outlive it. Resetting the tokens makes a repeated
// call harmless.
void MoreCoinPopup::Unsubscribe() {
    FunctionDefine* define = FunctionDefine::Instance.get();
    if (define && successToken_) define->chargeSuccessCallBackParams1.Unsubscribe(*successToken_);
    if (define && failToken_) define->chargeFailCallBackParams1.Unsubscribe(*failToken_);
    successToken_.reset();
    failToken_.reset();
}

void MoreCoinPopup::OnDestroy() {
    Unsubscribe();
}

void MoreCoinPopup::ShowPopup() {
    if (popup) popup->SetActive(true);
    // Scaled game time stands still while the shop is open. Close sets the scale to 1, not to
    // whatever it was before.
    engine().setTimeScale(0);
}

void MoreCoinPopup::Close() {
    if (popup) popup->SetActive(false);
    engine().setTimeScale(1);
}

void MoreCoinPopup::BuyProdcutId(int index) {
    DebugLog::Log("MoreCoinPopup BuyProdcutId index = " + std::to_string(index));
    BuyProductByIndex(index);
}

ChargeMallResponse::Commodity MoreCoinPopup::MakeCommodity(int index) {
    auto it = ProductDataDict.find(index);
    const ProductData& pack = it != ProductDataDict.end() ? it->second : ProductDataDict.at(1);
    ChargeMallResponse::Commodity c;
    // OnChargeSuccess finds the pack and its button again by this id, so it has to stay the pack's
    // index.
    c.id = pack.index;
    c.amount = pack.amount;
    c.extra_items = std::map<std::string, double>{{"2", static_cast<double>(pack.coinCount)}};
    c.posision = pack.index;
    c.productId = pack.productId;
    return c;
}

void MoreCoinPopup::BuyProductByIndex(int index) {
    if (DepositInfoUI* deposit = DepositInfoUI::Instance.get()) deposit->Show(MakeCommodity(index));
}

void MoreCoinPopup::OnChargeSuccess(const ChargeMallResponse::Commodity& commodity) {
    // The order book credited the pack of the order in the save that settled it.
    DebugLog::Log("MoreCoinPopup OnChargeSuccess index = " + std::to_string(commodity.id));
    // An id outside the table gives a notice with 0 coins and no flight.
    const ProductData* pack = FindCoinPack(commodity.id);
    HelperFuncs::ShowNotice(Notice::Credited, "", pack ? pack->coinCount : 0);
    // ... and the player sees them arrive: they fly from the pack bought (or the screen's
    // middle, when the shop is not open) into the coin count on screen.
    std::optional<Rect> from;
    auto button = packButtons.find(commodity.id);
    if (shown() && button != packButtons.end() && button->second &&
        button->second->activeInHierarchy())
        if (auto* rt = button->second->GetComponent<RectTransform>()) from = rt->screenRect;
    if (CoinFlight* flight = CoinFlight::instance.get(); flight && pack)
        flight->Launch(pack->coinCount, from);
}

void MoreCoinPopup::OnChargeFailed(const ChargeMallResponse::Commodity& commodity) {
    DebugLog::Log("MoreCoinPopup OnChargeFailed index = " + std::to_string(commodity.id));
}

// Unlike a purchase, a reward is credited right here, so each call adds coins again.
void MoreCoinPopup::OnRewarded(int coinCount) {
    // The map's label and the top bar follow the wallet in whichever scene is open.
    Wallet::Credit(coinCount);
}

void MoreCoinPopup::WatchAds() {
    if (Admob* ads = Admob::instance.get()) ads->ShowRewardedAd(AD_REWARD_MORE_COIN);
}

}  // namespace tf
