/*
 * Copies text to bytes and back unchanged, and spells bytes as hexadecimal through one helper that
 * takes its digit table from the caller.
 */
#include "platform/crypto.h"

namespace tf::crypto {
namespace {

std::string Hex(const Bytes& bytes, const char* digits) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first: 0x3A gives '3' then 'A', and 0x05 keeps its leading zero.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

}  // namespace

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string ToText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string HexUpper(const Bytes& bytes) {
    return Hex(bytes, "0123456789ABCDEF");
}

std::string HexLower(const Bytes& bytes) {
    return Hex(bytes, "0123456789abcdef");
}

}  // namespace tf::crypto
