/*
 * Turns a request's parameters into signed wire text: a JSON body, a query string, form fields or
 * an encrypted envelope. The body builders first make sure a time stamp exists, then sign, because
 * the signature must cover the stamp. They share Params, which signing sorts in place, and the
 * signature fields, which hold the latest result. The envelope wraps the finished JSON body and
 * gets a second signature over its own members. Post and Get hand the record itself to
 * ServerApiManager, which needs shared ownership of it.
 */
#include "server/http_request.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine.h"
#include "platform/float_text.h"
#include "server/debug_log.h"
#include "server/function_define.h"
#include "server/helper_funcs.h"
#include "server/server_api_manager.h"
#include "server/server_time_tool.h"

namespace tf {
namespace {

// The signing and envelope keys of the settings object; empty before it exists.
const std::string& AuthKey() {
    // The function returns a reference, so the fallback has to outlive the call.
    static const std::string none;
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    return settings ? settings->authKey : none;
}
const std::string& MessageEncryptKey() {
    static const std::string none;
    const FunctionDefine* settings = FunctionDefine::Instance.get();
    return settings ? settings->messageEncryptKey : none;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. The searched text must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string SignedText(bool needToken, const std::string& text) {
    const std::string& token = HttpRequest::Authorization();
    // The key text always comes last; the token goes in front only when there is one and the
    // request wants it.
    if (!token.empty() && needToken) return token + text + AuthKey();
    return text + AuthKey();
}

}  // namespace

std::string ParamText(const ParamValue& value) {
    struct Visitor {
        // Null has a text form only to complete the visitor: Sendable and GenSignature drop such
        // parameters before they reach a body or a signature.
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return FloatText(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

HttpRequest::HttpRequest(ResultCallback onResult) : OnResult(std::move(onResult)) {}

const std::string& HttpRequest::Authorization() {
    static const std::string none;
    return none;
}

std::string HttpRequest::TimezoneText(int utcOffsetSeconds) {
    return std::to_string(utcOffsetSeconds / 3600);
}

std::string HttpRequest::Timezone() {
    // Empty means not computed yet; a zero offset is stored as "0", so it counts as cached. A zone
    // change while the program runs is not picked up.
    if (timezone.empty()) {
        Engine* engine = Engine::Current();
        timezone = TimezoneText(engine ? engine->clock().UtcOffsetSeconds() : 0);
        DebugLog::Orange("本地时区 => UTC：" + timezone);
    }
    return timezone;
}

std::string HttpRequest::Hash(const std::string& text) {
    // Uppercase, unlike the request signatures, which are written in lowercase.
    return crypto::HexUpper(crypto::Sha1(text));
}

void HttpRequest::AddParam(std::string key, ParamValue value) {
    // Appends without looking for the key, so adding a key twice keeps both entries.
    Params.push_back({std::move(key), std::move(value)});
}

void HttpRequest::UseGZipCompress() {
    zip = true;
    AddParam("gz_compress", 1);
}

void HttpRequest::UseEncrypt() {
    isEncrypt = true;
    // Makes HTTPHelper::BuildCall choose the raw body form, provided isGet is false.
    useRawData = true;
}

void HttpRequest::SetNotUpdateTimestamp(int seconds) {
    // With the flag off, AutoTimestampParam keeps the value added here. Call this before a body is
    // built, since building one adds a time stamp of its own.
    updateTimestamp = false;
    AddParam("timestamp", seconds);
}

void HttpRequest::AddLoginParams(const std::string& distinctId) {
    AddParam("timezone", Timezone());
    AddParam("language", crackCommon + HelperFuncs::SystemLanguageName());
    AddParam("distinct_id", distinctId);
}

void HttpRequest::AutoTimestampParam() {
    // The first build adds the stamp. A later build of the same record finds it and renews it only
    // when updateTimestamp is set; otherwise a repeat carries the first time.
    auto it = std::find_if(Params.begin(), Params.end(),
                           [](const RequestParam& p) { return p.key == "timestamp"; });
    if (it == Params.end())
        AddParam("timestamp", ServerTimeTool::ServerTimeSpanSecondsInt32());
    else if (updateTimestamp)
        it->value = ServerTimeTool::ServerTimeSpanSecondsInt32();
}

int HttpRequest::GetParamTimeStamp() const {
    auto it = std::find_if(Params.begin(), Params.end(),
                           [](const RequestParam& p) { return p.key == "timestamp"; });
    if (it == Params.end()) return ServerTimeTool::ServerTimeSpanSecondsInt32();
    if (const int* i = std::get_if<int>(&it->value)) return *i;
    // A time stamp given as text or a wider number is read as an int, held to its range.
    const std::string text = ParamText(it->value);
    int value = 0;
    // On text without a leading number, or with one too large for int, from_chars leaves value at
    // 0. "12.5" gives 12 and "3000000000" gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool HttpRequest::Sendable(const RequestParam& p, const char* form) const {
    if (p.key.empty()) {
        DebugLog::LogError(std::string("HttpRequest ") + form + " 错误 api=" + api +
                           " error:Key=null");
        return false;
    }
    // Only null is refused here; an empty string is a value and is sent.
    if (std::holds_alternative<std::monostate>(p.value)) {
        DebugLog::LogError(std::string("HttpRequest ") + form + " 错误 api=" + api +
                           " error:Value=null");
        return false;
    }
    return true;
}

void HttpRequest::GenSignature() {
    // The signed text needs a fixed order, whatever order the parameters were added in. Keys
    // compare by bytes, so "Z" comes before "a", and equal keys keep the order they were added in.
    std::stable_sort(Params.begin(), Params.end(),
                     [](const RequestParam& a, const RequestParam& b) { return a.key < b.key; });
    std::string canonical;
    bool first = true;
    for (const RequestParam& p : Params) {
        if (p.key.empty() || std::holds_alternative<std::monostate>(p.value)) continue;
        // A "file" parameter is signed only when it comes first. The bytes in fileData are not in
        // Params and are not signed at all.
        if (!first && p.key == "file") continue;
        std::string value = ParamText(p.value);
        // In a GET, only keys containing "picture" are signed with "&" already escaped; other
        // values are signed as they are.
        if (isGet && p.key.find("picture") != std::string::npos)
            value = ReplaceAll(std::move(value), "&", "%26");
        // Adding b=2 and then a=1 gives "a=1&b=2", to which SignedText adds the key.
        canonical += (first ? "" : "&") + p.key + "=" + value;
        first = false;
    }
    signature = SignedText(needToken, canonical);
    signatured = crypto::HexLower(crypto::Sha1(signature));
    if (needLog > 0)
        DebugLog::Log(std::string(DebugLog::HttpRequest) + "【Request " + api + "】" +
                      DebugLog::End);
}

std::string HttpRequest::GenEncryptSignature(const nlohmann::ordered_json& envelope) {
    const auto member = [&](const char* key) -> std::string {
        const auto it = envelope.find(key);
        if (it == envelope.end()) return "";
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    // Both members must be in the envelope before this call, since a missing one is signed as
    // empty text. The order is fixed here, and the numeric time stamp is signed as its decimal
    // digits.
    encryptSignature = SignedText(
        needToken, "encrypted=" + member("encrypted") + "&timestamp=" + member("timestamp"));
    encryptSignatured = crypto::HexLower(crypto::Sha1(encryptSignature));
    if (needLog > 0)
        DebugLog::Log(std::string(DebugLog::HttpRequest) + "【Request " + api +
                      "】EncryptSignature");
    return encryptSignatured;
}

std::string HttpRequest::GenPostJsonData() {
    AutoTimestampParam();
    // Every value is written as a JSON string, so 5 becomes "5" and true becomes "True". The
    // signature member is added last and is not part of what it signs.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const RequestParam& p : Params)
        if (Sendable(p, "GenPostData")) body[p.key] = ParamText(p.value);
    GenSignature();
    body[SignatureName] = signatured;
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

crypto::Bytes HttpRequest::GenPostByteData() {
    return crypto::ToBytes(GenPostJsonData());
}

std::string HttpRequest::GenGetParams() {
    AutoTimestampParam();
    // Signing comes first because the signature opens the query; the parameters then follow in
    // sorted order.
    GenSignature();
    std::string query = std::string(SignatureName) + "=" + signatured;
    for (const RequestParam& p : Params)
        if (Sendable(p, "GenGetParams"))
            query += "&" + p.key + "=" + ReplaceAll(ParamText(p.value), "&", "%26");
    return query;
}

void HttpRequest::SetRequestFields(HttpCall& call) {
    AutoTimestampParam();
    for (const RequestParam& p : Params)
        if (Sendable(p, "WWWForm")) call.form.push_back({p.key, ParamText(p.value), false, ""});
    // The file travels as a form part of its own, outside the signed parameters.
    if (fileData) call.form.push_back({"file", crypto::ToText(*fileData), true, "file"});
    GenSignature();
    call.form.push_back({SignatureName, signatured, false, ""});
}

std::string HttpRequest::GenEncryptedBody() {
    // Building the body first puts the time stamp into Params, so GetParamTimeStamp below reads
    // the same stamp the inner body carries.
    const crypto::Bytes plain = GenPostByteData();
    const std::string cipher = AESUtils::AESEncrypt(MessageEncryptKey(), plain).value_or("");
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope["encrypted"] = HelperFuncs::ZipCompress(cipher);
    envelope["timestamp"] = GetParamTimeStamp();
    // Signed last, over the two members set above. The inner body keeps its own signature inside
    // the cipher.
    envelope[SignatureName] = GenEncryptSignature(envelope);
    return envelope.dump();
}

// A record the dispatcher cannot keep alive until its answer is refused, not thrown over.
void HttpRequest::Post() {
    // The lock is also empty inside a constructor, because the shared_ptr is attached only
    // afterwards; a derived record cannot post itself from there.
    if (auto self = weak_from_this().lock())
        ServerApiManager::Post(std::move(self));
    else
        DebugLog::LogError("HttpRequest api=" + api + " is not held by a shared_ptr: not sent");
}

void HttpRequest::Get() {
    if (auto self = weak_from_this().lock())
        ServerApiManager::Get(std::move(self));
    else
        DebugLog::LogError("HttpRequest api=" + api + " is not held by a shared_ptr: not sent");
}

std::string HttpRequest::Name() const {
    // The class has virtual functions, so typeid gives the derived record's type:
    // "tf::HttpRequest" is cut to "HttpRequest".
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates its result with malloc, so it is freed here, after the copy into
    // name; freeing null is harmless.
    std::free(demangled);
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace tf
