#pragma once
// The player's coins: the one owner of the saved `coin` count. Every coin the game gives or
// takes (a coin landing on the board, a booster, a life bought, a video reward, a paid coin
// pack) goes through Credit or Spend, which clamp, save the progress (stored by the end of the
// frame, GameManager::SaveData) and tell whoever shows the count (each scene's coin counter)
// through `changed`. A paid order's coins are flushed at once by the order book, with the
// order's paid mark.
#include "platform/event.h"

namespace tf {

class Wallet {
  public:
    // The coins owned now.
    static int Coins();
    // Adds N coins (N < 0 is refused), held at the largest count a record can store, and saves.
    static void Credit(int n);
    // Takes N coins and saves; false, with nothing changed, when fewer than N are owned or N is
    // negative.
    static bool Spend(int n);
    // Raised with the new count after every change.
    static inline Event<int> changed;
};

}  // namespace tf
