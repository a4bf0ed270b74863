/*
 * Stores the list of unfinished orders as one JSON array under a single key. Add and Take both
 * load the whole list, change it in memory and hand it to Write, so an entry that Load skips
 * leaves the store with the next change. Add flushes at once, while Take leaves the flush to its
 * caller.
 */
#include "payments/pending_orders.h"

#include "platform/json_text.h"
#include "platform/log.h"

namespace tf {

// The JSON library finds this by its name and argument type when Write converts the whole vector.
// Load reads the same four field names, so both must change together.
void to_json(nlohmann::json& j, const PendingOrder& o) {
    j = {{"order_no", o.order_no},
         {"app_order_id", o.app_order_id},
         {"pack", o.pack},
         {"route", o.route}};
}

std::vector<PendingOrder> PendingOrders::Load(const KeyValueStore& store) {
    std::vector<PendingOrder> orders;
    const std::optional<std::string> text = store.GetString(kStoreKey);
    if (!text || text->empty()) return orders;
    try {
        const nlohmann::json list = ParseJsonText(*text);
        if (!list.is_array()) throw std::runtime_error("not a list");
        for (const nlohmann::json& entry : list) {
            PendingOrder o;
            // is_object comes first because value() throws on anything else, which would end the
            // loop and lose the later entries. The null default makes a missing field fail its
            // type check just as a wrongly typed one does.
            if (!entry.is_object() || !entry.value("order_no", nlohmann::json()).is_string() ||
                !entry.value("app_order_id", nlohmann::json()).is_string() ||
                !entry.value("pack", nlohmann::json()).is_number_integer() ||
                !entry.value("route", nlohmann::json()).is_string()) {
                Log::Warning("A pending order that cannot be read is skipped");
                continue;
            }
            o.order_no = entry["order_no"].get<std::string>();
            o.app_order_id = entry["app_order_id"].get<std::string>();
            o.pack = entry["pack"].get<int>();
            o.route = entry["route"].get<std::string>();
            // Key() treats every route but the pay centre's as the game server's, so an unknown
            // route must not get into the list.
            if (o.route != PendingOrder::kRoutePayCenter &&
                o.route != PendingOrder::kRouteGameServer)
                continue;
            orders.push_back(std::move(o));
        }
    } catch (const std::exception& e) {
        Log::Warning(std::string("The pending orders cannot be read: ") + e.what());
    }
    return orders;
}

void PendingOrders::Write(KeyValueStore& store, const std::vector<PendingOrder>& orders) {
    if (orders.empty()) {
        store.DeleteKey(kStoreKey);
        return;
    }
    store.SetString(kStoreKey, nlohmann::json(orders).dump());
}

void PendingOrders::Add(KeyValueStore& store, const PendingOrder& order) {
    std::vector<PendingOrder> orders = Load(store);
    // The old entry goes first, so adding a key twice leaves one entry with the newer data at the
    // end.
    std::erase_if(orders, [&](const PendingOrder& o) { return o.Key() == order.Key(); });
    orders.push_back(order);
    Write(store, orders);
    store.Flush();
}

std::optional<PendingOrder> PendingOrders::Take(KeyValueStore& store, const std::string& key) {
    std::vector<PendingOrder> orders = Load(store);
    for (auto it = orders.begin(); it != orders.end(); ++it) {
        // An empty key matches nothing, so an answer without a number cannot take out an order
        // stored without one.
        if (key.empty() || it->Key() != key) continue;
        // Copied before the erase, which invalidates the iterator; the loop is left right after
        // for the same reason.
        PendingOrder taken = *it;
        orders.erase(it);
        Write(store, orders);
        return taken;
    }
    return std::nullopt;
}

}  // namespace tf
