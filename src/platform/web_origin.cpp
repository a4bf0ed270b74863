#include "platform/web_origin.h"

namespace tf {
namespace {

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

// A host name as a browser takes it without rewriting: letters, digits, "-", ".", "_".
bool IsPlainHost(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host)
        if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

// "[…]" holding hexadecimal digits, ":" and "." (an IPv4 tail) only.
bool IsIpv6Literal(std::string_view host) {
    if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2)) {
        const char l = Lower(c);
        if (!IsDigit(l) && !(l >= 'a' && l <= 'f') && l != ':' && l != '.') return false;
    }
    return true;
}

}  // namespace

std::optional<WebOrigin> ParseWebOrigin(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url[0])) return std::nullopt;
    for (char c : url.substr(0, colon))
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    WebOrigin origin;
    origin.scheme = LowerText(url.substr(0, colon));
    if (origin.scheme == "http")
        origin.port = 80;
    else if (origin.scheme == "https")
        origin.port = 443;
    else
        return std::nullopt;

    // A browser reads "https:host", "https:/host" or "https:\\host" too; an address that
    // spells its authority any other way than "//" is not taken.
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    // Whatever a browser would strip or rewrite before splitting: refused, not guessed at.
    for (char c : authority)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f ||
            c == '%')
            return std::nullopt;
    // "https://good.example@evil.example/" is evil.example's: all before the last "@" is
    // userinfo.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host = authority, port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
        if (!IsIpv6Literal(host)) return std::nullopt;
    } else {
        if (const size_t sep = authority.find(':'); sep != std::string_view::npos) {
            host = authority.substr(0, sep);
            port = authority.substr(sep + 1);
        }
        if (!IsPlainHost(host)) return std::nullopt;
    }
    origin.host = LowerText(host);

    // An empty port is the default one, as a browser reads "https://host:/".
    if (!port.empty()) {
        long value = 0;
        for (char c : port) {
            if (!IsDigit(c)) return std::nullopt;
            value = value * 10 + (c - '0');
            if (value > 65535) return std::nullopt;
        }
        origin.port = static_cast<int>(value);
    }
    return origin;
}

bool SameWebOrigin(std::string_view a, std::string_view b) {
    const std::optional<WebOrigin> first = ParseWebOrigin(a);
    if (!first) return false;
    const std::optional<WebOrigin> second = ParseWebOrigin(b);
    return second && *first == *second;
}

}  // namespace tf
