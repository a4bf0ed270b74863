#pragma once
// A simple animator: named clips of position / scale / tint keys, played on the object it sits
// on, with a callback when a clip reaches its end (where the game puts its end-of-clip events).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"

namespace tf {

// OutBack overshoots its end and settles; InBack pulls back first, then goes.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InBack, OutElastic, OutBounce };
float Evaluate(Ease ease, float t);

struct AnimKey {
    float time = 0;
    std::optional<Vec3> position;  // local
    std::optional<Vec3> scale;
    std::optional<Color> tint;
};

struct AnimClip {
    std::vector<AnimKey> keys;  // in time order
    bool loop = false;
    Ease ease = Ease::Linear;  // between keys
    float length() const { return keys.empty() ? 0 : keys.back().time; }
};

class Animator : public Behaviour {
  public:
    std::map<std::string, AnimClip> clips;
    bool useRealTime = false;
    // How often the pose is redrawn; 0: every frame. A gentle loop behind an idle screen (a
    // drift, a breathing button) looks as smooth at a lower rate and lets the screen rest
    // between its steps.
    float framesPerSecond = 0;
    // Runs when a clip that does not loop reaches its end.
    std::function<void(const std::string& clip)> onClipEnd;

    void Play(const std::string& clip);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    const std::string& current() const { return current_; }
    bool playing() const { return !current_.empty() && !ended_; }

    void Update() override;
    double SecondsToNextChange() const override;

  private:
    void Apply(const AnimClip& clip, float t);
    std::map<std::string, float> floats_{{"Speed", 1.0f}};
    std::string current_;
    float time_ = 0;
    bool ended_ = false;
};

// Scales its object from one scale to another over a time, then calls back and removes itself.
class ScaleTween : public Behaviour {
  public:
    Vec3 from{1, 1, 1}, to{1, 1, 1};
    float duration = 0.3f;
    float delay = 0;
    Ease ease = Ease::OutBack;
    bool useRealTime = false;
    std::function<void()> onComplete;
    void Restart() { elapsed_ = 0; }
    // Ends the tween where it stands, without its completion.
    void Stop() {
        onComplete = nullptr;
        setEnabled(false);
    }
    void Start() override;
    void Update() override;
    double SecondsToNextChange() const override { return EveryFrameWhile(true, useRealTime); }

  private:
    float elapsed_ = 0;
};

// Starts a scale tween on OBJECT (replacing one that runs, with no delay, on game time) and
// returns it.
ScaleTween* TweenScale(GameObject* object, Vec3 from, Vec3 to, float duration, Ease ease,
                       std::function<void()> onComplete = {});
// Stops the scale tween running on OBJECT, if any.
void StopScaleTween(GameObject* object);

}  // namespace tf
