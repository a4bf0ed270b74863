/*
 * Thin adapters between the server's texts and the byte buffers of the platform's crypto layer: a
 * function converts its arguments where that layer takes bytes, makes the call and converts a byte
 * result back. Texts serve as plain byte containers here, so keys, ciphertext and compressed data
 * travel in the same string types as readable text. No state is kept between calls.
 */
#include "codec.h"

#include "platform/crypto.h"

namespace tf::services {
namespace {

// Keeps failure apart from an empty success: no bytes stay no value, while zero bytes become an
// empty string that is present. Callers therefore have to test the optional, not the text.
std::optional<std::string> AsText(const std::optional<crypto::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return crypto::ToText(*bytes);
}

}  // namespace

// The sandbox server checks the game's messages with the very algorithms the game signs them
// with (the platform's OpenSSL and zlib backend); the signing rules it checks are its own.
std::string Sha1HexLower(std::string_view text) {
    return crypto::HexLower(crypto::Sha1(text));
}

std::string Md5HexLower(std::string_view text) {
    return crypto::HexLower(crypto::Md5(text));
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    return crypto::ConstantTimeEquals(a, b);
}

std::string Base64Encode(std::string_view bytes) {
    return crypto::Base64Encode(crypto::ToBytes(bytes));
}

std::optional<std::string> Base64Decode(std::string_view text) {
    return AsText(crypto::Base64Decode(text));
}

std::string ZlibCompress(std::string_view bytes) {
    return crypto::ToText(crypto::ZlibCompress(crypto::ToBytes(bytes)));
}

std::optional<std::string> ZlibInflate(std::string_view bytes, std::size_t maxOutput) {
    return AsText(crypto::ZlibInflate(crypto::ToBytes(bytes), maxOutput));
}

std::optional<std::string> AesCbcEncrypt(std::string_view key, std::string_view iv,
                                         std::string_view plain) {
    return AsText(
        crypto::AesCbcEncrypt(crypto::ToBytes(key), crypto::ToBytes(iv), crypto::ToBytes(plain)));
}

std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view iv,
                                         std::string_view cipher) {
    return AsText(
        crypto::AesCbcDecrypt(crypto::ToBytes(key), crypto::ToBytes(iv), crypto::ToBytes(cipher)));
}

std::optional<std::string> RandomBytes(std::size_t count) {
    // The result is raw bytes and may contain zeros, so its length has to come from size().
    return AsText(crypto::RandomBytes(count));
}

}  // namespace tf::services
