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
TF_JSON_RECORD(LaunchPaypalResponse::Data, step, order_no, app_order_id, url, status, monitor)
TF_JSON_DERIVED_RECORD(LaunchPaypalResponse, PayCenterResponse, data)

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
TF_JSON_RECORD(LaunchCreditCardResponse::Helper, sub_string, content)
TF_JSON_RECORD(LaunchCreditCardResponse::Data, step, order_no, app_order_id, url, status, monitor,
               fields, request_id, helpers)
TF_JSON_DERIVED_RECORD(LaunchCreditCardResponse, PayCenterResponse, data)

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
TF_JSON_RECORD(GetMerchantResponse::Data, id, merchant_id, gateway, group)
TF_JSON_DERIVED_RECORD(GetMerchantResponse, PayCenterResponse, data)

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
TF_JSON_RECORD(LaunchApplePayResponse::Data, step, order_no, app_order_id, status)
TF_JSON_DERIVED_RECORD(LaunchApplePayResponse, PayCenterResponse, data)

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
TF_JSON_RECORD(QueryOrderResponse::Data, request_id, order_no, app_order_id, currency, amount, fee,
               net_amount, status, created_at, pay_at)
TF_JSON_DERIVED_RECORD(QueryOrderResponse, PayCenterResponse, data)

}  // namespace tf
