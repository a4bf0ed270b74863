#pragma once
// The orders whose payment started but whose outcome the game has not yet heard: kept in the
// store under their own key from the launch reply on, so that coins paid for are credited even
// when the game ends before the answer arrives. Writes wait for the next flush, so the save that
// credits the coins removes the order in the same commit.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/key_value_store.h"

namespace tf {

struct PendingOrder {
    std::string order_no;      // the payment centre's order number ("" on the game-server route)
    std::string app_order_id;  // our order id (the game server's on its route)
    int pack = 0;              // the coin shop's pack index
    std::string route;         // kRoutePayCenter or kRouteGameServer

    static constexpr const char* kRoutePayCenter = "paycenter";
    static constexpr const char* kRouteGameServer = "server";
    // The order's identity on its route.
    const std::string& Key() const { return route == kRoutePayCenter ? order_no : app_order_id; }
};
void to_json(nlohmann::json& j, const PendingOrder& o);

class PendingOrders {
  public:
    static constexpr const char* kStoreKey = "Tenfold_PendingOrders";

    // Every order kept in STORE; an entry that cannot be read is skipped (and logged).
    static std::vector<PendingOrder> Load(const KeyValueStore& store);
    // Keeps ORDER (replacing one with the same key) and flushes.
    static void Add(KeyValueStore& store, const PendingOrder& order);
    // Takes the order with KEY out (unflushed: the caller's save commits it); the order, or
    // nothing when no such order was pending, which is how a second answer is told apart.
    static std::optional<PendingOrder> Take(KeyValueStore& store, const std::string& key);

  private:
    static void Write(KeyValueStore& store, const std::vector<PendingOrder>& orders);
};

}  // namespace tf
