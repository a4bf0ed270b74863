/*
 * Animates the clearing pictures frame by frame and pays out the coins that fly. The ageing
 * classes add deltaTime to an age in Update and turn it into a 0 to 1 share of their life, which
 * drives scale and alpha. The clear burst and the line sweep book their own destruction in Start,
 * while PutDownFlash and ScorePopup switch themselves off. Coin runs as a routine that ends in
 * Credit, which OnDestroy calls as well.
 */
#include "board/effects.h"

#include "board/gameplay_control.h"
#include "board/play_hud.h"
#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/audio_manager.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tf {

void ClearEffect::Start() {
    engine().Destroy(gameObject(), lifetime);
}

// At half its life OutQuad gives 0.75, so the burst stands at 1 + 0.35 × 0.75, about 1.26 times
// its size, while its alpha is 0.5.
void ClearEffect::Update() {
    age_ += engine().time().deltaTime;
    const float t = Clamp01(age_ / lifetime);
    const float s = 1 + (kGrowth - 1) * Evaluate(Ease::OutQuad, t);
    transform().localScale = {s, s, 1};
    if (render) render->color = kWhite.WithAlpha(1 - t);
    if (sparkle) {
        sparkle->color = kWhite.WithAlpha(1 - t);
        const float k = kSparkleFrom + (kSparkleTo - kSparkleFrom) * t;
        sparkle->gameObject()->transform().localScale = {k, k, 1};
    }
}

void LineBombEffect::Start() {
    engine().Destroy(gameObject(), 1.0);
}

void LineBombEffect::Update() {
    transform().localRotation = type == Horizontal ? 0.0f : 90.0f;
    // The halves move in the effect's own frame, which the rotation turns onto the line.
    if (line1)
        line1->transform().localPosition = line1->transform().localPosition + Vec3{-0.2f, 0, 0};
    if (line2)
        line2->transform().localPosition = line2->transform().localPosition + Vec3{0.2f, 0, 0};
}

Routine Coin::Fly() {
    co_await WaitRealSeconds(timing::kCoinFlyWait);
    const Vec3 start = transform().position();
    // Without a counter or a camera the end stays at the start: the coin waits out its flight in
    // place and is still credited.
    Vec3 end = start;
    PlayHud* top = PlayHud::instance.get();
    Camera* cam = engine().mainCamera();
    if (top && top->tCoin && cam) {
        if (auto* rt = top->tCoin->gameObject()->GetComponent<RectTransform>()) {
            end = cam->ScreenToWorldPoint(rt->screenRect.Center());
            end.z = start.z;
        }
    }
    // A rate per second, so a flight takes 1 / 2.2 to 1 / 1.8 s, about 0.45 to 0.56 s.
    const float speed = engine().random().Range(1.8f, 2.2f);
    float t = 0;
    while (t < 1) {
        t += engine().time().deltaTime * speed;
        transform().setPosition(Vec3::Lerp(start, end, Clamp01(t)));
        co_await NextFrame();
    }
    top = PlayHud::instance.get();  // asked again: frames have passed since
    if (top && top->tCoin)
        if (auto* anim = top->tCoin->gameObject()->GetComponent<Animator>()) anim->Play("bump");
    Credit();
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_COIN);
    engine().Destroy(gameObject());
}

void Coin::OnDestroy() {
    Credit();
}

// Fly calls this on arrival and OnDestroy again when the object goes; credited_ lets only the
// first call pay.
void Coin::Credit() {
    if (credited_) return;
    credited_ = true;
    Wallet::Credit(1);
}

void FadeOut::Update() {
    if (age_ == 0) base_ = transform().localScale;
    age_ += engine().time().deltaTime;
    const float t = Clamp01(age_ / lifetime);
    const float s = 1 + (growTo - 1) * Evaluate(Ease::OutQuad, t);
    transform().localScale = base_ * s;
    for (auto* sr : gameObject()->GetComponentsInChildren<SpriteRenderer>()) sr->color.a = 1 - t;
}

void PutDownFlash::Update() {
    age_ += engine().time().deltaTime;
    const float t = Clamp01(age_ / lifetime);
    if (render) render->color = kWhite.WithAlpha(0.8f * (1 - t));
    const float s = 1 + (kGrowth - 1) * t;
    transform().localScale = {s, s, 1};
    if (t >= 1) gameObject()->SetActive(false);
}

void ScorePopup::OnEnable() {
    age_ = 0;
    transform().localPosition = start_;
    if (label) label->color.a = 1;
}

void ScorePopup::Update() {
    age_ += engine().time().deltaTime;
    const float t = Clamp01(age_ / showFor);
    transform().localPosition = start_ + Vec3{0, 0.6f * Evaluate(Ease::OutQuad, t), 0};
    // Solid for the first 70% of its life, then a straight fade: at t = 0.85 the alpha is 0.5.
    if (label) label->color.a = t < 0.7f ? 1 : 1 - (t - 0.7f) / 0.3f;
    if (t >= 1) gameObject()->SetActive(false);
}

}  // namespace tf
