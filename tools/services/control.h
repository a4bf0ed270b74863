#pragma once
// The test control of the local services, reachable on the same loopback port.
//
//   POST /control/next     {"path": "charge/mall", "outcome": "code", "code": 1204, "count": 1}
//       Sets how the next COUNT requests (default 1, at most 1000) to PATH are answered. PATH
//       is the address below "/api/" ("charge/mall", "charge/create/"; the payment centre's
//       are "v1/payments/paypal", "v1/client/orders/query"), or "*" for any path that has no
//       outcome of its own. Outcomes queue up per path in the order they are set,
//       so "two time-outs, then a normal answer" is two calls. OUTCOME is one of
//         "code"      the reply envelope with result code CODE (and MESSAGE when given); on
//                     a payment-centre path, a reply whose "status" is CODE (with an error
//                     of that code and MESSAGE unless CODE is 1)
//         "status"    HTTP status STATUS (default 500) with a short text body
//         "delay"     wait MS milliseconds (default 20000, at most 60000), then answer as usual
//         "drop"      the status line and headers, then the connection is closed mid-reply
//         "garbage"   HTTP 200 with a body that is neither JSON nor Base64
//         "gzip"      the usual answer, compressed as for "gz_compress" = 1 even when not asked
//         "declined"  the usual answer, but the payer declined: the order is not paid
//         "webview"   payment centre: a launch answers with step "webview", the pay page's
//                     address and its end markers instead of "complete" (a card launch also
//                     gets the Base64 of the page's helper script, enciphered under the
//                     app secret)
//         "browser"   payment centre: a launch answers with step "browser" and the pay page's
//                     address, for the system browser
//         "wait_form" payment centre: a launch answers with step "wait_form" and the fields
//                     of a form the game does not offer
//         "state"     payment centre: an order query answers with order state STATE (an
//                     integer: 0 created, 1 paying, 2 failed, 3 paid, 9 cancelled, …)
//         "reply"     HTTP 200 with BODY (a JSON object) as the whole reply, whatever the
//                     request asked: a hostile or mistaken service, word for word
//         "echo"      the usual answer with the request's parameters added as they arrived,
//                     card number and security code included, as a careless centre echoes
//                     them: "echo" (an object) and "echo_query" ("key=value&…"); for tests of
//                     what the game logs of a reply
//       A request to an outcome's path takes it whether or not its signature matched.
//       Answers {"ok": true}, or 400 with {"ok": false, "error": …}.
//   GET /control/requests  {"requests": [ … ]}: what arrived, oldest first (the last 1000):
//       "method", "path", "body" ("query", "form", "multipart", "json", "envelope"),
//       "signatureOk", "params" (the parameters without "signature"; an envelope's are the
//       opened ones), "files" (file parts), "headers", "outcome" ("" for none), "status",
//       "code" (the result code answered, null when the reply had none) and "ms".
//       Keys and signed texts never appear; of a card number only its last four digits are
//       kept, and a security code not at all.
//   GET /control/orders    {"paycentre": [ … ], "server": [ … ]}: every order each service
//       made. A payment-centre order has "order_no", "app_order_id", "channel", "amount" and
//       "currency" (as the launch sent them) and "state" (0 created, 1 paying, 2 failed, 3 paid,
//       9 cancelled); a game-server order has "order_id", "channel", "pack" (its charge id),
//       "amount", "coins" and "state" (0 created, 2 declined, 3 paid, 9 cancelled). State 3 is
//       an order the service took the money for. No card data is kept with an order.
//   POST /control/reset    forgets every outcome and the list of requests (orders stay).
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tf::services {

struct Outcome {
    enum class Kind {
        Code,
        Status,
        Delay,
        Drop,
        Garbage,
        Gzip,
        Declined,
        Webview,
        State,
        Browser,
        WaitForm,
        Reply,
        Echo,
    };
    Kind kind = Kind::Code;
    int code = 0;
    int status = 500;
    int delayMs = 20000;
    int state = 0;
    std::string message;
    nlohmann::ordered_json body;  // the whole reply, for "reply"
};

// The name of KIND as the control API spells it.
const char* OutcomeName(Outcome::Kind kind);

class Control {
  public:
    // Queues the outcome described by REQUEST (the body of POST /control/next); false and
    // ERROR when it is not one.
    bool SetNext(const nlohmann::json& request, std::string& error);
    // The outcome for the next request to PATH, taken off its queue.
    std::optional<Outcome> TakeNext(const std::string& path);
    void Record(nlohmann::json entry);
    nlohmann::json Requests() const;
    void Reset();

  private:
    struct Queued {
        Outcome outcome;
        int count = 1;
    };
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Queued>> next_;
    std::deque<nlohmann::json> requests_;
};

}  // namespace tf::services
