#pragma once
// The standard algorithms the server and payment clients sign and seal their messages with:
// AES-CBC with PKCS#7, SHA-1, MD5, Base64, secure random bytes and zlib. Backed by OpenSSL and
// zlib (platform/openssl/); nothing here is written by hand. No function logs its inputs:
// keys and the texts they sign never reach the log.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tf::crypto {

using Bytes = std::vector<std::uint8_t>;

// Views text as bytes, and bytes as text (UTF-8 is carried unchanged).
Bytes ToBytes(std::string_view text);
std::string ToText(const Bytes& bytes);

// Digests of the bytes of DATA: raw (20 and 16 bytes), or as hexadecimal digits.
Bytes Sha1(std::string_view data);
Bytes Md5(std::string_view data);
std::string HexUpper(const Bytes& bytes);
std::string HexLower(const Bytes& bytes);

// Standard Base64 with padding. Decoding refuses anything that is not well-formed Base64.
std::string Base64Encode(const Bytes& bytes);
std::optional<Bytes> Base64Decode(std::string_view text);

// AES in CBC mode with PKCS#7 padding; KEY must be 16, 24 or 32 bytes and IV 16 bytes, else
// nothing comes back (as it does for a wrong key or damaged padding when decrypting).
std::optional<Bytes> AesCbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain);
std::optional<Bytes> AesCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher);

// COUNT bytes from the system's secure generator; nothing when it cannot deliver.
std::optional<Bytes> RandomBytes(std::size_t count);

// The zlib format (RFC 1950) at the default level, and its inverse. Inflating stops with
// nothing at a damaged or cut-off stream (bytes after its end count as damage), or once the output
// would pass MAXOUTPUT bytes, so a small hostile reply cannot grow into an unbounded buffer.
Bytes ZlibCompress(const Bytes& data);
std::optional<Bytes> ZlibInflate(const Bytes& data, std::size_t maxOutput);

}  // namespace tf::crypto
