// The ad service over a scripted ad network: the game itself never asks for an advert; once
// set up, the interstitial reloads on its timer, a failed video is retried, and a video pays
// 15 coins only when it earned them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/admob.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "meta/more_heart_popup.h"
#include "platform/ads_sdk.h"
#include "platform/ui.h"
#include "play_ui/ui_top_control.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;

// An ad network whose answers the test gives: it writes down every call the service makes,
// and the test raises the events and says what is loaded.
class ScriptedAdsSdk : public AdsSdk {
  public:
    // The fakes do nothing but write down what was asked of them. Events such as a failed load or
    // a close never come by themselves; the test raises them.
    class Banner : public BannerView {
      public:
        explicit Banner(ScriptedAdsSdk& sdk) : sdk_(sdk) {}
        void LoadAd(const AdRequest&) override { sdk_.calls.push_back("banner load"); }
        void Hide() override { sdk_.calls.push_back("banner hide"); }
        void Show() override { sdk_.calls.push_back("banner show"); }
        void Destroy() override { sdk_.calls.push_back("banner destroy"); }

      private:
        // A reference to the network that made the ad, so the network must outlive it.
        ScriptedAdsSdk& sdk_;
    };

    class Interstitial : public InterstitialAd {
      public:
        explicit Interstitial(ScriptedAdsSdk& sdk) : sdk_(sdk) {}
        ~Interstitial() override {
            // The pointer may already name a newer ad when an old one is destroyed; only the ad it
            // still names may clear it, or the test would lose the replacement.
            if (sdk_.interstitial == this) sdk_.interstitial = nullptr;
        }
        void LoadAd(const AdRequest&) override { sdk_.calls.push_back("interstitial load"); }
        bool IsLoaded() const override { return loaded; }
        void Show() override { sdk_.calls.push_back("interstitial show"); }
        void Destroy() override { sdk_.calls.push_back("interstitial destroy"); }
        // An ad starts unloaded, and LoadAd does not change that; the test sets this when it wants
        // the ad to be ready.
        bool loaded = false;

      private:
        ScriptedAdsSdk& sdk_;
    };

    class Video : public RewardBasedVideoAd {
      public:
        explicit Video(ScriptedAdsSdk& sdk) : sdk_(sdk) {}
        void LoadAd(const AdRequest&, const std::string& unit) override {
            // The unit is part of the entry here because a video gets it at each load, while
            // banners and interstitials get theirs when created.
            sdk_.calls.push_back("video load " + unit);
        }
        bool IsLoaded() const override { return loaded; }
        void Show() override { sdk_.calls.push_back("video show"); }
        bool loaded = false;

      private:
        ScriptedAdsSdk& sdk_;
    };

    std::unique_ptr<BannerView> CreateBanner(const std::string& unit,
                                             AdPosition position) override {
        calls.push_back("banner create " + unit +
                        (position == AdPosition::Bottom ? " bottom" : " top"));
        return std::make_unique<Banner>(*this);
    }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unit) override {
        calls.push_back("interstitial create " + unit);
        auto ad = std::make_unique<Interstitial>(*this);
        // The service owns the ad; the test keeps a plain pointer to raise events on, which the
        // ad's destructor clears.
        interstitial = ad.get();
        return ad;
    }
    // One video object serves the whole test, so a pointer or reference to it stays good across
    // reloads, unlike one to an interstitial.
    RewardBasedVideoAd& RewardBasedVideo() override { return video; }

    int Count(const std::string& call) const {
        // Counts whole entries, so "interstitial load" does not match "interstitial create
        // unit-interstitial".
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // Kept in call order, since some tests compare the entire list and not just counts.
    std::vector<std::string> calls;
    Interstitial* interstitial = nullptr;  // the newest, while the service holds it
    Video video{*this};
};

// The game with the scripted network and its ad units set, at its home scene.
class AdService : public ::testing::Test {
  protected:
    // The service is looked up once the home scene is reached. The unit ids are set before a test
    // calls Init or RequestBanner, so the entries carry these names.
    void SetUp() override {
        testing::ReachHome(w);
        ads = Admob::instance.get();
        ASSERT_NE(ads, nullptr);
        ads->AndroidBannerId = "unit-banner";
        ads->AndroidIadsId = "unit-interstitial";
        ads->Admob_AdroidVideoRewardId = "unit-video";
    }
    // Casting to a reference throws if the world runs another ad network, so a wrong setup fails
    // at once.
    ScriptedAdsSdk& sdk() { return dynamic_cast<ScriptedAdsSdk&>(w.engine().ads()); }

    TestWorld w{{.makeAds = [] { return std::make_unique<ScriptedAdsSdk>(); }}};
    Admob* ads = nullptr;
};

TEST_F(AdService, TheGameNeverAsksForAnAdvertAndTheWatchButtonGivesNothing) {
    // With no hearts left, tapping a level opens the popup that offers more hearts instead of
    // starting play.
    GameManager::dataSave.heart = 0;
    GameManager::dataSave.coin = 20;
    testing::OpenMapFromHome(w);  // hides a banner that was never made
    w.Tap("Level_1");
    w.Frames(1);
    ASSERT_NE(MoreHeartPopup::instance.get(), nullptr);
    GameObject* watch = MoreHeartPopup::instance->gameObject()->Find("panel/bWatch");
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->activeSelf()) << "no video loaded: no offer to press";
    // Pressed all the same (from code), it still gives nothing.
    watch->GetComponent<Button>()->Click();
    // Fifteen seconds leave time for a late reward; the popup must stay open and both counts must
    // stay as they were.
    w.Step(15);
    EXPECT_TRUE(MoreHeartPopup::instance->gameObject()->activeSelf());
    EXPECT_EQ(GameManager::dataSave.coin, 20);
    EXPECT_EQ(GameManager::dataSave.heart, 0);
    w.Tap("moreHeartPopup/panel/bClose");
    w.Tap("bHome");  // shows a banner: nothing to show
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    w.Step(1);
    // Init is not called in this test, so an empty list shows that walking through the scenes does
    // not set off a load by itself. It also covers the banner calls made on the way.
    EXPECT_EQ(sdk().calls, std::vector<std::string>{}) << "no advert was loaded or shown";
    EXPECT_FALSE(ads->isFullScreenLoaded());
    EXPECT_FALSE(ads->isVideoAdmobLoad());
}

TEST_F(AdService, ARequestedBannerLoadsAtTheBottomAndHidesOnRequest) {
    ads->HideBanner();
    EXPECT_TRUE(sdk().calls.empty()) << "no banner yet: nothing to hide";
    ads->RequestBanner();
    ads->HideBanner();
    // The first HideBanner left no entry, so the one "banner hide" belongs to the second call,
    // after the banner exists.
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"banner create unit-banner bottom",
                                                     "banner load", "banner hide"}));
}

TEST_F(AdService,
       AFailedInterstitialIsReplacedOnTheNextFrameThenSixtySecondsOfGameTimeAfterAnEvent) {
    ads->Init();
    // Init asks for the video first, then creates and loads the interstitial; the comparison fixes
    // that order.
    EXPECT_EQ(sdk().calls, (std::vector<std::string>{"video load unit-video",
                                                     "interstitial create unit-interstitial",
                                                     "interstitial load"}));
    ASSERT_NE(sdk().interstitial, nullptr);
    sdk().interstitial->OnAdFailedToLoad.Raise("no fill");
    w.Frames(1);
    // The failed ad is given up and a new one loaded, which makes two loads counting the one from
    // Init.
    EXPECT_EQ(sdk().Count("interstitial destroy"), 1);
    EXPECT_EQ(sdk().Count("interstitial load"), 2) << "the first reload comes on the next frame";

    // An event right after a timed load: the next load waits a full minute of game time.
    sdk().interstitial->OnAdFailedToLoad.Raise("no fill");
    // Game time passed is 30 seconds, then none while the clock is stopped, then 29.9: 59.9 in
    // all, just short of the minute. The last 0.2 brings it to 60.1 and the third load.
    w.Step(30);
    w.engine().setTimeScale(0);
    w.Step(100);
    EXPECT_EQ(sdk().Count("interstitial load"), 2) << "the wait stands still with the clock";
    w.engine().setTimeScale(1);
    w.Step(29.9);
    EXPECT_EQ(sdk().Count("interstitial load"), 2);
    w.Step(0.2);
    EXPECT_EQ(sdk().Count("interstitial load"), 3);

    // Opening and closing ask for a new one the same way.
    ScriptedAdsSdk::Interstitial* shown = sdk().interstitial;
    // Belongs to this ad alone. Its replacement starts unloaded, which is why isFullScreenLoaded
    // is false again after the reload.
    shown->loaded = true;
    EXPECT_TRUE(ads->isFullScreenLoaded());
    // Two events in a row still lead to a single reload, from 3 loads to 4.
    shown->OnAdOpening.Raise();
    shown->OnAdClosed.Raise();
    w.Step(60.2);
    EXPECT_EQ(sdk().Count("interstitial load"), 4);
    EXPECT_FALSE(ads->isFullScreenLoaded());
    // Two more minutes would show a timer that reloads without being asked.
    w.Step(120);
    EXPECT_EQ(sdk().Count("interstitial load"), 4) << "no event, no reload";
}

TEST_F(AdService, AVideoPaysFifteenCoinsOnceAndOnlyWhenItEarnedThemShownOnThePlayScenesBar) {
    ads->Init();
    ASSERT_TRUE(w.StartLevel(1));
    const int coins = GameManager::dataSave.coin;
    ScriptedAdsSdk::Video& video = sdk().video;
    // Taken after Init, which has already loaded a video, so the checks below count only the loads
    // that follow a close.
    const int loads = sdk().Count("video load unit-video");

    video.OnAdOpening.Raise();
    video.OnAdClosed.Raise();
    EXPECT_EQ(GameManager::dataSave.coin, coins) << "closed before the reward";
    EXPECT_EQ(sdk().Count("video load unit-video"), loads + 1) << "the next video is loaded";

    video.OnAdOpening.Raise();
    video.OnAdStarted.Raise();
    // The reward event alone leaves the coins as they are; they are added when the video closes.
    video.OnAdRewarded.Raise("coins", 15);
    EXPECT_EQ(GameManager::dataSave.coin, coins) << "paid when the video is over";
    video.OnAdClosed.Raise();
    EXPECT_EQ(GameManager::dataSave.coin, coins + 15);
    EXPECT_TRUE(w.log().Contains("Get 15 coin", LogLevel::Info));
    EXPECT_EQ(UITopControl::instance->tCoin->text, std::to_string(coins + 15));
    // A close without a new reward must pay nothing, which shows that the reward is used up by the
    // first payment.
    video.OnAdClosed.Raise();
    EXPECT_EQ(GameManager::dataSave.coin, coins + 15) << "one reward per video";
    // Each of the three closes loads the next video, with or without a reward.
    EXPECT_EQ(sdk().Count("video load unit-video"), loads + 3);
}

TEST_F(AdService, AVideoRewardPaidDuringAGameSurvivesTheNextCoinLanding) {
    ads->Init();
    ASSERT_TRUE(w.StartLevel(1));
    GameplayControl* game = GameplayControl::instance.get();
    ASSERT_NE(game, nullptr);
    // Read once the level runs, so it serves as the base for both the saved coins and the board's
    // own count.
    const int coins = GameManager::dataSave.coin;
    sdk().video.OnAdRewarded.Raise("coins", 15);
    // The close pays the 15 while the level is running, before the board coin is spawned.
    sdk().video.OnAdClosed.Raise();
    // A coin from the board lands after the reward: the board's count carries the 15.
    game->SpawnCoin(game->GridAt(4, 4)->transform().position());
    w.Step(1.5);
    // 15 from the video and 1 from the landed coin make 16, and the saved coins and the board's
    // count must agree on it.
    EXPECT_EQ(GameManager::dataSave.coin, coins + 16);
    EXPECT_EQ(game->coinCount(), coins + 16);
}

TEST_F(AdService, InitTwiceKeepsOneSetOfHandlers) {
    ads->Init();
    // Handlers added a second time would answer each event twice; the single reward below must
    // still pay 15.
    ads->Init();
    ASSERT_TRUE(w.StartLevel(1));
    const int coins = GameManager::dataSave.coin;
    sdk().video.OnAdRewarded.Raise("coins", 15);
    sdk().video.OnAdClosed.Raise();
    EXPECT_EQ(GameManager::dataSave.coin, coins + 15);
}

TEST_F(AdService, AFailedVideoIsRetriedAfterTenSecondsOfGameTime) {
    ads->Init();
    // The base is read before the failure, so the load made by Init is left out.
    const int loads = sdk().Count("video load unit-video");
    sdk().video.OnAdFailedToLoad.Raise("no fill");
    // 5 seconds, none while the clock is stopped, and 4.9 make 9.9 seconds of game time, so no
    // retry yet; another 0.2 makes 10.1 and brings it.
    w.Step(5);
    w.engine().setTimeScale(0);
    w.Step(20);
    w.engine().setTimeScale(1);
    w.Step(4.9);
    EXPECT_EQ(sdk().Count("video load unit-video"), loads);
    w.Step(0.2);
    EXPECT_EQ(sdk().Count("video load unit-video"), loads + 1);
    // Three times the retry delay passes without a further failure event, so no further load may
    // come.
    w.Step(30);
    EXPECT_EQ(sdk().Count("video load unit-video"), loads + 1) << "one retry per failure";
}

TEST_F(AdService, WaitingForAVideoShowsItOnceItHasLoaded) {
    ads->Init();
    ads->StartWaitToLoadVideo();
    // Nothing is loaded yet, so the wait must go on without showing anything.
    w.Step(3);
    EXPECT_EQ(sdk().Count("video show"), 0);
    sdk().video.loaded = true;
    // The service is not told of the load by an event; it has to notice the flag within this time.
    w.Step(0.55);
    EXPECT_EQ(sdk().Count("video show"), 1);
    // The video still counts as loaded here, so a wait that had not ended would show it again.
    w.Step(3);
    EXPECT_EQ(sdk().Count("video show"), 1);
}

}  // namespace
}  // namespace tf
