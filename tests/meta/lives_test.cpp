// Lives: the refill countdown as the map shows it, spending and winning back a life, the
// catch-up over the time the game was closed, the out-of-lives popup and its purchase, and the
// small game-clock interval timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/state_dump.h"
#include "board/gameplay_control.h"
#include "data/game_config.h"
#include "data/game_manager.h"
#include "meta/load_scene_fading.h"
#include "meta/more_heart_popup.h"
#include "meta/select_level_controler.h"
#include "meta/timer_control.h"
#include "platform/ui.h"
#include "play_ui/ui_top_control.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::DataFolder;
using testing::TestWorld;

// Due times are kept in ticks as 64-bit integers; this turns whole seconds into the same unit.
constexpr int64_t kSecond = kTicksPerSecond;

// Dereferences without a check, so call it only in a world whose timer exists.
TimerControl& Timer() {
    return *TimerControl::instance.get();
}

// Counts the heart icons that are switched on, not the number in the save, so it tests what the
// player sees. It needs the map scene, whose controller holds the list.
int HeartsShown() {
    int n = 0;
    for (GameObject* h : SelectLevelControler::instance->heartList) n += h->activeSelf() ? 1 : 0;
    return n;
}

Text& CountdownLabel() {
    return *SelectLevelControler::instance->tHeartTime;
}

// To the map, with its objects started: from then on the countdown is up.
void GoToMap(TestWorld& w) {
    LoadSceneFading::LoadScene("scn_selectLevel");
    ASSERT_TRUE(w.StepUntilScene("scn_selectLevel"));
    w.Frames(1);
}

// Neither part is padded, so 545 = 9 * 60 + 5 gives "9:5". There is no hours part either: 3600
// stays "60:0".
TEST(Lives, FormatCountdownWritesMinutesAndSecondsWithoutLeadingZeros) {
    const std::vector<std::pair<int, std::string>> cases = {
        {545, "9:5"}, {50, "0:50"}, {60, "1:0"}, {1, "0:1"}, {0, "0:0"}, {3600, "60:0"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TimerControl::FormatCountdown(seconds), text);
}

TEST(Lives, AFirstRunHasFiveLivesAndNoCountdown) {
    TestWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    EXPECT_EQ(GameManager::dataSave.heart, 5);
    EXPECT_EQ(Timer().rebornHeartTime, 0);
    EXPECT_EQ(Timer().heartRebornSecs, 60);
    // An exact comparison works because the test clock moves with the frames and not while code
    // runs.
    EXPECT_EQ(testing::StoredProgress(w).nextHeartTime, GameManager::NowTicks())
        << "set when the first record was made, and the catch-up moved nothing";
    testing::OpenMapFromHome(w);
    w.Step(3);
    EXPECT_EQ(HeartsShown(), 5);
    EXPECT_FALSE(CountdownLabel().gameObject()->activeSelf());
}

// Follows one countdown from the spending of the life, over a second game started halfway, to the
// life it brings. The due time noted here must survive both scene changes.
TEST(Lives, TheFifthLifeSpentRestartsTheCountdownAndTheMapCountsItDownToTheNextLife) {
    TestWorld w;
    ASSERT_TRUE(w.StartLevel(1));
    EXPECT_EQ(GameManager::dataSave.heart, 4);
    EXPECT_EQ(testing::StoredProgress(w).heart, 4);
    const int64_t due = GameManager::dataSave.nextHeartTime;
    const int64_t spentAt = GameManager::NowTicks();
    EXPECT_NEAR(static_cast<double>(due - spentAt) / kSecond, 60, 0.1);
    EXPECT_GE(Timer().rebornHeartTime, 59);

    GoToMap(w);
    EXPECT_EQ(HeartsShown(), 4);
    // Holds each text once per change, in order, across both calls of watch, so its end can be
    // read as the last two things the label showed.
    std::vector<std::string> seen;
    // Every frame on the map the label shows the countdown as it stands.
    auto watch = [&](auto until) {
        // The cap of 70 s of frames keeps a countdown that never gets there from hanging the test.
        // Leaving by the cap is no failure in itself, so the callers check the result afterwards.
        for (int frame = 0; frame < 70 * 60 && !until(); ++frame) {
            w.Frames(1);
            ASSERT_TRUE(CountdownLabel().gameObject()->activeSelf());
            ASSERT_EQ(CountdownLabel().text,
                      TimerControl::FormatCountdown(Timer().rebornHeartTime));
            if (seen.empty() || seen.back() != CountdownLabel().text)
                seen.push_back(CountdownLabel().text);
        }
    };
    watch([] { return Timer().rebornHeartTime <= 30; });
    EXPECT_EQ(seen.back(), "0:30");

    // A game started at four lives leaves the running countdown alone.
    w.Tap("Level_1");
    ASSERT_TRUE(w.StepUntilScene("scn_play"));
    w.Frames(2);
    // The life went from 4 to 3, but the due time is the same tick as before. Starting the minute
    // again with every life spent would push the next one further and further away.
    EXPECT_EQ(GameManager::dataSave.heart, 3);
    EXPECT_EQ(GameManager::dataSave.nextHeartTime, due);
    EXPECT_LE(Timer().rebornHeartTime, 30);

    GoToMap(w);
    EXPECT_EQ(HeartsShown(), 3);
    watch([] { return GameManager::dataSave.heart == 4; });
    ASSERT_EQ(GameManager::dataSave.heart, 4);
    // The countdown moves in whole seconds, so the life may come up to about a second away from
    // the exact minute.
    EXPECT_NEAR(static_cast<double>(GameManager::NowTicks() - spentAt) / kSecond, 60, 1.05)
        << "the life came when it was due";
    // The label goes from "0:1" straight to "1:0": the new life and the new minute arrive
    // together, and "0:0" is not shown in between.
    EXPECT_EQ(seen[seen.size() - 2], "0:1");
    EXPECT_EQ(seen.back(), "1:0") << "and the next one is a full minute away";
    EXPECT_EQ(HeartsShown(), 4);
    EXPECT_EQ(Timer().rebornHeartTime, 60);
    EXPECT_NEAR(static_cast<double>(GameManager::dataSave.nextHeartTime - GameManager::NowTicks()) /
                    kSecond,
                60, 0.05);
    for (const char* text : {"0:31", "0:10", "0:9", "0:2"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), text), seen.end()) << text;
}

TEST(Lives, OnARestingMapTheCountdownStillChangesEverySecondInAFewFramesASecond) {
    TestWorld w;
    ASSERT_TRUE(w.StartLevel(1));
    GoToMap(w);
    w.Frames(60);  // the fade is over and the map at rest
    // Starts with the value on show and then takes in changes alone, so neighbours in the list are
    // successive values of the countdown.
    std::vector<int> shown{Timer().rebornHeartTime};
    bool lagged = false;
    const int frames = w.Rest(10, [&] {
        lagged = lagged ||
                 CountdownLabel().text != TimerControl::FormatCountdown(Timer().rebornHeartTime);
        if (Timer().rebornHeartTime != shown.back()) shown.push_back(Timer().rebornHeartTime);
        return false;
    });
    EXPECT_FALSE(lagged) << "the label shows the timer after every frame";
    ASSERT_GE(shown.size(), 10u);
    // A step of exactly one means that no second was skipped, though the resting map draws few
    // frames. The limit below is 200 frames in 10 s, where a full rate would take 600.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 1] - 1) << i;
    EXPECT_LT(frames, 10 * 20) << "the marker's gentle bob and the countdown, not 60 a second";
}

TEST(Lives, AWinAtFiveLivesGivesTheLifeBackAndTheCountdownThenAddsNoSixth) {
    TestWorld w;
    ASSERT_TRUE(w.StartLevel(1));
    EXPECT_EQ(GameManager::dataSave.heart, 4);
    const int64_t spentAt = GameManager::NowTicks();
    w.Game()->setTargetCount(w.Game()->target().amount);
    w.Step(12);
    ASSERT_TRUE(w.Game()->isWin);
    EXPECT_EQ(GameManager::dataSave.heart, 5);
    EXPECT_EQ(testing::StoredProgress(w).heart, 5);
    EXPECT_GT(Timer().rebornHeartTime, 0) << "still counting";

    GoToMap(w);
    while (GameManager::NowTicks() - spentAt < 62 * kSecond) w.Frames(1);
    EXPECT_EQ(GameManager::dataSave.heart, 5);
    EXPECT_EQ(Timer().rebornHeartTime, 0) << "idle at full";
    EXPECT_EQ(HeartsShown(), 5);
    EXPECT_FALSE(CountdownLabel().gameObject()->activeSelf());
    w.Step(70);
    EXPECT_EQ(GameManager::dataSave.heart, 5);
}

// ---- the catch-up at start-up ----

// How long the start-up takes on the set clock, from the world's first frame to the frame of
// the catch-up. Every frame is 1/60 s, so it is the same in every world.
int64_t StartupMillis() {
    // Measured once, on the first call, by running a world up to the home scene; later calls
    // return the stored number.
    static const int64_t millis = [] {
        TestWorld w;
        const int64_t start = ParseLocalDateTime(testing::WorldOptions{}.now).value_or(0);
        EXPECT_TRUE(w.StepUntilScene("scn_home"));
        return w.clock().LocalUnixMillis() - start;
    }();
    return millis;
}

// "2026-01-01T13:00:00" plus whole seconds.
std::string OneOClockPlus(int seconds) {
    // Carries seconds into minutes and hours: 125 gives 13:02:05 and 3600 gives 14:00:00. The date
    // is fixed, so the sum has to stay below eleven hours.
    char text[32];
    std::snprintf(text, sizeof text, "2026-01-01T%02d:%02d:%02d", 13 + seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return text;
}

// The local time, in ticks, at which a world started at `now` makes its catch-up.
int64_t CatchUpAt(const std::string& now) {
    // The catch-up happens some frames after the start, so due times are measured from this
    // moment. Taking them from `now` would put every exact comparison off by the length of the
    // start-up.
    return LocalMillisToTicks(ParseLocalDateTime(now).value_or(0) + StartupMillis());
}

// A run of the game that leaves the progress with these lives and this due time.
void CloseWith(const DataFolder& folder, int heart, int64_t nextHeartTime) {
    // Reaches home first, so that this run's own catch-up is over and can't alter the values set
    // next. The world closes on return, and the next one on the same folder reads what was saved.
    TestWorld w(folder.path, {});
    testing::ReachHome(w);
    GameManager::dataSave.heart = heart;
    GameManager::dataSave.nextHeartTime = nextHeartTime;
    GameManager::SaveData();
}

TEST(Lives, TheCatchUpGrantsTheLivesDueWhileTheGameWasClosed) {
    struct Case {
        const char* what;
        int heart;
        // Negative when the life is still to come.
        double secondsLate;  // how long before the catch-up the next life was due
        int heartAfter;
        double secondsLeft;  // from the catch-up to the next due time it saves
    };
    // One life is due at the due time and one more for each full minute since, up to five. 130 s
    // late is 1 + 2 = 3 lives, so 1 becomes 4, and the next is due at 180 s, 50 s from now. 3607 s
    // late would be 61 lives, cut to 5, with 3660 - 3607 = 53 s left.
    const Case cases[] = {
        {"an hour away with no lives", 0, 3607, 5, 53},
        {"one due and two more minutes", 1, 130, 4, 50},
        {"full lives: the due time still moves on", 5, 130, 5, 50},
        {"bought lives above five are kept", 7, 130, 7, 50},
        {"the clock set back an hour", 2, -3600, 2, 3600},
        {"not due yet", 3, -20, 3, 20},
    };
    const std::string now = OneOClockPlus(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataFolder folder;
        const int64_t catchUp = CatchUpAt(now);
        const int64_t due = catchUp - static_cast<int64_t>(c.secondsLate * kSecond);
        CloseWith(folder, c.heart, due);
        TestWorld w(folder.path, {.now = now});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        // The due time was computed from a predicted catch-up. If the prediction were off, the
        // exact differences below would mean nothing, so the test stops here.
        ASSERT_EQ(GameManager::NowTicks(), catchUp);
        const DataSaveModule saved = testing::StoredProgress(w);
        EXPECT_EQ(saved.heart, c.heartAfter);
        EXPECT_EQ(saved.nextHeartTime - catchUp, static_cast<int64_t>(c.secondsLeft * kSecond));
        EXPECT_EQ(GameManager::dataSave.heart, c.heartAfter) << "no life comes at once";
    }
}

TEST(Lives, ALifeDueWithinTheFirstSecondComesInThisRun) {
    // Half a second to go, or due to the very tick: either way the player gets it now rather
    // than at the next start-up.
    for (double secondsLeft : {0.5, 0.0}) {
        SCOPED_TRACE(secondsLeft);
        DataFolder folder;
        const std::string now = OneOClockPlus(0);
        const int64_t catchUp = CatchUpAt(now);
        CloseWith(folder, 4, catchUp + static_cast<int64_t>(secondsLeft * kSecond));
        TestWorld w(folder.path, {.now = now});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        // The countdown's first second runs with the catch-up, and the frame stores both.
        EXPECT_EQ(testing::StoredProgress(w).heart, 5);
        w.Step(1.1);
        EXPECT_EQ(GameManager::dataSave.heart, 5);
        EXPECT_GT(GameManager::dataSave.nextHeartTime, GameManager::NowTicks() + 58 * kSecond);
    }
}

TEST(Lives, TheRemainingTimeOfTheCatchUpIsCountedOnInTheRun) {
    DataFolder folder;
    const std::string now = OneOClockPlus(0);
    const int64_t catchUp = CatchUpAt(now);
    CloseWith(folder, 1, catchUp - 130 * kSecond);
    TestWorld w(folder.path, {.now = now});
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    EXPECT_EQ(GameManager::dataSave.heart, 4);
    // 130 s late leaves 50 s to wait. The two steps end at 48.5 s and 50.5 s, one on each side of
    // that moment.
    w.Step(48.5);
    EXPECT_EQ(GameManager::dataSave.heart, 4);
    w.Step(2);
    EXPECT_EQ(GameManager::dataSave.heart, 5) << "the fifth, 50 seconds after the start";
}

TEST(Lives, ADueTimeOutOfAllReasonIsNeitherTrustedNorOverflowed) {
    const std::string now = OneOClockPlus(0);
    {
        SCOPED_TRACE("before year 1: taken as unset");
        DataFolder folder;
        const int64_t catchUp = CatchUpAt(now);
        CloseWith(folder, 2, std::numeric_limits<int64_t>::min());
        TestWorld w(folder.path, {.now = now});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        // Unset is due now: the life comes at once (stored with the frame) and the next is a
        // whole period away.
        EXPECT_EQ(testing::StoredProgress(w).heart, 3);
        EXPECT_EQ(testing::StoredProgress(w).nextHeartTime, catchUp + 60 * kSecond);
    }
    {
        SCOPED_TRACE("the far future: a countdown that runs, however long");
        DataFolder folder;
        CloseWith(folder, 2, std::numeric_limits<int64_t>::max());
        TestWorld w(folder.path, {.now = now});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        EXPECT_EQ(GameManager::dataSave.heart, 2);
        EXPECT_GT(Timer().rebornHeartTime, 1'000'000'000);
    }
}

TEST(Lives, QuickRestartsNeverGrantMoreLivesThanTheTimeAllows) {
    DataFolder folder;
    const int64_t due = CatchUpAt(OneOClockPlus(0));
    // The folder is shared by all the restarts below, so each run starts from the lives and the
    // due time the run before it saved.
    CloseWith(folder, 0, due);
    struct Restart {
        int seconds;  // since the first life was due
        int heart;
    };
    // The first life is due at 0 s and the next ones at 60, 120 and so on. Starts at 5, 30 and 58
    // s therefore share one life, 61 and 62 s share the second, and 125 s brings the third. At 400
    // s seven would have come, but five is the limit.
    for (const Restart r : {Restart{5, 1}, Restart{30, 1}, Restart{58, 1}, Restart{61, 2},
                            Restart{62, 2}, Restart{125, 3}, Restart{400, 5}}) {
        SCOPED_TRACE(r.seconds);
        TestWorld w(folder.path, {.now = OneOClockPlus(r.seconds)});
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        const DataSaveModule saved = testing::StoredProgress(w);
        EXPECT_EQ(saved.heart, r.heart);
        EXPECT_GT(saved.nextHeartTime, GameManager::NowTicks());
        // Due times move by whole minutes from the old due time, not from the moment of the
        // restart. Otherwise each quick restart would shift the rhythm and win or lose part of a
        // minute.
        EXPECT_EQ((saved.nextHeartTime - due) % (60 * kSecond), 0)
            << "due times stay on the minute";
    }
}

// ---- the out-of-lives popup ----

// On the map with no lives and these coins, the popup opened by a tap on level 1.
MoreHeartPopup* OpenOutOfLives(TestWorld& w, int coins) {
    // Lives and coins are changed in memory after home is reached and before the map opens, so the
    // map shows them from its start. The result is null when the tap didn't bring up the popup,
    // which the callers assert on.
    testing::ReachHome(w);
    GameManager::dataSave.heart = 0;
    GameManager::dataSave.coin = coins;
    testing::OpenMapFromHome(w);
    w.Tap("Level_1");
    w.Frames(1);
    MoreHeartPopup* popup = MoreHeartPopup::instance.get();
    return popup && popup->gameObject()->activeSelf() ? popup : nullptr;
}

std::string CoinLabel() {
    return SelectLevelControler::instance->tCoin->text;
}

TEST(OutOfLives, ThePopupStopsTheClockAndTellsThePriceInTheCurrentLanguage) {
    TestWorld w;
    MoreHeartPopup* popup = OpenOutOfLives(w, 120);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(w.engine().time().timeScale, 0);
    const GameTextElement& texts = GameManager::Texts();
    EXPECT_EQ(popup->tNoLife->text, texts.noLives);
    EXPECT_EQ(popup->tFillLife->text, texts.payLives);
    EXPECT_EQ(popup->bBuyText->text, "Buy for 50");
    EXPECT_EQ(popup->bWatchText->text, texts.watch);

    w.Tap("moreHeartPopup/panel/bClose");
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(w.engine().time().timeScale, 1);
    EXPECT_EQ(GameManager::dataSave.heart, 0);
    EXPECT_EQ(GameManager::dataSave.coin, 120);
}

TEST(OutOfLives, EachLanguagePutsThePriceWhereItsWordingWantsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "Buy for 50"}, {"de", "Für 50 kaufen"}, {"ja", "50で購入"}, {"tr", "50 altına al"}};
    for (const auto& [language, shown] : cases) {
        SCOPED_TRACE(language);
        TestWorld w;
        testing::ReachHome(w);
        GameManager::SetLanguage(language);
        MoreHeartPopup* popup = OpenOutOfLives(w, 120);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->bBuyText->text, shown);
    }
}

TEST(OutOfLives, BuyingTakesFiftyCoinsForALifeAndTooFewCoinsOnlyFadeTheButton) {
    struct Case {
        int coins;
        float alpha;
        bool bought;
    };
    // The price and one coin below it. 50 coins end as 0 coins and 1 life with the popup closed;
    // with 49 the tap changes nothing, and the popup stays open with the clock stopped.
    for (const Case c : {Case{50, 1.0f, true}, Case{49, 0.5f, false}}) {
        SCOPED_TRACE(c.coins);
        TestWorld w;
        MoreHeartPopup* popup = OpenOutOfLives(w, c.coins);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->bBuy->targetGraphic->color.a, c.alpha);
        w.Tap("moreHeartPopup/panel/bBuy");
        EXPECT_EQ(GameManager::dataSave.coin, c.bought ? 0 : c.coins);
        EXPECT_EQ(GameManager::dataSave.heart, c.bought ? 1 : 0);
        EXPECT_EQ(popup->gameObject()->activeSelf(), !c.bought);
        EXPECT_EQ(w.engine().time().timeScale, c.bought ? 1 : 0);
        // The map behind the popup must follow the purchase at once, in both its hearts and its
        // coin label.
        EXPECT_EQ(HeartsShown(), c.bought ? 1 : 0);
        EXPECT_EQ(CoinLabel(), std::to_string(c.bought ? 0 : c.coins));
        if (c.bought) {
            w.Tap("Level_1");
            EXPECT_TRUE(w.StepUntilScene("scn_play")) << "the bought life plays a level";
        }
    }
}

// The popup stops the game clock, but lives come by the wall clock: its countdown and the map's
// run on each second, and the life that comes while it shows closes it with a word.
TEST(OutOfLives, TheCountdownRunsWhileThePopupShowsAndTheLifeThatComesClosesIt) {
    TestWorld w;
    testing::ReachHome(w);
    GameManager::dataSave.heart = 0;
    Timer().InitNextHeartTime();
    testing::OpenMapFromHome(w);
    w.Tap("Level_1");
    w.Frames(1);
    MoreHeartPopup* popup = MoreHeartPopup::instance.get();
    ASSERT_TRUE(popup && popup->gameObject()->activeSelf());
    ASSERT_EQ(w.engine().time().timeScale, 0);
    auto shows = [&](int left) {
        EXPECT_EQ(popup->tNextLife->text, "Next life in " + TimerControl::FormatCountdown(left));
        EXPECT_EQ(CountdownLabel().text, TimerControl::FormatCountdown(left));
    };
    const int left = Timer().rebornHeartTime;
    ASSERT_GT(left, 30);
    shows(left);
    std::vector<int> seen{left};
    w.Rest(20, [&] {
        if (Timer().rebornHeartTime != seen.back()) seen.push_back(Timer().rebornHeartTime);
        return false;
    });
    ASSERT_GE(seen.size(), 20u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] - 1) << i;
    EXPECT_NEAR(Timer().rebornHeartTime, left - 20, 1);
    w.Frames(1);  // the frame after a tick, as the window runs it at once
    shows(Timer().rebornHeartTime);
    EXPECT_TRUE(popup->tNextLife->gameObject()->activeSelf());

    // The last second: the life is in, the popup gone, the clock back, and the next life a full
    // minute away.
    w.Rest(Timer().rebornHeartTime + 0.5, [] { return GameManager::dataSave.heart > 0; });
    w.Frames(2);
    EXPECT_EQ(GameManager::dataSave.heart, 1);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(w.engine().time().timeScale, 1);
    EXPECT_EQ(HeartsShown(), 1);
    EXPECT_GE(Timer().rebornHeartTime, 59);
    const auto dump = MakeStateDump(w.engine());
    EXPECT_EQ(dump["map"]["moreHeartPopup"], false);
    EXPECT_EQ(dump["map"]["heartTime"], TimerControl::FormatCountdown(Timer().rebornHeartTime));
    EXPECT_EQ(dump["notices"], nlohmann::json::array({"A new life is ready!"}));
    w.Tap("Level_1");
    EXPECT_TRUE(w.StepUntilScene("scn_play")) << "the life plays a level";
}

// ---- game-clock interval timers ----

TEST(IntervalTimers, IntervalTimeAnswersOncePerIntervalAfterItIsDue) {
    // First due at 10 + 1 = 11, and the comparison is strict. The answer at 11.25 sets the next
    // due time to 12.25, so 12.2 is too early and 12.3 is not. Forcing makes the very next
    // question true, 0.01 s later.
    IntervalTime t(10, 1);
    EXPECT_FALSE(t.IsNextTime(10.5));
    EXPECT_FALSE(t.IsNextTime(11)) << "due only once the time is past";
    EXPECT_TRUE(t.IsNextTime(11.25));
    EXPECT_FALSE(t.IsNextTime(12.2)) << "counted from the answer, not from the due time";
    EXPECT_TRUE(t.IsNextTime(12.3));
    t.ForceNextTime();
    EXPECT_TRUE(t.IsNextTime(12.31));

    // Here the first due time is 10 + 3 = 13, and the two questions lie on either side of it.
    IntervalTime late(10, 3, 1);
    EXPECT_FALSE(late.IsNextTime(12.9));
    EXPECT_TRUE(late.IsNextTime(13.01));
}

TEST(IntervalTimers, HighIntervalTimeKeepsTheCadenceWhenAnswersComeLate) {
    HighIntervalTime t(1);
    std::vector<double> answers;
    // Asked every frame of 1/60 s: the answers stay on the whole seconds.
    for (int frame = 0; frame <= 10 * 60 + 30; ++frame)
        if (const double now = frame / 60.0 + 0.004; t.IsNextTime(now)) answers.push_back(now);
    // The frames cover 10.5 s, so the due times are 0, 1 and on to 10, eleven in all.
    ASSERT_EQ(answers.size(), 11u);
    // Each answer may be late by up to one frame, but the delay must not add up: counted from the
    // answers, the last ones would drift away from the whole seconds. The tiny extra allows for
    // rounding.
    for (size_t k = 0; k < answers.size(); ++k)
        EXPECT_NEAR(answers[k], static_cast<double>(k), 1.0 / 60 + 1e-9);
    EXPECT_TRUE(HighIntervalTime(5).IsNextTime(0)) << "due at once";
}

TEST(IntervalTimers, IntervalRandomTimeComesDueWithinItsBoundsAndRedrawsOnlyWhenAsked) {
    // A fixed seed makes the draws the same in every run.
    Random random(7);
    IntervalRandomTime t(2, 3);
    EXPECT_TRUE(t.IsNextTime(0.01)) << "due from the start";
    EXPECT_TRUE(t.IsNextTime(0.01)) << "asking does not redraw";
    double now = 10;
    for (int i = 0; i < 50; ++i) {
        // Answers and, being due, draws the next wait in one call, unlike IsNextTime above, which
        // can be asked again with the same result.
        ASSERT_TRUE(t.IsAutoNextTime(now, random));
        const double wait = t.nextTime - now;
        ASSERT_GE(wait, 2);
        ASSERT_LE(wait, 3);
        // Asked just before the time is due, it must say no and leave the drawn time as it is. The
        // loop then moves 0.01 s past that time, so the next round starts with a timer that is
        // due.
        EXPECT_FALSE(t.IsAutoNextTime(now + wait - 0.01, random));
        now += wait + 0.01;
    }
}

}  // namespace
}  // namespace tf
