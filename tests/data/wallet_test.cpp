// The wallet is the only way coins change: every writer of the game (a coin landing on the
// board, a booster, the shop, a video reward, a life bought on the map) goes through it, each
// change is in the saved record by the end of its frame, in one store write however many changes
// the frame made, and the labels on screen follow it.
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
#include "support/watched_store.h"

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
        w.Frames(1);  // the frame in which the change was made ends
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

Json StoredRecord(const std::filesystem::path& data) {
    const auto text = StoredOnDisk(data / "prefs.db", GameManager::kSaveKey);
    return text ? Json::parse(*text) : Json{};
}

// Coins that land together are one store write, on the disk by the end of the frame they landed
// in: a game killed between any two frames has lost none of them.
TEST(Wallet, LandingCoinsAreOneStoreWriteAFrameOnDiskByTheEndOfIt) {
    const struct {
        const char* name;
        double frame;  // the frames' length
        bool oneFrame;
    } cases[] = {
        {"a long frame lands them all at once", 0.6, true},
        {"at 60 frames a second they land a few a frame", TestWorld::kFrame, false},
    };
    constexpr int kCoins = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedStore* store = nullptr;
        WorldOptions options;
        options.wrapStore = [&store](std::unique_ptr<KeyValueStore> real) {
            auto watched = std::make_unique<WatchedStore>(std::move(real));
            store = watched.get();
            return watched;
        };
        BoardWorld w(options);
        w.Play(MakeLevel(20, TGT_SCORE, 100000), {kSquare});
        const int before = Wallet::Coins();
        for (int i = 0; i < kCoins; ++i)
            w.Game()->SpawnCoin(w.Cell(i % 10, i / 10)->transform().position());
        int landingFrames = 0, mostWrites = 0, mostCommits = 0, frames = 0, writes = 0;
        std::vector<std::string> behind;  // frames after which the disk lags the wallet
        for (; frames < 600 && Wallet::Coins() < before + kCoins; ++frames) {
            const int coins = Wallet::Coins(), written = store->Writes(GameManager::kSaveKey),
                      commits = store->commits;
            w.engine().Tick(c.frame);
            landingFrames += Wallet::Coins() != coins;
            writes += store->Writes(GameManager::kSaveKey) - written;
            mostWrites = std::max(mostWrites, store->Writes(GameManager::kSaveKey) - written);
            mostCommits = std::max(mostCommits, store->commits - commits);
            const int onDisk = StoredRecord(w.dataFolder()).value("coin", -1);
            if (onDisk != Wallet::Coins())
                behind.push_back(std::to_string(onDisk) + " of " + std::to_string(Wallet::Coins()));
        }
        EXPECT_EQ(Wallet::Coins(), before + kCoins);
        EXPECT_EQ(mostWrites, 1) << "the record is stored once a frame";
        EXPECT_EQ(mostCommits, 1) << "one store write a frame";
        EXPECT_EQ(writes, landingFrames) << "a frame with no change writes nothing";
        EXPECT_EQ(behind, std::vector<std::string>{}) << "coins left off the disk past their frame";
        if (c.oneFrame)
            EXPECT_EQ(landingFrames, 1);
        else
            EXPECT_GT(landingFrames, 1);
    }
}

// A game that ends without its last frame running (a coin still in the air, which credits as its
// object goes) keeps the coin: the engine's end stores it.
TEST(Wallet, ACoinInTheAirWhenTheGameEndsIsOnTheDisk) {
    const std::filesystem::path data = MakeTempFolder("wallet");
    int expected = 0;
    {
        BoardWorld w(data, {});
        w.Play(MakeLevel(20, TGT_SCORE, 100000), {kSquare});
        expected = Wallet::Coins() + 3;
        for (int i = 0; i < 3; ++i) w.Game()->SpawnCoin(w.Cell(i, 0)->transform().position());
        w.Frames(1);
        ASSERT_LT(Wallet::Coins(), expected) << "the coins are still in the air";
    }
    EXPECT_EQ(StoredRecord(data).value("coin", -1), expected);
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace tf::testing
