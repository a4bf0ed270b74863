/*
 * Keeps marked objects across scene changes and gives animation clips ways to finish: stop or
 * disable the animator cached in Awake, or hide or destroy the object.
 */
#include "meta/scene_components.h"

#include "platform/engine.h"

namespace tf {

void DontDestroyOnLoad::Start() {
    engine().DontDestroyOnLoad(gameObject());
}

void OnEndAnimation::Awake() {
    ani = gameObject()->GetComponent<Animator>();
}
void OnEndAnimation::StopAni() {
    if (ani) ani->SetFloat("Speed", 0);
}
void OnEndAnimation::DisableAni() {
    if (ani) ani->setEnabled(false);
}
void OnEndAnimation::Disable() {
    gameObject()->SetActive(false);
}
void OnEndAnimation::Destroy() {
    engine().Destroy(gameObject());
}

}  // namespace tf
