#pragma once
// The coins of a purchase flying into the coin count on screen. The wallet is credited before
// they leave; the flight only shows the coins arriving: the count on screen holds back what is
// still in the air and counts up as each coin lands. A flight that cannot finish (the count it
// heads for is gone) simply ends, and every count shows the wallet again.
#include <memory>
#include <optional>
#include <vector>

#include "platform/draw.h"
#include "platform/game_object.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace tf {

class CoinCounter;

class CoinFlight : public Behaviour {
  public:
    static inline Ref<CoinFlight> instance;

    // Set in the scene: the flying coin's picture and size, and the copy of the coin count that
    // shows above any open popup while coins land on it (a pill with the coin and a label).
    SpriteRef sprCoin = nullptr;
    Vec2 coinSize{110, 110};
    Image* liftPill = nullptr;
    Image* liftIcon = nullptr;
    Text* liftLabel = nullptr;

    // A handful of coins, never more: one picture per coin of a big pack would be a blizzard.
    static constexpr int kMinPieces = 5, kMaxPieces = 8;
    // Real seconds (a popup stops the game clock): the burst out of where they were bought, the
    // gap between one coin's start and the next, one coin's flight.
    static constexpr float kBurstSeconds = 0.25f;
    static constexpr float kStaggerSeconds = 0.07f;
    static constexpr float kFlySeconds = 0.5f;
    // The count rests on screen this long after the last coin before its copy goes.
    static constexpr float kRestSeconds = 0.6f;
    static constexpr float kFadeSeconds = 0.3f;  // the end of the rest, as the copy fades

    // Sends COINS, already in the wallet, flying from FROM (screen pixels; none: the screen's
    // centre) into the coin count on screen. Nothing flies where no count shows.
    void Launch(int coins, std::optional<Rect> from = std::nullopt);
    // Coins in the wallet that have not landed yet: the counts on screen leave them out.
    static int CoinsInTheAir();
    // How many pictures carry COINS.
    static int PiecesFor(int coins);

    void Awake() override { instance = this; }
    void OnDestroy() override;
    void Update() override;
    double SecondsToNextChange() const override {
        return EveryFrameWhile(!flights_.empty() || rest_ > 0);
    }

  private:
    struct Flight {
        int inTheAir = 0;
        std::vector<Ref<GameObject>> pieces;
    };
    Routine Fly(std::shared_ptr<Flight> flight, Vec2 from);
    Routine FlyPiece(std::shared_ptr<Flight> flight, GameObject* piece, int coins, int k,
                     Vec2 from);
    void End(Flight& flight);
    // Places UI object O centred on screen point AT, SIZE reference pixels.
    void Place(GameObject* o, Vec2 at, Vec2 size) const;
    void PlaceOver(Graphic* copy, const Graphic* original, float alpha) const;
    // Where the count on screen is, if one shows; the copy above the popups follows it.
    std::optional<Vec2> Target();
    std::vector<std::shared_ptr<Flight>> flights_;
    float bump_ = 1;  // seconds since the last coin landed, for the count's little jump
    float rest_ = 0;  // real seconds the copy stays up after the last coin
};

}  // namespace tf
