/*
 * Finds the parser registered for an API path, in a table filled on first use, and answers a
 * SerializeFail record when the path is unknown or the parser throws.
 */
#include "server/response.h"

#include "server/charge_messages.h"

namespace tf {

// Writes the outer fields only, since the record is passed as a Response whatever its real type.
std::string Response::ToJson() const {
    return JsonHelper::ToJson(*this);
}

std::map<std::string, ResponseParserFn>& ResponseParser::responseParsers() {
    static std::map<std::string, ResponseParserFn> registry = [] {
        std::map<std::string, ResponseParserFn> parsers;
        AddChargeResponseParsers(parsers);
        return parsers;
    }();
    return registry;
}

ResponsePtr ResponseParser::ToObjectEx(const std::string& api, const std::string& text) noexcept {
    try {
        const auto& parsers = responseParsers();
        const auto it = parsers.find(api);
        if (it == parsers.end())
            return std::make_shared<Response>(HttpRespCode::SerializeFail,
                                              "[" + api + "]: error=未注册解析器");
        return it->second(api, text);
    } catch (const std::exception& e) {
        try {
            return std::make_shared<Response>(
                HttpRespCode::SerializeFail, "[" + api + "]: error=" + e.what() + ", json=" + text);
        } catch (...) {
            // Building the failure record threw as well, so callers must be ready for null.
            return nullptr;
        }
    }
}

}  // namespace tf
