#pragma once
// The sandbox payment centre: creates orders for the game's launches, answers them "complete"
// (paid at once) or, when a test asks (or, for PayPal, when it was started so), "webview" with
// the address of its pay page and the end markers that page leads to, records what the payer does
// on the page, and answers order queries with each order's state. Every reply is the centre's own
// form: "info", "status" (1 is success) and "error" or "data". Orders are kept in memory.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "signing.h"

namespace tf::services {

struct PayCentreReply {
    int httpStatus = 200;
    nlohmann::ordered_json body;
};

// A reply with "status" 0 and the error CODE and MESSAGE.
nlohmann::ordered_json PayCentreFailed(int code, const std::string& message);

class PayCentre {
  public:
    // How a test asked the next request to be answered.
    struct Asked {
        bool webview = false;       // a launch shows the pay page
        bool browser = false;       // a launch sends the payer to the pay page in the browser
        bool waitForm = false;      // a launch asks for a form the game does not offer
        bool declined = false;      // a launch that completes is not paid
        std::optional<int> state;   // a query answers this order state
        std::optional<int> status;  // any reply answers this "status"
        std::string message;        // with this error message
    };

    // BASEURL is where the services are reached ("http://127.0.0.1:PORT"); SECRET is the app
    // secret, under which a card launch's helper scripts are enciphered.
    // PAYPALONPAGE: a PayPal launch waits on the pay page, as a real centre's does, unless the
    // test control asks otherwise.
    PayCentre(std::string baseUrl, std::string secret, bool paypalOnPage = false)
        : baseUrl_(std::move(baseUrl)), secret_(std::move(secret)), paypalOnPage_(paypalOnPage) {}

    // The answer to the operation at PATH (below "/api/v1/") with its verified PARAMS.
    PayCentreReply Answer(const std::string& path, const ParamList& params, const Asked& asked);

    // The order made for APPORDERID as the game server's order query answers it ("order_no",
    // "app_order_id", "amount", "status", …), or nothing when no launch made one.
    std::optional<nlohmann::ordered_json> QueryByAppOrderId(const std::string& appOrderId);
    // The pay page of order ORDERNO (HTML), or nothing when there is no such order.
    std::optional<std::string> PayPage(const std::string& orderNo,
                                       const std::string& returnUrl = "");
    // The payer pressed Pay (PAID) or Cancel: the end page to go to, or nothing for an unknown
    // order. A settled order stays as it is.
    std::optional<std::string> FinishOnPage(const std::string& orderNo, bool paid);
    // Every order the centre made, by order number, for the test control: "order_no",
    // "app_order_id", "channel", "amount" and "currency" as the game sent them, and "state".
    // No card data is kept with an order, so none can appear here.
    nlohmann::ordered_json Orders();
    // Where the pay page ends; the launch reply names it as the address fragment to watch.
    static constexpr const char* kEndMarker = "/sandbox/paycentre/end";

  private:
    struct Order {
        std::string orderNo;
        std::string appOrderId;
        std::string channel;
        std::string amount;  // as the game sent it
        std::string currency;
        int state = 0;
        std::string createdAt;
        std::string payAt;
    };

    PayCentreReply Launch(const std::string& channel, const ParamList& params, const Asked& asked);
    PayCentreReply Query(const ParamList& params, const Asked& asked);
    PayCentreReply Merchant(const ParamList& params) const;
    nlohmann::ordered_json OrderData(const Order& order, int state) const;
    std::string PageUrl(const std::string& orderNo) const;
    // The card page's helper: "IV#Base64(AES-CBC(Base64(script)))" under the app secret.
    nlohmann::ordered_json CardHelper(const std::string& orderNo) const;

    std::string baseUrl_;
    std::string secret_;
    bool paypalOnPage_ = false;
    std::mutex mutex_;
    std::map<std::string, Order> orders_;              // by order number
    std::map<std::string, std::string> byAppOrderId_;  // app order id to order number
    int nextOrder_ = 1001;
};

}  // namespace tf::services
