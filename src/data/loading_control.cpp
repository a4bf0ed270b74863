#include "data/loading_control.h"

#include "data/game_manager.h"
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
    onDataLoaded.Raise();
    engine().LoadScene("scn_home");
}

}  // namespace tf
