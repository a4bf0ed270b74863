#pragma once
// A game over loopback against the local services for the payment page's tests: the payment
// settings pointed at the services, the purchase outcomes counted, the page and its dump at
// hand, and the services' next answers set per path.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/script_driver.h"
#include "app/state_dump.h"
#include "data/game_manager.h"
#include "payments/more_coin_popup.h"
#include "payments/order_book.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "platform/crypto.h"
#include "platform/headless/scripted_web_view.h"
#include "server/function_define.h"
#include "server/server_api_manager.h"
#include "support/services_process.h"
#include "support/test_world.h"

namespace tf::testing {

class PaymentWebTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(services_.Start({})) << services_.error();
        folder_ = testing::MakeTempFolder("web");
    }
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    void Start(bool payCenter) {
        WorldOptions o;
        o.startGame = false;
        o.makeHttp = [this] {
            auto client = MakeCurlHttpClient();
            http_ = client.get();
            return client;
        };
        o.scriptedWebView = true;
        o.makeWebViews = makeWebViews;
        world_ = std::make_unique<TestWorld>(folder_, o);
        std::string problem;
        ASSERT_TRUE(world_->engine().settings().Load(
            std::string(TENFOLD_SOURCE_DIR) + "/config/settings.json", problem))
            << problem;
        world_->engine().settings().Set("payCenterUrl", services_.baseUrl());
        world_->engine().settings().Set("isPayCenter", payCenter ? "true" : "false");
        for (const auto& [key, value] : moreSettings) world_->engine().settings().Set(key, value);
        world_->engine().LoadScene("scn_loading");
        ASSERT_TRUE(world_->StepUntilScene("scn_home"));
        FunctionDefine::Instance->chargeSuccessCallBackParams1.Subscribe(
            [this](const ChargeMallResponse::Commodity&) { ++successes_; });
        FunctionDefine::Instance->chargeFailCallBackParams1.Subscribe(
            [this](const ChargeMallResponse::Commodity&) { ++failures_; });
    }
    void Next(const std::string& path, nlohmann::json outcome) {
        ASSERT_TRUE(services_.SetNext(path, outcome)) << outcome.dump();
    }
    std::vector<nlohmann::json> Seen(const std::string& path) { return services_.RequestsTo(path); }
    bool Run(const std::string& line) { return world_->RunScriptLine(line); }
    // Lets the pages load and the confirmations come back.
    void Settle() {
        for (int i = 0; i < 4; ++i) {
            Run("net_idle");
            world_->Frames(3);
        }
    }
    // Pack 1 (500 coins) by PayPal, its page open.
    void BuyPack1() {
        MoreCoinPopup::instance->BuyProdcutId(1);
        world_->Frames(2);
        world_->Tap("paypal");
        Settle();
        ASSERT_TRUE(Page()->shown());
    }
    // The same services under another host name: the same server, but another site (origin)
    // to a page of services_.baseUrl().
    std::string OtherHost() const { return "http://localhost:" + std::to_string(services_.port()); }
    // A card page of the payment centre for no order: it ends at "/sandbox/paycentre/end", and
    // a page whose address holds SCRIPT_MARKER gets SCRIPT (sent in Base64, as the server does).
    // A card page of the order "PC-none", which the order book holds as known.
    PaymentWebParams HelperPage(const std::string& scriptMarker, const std::string& script) {
        OrderBook book(world_->engine().store());
        if (!book.Find("app-PC-none")) {
            book.Open("app-PC-none", 1, Order::kRoutePayCenter, "credit_card", 0);
            book.Know("app-PC-none", "PC-none");
        }
        PaymentWebParams params;
        params.deposite_type = "credit_card";
        params.order_id = "app-PC-none";
        params.order_no = "PC-none";
        params.url = services_.baseUrl() + "/sandbox/paycentre/PC-none";
        params.sub_string = {"/sandbox/paycentre/end"};
        params.javascripts = {
            {scriptMarker, crypto::Base64Encode(crypto::Bytes(script.begin(), script.end()))}};
        return params;
    }
    PaymentWebCanvas* Page() { return PaymentWebCanvas::Instance.get(); }
    ScriptedWebView* View() { return dynamic_cast<ScriptedWebView*>(Page()->webView()); }
    nlohmann::ordered_json Web() { return MakeStateDump(world_->engine())["shop"]["web"]; }
    int Coins() const { return GameManager::dataSave.coin; }

    // Settings of the worlds Start makes, over the shipped ones.
    std::map<std::string, std::string> moreSettings;
    // The web view backend of the worlds Start makes; the scripted one when empty.
    std::function<std::unique_ptr<WebViewHost>()> makeWebViews;
    ServicesProcess services_;
    std::unique_ptr<TestWorld> world_;
    // The world's HTTP client, made before its web view backend (which may page through it).
    HttpClient* http_ = nullptr;
    std::filesystem::path folder_;
    int successes_ = 0, failures_ = 0;
};

}  // namespace tf::testing
