#pragma once
// The sandbox game server: answers the game's charging and identity-check operations as an
// operator's server would, with a fixed catalogue of coin packs and orders kept in memory.
// Every reply is the game's reply envelope (code, time, message, data). Orders are paid on the
// sandbox pay page, or settled by the page's commit: a commit that names no end address (the
// game committing straight away) pays, one whose end address is not the paid end page means
// the payer left without paying.
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "signing.h"

namespace tf::services {

struct ApiReply {
    int httpStatus = 200;
    nlohmann::ordered_json body;  // the reply envelope
};

// A reply envelope with CODE and MESSAGE and no data, stamped with the current time.
nlohmann::ordered_json Envelope(int code, const std::string& message);

class GameServer {
  public:
    // BASEURL is where this server is reached ("http://127.0.0.1:PORT"); the pay page
    // addresses handed to the game are below it.
    explicit GameServer(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

    // The answer to the operation at PATH (below "/api/") with its verified PARAMS. DECLINED:
    // the payer declines, so an order settled by this call is not paid.
    ApiReply Answer(const std::string& path, const ParamList& params, bool declined);

    // The sandbox pay page of ORDERID (HTML), or nothing when there is no such order.
    std::optional<std::string> PayPage(const std::string& orderId,
                                       const std::string& returnUrl = "");
    // The payer pressed Pay (PAID) or Cancel on the page: the address to go to next, or
    // nothing for an unknown order.
    std::optional<std::string> FinishOnPage(const std::string& orderId, bool paid);
    // The end page that the game watches for.
    static std::string EndPage(const std::string& orderId, const std::string& status);
    // Every order this server made, by order id, for the test control: "order_id", "channel",
    // "pack" (the charge id), "amount", "coins" and "state" (0 created, 2 declined, 3 paid,
    // 9 cancelled).
    nlohmann::ordered_json Orders();

  private:
    enum class OrderState { Created, Paid, Cancelled, Declined };
    struct Order {
        std::string id;
        std::string channel;
        int chargeId = 0;
        double amount = 0;
        int coins = 0;
        OrderState state = OrderState::Created;
    };

    ApiReply Channels() const;
    ApiReply Mall() const;
    ApiReply ChargeCreate(const ParamList& params);
    ApiReply ChargeCreateCredit();
    ApiReply WebviewCommit(const ParamList& params, bool declined);
    ApiReply FormCommit(const ParamList& params);
    ApiReply RecommendChannel() const;
    ApiReply UserChannels() const;
    ApiReply PaymentOrder(const ParamList& params);
    ApiReply PaymentQuery(const ParamList& params, bool declined);
    ApiReply Kyc(const std::string& path, const ParamList& params);

    // Creates an order under the caller's lock.
    Order& NewOrder(const std::string& channel, int chargeId);
    std::string PageUrl(const std::string& orderId) const;
    nlohmann::ordered_json Balance() const;

    std::string baseUrl_;
    std::mutex mutex_;
    std::map<std::string, Order> orders_;
    std::string lastCreditOrder_;
    std::map<std::string, int> kycStatus_;  // by kyc level
    int nextOrder_ = 1001;
    long long chips_ = 0;  // coins bought on this server, for the balances it reports
};

}  // namespace tf::services
