#include "meta/coin_flight.h"

#include <algorithm>
#include <cmath>

#include "meta/audio_manager.h"
#include "meta/coin_counter.h"
#include "platform/animator.h"
#include "platform/engine.h"

namespace tf {

namespace {

constexpr float kPi = 3.14159265f;
// Coins spread round where they were bought at the golden angle, so no two overlap however
// many fly, without a random draw that would shift the board's.
constexpr float kGoldenAngle = 2.39996323f;
constexpr float kBurstRadius = 150;  // reference pixels
// How far a coin's path bows away from the straight line, as a share of its length.
constexpr float kArc = 0.18f;
// The count's jump as a coin lands: this much bigger, back to rest in kBumpSeconds.
constexpr float kBump = 0.3f, kBumpSeconds = 0.15f;

}  // namespace

int CoinFlight::CoinsInTheAir() {
    CoinFlight* self = instance.get();
    if (!self) return 0;
    int coins = 0;
    for (const auto& f : self->flights_) coins += f->inTheAir;
    return coins;
}

int CoinFlight::PiecesFor(int coins) {
    const int wanted = coins >= 5000 ? kMaxPieces : coins >= 2000 ? 7 : coins >= 1000 ? 6 : 5;
    return std::clamp(std::min(wanted, coins), 0, kMaxPieces);
}

void CoinFlight::Launch(int coins, std::optional<Rect> from) {
    if (coins <= 0 || !CoinCounter::OnScreen()) return;
    const Vec2 screen = engine().screenSize();
    const Vec2 at = from && from->w > 0 ? from->Center() : Vec2{screen.x / 2, screen.y / 2};
    auto flight = std::make_shared<Flight>();
    flight->inTheAir = coins;
    flights_.push_back(flight);
    CoinCounter::RefreshAll();  // the count steps back to what it showed before the purchase
    StartCoroutine(Fly(flight, at));
}

Routine CoinFlight::Fly(std::shared_ptr<Flight> flight, Vec2 from) {
    const int pieces = PiecesFor(flight->inTheAir);
    const int share = flight->inTheAir / pieces;
    for (int k = 0; k < pieces; ++k) {
        GameObject* piece = engine().CreateObject("flyingCoin", gameObject());
        piece->AddComponent<RectTransform>();
        auto* image = piece->AddComponent<Image>();
        image->sprite = sprCoin;
        image->preserveAspect = true;
        Place(piece, from, coinSize * 0.4f);
        flight->pieces.push_back(piece);
        // The last coin brings what the even shares leave over.
        const int coins = k + 1 < pieces ? share : flight->inTheAir - share * (pieces - 1);
        StartCoroutine(FlyPiece(flight, piece, coins, k, from));
    }
    co_return;
}

Routine CoinFlight::FlyPiece(std::shared_ptr<Flight> flight, GameObject* piece, int coins, int k,
                             Vec2 from) {
    const float scale = Canvas::ScaleFor(engine().screenSize());
    const float angle = kGoldenAngle * static_cast<float>(k) + kPi / 2;
    const float radius = kBurstRadius * (0.6f + 0.4f * static_cast<float>(k % 3) / 2) * scale;
    const Vec2 spread = from + Vec2{std::cos(angle), std::sin(angle)} * radius;
    Ref<GameObject> self = piece;
    for (float t = 0; t < 1;) {
        t = std::min(1.0f, t + engine().time().unscaledDeltaTime / kBurstSeconds);
        const Vec2 at = from + (spread - from) * Evaluate(Ease::OutQuad, t);
        Place(piece, at, coinSize * (0.4f + 0.6f * Evaluate(Ease::OutBack, t)));
        co_await NextFrame();
        if (flight->inTheAir <= 0 || !self) co_return;
    }
    if (k > 0) co_await WaitRealSeconds(kStaggerSeconds * static_cast<float>(k));
    for (float t = 0; t < 1;) {
        if (flight->inTheAir <= 0 || !self) co_return;
        const std::optional<Vec2> target = Target();
        if (!target) {
            // The count it was heading for is gone (the scene changed): nothing left to show.
            End(*flight);
            co_return;
        }
        t = std::min(1.0f, t + engine().time().unscaledDeltaTime / kFlySeconds);
        const float e = Evaluate(Ease::InQuad, t);
        const Vec2 line = *target - spread;
        const Vec2 side = Vec2{-line.y, line.x} * (kArc * std::sin(kPi * t));
        Place(piece, spread + line * e + side, coinSize * (1 - 0.35f * e));
        co_await NextFrame();
    }
    if (flight->inTheAir <= 0 || !self) co_return;
    flight->inTheAir = std::max(0, flight->inTheAir - coins);
    engine().Destroy(piece);
    bump_ = 0;
    rest_ = kRestSeconds;
    CoinCounter::RefreshAll();
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_COIN);
}

void CoinFlight::End(Flight& flight) {
    flight.inTheAir = 0;
    for (const Ref<GameObject>& piece : flight.pieces)
        if (GameObject* o = piece.get()) engine().Destroy(o);
    flight.pieces.clear();
    CoinCounter::RefreshAll();
}

void CoinFlight::OnDestroy() {
    // The coins in the air go with their canvas; the counts show the wallet whole.
    flights_.clear();
    if (instance.get() == this) instance = nullptr;
    CoinCounter::RefreshAll();
}

std::optional<Vec2> CoinFlight::Target() {
    CoinCounter* counter = CoinCounter::OnScreen();
    if (!counter || !counter->label) return std::nullopt;
    auto* rt = counter->label->gameObject()->GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    // A count that is not drawn yet (its scene's first frame) is where the screen's top is.
    if (rt->screenRect.w <= 0) return Vec2{engine().screenSize().x / 2, 0};
    return rt->screenRect.Center();
}

void CoinFlight::Place(GameObject* o, Vec2 at, Vec2 size) const {
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) return;
    const Vec2 screen = engine().screenSize();
    const float scale = Canvas::ScaleFor(screen);
    if (scale <= 0) return;
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {at.x / scale, (screen.y - at.y) / scale};
    rt->sizeDelta = size;
}

void CoinFlight::PlaceOver(Graphic* copy, const Graphic* original, float alpha) const {
    if (!copy) return;
    auto* rt = original ? original->gameObject()->GetComponent<RectTransform>() : nullptr;
    const float scale = Canvas::ScaleFor(engine().screenSize());
    const bool shown = rt && rt->screenRect.w > 0 && scale > 0 && original->isActiveAndEnabled();
    copy->gameObject()->SetActive(shown);
    if (!shown) return;
    const Rect r = rt->screenRect;
    Place(copy->gameObject(), r.Center(), {r.w / scale, r.h / scale});
    copy->color = original->color.WithAlpha(original->color.a * alpha);
    if (auto* image = dynamic_cast<Image*>(copy))
        if (auto* from = dynamic_cast<const Image*>(original)) {
            image->sprite = from->sprite;
            image->preserveAspect = from->preserveAspect;
        }
}

void CoinFlight::Update() {
    std::erase_if(flights_, [](const auto& f) { return f->inTheAir <= 0; });
    const float dt = engine().time().unscaledDeltaTime;
    if (flights_.empty()) rest_ = std::max(0.0f, rest_ - dt);
    bump_ += dt;
    // While coins land, the count shows above whatever popup is open (the coin shop dims the
    // screen): a copy of it drawn over it, in its place, counting as it counts.
    CoinCounter* counter = flights_.empty() && rest_ <= 0 ? nullptr : CoinCounter::OnScreen();
    const Text* label = counter ? counter->label : nullptr;
    GameObject* pill = label ? label->gameObject()->parent() : nullptr;
    const Image* pillImage = pill ? pill->GetComponent<Image>() : nullptr;
    const Image* icon = nullptr;
    if (pill)
        for (const auto& child : pill->children())
            if (auto* image = child->GetComponent<Image>(); image && !icon) icon = image;
    // It sinks back under the popup once the last coin has rested a moment.
    const float alpha = flights_.empty() ? std::min(1.0f, rest_ / kFadeSeconds) : 1.0f;
    PlaceOver(liftPill, pillImage, alpha);
    PlaceOver(liftIcon, icon, alpha);
    PlaceOver(liftLabel, label, alpha);
    if (liftLabel && label && liftLabel->gameObject()->activeSelf()) {
        liftLabel->text = label->text;
        liftLabel->fontSize = label->fontSize;
        liftLabel->alignment = label->alignment;
        liftLabel->outline = label->outline.WithAlpha(label->outline.a * alpha);
        liftLabel->outlineWidth = label->outlineWidth;
        const float s = 1 + kBump * (1 - std::min(1.0f, bump_ / kBumpSeconds));
        liftLabel->transform().localScale = {s, s, 1};
    }
}

}  // namespace tf
