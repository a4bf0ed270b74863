/*
 * Plain value records that carry charging data between JSON and the game. A reply derives from
 * Response, directly or through another reply, and keeps its payload in an optional nested Data,
 * so callers test `data` before using it. Data then answers questions about itself, such as
 * whether charging is restricted or which message to show. A new reply needs four things that
 * agree: the struct, its JSON macros, a ToJson override, and an entry in AddChargeResponseParsers.
 */
#pragma once
// The reply records of the game server's charging and identity-check (KYC) operations, their
// nested records and derived values, and the client-side records of a pending charge. Each
// reply is the envelope plus `data`, which stays empty when the server sends none.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/response.h"

namespace tf {

// A payment channel the server offers.
struct ChargeChannel {
    // The one member that ChargeChannelPayCResponse::ToChargeChannels fills; it leaves the other
    // two empty.
    std::string name;
    std::string method;
    std::string merchant_id;
};
// The macro knows only the members named here, so a member added to the struct must be added to
// this list too. The same holds for the other record macros below.
TF_JSON_RECORD(ChargeChannel, name, method, merchant_id)

// Money as the server reports it.
struct Balance {
    double money = 0;
    int chips = 0;
    double bonus = 0;
    // Spendable total of both parts: money 3.5 and bonus 1.5 give 5.
    double Cash() const { return money + bonus; }
    // The game's diamonds are the `chips` of the reply.
    int Diamond() const { return chips; }
};
TF_JSON_RECORD(Balance, money, chips, bonus)

struct AdjustData {
    double amount = 0;
    int is_push = 0;
};
TF_JSON_RECORD(AdjustData, amount, is_push)

// Address fragments the payment page watches for.
struct Monitor {
    std::vector<std::string> sub_string;
};
TF_JSON_RECORD(Monitor, sub_string)

// A script to run on a payment page whose address contains `sub_string`.
struct JavaScript {
    std::string sub_string;
    std::string script;
};
TF_JSON_RECORD(JavaScript, sub_string, script)

// One input field the server asks the card form to show.
struct Field {
    // Used both by card orders and by the recommended channel, so a change here affects both
    // replies.
    std::string key;
    std::string type;
    std::string title;
    std::string placeholder;
};
TF_JSON_RECORD(Field, key, type, title, placeholder)

struct KycInfo {
    // Nested in the reply to a new payment order. KYCOptionalInfoData is a separate, longer record
    // with its own member list, so a change to one does not reach the other.
    std::string kyc_level;
    int status = 0;
    int need_kyc = 0;
    std::string token;
    int kyc_source = 0;
    bool is_artificial = false;
};
TF_JSON_RECORD(KycInfo, kyc_level, status, need_kyc, token, kyc_source, is_artificial)

struct KYCOptionalInfoData {
    // Nested in the order query's reply. KYCOptionalInfoResponse::Data repeats the first eight of
    // these members but not the last three.
    std::string token;
    std::string kyc_level;
    int status = 0;
    int need_kyc = 0;
    int reward_bonus = 0;
    int kyc_type = 0;
    int kyc_source = 0;
    bool is_artificial = false;
    int kyc_trigger_source = 0;
    int real_certification = 0;
    int need_certification = 0;
};
TF_JSON_RECORD(KYCOptionalInfoData, token, kyc_level, status, need_kyc, reward_bonus, kyc_type,
               kyc_source, is_artificial, kyc_trigger_source, real_certification,
               need_certification)

struct ChargeChannelResponse : Response {
    // Empty and absent differ here: an empty list is a reply without channels, while nullopt means
    // there was no data.
    std::optional<std::vector<ChargeChannel>> data;
    std::string ToJson() const override;
};
TF_JSON_DERIVED_RECORD(ChargeChannelResponse, Response, data)

struct ChargeMallResponse : Response {
    // One purchasable pack; also the item the coin shop hands to the deposit panel.
    struct Commodity {
        int id = 0;
        int type = 0;
        double amount = 0;  // price
        // Loosely keyed numbers behind the Reward, StartTime, PackId and CardNum readers below.
        // Read it through them, as they turn a missing map or key into 0.
        std::optional<std::map<std::string, double>> extra_items;
        int posision = 0;  // display slot
        std::optional<int> first_buy;
        std::string productId;
        int extra_recommend = 0;

        // An absent first_buy counts as no, the same as 0 or a negative value.
        bool IsFirstBuy() const { return first_buy && *first_buy > 0; }
        // Reduces the number to a 0 or 1 flag: 3 gives 1, while 0 and negative values give 0.
        int UseChannelRecommend() const { return extra_recommend > 0 ? 1 : 0; }
        // The key is the text "1", not an index into the map.
        double RewardCash() const { return ExtraItem("1"); }
        // The coin shop keeps a pack's coin count here.
        double RewardDiamond() const { return ExtraItem("2"); }
        // 0 when the pack has no start time, so 0 can't be told from a real value.
        double StartTime() const { return ExtraItem("start_time"); }
        // Stored as a double like the other extras, then cut to a whole number; 0 means none or
        // out of int's range.
        int PackId() const { return TruncatedItem("pack_id"); }
        int CardNum() const { return TruncatedItem("card_number"); }

      private:
        double ExtraItem(const std::string& key) const;
        int TruncatedItem(const std::string& key) const;
    };
    struct Config {
        std::string diamond;
    };
    struct Data {
        std::vector<Commodity> list;
        Config config;
        // Separate from `list`, though its entries have the same type, so code that looks for a
        // pack in one does not see the other.
        std::vector<Commodity> season_card_list;
    };

    std::optional<Data> data;
    std::string ToJson() const override;
};
// Ordered from the inside out: the conversion of Data uses those of Commodity and Config, and the
// reply's uses that of Data.
TF_JSON_RECORD(ChargeMallResponse::Commodity, id, type, amount, extra_items, posision, first_buy,
               productId, extra_recommend)
TF_JSON_RECORD(ChargeMallResponse::Config, diamond)
TF_JSON_RECORD(ChargeMallResponse::Data, list, config, season_card_list)
TF_JSON_DERIVED_RECORD(ChargeMallResponse, Response, data)
using Commodity = ChargeMallResponse::Commodity;

struct ChargeCreateResponse : Response {
    struct Data {
        // Decides how the reply is to be read; IsRiskStep compares it by exact text, including
        // case.
        std::string step;
        int charge_id = 0;
        std::string order_id;
        std::string url;
        std::optional<int> risk_charge_end_time;  // seconds of server time
        Monitor monitor;

        // Looks at the step alone. IsInRisk also needs an end time that is still ahead, so this
        // can be true when that is false.
        bool IsRiskStep() const { return !step.empty() && step == "risk_control"; }
        // Charging is restricted until risk_charge_end_time.
        bool IsInRisk() const;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(ChargeCreateResponse::Data, step, charge_id, order_id, url, risk_charge_end_time,
               monitor)
TF_JSON_DERIVED_RECORD(ChargeCreateResponse, Response, data)

struct ChargeWebviewCommitResponse : Response {
    struct Data {
        std::string step;
        int charge_id = 0;
        int status = 0;
        std::string order_id;
        // A different amount from charge_amount below, though both are of type Balance.
        Balance balance;
        int64_t user_id = 0;
        int id = 0;
        std::string error;
        int error_handle = 0;
        // Optional so that a reply without an activity differs from one with id 0.
        std::optional<int> charge_activity_id;
        Balance charge_amount;
        std::string channel;
        // Text here, while the order query's net_amount is a double, so the two can't be handled
        // alike.
        std::string net_amount;
        AdjustData adjust;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(ChargeWebviewCommitResponse::Data, step, charge_id, status, order_id, balance,
               user_id, id, error, error_handle, charge_activity_id, charge_amount, channel,
               net_amount, adjust)
TF_JSON_DERIVED_RECORD(ChargeWebviewCommitResponse, Response, data)

struct ChargeCreateCreditResponse : Response {
    struct Data {
        std::string step;
        int charge_id = 0;
        std::string order_id;
        std::string url;
        std::string js;
        Monitor monitor;
        std::vector<JavaScript> javascript;
        // Inputs for the card form; WaitForm needs at least one.
        std::vector<Field> fields;
        std::string _channel;  // cache of ChannelName
        int64_t user_id = 0;
        std::optional<int> id;
        std::string error;
        std::optional<int> error_handle;
        // Its presence marks a failure, whatever the number, so a code of 0 also makes Failed()
        // true.
        std::optional<int> error_code;
        std::optional<int> charge_activity_id;
        // Not the value ChannelName() works with; that one uses `_channel` and order_id.
        std::string channel;

        // The channel this order went to: the cache, else the part of order_id before its
        // last "_" (kept in the cache); empty when there is no such part.
        const std::string& ChannelName();
        // Both conditions are needed: the step alone, with no fields, would leave a form with
        // nothing to fill in.
        bool WaitForm() const { return step == "wait_form" && !fields.empty(); }
        bool Failed() const { return error_code.has_value(); }
        const std::string& Error() const { return error; }
        // Read only once Failed() holds.
        int ErrorCode() const { return error_code.value_or(0); }
        // The message for a failed order: empty without a code, a fixed text for code 400,
        // otherwise Error().
        std::string ErrorEx() const;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
// The cache `_channel` is part of the record, so a name worked out by ChannelName() is written
// with the rest of the reply.
TF_JSON_RECORD(ChargeCreateCreditResponse::Data, step, charge_id, order_id, url, js, monitor,
               javascript, fields, _channel, user_id, id, error, error_handle, error_code,
               charge_activity_id, channel)
TF_JSON_DERIVED_RECORD(ChargeCreateCreditResponse, Response, data)

// The card form's commit answers in the shape of a card charge.
struct ChargeFormCommitResponse : ChargeCreateCreditResponse {
    // Adds no members of its own, which is why the conversions below can hand over to the
    // parent's.
    std::string ToJson() const override;
};
inline void to_json(nlohmann::json& j, const ChargeFormCommitResponse& r) {
    // The cast selects the parent's conversion. Passing r as it is would match this same function
    // and call it without end.
    to_json(j, static_cast<const ChargeCreateCreditResponse&>(r));
}
inline void from_json(const nlohmann::json& j, ChargeFormCommitResponse& r) {
    // Cast for the same reason as in to_json above; the reply is filled through its parent part.
    from_json(j, static_cast<ChargeCreateCreditResponse&>(r));
}

struct ChargeRecommendChannelResponse : Response {
    struct Data {
        // One channel's name together with the fields its form asks for.
        std::string channel;
        std::vector<Field> fields;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(ChargeRecommendChannelResponse::Data, channel, fields)
TF_JSON_DERIVED_RECORD(ChargeRecommendChannelResponse, Response, data)

struct ChargeChannelPayCResponse : Response {
    struct Data {
        std::vector<std::string> white_list;
        // Channel name to its methods. Being a std::map it is sorted by key, so ToChargeChannels
        // lists the channels by name and not in the order the server wrote them.
        std::optional<std::map<std::string, std::vector<std::string>>> channel_list;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
    // One channel (only its name) per key of channel_list, in the map's order.
    std::vector<ChargeChannel> ToChargeChannels() const;
};
TF_JSON_RECORD(ChargeChannelPayCResponse::Data, white_list, channel_list)
TF_JSON_DERIVED_RECORD(ChargeChannelPayCResponse, Response, data)

struct CraeteOrderPayCResponse : Response {
    struct Data {
        std::string app_order_id;
        double amount = 0;
        std::string call_back_url;
        std::string currency;
        int charge_id = 0;
        std::string step;
        // Seconds on the server's clock, as in ChargeCreateResponse; without it IsInRisk() is
        // false.
        std::optional<int> risk_charge_end_time;
        // Exempts the order from the time limit in IsInRisk(); IsRiskStep() ignores it.
        bool except_risk_control = false;
        std::string app_data;
        std::vector<std::string> white_list;
        KycInfo kyc_info;
        // Values may be of any JSON type. GetExtraParamJson() adds the device facts here, so the
        // map is larger after the first successful call.
        std::optional<std::map<std::string, nlohmann::json>> extra_params;

        bool IsRiskStep() const { return !step.empty() && step == "risk_control"; }
        bool IsInRisk() const;
        // A different step from the one IsRiskStep() tests, so the two are never true together,
        // and no end time is involved.
        bool IsRiskUser() const { return step == "risk_user"; }
        // Adds the device's facts to extra_params (made when absent) and returns it as JSON
        // text; the empty text when one of them is there already (a second call).
        std::string GetExtraParamJson();
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(CraeteOrderPayCResponse::Data, app_order_id, amount, call_back_url, currency,
               charge_id, step, risk_charge_end_time, except_risk_control, app_data, white_list,
               kyc_info, extra_params)
TF_JSON_DERIVED_RECORD(CraeteOrderPayCResponse, Response, data)

struct QueryOrderPayCResponse : Response {
    struct Data {
        int id = 0;
        std::string order_no;
        std::string app_order_id;
        int charge_id = 0;
        double amount = 0;
        int status = 0;
        std::string source_name;
        Balance balance;
        double net_amount = 0;
        // A whole pack held by value, so its default of id 0 is there even when no pack was
        // recommended.
        Commodity recommend_charge;
        int error_code = 0;
        std::string error_msg;
        std::string tips_msg;
        // The fuller identity record, unlike the KycInfo that comes with a new order.
        KYCOptionalInfoData kyc_info_optional;
        AdjustData adjust;

        // These readers return references into the record, so copy the text if it must outlive the
        // reply.
        const std::string& ChannelName() const { return source_name; }
        const std::string& ErrorMsg() const { return error_msg; }
        // Prefers the tip and falls back to the error message; the result is empty only when both
        // are.
        const std::string& TipsMsg() const { return tips_msg.empty() ? ErrorMsg() : tips_msg; }
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(QueryOrderPayCResponse::Data, id, order_no, app_order_id, charge_id, amount, status,
               source_name, balance, net_amount, recommend_charge, error_code, error_msg, tips_msg,
               kyc_info_optional, adjust)
TF_JSON_DERIVED_RECORD(QueryOrderPayCResponse, Response, data)

struct KYCTokenResponse : Response {
    struct Data {
        int status = 0;
        std::string token;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(KYCTokenResponse::Data, status, token)
TF_JSON_DERIVED_RECORD(KYCTokenResponse, Response, data)

struct KYCCompleteResponse : Response {
    struct Data {
        // Two separate states: `status` and `kyc_status` are independent members, and nothing here
        // derives one from the other.
        int status = 0;
        int kyc_status = 0;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(KYCCompleteResponse::Data, status, kyc_status)
TF_JSON_DERIVED_RECORD(KYCCompleteResponse, Response, data)

struct KYCOptionalInfoResponse : Response {
    struct Data {
        // Follows the first eight members of KYCOptionalInfoData by hand, so a member wanted in
        // both must be added to both structs and both macro lists.
        std::string token;
        std::string kyc_level;
        int status = 0;
        int need_kyc = 0;
        int reward_bonus = 0;
        int kyc_type = 0;
        int kyc_source = 0;
        bool is_artificial = false;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(KYCOptionalInfoResponse::Data, token, kyc_level, status, need_kyc, reward_bonus,
               kyc_type, kyc_source, is_artificial)
TF_JSON_DERIVED_RECORD(KYCOptionalInfoResponse, Response, data)

struct KYCOptionalGetRewardResponse : Response {
    struct Data {
        int status = 0;
        // A whole number, like the reward_bonus in the identity info records.
        int reward_bonus = 0;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(KYCOptionalGetRewardResponse::Data, status, reward_bonus)
TF_JSON_DERIVED_RECORD(KYCOptionalGetRewardResponse, Response, data)

struct KYCStatusResponse : Response {
    struct Data {
        int status = 0;
        // A text, as in the other identity records, while `status` is a number.
        std::string kyc_level;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
TF_JSON_RECORD(KYCStatusResponse::Data, status, kyc_level)
TF_JSON_DERIVED_RECORD(KYCStatusResponse, Response, data)

// The pending order the deposit panel builds (never sent as such).
struct DepositChargeData {
    // Combines a channel's three values with those of an order. ChargeChannel calls this `name` as
    // well, and the members from app_order_id to charge_id have the names and types used in
    // CraeteOrderPayCResponse::Data.
    std::string name;  // channel key
    std::string method;
    std::string merchant_id;
    std::string app_order_id;
    double amount = 0;
    std::string call_back_url;
    std::string currency;
    int charge_id = 0;
};
TF_JSON_RECORD(DepositChargeData, name, method, merchant_id, app_order_id, amount, call_back_url,
               currency, charge_id)

// A completed charge, for reporting.
struct ChargeSuccInfo {
    // Packs are held by value, so this report stays valid after the shop's reply is gone.
    Commodity commodity;
    std::string order_id;
    double amount = 0;
    // Text, unlike the numeric `amount` above and `adjustAmount` below.
    std::string revenue;
    std::string purchase_name;
    int isSendAdjustEvent = 0;
    double adjustAmount = 0;
    // A second pack beside the one bought; the query reply carries one of the same type in
    // recommend_charge.
    Commodity recommend;
};
TF_JSON_RECORD(ChargeSuccInfo, commodity, order_id, amount, revenue, purchase_name,
               isSendAdjustEvent, adjustAmount, recommend)

// The methods of the game-server charge path ("charge/create/" + method) this client sends.
inline const std::vector<std::string> kChargeCreateMethods = {""};

// Puts the parser of every game-server operation's reply record into PARSERS.
void AddChargeResponseParsers(std::map<std::string, ResponseParserFn>& parsers);

}  // namespace tf
