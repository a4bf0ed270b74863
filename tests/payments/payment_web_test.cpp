// The payment page through the scripted web view, over loopback against the local services:
// the end address watched once, a close before it, the server's scripts on the pages they name,
// markers and scripts on the page's own site only, both confirmation routes with paid and failed
// answers, and a sandbox page paid by following its pay link.
#include <gtest/gtest.h>

#include <algorithm>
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

// Closing before the end, by the page's Close button or by the back key, which does the same.
class ClosingThePage : public PaymentWebTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClosingThePage, BeforeTheEndAsksWithPayStatus0) {
    Start(true);
    Next("v1/payments/paypal", {{"outcome", "webview"}});
    const int before = Coins();
    BuyPack1();
    ASSERT_TRUE(Web()["shown"]);
    ASSERT_TRUE(world_->RunScriptLine(GetParam()));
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

INSTANTIATE_TEST_SUITE_P(ByCloseOrBack, ClosingThePage,
                         ::testing::Values("tap MobilePlatform/Toolbar/Close", "key back"));

// A web view that starts slowly, as the window's does (its module loads behind the deposit
// panel): not ready until the test says so, then with the scripted pages, or with none at all
// (the module could not load).
class StartingWebViews : public WebViewHost {
  public:
    explicit StartingWebViews(HttpClient* http) : pages_(http) {}
    std::unique_ptr<WebView> Create() override {
        ++created;
        return ready && withPages ? pages_.Create() : nullptr;
    }
    void Poll() override { pages_.Poll(); }
    bool Busy() const override { return !ready || pages_.Busy(); }
    void Prepare() override { ++prepared; }
    bool Ready() const override { return ready; }

    bool ready = false, withPages = true;
    int prepared = 0, created = 0;

  private:
    ScriptedWebViewHost pages_;
};

struct StartingCase {
    const char* name;
    bool withPages;    // the web view can make pages once ready
    bool closedFirst;  // the player closes the panel before it is ready
};

void PrintTo(const StartingCase& c, std::ostream* out) {
    *out << c.name;
}

class APageBeforeTheWebViewIsReady : public PaymentWebTest,
                                     public ::testing::WithParamInterface<StartingCase> {};

TEST_P(APageBeforeTheWebViewIsReady, WaitsWithTheSpinnerThenOpensFallsBackOrStaysClosed) {
    const StartingCase& c = GetParam();
    StartingWebViews* web = nullptr;
    makeWebViews = [&] {
        auto made = std::make_unique<StartingWebViews>(http_);
        web = made.get();
        web->withPages = c.withPages;
        return made;
    };
    Start(true);
    // A session that never pays never starts the web view: not at home, not in the coin shop.
    MoreCoinPopup::instance->ShowPopup();
    world_->Frames(10);
    EXPECT_EQ(web->prepared, 0);
    Next("v1/payments/paypal", {{"outcome", "webview"}});
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    // The deposit panel has the web view start getting ready while the player chooses.
    EXPECT_GE(web->prepared, 1);
    world_->Tap("paypal");
    Settle();
    ASSERT_TRUE(Page()->shown());
    // The page is asked for and waits: frames go on with the spinner over the page's place.
    EXPECT_EQ(web->created, 0);
    EXPECT_EQ(Page()->webView(), nullptr);
    auto spinning = [&] {
        const auto waiting = MakeStateDump(world_->engine())["net"]["waiting"];
        return std::find(waiting.begin(), waiting.end(), "WebRect") != waiting.end();
    };
    EXPECT_TRUE(spinning());
    const auto frameBefore = world_->engine().time().frameCount;
    world_->Frames(30);
    EXPECT_EQ(world_->engine().time().frameCount, frameBefore + 30);
    if (c.closedFirst) Page()->OnClose(true);

    web->ready = true;
    world_->Frames(2);
    EXPECT_FALSE(spinning());
    if (c.closedFirst) {
        EXPECT_EQ(web->created, 0) << "a page opened for a panel already closed";
        EXPECT_FALSE(Page()->shown());
        Settle();
        const auto queries = Seen("v1/client/orders/query");
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_EQ(queries[0]["params"]["pay_status"], "0");
        // The next page opens at once, with no spinner left over from the first.
        Page()->Show(Page()->commodity, Page()->params);
        world_->Frames(1);
        EXPECT_FALSE(spinning());
        EXPECT_EQ(web->created, 1);
        EXPECT_NE(Page()->webView(), nullptr);
        return;
    }
    EXPECT_EQ(web->created, 1);
    ASSERT_TRUE(Page()->shown());
    if (c.withPages) {
        ASSERT_NE(View(), nullptr);
        Settle();
        EXPECT_EQ(View()->Url(), Page()->params.url);
        EXPECT_TRUE(View()->visible());
    } else {
        // No web view after all: the payer pays in the browser, the development panel shows.
        EXPECT_EQ(Page()->webView(), nullptr);
        ASSERT_NE(Page()->editor, nullptr);
        EXPECT_TRUE(Page()->editor->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, APageBeforeTheWebViewIsReady,
                         ::testing::Values(StartingCase{"opens", true, false},
                                           StartingCase{"noModule", false, false},
                                           StartingCase{"closedFirst", true, true}),
                         [](const ::testing::TestParamInfo<StartingCase>& info) {
                             return info.param.name;
                         });

// The bar names the site and nothing more of its address: a path or query may carry the order,
// and a user name before "@" may spell another site's name.
TEST(PageHost, IsTheHostAloneOfTheAddress) {
    const struct {
        const char* address;
        const char* host;
    } cases[] = {
        {"https://www.paypal.com/checkoutnow?token=EC-12&order_no=PC1001", "www.paypal.com"},
        {"http://127.0.0.1:8787/sandbox/paycentre/PC1001", "127.0.0.1"},
        {"HTTPS://Pay.Example:8443/a/b#order=7", "pay.example"},
        {"https://pay.example?order_no=PC1001", "pay.example"},
        {"https://www.paypal.com@evil.example/login", "evil.example"},
        {"https://payer:secret@pay.example/", "pay.example"},
        {"http://[::1]:8787/sandbox", "[::1]"},
        {"javascript:alert(document.cookie)", ""},
        {"data:text/html,<h1>www.paypal.com</h1>", ""},
        {"about:blank", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaymentWebCanvas::PageHost(c.address), c.host) << c.address;
}

// The player's bar (host and Close) unless the settings ask for the developer's (address, Go,
// Back, status line); either way the page lies under the bar, not beneath it, and the bar names
// the site the payer is on now.
class PageBar : public PaymentWebTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PageBar, ShowsTheDeveloperRowsOnlyWithTheSettingAndNamesTheSite) {
    const bool developer = GetParam();
    // Unset (as a settings file without the key leaves it), the player's bar shows.
    moreSettings[PaymentWebCanvas::kDeveloperBarSetting] = developer ? "true" : "";
    Start(true);
    Next("v1/payments/paypal", {{"outcome", "webview"}});
    BuyPack1();
    GameObject* bar = Page()->toolbar;
    ASSERT_NE(bar, nullptr);
    for (const char* row : {"InputField", "Go", "Back", "DescScrollView"}) {
        ASSERT_NE(bar->Find(row), nullptr) << row;
        EXPECT_EQ(bar->Find(row)->activeInHierarchy(), developer) << row;
    }
    EXPECT_TRUE(bar->Find("Close")->activeInHierarchy());
    EXPECT_EQ(Page()->shownHost(), "127.0.0.1");
    EXPECT_FALSE(bar->Find("Lock")->activeSelf()) << "a padlock over plain http";
    world_->Frames(2);
    const Rect top = bar->GetComponent<RectTransform>()->screenRect;
    const Rect page = View()->frame();
    EXPECT_GE(page.y, top.y + top.h);
    EXPECT_LE(page.y, top.y + top.h + PaymentWebCanvas::kPageMargin);
    EXPECT_GT(page.h, 0);

    // The payer's page went on to another site.
    const std::string orderNo = Page()->params.order_no;
    Run("web_go " + OtherHost() + "/sandbox/paycentre/" + orderNo + "?order_no=" + orderNo);
    world_->Frames(2);
    EXPECT_EQ(Page()->shownHost(), "localhost");
    // Back on the page's own site, over https now: the padlock shows.
    Run("web_go https://127.0.0.1:" + std::to_string(services_.port()) + "/sandbox/x?o=1");
    world_->Frames(2);
    EXPECT_EQ(Page()->shownHost(), "127.0.0.1");
    EXPECT_TRUE(bar->Find("Lock")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(PlayerOrDeveloper, PageBar, ::testing::Bool());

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
    // Nor does the script of the page before stay with it.
    EXPECT_TRUE(View()->pageScripts().empty());
    Run("web_go " + services_.baseUrl() + "/sandbox/other");
    Settle();
    EXPECT_EQ(View()->addedScripts().back(), "function all(){ second(); }");
    EXPECT_EQ(View()->pageScripts(), std::vector<std::string>{"function all(){ second(); }"});
    EXPECT_EQ(
        View()->evaluatedScripts(),
        (std::vector<std::string>{"setTimeout(all,1000);", "setTimeout(all,1000);", "all();"}));
}

// Markers and scripts count on the page's own site only. Each address is a pattern whose "{}"
// is the path: first a page the script's marker names, then the end address.
TEST_F(PaymentWebTest, MarkersAndScriptsCountOnlyOnThePagesOwnOrigin) {
    Start(true);
    const std::string port = std::to_string(services_.port());
    const struct {
        const char* name;
        std::string address;
        bool own;
    } cases[] = {
        {"the page's own origin", services_.baseUrl() + "{}?order_no=PC-none", true},
        {"the own origin in capitals", "HTTP://127.0.0.1:" + port + "{}", true},
        {"another host, the marker in the query", OtherHost() + "/nowhere?next={}", false},
        {"another host, the marker in the path", OtherHost() + "{}?order_no=PC-none", false},
        {"another port", "http://127.0.0.1:9{}", false},
        {"another scheme", "https://127.0.0.1:" + port + "{}", false},
        {"the page's host as userinfo", services_.baseUrl() + "@localhost:" + port + "{}", false},
        {"the page's host after a backslash", OtherHost() + "\\@127.0.0.1:" + port + "{}", false},
        {"javascript:", "javascript:location='" + services_.baseUrl() + "{}'", false},
        {"file:", "file://{}", false},
        {"data:", "data:text/html," + services_.baseUrl() + "{}", false},
    };
    const std::string helper = "function all(){ fill(); }";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto at = [&c](const std::string& path) {
            std::string address = c.address;
            address.replace(address.find("{}"), 2, path);
            return address;
        };
        const size_t queries = Seen("v1/client/orders/query").size();
        Page()->Show({}, HelperPage("/sandbox/paycentre/help", helper));
        Settle();
        ASSERT_NE(View(), nullptr);
        ASSERT_TRUE(Page()->addedScripts().empty());

        ASSERT_TRUE(Run("web_go " + at("/sandbox/paycentre/help")));
        Settle();
        EXPECT_EQ(View()->pageScripts(),
                  c.own ? std::vector<std::string>{helper} : std::vector<std::string>{});
        EXPECT_EQ(Web()["scripts"].size(), c.own ? 1u : 0u);

        ASSERT_TRUE(Run("web_go " + at("/sandbox/paycentre/end")));
        Settle();
        EXPECT_EQ(Seen("v1/client/orders/query").size() - queries, c.own ? 1u : 0u);
        if (!c.own) {
            // Still open and watching: only the page's own end address, or a close, ends it.
            EXPECT_EQ(Page()->buyStatus, 0);
            EXPECT_TRUE(Page()->shown());
            if (View()) {
                EXPECT_TRUE(View()->pageScripts().empty());
            }
        }
    }
}

// On the game-server route the sandbox pays an order whose end address says "status=paid": an
// address elsewhere that spells the end marker must never be sent as the page's end.
TEST_F(PaymentWebTest, AForeignEndAddressOnTheGameServerRouteLandsNoCoins) {
    Start(false);
    const int before = Coins();
    BuyPack1();
    const std::string end = "/sandbox/end?order_id=" + Page()->params.order_id + "&status=paid";
    for (const std::string& address :
         {OtherHost() + end, OtherHost() + "/nowhere?next=" + end, "http://127.0.0.1:9" + end,
          "javascript:location='" + services_.baseUrl() + end + "'"}) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(Run("web_go " + address));
        Settle();
        EXPECT_TRUE(Seen("charge/webview/commit").empty());
        EXPECT_EQ(Coins(), before);
        EXPECT_EQ(successes_, 0);
        EXPECT_EQ(Page()->buyStatus, 0);
        ASSERT_TRUE(Page()->shown());
    }
    // The page's own end address still settles the order, once.
    ASSERT_TRUE(Run("web_go " + services_.baseUrl() + end));
    Settle();
    const auto commits = Seen("charge/webview/commit");
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0]["params"]["end_url"], services_.baseUrl() + end);
    EXPECT_EQ(Coins(), before + 500);
    EXPECT_EQ(successes_, 1);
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
