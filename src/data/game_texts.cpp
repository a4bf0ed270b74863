/*
 * Checks language codes, reads the added texts and does the string work that puts numbers into
 * texts; the functions share no state.
 */
#include "data/game_texts.h"

#include <algorithm>

namespace tf {

bool IsLanguageCode(const std::string& code) {
    for (const LanguageName& l : kLanguageNames)
        if (code == l.code) return true;
    return false;
}

UiTexts ParseUiTexts(const nlohmann::json& j) {
    UiTexts out;
    if (!j.is_object()) return out;
    for (const auto& [code, texts] : j.items()) {
        if (!texts.is_object()) continue;
        // The entry is made before its texts are read, so a language object without strings is
        // still present, with an empty map.
        auto& language = out[code];
        for (const auto& [key, text] : texts.items())
            if (text.is_string()) language[key] = text.get<std::string>();
    }
    return out;
}

std::string GroupDigits(long long value, const std::string& separator, int groupFrom) {
    const std::string text = std::to_string(value);
    const size_t sign = value < 0 ? 1 : 0, count = text.size() - sign;
    if (count < static_cast<size_t>(std::max(groupFrom, 1))) return text;
    std::string out = text.substr(0, sign);
    for (size_t i = 0; i < count; ++i) {
        // A separator goes where the digits left are a multiple of three: 12345 has count 5, so
        // only i = 2 gets one, giving "12,345".
        if (i > 0 && (count - i) % 3 == 0) out += separator;
        out += text[sign + i];
    }
    return out;
}

std::string ReplacePlaceholder(std::string text, const std::string& placeholder,
                               const std::string& value) {
    // An empty placeholder is found at every position, so the loop below would not end.
    if (placeholder.empty()) return text;
    // The search resumes after the inserted value, so a value containing the placeholder is not
    // replaced again.
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

}  // namespace tf
