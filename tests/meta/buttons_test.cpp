// Every button the player can press shows something: the advert offers only while a video is
// ready, the coin count opens the shop, a missing store or mail application is said so, and the
// block-mark switch redraws the squares on screen at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/admob.h"
#include "data/block_symbols.h"
#include "data/game_manager.h"
#include "meta/home_control.h"
#include "meta/select_level_controler.h"
#include "payments/more_coin_popup.h"
#include "platform/ads_sdk.h"
#include "platform/app_services.h"
#include "platform/sprites.h"
#include "server/notice_board.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::DataFolder;
using testing::TestWorld;
using testing::WorldOptions;

// An ad network whose one video is ready when the test says so.
class VideoOnCueSdk : public AdsSdk {
  public:
    // Loading and showing do nothing here. The test sets the flag and raises the events itself, so
    // it decides when a video arrives and when it plays.
    struct Video : RewardBasedVideoAd {
        void LoadAd(const AdRequest&, const std::string&) override {}
        bool IsLoaded() const override { return loaded; }
        void Show() override {}
        bool loaded = false;
    };
    // Never loaded, so no interstitial can come up in the middle of a test.
    struct Silent : InterstitialAd {
        void LoadAd(const AdRequest&) override {}
        bool IsLoaded() const override { return false; }
        void Show() override {}
        void Destroy() override {}
    };
    struct NoBanner : BannerView {
        void LoadAd(const AdRequest&) override {}
        void Hide() override {}
        void Show() override {}
        void Destroy() override {}
    };
    std::unique_ptr<BannerView> CreateBanner(const std::string&, AdPosition) override {
        return std::make_unique<NoBanner>();
    }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<Silent>();
    }
    // The same object each time, owned by the SDK, so the flag the test sets through sdk->video is
    // the one the game reads.
    RewardBasedVideoAd& RewardBasedVideo() override { return *video; }
    std::unique_ptr<Video> video = std::make_unique<Video>();
};

// Whether an object of that name is on screen, wherever it sits.
bool Shown(TestWorld& w, const std::string& name) {
    // Asks for activeInHierarchy, so a button that is active itself but sits in a closed popup
    // does not count as shown.
    bool shown = false;
    w.engine().ForEachObject(
        [&](GameObject& o) { shown = shown || (o.name() == name && o.activeInHierarchy()); });
    return shown;
}

std::vector<std::string> Toasts() {
    NoticeBoard* board = NoticeBoard::Instance.get();
    // Without a board there are no notices, which reads the same as an empty board.
    return board ? board->Shown() : std::vector<std::string>{};
}

TEST(Buttons, TheAdvertOffersShowOnlyWhileAVideoIsReady) {
    VideoOnCueSdk* sdk = nullptr;
    WorldOptions options;
    // The engine owns the SDK it is handed. The test keeps a plain pointer to it, valid as long as
    // the world lives.
    options.makeAds = [&sdk] {
        auto made = std::make_unique<VideoOnCueSdk>();
        sdk = made.get();
        return made;
    };
    TestWorld w(options);
    testing::ReachHome(w);
    testing::OpenMapFromHome(w);
    // The steps below go through both pointers, so the test stops here if either is missing.
    ASSERT_TRUE(sdk && Admob::instance);

    struct Case {
        const char* button;
        std::function<void()> open, close;
    };
    // The two offers sit in different popups but must follow the same rule, so each case brings
    // its own way to open and close and shares the steps.
    const Case cases[] = {
        {"bWatch", [] { SelectLevelControler::instance->MoreHeartPopup->SetActive(true); },
         [] { SelectLevelControler::instance->MoreHeartPopup->SetActive(false); }},
        {"bWatchAds", [] { MoreCoinPopup::instance->ShowPopup(); },
         [] { MoreCoinPopup::instance->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sdk->video->loaded = false;
        // The service as the game leaves it, never set up: no video, no offer.
        c.open();
        w.Frames(2);
        EXPECT_FALSE(Shown(w, c.button));
        c.close();
    }
    // The first round ran without this call. From here on the service is set up, and the events
    // raised by the test have to reach the popups.
    Admob::instance->Init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The case before this one leaves the flag set, so it has to be cleared for the popup to
        // open without a video.
        sdk->video->loaded = false;
        c.open();
        w.Frames(2);
        EXPECT_FALSE(Shown(w, c.button));
        // A video arriving while the popup is open brings the offer back, and playing it
        // takes it away.
        sdk->video->loaded = true;
        sdk->video->OnAdLoaded.Raise();
        w.Frames(1);
        EXPECT_TRUE(Shown(w, c.button));
        sdk->video->loaded = false;
        sdk->video->OnAdOpening.Raise();
        w.Frames(1);
        EXPECT_FALSE(Shown(w, c.button));
        c.close();
        // Opened again with a video waiting, the offer is there from the start.
        sdk->video->loaded = true;
        // No event is raised this time: the popup has to ask for the state itself when it opens.
        c.open();
        w.Frames(1);
        EXPECT_TRUE(Shown(w, c.button));
        c.close();
        w.Frames(1);
    }
}

TEST(Buttons, TheCoinCountOpensTheShopOnTheMapAndInALevel) {
    for (const bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "level" : "map");
        // A new world for each pass, so the shop opened on the map can't still be up in the level.
        TestWorld w;
        testing::ReachHome(w);
        if (inLevel)
            ASSERT_TRUE(w.StartLevel(1));
        else
            testing::OpenMapFromHome(w);
        // Makes sure the tap is what opens the shop.
        ASSERT_FALSE(MoreCoinPopup::instance->shown());
        w.Tap("coinPill");
        w.Frames(2);
        EXPECT_TRUE(MoreCoinPopup::instance->shown());
        // The open shop stops the game clock, on the map as well as in a level. Frames still run,
        // which is why the popup can be checked at all.
        EXPECT_EQ(w.engine().time().timeScale, 0);
    }
}

// Each case taps its way through the rate popup and compares the notices as a whole, so the case
// with a mail application also proves that nothing is said. The German case shows that the notice
// follows the chosen language.
TEST(Buttons, RatingAndMailSayWhenTheDeviceHasNoStoreOrMailApplication) {
    struct Case {
        const char* name;
        const char* language;
        bool mailApp;
        std::vector<const char*> taps;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"rate, no store",
         "en",
         false,
         {"ratePopup/panel/bRate"},
         {"There is no app store on this device to rate in"}},
        {"mail, none",
         "de",
         false,
         {"ratePopup/panel/bFeedBack", "ratePopup2/panel/bEmailUs"},
         {"Auf diesem Gerät gibt es keine Mail-App zum Schreiben"}},
        {"mail, taken", "en", true, {"ratePopup/panel/bFeedBack", "ratePopup2/panel/bEmailUs"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        {
            // A first game only writes the record: with levelMax at 6 the rate popup is up when
            // the second game reaches home. It has to end before the other opens the same folder.
            TestWorld before(folder.path, {});
            testing::ReachHome(before);
            GameManager::dataSave.levelMax = 6;
            GameManager::SaveData();
        }
        TestWorld w(folder.path, {});
        testing::ReachHome(w);
        ASSERT_TRUE(HomeControl::instance->ratePopup->activeSelf());
        // Set when the popup is already open, so the notice has to take its language at the moment
        // it is shown.
        GameManager::SetLanguage(c.language);
        // A cast to a reference throws when the type is another, so a wrong platform service ends
        // the test here.
        auto& app = dynamic_cast<DesktopAppServices&>(w.engine().app());
        // Answers as a system that took the address, without opening anything on the machine that
        // runs the test.
        if (c.mailApp) app.systemOpenUrl = [](const std::string&) { return true; };
        // Mail needs two taps: the first leads to the second popup, whose button writes the mail.
        for (const char* tap : c.taps) w.Tap(tap);
        w.Frames(2);
        EXPECT_EQ(Toasts(), c.toasts);
        // Said or not, the popup does what it always did.
        EXPECT_FALSE(HomeControl::instance->ratePopup->activeSelf());
    }
}

TEST(Buttons, TheSymbolSwitchShowsItsStateAndRedrawsTheSquaresAtOnce) {
    TestWorld w;
    testing::ReachHome(w);
    HomeControl* home = HomeControl::instance.get();
    // With no squares the loop in expectSymbols would check nothing and still pass.
    ASSERT_FALSE(home->symbolBlocks.empty());
    // Checks the three places that must agree: the setting in the store, the face of the switch,
    // and the sprite of every square for its own colour.
    auto expectSymbols = [&](bool on) {
        EXPECT_EQ(BlockSymbols::On(w.engine().store()), on);
        EXPECT_EQ(w.Find("bSymbols/icon")->GetComponent<Image>()->sprite,
                  on ? home->sprSymbolsOn : home->sprSymbolsOff);
        for (const HomeControl::SymbolBlock& b : home->symbolBlocks)
            EXPECT_EQ(b.image->sprite,
                      w.engine().sprites().Get(BlockSymbols::SpriteName(b.colour, on)));
    };
    // If both faces were the same sprite, the check of the icon could not tell on from off.
    ASSERT_NE(home->sprSymbolsOn, home->sprSymbolsOff);
    // Before any tap the marks are on, so the first tap turns them off and the second brings them
    // back.
    expectSymbols(true);
    w.Tap("bSymbols");
    w.Frames(1);
    expectSymbols(false);
    w.Tap("bSymbols");
    w.Frames(1);
    expectSymbols(true);
}

}  // namespace
}  // namespace tf
