/*
 * Supplies order ids, random ids, compressed text, toasts and the AES envelope cipher through
 * static functions that keep no changing state. The engine, the settings object and the notice
 * board are looked up when needed and may be absent; a fallback value is then used or the toast is
 * left out. A failed decompression comes back as empty text and a failed encryption as nullopt, so
 * callers must check the result.
 */
#include "server/helper_funcs.h"

#include <chrono>
#include <map>

#include "meta/random_center.h"
#include "platform/app_services.h"
#include "platform/engine.h"
#include "server/debug_log.h"
#include "server/function_define.h"

namespace tf {

int HelperFuncs::GetUserId() {
    FunctionDefine* settings = FunctionDefine::Instance.get();
    return settings ? settings->userId : 0;
}

std::string HelperFuncs::GenerateOrderId(int userId) {
    using namespace std::chrono;
    Engine* engine = Engine::Current();
    const int64_t millis = engine ? engine->clock().LocalUnixMillis() : 0;
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1 ms
    // becomes second -1, not 0. The day below is found the same way.
    const int64_t seconds = millis >= 0 ? millis / 1000 : (millis - 999) / 1000;
    const year_month_day date{
        sys_days{days{seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400}}};
    // Month and day carry no leading zero: second 86400 gives "1970-1-2".
    const std::string day = std::to_string(static_cast<int>(date.year())) + "-" +
                            std::to_string(static_cast<unsigned>(date.month())) + "-" +
                            std::to_string(static_cast<unsigned>(date.day()));
    const int random = RandomCenter::Instance().GetIntRange(100000, 999999);
    return day + "-" + std::to_string(seconds) + "-" + std::to_string(random) + "-" +
           std::to_string(userId);
}

std::string HelperFuncs::CreateRandomIds(int count) {
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string ids;
    // Relies on GetIntRange leaving out its upper bound: index 35 is 'z', and 36 would be the
    // terminating zero.
    for (int i = 0; i < count; ++i) ids += kAlphabet[RandomCenter::Instance().GetIntRange(0, 36)];
    return ids;
}

std::string HelperFuncs::ZipCompress(const std::string& text) {
    if (text.empty()) return "";
    const crypto::Bytes compressed = crypto::ZlibCompress(crypto::ToBytes(text));
    DebugLog::Log("ZipCompress compressedData.Length = " + std::to_string(compressed.size()));
    return crypto::Base64Encode(compressed);
}

std::string HelperFuncs::ZipDecompress(const std::string& text) {
    if (text.empty()) return "";
    // A reply may end in a line break or come wrapped in lines: the letters are what count.
    std::string letters;
    letters.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') letters.push_back(c);
    const auto compressed = crypto::Base64Decode(letters);
    // Bad Base64, a broken stream and an oversized one all give the same empty text as empty
    // input, so a caller cannot tell them apart.
    if (!compressed) return "";
    const auto plain = crypto::ZlibInflate(*compressed, kMaxInflatedBytes);
    return plain ? crypto::ToText(*plain) : "";
}

void HelperFuncs::ShowNotification(const std::string& text) {
    DebugLog::Yellow("ShowNotification = " + text);
    // The toast is a plain label: the tags of a rich text go.
    std::string plain;
    bool inTag = false;
    for (char c : text) {
        // The '<' test comes before the append and the '>' test after it, so both brackets go with
        // the tag: "<b>Hi</b>" becomes "Hi". A '<' that is never closed drops the rest of the
        // text.
        if (c == '<') inTag = true;
        if (!inTag) plain += c;
        if (c == '>') inTag = false;
    }
    if (NoticeBoard* board = NoticeBoard::Instance.get()) board->Post(plain);
}

void HelperFuncs::ShowNotice(Notice kind, const std::string& logged, int coins) {
    const std::string text = NoticeText(kind, coins);
    DebugLog::Yellow("ShowNotification = " + (logged.empty() ? text : logged));
    if (NoticeBoard* board = NoticeBoard::Instance.get()) board->Post(text);
}

std::string HelperFuncs::SystemLanguageName() {
    static const std::map<std::string, std::string> kNames = {
        {"ar", "Arabic"},  {"de", "German"},     {"en", "English"}, {"es", "Spanish"},
        {"fr", "French"},  {"id", "Indonesian"}, {"it", "Italian"}, {"ja", "Japanese"},
        {"ko", "Korean"},  {"nl", "Dutch"},      {"pl", "Polish"},  {"pt", "Portuguese"},
        {"ru", "Russian"}, {"th", "Thai"},       {"tr", "Turkish"}, {"vi", "Vietnamese"},
        {"zh", "Chinese"},
    };
    Engine* engine = Engine::Current();
    if (!engine) return "Unknown";
    // The code must match a key exactly; anything else is "Unknown".
    const auto it = kNames.find(engine->app().SystemLanguage());
    return it == kNames.end() ? "Unknown" : it->second;
}

std::optional<std::string> AESUtils::AESEncrypt(const std::string& key, const crypto::Bytes& data) {
    const auto iv = crypto::RandomBytes(16);
    if (!iv) {
        DebugLog::LogError("AESEncrypt: no random bytes for the IV");
        return std::nullopt;
    }
    // The receiver may decipher with any IV and drop the first block.
    crypto::Bytes stream = *iv;
    // In CBC the IV only affects the first deciphered block, which here holds the IV itself, so
    // the data after it survives a different IV. Ten data bytes make 26, padded to 32.
    stream.insert(stream.end(), data.begin(), data.end());
    const auto cipher = crypto::AesCbcEncrypt(crypto::ToBytes(key), *iv, stream);
    if (!cipher) {
        // The key itself is never logged, only why it was refused.
        DebugLog::LogError("AESEncrypt: the key must be 16, 24 or 32 bytes, it has " +
                           std::to_string(key.size()));
        return std::nullopt;
    }
    return crypto::Base64Encode(*cipher);
}

}  // namespace tf
