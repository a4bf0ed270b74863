#pragma once
// The base record of every game-server request: its ordered parameters, the time stamp
// parameter, the signature, the three body forms and the encrypted envelope. An operation's
// record derives from it, sets its API path and parameters in its constructor, and is handed to
// the dispatcher with Post or Get.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/crypto.h"
#include "platform/game_object.h"
#include "platform/http.h"
#include "server/http_helper.h"
#include "server/response.h"

namespace tf {

// A parameter's value; the empty alternative stands for null and never reaches the wire.
using ParamValue = std::variant<std::monostate, bool, int, int64_t, double, std::string>;

struct RequestParam {
    std::string key;
    ParamValue value;
};

// A value's text form on the wire: integers in decimal, doubles in their shortest round-trip
// form, booleans as True and False.
std::string ParamText(const ParamValue& value);

class HttpRequest : public std::enable_shared_from_this<HttpRequest>, public ResultOwner {
  public:
    using ResultCallback = std::function<void(const ResponsePtr&)>;

    static constexpr const char* SignatureName = "signature";
    static constexpr int defTimeOut = 15;
    static constexpr int userLoginTimeOut = 30;
    // The local UTC offset, cached on first use.
    static inline std::string timezone;
    // Prefix of the language parameter.
    static inline const std::string crackCommon;

    explicit HttpRequest(ResultCallback onResult);
    virtual ~HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    ResultCallback OnResult;
    std::string api;  // relative to the server base, no leading "/"
    bool isGet = false;
    bool useRawData = false;
    float delayReq = 0;
    int repeat = 1;  // attempts left
    float repeatSpace = 1.0f;
    bool CallOnceWhenError = false;
    int needLog = 2;
    std::vector<RequestParam> Params;
    std::optional<crypto::Bytes> fileData;
    // The texts hashed last; kept in memory only, never logged (they end with the key).
    std::string signature;
    std::string signatured;
    std::string encryptSignature;
    std::string encryptSignatured;
    bool needToken = true;
    int timeout = defTimeOut;
    bool doWithNoToken = true;
    std::string waitName;
    Ref<GameObject> waitParent;
    Ref<GameObject> waitParentEx;
    std::string waitDesc;
    bool updateTimestamp = false;
    bool zip = false;
    bool isEncrypt = false;

    // The login token; this client has no login, so it is always empty.
    static const std::string& Authorization();
    // The local zone's whole-hour offset from UTC as text ("8", "-5"), computed once.
    static std::string Timezone();
    // The same for a given offset: minutes are dropped ("5" for +5:30, "-3" for -3:30).
    static std::string TimezoneText(int utcOffsetSeconds);
    // SHA-1 of the UTF-8 bytes, 40 uppercase hexadecimal digits.
    static std::string Hash(const std::string& text);

    void AddParam(std::string key, ParamValue value);
    void AddParam(std::string key, const char* value) {
        AddParam(std::move(key), std::string(value));
    }
    void AddFile(crypto::Bytes bytes) { fileData = std::move(bytes); }
    void UseGZipCompress();
    void UseEncrypt();
    void SetNotUpdateTimestamp(int seconds);
    void AddLoginParams(const std::string& distinctId);

    void AutoTimestampParam();
    int GetParamTimeStamp() const;
    void GenSignature();
    std::string GenEncryptSignature(const nlohmann::ordered_json& envelope);
    std::string GenPostJsonData();
    crypto::Bytes GenPostByteData();
    std::string GenGetParams();
    void SetRequestFields(HttpCall& call);
    // The encrypted envelope around the signed JSON body, under the settings' key.
    std::string GenEncryptedBody();

    // Hand the request to the dispatcher. The record must be held by a shared_ptr (made with
    // std::make_shared); any other is refused with an error in the log.
    void Post();
    void Get();

    // The record's class name, for the log.
    std::string Name() const;

  private:
    // False (with the log line of FORM) for a parameter that must not reach the wire.
    bool Sendable(const RequestParam& p, const char* form) const;
};

}  // namespace tf
