// The coin shop and the deposit panel end to end through the real panels, over loopback against
// the local services: a pack bought on the map, in a game and at home, both PayPal routes, the
// order query's answers, a second tap, the pending-order rescue across a restart, and services
// that cannot be reached.
#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/script_driver.h"
#include "app/state_dump.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "meta/coin_flight.h"
#include "meta/select_level_controler.h"
#include "payments/coin_packs.h"
#include "payments/credit_card_ui.h"
#include "payments/deposit_info_ui.h"
#include "payments/more_coin_popup.h"
#include "payments/order_book.h"
#include "payments/order_desk.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "platform/key_value_store.h"
#include "platform/settings.h"
#include "server/function_define.h"
#include "server/server_api_manager.h"
#include "server/waitting_ui.h"
#include "support/screen_rects.h"
#include "support/services_process.h"
#include "support/test_world.h"
#include "support/watched_store.h"

namespace tf {
namespace {

using testing::ServicesProcess;
using testing::TestWorld;
using testing::WorldOptions;

// Drives coin purchases in a test world against a services process, then checks the coins, the
// recorded requests and the orders left pending. Each test gets its own services and data folder,
// and Start builds the world over them, so a second Start is a restart with the same save. A test
// queues an answer with Next, taps through the panels, lets Idle run the traffic out and only then
// reads results. Start resets the process-wide singletons and the event counters, but not the
// folder. One table test of price text needs none of this.
TEST(DepositPriceText, CentsRoundUpAndTrailingZerosGo) {
    // 5.001 is 500.1 cents, which rounds up to 501 and reads 5.01; 4.99999 rounds up to 500 cents
    // and drops both zeros with the point. With a comma the zeros stay, so 5.5 reads 5,50.
    const struct {
        double amount;
        const char* separator;
        const char* text;
    } cases[] = {
        {5, ".", "5"},        {5.5, ".", "5.5"},   {4.99, ".", "4.99"}, {5.05, ".", "5.05"},
        {5.001, ".", "5.01"}, {4.99999, ".", "5"}, {500, ".", "500"},   {0, ".", "0"},
        {5.5, ",", "5,50"},   {4.99, ",", "4,99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DepositInfoUI::PriceText(c.amount, c.separator), c.text)
            << c.amount << " " << c.separator;
}

class ShopFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::MakeTempFolder("shop");
        ASSERT_TRUE(services_.Start({})) << services_.error();
        Start(services_.baseUrl());
    }
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(folder_);
    }
    // A run of the game on the home scene, with the shipped sandbox settings aimed at BASE, over
    // the test's data folder: a second call is a restart.
    void Start(const std::string& base, bool payCenter = true) {
        world_.reset();
        WorldOptions o;
        o.startGame = false;
        o.makeHttp = [] { return MakeCurlHttpClient(); };
        if (watchCommits_)
            o.wrapStore = [this](std::unique_ptr<KeyValueStore> real) {
                auto watched = std::make_unique<testing::WatchedStore>(std::move(real));
                watched->onCommit = [this](const KeyValueStore& store) { HoldCommit(store); };
                return watched;
            };
        world_ = std::make_unique<TestWorld>(folder_, o);
        std::string problem;
        ASSERT_TRUE(world_->engine().settings().Load(
            std::string(TENFOLD_SOURCE_DIR) + "/config/settings.json", problem))
            << problem;
        world_->engine().settings().Set("payCenterUrl", base);
        world_->engine().settings().Set("isPayCenter", payCenter ? "true" : "false");
        world_->engine().LoadScene("scn_loading");
        ASSERT_TRUE(world_->StepUntilScene("scn_home"));
        successes_ = failures_ = 0;
        FunctionDefine::Instance->chargeSuccessCallBackParams1.Subscribe(
            [this](const ChargeMallResponse::Commodity&) { ++successes_; });
        FunctionDefine::Instance->chargeFailCallBackParams1.Subscribe(
            [this](const ChargeMallResponse::Commodity&) { ++failures_; });
    }
    void Next(const std::string& path, nlohmann::json outcome, int count = 1) {
        ASSERT_TRUE(services_.SetNext(path, outcome, count)) << outcome.dump();
    }
    std::vector<nlohmann::json> Seen(const std::string& path) { return services_.RequestsTo(path); }
    bool Idle() {
        ScriptDriver driver(world_->engine(), &world_->clock());
        std::string error;
        return driver.Execute("net_idle", error);
    }
    nlohmann::ordered_json Shop() { return MakeStateDump(world_->engine())["shop"]; }
    int SavedCoins() const { return GameManager::dataSave.coin; }
    // The coins as the store holds them: what a restart would read.
    int StoredCoins() {
        auto text = world_->engine().store().GetString("fuckyou");
        return text ? nlohmann::json::parse(*text).value("coin", -1) : -1;
    }
    // The open card panel filled with a card the sandbox charges, then confirmed.
    void PayByCard() {
        for (const char* line :
             {"type InputField_Number 4000056655665556", "type InputField_Date 1230",
              "type InputField_CVC 9173", "type InputField_First Jane", "type InputField_Last Doe",
              "type InputField_Email jane@mail.com"})
            ASSERT_TRUE(world_->RunScriptLine(line)) << line;
        world_->Frames(1);
        world_->Tap("OnConfirm");
    }
    void GoToMap() {
        world_->Tap("bPlay");
        ASSERT_TRUE(world_->StepUntilScene("scn_selectLevel"));
    }

    // A flush as a kill right after it would leave the store: the saved coins less the coins
    // of the orders the book marks paid stay what they were at the first flush, so no flush
    // ever holds a paid mark without its coins, or coins without their mark.
    void HoldCommit(const KeyValueStore& store) {
        const auto record = store.GetString(GameManager::kSaveKey);
        if (!record) return;
        int paid = 0;
        if (const auto book = store.GetString(OrderBook::kStoreKey))
            for (const auto& order : nlohmann::json::parse(*book))
                if (order.value("state", "") == "paid")
                    if (const ProductData* pack = FindCoinPack(order.value("pack", 0)))
                        paid += pack->coinCount;
        const int unpaid = nlohmann::json::parse(*record).value("coin", 0) - paid;
        if (!commitBase_) commitBase_ = unpaid;
        if (unpaid != *commitBase_)
            torn_.push_back(std::to_string(unpaid - *commitBase_) + " coins off the paid orders");
    }

    ServicesProcess services_;
    std::unique_ptr<TestWorld> world_;
    std::filesystem::path folder_;
    int successes_ = 0, failures_ = 0;
    bool watchCommits_ = false;
    std::optional<int> commitBase_;
    std::vector<std::string> torn_;  // flushes that split a credit from its order's mark
};

TEST_F(ShopFlowTest, Pack4OnTheMapCreditsTheSaveAndTheLabelOnce) {
    GoToMap();
    const int before = SavedCoins();
    world_->Tap("bMoreCoin");
    EXPECT_TRUE(Shop()["shown"]);
    EXPECT_EQ(world_->engine().time().timeScale, 0);  // the game clock stops while it shows
    world_->Tap("Pack_4");
    auto shop = Shop();
    EXPECT_TRUE(shop["deposit"]["shown"]);
    EXPECT_EQ(shop["deposit"]["amount"], "$50");
    EXPECT_EQ(shop["deposit"]["commodity"]["id"], 4);
    EXPECT_EQ(shop["deposit"]["commodity"]["extra_items"]["2"], 5000.0);

    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(SavedCoins(), before + 5000);
    EXPECT_EQ(StoredCoins(), before + 5000);
    // The label counts the coins in as they fly to it (see below), then shows them all.
    world_->Frames(150);
    EXPECT_EQ(SelectLevelControler::instance->tCoin->text, GameManager::FormatCount(before + 5000));
    EXPECT_EQ(successes_, 1);
    shop = Shop();
    EXPECT_FALSE(shop["deposit"]["shown"]);
    EXPECT_TRUE(shop["shown"]);  // the shop stays open under the panel
    EXPECT_EQ(shop["pending"].size(), 0u);
    EXPECT_FALSE(WaittingUI::Instance->HasOpenedUI());

    // A second paid answer on the same order credits nothing more.
    const auto queries = Seen("v1/client/orders/query");
    ASSERT_EQ(queries.size(), 1u);
    DepositInfoUI::Instance->ConfirmCommitPaypalCharge_PayC(
        queries[0]["params"]["order_no"].get<std::string>());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(SavedCoins(), before + 5000);
    EXPECT_EQ(SelectLevelControler::instance->tCoin->text, GameManager::FormatCount(before + 5000));

    world_->Tap("moreCoinPopup/bClose");
    EXPECT_FALSE(Shop()["shown"]);
    EXPECT_EQ(world_->engine().time().timeScale, 1);
}

// The panel says what the money buys: the coins of the pack bought, next to that pack's picture
// (its own pile of coins), and its contact link sits within the panel, opened again for another
// pack or not.
TEST_F(ShopFlowTest, TheDepositPanelShowsThePacksCoinsAndPictureWithTheContactLinkInside) {
    GoToMap();
    world_->Tap("bMoreCoin");
    DepositInfoUI* panel = DepositInfoUI::Instance.get();
    ASSERT_TRUE(panel->text_coins);
    const struct {
        int pack;
        const char* coins;
        int pile;
    } cases[] = {{4, "5,000", 2}, {1, "500", 1}, {7, "50,000", 3}, {9, "500", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        MoreCoinPopup::instance->BuyProdcutId(c.pack);
        world_->Step(0.5);  // the panel's pop-in is over
        EXPECT_EQ(panel->text_coins->text, c.coins);
        for (size_t k = 0; k < panel->coinPiles.size(); ++k)
            EXPECT_EQ(panel->coinPiles[k]->activeInHierarchy(), static_cast<int>(k) + 1 == c.pile)
                << k;
        auto rect = [this](const char* name) {
            return world_->Find(name)->GetComponent<RectTransform>()->screenRect;
        };
        EXPECT_TRUE(testing::Inside(rect("DepositInfoUI/No_Main/Contact/Button"),
                                    rect("DepositInfoUI/No_Main/Info")));
        EXPECT_TRUE(testing::Inside(rect("DepositInfoUI/No_Main/Info/Pack/Coins"),
                                    rect("DepositInfoUI/No_Main/Info")));
        panel->OnCloseBtn();
    }
}

TEST_F(ShopFlowTest, ABoughtPacksCoinsFlyIntoTheCountOnScreenWhichEndsOnTheWallet) {
    const struct {
        const char* name;
        bool leaveMidFlight;  // close the shop and go home while the coins are in the air
    } cases[] = {{"they land on the map's count", false}, {"the player leaves for home", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(services_.baseUrl());
        GoToMap();
        const int before = SavedCoins();
        world_->Tap("bMoreCoin");
        world_->Tap("Pack_4");
        world_->Tap("paypal");
        ASSERT_TRUE(Idle());
        ASSERT_EQ(SavedCoins(), before + 5000) << "the wallet is credited before any coin flies";
        world_->audio().TakePlayed();
        Text* label = SelectLevelControler::instance->tCoin;
        EXPECT_EQ(label->text, GameManager::FormatCount(before)) << "the coins are still to come";
        EXPECT_EQ(CoinFlight::CoinsInTheAir(), 5000);

        if (c.leaveMidFlight) {
            world_->Frames(50);  // some coins have landed, others are on their way
            EXPECT_GT(CoinFlight::CoinsInTheAir(), 0);
            world_->Tap("moreCoinPopup/bClose");
            world_->Tap("bHome");
            ASSERT_TRUE(world_->StepUntilScene("scn_home"));
            world_->Frames(120);
            label = world_->Find("coinPill/tCoin")->GetComponent<Text>();
        } else {
            // Each coin adds its share as it lands: the count only ever goes up, one step a coin.
            std::vector<std::string> shown{label->text};
            for (int f = 0; f < 150; ++f) {
                world_->Frames(1);
                if (label->text != shown.back()) shown.push_back(label->text);
            }
            EXPECT_EQ(shown.size(), static_cast<size_t>(CoinFlight::PiecesFor(5000) + 1));
            EXPECT_EQ(shown[1], GameManager::FormatCount(before + 625));
            const auto played = world_->audio().TakePlayed();
            EXPECT_EQ(std::count(played.begin(), played.end(), "AC_COIN"),
                      CoinFlight::PiecesFor(5000));
        }
        EXPECT_EQ(label->text, GameManager::FormatCount(before + 5000));
        EXPECT_EQ(CoinFlight::CoinsInTheAir(), 0);
        EXPECT_EQ(SavedCoins(), before + 5000) << "the flight only shows; it credits nothing";
    }
}

TEST_F(ShopFlowTest, ASuccessInAGameCountsOnTheBoardAndAtHomeOnlyInTheSave) {
    ASSERT_TRUE(world_->StartLevel(1));
    GameplayControl* game = world_->Game();
    ASSERT_TRUE(game);
    const int boardBefore = game->coinCount(), savedBefore = SavedCoins();
    world_->Tap("bMoreCoin");
    EXPECT_TRUE(MakeStateDump(world_->engine())["play"]["popups"]["coinShop"]);
    world_->Tap("Pack_1");
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    // The board keeps a count of its own beside the save, and both must rise by the same 500.
    EXPECT_EQ(game->coinCount(), boardBefore + 500);
    EXPECT_EQ(SavedCoins(), savedBefore + 500);

    // At home nothing shows coins but the save.
    Start(services_.baseUrl());
    const int homeBefore = SavedCoins();
    // The purchase starts directly on the popup, with no shop button tapped. The two frames let
    // the deposit panel come up before its paypal button is tapped.
    MoreCoinPopup::instance->BuyProdcutId(2);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(SavedCoins(), homeBefore + 1000);
    EXPECT_EQ(StoredCoins(), homeBefore + 1000);
}

// Index 9 falls back to the first pack, 5 dollars for 500 coins, while the log keeps the index
// that was asked for, so the fallback can be traced.
TEST_F(ShopFlowTest, AnIndexOutsideTheTableBuysPack1) {
    MoreCoinPopup::instance->BuyProdcutId(9);
    world_->Frames(2);
    const auto deposit = Shop()["deposit"];
    EXPECT_TRUE(deposit["shown"]);
    EXPECT_EQ(deposit["amount"], "$5");
    EXPECT_EQ(deposit["commodity"]["id"], 1);
    EXPECT_EQ(deposit["commodity"]["amount"], 5.0);
    EXPECT_EQ(deposit["commodity"]["extra_items"]["2"], 500.0);
    EXPECT_TRUE(world_->log().Contains("MoreCoinPopup BuyProdcutId index = 9"));
}

TEST_F(ShopFlowTest, TheOrderQueryDecidesSuccessOrFailure) {
    const struct {
        int state;
        int successes, failures, credited;
        bool panelShown;
        size_t pending;
    } cases[] = {
        {2, 0, 1, 0, true, 0},     // failed: final, failure event, nothing credited
        {3, 1, 0, 500, false, 0},  // paid: success event, panel hidden
        {1, 0, 1, 0, true, 1},     // still paying: failure told, order kept for the next start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Start(services_.baseUrl());
        const int before = SavedCoins();
        Next("v1/client/orders/query", {{"outcome", "state"}, {"state", c.state}});
        MoreCoinPopup::instance->BuyProdcutId(1);
        world_->Frames(2);
        world_->Tap("paypal");
        ASSERT_TRUE(Idle());
        EXPECT_EQ(successes_, c.successes);
        EXPECT_EQ(failures_, c.failures);
        EXPECT_EQ(SavedCoins(), before + c.credited);
        EXPECT_EQ(Shop()["deposit"]["shown"], c.panelShown);
        EXPECT_EQ(Shop()["pending"].size(), c.pending);
        world_->engine().store().DeleteKey(OrderBook::kStoreKey);
        world_->engine().store().Flush();
    }
}

TEST_F(ShopFlowTest, TheGameServerRouteCreatesTheChargeAndOpensThePage) {
    Start(services_.baseUrl(), false);
    MoreCoinPopup::instance->BuyProdcutId(3);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    const auto seen = Seen("charge/create/");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["params"]["name"], "paypal");
    EXPECT_EQ(seen[0]["params"]["charge_id"], "3");
    EXPECT_TRUE(seen[0]["params"].contains("timestamp"));
    EXPECT_EQ(seen[0]["signatureOk"], true);
    EXPECT_TRUE(Seen("v1/payments/paypal").empty());
    PaymentWebCanvas* page = PaymentWebCanvas::Instance.get();
    ASSERT_EQ(page->showCount, 1);
    EXPECT_EQ(page->commodity.id, 3);
    EXPECT_EQ(page->params.deposite_type, "paypal");
    EXPECT_EQ(page->params.order_no, "");
    EXPECT_FALSE(page->params.order_id.empty());
    EXPECT_FALSE(page->params.url.empty());
    const auto pending = Shop()["pending"];
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["order_no"], page->params.order_id);
    EXPECT_EQ(pending[0]["route"], "server");
}

TEST_F(ShopFlowTest, ASecondPaypalTapWhileInFlightSendsNothing) {
    // The 400 ms keep the first request open when the second tap lands. With a quick answer the
    // first purchase might be over by then, and the second tap would be a new one.
    Next("v1/payments/paypal", {{"outcome", "delay"}, {"ms", 400}});
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Seen("v1/payments/paypal").size(), 1u);
    EXPECT_EQ(successes_, 1);
}

TEST_F(ShopFlowTest, AnOrderPaidAfterTheGameEndedIsCreditedOnceAtTheNextStart) {
    struct Route {
        bool payCenter;
        const char* query;  // the route's own query of a pending order
    };
    for (const Route route :
         {Route{true, "v1/client/orders/query"}, Route{false, "payment/query"}}) {
        SCOPED_TRACE(route.payCenter ? "payment centre" : "game server");
        Start(services_.baseUrl(), route.payCenter);
        if (route.payCenter) Next("v1/payments/paypal", {{"outcome", "webview"}});
        MoreCoinPopup::instance->BuyProdcutId(5);
        world_->Frames(2);
        world_->Tap("paypal");
        world_->Tap("bConfirmYes");
        ASSERT_TRUE(Idle());
        ASSERT_EQ(PaymentWebCanvas::Instance->showCount, 1);
        const auto pending = Shop()["pending"];
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0]["pack"], 5);
        const std::string order = route.payCenter ? PaymentWebCanvas::Instance->params.order_no
                                                  : PaymentWebCanvas::Instance->params.order_id;
        EXPECT_EQ(pending[0]["order_no"], order);
        const int before = SavedCoins();
        const std::size_t asked = Seen(route.query).size();

        // The game ends with the page open; the payer finishes on the page, or the centre
        // already knows the order is paid.
        if (route.payCenter) {
            Next(route.query, {{"outcome", "state"}, {"state", 3}});
        } else {
            httplib::Client payer("127.0.0.1", services_.port());
            auto paid = payer.Post("/sandbox/pay/" + order + "/pay");
            ASSERT_TRUE(paid);
        }
        Start(services_.baseUrl(), route.payCenter);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(SavedCoins(), before + 10000);
        EXPECT_EQ(StoredCoins(), before + 10000);
        EXPECT_EQ(Shop()["pending"].size(), 0u);
        EXPECT_EQ(Seen(route.query).size(), asked + 1);

        // A further start asks nothing and credits nothing.
        Start(services_.baseUrl(), route.payCenter);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(SavedCoins(), before + 10000);
        EXPECT_EQ(Seen(route.query).size(), asked + 1);
    }
}

TEST_F(ShopFlowTest, UnreachableServicesFailCleanly) {
    // A loopback port nothing listens on.
    Start("http://127.0.0.1:9");
    const int before = SavedCoins();
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(WaittingUI::Instance->HasOpenedUI());
    EXPECT_EQ(SavedCoins(), before);
    EXPECT_EQ(successes_, 0);
    // The launch never got an answer: the order stays on the book, to be asked after by its
    // app order id at the next start.
    ASSERT_EQ(Shop()["pending"].size(), 1u);
    EXPECT_EQ(Shop()["pending"][0]["state"], "launched");
    EXPECT_TRUE(world_->log().Contains("payments/paypal"));
    const std::string secret = world_->engine().settings().Get("payCenterAppSecret");
    EXPECT_FALSE(world_->log().Contains(secret));
    EXPECT_EQ(MakeStateDump(world_->engine()).dump().find(secret), std::string::npos);
}

// What a payment centre answers, word for word: a launch that names ORDERNO, and an order query.
nlohmann::json Launch(const std::string& orderNo, const std::string& step = "complete") {
    return {
        {"outcome", "reply"},
        {"body",
         {{"info", ""},
          {"status", 1},
          {"data", {{"step", step}, {"order_no", orderNo}, {"app_order_id", ""}, {"url", ""}}}}}};
}
nlohmann::json Answer(const nlohmann::json& data) {
    return {{"outcome", "reply"}, {"body", {{"info", ""}, {"status", 1}, {"data", data}}}};
}
nlohmann::json Paid(const std::string& orderNo, const std::string& amount = "5",
                    const std::string& currency = "USD") {
    return Answer(
        {{"order_no", orderNo}, {"currency", currency}, {"amount", amount}, {"status", 3}});
}

// Answers that are not about the order asked after, or not final, credit nothing, whichever
// panel asked; an order really paid is credited once, at the latest at the next start.
TEST_F(ShopFlowTest, HostileOrMistakenAnswersCreditOnlyTheOrderReallyPaidAndOnlyOnce) {
    struct Case {
        const char* name;
        std::function<void()> act;        // the purchase, with its answers queued
        int coins;                        // credited by the flow
        std::vector<std::string> states;  // the open orders' states after the flow
        int coinsAfterRestart;
    };
    auto paypal = [this](int pack) {
        MoreCoinPopup::instance->BuyProdcutId(pack);
        world_->Frames(2);
        world_->Tap("paypal");
        if (DepositInfoUI::Instance->confirming()) world_->Tap("bConfirmYes");  // a large pack
        ASSERT_TRUE(Idle());
    };
    auto card = [this] {
        MoreCoinPopup::instance->BuyProdcutId(1);
        world_->Frames(2);
        world_->Tap("credit_card");
        world_->Frames(1);
        PayByCard();
        ASSERT_TRUE(Idle());
    };
    const std::string query = "v1/client/orders/query";
    const Case cases[] = {
        {"paid for another order",
         [&] {
             Next("v1/payments/paypal", Launch("PCX1"));
             Next(query, Paid("PCX999"));
             paypal(1);
         },
         0,
         {"known"},
         0},
        {"paid naming no order",
         [&] {
             Next("v1/payments/paypal", Launch("PCX2"));
             Next(query, Answer({{"currency", "USD"}, {"amount", "5"}, {"status", 3}}));
             paypal(1);
         },
         0,
         {"known"},
         0},
        {"paid 0.01 XXX for a 5 USD pack",
         [&] {
             Next("v1/payments/paypal", Launch("PCX3"));
             Next(query, Paid("PCX3", "0.01", "XXX"));
             paypal(1);
         },
         0,
         {"known"},
         0},
        {"paid 50 USD for a 5 USD pack",
         [&] {
             Next("v1/payments/paypal", Launch("PCX31"));
             Next(query, Paid("PCX31", "50"));
             paypal(1);
         },
         0,
         {"known"},
         0},
        {"paid 5 EUR for a 5 USD pack",
         [&] {
             Next("v1/payments/paypal", Launch("PCX32"));
             Next(query, Paid("PCX32", "5", "EUR"));
             paypal(1);
         },
         0,
         {"known"},
         0},
        {"one order number named by two launches",
         [&] {
             Next("v1/payments/paypal", Launch("PCX4"));
             Next(query, Paid("PCX4"));
             paypal(1);
             Next("v1/payments/paypal", Launch("PCX4"));
             Next(query, Paid("PCX4", "500"));
             paypal(7);
         },
         500,
         {"launched"},
         500},
        {"a success told twice",
         [&] {
             Next("v1/payments/paypal", Launch("PCX5"));
             Next(query, Paid("PCX5"), 2);
             paypal(1);
             DepositInfoUI::Instance->ConfirmCommitPaypalCharge_PayC("PCX5");
             ASSERT_TRUE(Idle());
         },
         500,
         {},
         500},
        {"a failed card launch naming the pack-7 order still being paid",
         [&] {
             Next("v1/payments/paypal", Launch("PCX6"));
             Next(query, Answer({{"order_no", "PCX6"}, {"status", 1}}));
             paypal(7);
             Next("v1/payments/credit_card",
                  {{"outcome", "reply"},
                   {"body",
                    {{"info", ""},
                     {"status", 0},
                     {"error", {{"error_code", 500}, {"error_msg", "busy"}}},
                     {"data", {{"order_no", "PCX6"}}}}}});
             card();
         },
         0,
         {"known", "launched"},
         0},
        {"a failed card launch naming an order the query finds paid",
         [&] {
             Next("v1/payments/credit_card",
                  {{"outcome", "reply"},
                   {"body", {{"info", ""}, {"status", 0}, {"data", {{"order_no", "PCX7"}}}}}});
             Next(query, Paid("PCX7"));
             card();
             EXPECT_FALSE(Shop()["card"]["shown"]);
         },
         500,
         {},
         500},
        {"still paying, then paid by the next start",
         [&] {
             Next("v1/payments/paypal", {{"outcome", "webview"}});
             paypal(1);
             Next(query, {{"outcome", "state"}, {"state", 1}});
             const std::string orderNo = PaymentWebCanvas::Instance->params.order_no;
             ASSERT_TRUE(world_->RunScriptLine("web_go " + services_.baseUrl() +
                                               "/sandbox/paycentre/end?order_no=" + orderNo));
             // Without a web view the tester commits the end address on the development panel.
             PaymentWebCanvas::Instance->OnCommit();
             ASSERT_TRUE(Idle());
             httplib::Client payer("127.0.0.1", services_.port());
             ASSERT_TRUE(payer.Post("/sandbox/paycentre/" + orderNo + "/pay"));
         },
         0,
         {"known"},
         500},
    };
    watchCommits_ = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world_.reset();
        std::filesystem::remove_all(folder_);
        services_.ResetControl();
        commitBase_.reset();
        torn_.clear();
        Start(services_.baseUrl());
        const int before = SavedCoins();
        c.act();
        EXPECT_EQ(SavedCoins(), before + c.coins);
        EXPECT_EQ(StoredCoins(), before + c.coins);
        std::vector<std::string> states;
        const auto shop = Shop();
        for (const auto& order : shop["pending"]) states.push_back(order["state"]);
        EXPECT_EQ(states, c.states);
        Start(services_.baseUrl());
        ASSERT_TRUE(Idle());
        EXPECT_EQ(SavedCoins(), before + c.coinsAfterRestart);
        EXPECT_EQ(StoredCoins(), before + c.coinsAfterRestart);
        EXPECT_EQ(torn_, std::vector<std::string>{}) << "a credit flushed apart from its order";
    }
}

// The game server's route: an answer "still paying" keeps the order, which the payer then pays.
TEST_F(ShopFlowTest, AStillPayingCommitOnTheServerRouteKeepsTheOrderForTheNextStart) {
    Start(services_.baseUrl(), false);
    const int before = SavedCoins();
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    const std::string orderId = PaymentWebCanvas::Instance->params.order_id;
    ASSERT_FALSE(orderId.empty());
    Next("charge/webview/commit",
         {{"outcome", "reply"},
          {"body",
           {{"code", 0}, {"message", "ok"}, {"data", {{"order_id", orderId}, {"status", 1}}}}}});
    ASSERT_TRUE(world_->RunScriptLine("web_go " + services_.baseUrl() +
                                      "/sandbox/end?order_id=" + orderId + "&status=paying"));
    PaymentWebCanvas::Instance->OnCommit();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(SavedCoins(), before);
    ASSERT_EQ(Shop()["pending"].size(), 1u);
    EXPECT_EQ(Shop()["pending"][0]["order_no"], orderId);

    httplib::Client payer("127.0.0.1", services_.port());
    ASSERT_TRUE(payer.Post("/sandbox/pay/" + orderId + "/pay"));
    Start(services_.baseUrl(), false);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(SavedCoins(), before + 500);
    EXPECT_EQ(Shop()["pending"].size(), 0u);
    Start(services_.baseUrl(), false);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(SavedCoins(), before + 500);
}

// A card page is the payment centre's order whatever route PayPal takes.
TEST_F(ShopFlowTest, ACardPageIsConfirmedAtThePaymentCentreWithPayPalOnTheServerRoute) {
    Start(services_.baseUrl(), false);
    const int before = SavedCoins();
    Next("v1/payments/credit_card", {{"outcome", "webview"}});
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("credit_card");
    world_->Frames(1);
    PayByCard();
    ASSERT_TRUE(Idle());
    const std::string orderNo = PaymentWebCanvas::Instance->params.order_no;
    ASSERT_FALSE(orderNo.empty());
    httplib::Client payer("127.0.0.1", services_.port());
    ASSERT_TRUE(payer.Post("/sandbox/paycentre/" + orderNo + "/pay"));
    ASSERT_TRUE(world_->RunScriptLine("web_go " + services_.baseUrl() +
                                      "/sandbox/paycentre/end?order_no=" + orderNo));
    PaymentWebCanvas::Instance->OnCommit();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(SavedCoins(), before + 500);
    EXPECT_TRUE(Seen("charge/webview/commit").empty());
    EXPECT_EQ(successes_, 1);
}

// Orders an earlier run left open, as the store holds them: NUMBERS[i] for pack i + 1.
void LeaveOpenOrders(const std::filesystem::path& folder, const std::vector<std::string>& numbers) {
    std::unique_ptr<KeyValueStore> store = OpenSqliteStore(folder / "prefs.db");
    ASSERT_TRUE(store);
    OrderBook book(*store);
    for (size_t i = 0; i < numbers.size(); ++i) {
        const std::string id = "left-" + std::to_string(i);
        book.Open(id, static_cast<int>(i) + 1, Order::kRoutePayCenter, "paypal", 0);
        book.Know(id, numbers[i]);
    }
}

// Each open order is asked after on its own: one whose question never comes back does not
// keep the next from being credited, and one that never settles is set aside after ten starts.
TEST_F(ShopFlowTest, TheRescueAsksEveryOpenOrderOnItsOwnAndGivesUpOnOneThatNeverSettles) {
    Start(services_.baseUrl());
    world_.reset();
    LeaveOpenOrders(folder_, {"PCA", "PCB"});
    const std::string query = "v1/client/orders/query";
    Next(query, {{"outcome", "drop"}});
    Next(query, Paid("PCB", "10"));
    Start(services_.baseUrl());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(StoredCoins(), 1000);
    auto pending = Shop()["pending"];
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["order_no"], "PCA");

    // PCA stays "paying" at every start until it has been asked after ten times.
    for (int start = 2; start <= OrderBook::kMaxAsks + 1; ++start) {
        SCOPED_TRACE(start);
        Next(query, Answer({{"order_no", "PCA"}, {"status", 1}}));
        Start(services_.baseUrl());
        ASSERT_TRUE(Idle());
    }
    services_.ResetControl();
    EXPECT_EQ(Shop()["pending"].size(), 0u);
    ASSERT_EQ(Shop()["unresolved"].size(), 1u);
    EXPECT_EQ(Shop()["unresolved"][0]["order_no"], "PCA");
    EXPECT_TRUE(world_->log().Contains("set aside as unresolved"));
    Start(services_.baseUrl());
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Seen(query).empty());
    EXPECT_EQ(StoredCoins(), 1000);
}

// A book that cannot be read is kept aside before anything writes over it, and an entry that
// cannot be read stays as it is beside the others.
TEST_F(ShopFlowTest, ADamagedOrderBookIsKeptAsideAndAnUnreadableEntryIsNeverDropped) {
    Start(services_.baseUrl());
    world_.reset();
    {
        std::unique_ptr<KeyValueStore> store = OpenSqliteStore(folder_ / "prefs.db");
        store->SetString(OrderBook::kStoreKey, "[{\"app_order_id\": \"x\", \"pack\": ");
        store->Flush();
    }
    Start(services_.baseUrl());
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(world_->engine().store().GetString(std::string(OrderBook::kStoreKey) + ".unreadable"),
              "[{\"app_order_id\": \"x\", \"pack\": ");
    EXPECT_EQ(StoredCoins(), 500);

    world_.reset();
    {
        std::unique_ptr<KeyValueStore> store = OpenSqliteStore(folder_ / "prefs.db");
        auto list = nlohmann::json::parse(*store->GetString(OrderBook::kStoreKey));
        list.push_back({{"app_order_id", "odd"}, {"pack", "seven"}});
        store->SetString(OrderBook::kStoreKey, list.dump());
        store->Flush();
    }
    Start(services_.baseUrl());
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(StoredCoins(), 1000);
    const auto kept =
        nlohmann::json::parse(*world_->engine().store().GetString(OrderBook::kStoreKey));
    EXPECT_EQ(std::count(kept.begin(), kept.end(),
                         nlohmann::json{{"app_order_id", "odd"}, {"pack", "seven"}}),
              1);
}

// A purchase made while the rescue's question holds the order query still gets its answer.
TEST_F(ShopFlowTest, TheRescueNeverTakesThePathThePlayersOwnConfirmationNeeds) {
    Start(services_.baseUrl());
    world_.reset();
    LeaveOpenOrders(folder_, {"PCA"});
    const std::string query = "v1/client/orders/query";
    Next(query, {{"outcome", "delay"}, {"ms", 1500}});
    Start(services_.baseUrl());
    world_->Frames(2);
    ASSERT_EQ(PayCenterManager::uniqueAPIs.count("client/orders/query"), 1u);
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(StoredCoins(), 500);
    EXPECT_EQ(successes_, 1);
    EXPECT_FALSE(Shop()["deposit"]["shown"]);
    EXPECT_EQ(Seen(query).size(), 2u);
}

// A payment whose answer hangs frees the player after 30 s: the indicator goes, the player is
// told the payment is being checked, and the answer, when it comes, still credits the order.
TEST_F(ShopFlowTest, AHungAnswerFreesThePlayerAfterThirtySecondsAndStillCreditsLater) {
    Start(services_.baseUrl());
    // Real milliseconds; the frames below run thirty seconds of game in well under that.
    Next("v1/client/orders/query", {{"outcome", "delay"}, {"ms", 5000}});
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    world_->Frames(30);
    EXPECT_TRUE(WaittingUI::Instance->HasOpenedUI());
    world_->Frames(29 * 60);
    EXPECT_TRUE(WaittingUI::Instance->HasOpenedUI()) << "not before the ceiling";
    world_->Frames(2 * 60);
    EXPECT_FALSE(WaittingUI::Instance->HasOpenedUI());
    EXPECT_TRUE(world_->log().Contains(OrderDesk::kCheckingNotice));
    EXPECT_EQ(Shop()["pending"].size(), 1u);
    EXPECT_EQ(SavedCoins(), 0);

    ASSERT_TRUE(Idle());
    EXPECT_EQ(StoredCoins(), 500);
    EXPECT_EQ(successes_, 1);
    EXPECT_EQ(Shop()["pending"].size(), 0u);
}

nlohmann::ordered_json Notices(Engine& engine) {
    return MakeStateDump(engine)["notices"];
}

TEST_F(ShopFlowTest, APurchaseSaysWhatHappenedAndTheToastFades) {
    const struct {
        const char* name;
        const char* path;  // "" for none
        nlohmann::json outcome;
        const char* shown;
    } cases[] = {
        {"paid", "", {}, "+5,000 coins"},
        {"declined",
         "v1/payments/paypal",
         {{"outcome", "code"}, {"code", 402}},
         "Payment declined. No money was taken."},
        {"cancelled",
         "v1/client/orders/query",
         {{"outcome", "state"}, {"state", 9}},
         "Payment cancelled"},
        {"still paying",
         "v1/client/orders/query",
         {{"outcome", "state"}, {"state", 1}},
         "Your payment is being checked. The coins arrive once it is confirmed."},
        {"garbage",
         "v1/payments/paypal",
         {{"outcome", "garbage"}},
         "The purchase did not go through"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(services_.baseUrl());
        if (*c.path) Next(c.path, c.outcome);
        MoreCoinPopup::instance->ShowPopup();
        MoreCoinPopup::instance->BuyProdcutId(4);
        world_->Frames(2);
        world_->Tap("paypal");
        ASSERT_TRUE(Idle());
        world_->Frames(2);
        EXPECT_EQ(Notices(world_->engine()), nlohmann::ordered_json::array({c.shown}));
        // The shop has stopped the game clock; the toast goes on real time all the same.
        EXPECT_EQ(world_->engine().time().timeScale, 0);
        world_->Frames(90);  // 1.5 s more
        EXPECT_EQ(Notices(world_->engine()).size(), 1u);
        world_->Frames(120);
        EXPECT_EQ(Notices(world_->engine()).size(), 0u);
    }
    // The failure's notice keeps its own line in the log.
    EXPECT_TRUE(world_->log().Contains("ShowNotification = Failed"));
}

TEST_F(ShopFlowTest, ServicesThatCannotBeReachedSayNoConnection) {
    ServicesProcess other;
    ASSERT_TRUE(other.Start({})) << other.error();
    const std::string gone = other.baseUrl();
    other.Stop();
    Start(gone);
    MoreCoinPopup::instance->BuyProdcutId(1);
    world_->Frames(2);
    world_->Tap("paypal");
    // Every try of the launch fails before the notice shows.
    for (int i = 0; i < 20 && Notices(world_->engine()).empty(); ++i) {
        Idle();
        world_->Frames(30);
    }
    EXPECT_EQ(Notices(world_->engine()),
              nlohmann::ordered_json::array({"No connection. Please try again."}));
}

TEST_F(ShopFlowTest, ALargePackAsksOnceForEveryTap) {
    MoreCoinPopup::instance->BuyProdcutId(7);
    world_->Frames(2);
    DepositInfoUI* deposit = DepositInfoUI::Instance.get();
    world_->Tap("paypal");
    ASSERT_TRUE(deposit->confirming());
    EXPECT_EQ(deposit->confirmText->text, "Buy 50,000 coins for $500?");
    EXPECT_EQ(Seen("v1/payments/paypal").size(), 0u);  // nothing is sent before the answer
    world_->Tap("bConfirmNo");
    EXPECT_FALSE(deposit->confirming());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Shop()["orders"].size(), 0u);

    // The card asks here, and its panel's own confirm then goes without a second question.
    world_->Tap("credit_card");
    ASSERT_TRUE(deposit->confirming());
    world_->Tap("bConfirmYes");
    EXPECT_FALSE(deposit->confirming());
    EXPECT_TRUE(Shop()["card"]["shown"]);

    // A small pack goes at once.
    CreditCardUI::Instance->ClosePanel();
    MoreCoinPopup::instance->BuyProdcutId(4);
    world_->Frames(2);
    world_->Tap("paypal");
    EXPECT_FALSE(deposit->confirming());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Seen("v1/payments/paypal").size(), 1u);

    // The question and its answers are in the player's language.
    ASSERT_TRUE(GameManager::SetLanguage("ru"));
    MoreCoinPopup::instance->BuyProdcutId(6);
    world_->Frames(2);
    world_->Tap("paypal");
    ASSERT_TRUE(deposit->confirming());
    EXPECT_EQ(deposit->confirmText->text, "Купить 20\u00a0000 монет за $200?");
    for (const char* key : {"yes", "no"}) {
        const GameObject* button = deposit->confirmPanel->Find(
            std::string("Box/") + (std::string(key) == "yes" ? "bConfirmYes" : "bConfirmNo"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetComponentInChildren<Text>(true)->text, GameManager::UiText(key));
    }
    EXPECT_EQ(GameManager::UiText("yes"), "Да");
}

}  // namespace
}  // namespace tf
