/*
 * Fills in requests for charge, payment and identity-check calls, ready to be sent. Each
 * constructor hands the result callback to HttpRequest, then sets the API path and, where needed,
 * parameters and send settings. Nothing is sent here: the caller holds the object in a shared_ptr
 * and calls Post or Get of the base, which refuse an object that no shared_ptr owns. The timestamp
 * and the signature are added only when a call is built, so they are not set here.
 */
#include "server/charge_requests.h"

#include "server/helper_funcs.h"

namespace tf {

ChargeChannelRequest::ChargeChannelRequest(ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "charge/channel";
}

ChargeMallRequest::ChargeMallRequest(ResultCallback onResult) : HttpRequest(std::move(onResult)) {
    api = "charge/mall";
}

ChargeCreateRequest::ChargeCreateRequest(const std::string& method, const std::string& channel,
                                         int chargeId, ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    // The method is part of the path, not a parameter: a method "x" gives "charge/create/x".
    api = "charge/create/" + method;
    AddParam("name", channel);
    AddParam("charge_id", chargeId);
}

ChargeWebviewCommitRequest::ChargeWebviewCommitRequest(const std::string& orderId,
                                                       const std::string& endUrl,
                                                       const std::string& urlParams,
                                                       ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "charge/webview/commit";
    AddParam("order_id", orderId);
    // An empty address or parameter text is left out altogether, so it appears neither in the sent
    // fields nor in the signed text.
    if (!endUrl.empty()) AddParam("end_url", endUrl);
    if (!urlParams.empty()) AddParam("url_params", urlParams);
    repeat = 5;
    repeatSpace = 0;
    // HTTPHelper::BuildCall copies this into the call as the time limit of one attempt, in
    // seconds.
    timeout = 150;
    CallOnceWhenError = true;
}

ChargeCreateCreditRequest::ChargeCreateCreditRequest(ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "charge/create/credit_card";
}

ChargeRecommendChannelRequest::ChargeRecommendChannelRequest(ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "charge/recommend/channel";
}

ChargeFormCommitRequest::ChargeFormCommitRequest(ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "charge/form/commit";
    timeout = 150;
}

ChargeChannelPayCRequest::ChargeChannelPayCRequest(ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "payment/user/channel";
    timeout = 15;
}

CraeteOrderPayCRequest::CraeteOrderPayCRequest(const std::string& name, int chargeId,
                                               int useChannelRecommend, ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "payment/order";
    AddParam("name", name);
    AddParam("charge_id", chargeId);
    AddParam("use_channel_recommend", useChannelRecommend);
    // The id is drawn once per object. A further attempt with the same object repeats this
    // session_id, while its timestamp may be renewed.
    AddParam("session_id", HelperFuncs::CreateRandomIds(32));
}

QueryOrderPayCRequest::QueryOrderPayCRequest(const std::string& appOrderId, ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "payment/query";
    AddParam("app_order_id", appOrderId);
    repeat = 3;
    repeatSpace = 0;
    // One attempt may take 60 seconds here, against 150 for the webview and form commits.
    timeout = 60;
    CallOnceWhenError = true;
}

KYCTokenRequest::KYCTokenRequest(const std::string& kycLevel, ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "kyc/token";
    AddParam("kyc_level", kycLevel);
}

KYCCompleteRequest::KYCCompleteRequest(const std::string& kycLevel, int authType,
                                       ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "kyc/submit";
    AddParam("kyc_level", kycLevel);
    // The argument is called authType, but the parameter goes out as kyc_type.
    AddParam("kyc_type", authType);
}

KYCOptionalInfoRequest::KYCOptionalInfoRequest(const std::string& kycLevel, ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "kyc/info";
    AddParam("kyc_level", kycLevel);
}

KYCOptionalGetRewardRequest::KYCOptionalGetRewardRequest(const std::string& kycLevel,
                                                         ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "kyc/reward";
    AddParam("kyc_level", kycLevel);
    repeat = 3;
    repeatSpace = 1;
}

KYCStatusRequest::KYCStatusRequest(const std::string& kycLevel, ResultCallback onResult)
    : HttpRequest(std::move(onResult)) {
    api = "kyc/status";
    AddParam("kyc_level", kycLevel);
}

}  // namespace tf
