/*
 * Builds, signs and serialises the parameters of a payment-centre request. The constructor fills
 * Params with the common entries and callers append theirs; each body form then refreshes the
 * timestamp, writes the parameters and adds the signature from GenSignature. Signature and text
 * forms share PayParamText, while the JSON body keeps native types. Post and Get only pass the
 * record to the dispatcher, so parameters must be complete by then.
 */
#include "payments/pay_center_request.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "payments/pay_center_manager.h"
#include "platform/app_services.h"
#include "platform/crypto.h"
#include "platform/engine.h"
#include "platform/float_text.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/server_time_tool.h"

namespace tf {
namespace {

const std::string& AppSecret() {
    static const std::string none;
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    return settings ? settings->payCenterAppSecret : none;
}

// Shortest round-trip text of a fraction, with the device culture's decimal separator.
template <class F>
std::string FractionText(F value) {
    // With "," as the separator 0.5 becomes "0,5"; without an engine it stays "0.5".
    std::string text = FloatText(value);
    Engine* engine = Engine::Current();
    const std::string separator = engine ? engine->app().decimalSeparator : std::string(".");
    if (separator != ".")
        if (const size_t dot = text.find('.'); dot != std::string::npos)
            text.replace(dot, 1, separator);
    return text;
}

// A nonce of COUNT characters of nonceChars. Drawn from the system's secure generator, so
// buying coins never shifts the game's own seeded sequence (and a nonce is not guessable).
std::string MakeNonce(size_t count) {
    // With 36 characters the limit is 252, seven full rounds: byte 37 gives "b", while 252 to 255
    // are skipped. Drawing twice COUNT usually leaves enough after the skips, and the loop draws
    // again if not.
    const std::string alphabet = PayCenterRequest::nonceChars;
    const size_t n = alphabet.size();
    // Bytes at or past the largest multiple of n would favour the first characters.
    const unsigned limit = 256 - 256 % n;
    std::string nonce;
    while (nonce.size() < count) {
        const auto bytes = crypto::RandomBytes(count * 2);
        if (!bytes) {
            // Without secure bytes the missing characters come from the ordinary generator, so the
            // nonce still has its full length.
            nonce += HelperFuncs::CreateRandomIds(static_cast<int>(count - nonce.size()));
            break;
        }
        for (uint8_t b : *bytes)
            if (b < limit && nonce.size() < count) nonce += alphabet[b % n];
    }
    return nonce;
}

}  // namespace

std::string PayParamText(const PayParamValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        // Needs its own overload: a bool would otherwise promote to int and read as "1" or "0".
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(uint32_t i) const { return std::to_string(i); }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(uint64_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FractionText(f); }
        std::string operator()(double d) const { return FractionText(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const OtherParamValue& o) const { return o.text; }
    };
    return std::visit(Visitor{}, value);
}

// The nonce is drawn once per record, so a retry repeats it with a new timestamp. Without settings
// app_key is an empty string, which still counts as a value and is sent.
PayCenterRequest::PayCenterRequest(ResultCallback onResult) : OnResult(std::move(onResult)) {
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    AddParam("nonce", MakeNonce(16));
    AddParam("app_key", settings ? settings->payCenterAppKey : std::string());
    AddParam("app_user_id", HelperFuncs::GetUserId());
}

const std::string& PayCenterRequest::Authorization() {
    static const std::string none;
    return none;
}

void PayCenterRequest::AddParam(std::string key, PayParamValue value) {
    Params.push_back({std::move(key), std::move(value)});
}

// AddParam appends without looking for the key, so this searches first; a retry then updates the
// one entry instead of adding a second.
void PayCenterRequest::AutoTimestampParam() {
    const int32_t now = ServerTimeTool::ServerTimeSpanSecondsInt32();
    auto it = std::find_if(Params.begin(), Params.end(),
                           [](const PayParam& p) { return p.key == "timestamp"; });
    if (it == Params.end())
        AddParam("timestamp", now);
    else
        it->value = now;
}

bool PayCenterRequest::Sendable(const PayParam& p, const std::string& prefix) const {
    if (p.key.empty()) {
        DebugLog::LogError(prefix + api + " error:Key=null");
        return false;
    }
    if (std::holds_alternative<std::monostate>(p.value)) {
        DebugLog::LogError(prefix + api + " error:Value=null");
        return false;
    }
    return true;
}

std::string PayCenterRequest::GetMD5x2(const std::string& text) {
    return crypto::HexLower(crypto::Md5(text));
}

// Sorts Params itself by key, so later readers see that order: nonce, app_key, app_user_id,
// timestamp becomes app_key, app_user_id, nonce, timestamp. Equal keys keep their insertion order.
// Run it after the last change to a parameter, or the signature no longer matches what is sent.
void PayCenterRequest::GenSignature() {
    std::stable_sort(Params.begin(), Params.end(),
                     [](const PayParam& a, const PayParam& b) { return a.key < b.key; });
    std::string text;
    for (const PayParam& p : Params) {
        // What never reaches the wire cannot be signed: the centre could not check it.
        if (p.key.empty() || std::holds_alternative<std::monostate>(p.value)) continue;
        // Key "a" with value "1" adds "YQ==MQ==&"; the "&" also follows the last pair, right
        // before the secret.
        text += crypto::Base64Encode(crypto::ToBytes(p.key));
        text += crypto::Base64Encode(crypto::ToBytes(PayParamText(p.value)));
        text += '&';
    }
    text += AppSecret();
    signature = GetMD5x2(text);
    DebugLog::Log(std::string(DebugLog::Deposit) + "【PayCenterRequest " + api + "】" +
                  DebugLog::End + " signatured=" + signature);
}

std::string PayCenterRequest::GenPostJsonData() {
    AutoTimestampParam();
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const PayParam& p : Params) {
        if (!Sendable(p, "PayCenterRequest GenPostData 错误 api=")) continue;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // 0.1f is sent as 0.1, where plain widening would give 0.10000000149011612.
                if constexpr (std::is_same_v<V, float>) {
                    // A float travels as the number it reads as, not its widened binary value.
                    body[p.key] = ReadDouble(FloatText(v)).value_or(v);
                } else if constexpr (std::is_same_v<V, OtherParamValue> ||
                                     std::is_same_v<V, std::monostate>) {
                    // Null was already filtered out by Sendable, but the visitor must compile for
                    // every alternative of the variant.
                    DebugLog::LogError("PayCenterRequest Wrong WWWForm Field key=" + p.key);
                } else {
                    // The JSON type is kept here: true travels as true, though it is signed as
                    // "True".
                    body[p.key] = v;
                }
            },
            p.value);
    }
    GenSignature();
    body[SignatureName] = signature;
    // Invalid UTF-8 in a parameter is replaced in the output; the default handler would throw.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::vector<std::uint8_t> PayCenterRequest::GenPostByteData() {
    return crypto::ToBytes(GenPostJsonData());
}

// The signature leads the query, so signing comes before the loop and the parameters follow in
// sorted order.
std::string PayCenterRequest::GenGetParams() {
    AutoTimestampParam();
    GenSignature();
    std::string query = std::string(SignatureName) + "=" + signature;
    for (const PayParam& p : Params) {
        if (!Sendable(p, "PayCenterRequest GenGetParams 错误 api=")) continue;
        std::string value = PayParamText(p.value);
        // The search resumes three characters on, past the inserted "%26": "a&&b" becomes
        // "a%26%26b". The signature was made from the unescaped value.
        for (size_t at = value.find('&'); at != std::string::npos; at = value.find('&', at + 3))
            value.replace(at, 1, "%26");
        query += "&" + p.key + "=" + value;
    }
    return query;
}

// The time is stamped before the loop so that the form and the signature carry the same value.
// Unlike the JSON body, the form also takes OtherParamValue, as its text.
void PayCenterRequest::SetRequestFields(HttpCall& call) {
    AutoTimestampParam();
    for (const PayParam& p : Params)
        if (Sendable(p, "HttpRequest WWWForm 错误 api="))
            call.form.push_back({p.key, PayParamText(p.value), false, ""});
    GenSignature();
    call.form.push_back({SignatureName, signature, false, ""});
}

// A record the dispatcher cannot keep alive until its answer is refused, not thrown over.
void PayCenterRequest::Post() {
    // The lock yields null for a record on the stack, where shared_from_this would throw.
    if (auto self = weak_from_this().lock())
        PayCenterManager::Post(std::move(self));
    else
        DebugLog::LogError("PayCenterRequest api=" + api +
                           " is not held by a shared_ptr: not sent");
}

void PayCenterRequest::Get() {
    if (auto self = weak_from_this().lock())
        PayCenterManager::Get(std::move(self));
    else
        DebugLog::LogError("PayCenterRequest api=" + api +
                           " is not held by a shared_ptr: not sent");
}

void WipeSecret(std::string& text) {
    // Writes through volatile cannot be optimised away as dead stores. Clearing comes last because
    // the loop needs the old size.
    volatile char* c = text.data();
    for (size_t i = 0; i < text.size(); ++i) c[i] = '\0';
    text.clear();
}

}  // namespace tf
