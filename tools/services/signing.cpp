/*
 * Turns request parameters into a canonical text, hashes it with a key appended, and wraps or
 * unwraps signed JSON bodies in an encrypted envelope. Sealing and opening mirror each other step
 * by step, so a change to one layer needs the matching change in the other. Opening checks the
 * signature before it decodes anything. The functions share no mutable state and can be called in
 * any order.
 */
#include "signing.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "codec.h"

namespace tf::services {
namespace {

// The largest envelope text the server inflates: far above any game message.
constexpr std::size_t kMaxEnvelopeText = 1u << 20;
// One AES block. SealEnvelope puts this many bytes before the body and OpenEnvelope drops as many.
constexpr std::size_t kIvSize = 16;

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so replacements are not scanned again: "a&&b"
    // becomes "a%26%26b". The text searched for must not be empty, or the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The member's text as the game wrote it: strings as they are, numbers in decimal.
std::string MemberText(const nlohmann::json& value) {
    // Calling dump() on a string would add quotes and change the signed text; this way 17 and "17"
    // both yield 17.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

std::optional<std::string> FindParam(const ParamList& params, std::string_view key) {
    for (const auto& [k, v] : params) {
        if (k == key) return v;
    }
    // Keeps a missing key distinct from one whose value is empty.
    return std::nullopt;
}

std::string CanonicalText(ParamList params, bool isGet) {
    // Removed before the loop so that index 0 is the first signed parameter, which the "file" and
    // "&" rules rely on.
    std::erase_if(params, [](const auto& p) { return p.first == "signature"; });
    std::stable_sort(params.begin(), params.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const auto& [key, value] = params[i];
        // Keys act, file, id give "act=..&id=.."; with only file and id, file is first and stays.
        if (i > 0 && key == "file") continue;
        if (i > 0) text += '&';
        text += key;
        text += '=';
        bool escapeAmpersands = isGet && key.find("picture") != std::string::npos;
        text += escapeAmpersands ? ReplaceAll(value, "&", "%26") : value;
    }
    return text;
}

std::string Signature(const ParamList& params, bool isGet, std::string_view authKey) {
    std::string signedText = CanonicalText(params, isGet);
    signedText += authKey;
    return Sha1HexLower(signedText);
}

std::string PayCentreSignature(const ParamList& params, std::string_view secret) {
    ParamList sorted = params;
    std::erase_if(sorted, [](const auto& p) { return p.first == "signature"; });
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [key, value] : sorted) {
        // Here "&" ends every pair, even the last, and "file" gets no special treatment: a=1 gives
        // "YQ==MQ==&" before the secret.
        text += Base64Encode(key);
        text += Base64Encode(value);
        text += '&';
    }
    text += secret;
    return Md5HexLower(text);
}

std::string EnvelopeSignature(std::string_view encrypted, std::string_view timestamp,
                              std::string_view authKey) {
    // The two names are already in key order, so this equals the canonical text of the same two
    // parameters.
    std::string signedText = "encrypted=";
    signedText += encrypted;
    signedText += "&timestamp=";
    signedText += timestamp;
    signedText += authKey;
    return Sha1HexLower(signedText);
}

OpenedEnvelope OpenEnvelope(std::string_view envelopeJson, std::string_view encryptKey,
                            std::string_view authKey) {
    // With exceptions off, malformed JSON yields a discarded value, which fails the is_object test
    // below.
    nlohmann::json envelope = nlohmann::json::parse(envelopeJson, nullptr, false);
    if (!envelope.is_object() || !envelope.contains("encrypted") ||
        !envelope["encrypted"].is_string() || !envelope.contains("timestamp") ||
        !envelope.contains("signature") || !envelope["signature"].is_string()) {
        return {std::nullopt, "not an envelope"};
    }
    std::string encrypted = envelope["encrypted"].get<std::string>();
    // The signature covers the "encrypted" text exactly as received, before any decoding.
    std::string expected = EnvelopeSignature(encrypted, MemberText(envelope["timestamp"]), authKey);
    if (!ConstantTimeEquals(expected, envelope["signature"].get<std::string>())) {
        return {std::nullopt, "envelope signature mismatch"};
    }
    std::optional<std::string> zipped = Base64Decode(encrypted);
    // An empty result from any stage skips the later ones and ends at the single check below.
    std::optional<std::string> cipherText =
        zipped ? ZlibInflate(*zipped, kMaxEnvelopeText) : std::nullopt;
    std::optional<std::string> cipher = cipherText ? Base64Decode(*cipherText) : std::nullopt;
    if (!cipher) return {std::nullopt, "envelope is not Base64 of zlib of Base64"};
    // Any IV does: the first block carries the sender's IV and is dropped.
    std::optional<std::string> plain =
        AesCbcDecrypt(encryptKey, std::string(kIvSize, '\0'), *cipher);
    // A shorter text would make substr throw; exactly 16 bytes is accepted and gives an empty
    // body.
    if (!plain || plain->size() < kIvSize) return {std::nullopt, "envelope does not decrypt"};
    return {plain->substr(kIvSize), ""};
}

std::string SealEnvelope(std::string_view signedBody, long long timestamp,
                         std::string_view encryptKey, std::string_view authKey) {
    std::string iv = RandomBytes(kIvSize).value_or(std::string(kIvSize, '\0'));
    // In CBC a wrong IV garbles only the first block, so this copy takes the damage: a 100-byte
    // body becomes 116 bytes, and opening drops the first 16.
    std::string plain = iv;
    plain += signedBody;
    std::string cipherText = Base64Encode(AesCbcEncrypt(encryptKey, iv, plain).value_or(""));
    std::string encrypted = cipherText.empty() ? "" : Base64Encode(ZlibCompress(cipherText));
    // The same decimal digits that MemberText reads back from the JSON number.
    std::string stamp = std::to_string(timestamp);
    nlohmann::ordered_json envelope;
    envelope["encrypted"] = encrypted;
    envelope["timestamp"] = timestamp;
    envelope["signature"] = EnvelopeSignature(encrypted, stamp, authKey);
    return envelope.dump();
}

std::string SignedJsonBody(const ParamList& params, std::string_view authKey) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) body[key] = value;
    // Signed as non-GET, so "&" in picture values stays as it is. Assigning last replaces any
    // "signature" already in the parameters.
    body["signature"] = Signature(params, false, authKey);
    return body.dump();
}

}  // namespace tf::services
