#pragma once
// The one-time tutorial text of the eight tutorial levels, and the hand that acts out a drag.
#include "platform/components.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class TutorialHand : public Behaviour {
  public:
    SpriteRef sprClick = nullptr;
    SpriteRef sprRelease = nullptr;
    SpriteRenderer* render = nullptr;
    void Move(Vec3 start, Vec3 end) { StartCoroutine(HandRoutine(start, end)); }

  private:
    Routine HandRoutine(Vec3 start, Vec3 end);
};

class TutorialControl : public Behaviour {
  public:
    static inline Ref<TutorialControl> instance;
    GameObject* tutorialPopup = nullptr;
    RichText* tTutorial = nullptr;
    TutorialHand* tutorialHand = nullptr;
    bool isShowingTutorial = false;

    void Awake() override;
    void Update() override;
    void Init();
    void ShowTutorial(const std::string& str);
    // Shows or hides the hand's picture while a tutorial runs.
    void ShowHand(bool shown);
    // The text key of a tutorial level, or null for other levels.
    static const std::string* TutorialText(int level);

  private:
    Routine OpenWhenUncovered();
    // The goal popup (or the pause or booster popup) is up over the play scene.
    static bool PopupShown();
    // This frame's touch went down on a popup drawn over the play scene.
    bool TouchOnPopup() const;
};

}  // namespace tf
