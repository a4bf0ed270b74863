#include "data/loading_control.h"

#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "meta/timer_control.h"
#include "platform/engine.h"

namespace tf {

Routine LoadingControl::LoadingCoroutine() {
    float t = 0;
    // The test comes before the step, so the frame that fills the bar is followed by one more
    // before the loads.
    while (t < 1) {
        t += engine().time().deltaTime;
        if (loadingBar) loadingBar->fillAmount = t;
        co_await NextFrame();
    }
    GameManager::LoadDataSaved();
    GameManager::LoadData();
    GameManager::LoadTexts();
    if (TimerControl* timer = TimerControl::instance.get()) timer->OnStart();
    if (AudioManager* audio = AudioManager::instance.get()) {
        const float volume = GameManager::dataSave.isSoundOn ? 1.0f : 0.0f;
        if (audio->AS_SOUND) audio->AS_SOUND->setVolume(volume);
        if (audio->AS_MUSIC) audio->AS_MUSIC->setVolume(volume);
    }
    engine().LoadScene("scn_home");
}

}  // namespace tf
