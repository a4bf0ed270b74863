#pragma once
// The loading scene's loader: fills the bar for about a second, then in one frame reads
// everything the game needs and opens the home scene.
#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class LoadingControl : public Behaviour {
  public:
    Image* loadingBar = nullptr;
    // The shape shown on the loading screen; the loader leaves it alone.
    GameObject* moveBlock = nullptr;
    // The home scene's backdrop, which the bar waits for as it does for the popups' pictures:
    // the home scene opens without a fader, so its first frame would otherwise make it.
    SpriteRef nextBackdrop = nullptr;
    // Raised once everything is read, before the home scene opens: what starts from the loaded
    // progress (the lives timer, the sound switch) listens here.
    Event<> onDataLoaded;

    void Start() override { StartCoroutine(LoadingCoroutine()); }
    void CollectLaterPictures(DrawList& out) override;
    Routine LoadingCoroutine();
};

}  // namespace tf
