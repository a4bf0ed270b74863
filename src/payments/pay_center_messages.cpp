/*
 * Sets up the payment-centre requests and unpacks their replies. Each request constructor fixes
 * the path, the attempts and the pause that PayCenterManager acts on. HelperToJavaScript decrypts
 * the scripts that come with a credit card reply, and the ToJson methods turn a reply back into
 * text.
 */
#include "payments/pay_center_messages.h"

#include "platform/crypto.h"
#include "server/function_define.h"

namespace tf {
namespace {

// Operations retry silently when no answer came; these are their attempts and pauses.
constexpr int kLaunchAttempts = 5;
constexpr float kLaunchRetrySpace = 1.0f;
// Five attempts have four pauses between them, so an unanswered query spends 8 seconds pausing and
// an unanswered launch 4.
constexpr float kQueryRetrySpace = 2.0f;
constexpr int kQueryTimeout = 60;

void SetLaunchAttempts(PayCenterRequest& request, const char* api) {
    request.api = api;
    request.repeat = kLaunchAttempts;
    request.repeatSpace = kLaunchRetrySpace;
}

}  // namespace

LaunchPaypalRequest::LaunchPaypalRequest(ResultCallback onResult)
    : PayCenterRequest(std::move(onResult)) {
    SetLaunchAttempts(*this, "payments/paypal");
}

LaunchCreditCardRequest::LaunchCreditCardRequest(ResultCallback onResult)
    : PayCenterRequest(std::move(onResult)) {
    SetLaunchAttempts(*this, "payments/credit_card");
    // PayCenterManager copies this flag to the HTTP call as cardData.
    carriesCardData = true;
}

// Wiping waits for the destructor because a retry builds its body from the same parameters. The
// two keys must match the names the parameters were added under, or their values are passed over.
LaunchCreditCardRequest::~LaunchCreditCardRequest() {
    for (PayParam& p : Params) {
        if (p.key != "card_number" && p.key != "cvc") continue;
        if (auto* text = std::get_if<std::string>(&p.value)) WipeSecret(*text);
    }
}

GetMerchantRequest::GetMerchantRequest(const std::string& group, ResultCallback onResult)
    : PayCenterRequest(std::move(onResult)) {
    SetLaunchAttempts(*this, "pay/merchant");
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    AddParam("group", group);
    AddParam("version", settings ? settings->buildCode : std::string());
}

LaunchApplePayRequest::LaunchApplePayRequest(ResultCallback onResult)
    : PayCenterRequest(std::move(onResult)) {
    SetLaunchAttempts(*this, "payments/apple_pay");
}

QueryOrderRequest::QueryOrderRequest(const std::string& orderNo, ResultCallback onResult)
    : PayCenterRequest(std::move(onResult)) {
    api = "client/orders/query";
    repeat = kLaunchAttempts;
    repeatSpace = kQueryRetrySpace;
    timeout = kQueryTimeout;
    AddParam("order_no", orderNo);
}

std::optional<std::vector<JavaScript>> LaunchCreditCardResponse::Data::HelperToJavaScript() const {
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    return HelperToJavaScript(settings ? settings->payCenterAppSecret : std::string());
}

std::optional<std::vector<JavaScript>> LaunchCreditCardResponse::Data::HelperToJavaScript(
    const std::string& secret) const {
    // A reply without a helper list gives nullopt; a list whose entries are all skipped gives an
    // empty vector.
    if (!helpers) return std::nullopt;
    std::vector<JavaScript> scripts;
    const crypto::Bytes key = crypto::ToBytes(secret);
    for (const Helper& helper : *helpers) {
        // Unusable entries are skipped one by one, so the result can be shorter than helpers and
        // positions need not correspond; sub_string travels with its script instead.
        if (helper.sub_string.empty() || helper.content.empty()) continue;
        // The content is the initialisation vector as plain text, one '#', then the cipher text in
        // Base64. A second '#' would make the split ambiguous, so such an entry is skipped.
        const size_t mark = helper.content.find('#');
        if (mark == std::string::npos || helper.content.find('#', mark + 1) != std::string::npos)
            continue;
        const auto cipher = crypto::Base64Decode(std::string_view(helper.content).substr(mark + 1));
        if (!cipher) continue;
        const auto plain =
            crypto::AesCbcDecrypt(key, crypto::ToBytes(helper.content.substr(0, mark)), *cipher);
        if (!plain) continue;
        scripts.push_back({helper.sub_string, crypto::ToText(*plain)});
    }
    return scripts;
}

std::string LaunchPaypalResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string LaunchCreditCardResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string GetMerchantResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string LaunchApplePayResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}
std::string QueryOrderResponse::ToJson() const {
    return JsonHelper::ToJson(*this);
}

}  // namespace tf
