#pragma once
// The base record of every payment-centre request. Every request carries a fresh nonce, the
// application key and the player's id; each attempt stamps the time and signs all parameters
// again (MD5 over the Base64 pairs and the app secret). Replies reach the caller as raw text,
// which it reads into its reply record itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/game_object.h"
#include "platform/http.h"
#include "server/http_helper.h"

namespace tf {

// A value of a kind the JSON body has no type for; it is still signed, by its text form.
struct OtherParamValue {
    std::string text;
};

// A parameter's value; the empty alternative stands for null and never reaches the wire.
using PayParamValue = std::variant<std::monostate, bool, int32_t, uint32_t, int64_t, uint64_t,
                                   float, double, std::string, OtherParamValue>;

struct PayParam {
    std::string key;
    PayParamValue value;
};

// A value's text form on the wire and in the signature: integers in decimal, fractions in
// their shortest round-trip form with the device culture's decimal separator, booleans as
// True and False.
std::string PayParamText(const PayParamValue& value);

// Overwrites TEXT and empties it, so a card number or security code does not linger in memory
// after its last use.
void WipeSecret(std::string& text);

class PayCenterRequest : public std::enable_shared_from_this<PayCenterRequest>, public ResultOwner {
  public:
    using ResultCallback = std::function<void(const std::string& text)>;

    static constexpr const char* SignatureName = "signature";
    static constexpr const char* nonceChars = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int defTimeOut = 30;

    // Adds "nonce", "app_key" and "app_user_id", in that order.
    explicit PayCenterRequest(ResultCallback onResult);
    virtual ~PayCenterRequest() = default;
    PayCenterRequest(const PayCenterRequest&) = delete;
    PayCenterRequest& operator=(const PayCenterRequest&) = delete;

    ResultCallback OnResult;
    std::string api;  // below the payment-centre base, no leading "/"
    bool isGet = false;
    bool useRawData = false;
    float delayRe = 0;
    int repeat = 0;  // attempts left
    float repeatSpace = 0;
    std::vector<PayParam> Params;
    std::string signature;  // the last signature (32 lowercase hex digits)
    int timeout = defTimeOut;
    // Card data among the parameters: sent only over verified TLS or to loopback.
    bool carriesCardData = false;
    Ref<GameObject> waitParent;
    Ref<GameObject> waitParentEx;
    std::string waitDesc;

    // The payment centre has no login token.
    static const std::string& Authorization();

    // The waiting indicator's name; setting it stores "PayC_" + NAME.
    const std::string& waitName() const { return _waitName; }
    void setWaitName(const std::string& name) { _waitName = "PayC_" + name; }
    // No indicator from now on (a question the player was freed from).
    void ClearWait() { _waitName.clear(); }

    void AddParam(std::string key, PayParamValue value);
    void AddParam(std::string key, const char* value) {
        AddParam(std::move(key), std::string(value));
    }

    // Sets the first "timestamp" to the server time now, appending it when absent.
    void AutoTimestampParam();
    void GenSignature();
    // MD5 of the UTF-8 bytes of TEXT, 32 lowercase hexadecimal digits.
    static std::string GetMD5x2(const std::string& text);
    // The body forms; each stamps the time and signs first.
    std::string GenPostJsonData();
    std::vector<std::uint8_t> GenPostByteData();
    std::string GenGetParams();
    void SetRequestFields(HttpCall& call);

    // Hand the request to the payment-centre dispatcher.
    void Post();
    void Get();

  private:
    // False (with the log line of PREFIX) for a parameter that must not reach the wire.
    bool Sendable(const PayParam& p, const std::string& prefix) const;

    std::string _waitName;
};

}  // namespace tf
