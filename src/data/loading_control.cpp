#include "data/loading_control.h"

#include <algorithm>

#include "data/game_manager.h"
#include "platform/engine.h"

namespace tf {

namespace {

// The longest the bar waits for the popups' pictures past its second.
constexpr float kMostHeldForPictures = 3.0f;

}  // namespace

void LoadingControl::CollectLaterPictures(DrawList& out) {
    const Vec2 screen = engine().screenSize();
    if (!nextBackdrop || !(screen.x > 0 && screen.y > 0)) return;
    // Drawn over the whole screen, cut to cover it, as a backdrop is.
    DrawCmd cmd;
    cmd.sprite = nextBackdrop;
    cmd.dst = {0, 0, screen.x, screen.y};
    CropToCover(cmd, nextBackdrop->size);
    out.cmds.push_back(cmd);
}

Routine LoadingControl::LoadingCoroutine() {
    float t = 0;
    // The bar runs for at least a second and follows the pictures being made ahead (the popups
    // that outlive every scene). The test comes before the step, so the frame that fills the
    // bar is followed by one more before the loads.
    for (;;) {
        const float ready = engine().renderer().PrepareProgress();
        if (t >= 1 && (ready >= 1 || t >= 1 + kMostHeldForPictures)) break;
        t += engine().time().deltaTime;
        if (loadingBar) loadingBar->fillAmount = ready < 1 ? std::min(t, ready) : t;
        co_await NextFrame();
    }
    GameManager::LoadDataSaved();
    GameManager::LoadData();
    GameManager::LoadTexts();
    onDataLoaded.Raise();
    engine().LoadScene("scn_home");
}

}  // namespace tf
