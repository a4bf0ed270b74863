// The payment page in a real browser: WebKitGTK on the test's display against the local
// services. A PayPal purchase opens the sandbox page in the web view, a click on its pay button
// runs in the page, the page goes on to the end address, the order is confirmed once and the
// pack's coins land. A server's helper script runs in the page it was meant for and in no later
// page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "payments/payment_page_fixture.h"
#if TENFOLD_WEBKIT
#include "platform/webkit/webkit_module.h"
#include "platform/webkit/webkit_web_view.h"
#endif

namespace tf {
namespace {

using testing::PaymentWebTest;
using Clock = std::chrono::steady_clock;

// The whole purchase, the page processes' start included, must be over well within this.
constexpr std::chrono::seconds kLimit{30};

class RealWebViewTest : public PaymentWebTest {
  protected:
    void SetUp() override {
#if !TENFOLD_WEBKIT
        GTEST_SKIP() << "built without WebKitGTK (libwebkit2gtk-4.1-dev): no real web view";
#else
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display for the web view (run under xvfb-run)";
        KeepWebPagesOffTheGpu();  // as the game has its pages
        makeWebViews = [] { return std::make_unique<WebKitWebViewHost>(); };
        deadline_ = Clock::now() + kLimit;
        PaymentWebTest::SetUp();
#endif
    }
    // Frames as the window runs them, GTK's turn first, until DONE holds or the time is up.
    bool FramesUntil(const std::function<bool()>& done) {
        while (!done()) {
            if (Clock::now() >= deadline_) return false;
#if TENFOLD_WEBKIT
            if (auto* web = dynamic_cast<WebKitWebViewHost*>(world_->engine().webViews()))
                web->Pump();
#endif
            world_->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // What SCRIPT gives in the page shown now, as text ("" when the call failed or timed out).
    std::string Ask(WebView* view, const std::string& script) {
        bool answered = false;
        WebViewResult result;
        view->EvaluateJavaScript(script, [&](const WebViewResult& r) {
            result = r;
            answered = true;
        });
        if (!FramesUntil([&] { return answered; }) || !result.ok()) return "";
        return result.data;
    }
    // Moves the page to URL (the driver's web_go) and waits until the game has had its
    // page-finished event.
    bool GoAndWait(WebView* view, const std::string& url) {
        bool finished = false;
        const auto token = view->onPageFinished.Subscribe([&](int, const std::string& at) {
            if (at == url) finished = true;
        });
        const bool went =
            world_->RunScriptLine("web_go " + url) && FramesUntil([&] { return finished; });
        view->onPageFinished.Unsubscribe(token);
        return went;
    }
    Clock::time_point deadline_;
};

TEST_F(RealWebViewTest, APayPalPageClickedThroughLandsTheCoinsOnce) {
    Start(true);
    Next("v1/payments/paypal", {{"outcome", "webview"}});
    const int before = Coins();
    BuyPack1();
    WebView* view = Page()->webView();
#if TENFOLD_WEBKIT
    if (!view && !dynamic_cast<WebKitWebViewHost*>(world_->engine().webViews())->started())
        GTEST_SKIP() << "GTK cannot open the display " << std::getenv("DISPLAY");
#endif
    ASSERT_NE(view, nullptr) << "the page opened on the browser path, not in the web view";
    const std::string payPage = Page()->params.url;
    int payPageStatus = -1;
    view->onPageFinished.Subscribe([&](int status, const std::string& url) {
        if (url == payPage) payPageStatus = status;
    });
    ASSERT_TRUE(FramesUntil([&] { return payPageStatus >= 0; })) << "the pay page never loaded";
    EXPECT_EQ(payPageStatus, 200);

    // The payer presses Pay: the form posts, the sandbox sends the page on to the end address.
    bool clicked = false;
    WebViewResult click;
    view->EvaluateJavaScript("document.getElementById('pay').click(); 'pressed'",
                             [&](const WebViewResult& r) {
                                 click = r;
                                 clicked = true;
                             });
    ASSERT_TRUE(FramesUntil([&] { return clicked; }));
    EXPECT_TRUE(click.ok()) << click.id << ": " << click.data;
    EXPECT_EQ(click.data, "pressed");
    ASSERT_TRUE(FramesUntil([&] { return successes_ + failures_ > 0 && Page()->buyStatus == 3; }))
        << "no answer on the order; the page is at " << Page()->CurrentUrl();
    // A few more frames: the end address no longer watched confirms nothing more.
    world_->Frames(10);

    const auto queries = Seen("v1/client/orders/query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0]["params"]["pay_status"], "1");
    EXPECT_EQ(queries[0]["params"]["order_no"], Page()->params.order_no);
    EXPECT_EQ(successes_, 1);
    EXPECT_EQ(failures_, 0);
    EXPECT_EQ(Coins(), before + 500);
    EXPECT_FALSE(Web()["shown"]);
    EXPECT_EQ(Page()->webView(), nullptr);
}

// A server's helper goes into the page its marker names and no further: the page after it,
// of the same site or another, starts without it (a user script kept by the web view would
// run in every later page).
TEST_F(RealWebViewTest, AHelperRunsInItsOwnPageOnlyAndNeverInALaterOne) {
    Start(true);
    Page()->Show({}, HelperPage("/sandbox/paycentre/", "function all(){} var helped = 'yes';"));
    // The web view starts behind the open panel; the page comes once it can be made.
    FramesUntil([&] { return Page()->webView() || world_->engine().webViews()->Ready(); });
    WebView* view = Page()->webView();
#if TENFOLD_WEBKIT
    if (!view && !dynamic_cast<WebKitWebViewHost*>(world_->engine().webViews())->started())
        GTEST_SKIP() << "GTK cannot open the display " << std::getenv("DISPLAY");
#endif
    ASSERT_NE(view, nullptr) << "the page opened on the browser path, not in the web view";
    ASSERT_TRUE(FramesUntil([&] { return Page()->addedScripts().size() == 1; }))
        << "the helper was never added; the page is at " << Page()->CurrentUrl();
    EXPECT_EQ(Ask(view, "typeof all + ' ' + typeof helped"), "function string");

    // A page of the same site that no marker names.
    ASSERT_TRUE(GoAndWait(view, services_.baseUrl() + "/sandbox/end"));
    EXPECT_EQ(Ask(view, "typeof all + ' ' + typeof helped"), "undefined undefined");
    // A page of another site whose address holds the marker.
    ASSERT_TRUE(GoAndWait(view, OtherHost() + "/sandbox/paycentre/PC-none"));
    EXPECT_EQ(Ask(view, "location.host + ' ' + typeof all + ' ' + typeof helped"),
              "localhost:" + std::to_string(services_.port()) + " undefined undefined");
    EXPECT_EQ(Page()->addedScripts().size(), 1u);
    EXPECT_EQ(Page()->buyStatus, 0);
}

// The game's window takes its pages from the module, loaded at the first page: the built one
// makes pages; a missing one gives none, so the purchase takes the browser path.
TEST(WebKitModuleHostTest, MakesPagesFromTheBuiltModuleAndNoneWithoutIt) {
#if !TENFOLD_WEBKIT
    GTEST_SKIP() << "built without WebKitGTK (libwebkit2gtk-4.1-dev): no module";
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display for the web view (run under xvfb-run)";
    WebKitModuleHost missing("no-such-folder/tenfold-webkit.so", nullptr);
    EXPECT_EQ(missing.Create(), nullptr);
    missing.Pump();
    EXPECT_FALSE(missing.Busy());
    missing.Poll();

    WebKitModuleHost shipped(TENFOLD_WEBKIT_MODULE, nullptr);
    // Before the first page nothing is loaded and nothing turns, so the window may rest; while
    // a page is open GTK needs its turn every frame.
    shipped.Pump();
    EXPECT_FALSE(shipped.Busy());
    std::unique_ptr<WebView> page = shipped.Create();
    ASSERT_NE(page, nullptr) << "the module did not load or GTK did not start";
    EXPECT_TRUE(shipped.Busy()) << "a page just made waits for its first turn";
    shipped.Pump();
    shipped.Poll();
    // A page hidden after its purchase stays made but lets the window rest.
    page->Hide();
    shipped.Pump();
    EXPECT_FALSE(shipped.Busy());
    page->Show();
    EXPECT_TRUE(shipped.Busy());
#endif
}

// The window's way: the module loads on a worker once the deposit panel shows, and the rest of
// the start-up follows a step a frame. A game that ends at any moment of it waits for the loader
// and leaves nothing behind; a page asked for before it is over still comes (the rest then runs
// at once); a missing module ends ready with no pages.
TEST(WebKitModuleHostTest, ReadiesAheadAFrameAtATimeAndEndsCleanlyAtAnyPoint) {
#if !TENFOLD_WEBKIT
    GTEST_SKIP() << "built without WebKitGTK (libwebkit2gtk-4.1-dev): no module";
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display for the web view (run under xvfb-run)";
    KeepWebPagesOffTheGpu();
    const auto deadline = Clock::now() + kLimit;
    // A frame of the window: GTK's turn, then the engine's poll.
    auto frame = [](WebKitModuleHost& host) {
        host.Pump();
        host.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    auto framesUntilReady = [&](WebKitModuleHost& host) {
        int frames = 0;
        while (!host.Ready() && Clock::now() < deadline) {
            EXPECT_TRUE(host.Busy()) << "the window would rest with the start-up under way";
            frame(host);
            ++frames;
        }
        return frames;
    };

    {
        WebKitModuleHost missing("no-such-folder/tenfold-webkit.so", nullptr);
        missing.Prepare();
        framesUntilReady(missing);
        EXPECT_TRUE(missing.Ready());
        EXPECT_FALSE(missing.Busy());
        EXPECT_EQ(missing.Create(), nullptr);
    }
    // The game ends while the loader works, and while the start-up is half done.
    {
        WebKitModuleHost ended(TENFOLD_WEBKIT_MODULE, nullptr);
        ended.Prepare();
    }
    {
        WebKitModuleHost ended(TENFOLD_WEBKIT_MODULE, nullptr);
        ended.Prepare();
        for (int i = 0; i < 3; ++i) frame(ended);
    }
    // The player asks before the start-up is over.
    {
        WebKitModuleHost early(TENFOLD_WEBKIT_MODULE, nullptr);
        early.Prepare();
        early.Prepare();  // the panel shown again: nothing more
        frame(early);
        std::unique_ptr<WebView> page = early.Create();
        ASSERT_NE(page, nullptr) << "the module did not load or GTK did not start";
        EXPECT_TRUE(early.Ready());
    }

    WebKitModuleHost host(TENFOLD_WEBKIT_MODULE, nullptr);
    EXPECT_FALSE(host.Ready());
    EXPECT_FALSE(host.Busy()) << "nothing starts before it is asked for";
    host.Prepare();
    // GTK is up in this process by now, so what is left (the pages' context, a page made
    // ahead) still takes frames of its own after the module's load.
    EXPECT_GE(framesUntilReady(host), 2);
    ASSERT_TRUE(host.Ready());
    // The page made ahead rests hidden until asked for.
    EXPECT_FALSE(host.Busy());
    std::unique_ptr<WebView> page = host.Create();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(host.Busy()) << "a page handed out waits for its first turn";
    EXPECT_EQ(page->Url(), "");
    // The next page is made at once, and both go with the host.
    std::unique_ptr<WebView> second = host.Create();
    EXPECT_NE(second, nullptr);
#endif
}

}  // namespace
}  // namespace tf
