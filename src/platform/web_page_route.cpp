/*
 * Sorts payment page addresses by web origin, adds query parameters to addresses, and checks the
 * JSON message that ends a payment window. Origins are compared as parsed by ParseWebOrigin, so an
 * address it cannot read matches nothing. The functions keep no state between calls; the caller
 * holds the ticket and page address and passes them in.
 */
#include "platform/web_page_route.h"

#include <nlohmann/json.hpp>

#include "platform/web_origin.h"

namespace tf {
namespace {

bool Unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        if (Unreserved(c)) {
            out += c;
            continue;
        }
        // A plain char may be negative, which would index before kHex. As unsigned, byte 0xC3
        // gives kHex[12] and kHex[3], so "%C3".
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

// A missing member and one that is not a string both read as "", so callers need no type checks
// and get() cannot throw.
std::string TextMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string PaymentReturnTicket(std::string_view message) {
    // With exceptions off, malformed text parses to a discarded value, which fails is_object().
    const nlohmann::json data = nlohmann::json::parse(message, nullptr, false);
    if (!data.is_object() || TextMember(data, "kind") != kPaymentReturnKind) return "";
    return TextMember(data, "ticket");
}

PaymentPageRoute ChoosePaymentPageRoute(std::string_view url, std::string_view gameOrigin) {
    const std::optional<WebOrigin> page = ParseWebOrigin(url);
    if (!page) return PaymentPageRoute::Refused;
    const std::optional<WebOrigin> game = ParseWebOrigin(gameOrigin);
    // An unreadable game origin counts as different, so the page gets a window, never the frame.
    return game && *game == *page ? PaymentPageRoute::InFrame : PaymentPageRoute::Window;
}

std::string WithQueryParameter(std::string_view url, std::string_view key, std::string_view value) {
    const size_t hash = url.find('#');
    const std::string_view head = url.substr(0, hash);
    const std::string_view fragment =
        hash == std::string_view::npos ? std::string_view() : url.substr(hash);
    std::string out(head);
    if (head.find('?') == std::string_view::npos)
        out += '?';
    else if (head.back() != '?' && head.back() != '&')
        out += '&';
    out += PercentEncode(key);
    out += '=';
    out += PercentEncode(value);
    out += fragment;
    return out;
}

std::optional<PaymentReturn> ReadPaymentReturn(std::string_view messageOrigin,
                                               std::string_view message,
                                               std::string_view gameOrigin, std::string_view ticket,
                                               std::string_view pageUrl) {
    // The origin a message event names is the sender's, serialised ("http://host:port"): it
    // must be the game's own, which only our return page can speak for.
    const std::optional<WebOrigin> from = ParseWebOrigin(messageOrigin);
    const std::optional<WebOrigin> game = ParseWebOrigin(gameOrigin);
    // An empty ticket must stop here: a message without a ticket also reads as "" and would match
    // it below.
    if (!from || !game || *from != *game || ticket.empty()) return std::nullopt;
    const nlohmann::json data = nlohmann::json::parse(message, nullptr, false);
    if (!data.is_object() || TextMember(data, "kind") != kPaymentReturnKind) return std::nullopt;
    if (TextMember(data, "ticket") != ticket) return std::nullopt;
    PaymentReturn out;
    // An end address that is not on the window's own site is no end the game may watch for.
    const std::string end = TextMember(data, "end");
    if (!end.empty() && SameWebOrigin(end, pageUrl)) out.endUrl = end;
    return out;
}

}  // namespace tf
