#pragma once
// Small components that scene content puts on objects: the keep-alive marker and the actions
// that animation clips call at their end.
#include "platform/animator.h"
#include "platform/game_object.h"

namespace tf {

// Keeps its object across scene changes once it starts.
class DontDestroyOnLoad : public Behaviour {
  public:
    void Start() override;
};

class OnEndAnimation : public Behaviour {
  public:
    Animator* ani = nullptr;
    void Awake() override;
    void StopAni();
    void DisableAni();
    void Disable();
    void Destroy();
};

}  // namespace tf
