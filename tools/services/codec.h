#pragma once
// The standard algorithms the sandbox game server needs to check and answer the game's
// messages, on text: SHA-1, MD5, constant-time comparison, Base64, zlib and AES-CBC. The
// platform's crypto layer does the work; nothing here logs what it is given.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tf::services {

// SHA-1 of the bytes of TEXT as 40 lowercase hexadecimal digits.
std::string Sha1HexLower(std::string_view text);

// MD5 of the bytes of TEXT as 32 lowercase hexadecimal digits.
std::string Md5HexLower(std::string_view text);

// Equal texts, compared in time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// Standard Base64 with padding; decoding refuses anything that is not well-formed Base64.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// The zlib format (RFC 1950) at the default level, and its inverse; inflating gives nothing
// for a damaged stream or once the output would pass MAXOUTPUT bytes.
std::string ZlibCompress(std::string_view bytes);
std::optional<std::string> ZlibInflate(std::string_view bytes, std::size_t maxOutput);

// AES in CBC mode with PKCS#7 padding; KEY must be 16, 24 or 32 bytes and IV 16 bytes, else
// nothing comes back (as for a wrong key or damaged padding).
std::optional<std::string> AesCbcEncrypt(std::string_view key, std::string_view iv,
                                         std::string_view plain);
std::optional<std::string> AesCbcDecrypt(std::string_view key, std::string_view iv,
                                         std::string_view cipher);

// COUNT bytes from the system's secure generator.
std::optional<std::string> RandomBytes(std::size_t count);

}  // namespace tf::services
