/*
 * Stops the game clock while the out-of-lives popup is open and ends the stop again in Close. Buy,
 * OnRewarded and a life granted by the life timer all lead to Close, so the clock resumes
 * whichever way the life arrives. Update polls the shared save record for that life, and the map
 * is asked to redraw its hearts after a purchase or a reward.
 */
#include "meta/more_heart_popup.h"

#include "ads/admob.h"
#include "data/game_config.h"
#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/player_notices.h"
#include "meta/select_level_controler.h"
#include "meta/timer_control.h"
#include "platform/engine.h"

namespace tf {

void MoreHeartPopup::Awake() {
    const GameTextElement& texts = GameManager::Texts();
    if (tNoLife) tNoLife->text = texts.noLives;
    if (tFillLife) tFillLife->text = texts.payLives;
    if (bBuyText)
        bBuyText->text = ReplacePlaceholder(GameManager::UiText("buyFor"), "{AMOUNT}",
                                            GameManager::FormatCount(GameConfig::heartPrice));
    if (bWatchText) bWatchText->text = texts.watch;
    instance = this;
}

void MoreHeartPopup::OnEnable() {
    engine().setTimeScale(0);
    // Only the tint tells whether the price can be paid; the button is not disabled, so Buy checks
    // the coins again.
    if (bBuy && bBuy->targetGraphic)
        bBuy->targetGraphic->color = Wallet::Coins() >= GameConfig::heartPrice ? col : colAlpha;
    // Taken afresh at each opening. With a life already in hand it is false, and Update then only
    // refreshes the countdown.
    waitingForLife_ = GameManager::dataSave.heart < 1;
    ShowNextLife();
}

void MoreHeartPopup::Update() {
    // The life the player waited for has come: the popup says so and goes, the map's hearts
    // show it, and the level taps through again.
    if (waitingForLife_ && GameManager::dataSave.heart >= 1) {
        PlayerNotices::Post(GameManager::UiText("lifeReady"));
        return Close();
    }
    ShowNextLife();
}

void MoreHeartPopup::ShowNextLife() {
    if (!tNextLife) return;
    const TimerControl* timer = TimerControl::instance.get();
    const bool counting = timer && timer->Counting();
    // Hidden at five lives or with no time left. At 65 seconds the text gets "1:5", since seconds
    // are not padded.
    tNextLife->gameObject()->SetActive(counting);
    if (counting)
        tNextLife->text = ReplacePlaceholder(GameManager::UiText("nextLifeIn"), "{TIME}",
                                             TimerControl::FormatCountdown(timer->rebornHeartTime));
}

void MoreHeartPopup::Buy() {
    // The life is in the record before the wallet's save writes it.
    auto& save = GameManager::dataSave;
    if (Wallet::Coins() < GameConfig::heartPrice) return;
    save.heart += 1;
    // A refused payment takes the life back, so the record ends as it began.
    if (!Wallet::Spend(GameConfig::heartPrice)) {
        save.heart -= 1;
        return;
    }
    if (SelectLevelControler* map = SelectLevelControler::instance.get()) map->InitHeart();
    Close();
}

void MoreHeartPopup::WatchAd() {
    if (Admob* ads = Admob::instance.get()) ads->ShowRewardedAd(AD_REWARD_MORE_COIN);
}

void MoreHeartPopup::OnRewarded() {
    GameManager::dataSave.heart += 1;
    if (SelectLevelControler* map = SelectLevelControler::instance.get()) map->InitHeart();
    Close();
}

void MoreHeartPopup::Close() {
    gameObject()->SetActive(false);
    engine().setTimeScale(1);
}

}  // namespace tf
