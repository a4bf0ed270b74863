#include "meta/load_scene_fading.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace tf {
namespace {

// The longest the covered screen waits for the new scene's pictures: a slow machine shows the
// scene late rather than never.
constexpr double kMostHeldForPictures = 2.0;

}  // namespace

void LoadSceneFading::LoadScene(const std::string& sceneName) {
    LoadSceneFading* self = instance.get();
    if (!self) {
        Log::Error("<color=red>No scene loader to load \"" + sceneName + "\"</color>");
        return;
    }
    if (self->loadSceneCoroutine) return;  // the first request wins
    if (!self->engine().HasScene(sceneName)) {
        Log::Warning("<color=orange>Scene \"" + sceneName + "\" is not part of this build</color>");
        return;
    }
    self->loadSceneCoroutine = self->StartCoroutine(self->LoadSequence(sceneName));
}

bool LoadSceneFading::Busy() {
    LoadSceneFading* self = instance.get();
    return self && self->loadSceneCoroutine;
}

Routine LoadSceneFading::LoadSequence(std::string sceneName) {
    float wait = 0;
    if (fading) {
        fading->alpha = 0;
        wait = fading->BeginFade(1);
    }
    // Real time: a popup that stopped the game clock does not hold the change up.
    co_await WaitRealSeconds(wait);
    engine().LoadScene(sceneName);
    co_await NextFrame();
    // The screen stays covered until the new scene's sprites are made, so it fades in smoothly.
    const double coveredAt = engine().time().unscaledTime;
    while (engine().renderer().PrepareProgress() < 1 &&
           engine().time().unscaledTime - coveredAt < kMostHeldForPictures)
        co_await NextFrame();
    if (fading) {
        fading->alpha = 1;
        fading->BeginFade(-1);
    }
    loadSceneCoroutine = {};
}

}  // namespace tf
