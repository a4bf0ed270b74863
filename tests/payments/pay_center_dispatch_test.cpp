// The payment-centre dispatcher through the real HTTP client over loopback, against the
// sandbox payment centre: launches and order queries end to end, one request per path,
// retries after lost answers only, the made-up reply of a failed status, waiting indicators.
#include <gtest/gtest.h>

#include <fstream>

#include "app/script_driver.h"
#include "app/state_dump.h"
#include "payments/pay_center_manager.h"
#include "payments/pay_center_messages.h"
#include "scenes/game_scenes.h"
#include "server/function_define.h"
#include "server/waitting_ui.h"
#include "support/services_process.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::ServicesProcess;
using testing::TestWorld;
using testing::WorldOptions;

// The same key and secret go into the services' settings file and into the game's own settings, so
// both ends sign and check with equal values. Changing one side alone would break each signatureOk
// check.
constexpr const char* kAppKey = "dispatch-app-key";
constexpr const char* kSecret = "dispatch-test-paycentre-secret!!";

// Replies as the callers see them: raw text.
struct Replies {
    // One entry for each time the callback runs, so the size tells how often the caller was
    // answered, and an empty list means it heard nothing.
    std::vector<std::string> texts;
    PayCenterRequest::ResultCallback Callback() {
        // The callback keeps a pointer to this object, so a Replies must outlive any request that
        // may still answer. The tests declare it before the request and wait in Idle() before it
        // goes out of scope.
        return [this](const std::string& text) { texts.push_back(text); };
    }
};

// Each test gets its own services process and its own game world, joined by the real HTTP client.
// A test sets the outcome with Next(), sends with Launch() and Post(), runs frames with Idle(),
// then compares what the caller got with what the services saw.
class PayCenterDispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::MakeTempFolder("paycentre");
        const std::string settings = (folder_ / "settings.json").string();
        const nlohmann::json values = {{"authKey", "dispatch-auth"},
                                       {"payCenterAppKey", kAppKey},
                                       {"payCenterAppSecret", kSecret}};
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the services are given its path.
        std::ofstream(settings) << values.dump();
        ServicesProcess::Options options;
        options.settingsFile = settings;
        options.exitAfterSeconds = 120;
        ASSERT_TRUE(services_.Start(options)) << services_.error();
        StartWorld(services_.baseUrl());
    }
    void TearDown() override {
        // This also runs when SetUp stopped at a failed ASSERT; world_ may be null then, and
        // resetting it does nothing.
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    void StartWorld(const std::string& base) {
        // The old world has to go first: make_unique builds the new one before the assignment
        // drops the old, so two worlds would otherwise share statics such as
        // PayCenterManager::Instance.
        world_.reset();
        WorldOptions o;
        o.startGame = false;
        o.makeHttp = [] { return MakeCurlHttpClient(); };
        world_ = std::make_unique<TestWorld>(o);
        // The settings go in before the loading scene is loaded, and the APIURL check below proves
        // that the manager built its address from them.
        world_->engine().settings().Set("payCenterUrl", base);
        world_->engine().settings().Set("payCenterAppKey", kAppKey);
        world_->engine().settings().Set("payCenterAppSecret", kSecret);
        world_->engine().LoadScene(kLoadingScene);
        world_->Frames(2);
        ASSERT_TRUE(PayCenterManager::Instance);
        ASSERT_EQ(PayCenterManager::APIURL, base + "/api/v1");
    }
    // How the next COUNT requests to the centre's PATH are answered.
    void Next(const std::string& path, nlohmann::json outcome, int count = 1) {
        // The "v1/" prefix is added here, so callers pass the same short path that a request has
        // in its api field: "payments/paypal" becomes "v1/payments/paypal". Call it before the
        // request is posted. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(services_.SetNext("v1/" + path, outcome, count)) << outcome.dump();
    }
    // The requests the centre saw for PATH.
    std::vector<nlohmann::json> Seen(const std::string& path) {
        return services_.RequestsTo("v1/" + path);
    }
    // The driver's net_idle: frames until nothing is in flight or waiting to retry.
    bool Idle() {
        // The driver's error text is dropped, so a failed wait shows up just as a false result.
        ScriptDriver driver(world_->engine(), &world_->clock());
        std::string error;
        return driver.Execute("net_idle", error);
    }
    bool AnyIndicatorShown() { return WaittingUI::Instance && WaittingUI::Instance->HasOpenedUI(); }
    // Builds a launch without sending it, so a test can still change api or repeat before it calls
    // Post().
    std::shared_ptr<LaunchPaypalRequest> Launch(Replies& replies, const std::string& appOrderId) {
        auto launch = std::make_shared<LaunchPaypalRequest>(replies.Callback());
        launch->setWaitName("DepositInfoUI");
        launch->AddParam("app_order_id", appOrderId);
        launch->AddParam("amount", 4.99);
        launch->AddParam("callback_url", "http://");
        launch->AddParam("currency", "USD");
        return launch;
    }

    std::filesystem::path folder_;
    ServicesProcess services_;
    std::unique_ptr<TestWorld> world_;
};

TEST_F(PayCenterDispatchTest, ALaunchCompletesAndItsOrderQueriesAsPaid) {
    Replies launched;
    // The test's handle dies at the end of this statement, frames before the reply comes, so
    // whatever the reply needs is held on the dispatcher's side.
    Launch(launched, "order-1")->Post();
    // One frame puts the request in flight without waiting for its end. The indicator and the
    // in-flight list must be checked here, because after Idle() both are gone.
    world_->Frames(1);
    EXPECT_EQ(WaittingUI::Instance->VisibleNames(), std::vector<std::string>{"PayC_DepositInfoUI"});
    EXPECT_EQ(MakeStateDump(world_->engine())["net"]["inFlight"],
              nlohmann::json::array({"payments/paypal"}));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(AnyIndicatorShown());
    ASSERT_EQ(launched.texts.size(), 1u);
    const auto launch = PayCenterResponse::ToObject<LaunchPaypalResponse>(launched.texts[0]);
    ASSERT_FALSE(launch.IsFailed()) << launched.texts[0];
    ASSERT_TRUE(launch.data);
    EXPECT_EQ(launch.data->step, "complete");
    EXPECT_EQ(launch.data->app_order_id, "order-1");

    // What went over the wire: a signed form with the fixed parameters, and never the secret.
    const auto seen = Seen("payments/paypal");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["signatureOk"], true);
    EXPECT_EQ(seen[0]["body"], "form");
    const auto& params = seen[0]["params"];
    EXPECT_EQ(params["app_key"], kAppKey);
    EXPECT_EQ(params["app_user_id"], std::to_string(FunctionDefine::Instance->userId));
    EXPECT_EQ(params["nonce"].get<std::string>().size(), 16u);
    EXPECT_EQ(params["amount"], "4.99");
    EXPECT_TRUE(params.contains("timestamp"));
    // The whole recorded request is searched as text, so the secret would be found in whichever
    // recorded field it turned up.
    EXPECT_EQ(seen[0].dump().find(kSecret), std::string::npos);
    EXPECT_FALSE(world_->log().Contains(kSecret));

    Replies queried;
    // The query uses the order number the centre gave in its reply, not the app_order_id the game
    // chose.
    std::make_shared<QueryOrderRequest>(launch.data->order_no, queried.Callback())->Get();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(queried.texts.size(), 1u);
    const auto query = PayCenterResponse::ToObject<QueryOrderResponse>(queried.texts[0]);
    ASSERT_FALSE(query.IsFailed()) << queried.texts[0];
    EXPECT_EQ(query.data->status, static_cast<int>(QueryOrderState::PaySuccess));
    EXPECT_EQ(query.data->order_no, launch.data->order_no);
    const auto get = Seen("client/orders/query");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0]["method"], "GET");
    EXPECT_EQ(get[0]["signatureOk"], true);
}

TEST_F(PayCenterDispatchTest, AWebviewLaunchNamesItsPageAndAQueryTheStateAsked) {
    Next("payments/paypal", {{"outcome", "webview"}});
    Replies launched;
    Launch(launched, "order-2")->Post();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(launched.texts.size(), 1u);
    const auto launch = PayCenterResponse::ToObject<LaunchPaypalResponse>(launched.texts[0]);
    ASSERT_TRUE(launch.data);
    EXPECT_EQ(launch.data->step, "webview");
    // rfind with position 0 tests for a prefix; the rest of the address differs by order and is
    // left open.
    EXPECT_EQ(launch.data->url.rfind(services_.baseUrl() + "/sandbox/paycentre/", 0), 0u);
    EXPECT_EQ(launch.data->monitor.sub_string, std::vector<std::string>{"/sandbox/paycentre/end"});

    Next("client/orders/query", {{"outcome", "state"}, {"state", 2}});
    Replies queried;
    std::make_shared<QueryOrderRequest>(launch.data->order_no, queried.Callback())->Get();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(queried.texts.size(), 1u);
    const auto query = PayCenterResponse::ToObject<QueryOrderResponse>(queried.texts[0]);
    EXPECT_EQ(query.data->status, static_cast<int>(QueryOrderState::PayFailed));
}

TEST_F(PayCenterDispatchTest, APathInFlightTakesNoSecondRequest) {
    // The delay keeps the first launch in flight across the frame below. Without it the answer
    // might already be in, and the second launch would rightly be sent.
    Next("payments/paypal", {{"outcome", "delay"}, {"ms", 300}});
    Replies first, second;
    Launch(first, "order-3")->Post();
    world_->Frames(1);
    Launch(second, "order-4")->Post();  // a second tap on PayPal
    ASSERT_TRUE(Idle());
    EXPECT_EQ(first.texts.size(), 1u);
    EXPECT_TRUE(second.texts.empty());
    EXPECT_EQ(Seen("payments/paypal").size(), 1u);
    // Once answered, the path is free again.
    Launch(second, "order-4")->Post();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(second.texts.size(), 1u);
}

// A status that is not a success is answered once with a failed reply of the centre's form
// and never retried; an unreadable reply is a failure, never a success.
TEST_F(PayCenterDispatchTest, FailedStatusesAndUnreadableRepliesReachTheCallerAsFailures) {
    struct Case {
        const char* what;
        std::string api;
        nlohmann::json outcome;  // null: none
        // Empty means the reply could not be read, and Status() must be -1. Otherwise the reply is
        // the made-up one, with status 0 and a message that starts with this text.
        std::string errorStart;
    };
    const Case cases[] = {
        {"unknown path", "payments/nowhere", nullptr,
         "Request Successfully, but server error. Status Code: 404-Not Found, Text: "},
        {"server error",
         "payments/paypal",
         {{"outcome", "status"}, {"status", 500}},
         "Request Successfully, but server error. Status Code: 500-Internal Server Error, Text: "
         "sandbox: HTTP status 500"},
        {"garbage", "payments/paypal", {{"outcome", "garbage"}}, ""},
    };
    for (const Case& c : cases) {
        // Two cases use payments/paypal and each expects exactly one request there, so the
        // services' record has to start afresh for each case.
        services_.ResetControl();
        if (!c.outcome.is_null()) Next(c.api, c.outcome);
        Replies replies;
        auto r = Launch(replies, std::string("order-") + c.what);
        // Replaces the path but keeps the launch's parameters, so the unknown path gets the same
        // form as the others.
        r->api = c.api;
        r->Post();
        ASSERT_TRUE(Idle()) << c.what;
        ASSERT_EQ(replies.texts.size(), 1u) << c.what;
        EXPECT_EQ(Seen(c.api).size(), 1u) << c.what << ": handled, so never retried";
        const auto reply = PayCenterResponse::ToObject<LaunchPaypalResponse>(replies.texts[0]);
        EXPECT_TRUE(reply.IsFailed()) << c.what;
        EXPECT_EQ(reply.ErrorStringToUser(), "Charge Failed") << c.what;
        if (c.errorStart.empty()) {
            EXPECT_EQ(reply.Status(), -1) << c.what;
        } else {
            // Status 0 does not mean success here: the same reply has IsFailed() true.
            EXPECT_EQ(reply.Status(), 0) << c.what;
            ASSERT_TRUE(reply.error) << c.what;
            EXPECT_EQ(reply.error->error_code, 0) << c.what;
            EXPECT_EQ(reply.error->error_msg.rfind(c.errorStart, 0), 0u)
                << c.what << ": " << reply.error->error_msg;
        }
        EXPECT_FALSE(AnyIndicatorShown()) << c.what;
    }
    // The world, and its log with it, lasts through the whole loop, so the first case's warning
    // can still be found here.
    EXPECT_TRUE(
        world_->log().Contains("【PayCenterHttpCall fail payments/nowhere】:Request "
                               "Successfully, but server error. Status Code: 404",
                               LogLevel::Warning));
}

// Attempts that get no answer at all are retried silently, each freshly stamped and signed;
// when none is left the caller hears nothing and only the indicator goes.
TEST_F(PayCenterDispatchTest, LostAnswersAreRetriedWhileAttemptsRemain) {
    // The first two attempts are dropped and the third gets the normal answer, which is why three
    // requests are seen but the caller is answered once.
    Next("payments/paypal", {{"outcome", "drop"}}, 2);
    Replies launched;
    auto launch = Launch(launched, "order-5");
    launch->Post();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(launched.texts.size(), 1u);
    EXPECT_FALSE(PayCenterResponse::ToObject<LaunchPaypalResponse>(launched.texts[0]).IsFailed());
    const auto seen = Seen("payments/paypal");
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& attempt : seen) EXPECT_EQ(attempt["signatureOk"], true);
    // repeat counts down the attempts left: 5 at the start, less 3 used, leaves 2.
    EXPECT_EQ(launch->repeat, 2) << "five attempts, three used";

    // Three drops match the three attempts allowed below; with two, the last attempt would be
    // answered and the callback would run.
    Next("client/orders/query", {{"outcome", "drop"}}, 3);
    Replies never;
    // No order needs to exist under this number, since each attempt is dropped.
    auto query = std::make_shared<QueryOrderRequest>("PC1001", never.Callback());
    query->repeat = 3;
    query->repeatSpace = 0;
    query->setWaitName("DepositInfoUI");
    query->Get();
    world_->Frames(1);
    EXPECT_TRUE(AnyIndicatorShown());
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(never.texts.empty());
    EXPECT_EQ(Seen("client/orders/query").size(), 3u);
    EXPECT_FALSE(AnyIndicatorShown());
    // The path must be given up even though no attempt was answered. One still held would swallow
    // the next request to it, as a path in flight does.
    EXPECT_TRUE(PayCenterManager::uniqueAPIs.empty());
    EXPECT_TRUE(world_->log().Contains(
        "【PayCenterHttpCall fail client/orders/query】:result=Error", LogLevel::Warning));
}

TEST_F(PayCenterDispatchTest, PlainHttpToAnotherHostIsNeverSent) {
    // Replaces the world from SetUp with one whose centre is a plain http address outside
    // loopback.
    StartWorld("http://payments.example.org");
    Replies replies;
    auto launch = Launch(replies, "order-6");
    // A single attempt, so the refusal is not repeated.
    launch->repeat = 1;
    launch->Post();
    ASSERT_TRUE(Idle());
    // The caller hears nothing, just as when all attempts are lost; the warning in the log is what
    // tells this case apart.
    EXPECT_TRUE(replies.texts.empty());
    EXPECT_FALSE(AnyIndicatorShown());
    EXPECT_TRUE(world_->log().Contains("allowCleartext", LogLevel::Warning));
}

}  // namespace
}  // namespace tf
