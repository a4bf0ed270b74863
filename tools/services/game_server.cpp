/*
 * Answers the game's charge, payment and identity-check operations from a fixed table of coin
 * packs and a map of orders held in memory. Answer picks a handler by path; the create operations
 * store a Created order through NewOrder, and its pay page address reaches the game in their reply
 * or in FormCommit's. An order leaves Created once, by a press on that page (FinishOnPage), by
 * WebviewCommit or by a declined PaymentQuery; later calls only report how it was settled. Orders,
 * the coin balance and the identity-check status share one mutex, which the handlers take
 * themselves, while NewOrder and Balance rely on the caller holding it.
 */
#include "game_server.h"

#include "order_states.h"
#include "pay_page.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>

namespace tf::services {
namespace {

// Result codes the sandbox answers with.
constexpr int kSucc = 0;
// Shared by every refusal here, whether a bad parameter, an unknown order or an unknown operation,
// so only the message tells them apart.
constexpr int kCommonError = 20001;

// The player's account on this sandbox server.
constexpr long long kSandboxUserId = 10001;

// The coin packs of the game's coin shop: price in US dollars and coins credited.
struct Pack {
    // The value a request sends as "charge_id".
    int id;
    double amount;
    int coins;
};
// The first entry has a second role: ChargeCreateCredit sells it and PaymentQuery falls back to
// it, so reordering the table changes what a card order costs. Keep the array size equal to the
// number of rows, since a missing row would be a zeroed pack that FindPack(0) finds.
constexpr std::array<Pack, 7> kPacks{{
    {1, 5.0, 500},
    {2, 10.0, 1000},
    {3, 20.0, 2000},
    {4, 50.0, 5000},
    {5, 100.0, 10000},
    {6, 200.0, 20000},
    {7, 500.0, 50000},
}};

// The pointer leads into the constant table, so it stays valid for the whole run; an unknown id
// gives null, which callers must test.
const Pack* FindPack(int id) {
    for (const Pack& pack : kPacks) {
        if (pack.id == id) return &pack;
    }
    return nullptr;
}

// Gives nothing when the parameter is absent, empty, out of int range or not a number from end to
// end: "5" gives 5, while "5x", " 5" and "+5" give nothing.
std::optional<int> IntParam(const ParamList& params, const char* key) {
    std::optional<std::string> text = FindParam(params, key);
    if (!text || text->empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// Channel names become part of order ids and page addresses, so only plain names pass.
bool IsPlainName(const std::string& name) {
    // The limit is 32 characters and the empty name fails, so a missing "name", which the callers
    // turn into "", is refused here too.
    if (name.empty() || name.size() > 32) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Leaves the HTTP status at ApiReply's default of 200. DATA is the handler's own object and is
// moved into the envelope.
ApiReply Ok(nlohmann::ordered_json data) {
    ApiReply reply;
    reply.body = Envelope(kSucc, "ok");
    reply.body["data"] = std::move(data);
    return reply;
}

// A refusal still travels as HTTP 200; the game has to read the envelope's code to see it. Only an
// unknown operation is answered with 404.
ApiReply Refused(const std::string& message) {
    return {200, Envelope(kCommonError, message)};
}

// One pack as the shop lists it, also reused by PaymentQuery as its recommendation. The coins are
// sent as a floating-point number under the key "2", so pack 1 carries 500.0 there.
nlohmann::ordered_json Commodity(const Pack& pack) {
    return {{"id", pack.id},
            {"type", 0},
            {"amount", pack.amount},
            {"extra_items", {{"2", static_cast<double>(pack.coins)}}},
            {"posision", pack.id},
            {"first_buy", nullptr},
            {"productId", std::to_string(pack.id)},
            {"extra_recommend", 0}};
}

// The text must stay a part of the address EndPage builds, and WebviewCommit tests for the same
// path; change the three together, or the game no longer recognises the end of a payment.
nlohmann::ordered_json EndMarkers() {
    return {{"sub_string", {"/sandbox/end"}}};
}

nlohmann::ordered_json CardFields() {
    return nlohmann::ordered_json::array({{{"key", "name"},
                                           {"type", "text"},
                                           {"title", "Name on card"},
                                           {"placeholder", "Full name"}},
                                          {{"key", "email"},
                                           {"type", "email"},
                                           {"title", "E-mail"},
                                           {"placeholder", "you@example.com"}}});
}

}  // namespace

// The time is in whole seconds since the epoch, widened to long long so that the JSON number has a
// fixed type.
nlohmann::ordered_json Envelope(int code, const std::string& message) {
    return {
        {"code", code}, {"time", static_cast<long long>(std::time(nullptr))}, {"message", message}};
}

// DECLINED is passed on only to the two operations that can settle an order, WebviewCommit and
// PaymentQuery; for the others it has no effect.
ApiReply GameServer::Answer(const std::string& path, const ParamList& params, bool declined) {
    if (path == "charge/channel") return Channels();
    if (path == "charge/mall") return Mall();
    // Has to come before the prefix test below, which would match this path as well and send it to
    // ChargeCreate.
    if (path == "charge/create/credit_card") return ChargeCreateCredit();
    // rfind with position 0 is a prefix test. What follows the prefix is not used: for
    // "charge/create/paypal" the channel still comes from the "name" parameter.
    if (path.rfind("charge/create/", 0) == 0) return ChargeCreate(params);
    if (path == "charge/webview/commit") return WebviewCommit(params, declined);
    if (path == "charge/form/commit") return FormCommit(params);
    if (path == "charge/recommend/channel") return RecommendChannel();
    if (path == "payment/user/channel") return UserChannels();
    if (path == "payment/order") return PaymentOrder(params);
    if (path == "payment/query") return PaymentQuery(params, declined);
    if (path.rfind("kyc/", 0) == 0) return Kyc(path, params);
    return {404, Envelope(kCommonError, "unknown operation")};
}

ApiReply GameServer::Channels() const {
    return Ok(nlohmann::ordered_json::array(
        {{{"name", "paypal"}, {"method", ""}, {"merchant_id", "sandbox-paypal"}},
         {{"name", "credit_card"}, {"method", "credit_card"}, {"merchant_id", "sandbox-card"}}}));
}

ApiReply GameServer::Mall() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Pack& pack : kPacks) list.push_back(Commodity(pack));
    return Ok({{"list", list},
               {"config", {{"diamond", "coins"}}},
               {"season_card_list", nlohmann::ordered_json::array()}});
}

// Checks both parameters before taking the lock and calling NewOrder, so a refused request uses up
// no order number. With "name" = "paypal" and "charge_id" = "2", the first order of a run is
// "paypal_1001" for 10.0 dollars and 1000 coins, still unpaid.
ApiReply GameServer::ChargeCreate(const ParamList& params) {
    std::string channel = FindParam(params, "name").value_or("");
    std::optional<int> chargeId = IntParam(params, "charge_id");
    if (!IsPlainName(channel)) return Refused("\"name\" must be a channel name");
    if (!chargeId || !FindPack(*chargeId)) return Refused("unknown charge_id");
    std::lock_guard lock(mutex_);
    Order& order = NewOrder(channel, *chargeId);
    return Ok({{"step", "webview"},
               {"charge_id", order.chargeId},
               {"order_id", order.id},
               {"url", PageUrl(order.id)},
               {"risk_charge_end_time", nullptr},
               {"monitor", EndMarkers()}});
}

// Takes no parameters, so the order is always for the first pack. The reply asks for the card form
// and has no address yet; FormCommit supplies it once the form is sent.
ApiReply GameServer::ChargeCreateCredit() {
    std::lock_guard lock(mutex_);
    Order& order = NewOrder("credit_card", kPacks[0].id);
    // Lets FormCommit find the order when the form comes back without an order id. Each new card
    // order replaces it, so only the latest can be found that way.
    lastCreditOrder_ = order.id;
    return Ok({{"step", "wait_form"},
               {"charge_id", order.chargeId},
               {"order_id", order.id},
               {"url", ""},
               {"js", ""},
               {"monitor", EndMarkers()},
               {"javascript", nlohmann::ordered_json::array()},
               {"fields", CardFields()},
               {"user_id", kSandboxUserId},
               {"id", nullptr},
               {"error", ""},
               {"error_handle", nullptr},
               {"error_code", nullptr},
               {"charge_activity_id", nullptr},
               {"channel", "credit_card"}});
}

// Moves a card order from the form to the pay page. It settles nothing: the order keeps its state,
// and the form's fields are neither checked nor stored.
ApiReply GameServer::FormCommit(const ParamList& params) {
    std::lock_guard lock(mutex_);
    // Read under the lock because ChargeCreateCredit writes lastCreditOrder_ on other threads. The
    // fallback applies only when the parameter is absent; one that is present but empty is looked
    // up as it is and refused.
    std::string orderId = FindParam(params, "order_id").value_or(lastCreditOrder_);
    auto it = orders_.find(orderId);
    if (it == orders_.end()) return Refused("unknown order");
    const Order& order = it->second;
    return Ok({{"step", "webview"},
               {"charge_id", order.chargeId},
               {"order_id", order.id},
               {"url", PageUrl(order.id)},
               {"js", ""},
               {"monitor", EndMarkers()},
               {"javascript", nlohmann::ordered_json::array()},
               {"fields", nlohmann::ordered_json::array()},
               {"user_id", kSandboxUserId},
               {"id", nullptr},
               {"error", ""},
               {"error_handle", nullptr},
               {"error_code", nullptr},
               {"charge_activity_id", nullptr},
               {"channel", order.channel}});
}

// Settles an order that is still Created and then reports its state. An order already settled, for
// instance by FinishOnPage, skips the first part, so repeating the commit gives the same result
// and credits no coins again.
ApiReply GameServer::WebviewCommit(const ParamList& params, bool declined) {
    std::string orderId = FindParam(params, "order_id").value_or("");
    std::string endUrl = FindParam(params, "end_url").value_or("");
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderId);
    if (it == orders_.end()) return Refused("unknown order");
    Order& order = it->second;
    // This guard keeps the coins from being credited twice, since the pay page and the commit can
    // both report the same payment.
    if (order.state == OrderState::Created) {
        // The game commits when the page reached an end address or was closed: the paid end
        // page (or no address at all) settles the order; any other page means the payer left.
        // Only this server's own end page says so: an address elsewhere that merely carries
        // "status=paid" is the payer somewhere else.
        const bool ownEnd = endUrl.rfind(baseUrl_ + "/sandbox/end?", 0) == 0;
        // For order paypal_1001, the end address with "order_id=paypal_1001&status=paid" counts as
        // paid, the same one with "status=cancelled" does not, and neither does the pay page's own
        // address.
        bool paidEnd =
            endUrl.empty() || (ownEnd && endUrl.find("status=paid") != std::string::npos);
        // Tested first, so a declined payer wins over an end address that says paid.
        if (declined) {
            order.state = OrderState::Declined;
        } else if (paidEnd) {
            order.state = OrderState::Paid;
            chips_ += order.coins;
        } else {
            order.state = OrderState::Cancelled;
        }
    }
    // Created cannot occur here, as the block above has settled it, so the last case stands for
    // Declined alone.
    int status = order.state == OrderState::Paid        ? kStatusPaid
                 : order.state == OrderState::Cancelled ? kStatusCancelled
                                                        : kStatusFailed;
    std::string error = status == kStatusPaid        ? ""
                        : status == kStatusCancelled ? "payment cancelled"
                                                     : "payment declined";
    // Sums in the reply are zero unless the order is paid, although the order itself keeps its
    // full price.
    double paid = status == kStatusPaid ? order.amount : 0.0;
    // "id" is the number after the last underscore. Searching from the end matters because channel
    // names may contain underscores: "credit_card_1001" gives 1001.
    return Ok(
        {{"step", "complete"},
         {"charge_id", order.chargeId},
         {"status", status},
         {"order_id", order.id},
         {"balance", Balance()},
         {"user_id", kSandboxUserId},
         {"id", std::stoi(order.id.substr(order.id.rfind('_') + 1))},
         {"error", error},
         {"error_handle", 0},
         {"charge_activity_id", nullptr},
         {"charge_amount",
          {{"money", paid}, {"chips", status == kStatusPaid ? order.coins : 0}, {"bonus", 0.0}}},
         {"channel", order.channel},
         {"net_amount", Money(paid)},
         {"adjust", {{"amount", paid}, {"is_push", 0}}}});
}

ApiReply GameServer::RecommendChannel() const {
    return Ok({{"channel", "paypal"}, {"fields", nlohmann::ordered_json::array()}});
}

ApiReply GameServer::UserChannels() const {
    return Ok(
        {{"white_list", {"paypal", "credit_card"}},
         {"channel_list", {{"paypal", {"paypal"}}, {"credit_card", {"visa", "mastercard"}}}}});
}

// Makes the same kind of order as ChargeCreate, in the same map, but names it "app_order_id" and
// puts the page address in "extra_params". PaymentQuery expects the id under that name.
ApiReply GameServer::PaymentOrder(const ParamList& params) {
    std::string channel = FindParam(params, "name").value_or("");
    std::optional<int> chargeId = IntParam(params, "charge_id");
    if (!IsPlainName(channel)) return Refused("\"name\" must be a channel name");
    if (!chargeId || !FindPack(*chargeId)) return Refused("unknown charge_id");
    std::lock_guard lock(mutex_);
    Order& order = NewOrder(channel, *chargeId);
    return Ok({{"app_order_id", order.id},
               {"amount", order.amount},
               {"call_back_url", baseUrl_ + "/sandbox/callback"},
               {"currency", "USD"},
               {"charge_id", order.chargeId},
               {"step", "webview"},
               {"risk_charge_end_time", nullptr},
               {"except_risk_control", false},
               {"app_data", ""},
               {"white_list", {"paypal", "credit_card"}},
               {"kyc_info",
                {{"kyc_level", "0"},
                 {"status", 0},
                 {"need_kyc", 0},
                 {"token", ""},
                 {"kyc_source", 0},
                 {"is_artificial", false}}},
               {"extra_params", {{"pay_url", PageUrl(order.id)}}}});
}

// Reports on an order and never marks it paid; that takes a press on the pay page or a commit.
// Until then the game can keep asking and gets the paying status.
ApiReply GameServer::PaymentQuery(const ParamList& params, bool declined) {
    std::string orderId = FindParam(params, "app_order_id").value_or("");
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderId);
    if (it == orders_.end()) return Refused("unknown order");
    Order& order = it->second;
    // Only an open order can be declined; one that is already paid or cancelled keeps its state.
    if (declined && order.state == OrderState::Created) order.state = OrderState::Declined;
    // Created is reported as paying here, whereas Orders lists the same order as created.
    int status = order.state == OrderState::Paid        ? kStatusPaid
                 : order.state == OrderState::Cancelled ? kStatusCancelled
                 : order.state == OrderState::Declined  ? kStatusFailed
                                                        : kStatusPaying;
    const Pack* pack = FindPack(order.chargeId);
    std::string message = status == kStatusPaid     ? ""
                          : status == kStatusPaying ? "waiting for the payer"
                                                    : "the payment did not go through";
    // "error_code" stays 0 while the payment is open or paid, and otherwise repeats the status.
    return Ok(
        {{"id", std::stoi(order.id.substr(order.id.rfind('_') + 1))},
         {"order_no", "SBX" + order.id},
         {"app_order_id", order.id},
         {"charge_id", order.chargeId},
         {"amount", order.amount},
         {"status", status},
         {"source_name", order.channel},
         {"balance", Balance()},
         {"net_amount", status == kStatusPaid ? order.amount : 0.0},
         {"recommend_charge", Commodity(pack ? *pack : kPacks[0])},
         {"error_code", status == kStatusPaid || status == kStatusPaying ? 0 : status},
         {"error_msg", message},
         {"tips_msg", ""},
         {"kyc_info_optional",
          {{"token", ""},
           {"kyc_level", "0"},
           {"status", 0},
           {"need_kyc", 0},
           {"reward_bonus", 0},
           {"kyc_type", 0},
           {"kyc_source", 0},
           {"is_artificial", false},
           {"kyc_trigger_source", 0},
           {"real_certification", 0},
           {"need_certification", 0}}},
         {"adjust", {{"amount", status == kStatusPaid ? order.amount : 0.0}, {"is_push", 0}}}});
}

// Handles the "kyc/" operations. They need "kyc_level", and its absence is refused before the
// operation's name is even looked at. Status is kept per level, not per user, and lasts as long as
// this object.
ApiReply GameServer::Kyc(const std::string& path, const ParamList& params) {
    std::optional<std::string> level = FindParam(params, "kyc_level");
    if (!level || level->empty()) return Refused("\"kyc_level\" is missing");
    constexpr int kVerified = 2;
    std::lock_guard lock(mutex_);
    // A reference into the map, so that the submit branch below stores its result by plain
    // assignment. A level seen for the first time is inserted with status 0.
    int& status = kycStatus_[*level];
    std::string token = "sandbox-kyc-" + *level;
    if (path == "kyc/token") return Ok({{"status", status}, {"token", token}});
    // A submission verifies the level at once. "status" is the fixed answer 1, while "kyc_status"
    // is the stored value, now 2; a later "kyc/info" for that level then says "need_kyc" 0.
    if (path == "kyc/submit") {
        status = kVerified;
        return Ok({{"status", 1}, {"kyc_status", status}});
    }
    if (path == "kyc/info") {
        return Ok({{"token", token},
                   {"kyc_level", *level},
                   {"status", status},
                   {"need_kyc", status == kVerified ? 0 : 1},
                   {"reward_bonus", 0},
                   {"kyc_type", IntParam(params, "kyc_type").value_or(0)},
                   {"kyc_source", 0},
                   {"is_artificial", false}});
    }
    if (path == "kyc/reward") return Ok({{"status", 1}, {"reward_bonus", 0}});
    if (path == "kyc/status") return Ok({{"status", status}, {"kyc_level", *level}});
    return {404, Envelope(kCommonError, "unknown operation")};
}

// One counter serves all channels, so the number alone is unique within a run: paypal_1001 may be
// followed by credit_card_1002. The price and coins are copied from the pack into the order.
GameServer::Order& GameServer::NewOrder(const std::string& channel, int chargeId) {
    const Pack* pack = FindPack(chargeId);
    Order order;
    order.id = channel + "_" + std::to_string(nextOrder_++);
    order.channel = channel;
    order.chargeId = chargeId;
    order.amount = pack ? pack->amount : 0;
    order.coins = pack ? pack->coins : 0;
    // Returns the element stored in the map, not the local copy. Later insertions do not move map
    // elements, but the caller may use the reference only while it holds the lock.
    return orders_[order.id] = order;
}

std::string GameServer::PageUrl(const std::string& orderId) const {
    return baseUrl_ + "/sandbox/pay/" + orderId;
}

// Reads chips_, so the caller must hold the lock. The balance is the sum of the coins from every
// order paid on this server.
nlohmann::ordered_json GameServer::Balance() const {
    return {{"money", 0.0}, {"chips", chips_}, {"bonus", 0.0}};
}

std::optional<std::string> GameServer::PayPage(const std::string& orderId,
                                               const std::string& returnUrl) {
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderId);
    if (it == orders_.end()) return std::nullopt;
    const Order& order = it->second;
    // The third argument tells the page whether the order is already settled. The address passed
    // after it has the same path as PageUrl but no host.
    return PayPageHtml(order.id,
                       "$" + Money(order.amount) + " for " + std::to_string(order.coins) + " coins",
                       order.state != OrderState::Created, "/sandbox/pay/" + order.id, returnUrl);
}

// The first press settles the order. A later one changes nothing and leads to the page for the
// stored state: Cancel after Pay still returns the "paid" address, and a declined order gets
// "cancelled".
std::optional<std::string> GameServer::FinishOnPage(const std::string& orderId, bool paid) {
    std::lock_guard lock(mutex_);
    auto it = orders_.find(orderId);
    if (it == orders_.end()) return std::nullopt;
    Order& order = it->second;
    if (order.state == OrderState::Created) {
        order.state = paid ? OrderState::Paid : OrderState::Cancelled;
        if (paid) chips_ += order.coins;
    }
    bool isPaid = order.state == OrderState::Paid;
    // Begins with baseUrl_ because WebviewCommit accepts an end address as paid only when it
    // starts that way.
    return baseUrl_ + EndPage(order.id, isPaid ? "paid" : "cancelled");
}

nlohmann::ordered_json GameServer::Orders() {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The map sorts ids as text, so credit_card_1002 is listed before paypal_1001, not in order of
    // creation.
    for (const auto& [id, order] : orders_) {
        const int state = order.state == OrderState::Paid        ? kStatusPaid
                          : order.state == OrderState::Cancelled ? kStatusCancelled
                          : order.state == OrderState::Declined  ? kStatusFailed
                                                                 : kStatusCreated;
        list.push_back({{"order_id", order.id},
                        {"channel", order.channel},
                        {"pack", order.chargeId},
                        {"amount", order.amount},
                        {"coins", order.coins},
                        {"state", state}});
    }
    return list;
}

// The order id goes in without escaping, which works because IsPlainName limits channel names to
// letters, digits, "-" and "_".
std::string GameServer::EndPage(const std::string& orderId, const std::string& status) {
    return "/sandbox/end?order_id=" + orderId + "&status=" + status;
}

}  // namespace tf::services
