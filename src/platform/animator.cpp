/*
 * Animates objects in two ways: Animator samples keyed clips, and ScaleTween runs a single scale
 * change. Each keeps its own clock, advanced in Update by game time or unscaled time, passes its
 * progress through Evaluate and writes the result to the object. Play restarts the clock and
 * applies the opening pose at once, while TweenScale sets up and enables the one ScaleTween an
 * object reuses.
 */
#include "platform/animator.h"

#include <cmath>
#include <numbers>

#include "platform/components.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tf {

// Progress is clamped to 0..1 and every curve runs from 0 to 1 apart from rounding, but the Back
// and Elastic curves leave that range on the way, so callers must accept values below 0 or above
// 1.
float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::OutBack: {
            // c1 sets how far the curve overshoots. At t = 0.5 the result is 1 - 0.338 + 0.425,
            // about 1.09, which is already past the end.
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        }
        case Ease::InBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return c3 * t * t * t - c1 * t * t;
        }
        case Ease::OutElastic: {
            // At t = 1 the formula would give about 1.0005, so both ends are returned exactly.
            if (t == 0 || t == 1) return t;
            const float c4 = 2 * std::numbers::pi_v<float> / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
        case Ease::OutBounce: {
            const float n1 = 7.5625f, d1 = 2.75f;
            // Four parabolas that meet at the value 1, at t = 1/2.75, 2/2.75 and 2.5/2.75. Each
            // later branch shifts t to the middle of its own arc, where the value dips to 0.75,
            // 0.9375 and 0.984375 in turn.
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

// Playing the current clip again restarts it. An unknown name still becomes the current one, but
// Update then leaves the pose alone and onClipEnd does not run.
void Animator::Play(const std::string& clip) {
    current_ = clip;
    time_ = 0;
    ended_ = false;
    if (auto it = clips.find(clip); it != clips.end()) Apply(it->second, 0);
}

void Animator::SetFloat(const std::string& name, float value) {
    floats_[name] = value;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0 : it->second;
}

void Animator::Update() {
    if (current_.empty() || ended_) return;
    auto it = clips.find(current_);
    if (it == clips.end()) return;
    const AnimClip& clip = it->second;
    const float dt = useRealTime ? engine().time().unscaledDeltaTime : engine().time().deltaTime;
    // "Speed" scales the clock: 2 plays twice as fast and 0 holds the pose.
    time_ += dt * GetFloat("Speed");
    const float len = clip.length();
    if (clip.loop && len > 0) {
        // The remainder is kept so a loop does not lose time: with a length of 2, a clock of 2.1
        // goes on at 0.1. A clip of zero length cannot wrap and ends through the branch below.
        time_ = std::fmod(time_, len);
    } else if (time_ >= len) {
        time_ = len;
        ended_ = true;
    }
    Apply(clip, time_);
    if (ended_ && onClipEnd) {
        // The callback may call Play, which overwrites current_, so it gets a copy of the name. It
        // runs last so that the old clip's pose cannot cover the first pose of a clip it starts.
        const std::string name = current_;
        onClipEnd(name);
    }
}

// Looks for the last key not after t and the key that follows it. With keys at 0, 1 and 3 and t =
// 2, it blends the second and third at half way, before easing. Ahead of the first key or past the
// last, both ends are the same key and its values are used as they are.
void Animator::Apply(const AnimClip& clip, float t) {
    if (clip.keys.empty()) return;
    const AnimKey* a = &clip.keys.front();
    const AnimKey* b = a;
    for (size_t i = 0; i + 1 < clip.keys.size(); ++i) {
        if (t >= clip.keys[i].time) {
            a = &clip.keys[i];
            b = &clip.keys[i + 1];
        }
    }
    if (t >= clip.keys.back().time) a = b = &clip.keys.back();
    const float span = b->time - a->time;
    const float k = span > 0 ? Evaluate(clip.ease, (t - a->time) / span) : 1;
    auto& tr = transform();
    // A property changes only when both keys hold it; otherwise the object keeps what it has.
    if (a->position && b->position) tr.localPosition = Vec3::Lerp(*a->position, *b->position, k);
    if (a->scale && b->scale) tr.localScale = Vec3::Lerp(*a->scale, *b->scale, k);
    if (a->tint && b->tint) {
        const Color c = Color::Lerp(*a->tint, *b->tint, k);
        if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) sr->color = c;
        if (auto* g = gameObject()->GetComponent<Graphic>()) g->color = c;
    }
}

void ScaleTween::Start() {
    if (delay <= 0) transform().localScale = from;
}

double Animator::SecondsToNextChange() const {
    // Only an answer of 0 gives way to the lower rate, so 20 frames per second becomes 0.05
    // seconds; any other answer passes through.
    const double every = EveryFrameWhile(playing() && GetFloat("Speed") != 0, useRealTime);
    return every == 0 && framesPerSecond > 0 ? 1.0 / framesPerSecond : every;
}

void ScaleTween::Update() {
    const float dt = useRealTime ? engine().time().unscaledDeltaTime : engine().time().deltaTime;
    elapsed_ += dt;
    // The delay runs on the same clock: with a delay of 0.2, a duration of 0.4 and 0.3 elapsed, t
    // is 0.25. A negative t means the tween is still waiting.
    const float t = duration > 0 ? (elapsed_ - delay) / duration : 1;
    if (t < 0) return;
    const float k = Evaluate(ease, t);
    transform().localScale = from + (to - from) * k;
    if (t >= 1) {
        transform().localScale = to;
        // The callback is moved out and the tween disabled before the call, so the callback can
        // start a new tween on this object without having it switched off afterwards.
        auto done = std::move(onComplete);
        setEnabled(false);
        if (done) done();
    }
}

ScaleTween* TweenScale(GameObject* object, Vec3 from, Vec3 to, float duration, Ease ease,
                       std::function<void()> onComplete) {
    if (!object) return nullptr;
    // An existing tween is reused, so a running one is replaced and its completion is dropped
    // without being called.
    ScaleTween* tween = object->GetComponent<ScaleTween>();
    if (!tween) tween = object->AddComponent<ScaleTween>();
    tween->from = from;
    tween->to = to;
    tween->duration = duration;
    tween->ease = ease;
    tween->onComplete = std::move(onComplete);
    tween->delay = 0;
    tween->useRealTime = false;
    tween->Restart();
    tween->setEnabled(true);
    object->transform().localScale = from;
    return tween;
}

void StopScaleTween(GameObject* object) {
    if (!object) return;
    if (ScaleTween* tween = object->GetComponent<ScaleTween>()) tween->Stop();
}

}  // namespace tf
