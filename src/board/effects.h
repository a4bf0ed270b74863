#pragma once
// The short-lived pictures that go with clearing: the clear burst, the line-bomb sweep, the
// coin that flies to the coin counter and the floating score popup.
#include "board/play_timings.h"
#include "platform/components.h"
#include "platform/game_object.h"

namespace tf {

// Shows the picture of the block being cleared, bursting outwards and fading; it ends itself.
class ClearEffect : public Behaviour {
  public:
    SpriteRenderer* render = nullptr;
    SpriteRenderer* sparkle = nullptr;
    float lifetime = timing::kClearBurstLife;
    // Over its life the burst grows to kGrowth times its size, and the sparkle from
    // kSparkleFrom to kSparkleTo times its own within it.
    static constexpr float kGrowth = 1.35f;
    static constexpr float kSparkleFrom = 0.6f, kSparkleTo = 1.8f;
    // Its end is a delayed destroy, a time the lose sequence's wait can count on.
    void Start() override;
    void Update() override;
    double SecondsToNextChange() const override { return EveryFrameWhile(age_ < lifetime); }

  private:
    float age_ = 0;
};

enum LineBombType : int { Horizontal = 0, Vertical = 1 };

// The two halves of a line bomb's sweep, flying apart along the line.
class LineBombEffect : public Behaviour {
  public:
    GameObject* line1 = nullptr;
    GameObject* line2 = nullptr;
    LineBombType type = Horizontal;
    void Start() override;
    void Update() override;
    // The halves move a fixed step per frame.
    bool NeedsEveryFrame() const override { return true; }
    double SecondsToNextChange() const override { return EveryFrameWhile(true); }
};

// A coin flying from a cleared cell to the top bar's coin counter.
class Coin : public Behaviour {
  public:
    void Start() override { StartCoroutine(Fly()); }
    // A coin still in the air when the board goes is the player's all the same.
    void OnDestroy() override;

  private:
    Routine Fly();
    // Adds the coin to the board's counter and the saved total, once.
    void Credit();
    bool credited_ = false;
};

// Fades and shrinks an effect over its life (explosions, ice shards).
class FadeOut : public Behaviour {
  public:
    float lifetime = 0.6f;
    float growTo = 1.4f;
    void Update() override;
    double SecondsToNextChange() const override { return EveryFrameWhile(age_ < lifetime); }

  private:
    float age_ = 0;
    Vec3 base_{0, 0, 0};
};

// A brief glow on a cell where a square lands; it switches itself off.
class PutDownFlash : public Behaviour {
  public:
    SpriteRenderer* render = nullptr;
    float lifetime = 0.3f;
    // It grows to this many times its size as it fades.
    static constexpr float kGrowth = 1.25f;
    void OnEnable() override { age_ = 0; }
    void Update() override;
    double SecondsToNextChange() const override { return EveryFrameWhile(age_ < lifetime); }

  private:
    float age_ = 0;
};

// Sits on the floating "+score" label: it rises a little, fades and hides itself; shown
// again, it starts over from its resting place.
class ScorePopup : public Behaviour {
  public:
    TextMesh* label = nullptr;
    float showFor = 0.9f;
    void Awake() override { start_ = transform().localPosition; }
    void OnEnable() override;
    void Update() override;
    double SecondsToNextChange() const override { return EveryFrameWhile(age_ < showFor); }

  private:
    float age_ = 0;
    Vec3 start_;
};

}  // namespace tf
