// How the browser page shows a payment page, and which return messages end its window: a page
// of the game's own origin in a frame, any other in a window, an address with no origin never;
// a return counts only from the game's origin, for the window's ticket, and its end address
// only on the window's own site.
#include <gtest/gtest.h>

#include <string>

#include "platform/web_page_route.h"

namespace tf {
namespace {

constexpr char kGame[] = "http://localhost:8787";
constexpr char kPage[] = "http://127.0.0.1:8787/sandbox/paycentre/PC1";

TEST(PaymentPageRoute, OwnOriginInAFrameOtherInAWindowNoOriginNever) {
    const struct {
        const char* url;
        PaymentPageRoute route;
    } cases[] = {
        {"http://localhost:8787/sandbox/paycentre/PC1", PaymentPageRoute::InFrame},
        {"HTTP://LocalHost:8787/x", PaymentPageRoute::InFrame},
        // Another port, host or scheme is another site, even on this machine.
        {"http://localhost:8788/x", PaymentPageRoute::Window},
        {kPage, PaymentPageRoute::Window},
        {"https://localhost:8787/x", PaymentPageRoute::Window},
        {"https://www.paypal.example/checkout?token=1", PaymentPageRoute::Window},
        // A host hidden behind userinfo is the host after the "@".
        {"http://localhost:8787@evil.example/", PaymentPageRoute::Window},
        // Nothing a frame of the game's origin would run as the game.
        {"javascript:alert(1)", PaymentPageRoute::Refused},
        {"data:text/html,<b>pay</b>", PaymentPageRoute::Refused},
        {"about:blank", PaymentPageRoute::Refused},
        {"", PaymentPageRoute::Refused},
    };
    for (const auto& c : cases) EXPECT_EQ(ChoosePaymentPageRoute(c.url, kGame), c.route) << c.url;
}

TEST(PaymentPageRoute, ReturnAddressGoesIntoTheQueryBeforeTheFragment) {
    const std::string back = "http://localhost:8787/play/pay_return.html?ticket=ab12";
    const struct {
        const char* url;
        std::string want;
    } cases[] = {
        {"https://pay.example/c", "https://pay.example/c?return_url="},
        {"https://pay.example/c?token=1", "https://pay.example/c?token=1&return_url="},
        {"https://pay.example/c?", "https://pay.example/c?return_url="},
        {"https://pay.example/c?a=1&", "https://pay.example/c?a=1&return_url="},
    };
    const std::string encoded =
        "http%3A%2F%2Flocalhost%3A8787%2Fplay%2Fpay_return.html%3Fticket%3Dab12";
    for (const auto& c : cases)
        EXPECT_EQ(WithQueryParameter(c.url, kReturnUrlParameter, back), c.want + encoded) << c.url;
    EXPECT_EQ(WithQueryParameter("https://pay.example/c?x=1#step2", "k", "a b&c"),
              "https://pay.example/c?x=1&k=a%20b%26c#step2");
}

TEST(PaymentReturnMessage, OnlyTheGamesOwnReturnForThisWindowEndsIt) {
    const std::string ok = R"({"kind":"tenfold-payment-return","ticket":"t1",)"
                           R"("end":"http://127.0.0.1:8787/sandbox/paycentre/end?order_no=PC1"})";
    const struct {
        const char* why;
        const char* origin;
        std::string message;
        bool ours;
        std::string end;
    } cases[] = {
        {"the return page's message", kGame, ok, true,
         "http://127.0.0.1:8787/sandbox/paycentre/end?order_no=PC1"},
        {"the default port written out", "http://localhost:8787", ok, true,
         "http://127.0.0.1:8787/sandbox/paycentre/end?order_no=PC1"},
        {"from the provider's origin", "http://127.0.0.1:8787", ok, false, ""},
        {"from an opaque origin", "null", ok, false, ""},
        {"another window's ticket", kGame,
         R"({"kind":"tenfold-payment-return","ticket":"t2","end":""})", false, ""},
        {"no ticket", kGame, R"({"kind":"tenfold-payment-return","end":""})", false, ""},
        {"a ticket that is no text", kGame, R"({"kind":"tenfold-payment-return","ticket":1})",
         false, ""},
        {"another kind", kGame, R"({"kind":"other","ticket":"t1"})", false, ""},
        {"not JSON", kGame, "t1", false, ""},
        {"a JSON array", kGame, R"(["tenfold-payment-return","t1"])", false, ""},
        // Ours, but the end it names is elsewhere: the game asks the service instead.
        {"an end on another site", kGame,
         R"({"kind":"tenfold-payment-return","ticket":"t1",)"
         R"("end":"http://evil.example/sandbox/paycentre/end"})",
         true, ""},
        {"an end that is a script", kGame,
         R"({"kind":"tenfold-payment-return","ticket":"t1","end":"javascript:1"})", true, ""},
        {"no end at all", kGame, R"({"kind":"tenfold-payment-return","ticket":"t1"})", true, ""},
    };
    for (const auto& c : cases) {
        const auto got = ReadPaymentReturn(c.origin, c.message, kGame, "t1", kPage);
        EXPECT_EQ(got.has_value(), c.ours) << c.why;
        if (got) {
            EXPECT_EQ(got->endUrl, c.end) << c.why;
        }
    }
    // A window opened without a ticket takes no message at all.
    EXPECT_FALSE(ReadPaymentReturn(kGame, R"({"kind":"tenfold-payment-return","ticket":""})", kGame,
                                   "", kPage));
}

}  // namespace
}  // namespace tf
