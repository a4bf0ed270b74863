// The origin of a web address: what a payment page's address must share with the pages it
// trusts. The table holds the readings a browser gives and the addresses built to be misread
// (userinfo, backslashes, look-alike hosts, other schemes), each against the page
// "https://pay.example".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/web_origin.h"

namespace tf {
namespace {

TEST(WebOrigin, SchemeHostAndPortAsABrowserReadsThem) {
    const struct {
        const char* url;
        std::optional<WebOrigin> origin;
    } cases[] = {
        {"https://pay.example/checkout?token=1", WebOrigin{"https", "pay.example", 443}},
        {"http://127.0.0.1:8123/sandbox/end?x=1", WebOrigin{"http", "127.0.0.1", 8123}},
        // Scheme and host in any case; the default port written out or left empty.
        {"HTTPS://Pay.EXAMPLE/a", WebOrigin{"https", "pay.example", 443}},
        {"https://pay.example:443/", WebOrigin{"https", "pay.example", 443}},
        {"https://pay.example:/", WebOrigin{"https", "pay.example", 443}},
        {"http://pay.example:0080", WebOrigin{"http", "pay.example", 80}},
        {"http://pay.example", WebOrigin{"http", "pay.example", 80}},
        {"https://pay.example?q", WebOrigin{"https", "pay.example", 443}},
        {"https://pay.example#f", WebOrigin{"https", "pay.example", 443}},
        {"http://[::1]:8080/", WebOrigin{"http", "[::1]", 8080}},
        {"http://[::FFFF:127.0.0.1]/", WebOrigin{"http", "[::ffff:127.0.0.1]", 80}},
        // Userinfo is no part of the host: the host is what follows the last "@".
        {"https://pay.example@evil.example/", WebOrigin{"https", "evil.example", 443}},
        {"https://pay.example:443@evil.example/", WebOrigin{"https", "evil.example", 443}},
        {"https://a@pay.example@evil.example/", WebOrigin{"https", "evil.example", 443}},
        {"https://user:pw@pay.example/", WebOrigin{"https", "pay.example", 443}},
        // The authority ends at "/", "\", "?" or "#", whatever "@" follows.
        {"https://evil.example\\@pay.example/", WebOrigin{"https", "evil.example", 443}},
        {"https://evil.example?@pay.example/", WebOrigin{"https", "evil.example", 443}},
        {"https://evil.example#@pay.example/", WebOrigin{"https", "evil.example", 443}},
        {"https://evil.example/@pay.example/", WebOrigin{"https", "evil.example", 443}},
        {"https://pay.example.evil.example/", WebOrigin{"https", "pay.example.evil.example", 443}},
        // No origin: other schemes, and what a browser would rewrite before reading it.
        {"javascript:location='https://pay.example/end'", std::nullopt},
        {"file:///pay.example/end", std::nullopt},
        {"data:text/html,https://pay.example/end", std::nullopt},
        {"blob:https://pay.example/1", std::nullopt},
        {"about:blank", std::nullopt},
        {"ftp://pay.example/", std::nullopt},
        {"", std::nullopt},
        {"pay.example/end", std::nullopt},
        {"//pay.example/end", std::nullopt},
        {"https:pay.example/", std::nullopt},
        {"https:/pay.example/", std::nullopt},
        {"https:\\\\pay.example/", std::nullopt},
        {"https:///pay.example/", std::nullopt},
        {" https://pay.example/", std::nullopt},
        {"https://pay.example\t/", std::nullopt},
        {"https://pay.ex\nample/", std::nullopt},
        {"https://pay%2Eexample/", std::nullopt},
        {"https://p\xc3\xa4y.example/", std::nullopt},
        {"https://pay.example:65536/", std::nullopt},
        {"https://pay.example:99999999999999999999/", std::nullopt},
        {"https://pay.example:44x/", std::nullopt},
        {"https://pay.example:-1/", std::nullopt},
        {"https://pay.example:443:443/", std::nullopt},
        {"https://[::1/", std::nullopt},
        {"https://[::1]x/", std::nullopt},
        {"https://[pay.example]/", std::nullopt},
        {"https://@/", std::nullopt},
        {"https://:443/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<WebOrigin> got = ParseWebOrigin(c.url);
        ASSERT_EQ(got.has_value(), c.origin.has_value());
        if (!got) continue;
        EXPECT_EQ(got->scheme, c.origin->scheme);
        EXPECT_EQ(got->host, c.origin->host);
        EXPECT_EQ(got->port, c.origin->port);
    }
}

TEST(WebOrigin, OnlyTheSameSchemeHostAndPortAreOneSite) {
    const char* page = "https://pay.example/checkout?token=1";
    const struct {
        const char* url;
        bool same;
    } cases[] = {
        {"https://pay.example/end?status=paid", true},
        {"HTTPS://PAY.example:443/end", true},
        {"https://user@pay.example/end", true},
        {"http://pay.example/end", false},
        {"https://pay.example:8443/end", false},
        {"https://evil.example/?next=https://pay.example/end", false},
        {"https://pay.example@evil.example/end", false},
        {"https://evil.example\\@pay.example/end", false},
        {"https://pay.example.evil.example/end", false},
        {"https://evilpay.example/end", false},
        {"javascript:'https://pay.example/end'", false},
        {"file://pay.example/end", false},
        {"data:,https://pay.example/end", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(SameWebOrigin(page, c.url), c.same);
        EXPECT_EQ(SameWebOrigin(c.url, page), c.same);
    }
    // An address with no origin is no site, not even its own.
    EXPECT_FALSE(SameWebOrigin("javascript:1", "javascript:1"));
    EXPECT_FALSE(SameWebOrigin("", ""));
}

}  // namespace
}  // namespace tf
