#pragma once
// The one way the game changes scene after start-up: fade out, switch, fade back in.
#include <string>

#include "meta/fading.h"
#include "platform/game_object.h"

namespace tf {

class LoadSceneFading : public Behaviour {
  public:
    static inline Ref<LoadSceneFading> instance;
    Fading* fading = nullptr;
    RoutineHandle loadSceneCoroutine;

    void Awake() override { instance = this; }
    // Starts the change and returns at once; ignored while another change is under way.
    static void LoadScene(const std::string& sceneName);
    // A scene change is under way. The leaving scene's buttons then change nothing: a second
    // tap during the fade would change the level or the banner for a load that is dropped.
    static bool Busy();

  private:
    Routine LoadSequence(std::string sceneName);
};

}  // namespace tf
