// The game-server dispatcher through the real HTTP client over loopback, against the local
// game server: one request per path, retries, result codes, waiting indicators.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/script_driver.h"
#include "app/state_dump.h"
#include "data/game_manager.h"
#include "scenes/game_scenes.h"
#include "server/charge_messages.h"
#include "server/charge_requests.h"
#include "server/function_define.h"
#include "server/server_api_manager.h"
#include "server/waitting_ui.h"
#include "support/services_process.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::ServicesProcess;
using testing::TestWorld;
using testing::WorldOptions;

// The same key goes into the server's settings file and the client's settings, so signatures agree
// on both sides. The first test also searches the log for it.
constexpr const char* kKey = "dispatch-test-sign-key";

// A request of any path whose replies the test counts.
struct Probe {
    // Replies are kept in order of arrival, one entry per callback, so the size tells how often
    // the dispatcher called back.
    std::vector<ResponsePtr> replies;
    // The callback holds the address of this Probe, so the Probe must stay alive and in place
    // until its request has ended. The tests run Idle() before a Probe leaves its scope for that
    // reason.
    std::shared_ptr<HttpRequest> Make(const std::string& api) {
        auto r = std::make_shared<HttpRequest>(
            [this](const ResponsePtr& reply) { replies.push_back(reply); });
        r->api = api;
        return r;
    }
};

// Each test gets its own server process and its own world, joined by the server's base address.
// Requests are posted on the test's thread, frames drive the dispatcher, and Seen() tells what
// really arrived at the server.
class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::MakeTempFolder("dispatch");
        const std::string settings = (folder_ / "settings.json").string();
        std::ofstream(settings)
            << R"({"authKey":")" << kKey
            << R"(","messageEncryptKey":"0123456789abcdef","isOpenMessageEncrypt":true})";
        ServicesProcess::Options options;
        options.settingsFile = settings;
        // The server ends by itself after two minutes, so a test run that is killed before
        // TearDown leaves no process behind for long.
        options.exitAfterSeconds = 120;
        ASSERT_TRUE(services_.Start(options)) << services_.error();
        StartWorld(services_.baseUrl());
    }
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    // Builds a world whose dispatcher talks to BASE. The previous world is destroyed first because
    // the dispatcher and the indicators are reached through statics that two worlds would share.
    void StartWorld(const std::string& base, HttpClientOptions http = {}) {
        world_.reset();
        WorldOptions o;
        // The game is not started here, so that the address and the key can be put into the
        // settings before the loading scene brings up the dispatcher.
        o.startGame = false;
        o.makeHttp = [http] { return MakeCurlHttpClient(http); };
        world_ = std::make_unique<TestWorld>(o);
        world_->engine().settings().Set("payCenterUrl", base);
        world_->engine().settings().Set("authKey", kKey);
        world_->engine().LoadScene(kLoadingScene);
        world_->Frames(2);
        ASSERT_TRUE(ServerApiManager::Instance);
    }
    // Sets how the next COUNT requests to PATH are answered.
    void Next(const std::string& path, nlohmann::json outcome, int count = 1) {
        ASSERT_TRUE(services_.SetNext(path, outcome, count)) << outcome.dump();
    }
    // The requests the server saw for PATH.
    std::vector<nlohmann::json> Seen(const std::string& path) { return services_.RequestsTo(path); }
    // Steps frames until no request is in flight or waiting (at most LIMIT seconds of wall
    // time: the server and the time-outs run on the machine's clock).
    bool Idle(double limit = 20) {
        // The steady clock sets the limit because game time says nothing about the server. The
        // empty check comes before the frame, so an idle dispatcher returns true at once, and
        // false means the limit passed with a path still taken.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (std::chrono::steady_clock::now() < end) {
            if (ServerApiManager::uniqueAPIs.empty()) return true;
            world_->Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Also false while no indicator object exists yet, so it can be asked before the first
    // request.
    bool AnyIndicatorShown() { return WaittingUI::Instance && WaittingUI::Instance->HasOpenedUI(); }

    std::filesystem::path folder_;
    ServicesProcess services_;
    std::unique_ptr<TestWorld> world_;
};

TEST_F(DispatchTest, ASignedChargeIsAnsweredIntoItsRecord) {
    ResponsePtr reply;
    auto create = std::make_shared<ChargeCreateRequest>("", "paypal", 3,
                                                        [&](const ResponsePtr& r) { reply = r; });
    create->waitName = "DepositInfoUI";
    create->waitDesc = "Connecting…";
    create->Post();
    world_->Frames(1);
    EXPECT_TRUE(AnyIndicatorShown());
    EXPECT_EQ(WaittingUI::Instance->VisibleNames(), std::vector<std::string>{"DepositInfoUI"});
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->code, 0) << reply->error;
    const auto* charge = ResponseAs<ChargeCreateResponse>(*reply);
    ASSERT_TRUE(charge && charge->data);
    EXPECT_FALSE(charge->data->order_id.empty());
    EXPECT_EQ(charge->data->charge_id, 3);
    EXPECT_FALSE(AnyIndicatorShown());
    const auto seen = Seen("charge/create/");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["signatureOk"], true);
    EXPECT_EQ(seen[0]["body"], "form");

    // A GET and an encrypted envelope pass the same check.
    auto query = std::make_shared<QueryOrderPayCRequest>(charge->data->order_id, nullptr);
    query->Get();
    auto sealed = std::make_shared<KYCStatusRequest>("1", nullptr);
    sealed->UseEncrypt();
    // Both values are in place before the sealed request is posted. The key equals the one in
    // settings.json, so the server can open the envelope; its 16 bytes make this AES-128.
    FunctionDefine::Instance->isOpenMessageEncrypt = true;
    FunctionDefine::Instance->messageEncryptKey = "0123456789abcdef";
    sealed->Post();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Seen("payment/query").at(0)["signatureOk"], true);
    EXPECT_EQ(Seen("payment/query").at(0)["body"], "query");
    EXPECT_EQ(Seen("kyc/status").at(0)["body"], "envelope");
    EXPECT_EQ(Seen("kyc/status").at(0)["signatureOk"], true);
    EXPECT_FALSE(world_->log().Contains(kKey));
}

TEST_F(DispatchTest, OneRequestPerPathInFlight) {
    Probe probe;
    probe.Make("charge/mall")->Post();
    // The second post finds the path taken and is dropped, not queued: one reply and one request
    // at the server remain after Idle().
    probe.Make("charge/mall")->Post();
    EXPECT_EQ(ServerApiManager::uniqueAPIs.count("charge/mall"), 1u);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(probe.replies.size(), 1u);
    EXPECT_EQ(Seen("charge/mall").size(), 1u);
    // Free again once answered.
    probe.Make("charge/mall")->Post();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(probe.replies.size(), 2u);
}

TEST_F(DispatchTest, TimedOutAttemptsAreRetriedAndReportedAsTheCallerAsked) {
    // Each answer comes after 2.5 seconds while an attempt gives up after 1, so every attempt
    // times out. The count of 3 covers all three attempts; with fewer, the last one would be
    // answered normally.
    Next("charge/mall", {{"outcome", "delay"}, {"ms", 2500}}, 3);
    Next("kyc/status", {{"outcome", "delay"}, {"ms", 2500}}, 3);
    Probe once, every;
    auto quiet = once.Make("charge/mall");
    auto loud = every.Make("kyc/status");
    for (auto& r : {quiet, loud}) {
        // repeat is the total number of attempts, not of extra ones: 3 gives three requests at the
        // server. With no pause between them they take about 3 seconds, well inside the 15
        // allowed.
        r->repeat = 3;
        r->repeatSpace = 0;
        r->timeout = 1;
        r->waitName = r->api;
    }
    // This flag is the one difference in how the two requests report: the quiet one calls back
    // once after the last failure, the other once for each of its three attempts.
    quiet->CallOnceWhenError = true;
    quiet->Post();
    loud->Post();
    ASSERT_TRUE(Idle(15));
    EXPECT_EQ(Seen("charge/mall").size(), 3u);
    EXPECT_EQ(Seen("kyc/status").size(), 3u);
    ASSERT_EQ(once.replies.size(), 1u);
    EXPECT_EQ(once.replies[0]->code, HttpRespCode::TimedOut);
    EXPECT_NE(once.replies[0]->error.find("result=TimedOut"), std::string::npos);
    ASSERT_EQ(every.replies.size(), 3u);
    for (auto& r : every.replies) EXPECT_EQ(r->code, HttpRespCode::TimedOut);
    EXPECT_FALSE(AnyIndicatorShown());
}

TEST_F(DispatchTest, ResultCodesDecideWhatReachesTheCaller) {
    // The parser needs a record type for this path; the plain Response is enough because the test
    // reads nothing beyond the code.
    ResponseParser::Register<Response>("game/start");
    GameManager::LoadTexts();  // the toasts speak the player's language
    struct Case {
        const char* path;
        nlohmann::json outcome;
        int callbacks;
        int code;
    };
    // A row with 0 callbacks is ended by the dispatcher itself, and its code column is not looked
    // at. The outcome can depend on the path as well as the code: 1128 reaches the caller of
    // game/start but not that of charge/mall.
    const Case cases[] = {
        {"charge/channel", {{"outcome", "code"}, {"code", 1204}}, 0, 0},
        {"game/start", {{"outcome", "code"}, {"code", 1128}}, 1, 1128},
        {"charge/mall", {{"outcome", "code"}, {"code", 1128}}, 0, 0},
        {"kyc/info", {{"outcome", "code"}, {"code", 1129}}, 0, 0},
        {"kyc/token", {{"outcome", "code"}, {"code", 1099}}, 1, 1099},
        {"kyc/submit", {{"outcome", "code"}, {"code", 1000}}, 1, 1000},
        {"kyc/reward", {{"outcome", "code"}, {"code", 1145}}, 1, 1145},
        {"charge/recommend/channel", {{"outcome", "garbage"}}, 1, HttpRespCode::SerializeFail},
        {"client/report", {{"outcome", "status"}, {"status", 500}}, 0, 0},
    };
    // Sized in full before the first Make(), because each callback keeps the address of its Probe
    // and a growing vector would move them.
    std::vector<Probe> probes(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        Next(cases[i].path, cases[i].outcome);
        auto r = probes[i].Make(cases[i].path);
        r->waitName = cases[i].path;
        r->Post();
    }
    // No frame has run since the posts, so clearing here leaves the log with just the lines
    // written while the answers are handled.
    world_->log().Clear();
    ASSERT_TRUE(Idle());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_EQ(probes[i].replies.size(), static_cast<size_t>(cases[i].callbacks));
        if (cases[i].callbacks) {
            EXPECT_EQ(probes[i].replies[0]->code, cases[i].code);
        }
    }
    EXPECT_FALSE(AnyIndicatorShown());
    // Those that end without a callback still tell the player who waited on them (the log
    // keeps the toast's line; the toast itself may have faded while the others were answered).
    EXPECT_TRUE(world_->log().Contains("ShowNotification = The purchase did not go through"));
    EXPECT_TRUE(world_->log().Contains("签名错误：code=1099 api=kyc/token", LogLevel::Error));
    EXPECT_TRUE(world_->log().Contains("HttpRequest Success! but srever api=kyc/reward code=1145"));
    // The path that is never handled leaves no trace in the log.
    EXPECT_FALSE(world_->log().Contains("client/report"));
}

TEST_F(DispatchTest, ASilentEndThatNoPlayerWaitsOnShowsNothing) {
    GameManager::LoadTexts();
    Next("charge/channel", {{"outcome", "code"}, {"code", 1204}});
    Probe probe;
    // The outcome is the one of the first row in the test above, but no waitName is set, and that
    // alone decides that no toast appears.
    probe.Make("charge/channel")->Post();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(probe.replies.empty());
    EXPECT_FALSE(world_->log().Contains("ShowNotification"));
}

TEST_F(DispatchTest, AServerErrorStatusCarriesItsText) {
    Next("charge/mall", {{"outcome", "status"}, {"status", 500}});
    Probe probe;
    probe.Make("charge/mall")->Post();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(probe.replies.size(), 1u);
    EXPECT_EQ(probe.replies[0]->code, HttpRespCode::HttpClientError);
    // rfind with position 0 tests for a prefix. What follows "Text: " is the server's own body and
    // is left open.
    EXPECT_EQ(probe.replies[0]->error.rfind("[charge/mall]: error=Request Successfully, but server "
                                            "error. Status Code: 500-Internal Server Error, Text: ",
                                            0),
              0u)
        << probe.replies[0]->error;
}

TEST_F(DispatchTest, CompressedRepliesAreOpenedAndBrokenOnesReported) {
    Next("charge/mall", {{"outcome", "gzip"}});
    Next("charge/channel", {{"outcome", "garbage"}});
    Probe mall, channel;
    auto m = mall.Make("charge/mall");
    m->UseGZipCompress();
    m->Post();
    auto c = channel.Make("charge/channel");
    // This sets the flag on the record directly, so the garbage goes to the unpacking step and is
    // reported as UnZipFail. The same outcome without the flag gives SerializeFail in the table
    // test above.
    c->zip = true;
    c->Post();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(mall.replies.size(), 1u);
    EXPECT_EQ(mall.replies[0]->code, 0) << mall.replies[0]->error;
    EXPECT_TRUE(ResponseAs<ChargeMallResponse>(*mall.replies[0])->data);
    ASSERT_EQ(channel.replies.size(), 1u);
    EXPECT_EQ(channel.replies[0]->code, HttpRespCode::UnZipFail);
    EXPECT_EQ(channel.replies[0]->error, "[charge/channel]: error=解压 http text 失败");
}

TEST_F(DispatchTest, PlainHttpGoesOnlyToLoopback) {
    // The name is pinned to the test server, so nothing would leave the machine even if the
    // client sent it; it must refuse before sending.
    HttpClientOptions http;
    http.pinnedHosts = {"tenfold.example:" + std::to_string(services_.port()) + ":127.0.0.1"};
    // Replaces the world made in SetUp, while the server keeps running and can still be asked what
    // it saw.
    StartWorld("http://tenfold.example:" + std::to_string(services_.port()), http);
    Probe probe;
    probe.Make("charge/mall")->Post();
    ASSERT_TRUE(Idle());
    ASSERT_EQ(probe.replies.size(), 1u);
    // A negative code marks a failure made on the client's side, not one sent by the server.
    EXPECT_LT(probe.replies[0]->code, 0);
    EXPECT_NE(probe.replies[0]->error.find("plain http to tenfold.example is refused"),
              std::string::npos)
        << probe.replies[0]->error;
    EXPECT_TRUE(Seen("charge/mall").empty());
}

// A quick player closes a panel, or the dispatcher goes away, while a request is out: nobody
// is called on after it is gone, the path is free again and no indicator stays up.
TEST_F(DispatchTest, ARequestWhoseOwnerOrDispatcherIsGoneLeavesNothingBehind) {
    Engine& engine = world_->engine();
    {
        SCOPED_TRACE("the panel that asked is closed before the answer");
        Next("charge/mall", {{"outcome", "delay"}, {"ms", 300}});
        Probe probe;
        GameObject* panel = engine.CreateObject("shopPanel");
        auto r = probe.Make("charge/mall");
        // Ties the callback to the panel. The panel is destroyed within the 300 ms the answer is
        // held back, so the reply arrives with its owner gone and must be dropped.
        r->SetOwner(*panel);
        r->waitName = "DepositInfoUI";
        r->Post();
        world_->Frames(1);
        engine.Destroy(panel);
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(probe.replies.empty());
        EXPECT_FALSE(AnyIndicatorShown());
    }
    {
        SCOPED_TRACE("a record not held by a shared_ptr is refused, not thrown over");
        HttpRequest onTheStack([](const ResponsePtr&) {});
        onTheStack.api = "charge/mall";
        onTheStack.Post();
        // The refused record must not take the path either, or later requests to it would be
        // blocked for good.
        EXPECT_TRUE(ServerApiManager::uniqueAPIs.empty());
    }
    // The order matters: the first pass switches the dispatcher off and on again, the second
    // destroys it, after which no request could be sent.
    for (const bool inFlight : {false, true}) {
        SCOPED_TRACE(inFlight ? "the dispatcher goes while the request is on the wire"
                              : "the dispatcher is switched off while the request waits to go");
        Next("kyc/status", {{"outcome", "delay"}, {"ms", 300}});
        Probe probe;
        auto r = probe.Make("kyc/status");
        r->waitName = "kyc";
        // A delay of 5 seconds keeps the request waiting in the dispatcher, so no indicator is up
        // yet after one frame. With 0 it is sent at once and the indicator shows.
        r->delayReq = inFlight ? 0 : 5;
        r->Post();
        world_->Frames(1);
        EXPECT_TRUE(AnyIndicatorShown() == inFlight);
        GameObject* dispatcher = ServerApiManager::Instance->gameObject();
        if (inFlight)
            engine.Destroy(dispatcher);
        else
            dispatcher->SetActive(false);
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(probe.replies.empty());
        EXPECT_FALSE(AnyIndicatorShown());
        if (!inFlight) dispatcher->SetActive(true);
    }
}

TEST_F(DispatchTest, TheDriverWaitsForTheNetworkAndTheDumpShowsIt) {
    Next("charge/mall", {{"outcome", "delay"}, {"ms", 400}});
    Probe probe;
    auto r = probe.Make("charge/mall");
    r->waitName = "DepositInfoUI";
    r->Post();
    world_->Frames(1);
    const auto busy = MakeStateDump(world_->engine())["net"];
    EXPECT_EQ(busy["inFlight"], nlohmann::json::array({"charge/mall"}));
    EXPECT_EQ(busy["waiting"], nlohmann::json::array({"DepositInfoUI"}));
    ScriptDriver driver(world_->engine(), &world_->clock());
    std::string error;
    // The command must return only after the answer has been handled, which the single reply and
    // the emptied lists then show.
    ASSERT_TRUE(driver.Execute("net_idle", error)) << error;
    EXPECT_EQ(probe.replies.size(), 1u);
    const auto idle = MakeStateDump(world_->engine())["net"];
    EXPECT_TRUE(idle["inFlight"].empty());
    EXPECT_TRUE(idle["waiting"].empty());
}

}  // namespace
}  // namespace tf
