#pragma once
// The one owner of the player's paid orders, kept in the store. An order is written before its
// launch is sent, so a payment taken at launch is never lost to a game that dies before the
// answer is saved; it then moves launched -> known (the service named its number) -> paid,
// failed or cancelled, or to unresolved once it has been asked after long enough. Every
// answer is checked against the order it claims to be about before anything is credited, and
// a paid order credits the pack stored with it, through the wallet, in the same flush that
// marks it paid (every flush of the book carries the progress record when it has changed). Settled
// orders are remembered, so no order number or app order id is ever credited twice.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/key_value_store.h"

namespace tf {

enum class OrderState { Launched, Known, Paid, Failed, Cancelled, Unresolved };
const char* OrderStateName(OrderState state);

struct Order {
    std::string app_order_id;  // ours, made before the launch: the order's key
    std::string order_no;      // the payment centre's order number, or the game server's order id
    int pack = 0;              // the coin shop's pack index
    std::string route;         // kRoutePayCenter or kRouteGameServer
    std::string channel;       // "paypal" or "credit_card"
    OrderState state = OrderState::Launched;
    int asks = 0;        // starts at which the order was asked after
    int64_t opened = 0;  // Unix seconds when it was written

    static constexpr const char* kRoutePayCenter = "paycenter";
    static constexpr const char* kRouteGameServer = "server";
    bool Settled() const {
        return state == OrderState::Paid || state == OrderState::Failed ||
               state == OrderState::Cancelled;
    }
    bool Open() const { return state == OrderState::Launched || state == OrderState::Known; }
};

// What a service answered about an order, in one form for both routes.
struct OrderAnswer {
    std::string order_no;      // the number the answer names ("" when it names none)
    std::string app_order_id;  // the app order id it names ("" when none)
    int status = -1;           // the order state (3 paid)
    std::optional<double> amount;
    std::optional<std::string> currency;
};

enum class SettleOutcome {
    Credited,        // paid: the pack's coins are in the wallet
    AlreadySettled,  // an answer on an order that is settled already: nothing changes
    Mismatch,        // the answer is not about this order (or not for its price): ignored
    StillOpen,       // not final yet: the order stays to be asked again
    Closed,          // failed or cancelled: nothing credited
    NoSuchOrder,
};

class OrderBook {
  public:
    static constexpr const char* kStoreKey = "Tenfold_Orders";
    // What an earlier version of the game kept: orders from their launch reply on.
    static constexpr const char* kOldStoreKey = "Tenfold_PendingOrders";
    // Starts at which an open order is asked after before it is set aside as unresolved.
    static constexpr int kMaxAsks = 10;
    // Days after which an open order that still has no final answer is set aside.
    static constexpr int64_t kMaxDays = 30;
    // Settled orders remembered against a second credit.
    static constexpr size_t kRemembered = 500;

    // READONLY: only reads (the state dump), never moving or keeping anything aside.
    explicit OrderBook(KeyValueStore& store, bool readOnly = false);

    // Writes a new order for PACK before its launch is sent, and flushes.
    Order Open(const std::string& appOrderId, int pack, const std::string& route,
               const std::string& channel, int64_t nowSeconds);
    // The launch named ORDERNO for the order APPORDERID: it becomes known (flushed). Refused
    // (false, logged) when the number is another order's, or the order is settled.
    bool Know(const std::string& appOrderId, const std::string& orderNo);
    // The launch failed and named no order: nothing was charged, the order is closed.
    void LaunchFailed(const std::string& appOrderId);

    std::optional<Order> Find(const std::string& appOrderId) const;
    std::optional<Order> FindByNumber(const std::string& orderNo, const std::string& route) const;
    const std::vector<Order>& orders() const { return orders_; }
    // Orders still waiting for a final answer.
    std::vector<Order> OpenOrders() const;

    // ANSWER on the order APPORDERID: checked against it (the number and app order id it names,
    // the price and currency where it carries them), then the order's own pack is credited once
    // when it is paid.
    SettleOutcome Settle(const std::string& appOrderId, const OrderAnswer& answer);
    // One more start asked after the order; past the bounds it is set aside as unresolved
    // (logged). False when it is set aside now.
    bool NoteAsked(const std::string& appOrderId, int64_t nowSeconds);

  private:
    void Load();
    void Write();
    // Flushes what Write left pending, with the progress record when the game saves to this
    // store.
    void Commit();
    Order* Get(const std::string& appOrderId);
    bool NumberTaken(const std::string& orderNo, const std::string& route,
                     const std::string& except) const;

    KeyValueStore& store_;
    bool readOnly_ = false;
    std::vector<Order> orders_;
    std::vector<nlohmann::json> unreadable_;  // entries kept as they stand
};

}  // namespace tf
