#pragma once
// The full-screen fader drawn in front of everything while scenes change.
#include "platform/draw.h"
#include "platform/game_object.h"

namespace tf {

class Fading : public Behaviour {
  public:
    static inline Ref<Fading> instance;

    SpriteRef fadeOutTexture = nullptr;  // none: a plain colour
    Color fadeColor = Color::Hex(0x140F33);
    float fadeSpeed = 0.5f;
    int drawDepth = -100;
    float alpha = 0;
    int fadeDir = -1;

    // Sets the direction (+1 towards opaque, -1 towards clear) and returns fadeSpeed.
    float BeginFade(int direction);
    void Start() override;
    void OnGUI() override;
    // The fade goes on, every frame, until it is clear or fully covers the screen.
    double SecondsToNextChange() const override {
        return EveryFrameWhile(fadeDir > 0 ? alpha < 1 : alpha > 0, true);
    }
};

}  // namespace tf
