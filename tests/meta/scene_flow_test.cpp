// Scene flow: the fading scene loader and its fader, the singleton bases, the random helper and
// the small scene components.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/board_world.h"
#include "meta/fading.h"
#include "meta/load_scene_fading.h"
#include "meta/random_center.h"
#include "meta/scene_components.h"
#include "meta/singletons.h"
#include "platform/animator.h"
#include "platform/app_services.h"
#include "support/map_steps.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;

// An engine with the game's scenes registered but none loaded.
testing::WorldOptions EmptyEngine() {
    // With startGame off no home scene comes up, so a test registers its own scenes and loads them
    // by hand.
    testing::WorldOptions options;
    options.startGame = false;
    return options;
}

// The game at its home scene, with two extra scenes to move between.
class SceneFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The home scene has to be up before the singletons below are read. A failed ASSERT in
        // SetUp makes gtest skip the test body, so the tests can use the pointers unchecked.
        ASSERT_TRUE(w.StepUntilScene("scn_home"));
        // The builder counts its runs, which lets a test tell a scene built once from one that was
        // not built or was built twice.
        w.engine().RegisterScene("scn_a", [this](Engine& e) {
            ++builtA;
            e.CreateObject("aThing");
        });
        w.engine().RegisterScene("scn_b", [this](Engine& e) {
            ++builtB;
            e.CreateObject("bThing");
        });
        fading = Fading::instance.get();
        ASSERT_NE(fading, nullptr);
        ASSERT_NE(LoadSceneFading::instance.get(), nullptr);
    }
    const std::string& scene() { return w.engine().activeSceneName(); }

    TestWorld w;
    // A plain pointer taken at the home scene and still read after a change to scn_a, so these
    // tests rely on the fader outliving the scene it was found in.
    Fading* fading = nullptr;
    int builtA = 0, builtB = 0;
};

TEST_F(SceneFlowTest, ASecondRequestDuringTheFadeIsDroppedAndTheNextOneAfterItIsTaken) {
    LoadSceneFading::LoadScene("scn_a");
    // 0.2 s falls inside the 0.5 s fade-out, so the request for scn_b arrives while the first is
    // pending. The full second that follows would show scn_b being built if the request had been
    // queued instead of dropped.
    w.Step(0.2);
    LoadSceneFading::LoadScene("scn_b");
    w.Step(1);
    EXPECT_EQ(scene(), "scn_a");
    EXPECT_EQ(builtA, 1);
    EXPECT_EQ(builtB, 0);

    LoadSceneFading::LoadScene("scn_b");
    // 0.6 s is just past the 0.5 s fade-out, enough for the switch but not for the overlay to
    // clear.
    w.Step(0.6);
    EXPECT_EQ(scene(), "scn_b");
    EXPECT_EQ(builtB, 1);
    EXPECT_EQ(w.Find("aThing"), nullptr);
}

TEST_F(SceneFlowTest, TheFadeOutWaitsOnRealTimeWhileTheGameClockIsStopped) {
    // At time scale 0 a wait counted in game time would not end. The checks at 0.45 s and 0.55 s
    // in total bracket the 0.5 s switch, and the one at 0.65 s finds the coroutine finished.
    w.engine().setTimeScale(0);
    LoadSceneFading::LoadScene("scn_a");
    w.Step(0.45);
    EXPECT_EQ(scene(), "scn_home");
    w.Step(0.1);
    EXPECT_EQ(scene(), "scn_a");
    w.Step(0.1);
    EXPECT_FALSE(LoadSceneFading::instance->loadSceneCoroutine) << "the change is over";
}

TEST_F(SceneFlowTest, TheOverlayFadesInThenIsOpaqueAfterTheSwitchAndFadesOutPerDrawingPass) {
    EXPECT_EQ(fading->alpha, 0);
    LoadSceneFading::LoadScene("scn_a");
    // The request itself only turns the direction. The alpha starts to move with the next drawing
    // pass.
    EXPECT_EQ(fading->alpha, 0);
    EXPECT_EQ(fading->fadeDir, 1);

    // The step comes from the fixed time step, not from the length of a frame, so the fade's pace
    // depends on how many passes are drawn.
    const float step = fading->fadeSpeed * w.engine().time().fixedDeltaTime;  // 0.01
    int switchedAt = -1;
    for (int frame = 1; frame <= 40; ++frame) {
        w.Frames(1);
        if (switchedAt < 0 && scene() == "scn_a") switchedAt = frame;
        // The alpha climbs up to and including the switch frame, then restarts from opaque: frame
        // 30 gives 0.30, frame 31 gives 1 - 0.01 = 0.99 and frame 40 gives 0.90. It does not go on
        // from 0.30.
        const float expected =
            switchedAt < 0 || frame == switchedAt ? frame * step : 1 - (frame - switchedAt) * step;
        ASSERT_NEAR(fading->alpha, expected, 1e-4) << "frame " << frame;
        // The fader draws last, over the whole screen.
        const auto& cmds = w.engine().lastDrawList().cmds;
        ASSERT_FALSE(cmds.empty());
        EXPECT_EQ(cmds.back().dst.x, 0);
        EXPECT_EQ(cmds.back().dst.y, 0);
        EXPECT_EQ(cmds.back().dst.w, 540);
        EXPECT_EQ(cmds.back().dst.h, 960);
        EXPECT_NEAR(cmds.back().color.a, fading->alpha, 1e-6);
    }
    EXPECT_EQ(switchedAt, 30) << "0.5 s of fade-out at 60 frames a second";

    // Every drawing pass moves it, also one made between frames (a screenshot).
    const float before = fading->alpha;
    // No frame is run here, only a drawing pass, so the alpha goes from about 0.90 to 0.89.
    w.engine().BuildDrawList();
    EXPECT_NEAR(fading->alpha, before - step, 1e-4);

    // About 89 passes are left and two seconds at 60 frames a second give 120. The exact
    // comparison with 0 holds because the alpha stops there instead of going below.
    w.Step(2);
    EXPECT_EQ(fading->alpha, 0);
    // Only a translucent command over the whole screen counts as the overlay. An opaque one of the
    // same size may belong to the scene itself.
    for (const DrawCmd& cmd : w.engine().lastDrawList().cmds)
        EXPECT_FALSE(cmd.dst.w == 540 && cmd.dst.h == 960 && cmd.color.a < 1)
            << "no overlay once clear";
}

TEST_F(SceneFlowTest, AWindowRestingBetweenFramesStillFadesOutAndInPassByPass) {
    w.Frames(30);
    LoadSceneFading::LoadScene("scn_a");
    int covered = 0;
    // The callback both counts covered passes and says when to stop. It needs all three
    // conditions: the alpha is also 0 right after the request, and the scene is already scn_a
    // while the overlay is still clearing.
    const int frames = w.Rest(4, [&] {
        if (fading->alpha >= 0.99f) ++covered;
        return scene() == "scn_a" && !LoadSceneFading::instance->loadSceneCoroutine &&
               fading->alpha == 0;
    });
    EXPECT_EQ(scene(), "scn_a");
    EXPECT_EQ(fading->alpha, 0) << "the new scene is uncovered";
    // 0.5 s out, then a hundred passes of 0.01 back in: every one of them drawn.
    EXPECT_GE(frames, 30 + 100);
    // Fading in from 1 by 0.01 leaves only the first passes at 0.99 or more. A larger count would
    // mean the overlay stood still over the new scene.
    EXPECT_LE(covered, 3) << "the screen is not left covered";
    // Two seconds at 60 frames a second would be 120 frames, so at most 8 shows that drawing has
    // all but stopped.
    EXPECT_LE(w.Rest(2), 8) << "then the quiet scene rests";
}

TEST_F(SceneFlowTest, ASceneNotInTheBuildIsRefusedWithAWarning) {
    LoadSceneFading::LoadScene("scn_nowhere");
    EXPECT_TRUE(w.log().Contains("scn_nowhere", LogLevel::Warning));
    EXPECT_FALSE(LoadSceneFading::instance->loadSceneCoroutine);
    EXPECT_EQ(fading->fadeDir, -1) << "no fade starts";
    w.Step(1);
    EXPECT_EQ(scene(), "scn_home");

    // A refused request must leave the loader idle, or this valid one would be dropped as if a
    // fade were still running.
    LoadSceneFading::LoadScene("scn_a");
    w.Step(0.6);
    EXPECT_EQ(scene(), "scn_a");
}

// ---- singleton bases ----

class Probe : public InstanceMonoBase<Probe> {
  public:
    // Shared by all Probe objects, so a total that is too high betrays work done by a copy.
    static inline int awakes = 0, starts = 0, updates = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }

  protected:
    // The hook runs for the object that becomes the registered instance. For a rejected copy it is
    // not called, which is what the awakes count checks.
    void _Awake() override { ++awakes; }
};

TEST(InstanceMonoBase, ASecondObjectIsDestroyedUnawakenedAndTheFirstStaysRegistered) {
    TestWorld w(EmptyEngine());
    w.engine().RegisterScene("a",
                             [](Engine& e) { e.CreateObject("first")->AddComponent<Probe>(); });
    w.engine().RegisterScene("b",
                             [](Engine& e) { e.CreateObject("second")->AddComponent<Probe>(); });
    // Static counters outlive a test world, so they are cleared before the first Probe is created.
    Probe::awakes = Probe::starts = Probe::updates = 0;

    w.engine().LoadScene("a");
    w.Frames(1);
    // A Ref turns false once its object is destroyed, so the test can ask later whether the first
    // is still alive.
    Ref<Probe> first = Probe::Instance;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject()->name(), "first");
    EXPECT_TRUE(first->gameObject()->persistent());
    EXPECT_EQ(Probe::awakes, 1);

    w.engine().LoadScene("b");
    w.Frames(2);
    EXPECT_EQ(w.engine().activeSceneName(), "b");
    EXPECT_EQ(w.Find("second"), nullptr);
    EXPECT_TRUE(first) << "the first survives the scene change";
    EXPECT_EQ(Probe::Instance.get(), first.get());
    EXPECT_EQ(Probe::awakes, 1);
    EXPECT_EQ(Probe::starts, 1);
    // One frame in scene a and two after the change make 3. A single update by the second object
    // would raise it.
    EXPECT_EQ(Probe::updates, 3);

    // A copy made during play, outside a scene build, does no work of its own either.
    Ref<GameObject> extra(w.engine().CreateObject("extra"));
    extra->AddComponent<Probe>();
    w.Frames(1);
    EXPECT_FALSE(extra);
    EXPECT_EQ(Probe::Instance.get(), first.get());
    EXPECT_EQ(Probe::awakes, 1);
    EXPECT_EQ(Probe::starts, 1) << "the copy's Start does not run";
    EXPECT_EQ(Probe::updates, 4) << "only the first updates";

    // Once the first is gone, a new one takes its place.
    w.engine().Destroy(first->gameObject());
    // The destroyed object is gone after this frame, and with it the registration that would have
    // made the next Probe a copy.
    w.Frames(1);
    EXPECT_FALSE(Probe::Instance);
    w.engine().CreateObject("third")->AddComponent<Probe>();
    w.Frames(1);
    ASSERT_TRUE(Probe::Instance);
    EXPECT_EQ(Probe::Instance->gameObject()->name(), "third");
    EXPECT_EQ(Probe::awakes, 2);
}

class Made : public CSingleton<Made> {
  public:
    Made() { ++made; }
    static inline int made = 0;
};

TEST(CSingleton, MadeOnFirstUseAndSharedAfterwards) {
    // The reset comes before the counter is cleared, so an instance left from an earlier run
    // cannot hide the construction counted below.
    Made::ResetInstance();
    Made::made = 0;
    EXPECT_EQ(Made::made, 0);
    Made& a = Made::Instance();
    Made& b = Made::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Made::made, 1);
    Made::ResetInstance();
}

// ---- RandomCenter ----

TEST(RandomCenter, GetRandomListGivesDistinctValuesOrTheWholeRangeInOrder) {
    // The world has to exist first, because making the RandomCenter seeds the generator of the
    // running engine.
    TestWorld w(EmptyEngine());
    RandomCenter& random = RandomCenter::Instance();
    struct Case {
        int min, max, count;
        size_t size;
        bool wholeRangeInOrder;
    };
    // max is exclusive. A count that reaches the range returns all of it in order: 0, 10, 15 gives
    // 0 to 9. Nine out of the ten values from -5 to 4 is still a random pick. Empty or reversed
    // ranges and counts of zero or less give an empty list. The last row's width does not fit in
    // an int.
    const Case cases[] = {
        {0, 10, 10, 10, true}, {0, 10, 15, 10, true}, {0, 10, 3, 3, false},
        {-5, 5, 9, 9, false},  {5, 5, 3, 0, false},   {7, 3, 2, 0, false},
        {0, 10, 0, 0, false},  {0, 10, -2, 0, false}, {INT_MIN, INT_MAX, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + "," + std::to_string(c.max) + "," +
                     std::to_string(c.count));
        const std::vector<int> list = random.GetRandomList(c.min, c.max, c.count);
        ASSERT_EQ(list.size(), c.size);
        EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size()) << "distinct";
        for (int v : list) EXPECT_TRUE(v >= c.min && v < c.max) << v;
        if (c.wholeRangeInOrder) {
            EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        }
    }
}

TEST(RandomCenter, SeedsTheSharedGeneratorWithTheMillisecondsOfTheClock) {
    TestWorld w(EmptyEngine());
    w.clock().AdvanceSeconds(0.25);  // 12:00:00.250
    // Seeding happens when the instance is made, so one left by an earlier test must go first, and
    // the clock must already stand at 250 ms.
    RandomCenter::ResetInstance();
    RandomCenter::Instance();
    Random expected(250);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.engine().random().Range(0, 1 << 30), expected.Range(0, 1 << 30));
}

// ---- scene components ----

TEST(SceneComponents, DontDestroyOnLoadKeepsItsObjectOnceItStarts) {
    TestWorld w(EmptyEngine());
    w.engine().RegisterScene("a", [](Engine& e) {
        GameObject* keeper = e.CreateObject("keeper");
        // The marked object is a child, and it is looked up below as keeper/marked, so its parent
        // has to survive the scene change with it.
        e.CreateObject("marked", keeper)->AddComponent<DontDestroyOnLoad>();
        e.CreateObject("plain");
    });
    w.engine().RegisterScene("b", [](Engine&) {});
    w.engine().LoadScene("a");
    // This frame lets the component start before scene b replaces the scene. The plain object is
    // the control that shows the change really clears objects.
    w.Frames(1);
    w.engine().LoadScene("b");
    w.Frames(1);
    EXPECT_NE(w.Find("keeper/marked"), nullptr);
    EXPECT_EQ(w.Find("plain"), nullptr);
}

TEST(SceneComponents, OnEndAnimationActions) {
    TestWorld w(EmptyEngine());
    GameObject* o = w.engine().CreateObject("animated");
    auto* ani = o->AddComponent<Animator>();
    AnimClip grow;
    grow.keys = {{0, std::nullopt, Vec3{1, 1, 1}, std::nullopt},
                 {1, std::nullopt, Vec3{3, 3, 1}, std::nullopt}};
    ani->clips["grow"] = grow;
    auto* end = o->AddComponent<OnEndAnimation>();
    w.Frames(1);
    ASSERT_EQ(end->ani, ani) << "found on its own object when created";
    ani->Play("grow");
    // The clip's last key is at 1, so at 0.25 a running animator would still be changing the scale
    // during the next quarter second.
    w.Step(0.25);

    end->StopAni();
    EXPECT_EQ(ani->GetFloat("Speed"), 0);
    const float scale = o->transform().localScale.x;
    w.Step(0.25);
    EXPECT_EQ(o->transform().localScale.x, scale) << "a stopped animator holds still";

    end->DisableAni();
    EXPECT_FALSE(ani->enabled());

    end->Disable();
    EXPECT_FALSE(o->activeSelf());

    o->SetActive(true);
    // Destruction takes effect with the next frame, after which the raw pointer o must not be
    // used. The Ref can be asked on both sides of it.
    Ref<GameObject> ref(o);
    end->Destroy();
    EXPECT_TRUE(ref);
    w.Frames(1);
    EXPECT_FALSE(ref);
}

// A quick player's second tap lands while the first one's scene change is fading out: the
// leaving scene's buttons must not change the level (or anything else) for a load that the
// loader then drops.
TEST(QuickTaps, ASecondTapDuringTheFadeChangesNothing) {
    using testing::BoardWorld;
    auto wonLevelOne = [](BoardWorld& w) {
        w.Play(testing::MakeLevel(20, TGT_SCORE, 1), {testing::kSquare});
        w.Place(0, 5, 5);
        w.Step(5.5);
        ASSERT_TRUE(w.Shown("winPopup/panel/bNext"));
    };
    auto mapWithThreeOpen = [](BoardWorld& w) {
        testing::ReachHome(w);
        // Raised before the map is opened, so that Level_2 and Level_3 are both open to a tap.
        GameManager::dataSave.levelMax = 3;
        testing::OpenMapFromHome(w);
    };
    struct Case {
        std::string name;
        std::function<void(BoardWorld&)> reach;
        std::string first, second;
        std::string scene;  // where the first tap leads
        int level;          // the current level afterwards
        int lastLevel;      // the last level played, as stored
    };
    // In the first row the level goes from 1 to 2, and a second Next that counted would make it 3.
    // The stored last level stays 1 there, while tapping Level_2 on the map stores 2.
    const Case cases[] = {
        {"Next twice", wonLevelOne, "winPopup/panel/bNext", "winPopup/panel/bNext", "scn_play", 2,
         1},
        {"Menu, then Next", wonLevelOne, "winPopup/panel/bMenu", "winPopup/panel/bNext",
         "scn_selectLevel", 1, 1},
        {"Replay, then Next", wonLevelOne, "winPopup/panel/bReplay", "winPopup/panel/bNext",
         "scn_play", 1, 1},
        {"two level buttons", mapWithThreeOpen, "Level_2", "Level_3", "scn_play", 2, 2},
        {"home, then a level", mapWithThreeOpen, "bHome", "Level_3", "scn_home", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        c.reach(w);
        // An ASSERT inside the reach lambda leaves only that lambda, so the failure has to be
        // picked up here before tapping buttons that may not be there.
        if (::testing::Test::HasFatalFailure()) return;
        w.Tap(c.first);
        // Without a running fade the second tap would test nothing. The 1.5 s afterwards leaves
        // time for a wrongly kept second request to show its scene.
        ASSERT_TRUE(LoadSceneFading::instance->loadSceneCoroutine) << "the fade is under way";
        w.Tap(c.second);
        w.Step(1.5);
        EXPECT_EQ(w.engine().activeSceneName(), c.scene);
        EXPECT_EQ(GameManager::currentLevel, c.level);
        EXPECT_EQ(testing::StoredProgress(w).lastLevel, c.lastLevel);
        EXPECT_LE(GameManager::currentLevel, GameManager::dataSave.levelMax) << "a locked level";
    }
}

// The back key through the real scenes, one step after another: each row is one input and what
// the game shows once it has settled.
TEST(BackKey, GoesBackOneStepAtATime) {
    testing::BoardWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    Engine& e = w.engine();
    auto scene = [&] { return e.activeSceneName(); };
    auto quitAsked = [&] { return w.Shown("quitPopup"); };
    // Both signs are needed: the popup on screen and the game clock stopped.
    auto paused = [&] { return w.Shown("pausePopup") && e.time().timeScale == 0; };
    struct Row {
        const char* what;
        std::string line;
        double settle;
        std::function<bool()> holds;
        int extraPresses = 0;  // more back presses in the same frame
    };
    // The rows share one world, so each starts from the state the one before it left, and their
    // order matters. The conditions capture by reference and are evaluated after the settling
    // time. Fade rows settle for 0.1 s to look inside the fade and for 2 s to look past it.
    const Row rows[] = {
        {"home: asks whether to quit", "key back", 0.1,
         [&] { return quitAsked() && scene() == "scn_home"; }},
        {"the prompt: closed", "key back", 0.1, [&] { return !quitAsked(); }},
        {"two presses in one frame: one step", "key back", 0.1, [&] { return quitAsked(); }, 1},
        {"the prompt's No: closed", "tap quitPopup/panel/bNo", 0.1,
         [&] { return !quitAsked() && !e.app().quitRequested(); }},
        {"to the map", "tap bPlay", 2, [&] { return scene() == "scn_selectLevel"; }},
        {"the map: home, through the fade", "key back", 0.1,
         [&] { return LoadSceneFading::Busy() && scene() == "scn_selectLevel"; }},
        {"during the fade: nothing", "key back", 2,
         [&] { return scene() == "scn_home" && !LoadSceneFading::Busy() && !quitAsked(); }},
        {"to the map again", "tap bPlay", 2, [&] { return scene() == "scn_selectLevel"; }},
        {"the coin shop", "tap bMoreCoin", 0.5, [&] { return w.Shown("moreCoinPopup"); }},
        {"the coin shop: closed, the map stays", "key back", 0.5,
         [&] { return !w.Shown("moreCoinPopup") && scene() == "scn_selectLevel"; }},
        {"a level", "level 1", 2, [&] { return w.Game() && w.Shown("targetPopup"); }},
        {"the goal popup: closed", "key back", 0.1,
         [&] { return !w.Shown("targetPopup") && !paused(); }},
        {"the level: paused", "key back", 0.1, paused},
        {"the pause popup: resumed", "key back", 0.1,
         [&] { return !w.Shown("pausePopup") && e.time().timeScale == 1; }},
        {"the booster popup", "tap bBooster", 0.5, [&] { return w.Shown("boosterPopup"); }},
        {"the booster popup: closed, not paused", "key back", 0.1,
         [&] { return !w.Shown("boosterPopup") && !paused() && w.Game(); }},
        {"paused again", "key back", 0.1, paused},
        {"the pause popup's map", "tap pausePopup/panel/bMenu", 2,
         [&] { return scene() == "scn_selectLevel"; }},
        {"home", "key back", 2, [&] { return scene() == "scn_home"; }},
        {"asked again", "key back", 0.1, quitAsked},
        {"the prompt's Yes: quits", "tap quitPopup/panel/bYes", 0.1,
         [&] { return e.app().quitRequested(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The extra press is queued ahead of the row's own. If both counted, the quit prompt would
        // open and close again, and the row expecting it open would fail.
        for (int k = 0; k < row.extraPresses; ++k) e.input().PushBack();
        ASSERT_TRUE(w.RunScriptLine(row.line));
        w.Step(row.settle);
        // A fatal check, since the rows after a failed one would start from the wrong screen.
        ASSERT_TRUE(row.holds());
    }
}

}  // namespace
}  // namespace tf
