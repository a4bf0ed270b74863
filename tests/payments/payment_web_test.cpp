// The payment page through the scripted web view, over loopback against the local services:
// the end address watched once, a close before it, the server's scripts on the pages they name,
// both confirmation routes with paid and failed answers, and a sandbox page paid by following
// its pay link.
#include <gtest/gtest.h>

#include <regex>

#include "app/state_dump.h"
#include "payments/payment_page_fixture.h"
#include "platform/crypto.h"

namespace tf {
namespace {

using testing::PaymentWebTest;

std::string B64(const std::string& text) {
    return crypto::Base64Encode(crypto::Bytes(text.begin(), text.end()));
}

TEST_F(PaymentWebTest, TheSandboxPayLinkFollowedLandsTheCoinsOnce) {
    Start(true);
    Next("v1/payments/paypal", {{"outcome", "webview"}});
    const int before = Coins();
    BuyPack1();
    auto web = Web();
    EXPECT_TRUE(web["shown"]);
    EXPECT_EQ(web["buyStatus"], 0);
    EXPECT_EQ(web["url"], Page()->params.url);
    EXPECT_TRUE(View()->visible());

    std::smatch pay;
    const std::string text = View()->pageText();
    ASSERT_TRUE(std::regex_search(text, pay, std::regex("action=\"([^\"]*/pay)\"")));
    ASSERT_TRUE(Run("web_go " + services_.baseUrl() + pay[1].str()));
    Settle();
    // The pay link leads on to the end address; the order was confirmed there, once.
    const auto queries = Seen("v1/client/orders/query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0]["params"]["pay_status"], "1");
    EXPECT_EQ(queries[0]["params"]["order_no"], Page()->params.order_no);
    EXPECT_EQ(Coins(), before + 500);
    EXPECT_EQ(successes_, 1);
    EXPECT_EQ(failures_, 0);
    web = Web();
    EXPECT_FALSE(web["shown"]);
    EXPECT_EQ(web["buyStatus"], 3);
    EXPECT_FALSE(MakeStateDump(world_->engine())["shop"]["deposit"]["shown"]);
    EXPECT_EQ(MakeStateDump(world_->engine())["shop"]["pending"].size(), 0u);
}

TEST_F(PaymentWebTest, AnEndAddressStillMatchingOrAClosedPageConfirmsNoMore) {
    Start(true);
    Next("v1/payments/paypal", {{"outcome", "webview"}});
    Next("v1/client/orders/query", {{"outcome", "state"}, {"state", 3}});
    BuyPack1();
    // The end address reached, the page closed on top, the panel shown again by nobody.
    Run("web_go " + services_.baseUrl() +
        "/sandbox/paycentre/end?order_no=" + Page()->params.order_no);
    world_->Frames(3);
    EXPECT_GE(Page()->buyStatus, 1);  // confirming, or already answered over loopback
    Page()->OnClose(true);
    Page()->OnCommit();
    Settle();
    EXPECT_EQ(Seen("v1/client/orders/query").size(), 1u);
    EXPECT_EQ(successes_, 1);
}

TEST_F(PaymentWebTest, ClosingBeforeTheEndAsksWithPayStatus0) {
    Start(true);
    Next("v1/payments/paypal", {{"outcome", "webview"}});
    const int before = Coins();
    BuyPack1();
    world_->Tap("Close");
    Settle();
    const auto queries = Seen("v1/client/orders/query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0]["params"]["pay_status"], "0");
    // The payer paid nothing: the order is still being paid, kept pending for a later start.
    EXPECT_EQ(Coins(), before);
    EXPECT_EQ(failures_, 1);
    EXPECT_EQ(MakeStateDump(world_->engine())["shop"]["pending"].size(), 1u);
    EXPECT_FALSE(Web()["shown"]);
    EXPECT_EQ(Page()->webView(), nullptr);
}

TEST_F(PaymentWebTest, AScriptGoesOnlyIntoThePageItsMarkerNames) {
    Start(true);
    PaymentWebParams params;
    params.deposite_type = "credit_card";
    params.order_no = "PC-none";
    params.url = services_.baseUrl() + "/sandbox/paycentre/PC-none";
    params.sub_string = {"/sandbox/paycentre/end"};
    params.javascripts = {{"/elsewhere", B64("function all(){ elsewhere(); }")},
                          {"/sandbox/paycentre/", B64("function all(){ fill(); }")},
                          {"/sandbox/", B64("function all(){ second(); }")}};
    Page()->Show({}, params);
    Settle();
    EXPECT_EQ(Page()->params.Currency(), "USD");
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->addedScripts(), std::vector<std::string>{"function all(){ fill(); }"});
    EXPECT_EQ(View()->evaluatedScripts(), std::vector<std::string>{"setTimeout(all,1000);"});
    EXPECT_EQ(Web()["scripts"], nlohmann::json::array({"function all(){ fill(); }"}));

    // A page no marker names gets nothing; a page whose timed start fails runs it at once.
    View()->nextEvaluateResult = {"1", "timer", "refused"};
    Run("web_go " + services_.baseUrl() + "/nowhere");
    Settle();
    EXPECT_EQ(View()->addedScripts().size(), 1u);
    Run("web_go " + services_.baseUrl() + "/sandbox/other");
    Settle();
    EXPECT_EQ(View()->addedScripts().back(), "function all(){ second(); }");
    EXPECT_EQ(
        View()->evaluatedScripts(),
        (std::vector<std::string>{"setTimeout(all,1000);", "setTimeout(all,1000);", "all();"}));
}

TEST_F(PaymentWebTest, BothRoutesConfirmWithPaidAndFailedAnswers) {
    const struct {
        const char* name;
        bool payCenter;
        const char* path;  // where an outcome is set ("" for none)
        nlohmann::json outcome;
        const char* endStatus;  // the end address's result
        bool paid;
    } cases[] = {
        {"centre paid",
         true,
         "v1/client/orders/query",
         {{"outcome", "state"}, {"state", 3}},
         "paid",
         true},
        {"centre failed",
         true,
         "v1/client/orders/query",
         {{"outcome", "state"}, {"state", 2}},
         "paid",
         false},
        {"centre refused",
         true,
         "v1/client/orders/query",
         {{"outcome", "code"}, {"code", 0}},
         "paid",
         false},
        {"server paid", false, "", {}, "paid", true},
        {"server cancelled", false, "", {}, "cancelled", false},
        {"server declined",
         false,
         "charge/webview/commit",
         {{"outcome", "declined"}},
         "paid",
         false},
        {"server refused",
         false,
         "charge/webview/commit",
         {{"outcome", "code"}, {"code", 2001}},
         "paid",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_.reset();
        ServerApiManager::ResetForTests();
        PayCenterManager::ResetForTests();
        services_.ResetControl();
        successes_ = failures_ = 0;
        Start(c.payCenter);
        if (c.payCenter) Next("v1/payments/paypal", {{"outcome", "webview"}});
        const int before = Coins();
        BuyPack1();
        if (*c.path) Next(c.path, c.outcome);
        const std::string end =
            c.payCenter
                ? "/sandbox/paycentre/end?order_no=" + Page()->params.order_no +
                      "&result=" + c.endStatus
                : "/sandbox/end?order_id=" + Page()->params.order_id + "&status=" + c.endStatus;
        Run("web_go " + services_.baseUrl() + end);
        Settle();
        const auto commits = Seen(c.payCenter ? "v1/client/orders/query" : "charge/webview/commit");
        ASSERT_EQ(commits.size(), 1u);
        if (!c.payCenter) {
            EXPECT_EQ(commits[0]["params"]["end_url"], services_.baseUrl() + end);
        }
        EXPECT_EQ(Coins(), before + (c.paid ? 500 : 0));
        EXPECT_EQ(successes_, c.paid ? 1 : 0);
        EXPECT_EQ(failures_, c.paid ? 0 : 1);
        EXPECT_EQ(Page()->buyStatus, *c.path && !c.paid && c.outcome["outcome"] == "code" ? 2 : 3);
        EXPECT_FALSE(Web()["shown"]);
    }
}

}  // namespace
}  // namespace tf
