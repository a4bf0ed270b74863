#pragma once
// The play scene's top bar: coins, goal progress, moves left and the goal's icon, and the pause
// button; it shows the goal the board controller keeps (board/play_hud.h). Also the goal popup
// that opens with the scene.
#include "board/play_hud.h"
#include "data/level_records.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class UITopControl : public PlayHud {
  public:
    static inline Ref<UITopControl> instance;

    Image* iTargetIcon = nullptr;
    SpriteRef sprCup = nullptr;
    SpriteRef sprCupX2 = nullptr;
    GameObject* pausePopup = nullptr;

    void Awake() override {
        instance = this;
        PlayHud::instance = this;
    }
    void ShowGoal(const TargetModule& goal) override;
    void ShowPausePopup();
    void ShowBoosterPopup(bool noSpaceLeft) override;
    void ShowMoreCoinPopup();
    // The icon picture of a goal.
    SpriteRef TargetIcon(const TargetModule& goal) const;
};

// The goal of the level in one line, the goal's icon inline; a tap anywhere closes it. A moment
// after it opens, a line under the goal tells a player who waits how to go on.
class TargetPopup : public Behaviour {
  public:
    RichText* text = nullptr;
    Text* tTapToContinue = nullptr;
    // Long enough to read the goal first; the hint then fades in over kTapHintFade.
    static constexpr double kTapHintDelay = 1.2, kTapHintFade = 0.25;
    void OnEnable() override;
    void OnPointerClick() override { gameObject()->SetActive(false); }
    // The goal line for a target, placeholders filled.
    static std::string GoalLine(const TargetModule& target, const std::string& iconName);

  private:
    Routine BuildText();
    Routine ShowTapHint();
    bool built_ = false;
    float hintAlpha_ = -1;
};

}  // namespace tf
