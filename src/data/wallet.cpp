#include "data/wallet.h"

#include <limits>

#include "data/game_manager.h"
#include "platform/log.h"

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
    coin = coin > std::numeric_limits<int>::max() - n ? std::numeric_limits<int>::max() : coin + n;
    GameManager::SaveData();
    changed.Raise(coin);
}

bool Wallet::Spend(int n) {
    int& coin = GameManager::dataSave.coin;
    if (n < 0 || coin < n) return false;
    coin -= n;
    GameManager::SaveData();
    changed.Raise(coin);
    return true;
}

}  // namespace tf
