/*
 * Decides what a press of the back key does. Update drops the press while a scene change, a tap
 * released in the same frame or an open waiting panel has priority, then asks Topmost for the
 * frontmost shown BackAction and falls back to the scene's own step.
 */
#include "scenes/back_key.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "meta/load_scene_fading.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "server/waitting_ui.h"

namespace tf {
namespace {

// Depth first, as the canvas draws: a later one is drawn over an earlier one.
void CollectShown(GameObject& o, BackAction*& last) {
    // A hidden or dying object ends the walk for its whole subtree, so an action below it is not
    // found.
    if (!o.activeInHierarchy() || o.destroying()) return;
    if (auto* action = o.GetComponent<BackAction>(); action && action->enabled()) last = action;
    for (auto& child : o.children()) CollectShown(*child, last);
}

}  // namespace

BackAction* BackKey::Topmost(Engine& engine) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (const SceneSlot* slot : engine.loadedScenes())
        for (auto& root : slot->roots)
            if (auto* c = root->GetComponent<Canvas>(); c && c->enabled())
                canvases.emplace_back(c->sortingOrder, root.get());
    // Stable, so canvases of equal sortingOrder keep the order in which scenes and roots were
    // listed.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    BackAction* last = nullptr;
    for (auto& entry : canvases) CollectShown(*entry.second, last);
    return last;
}

void BackKey::Update() {
    Input& input = engine().input();
    if (!input.backPressed()) return;
    if (LoadSceneFading::Busy() || input.releasedThisFrame()) return;
    // A request is being answered: its panel waits for the answer, as its buttons do.
    if (WaittingUI* waiting = WaittingUI::Instance.get(); waiting && waiting->HasOpenedUI()) return;
    if (BackAction* popup = Topmost(engine())) {
        // An empty action still returns, which keeps the press from reaching onScene.
        if (popup->onBack) popup->onBack();
        return;
    }
    if (onScene) onScene();
}

void OnBack(GameObject* popupRoot, std::function<void()> action) {
    popupRoot->AddComponent<BackAction>()->onBack = std::move(action);
}

void MakeBackKey(Engine& engine, std::function<void()> onScene) {
    engine.CreateObject("BackKey")->AddComponent<BackKey>()->onScene = std::move(onScene);
}

}  // namespace tf
