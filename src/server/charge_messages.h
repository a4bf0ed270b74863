/*
 * Maps the JSON of charging and identity-check replies onto plain records. Each record has a
 * VisitFields overload that hands a visitor its key names and members, so one field list describes
 * the record to whatever walks it, and nested records are described by their own overloads. Reply
 * types derive from Response, visit the envelope's fields first and then an optional `data`, which
 * callers must test before reading. Small const methods derive flags, sums and messages from the
 * raw fields. A field added to a record is invisible to visitors until it is also added to the
 * matching VisitFields.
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
    std::string name;
    std::string method;
    std::string merchant_id;
};
// The strings are the JSON key names and the members are where the values live. They need not
// match in principle, so renaming a member is harmless while changing a string changes the format
// exchanged with the server.
void VisitFields(json_fields::RecordOf<ChargeChannel> auto& r, auto&& visit) {
    visit("name", r.name);
    visit("method", r.method);
    visit("merchant_id", r.merchant_id);
}

// Money as the server reports it.
struct Balance {
    double money = 0;
    int chips = 0;
    double bonus = 0;
    // Chips are a separate currency and stay out of this sum: money 12.5, bonus 2.5 and chips 40
    // give Cash 15 and Diamond 40.
    double Cash() const { return money + bonus; }
    int Diamond() const { return chips; }
};
void VisitFields(json_fields::RecordOf<Balance> auto& r, auto&& visit) {
    visit("money", r.money);
    visit("chips", r.chips);
    visit("bonus", r.bonus);
}

// Nested in the webview commit and order query replies under the key "adjust". The flag is an int,
// not a bool, so it should be compared as a number.
struct AdjustData {
    double amount = 0;
    int is_push = 0;
};
void VisitFields(json_fields::RecordOf<AdjustData> auto& r, auto&& visit) {
    visit("amount", r.amount);
    visit("is_push", r.is_push);
}

// Address fragments the payment page watches for.
struct Monitor {
    std::vector<std::string> sub_string;
};
void VisitFields(json_fields::RecordOf<Monitor> auto& r, auto&& visit) {
    visit("sub_string", r.sub_string);
}

// A script to run on a payment page whose address contains `sub_string`.
struct JavaScript {
    std::string sub_string;
    std::string script;
};
void VisitFields(json_fields::RecordOf<JavaScript> auto& r, auto&& visit) {
    visit("sub_string", r.sub_string);
    visit("script", r.script);
}

// One input field the server asks the card form to show.
struct Field {
    std::string key;
    std::string type;
    std::string title;
    std::string placeholder;
};
void VisitFields(json_fields::RecordOf<Field> auto& r, auto&& visit) {
    visit("key", r.key);
    visit("type", r.type);
    visit("title", r.title);
    visit("placeholder", r.placeholder);
}

// The identity-check part of a created order. It is held by value there, so an order without it
// cannot be told apart from one whose values are all zero or empty.
struct KycInfo {
    std::string kyc_level;
    int status = 0;
    int need_kyc = 0;
    std::string token;
    int kyc_source = 0;
    bool is_artificial = false;
};
void VisitFields(json_fields::RecordOf<KycInfo> auto& r, auto&& visit) {
    visit("kyc_level", r.kyc_level);
    visit("status", r.status);
    visit("need_kyc", r.need_kyc);
    visit("token", r.token);
    visit("kyc_source", r.kyc_source);
    visit("is_artificial", r.is_artificial);
}

// Carried by the order query reply. It has the eight fields of KYCOptionalInfoResponse::Data plus
// three more: kyc_trigger_source, real_certification and need_certification. A change to the
// shared eight has to be made in both records.
struct KYCOptionalInfoData {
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
void VisitFields(json_fields::RecordOf<KYCOptionalInfoData> auto& r, auto&& visit) {
    visit("token", r.token);
    visit("kyc_level", r.kyc_level);
    visit("status", r.status);
    visit("need_kyc", r.need_kyc);
    visit("reward_bonus", r.reward_bonus);
    visit("kyc_type", r.kyc_type);
    visit("kyc_source", r.kyc_source);
    visit("is_artificial", r.is_artificial);
    visit("kyc_trigger_source", r.kyc_trigger_source);
    visit("real_certification", r.real_certification);
    visit("need_certification", r.need_certification);
}

struct ChargeChannelResponse : Response {
    std::optional<std::vector<ChargeChannel>> data;
    // Every reply overrides this because the base class knows only the envelope; the override is
    // what can reach the reply's own field list through a Response pointer or reference.
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<ChargeChannelResponse> auto& r, auto&& visit) {
    // BaseOf gives the Response part of the same object, so this call resolves to the envelope's
    // field list rather than calling itself again. Leaving it out would hide the envelope's fields
    // from the visitor.
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

struct ChargeMallResponse : Response {
    // One purchasable pack; also the item the coin shop hands to the deposit panel.
    struct Commodity {
        int id = 0;
        int type = 0;
        double amount = 0;  // price
        // The keys are strings even where they look like numbers, and all values are doubles. The
        // accessors below give the entries their meaning, so code elsewhere need not know the
        // keys.
        std::optional<std::map<std::string, double>> extra_items;
        // The key in VisitFields is spelled the same way. A tidier member name would be harmless,
        // but the string has to stay as the server writes it.
        int posision = 0;  // display slot
        std::optional<int> first_buy;
        std::string productId;
        int extra_recommend = 0;

        // False for an absent value as well as for zero or a negative one: only a present
        // first_buy of 1 or more counts.
        bool IsFirstBuy() const { return first_buy && *first_buy > 0; }
        // Turns the number into a strict 0 or 1, so an extra_recommend of 3 gives 1 and -1 gives
        // 0.
        int UseChannelRecommend() const { return extra_recommend > 0 ? 1 : 0; }
        double RewardCash() const { return ExtraItem("1"); }
        // The coin shop keeps a pack's coin count here.
        double RewardDiamond() const { return ExtraItem("2"); }
        double StartTime() const { return ExtraItem("start_time"); }
        // Pack id and card number are whole numbers stored among doubles, hence the conversion to
        // int; any fraction is lost.
        int PackId() const { return TruncatedItem("pack_id"); }
        int CardNum() const { return TruncatedItem("card_number"); }

      private:
        double ExtraItem(const std::string& key) const;
        int TruncatedItem(const std::string& key) const;
    };
    struct Config {
        std::string diamond;
    };
    // Ordinary packs and season cards arrive in separate lists but share the Commodity type, so
    // code handling one pack works for either list.
    struct Data {
        std::vector<Commodity> list;
        Config config;
        std::vector<Commodity> season_card_list;
    };

    std::optional<Data> data;
    std::string ToJson() const override;
};
// Visited for each pack in both lists of the mall reply and also for the recommended pack of an
// order query, so a key changed here affects all of them.
void VisitFields(json_fields::RecordOf<ChargeMallResponse::Commodity> auto& r, auto&& visit) {
    visit("id", r.id);
    visit("type", r.type);
    visit("amount", r.amount);
    visit("extra_items", r.extra_items);
    visit("posision", r.posision);
    visit("first_buy", r.first_buy);
    visit("productId", r.productId);
    visit("extra_recommend", r.extra_recommend);
}
void VisitFields(json_fields::RecordOf<ChargeMallResponse::Config> auto& r, auto&& visit) {
    visit("diamond", r.diamond);
}
void VisitFields(json_fields::RecordOf<ChargeMallResponse::Data> auto& r, auto&& visit) {
    visit("list", r.list);
    visit("config", r.config);
    visit("season_card_list", r.season_card_list);
}
void VisitFields(json_fields::RecordOf<ChargeMallResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}
using Commodity = ChargeMallResponse::Commodity;

// Reply to creating a charge. Read `step` before using `url`: IsRiskStep tells that the server
// answered with its risk-control step.
struct ChargeCreateResponse : Response {
    struct Data {
        std::string step;
        int charge_id = 0;
        std::string order_id;
        std::string url;
        // Optional so that no restriction time at all can be told from a time of 0.
        std::optional<int> risk_charge_end_time;  // seconds of server time
        Monitor monitor;

        bool IsRiskStep() const { return !step.empty() && step == "risk_control"; }
        // Charging is restricted until risk_charge_end_time.
        bool IsInRisk() const;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<ChargeCreateResponse::Data> auto& r, auto&& visit) {
    visit("step", r.step);
    visit("charge_id", r.charge_id);
    visit("order_id", r.order_id);
    visit("url", r.url);
    visit("risk_charge_end_time", r.risk_charge_end_time);
    visit("monitor", r.monitor);
}
void VisitFields(json_fields::RecordOf<ChargeCreateResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// Reply that reports the state of a charge after the payment page. It has two Balance records
// under different keys, `balance` and `charge_amount`, which must not be mixed up, since the
// compiler cannot tell them apart.
struct ChargeWebviewCommitResponse : Response {
    struct Data {
        std::string step;
        int charge_id = 0;
        int status = 0;
        std::string order_id;
        Balance balance;
        // 64 bits wide, unlike the int ids around it; storing it in an int could cut off large
        // user ids.
        int64_t user_id = 0;
        int id = 0;
        std::string error;
        int error_handle = 0;
        std::optional<int> charge_activity_id;
        Balance charge_amount;
        std::string channel;
        // Text here, while QueryOrderPayCResponse::Data holds a number under the same key, so the
        // two cannot be assigned to each other without conversion.
        std::string net_amount;
        AdjustData adjust;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<ChargeWebviewCommitResponse::Data> auto& r, auto&& visit) {
    visit("step", r.step);
    visit("charge_id", r.charge_id);
    visit("status", r.status);
    visit("order_id", r.order_id);
    visit("balance", r.balance);
    visit("user_id", r.user_id);
    visit("id", r.id);
    visit("error", r.error);
    visit("error_handle", r.error_handle);
    visit("charge_activity_id", r.charge_activity_id);
    visit("charge_amount", r.charge_amount);
    visit("channel", r.channel);
    visit("net_amount", r.net_amount);
    visit("adjust", r.adjust);
}
void VisitFields(json_fields::RecordOf<ChargeWebviewCommitResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// Reply to a card charge. Its outcome is read through the methods: Failed first, then WaitForm to
// see whether the card form has to be shown with `fields`.
struct ChargeCreateCreditResponse : Response {
    struct Data {
        std::string step;
        int charge_id = 0;
        std::string order_id;
        std::string url;
        std::string js;
        Monitor monitor;
        std::vector<JavaScript> javascript;
        std::vector<Field> fields;
        // Visited under its own key like the other fields, so a value that comes in with the reply
        // acts as the cache, and a value filled in by ChannelName is seen by later visitors.
        std::string _channel;  // cache of ChannelName
        int64_t user_id = 0;
        std::optional<int> id;
        std::string error;
        std::optional<int> error_handle;
        std::optional<int> error_code;
        std::optional<int> charge_activity_id;
        std::string channel;

        // The channel this order went to: the cache, else the part of order_id before its
        // last "_" (kept in the cache); empty when there is no such part.
        const std::string& ChannelName();
        // Both conditions are needed: a "wait_form" step with no fields would open a form with
        // nothing to fill in.
        bool WaitForm() const { return step == "wait_form" && !fields.empty(); }
        // The presence of the code is what counts, not its value, so an error_code of 0 is still a
        // failure.
        bool Failed() const { return error_code.has_value(); }
        const std::string& Error() const { return error; }
        // Read only once Failed() holds.
        int ErrorCode() const { return error_code.value_or(0); }
        std::string ErrorEx() const;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<ChargeCreateCreditResponse::Data> auto& r, auto&& visit) {
    visit("step", r.step);
    visit("charge_id", r.charge_id);
    visit("order_id", r.order_id);
    visit("url", r.url);
    visit("js", r.js);
    visit("monitor", r.monitor);
    visit("javascript", r.javascript);
    visit("fields", r.fields);
    visit("_channel", r._channel);
    visit("user_id", r.user_id);
    visit("id", r.id);
    visit("error", r.error);
    visit("error_handle", r.error_handle);
    visit("error_code", r.error_code);
    visit("charge_activity_id", r.charge_activity_id);
    visit("channel", r.channel);
}
void VisitFields(json_fields::RecordOf<ChargeCreateCreditResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// The card form's commit answers in the shape of a card charge.
struct ChargeFormCommitResponse : ChargeCreateCreditResponse {
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<ChargeFormCommitResponse> auto& r, auto&& visit) {
    // Adds no keys of its own. The call goes to the card charge's list, which in turn visits the
    // envelope and then `data`, so three levels share one description.
    VisitFields(json_fields::BaseOf<ChargeCreateCreditResponse>(r), visit);
}

// Names one channel together with the input fields it needs, in the same Field form that the card
// charge reply uses.
struct ChargeRecommendChannelResponse : Response {
    struct Data {
        std::string channel;
        std::vector<Field> fields;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<ChargeRecommendChannelResponse::Data> auto& r,
                 auto&& visit) {
    visit("channel", r.channel);
    visit("fields", r.fields);
}
void VisitFields(json_fields::RecordOf<ChargeRecommendChannelResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

struct ChargeChannelPayCResponse : Response {
    struct Data {
        std::vector<std::string> white_list;
        // Maps a channel name to a list of strings. ToChargeChannels uses the keys alone, so the
        // lists have to be read from here.
        std::optional<std::map<std::string, std::vector<std::string>>> channel_list;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
    // One channel (only its name) per key of channel_list, in the map's order.
    std::vector<ChargeChannel> ToChargeChannels() const;
};
void VisitFields(json_fields::RecordOf<ChargeChannelPayCResponse::Data> auto& r, auto&& visit) {
    visit("white_list", r.white_list);
    visit("channel_list", r.channel_list);
}
void VisitFields(json_fields::RecordOf<ChargeChannelPayCResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// Reply to creating an order. Its `step` decides the path: "risk_control" and "risk_user" are two
// values of the same string, so IsRiskStep and IsRiskUser can never both be true.
struct CraeteOrderPayCResponse : Response {
    struct Data {
        std::string app_order_id;
        double amount = 0;
        std::string call_back_url;
        std::string currency;
        int charge_id = 0;
        std::string step;
        std::optional<int> risk_charge_end_time;
        bool except_risk_control = false;
        std::string app_data;
        std::vector<std::string> white_list;
        KycInfo kyc_info;
        // The values are kept as raw JSON, so they may be of any type, and the server can add
        // entries without a change to this record.
        std::optional<std::map<std::string, nlohmann::json>> extra_params;

        bool IsRiskStep() const { return !step.empty() && step == "risk_control"; }
        bool IsInRisk() const;
        bool IsRiskUser() const { return step == "risk_user"; }
        // Adds the device's facts to extra_params (made when absent) and returns it as JSON
        // text; the empty text when one of them is there already (a second call).
        std::string GetExtraParamJson();
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<CraeteOrderPayCResponse::Data> auto& r, auto&& visit) {
    visit("app_order_id", r.app_order_id);
    visit("amount", r.amount);
    visit("call_back_url", r.call_back_url);
    visit("currency", r.currency);
    visit("charge_id", r.charge_id);
    visit("step", r.step);
    visit("risk_charge_end_time", r.risk_charge_end_time);
    visit("except_risk_control", r.except_risk_control);
    visit("app_data", r.app_data);
    visit("white_list", r.white_list);
    visit("kyc_info", r.kyc_info);
    visit("extra_params", r.extra_params);
}
void VisitFields(json_fields::RecordOf<CraeteOrderPayCResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// Reply to asking for the state of an order. Besides the amounts it carries a recommended pack, an
// identity-check record and messages for the player.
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
        // Held by value, so the full Commodity definition has to stand earlier in this header; a
        // forward declaration would not do.
        Commodity recommend_charge;
        int error_code = 0;
        std::string error_msg;
        std::string tips_msg;
        KYCOptionalInfoData kyc_info_optional;
        AdjustData adjust;

        const std::string& ChannelName() const { return source_name; }
        const std::string& ErrorMsg() const { return error_msg; }
        // Falls back to the error text: an empty tips_msg with error_msg "declined" gives
        // "declined", and two empty texts give an empty one. Both branches name members, so the
        // returned reference lives as long as the record; replacing one with a string literal
        // would create a temporary and leave the reference dangling.
        const std::string& TipsMsg() const { return tips_msg.empty() ? ErrorMsg() : tips_msg; }
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<QueryOrderPayCResponse::Data> auto& r, auto&& visit) {
    visit("id", r.id);
    visit("order_no", r.order_no);
    visit("app_order_id", r.app_order_id);
    visit("charge_id", r.charge_id);
    visit("amount", r.amount);
    visit("status", r.status);
    visit("source_name", r.source_name);
    visit("balance", r.balance);
    visit("net_amount", r.net_amount);
    visit("recommend_charge", r.recommend_charge);
    visit("error_code", r.error_code);
    visit("error_msg", r.error_msg);
    visit("tips_msg", r.tips_msg);
    visit("kyc_info_optional", r.kyc_info_optional);
    visit("adjust", r.adjust);
}
void VisitFields(json_fields::RecordOf<QueryOrderPayCResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// The token arrives with a status, and both default to an empty state, so check the status and the
// token's content before using it.
struct KYCTokenResponse : Response {
    struct Data {
        int status = 0;
        std::string token;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<KYCTokenResponse::Data> auto& r, auto&& visit) {
    visit("status", r.status);
    visit("token", r.token);
}
void VisitFields(json_fields::RecordOf<KYCTokenResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// Has two separate numbers, `status` and `kyc_status`; they are visited under different keys and
// neither is derived from the other.
struct KYCCompleteResponse : Response {
    struct Data {
        int status = 0;
        int kyc_status = 0;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<KYCCompleteResponse::Data> auto& r, auto&& visit) {
    visit("status", r.status);
    visit("kyc_status", r.kyc_status);
}
void VisitFields(json_fields::RecordOf<KYCCompleteResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// The stand-alone form of the optional identity-check data. It is its own type rather than
// KYCOptionalInfoData because it lacks that record's last three fields.
struct KYCOptionalInfoResponse : Response {
    struct Data {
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
void VisitFields(json_fields::RecordOf<KYCOptionalInfoResponse::Data> auto& r, auto&& visit) {
    visit("token", r.token);
    visit("kyc_level", r.kyc_level);
    visit("status", r.status);
    visit("need_kyc", r.need_kyc);
    visit("reward_bonus", r.reward_bonus);
    visit("kyc_type", r.kyc_type);
    visit("kyc_source", r.kyc_source);
    visit("is_artificial", r.is_artificial);
}
void VisitFields(json_fields::RecordOf<KYCOptionalInfoResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// The bonus here is an int, as in the optional info records, while Balance keeps its bonus as a
// double.
struct KYCOptionalGetRewardResponse : Response {
    struct Data {
        int status = 0;
        int reward_bonus = 0;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<KYCOptionalGetRewardResponse::Data> auto& r, auto&& visit) {
    visit("status", r.status);
    visit("reward_bonus", r.reward_bonus);
}
void VisitFields(json_fields::RecordOf<KYCOptionalGetRewardResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// A narrow answer with just the status and level, where KYCOptionalInfoResponse also brings the
// token and reward details.
struct KYCStatusResponse : Response {
    struct Data {
        int status = 0;
        std::string kyc_level;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<KYCStatusResponse::Data> auto& r, auto&& visit) {
    visit("status", r.status);
    visit("kyc_level", r.kyc_level);
}
void VisitFields(json_fields::RecordOf<KYCStatusResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<Response>(r), visit);
    visit("data", r.data);
}

// The pending order the deposit panel builds (never sent as such).
struct DepositChargeData {
    std::string name;  // channel key
    std::string method;
    std::string merchant_id;
    std::string app_order_id;
    double amount = 0;
    std::string call_back_url;
    std::string currency;
    int charge_id = 0;
};
void VisitFields(json_fields::RecordOf<DepositChargeData> auto& r, auto&& visit) {
    visit("name", r.name);
    visit("method", r.method);
    visit("merchant_id", r.merchant_id);
    visit("app_order_id", r.app_order_id);
    visit("amount", r.amount);
    visit("call_back_url", r.call_back_url);
    visit("currency", r.currency);
    visit("charge_id", r.charge_id);
}

// A completed charge, for reporting.
struct ChargeSuccInfo {
    Commodity commodity;
    std::string order_id;
    double amount = 0;
    std::string revenue;
    std::string purchase_name;
    int isSendAdjustEvent = 0;
    double adjustAmount = 0;
    Commodity recommend;
};
void VisitFields(json_fields::RecordOf<ChargeSuccInfo> auto& r, auto&& visit) {
    visit("commodity", r.commodity);
    visit("order_id", r.order_id);
    visit("amount", r.amount);
    visit("revenue", r.revenue);
    visit("purchase_name", r.purchase_name);
    visit("isSendAdjustEvent", r.isSendAdjustEvent);
    visit("adjustAmount", r.adjustAmount);
    visit("recommend", r.recommend);
}

// The methods of the game-server charge path ("charge/create/" + method) this client sends.
inline const std::vector<std::string> kChargeCreateMethods = {""};

// Puts the parser of every game-server operation's reply record into PARSERS.
void AddChargeResponseParsers(std::map<std::string, ResponseParserFn>& parsers);

}  // namespace tf
