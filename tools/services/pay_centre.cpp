/*
 * Keeps sandbox orders in memory and moves them from created to paid, failed or cancelled. Answer
 * picks the operation; Launch makes or finds the order and either settles it at once or leaves it
 * paying with a page address, after which PayPage shows it and FinishOnPage settles it. The
 * queries read the same two maps: orders_ holds the records, byAppOrderId_ leads to them, and
 * mutex_ guards both. A refused launch or query says so in the reply body, under HTTP status 200.
 */
#include "pay_centre.h"

#include <ctime>

#include "codec.h"
#include "order_states.h"
#include "pay_page.h"

namespace tf::services {
namespace {

constexpr int kMissingParameter = 400;
constexpr int kNoSuchOrder = 404;
constexpr int kCardDeclined = 402;

// What the game may send as an order id or amount: plain text of a sane length.
bool IsPlainValue(const std::string& text, std::size_t maxSize) {
    // The size counts bytes, and bytes from 0x80 up pass, so UTF-8 text is accepted; control
    // characters and DEL are not.
    if (text.empty() || text.size() > maxSize) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string NowUtc() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// A card the sandbox charges: 13 to 19 digits that pass the Luhn check, and a 3 or 4 digit
// security code.
bool IsChargeableCard(const std::string& number, const std::string& cvc) {
    if (number.size() < 13 || number.size() > 19 || cvc.size() < 3 || cvc.size() > 4) return false;
    int sum = 0;
    bool twice = false;
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        if (*it < '0' || *it > '9') return false;
        int d = *it - '0';
        // Luhn doubles every second digit from the right and adds the digits of the product: 7
        // gives 14, and 14 - 9 = 5 = 1 + 4. The && keeps d as it is when twice is not set.
        if (twice && (d *= 2) > 9) d -= 9;
        sum += d;
        twice = !twice;
    }
    for (char c : cvc)
        if (c < '0' || c > '9') return false;
    return sum % 10 == 0;
}

// The sandbox card page's helper: fills the payer's name in and presses nothing. Like a real
// payment centre's, it goes out as IV "#" Base64 of the AES-CBC cipher, under the app secret, of
// the script's Base64: the game deciphers it (HelperToJavaScript) and its payment page decodes
// the Base64 (DeBase64JS).
constexpr const char* kCardHelperScript =
    "function all(){var n=document.getElementById('payer');if(n){n.textContent='card';}}";
// Sixteen characters, the AES block size, which CBC needs of its IV.
constexpr const char* kCardHelperIv = "tenfold-card-iv!";

nlohmann::ordered_json Ok(nlohmann::ordered_json data) {
    return {{"info", ""}, {"status", 1}, {"data", std::move(data)}};
}

}  // namespace

nlohmann::ordered_json PayCentreFailed(int code, const std::string& message) {
    return {{"info", ""}, {"status", 0}, {"error", {{"error_code", code}, {"error_msg", message}}}};
}

PayCentreReply PayCentre::Answer(const std::string& path, const ParamList& params,
                                 const Asked& asked) {
    // A forced status is answered before the operation is looked at, so it makes and changes no
    // order; 1 answers success without "data".
    if (asked.status) {
        if (*asked.status == 1) return {200, {{"info", ""}, {"status", 1}}};
        return {200, PayCentreFailed(*asked.status,
                                     asked.message.empty() ? "sandbox outcome" : asked.message)};
    }
    if (path == "payments/paypal") return Launch("paypal", params, asked);
    if (path == "payments/credit_card") return Launch("credit_card", params, asked);
    if (path == "payments/apple_pay") return Launch("apple_pay", params, asked);
    if (path == "client/orders/query") return Query(params, asked);
    if (path == "pay/merchant") return Merchant(params);
    return {404, PayCentreFailed(404, "no such payment-centre operation")};
}

PayCentreReply PayCentre::Launch(const std::string& channel, const ParamList& params,
                                 const Asked& asked) {
    const std::string appOrderId = FindParam(params, "app_order_id").value_or("");
    if (!IsPlainValue(appOrderId, 128))
        return {200, PayCentreFailed(kMissingParameter, "app_order_id is missing")};
    // A declined card returns before the maps are touched, so the same app order id can be
    // launched again with another card.
    if (channel == "credit_card" && !IsChargeableCard(FindParam(params, "card_number").value_or(""),
                                                      FindParam(params, "cvc").value_or("")))
        return {200, PayCentreFailed(kCardDeclined, "the card was declined")};
    // Held to the end, so two launches with one app order id cannot both find it missing and make
    // two orders.
    std::lock_guard lock(mutex_);
    // A launch sent again for the same app order (a retry whose first answer was lost) gets
    // the order it made the first time, never a second one.
    Order* order = nullptr;
    if (auto known = byAppOrderId_.find(appOrderId); known != byAppOrderId_.end()) {
        // Both maps are filled under one lock, so the number is present and [] adds nothing. The
        // stored amount, currency and channel stand, whatever the repeat sends.
        order = &orders_[known->second];
    } else {
        Order made;
        made.orderNo = "PC" + std::to_string(nextOrder_++);
        made.appOrderId = appOrderId;
        made.channel = channel;
        const std::string amount = FindParam(params, "amount").value_or("0");
        made.amount = IsPlainValue(amount, 32) ? amount : "0";
        made.currency = FindParam(params, "currency").value_or("USD");
        made.state = kStatusCreated;
        made.createdAt = NowUtc();
        byAppOrderId_[appOrderId] = made.orderNo;
        // Points at the copy in the map, since made ends with this block; std::map keeps that
        // address valid as other orders are added.
        order = &(orders_[made.orderNo] = made);
    }
    nlohmann::ordered_json data = {{"step", "complete"},
                                   {"order_no", order->orderNo},
                                   {"app_order_id", order->appOrderId},
                                   {"url", ""},
                                   {"status", order->state},
                                   {"monitor", {{"sub_string", nlohmann::ordered_json::array()}}}};
    if (asked.waitForm) {
        // The centre wants a form of its own: the order waits and nothing is paid.
        data["step"] = "wait_form";
        data["fields"] = {
            {{"key", "zip"}, {"type", "text"}, {"title", "ZIP"}, {"placeholder", ""}}};
        // Returns before the state moves, so a new order stays kStatusCreated and a later launch
        // with the same id can still settle it.
        return {200, Ok(std::move(data))};
    }
    // A page that was asked for wins even over a declined outcome, while the PayPal default gives
    // way to one: a declined PayPal launch fails at once.
    const bool onPage =
        asked.webview || asked.browser || (paypalOnPage_ && channel == "paypal" && !asked.declined);
    // Only a created order moves here, so launching a paid one again keeps its state and pay time
    // and answers "complete".
    if (order->state == kStatusCreated) {
        if (onPage) {
            order->state = kStatusPaying;
        } else {
            order->state = asked.declined ? kStatusFailed : kStatusPaid;
            order->payAt = asked.declined ? "" : NowUtc();
        }
    }
    // An order on its page stays there until the payer is done with it.
    if (order->state == kStatusPaying) {
        // A repeated launch lands here too: an order already paying gets its page address again,
        // even when this request asked for no page.
        data["step"] = asked.browser ? "browser" : "webview";
        data["url"] = PageUrl(order->orderNo);
        data["monitor"]["sub_string"] = {kEndMarker};
        if (channel == "credit_card" && !asked.browser)
            data["helpers"] = nlohmann::ordered_json::array({CardHelper(order->orderNo)});
    }
    data["status"] = order->state;
    return {200, Ok(std::move(data))};
}

PayCentreReply PayCentre::Query(const ParamList& params, const Asked& asked) {
    const std::string orderNo = FindParam(params, "order_no").value_or("");
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderNo);
    if (it == orders_.end()) return {200, PayCentreFailed(kNoSuchOrder, "no such order")};
    // A forced state changes this answer alone; the stored order keeps its own.
    return {200, Ok(OrderData(it->second, asked.state.value_or(it->second.state)))};
}

PayCentreReply PayCentre::Merchant(const ParamList& params) const {
    return {200, Ok({{"id", 1},
                     {"merchant_id", "sandbox-merchant"},
                     {"gateway", "sandbox"},
                     {"group", FindParam(params, "group").value_or("")}})};
}

// STATE is passed apart from the order because Query may answer a forced one. ORDER lives in the
// map, so the caller holds mutex_ meanwhile.
nlohmann::ordered_json PayCentre::OrderData(const Order& order, int state) const {
    return {{"request_id", "req-" + order.orderNo},
            {"order_no", order.orderNo},
            {"app_order_id", order.appOrderId},
            {"currency", order.currency},
            {"amount", order.amount},
            {"fee", "0.00"},
            {"net_amount", order.amount},
            {"status", state},
            {"created_at", order.createdAt},
            {"pay_at", order.payAt}};
}

nlohmann::ordered_json PayCentre::CardHelper(const std::string& orderNo) const {
    const std::optional<std::string> cipher =
        AesCbcEncrypt(secret_, kCardHelperIv, Base64Encode(kCardHelperScript));
    // If the cipher fails, the content is empty and the launch still succeeds. The fragment is the
    // pay page's address without the base.
    return {{"sub_string", "/sandbox/paycentre/" + orderNo},
            {"content", cipher ? std::string(kCardHelperIv) + "#" + Base64Encode(*cipher) : ""}};
}

std::optional<nlohmann::ordered_json> PayCentre::QueryByAppOrderId(const std::string& appOrderId) {
    std::lock_guard lock(mutex_);
    auto known = byAppOrderId_.find(appOrderId);
    if (known == byAppOrderId_.end()) return std::nullopt;
    const Order& order = orders_[known->second];
    // The amount is kept as text and need not be a number: "4.99" gives 4.99, while "abc" makes
    // stod throw and leaves 0.
    double amount = 0;
    try {
        amount = std::stod(order.amount);
    } catch (const std::exception&) {
    }
    return nlohmann::ordered_json{{"id", nextOrder_},
                                  {"order_no", order.orderNo},
                                  {"app_order_id", order.appOrderId},
                                  {"charge_id", 0},
                                  {"amount", amount},
                                  {"status", order.state},
                                  {"source_name", order.channel},
                                  {"error_code", 0},
                                  {"error_msg", ""},
                                  {"tips_msg", ""}};
}

nlohmann::ordered_json PayCentre::Orders() {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The keys sort as text, so "PC10000" comes before "PC9999".
    for (const auto& [number, order] : orders_)
        list.push_back({{"order_no", order.orderNo},
                        {"app_order_id", order.appOrderId},
                        {"channel", order.channel},
                        {"amount", order.amount},
                        {"currency", order.currency},
                        {"state", order.state}});
    return list;
}

std::string PayCentre::PageUrl(const std::string& orderNo) const {
    return baseUrl_ + "/sandbox/paycentre/" + orderNo;
}

std::optional<std::string> PayCentre::PayPage(const std::string& orderNo,
                                              const std::string& returnUrl) {
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderNo);
    if (it == orders_.end()) return std::nullopt;
    const Order& order = it->second;
    const bool settled = order.state != kStatusCreated && order.state != kStatusPaying;
    return PayPageHtml(order.orderNo, order.amount + " " + order.currency + " by " + order.channel,
                       settled, "/sandbox/paycentre/" + order.orderNo, returnUrl);
}

std::optional<std::string> PayCentre::FinishOnPage(const std::string& orderNo, bool paid) {
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderNo);
    if (it == orders_.end()) return std::nullopt;
    Order& order = it->second;
    // Only an open order moves, so a second press changes nothing: Cancel after Pay still ends
    // with result=paid.
    if (order.state == kStatusCreated || order.state == kStatusPaying) {
        order.state = paid ? kStatusPaid : kStatusCancelled;
        if (paid) order.payAt = NowUtc();
    }
    // Tells only paid from the rest, so an order that failed at launch ends as "cancelled" too.
    const char* result = order.state == kStatusPaid ? "paid" : "cancelled";
    // The first order made gives "?order_no=PC1001&result=paid" after the marker; a number is "PC"
    // and digits, so it needs no escaping.
    return baseUrl_ + kEndMarker + "?order_no=" + order.orderNo + "&result=" + result;
}

}  // namespace tf::services
