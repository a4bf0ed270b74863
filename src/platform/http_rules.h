#pragma once
// The rules every HTTP backend holds a call to before anything is sent, one copy for all of
// them (the desktop's curl client and the browser's fetch client): plain http only to this
// machine unless the operator allows it, card data never without TLS, no header that could
// smuggle a second one. Inline, so each backend module carries them without a link to the
// program.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace tf::http_rules {

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// 127.0.0.0/8, ::1 (also written as an IPv4-mapped 127 address, with or without the brackets
// of an address's host part) and the name localhost.
inline bool IsLoopbackHost(std::string host) {
    host = Lower(std::move(host));
    if (host == "localhost") return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

inline bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Why CALL to SCHEME://HOST must not be sent under OPTIONS, in words; empty when it may.
inline std::string RefusedCall(const std::string& scheme, const std::string& host,
                               const HttpCall& call, const HttpClientOptions& options) {
    const bool loopback = IsLoopbackHost(host);
    if (scheme == "http" && !loopback && call.cardData)
        return "plain http to " + host +
               " is refused: card data goes only over TLS or to a loopback host";
    if (scheme == "http" && !loopback && !options.allowCleartext)
        return "plain http to " + host +
               " is refused: without TLS only a loopback host is reached (the allowCleartext "
               "setting allows it)";
    for (const auto& [name, value] : call.headers)
        if (name.empty() || name.find(':') != name.npos || HasLineBreak(name) ||
            HasLineBreak(value))
            return "the header \"" + name + "\" is malformed";
    return {};
}

}  // namespace tf::http_rules
