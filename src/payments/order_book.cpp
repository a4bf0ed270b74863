#include "payments/order_book.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "data/game_manager.h"
#include "data/wallet.h"
#include "payments/coin_packs.h"
#include "payments/pay_center_messages.h"
#include "platform/json_fields.h"
#include "platform/json_text.h"
#include "platform/keep_aside.h"
#include "platform/log.h"

namespace tf {
namespace {

constexpr int kPaySuccess = static_cast<int>(QueryOrderState::PaySuccess);

const char* const kStateNames[] = {"launched", "known",     "paid",
                                   "failed",   "cancelled", "unresolved"};

std::optional<OrderState> StateFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(kStateNames); ++i)
        if (name == kStateNames[i]) return static_cast<OrderState>(i);
    return std::nullopt;
}

// An entry as stored, the state by its name. Every field may be missing or damaged: the
// reader below decides what an entry needs.
struct StoredOrder {
    std::optional<std::string> app_order_id;
    std::optional<std::string> order_no;
    std::optional<int64_t> pack;
    std::optional<std::string> route;
    std::string channel;
    std::optional<std::string> state;
    int64_t asks = 0;
    int64_t opened = 0;
};
void VisitFields(json_fields::RecordOf<StoredOrder> auto& r, auto&& visit) {
    visit("app_order_id", r.app_order_id);
    visit("order_no", r.order_no);
    visit("pack", r.pack);
    visit("route", r.route);
    visit("channel", r.channel);
    visit("state", r.state);
    visit("asks", r.asks);
    visit("opened", r.opened);
}

// What an earlier version kept of an order: its launch reply's numbers and the pack.
struct OldPendingOrder {
    std::string order_no;
    std::string app_order_id;
    int pack = 0;
    std::string route;
};
void VisitFields(json_fields::RecordOf<OldPendingOrder> auto& r, auto&& visit) {
    visit("order_no", r.order_no);
    visit("app_order_id", r.app_order_id);
    visit("pack", r.pack);
    visit("route", r.route);
}

nlohmann::json ToJson(const Order& o) {
    StoredOrder s;
    s.app_order_id = o.app_order_id;
    s.order_no = o.order_no;
    s.pack = o.pack;
    s.route = o.route;
    s.channel = o.channel;
    s.state = OrderStateName(o.state);
    s.asks = o.asks;
    s.opened = o.opened;
    return json_fields::Write(s);
}

// An entry as stored; nothing for one that cannot be read. A damaged field it can do without
// (the channel, the asks, the time it was written) falls back rather than losing the order.
std::optional<Order> FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    StoredOrder s;
    std::vector<std::string> unread;
    json_fields::ReadSalvaging(j, s, unread);
    if (!s.app_order_id || !s.order_no || !s.route || !s.state || !s.pack ||
        !StateFromName(*s.state))
        return std::nullopt;
    if (*s.route != Order::kRoutePayCenter && *s.route != Order::kRouteGameServer)
        return std::nullopt;
    if (!FindCoinPack(static_cast<int>(std::clamp<int64_t>(*s.pack, 0, 1000)))) return std::nullopt;
    Order o;
    o.app_order_id = *s.app_order_id;
    o.order_no = *s.order_no;
    o.pack = static_cast<int>(*s.pack);
    o.route = *s.route;
    o.channel = s.channel;
    o.state = *StateFromName(*s.state);
    o.asks = static_cast<int>(std::clamp<int64_t>(s.asks, 0, 1 << 20));
    o.opened = s.opened;
    return o;
}

bool SameCurrency(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

const char* OrderStateName(OrderState state) {
    return kStateNames[static_cast<size_t>(state)];
}

OrderBook::OrderBook(KeyValueStore& store, bool readOnly) : store_(store), readOnly_(readOnly) {
    Load();
}

void OrderBook::Load() {
    orders_.clear();
    if (std::optional<std::string> text = store_.GetString(kStoreKey); text && !text->empty()) {
        try {
            const nlohmann::json list = ParseJsonText(*text);
            if (!list.is_array()) throw std::runtime_error("not a list");
            for (const nlohmann::json& entry : list) {
                if (std::optional<Order> o = FromJson(entry)) {
                    orders_.push_back(std::move(*o));
                } else {
                    // Kept as it stands and written back with the rest, never dropped.
                    if (!readOnly_)
                        Log::Warning("OrderBook: an order that cannot be read is kept as it is");
                    unreadable_.push_back(entry);
                }
            }
        } catch (const std::exception& e) {
            if (readOnly_) return;
            // The text goes aside before anything writes over it: the orders in it may be paid.
            const KeptAside aside = KeepAsideName(
                kStoreKey, [this, &text](const std::string& name) -> std::optional<bool> {
                    const std::optional<std::string> held = store_.GetString(name);
                    if (!held) return std::nullopt;
                    return *held == *text;
                });
            if (!aside.alreadyKept) store_.SetString(aside.name, *text);
            Commit();
            Log::Error(std::string("OrderBook: the orders cannot be read (") + e.what() +
                       "); kept under \"" + aside.name + "\"");
        }
    }
    if (readOnly_) return;
    // Orders an earlier version kept from their launch reply on join the book as known.
    if (std::optional<std::string> old = store_.GetString(kOldStoreKey); old) {
        try {
            const nlohmann::json list = ParseJsonText(*old);
            for (const nlohmann::json& e : list.is_array() ? list : nlohmann::json::array()) {
                if (!e.is_object()) continue;
                // One damaged entry costs only itself: the others may be paid.
                OldPendingOrder stored;
                try {
                    json_fields::Read(e, stored);
                } catch (const nlohmann::json::exception& error) {
                    Log::Warning(
                        std::string("OrderBook: an earlier pending order cannot be read (") +
                        error.what() + ")");
                    continue;
                }
                Order o;
                o.order_no = stored.order_no;
                o.app_order_id = stored.app_order_id;
                o.pack = stored.pack;
                o.route = stored.route;
                if (o.route == Order::kRouteGameServer) std::swap(o.order_no, o.app_order_id);
                if (o.order_no.empty() || !FindCoinPack(o.pack) ||
                    (o.route != Order::kRoutePayCenter && o.route != Order::kRouteGameServer))
                    continue;
                if (o.app_order_id.empty()) o.app_order_id = o.route + ":" + o.order_no;
                if (Get(o.app_order_id) || NumberTaken(o.order_no, o.route, "")) continue;
                o.channel = "paypal";
                o.state = OrderState::Known;
                orders_.push_back(std::move(o));
            }
        } catch (const std::exception&) {
            Log::Warning("OrderBook: the earlier pending orders cannot be read");
        }
        store_.DeleteKey(kOldStoreKey);
        Write();
        Commit();
    }
}

void OrderBook::Write() {
    // The oldest settled orders go first once there are many; open ones always stay.
    size_t settled = static_cast<size_t>(
        std::count_if(orders_.begin(), orders_.end(), [](const Order& o) { return o.Settled(); }));
    for (auto it = orders_.begin(); settled > kRemembered && it != orders_.end();) {
        if (it->Settled()) {
            it = orders_.erase(it);
            --settled;
        } else {
            ++it;
        }
    }
    nlohmann::json list = nlohmann::json::array();
    for (const Order& o : orders_) list.push_back(ToJson(o));
    for (const nlohmann::json& entry : unreadable_) list.push_back(entry);
    store_.SetString(kStoreKey, list.dump());
}

// The progress record changed this frame (the coins of an order just paid, or of a coin that
// landed) goes in the same transaction as the book: a kill after the flush never finds an order
// marked paid without its coins, nor coins without the mark that keeps them from a second
// credit. A book kept in another store than the game's (a tool's) flushes only its own.
void OrderBook::Commit() {
    if (GameManager::SavesTo(store_))
        GameManager::SaveNow();
    else
        store_.Flush();
}

Order* OrderBook::Get(const std::string& appOrderId) {
    if (appOrderId.empty()) return nullptr;
    for (Order& o : orders_)
        if (o.app_order_id == appOrderId) return &o;
    return nullptr;
}

std::optional<Order> OrderBook::Find(const std::string& appOrderId) const {
    for (const Order& o : orders_)
        if (!appOrderId.empty() && o.app_order_id == appOrderId) return o;
    return std::nullopt;
}

std::optional<Order> OrderBook::FindByNumber(const std::string& orderNo,
                                             const std::string& route) const {
    for (const Order& o : orders_)
        if (!orderNo.empty() && o.order_no == orderNo && o.route == route) return o;
    return std::nullopt;
}

bool OrderBook::NumberTaken(const std::string& orderNo, const std::string& route,
                            const std::string& except) const {
    for (const Order& o : orders_)
        if (o.order_no == orderNo && o.route == route && o.app_order_id != except) return true;
    return false;
}

std::vector<Order> OrderBook::OpenOrders() const {
    std::vector<Order> open;
    for (const Order& o : orders_)
        if (o.Open()) open.push_back(o);
    return open;
}

Order OrderBook::Open(const std::string& appOrderId, int pack, const std::string& route,
                      const std::string& channel, int64_t nowSeconds) {
    Order o;
    o.app_order_id = appOrderId;
    o.pack = pack;
    o.route = route;
    o.channel = channel;
    o.opened = nowSeconds;
    if (Get(appOrderId)) {
        Log::Error("OrderBook: order " + appOrderId + " is written already");
        return *Get(appOrderId);
    }
    orders_.push_back(o);
    Write();
    Commit();
    return o;
}

bool OrderBook::Know(const std::string& appOrderId, const std::string& orderNo) {
    Order* o = Get(appOrderId);
    if (!o || orderNo.empty()) return false;
    if (o->order_no == orderNo) return true;
    if (!o->order_no.empty() || o->Settled()) {
        Log::Warning("OrderBook: order " + appOrderId + " already has its number; " + orderNo +
                     " is refused");
        return false;
    }
    if (NumberTaken(orderNo, o->route, appOrderId)) {
        Log::Warning("OrderBook: order number " + orderNo + " belongs to another order; refused");
        return false;
    }
    o->order_no = orderNo;
    if (o->state == OrderState::Launched) o->state = OrderState::Known;
    Write();
    Commit();
    return true;
}

void OrderBook::LaunchFailed(const std::string& appOrderId) {
    Order* o = Get(appOrderId);
    if (!o || !o->order_no.empty() || !o->Open()) return;
    o->state = OrderState::Failed;
    Write();
    Commit();
}

SettleOutcome OrderBook::Settle(const std::string& appOrderId, const OrderAnswer& answer) {
    Order* o = Get(appOrderId);
    if (!o) {
        Log::Warning("OrderBook: an answer on unknown order " + appOrderId + " is ignored");
        return SettleOutcome::NoSuchOrder;
    }
    if (o->Settled()) {
        if (answer.status == kPaySuccess)
            Log::Warning("OrderBook: order " + appOrderId + " was settled already; not credited");
        return SettleOutcome::AlreadySettled;
    }
    const ProductData* pack = FindCoinPack(o->pack);
    // The answer must name this order: its number, or its app order id where it has no number
    // yet, and nothing that contradicts either.
    const bool numberNamed = !answer.order_no.empty();
    const bool appNamed = !answer.app_order_id.empty();
    bool about = numberNamed || appNamed;
    if (appNamed && answer.app_order_id != o->app_order_id) about = false;
    if (numberNamed && !o->order_no.empty() && answer.order_no != o->order_no) about = false;
    // A number the order does not have yet is taken only from an answer that ties it to this
    // order's app order id, and only when no other order holds it.
    if (numberNamed && o->order_no.empty() &&
        (!appNamed || NumberTaken(answer.order_no, o->route, o->app_order_id)))
        about = false;
    if (about && answer.amount && pack && !(std::fabs(*answer.amount - pack->amount) <= 0.005))
        about = false;
    if (about && answer.currency && !answer.currency->empty() &&
        !SameCurrency(*answer.currency, "USD"))
        about = false;
    if (!about || !pack) {
        Log::Warning("OrderBook: an answer naming order " + answer.order_no + "/" +
                     answer.app_order_id + " does not fit order " + appOrderId + "; ignored");
        return SettleOutcome::Mismatch;
    }
    if (o->order_no.empty() && numberNamed) o->order_no = answer.order_no;
    if (answer.status == kPaySuccess) {
        o->state = OrderState::Paid;
        Log::Info("OrderBook: order " + appOrderId + " (" + o->order_no + ") paid, pack " +
                  std::to_string(o->pack) + ": " + std::to_string(pack->coinCount) + " coins");
        Write();
        Wallet::Credit(pack->coinCount);
        // The paid mark and the coins it credits, in one transaction, before anything else.
        Commit();
        return SettleOutcome::Credited;
    }
    // A failed, cancelled or refunded payment is final; anything else may still be paid.
    using S = QueryOrderState;
    const auto settledStates = {S::PayFailed, S::PayCancel, S::PayBacking, S::PayBacked};
    if (std::any_of(settledStates.begin(), settledStates.end(),
                    [&](S s) { return answer.status == static_cast<int>(s); })) {
        o->state = answer.status == static_cast<int>(S::PayCancel) ? OrderState::Cancelled
                                                                   : OrderState::Failed;
        Write();
        Commit();
        return SettleOutcome::Closed;
    }
    if (o->state == OrderState::Launched && !o->order_no.empty()) o->state = OrderState::Known;
    Write();
    Commit();
    return SettleOutcome::StillOpen;
}

bool OrderBook::NoteAsked(const std::string& appOrderId, int64_t nowSeconds) {
    Order* o = Get(appOrderId);
    if (!o || !o->Open()) return false;
    ++o->asks;
    // Days count only once a service has answered about the order: a game left unopened for a
    // month still asks after its orders when it comes back.
    const bool tooOld = o->asks > 1 && o->opened > 0 && nowSeconds - o->opened > kMaxDays * 86400;
    if (o->asks >= kMaxAsks || tooOld) {
        o->state = OrderState::Unresolved;
        Log::Error("OrderBook: order " + appOrderId + " (" + o->order_no +
                   ") has no final answer after " + std::to_string(o->asks) +
                   " answers; set aside as unresolved");
        Write();
        Commit();
        return false;
    }
    Write();
    Commit();
    return true;
}

}  // namespace tf
