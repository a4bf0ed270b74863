#pragma once
// The origin of a web address (scheme, host and port), as a browser tells pages apart: what a
// page's address must share with another for both to count as one site. Only http and https
// addresses have one here. The parser splits the address the way a browser does where it
// matters for the host (userinfo before the last "@", the authority ending at "/", "\", "?" or
// "#") and refuses whatever a browser would first rewrite (spaces and control characters,
// percent signs, letters beyond ASCII, a scheme not followed by "//"), so an address it accepts
// never names a different site than the browser's reading of it.
#include <optional>
#include <string>
#include <string_view>

namespace tf {

struct WebOrigin {
    std::string scheme;  // "http" or "https"
    std::string host;    // lower case; an IPv6 address keeps its brackets
    int port = 0;        // the address's port, or the scheme's default (80, 443)
    bool operator==(const WebOrigin&) const = default;
};

// The origin of URL; none for an address of another scheme (javascript:, file:, data:, …) or
// one that is not a well-formed http(s) address.
std::optional<WebOrigin> ParseWebOrigin(std::string_view url);

// Both addresses have an origin, and it is the same one.
bool SameWebOrigin(std::string_view a, std::string_view b);

}  // namespace tf
