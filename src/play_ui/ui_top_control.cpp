/*
 * Picks the picture and the wording for a level's goal and opens the popups reached from the play
 * scene's top bar. One goal record feeds both outputs: its type and colour select a sprite, which
 * the bar shows and whose name the goal popup writes into its text line. The goal popup finds the
 * bar and the board controller through their static instances, so its text is built in a coroutine
 * a frame after it opens, while a second coroutine times the tap hint.
 */
#include "play_ui/ui_top_control.h"

#include "ads/admob.h"
#include "board/block_color_define.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "meta/shop_requests.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "play_ui/booster_popup.h"

namespace tf {

void UITopControl::ShowGoal(const TargetModule& goal) {
    // With no sprite for the goal, the bar keeps the picture it already has.
    if (SpriteRef icon = TargetIcon(goal); icon && iTargetIcon) iTargetIcon->sprite = icon;
}

SpriteRef UITopControl::TargetIcon(const TargetModule& target) const {
    BlockColorDefine* colors = BlockColorDefine::instance.get();
    switch (target.type) {
        case TGT_COMBO:
            return sprCupX2;
        case TGT_FRUIT:
            return colors ? colors->GetFruitSpriteByColor(target.color) : nullptr;
        case TGT_DIRT:
            return colors ? colors->sprGridDirt : nullptr;
        case TGT_DOUBLE:
        case TGT_SCORE:
            return sprCup;
        case TGT_ICE:
            return colors ? colors->sprIce3 : nullptr;
        case TGT_COLOR:
            return colors ? colors->GetBlockSpriteByColor(target.color) : nullptr;
        default:
            // An unknown type answers with the icon on show, so ShowGoal changes nothing.
            return iTargetIcon ? iTargetIcon->sprite : nullptr;
    }
}

void UITopControl::ShowPausePopup() {
    if (pausePopup) pausePopup->SetActive(true);
    if (Admob* ads = Admob::instance.get()) ads->ShowIads();
}

void UITopControl::ShowBoosterPopup(bool noSpaceLeft) {
    // A won game is closing: coins spent now would buy nothing.
    if (GameplayControl* game = GameplayControl::instance.get(); game && game->isWin) return;
    if (!boosterPopup) return;
    // A popup the player already opened stays open, and now says why the game stopped.
    if (BoosterPopup* popup = boosterPopup->GetComponent<BoosterPopup>())
        popup->setNoSpaceLeft(noSpaceLeft);
    // The reason is handed over before activation, so it is already set when the popup becomes
    // active.
    if (!boosterPopup->activeSelf()) boosterPopup->SetActive(true);
}

std::string TargetPopup::GoalLine(const TargetModule& target, const std::string& iconName) {
    const GameTextElement& texts = GameManager::Texts();
    std::string line;
    switch (target.type) {
        case TGT_COMBO:
            line = texts.taskCombo;
            break;
        case TGT_FRUIT:
            line = texts.taskCommon;
            break;
        case TGT_DIRT:
            line = texts.taskDirt;
            break;
        case TGT_DOUBLE:
            line = texts.taskDouble;
            break;
        case TGT_SCORE:
            line = texts.taskScore;
            break;
        case TGT_ICE:
            line = texts.taskIce;
            break;
        case TGT_COLOR:
            line = texts.taskColor;
            break;
        default:
            break;
    }
    // An unknown type reaches this point with an empty line. With an amount of 20, {AMOUNT} in the
    // text becomes 20.
    line = ReplacePlaceholder(line, "{AMOUNT}", std::to_string(target.amount));
    return ReplacePlaceholder(line, "{ICON}", "<sprite name=" + iconName + ">");
}

void TargetPopup::OnEnable() {
    // Only the text is skipped once built; the hint starts over at each showing.
    if (!built_) StartCoroutine(BuildText());
    StartCoroutine(ShowTapHint());
}

Routine TargetPopup::ShowTapHint() {
    if (!tTapToContinue) co_return;
    // The label's own alpha, read before any fade (a popup closed mid-fade leaves it part way).
    if (hintAlpha_ < 0) hintAlpha_ = tTapToContinue->color.a;
    GameObject* hint = tTapToContinue->gameObject();
    hint->SetActive(false);
    // Real time: the hint comes on schedule whatever the game clock does.
    co_await WaitRealSeconds(kTapHintDelay);
    hint->SetActive(true);
    for (double t = 0; t < kTapHintFade; t += engine().time().unscaledDeltaTime) {
        // The first pass writes alpha 0 before the coroutine yields, so the label never flashes at
        // full strength. At t = 0.1 of 0.25 s it has 40% of its own alpha.
        tTapToContinue->color.a = hintAlpha_ * static_cast<float>(t / kTapHintFade);
        co_await NextFrame();
    }
    // The loop ends without writing the full value, so it is set here exactly.
    tTapToContinue->color.a = hintAlpha_;
}

Routine TargetPopup::BuildText() {
    co_await NextFrame();
    UITopControl* top = UITopControl::instance.get();
    GameplayControl* game = GameplayControl::instance.get();
    // Leaving here keeps built_ false, and the next showing tries again.
    if (!top || !game || !text) co_return;
    SpriteRef icon = top->TargetIcon(game->target());
    text->text = GoalLine(game->target(), icon ? icon->name : "");
    // Built once; a popup closed before its text was written writes it when shown again.
    built_ = true;
}

void UITopControl::ShowMoreCoinPopup() {
    ShopRequests::OpenCoinShop();
}

}  // namespace tf
