/*
 * Each change updates the saved count in place, saves, and only then raises the event, so a
 * subscriber that calls Coins() reads the new count.
 */
#include "data/wallet.h"

#include "data/game_manager.h"
#include "platform/log.h"
#include "platform/math.h"

namespace tf {

int Wallet::Coins() {
    return GameManager::dataSave.coin;
}

void Wallet::Credit(int n) {
    if (n < 0) {
        Log::Error("Wallet: a credit of " + std::to_string(n) + " coins is refused");
        return;
    }
    int& coin = GameManager::dataSave.coin;
    coin = AddClamped(coin, n);
    GameManager::SaveData();
    changed.Raise(coin);
}

bool Wallet::Spend(int n) {
    int& coin = GameManager::dataSave.coin;
    // With 50 coins, Spend(50) passes and leaves 0, while Spend(51) changes nothing.
    if (n < 0 || coin < n) return false;
    coin -= n;
    GameManager::SaveData();
    changed.Raise(coin);
    return true;
}

}  // namespace tf
