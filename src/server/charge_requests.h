/*
 * Declares one type per server operation, so that a caller picks an operation by constructing its
 * type. The types add no fields or methods to HttpRequest; they differ only in what their
 * constructors write into the base. Signing, building and sending therefore work on a plain
 * HttpRequest, whichever type was made.
 */
#pragma once
// The request records of the game server's charging and identity-check (KYC) operations. Each
// sets its API path, its parameters in order and the settings it changes; the reply record of
// the same stem answers it.
#include <string>

#include "server/http_request.h"

namespace tf {

struct ChargeChannelRequest : HttpRequest {
    explicit ChargeChannelRequest(ResultCallback onResult);
};
struct ChargeMallRequest : HttpRequest {
    explicit ChargeMallRequest(ResultCallback onResult);
};
// METHOD selects the API path, while CHANNEL is sent as the parameter "name".
struct ChargeCreateRequest : HttpRequest {
    ChargeCreateRequest(const std::string& method, const std::string& channel, int chargeId,
                        ResultCallback onResult);
};
// ENDURL and URLPARAMS are optional: pass an empty string to leave one out.
struct ChargeWebviewCommitRequest : HttpRequest {
    ChargeWebviewCommitRequest(const std::string& orderId, const std::string& endUrl,
                               const std::string& urlParams, ResultCallback onResult);
};
struct ChargeCreateCreditRequest : HttpRequest {
    explicit ChargeCreateCreditRequest(ResultCallback onResult);
};
struct ChargeRecommendChannelRequest : HttpRequest {
    explicit ChargeRecommendChannelRequest(ResultCallback onResult);
};
// The constructor adds no parameters; whatever the form needs has to be added with AddParam before
// sending.
struct ChargeFormCommitRequest : HttpRequest {
    explicit ChargeFormCommitRequest(ResultCallback onResult);
};
struct ChargeChannelPayCRequest : HttpRequest {
    explicit ChargeChannelPayCRequest(ResultCallback onResult);
};
// Two objects made for the same purchase carry separately drawn session ids.
struct CraeteOrderPayCRequest : HttpRequest {
    CraeteOrderPayCRequest(const std::string& name, int chargeId, int useChannelRecommend,
                           ResultCallback onResult);
};
struct QueryOrderPayCRequest : HttpRequest {
    QueryOrderPayCRequest(const std::string& appOrderId, ResultCallback onResult);
};
struct KYCTokenRequest : HttpRequest {
    KYCTokenRequest(const std::string& kycLevel, ResultCallback onResult);
};
struct KYCCompleteRequest : HttpRequest {
    KYCCompleteRequest(const std::string& kycLevel, int authType, ResultCallback onResult);
};
struct KYCOptionalInfoRequest : HttpRequest {
    KYCOptionalInfoRequest(const std::string& kycLevel, ResultCallback onResult);
};
struct KYCOptionalGetRewardRequest : HttpRequest {
    KYCOptionalGetRewardRequest(const std::string& kycLevel, ResultCallback onResult);
};
struct KYCStatusRequest : HttpRequest {
    KYCStatusRequest(const std::string& kycLevel, ResultCallback onResult);
};

}  // namespace tf
