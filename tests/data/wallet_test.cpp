// The wallet is the only way coins change: every writer of the game (a coin landing on the
// board, a booster, the shop, a video reward, a life bought on the map) goes through it, each
// change is in the saved record at once, and the labels on screen follow it.
#include <gtest/gtest.h>

#include "ads/admob.h"
#include "board/board_world.h"
#include "data/game_config.h"
#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/more_heart_popup.h"
#include "meta/select_level_controler.h"
#include "payments/more_coin_popup.h"
#include "play_ui/booster_popup.h"
#include "play_ui/ui_top_control.h"

namespace tf::testing {
namespace {

TEST(Wallet, EveryCoinWriterGoesThroughTheWalletAndTheSaveAndTheLabelsFollow) {
    Json level = MakeLevel(20, TGT_SCORE, 100000);
    FillRow(level, 0, {9});
    BoardWorld w;
    w.PlayWithSave(level, {kSquare}, [](DataSaveModule& save) { save.coin = 1000; });
    int changes = 0, last = -1;
    const auto token = Wallet::changed.Subscribe([&](int coins) {
        ++changes;
        last = coins;
    });
    auto expect = [&](int coins, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Wallet::Coins(), coins);
        EXPECT_EQ(w.Stored()["coin"], coins);
        EXPECT_EQ(last, coins);
        if (UITopControl* top = UITopControl::instance.get(); top && top->tCoin) {
            EXPECT_EQ(top->tCoin->text, GameManager::FormatCount(coins));
        }
    };

    // The board: the row completed by the last square sends its coins flying to the counter.
    w.Place(0, 9, 0);
    w.Step(3);
    const int landed = Wallet::Coins() - 1000;
    EXPECT_GT(landed, 0);
    expect(1000 + landed, "coins landed on the board");

    // A booster is paid before it acts; one the coins no longer cover buys nothing.
    w.Tap("bBooster");
    w.Tap("Booster_" + std::to_string(BT_CHANGE_FIGURES));
    const int price = BoosterDefine::instance->GetBoosterPrice(BT_CHANGE_FIGURES);
    expect(1000 + landed - price, "a booster");
    EXPECT_FALSE(Wallet::Spend(Wallet::Coins() + 1));
    EXPECT_FALSE(Wallet::Spend(-5));
    Wallet::Credit(-5);
    expect(1000 + landed - price, "refused spends and credits");

    // The shop and the video reward, while the board is up.
    MoreCoinPopup::instance->OnRewarded(500);
    expect(1500 + landed - price, "the shop");
    Admob::instance->onVideoAdsFinish();
    expect(1515 + landed - price, "a video reward");
    EXPECT_EQ(w.Game()->coinCount(), Wallet::Coins());
    const int changesInGame = changes;
    EXPECT_EQ(changesInGame, landed + 3);

    // The map: a life bought in the out-of-lives popup, and the label that follows.
    w.engine().LoadScene("scn_selectLevel");
    ASSERT_TRUE(w.StepUntilScene("scn_selectLevel"));
    w.Frames(2);
    GameManager::dataSave.heart = 0;
    w.Tap("Level_1");
    w.Frames(1);
    ASSERT_TRUE(MoreHeartPopup::instance && MoreHeartPopup::instance->gameObject()->activeSelf());
    w.Tap("moreHeartPopup/panel/bBuy");
    const int afterLife = 1515 + landed - price - GameConfig::heartPrice;
    expect(afterLife, "a life bought");
    EXPECT_EQ(w.Stored()["heart"], 1) << "the life is saved with the coins that paid for it";
    EXPECT_EQ(SelectLevelControler::instance->tCoin->text, GameManager::FormatCount(afterLife));
    MoreCoinPopup::instance->OnRewarded(5000);
    EXPECT_EQ(SelectLevelControler::instance->tCoin->text,
              GameManager::FormatCount(afterLife + 5000));
    Wallet::changed.Unsubscribe(token);
}

}  // namespace
}  // namespace tf::testing
