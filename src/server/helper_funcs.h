#pragma once
// Small services that requests and payment screens share: order ids, random ids, compressed
// text, the notice channel, and the AES envelope cipher.
#include <optional>
#include <string>

#include "platform/crypto.h"
#include "server/notice_board.h"

namespace tf {

struct HelperFuncs {
    // A reply or envelope never inflates past this.
    static constexpr size_t kMaxInflatedBytes = 4u << 20;

    static int GetUserId();
    // "yyyy-M-d-LOCALSECONDS-RANDOM6-USERID" from the local clock and the shared generator.
    static std::string GenerateOrderId(int userId);
    // COUNT characters of 0-9a-z from the shared generator.
    static std::string CreateRandomIds(int count);
    // UTF-8 text as Base64 of its zlib stream; the empty text stays empty.
    static std::string ZipCompress(const std::string& text);
    // The inverse; text that is not Base64 of a zlib stream (or inflates past the limit) gives
    // the empty text.
    static std::string ZipDecompress(const std::string& text);
    // The client's notice channel: the log line, and TEXT (without its colour tags) as a toast.
    static void ShowNotification(const std::string& text);
    // A purchase notice of KIND as a toast in the player's language (COINS for a credit); the
    // log line keeps LOGGED, or the toast's text when LOGGED is empty.
    static void ShowNotice(Notice kind, const std::string& logged = "", int coins = 0);
    // The device's language by name ("English"), as the server expects it.
    static std::string SystemLanguageName();
};

struct AESUtils {
    // DATA enciphered with AES-CBC and PKCS#7 under the UTF-8 bytes of KEY, after a fresh
    // random IV that is itself enciphered as the first block; as Base64. Nothing on failure.
    static std::optional<std::string> AESEncrypt(const std::string& key, const crypto::Bytes& data);
};

}  // namespace tf
