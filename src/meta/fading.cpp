#include "meta/fading.h"

#include "platform/engine.h"

namespace tf {

float Fading::BeginFade(int direction) {
    fadeDir = direction;
    return fadeSpeed;
}

void Fading::Start() {
    instance = this;
    engine().setTimeScale(1);
    alpha = 0;
}

void Fading::OnGUI() {
    // The fade moves by the fixed step per drawing pass, not by the frame's time.
    alpha = Clamp01(alpha + fadeDir * fadeSpeed * engine().time().fixedDeltaTime);
    if (alpha <= 0) return;
    const Vec2 screen = engine().screenSize();
    engine().AddGuiDraw(
        {fadeOutTexture, {0, 0, screen.x, screen.y}, fadeColor.WithAlpha(alpha), drawDepth});
}

}  // namespace tf
