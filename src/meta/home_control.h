#pragma once
// The home scene: play, the audio switch, the support mail and the title.
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class HomeControl : public Behaviour {
  public:
    static inline Ref<HomeControl> instance;
    Button* bPlay = nullptr;
    Button* bSound = nullptr;
    Button* bMoreGame = nullptr;
    // The rating popup of this scene; shown at most once per run.
    GameObject* ratePopup = nullptr;
    static inline bool rateAskedThisRun = false;

    void Awake() override { instance = this; }
    void Start() override;
    void Play();
    void bSoundClick();
    void bMoreGames() {}
    // The support mail, as the deposit panel's contact link writes it.
    void SendEMail();
};

}  // namespace tf
