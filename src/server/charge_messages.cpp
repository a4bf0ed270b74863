/*
 * Works out the derived values of the charging replies, turns replies back into JSON, and
 * registers the parser for each operation path. The risk checks compare a reply's end time with
 * the server's clock, so their answer can change while the reply stays the same. Two methods alter
 * the record they are called on: GetExtraParamJson adds to extra_params, and ChannelName fills its
 * cache. The parser table at the end ties a path to the reply type that callers will receive.
 */
#include "server/charge_messages.h"

#include <cmath>
#include <limits>

#include "platform/app_services.h"
#include "platform/engine.h"
#include "server/helper_funcs.h"
#include "server/server_time_tool.h"

namespace tf {

// A missing map and a missing key both read as 0, so callers can't tell them from a stored 0.
double ChargeMallResponse::Commodity::ExtraItem(const std::string& key) const {
    if (!extra_items) return 0;
    const auto it = extra_items->find(key);
    return it == extra_items->end() ? 0 : it->second;
}

int ChargeMallResponse::Commodity::TruncatedItem(const std::string& key) const {
    // Truncation of a value past int's range is undefined; such a pack id reads as none.
    const double v = std::trunc(ExtraItem(key));
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0. In
    // range the fraction is dropped: 12.9 gives 12 and -1.5 gives -1.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(v);
}

// Needs the risk step, an end time and a clock still before it. With an end time of 1000, second
// 999 is in risk and second 1000 is not; without an end time the answer is false.
bool ChargeCreateResponse::Data::IsInRisk() const {
    return IsRiskStep() && risk_charge_end_time &&
           ServerTimeTool::ServerTimeSpanSecondsInt32() < *risk_charge_end_time;
}

// Same test as for ChargeCreateResponse, but except_risk_control lifts the restriction even before
// the end time.
bool CraeteOrderPayCResponse::Data::IsInRisk() const {
    return IsRiskStep() && risk_charge_end_time &&
           ServerTimeTool::ServerTimeSpanSecondsInt32() < *risk_charge_end_time &&
           !except_risk_control;
}

// The existing parameters come first in the text, in the map's key order, followed by the device
// facts in the order listed here. Without a current engine the facts that come from the app
// services are empty texts.
std::string CraeteOrderPayCResponse::Data::GetExtraParamJson() {
    if (!extra_params) extra_params.emplace();
    AppServices* app = Engine::Current() ? &Engine::Current()->app() : nullptr;
    const std::pair<std::string, nlohmann::json> facts[] = {
        {"user_agent", app ? app->OperatingSystem() : ""},
        {"platform", "Android"},
        {"app_vesion", app ? app->Version() : ""},
        {"device_model", app ? app->DeviceModel() : ""},
        {"mobile_uid", 0},
        {"language", HelperFuncs::SystemLanguageName()},
        {"client_ips", 0},
    };
    // Adding a key that is there already fails as a whole, as a dictionary's Add does.
    for (const auto& [key, value] : facts)
        if (extra_params->count(key)) return "";
    // An ordered object keeps the insertion order, where a plain json object would sort its keys.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : *extra_params) out[key] = value;
    for (const auto& [key, value] : facts) {
        extra_params->emplace(key, value);
        out[key] = value;
    }
    // Compact output. The replace handler substitutes invalid UTF-8, where the default one would
    // throw.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Cuts at the last underscore, so "abc_12_345" gives "abc_12". An id with no underscore, or with
// its only one in front, leaves the cache empty and is examined again on the next call.
const std::string& ChargeCreateCreditResponse::Data::ChannelName() {
    if (_channel.empty() && !order_id.empty()) {
        const size_t last = order_id.rfind('_');
        if (last != std::string::npos && last > 0) _channel = order_id.substr(0, last);
    }
    return _channel;
}

// No code gives an empty text, code 400 gives the fixed text "Fail", and other codes give the
// server's own message.
std::string ChargeCreateCreditResponse::Data::ErrorEx() const {
    if (!error_code) return "";
    if (*error_code == 400) return "Fail";
    return Error();
}

std::vector<ChargeChannel> ChargeChannelPayCResponse::ToChargeChannels() const {
    std::vector<ChargeChannel> channels;
    if (!data || !data->channel_list) return channels;
    // Only the keys become channels; the list of methods under a key is not carried over.
    for (const auto& [name, methods] : *data->channel_list) channels.push_back({name, "", ""});
    return channels;
}

// The overrides from here on look alike, but `*this` has a different static type in each, and that
// type selects the JSON conversion. A reply type without its own override would be written as its
// parent.
std::string ChargeChannelResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string ChargeMallResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string ChargeCreateResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string ChargeWebviewCommitResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string ChargeCreateCreditResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string ChargeFormCommitResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string ChargeRecommendChannelResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string ChargeChannelPayCResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string CraeteOrderPayCResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string QueryOrderPayCResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string KYCTokenResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string KYCCompleteResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string KYCOptionalInfoResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string KYCOptionalGetRewardResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string KYCStatusResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}

// Keys are operation paths. Assignment replaces an entry already in the map, so the fixed paths
// set after the loop win over a method of the same name.
void AddChargeResponseParsers(std::map<std::string, ResponseParserFn>& parsers) {
    parsers["charge/channel"] = ResponseParser::ParserOf<ChargeChannelResponse>();
    parsers["charge/mall"] = ResponseParser::ParserOf<ChargeMallResponse>();
    for (const std::string& method : kChargeCreateMethods)
        parsers["charge/create/" + method] = ResponseParser::ParserOf<ChargeCreateResponse>();
    parsers["charge/webview/commit"] = ResponseParser::ParserOf<ChargeWebviewCommitResponse>();
    parsers["charge/create/credit_card"] = ResponseParser::ParserOf<ChargeCreateCreditResponse>();
    parsers["charge/recommend/channel"] =
        ResponseParser::ParserOf<ChargeRecommendChannelResponse>();
    parsers["charge/form/commit"] = ResponseParser::ParserOf<ChargeFormCommitResponse>();
    parsers["payment/user/channel"] = ResponseParser::ParserOf<ChargeChannelPayCResponse>();
    parsers["payment/order"] = ResponseParser::ParserOf<CraeteOrderPayCResponse>();
    parsers["payment/query"] = ResponseParser::ParserOf<QueryOrderPayCResponse>();
    parsers["kyc/token"] = ResponseParser::ParserOf<KYCTokenResponse>();
    parsers["kyc/submit"] = ResponseParser::ParserOf<KYCCompleteResponse>();
    parsers["kyc/info"] = ResponseParser::ParserOf<KYCOptionalInfoResponse>();
    parsers["kyc/reward"] = ResponseParser::ParserOf<KYCOptionalGetRewardResponse>();
    parsers["kyc/status"] = ResponseParser::ParserOf<KYCStatusResponse>();
}

}  // namespace tf
