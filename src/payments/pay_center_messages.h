#pragma once
// The payment centre's operations: their request records (path, parameters, attempts) and
// reply records, the order states it reports, and the helper scripts of a card launch, which
// arrive enciphered under the app secret.
#include <optional>
#include <string>
#include <vector>

#include "payments/pay_center_request.h"
#include "payments/pay_center_response.h"
#include "server/charge_messages.h"

namespace tf {

// Where an order of the payment centre stands.
enum class QueryOrderState : int {
    Creat = 0,
    Paying = 1,
    PayFailed = 2,
    PaySuccess = 3,
    PayBacking = 4,
    PayBacked = 5,
    PayCancel = 9,
};

// The caller adds the order's parameters.
struct LaunchPaypalRequest : PayCenterRequest {
    explicit LaunchPaypalRequest(ResultCallback onResult);
};
// The caller adds the order's and the card's parameters. The card number and security code
// are overwritten when the request ends (its last attempt answered or failed).
struct LaunchCreditCardRequest : PayCenterRequest {
    explicit LaunchCreditCardRequest(ResultCallback onResult);
    ~LaunchCreditCardRequest() override;
};
struct GetMerchantRequest : PayCenterRequest {
    GetMerchantRequest(const std::string& group, ResultCallback onResult);
};
struct LaunchApplePayRequest : PayCenterRequest {
    explicit LaunchApplePayRequest(ResultCallback onResult);
};
// Sent with Get by its callers.
struct QueryOrderRequest : PayCenterRequest {
    QueryOrderRequest(const std::string& orderNo, ResultCallback onResult);
};

struct LaunchPaypalResponse : PayCenterResponse {
    struct Data {
        std::string step;
        std::string order_no;  // the payment centre's order number
        std::string app_order_id;
        std::string url;  // the page to open
        int status = 0;
        Monitor monitor;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<LaunchPaypalResponse::Data> auto& r, auto&& visit) {
    visit("step", r.step);
    visit("order_no", r.order_no);
    visit("app_order_id", r.app_order_id);
    visit("url", r.url);
    visit("status", r.status);
    visit("monitor", r.monitor);
}
void VisitFields(json_fields::RecordOf<LaunchPaypalResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<PayCenterResponse>(r), visit);
    visit("data", r.data);
}

struct LaunchCreditCardResponse : PayCenterResponse {
    // A script for pages whose address contains sub_string: "IV#Base64 cipher text".
    struct Helper {
        std::string sub_string;
        std::string content;
    };
    struct Data {
        std::string step;
        std::string order_no;
        std::string app_order_id;
        std::string url;
        int status = 0;
        Monitor monitor;
        std::vector<Field> fields;
        std::string request_id;
        std::optional<std::vector<Helper>> helpers;

        // The helpers deciphered into scripts with the app secret setting (AES-CBC, PKCS#7,
        // the UTF-8 of the part before "#" as the IV); helpers that do not decipher are left
        // out. No helpers, no list.
        std::optional<std::vector<JavaScript>> HelperToJavaScript() const;
        std::optional<std::vector<JavaScript>> HelperToJavaScript(const std::string& secret) const;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<LaunchCreditCardResponse::Helper> auto& r, auto&& visit) {
    visit("sub_string", r.sub_string);
    visit("content", r.content);
}
void VisitFields(json_fields::RecordOf<LaunchCreditCardResponse::Data> auto& r, auto&& visit) {
    visit("step", r.step);
    visit("order_no", r.order_no);
    visit("app_order_id", r.app_order_id);
    visit("url", r.url);
    visit("status", r.status);
    visit("monitor", r.monitor);
    visit("fields", r.fields);
    visit("request_id", r.request_id);
    visit("helpers", r.helpers);
}
void VisitFields(json_fields::RecordOf<LaunchCreditCardResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<PayCenterResponse>(r), visit);
    visit("data", r.data);
}

struct GetMerchantResponse : PayCenterResponse {
    struct Data {
        int id = 0;
        std::string merchant_id;
        std::string gateway;
        std::string group;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<GetMerchantResponse::Data> auto& r, auto&& visit) {
    visit("id", r.id);
    visit("merchant_id", r.merchant_id);
    visit("gateway", r.gateway);
    visit("group", r.group);
}
void VisitFields(json_fields::RecordOf<GetMerchantResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<PayCenterResponse>(r), visit);
    visit("data", r.data);
}

struct LaunchApplePayResponse : PayCenterResponse {
    struct Data {
        std::string step;
        std::string order_no;
        std::string app_order_id;
        int status = 0;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<LaunchApplePayResponse::Data> auto& r, auto&& visit) {
    visit("step", r.step);
    visit("order_no", r.order_no);
    visit("app_order_id", r.app_order_id);
    visit("status", r.status);
}
void VisitFields(json_fields::RecordOf<LaunchApplePayResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<PayCenterResponse>(r), visit);
    visit("data", r.data);
}

struct QueryOrderResponse : PayCenterResponse {
    struct Data {
        std::string request_id;
        std::string order_no;
        std::string app_order_id;
        std::string currency;
        std::string amount;
        std::string fee;
        std::string net_amount;
        int status = 0;  // a QueryOrderState
        std::string created_at;
        std::string pay_at;
    };
    std::optional<Data> data;
    std::string ToJson() const override;
};
void VisitFields(json_fields::RecordOf<QueryOrderResponse::Data> auto& r, auto&& visit) {
    visit("request_id", r.request_id);
    visit("order_no", r.order_no);
    visit("app_order_id", r.app_order_id);
    visit("currency", r.currency);
    visit("amount", r.amount);
    visit("fee", r.fee);
    visit("net_amount", r.net_amount);
    visit("status", r.status);
    visit("created_at", r.created_at);
    visit("pay_at", r.pay_at);
}
void VisitFields(json_fields::RecordOf<QueryOrderResponse> auto& r, auto&& visit) {
    VisitFields(json_fields::BaseOf<PayCenterResponse>(r), visit);
    visit("data", r.data);
}

}  // namespace tf
