/*
 * Writes the wallet's count, less the coins still in flight, into the label of each counter. A
 * counter listens to Wallet::changed from Awake until OnDestroy, but stands in the shared list
 * only from OnEnable to OnDisable. CoinFlight relies on that list to find where its coins land and
 * to have the counts rewritten as they do.
 */
#include "meta/coin_counter.h"

#include <algorithm>

#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/coin_flight.h"

namespace tf {

std::vector<Ref<CoinCounter>>& CoinCounter::Shown() {
    static std::vector<Ref<CoinCounter>> shown;
    return shown;
}

void CoinCounter::Awake() {
    if (!label) label = gameObject()->GetComponent<Text>();
    walletToken_ = Wallet::changed.Subscribe([this](int) { Refresh(); });
}

void CoinCounter::OnEnable() {
    Shown().push_back(this);
    Refresh();
}

void CoinCounter::OnDisable() {
    auto& shown = Shown();
    std::erase_if(shown, [this](const Ref<CoinCounter>& c) { return !c || c.get() == this; });
}

void CoinCounter::OnDestroy() {
    Wallet::changed.Unsubscribe(walletToken_);
    // Finds nothing to erase if OnDisable has already run.
    OnDisable();
}

void CoinCounter::Refresh() {
    if (!label) return;
    // Coins spent while others are still in the air never show the count below nothing.
    const int shown = std::max(0, Wallet::Coins() - CoinFlight::CoinsInTheAir());
    // With 120 coins owned and 200 in the air, this formats 0.
    const std::string text = GameManager::FormatCount(shown);
    if (label->text != text) label->text = text;
}

CoinCounter* CoinCounter::OnScreen() {
    auto& shown = Shown();
    std::erase_if(shown, [](const Ref<CoinCounter>& c) { return !c; });
    // OnEnable appends, so walking backwards finds the latest enabled counter first.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return it->get();
    return nullptr;
}

void CoinCounter::RefreshAll() {
    auto shown = Shown();  // a copy: refreshing changes nothing of the list, but be safe
    for (const Ref<CoinCounter>& c : shown)
        if (CoinCounter* counter = c.get()) counter->Refresh();
}

}  // namespace tf
