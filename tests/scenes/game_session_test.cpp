// Runs of the game one after another in one process, as the tests, the level checker and the
// benchmarks play them: whatever the first run left in the game-wide statics, the second
// starts from the values a new process has.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/home_control.h"
#include "meta/player_notices.h"
#include "meta/random_center.h"
#include "meta/shop_requests.h"
#include "payments/credit_card_ui.h"
#include "payments/deposit_info_ui.h"
#include "payments/pay_center_manager.h"
#include "payments/payment_web_canvas.h"
#include "server/http_request.h"
#include "server/server_api_manager.h"
#include "server/server_time_tool.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf::testing {
namespace {

// A static the first run leaves changed (by the game itself on its way to the home screen, or
// by `dirty`), and how a run that starts clean sees it.
struct Leftover {
    const char* name;
    std::function<void()> dirty;
    std::function<bool()> firstRun;
};

TEST(GameSession, ASecondRunStartsFromWhatANewProcessHas) {
    int walletHeard = 0, languageHeard = 0;
    const DataSaveModule fresh;
    const std::vector<Leftover> leftovers = {
        {"coins", [] { Wallet::Credit(50); },
         [&] { return GameManager::dataSave.coin == fresh.coin; }},
        {"language", [] { GameManager::SetLanguage("ja"); },
         [&] { return GameManager::dataSave.language == fresh.language; }},
        {"current level", [] { GameManager::currentLevel = 7; },
         [] { return GameManager::currentLevel == 1; }},
        {"board size", [] { GameManager::xCount = GameManager::yCount = 8; },
         [] { return GameManager::xCount == 10 && GameManager::yCount == 10; }},
        {"shape pool and texts", nullptr,
         [] {
             return GameManager::listBlockData.empty() && GameManager::gameTextsDic.empty() &&
                    GameManager::levelsDic.empty();
         }},
        {"wallet subscription", [&] { Wallet::changed.Subscribe([&](int) { ++walletHeard; }); },
         [&] {
             const int before = walletHeard;
             Wallet::changed.Raise(3);
             return walletHeard == before;
         }},
        {"language subscription",
         [&] { GameManager::onLanguageChanged.Subscribe([&] { ++languageHeard; }); },
         [&] {
             const int before = languageHeard;
             GameManager::onLanguageChanged.Raise();
             return languageHeard == before;
         }},
        {"rating asked", [] { HomeControl::rateAskedThisRun = true; },
         [] { return !HomeControl::rateAskedThisRun; }},
        {"screens' hooks", nullptr,
         [] {
             return !PlayerNotices::post && !ShopRequests::openCoinShop &&
                    !ShopRequests::sendServiceEmail && !PaymentWebCanvas::closeCardPanel;
         }},
        {"dispatchers",
         [] {
             ServerApiManager::uniqueAPIs.insert("charge/create/");
             PayCenterManager::uniqueAPIs.insert("payments/paypal");
         },
         [] {
             return ServerApiManager::uniqueAPIs.empty() && ServerApiManager::GSAPIURL.empty() &&
                    ServerApiManager::headers.empty() && PayCenterManager::uniqueAPIs.empty() &&
                    PayCenterManager::APIURL.empty();
         }},
        {"server clock and offset",
         [] {
             ServerTimeTool::Set(1.7e9);
             HttpRequest::timezone = "+05:00";
         },
         [] {
             return ServerTimeTool::ServerTimeSpanSeconds() == 0 && HttpRequest::timezone.empty();
         }},
        {"purchase under way",
         [] {
             CreditCardUI::IsBrowserMode = true;
             CreditCardUI::commodity.amount = 9.99;
             DepositInfoUI::chargeCreateResponse = std::make_shared<ChargeCreateResponse>();
         },
         [] {
             return !CreditCardUI::IsBrowserMode && CreditCardUI::commodity.amount == 0 &&
                    !DepositInfoUI::chargeCreateResponse;
         }},
    };

    {
        TestWorld first;
        ReachHome(first);
        for (const Leftover& l : leftovers) {
            SCOPED_TRACE(l.name);
            if (l.dirty) l.dirty();
            EXPECT_FALSE(l.firstRun()) << "the first run left it as it was";
        }
        RandomCenter::Instance();
    }

    WorldOptions bare;
    bare.startGame = false;
    TestWorld second(bare);
    for (const Leftover& l : leftovers) {
        SCOPED_TRACE(l.name);
        EXPECT_TRUE(l.firstRun());
    }
    // The shared generator is seeded from this run's clock at its first use, as at a start.
    second.clock().AdvanceSeconds(0.25);
    RandomCenter::Instance();
    Random expected(250);
    EXPECT_EQ(second.engine().random().Range(0, 1 << 30), expected.Range(0, 1 << 30));
}

}  // namespace
}  // namespace tf::testing
