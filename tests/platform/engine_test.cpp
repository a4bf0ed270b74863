// The engine contracts the game leans on: routines and delayed calls, the hook order, deferred
// destruction, scene loading, events, pointer routing and the UI layout and drawing.
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/components.h"
#include "platform/headless/logging_audio_device.h"
#include "platform/headless/memory_store.h"
#include "platform/headless/null_renderer.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "support/test_world.h"

namespace tf {
namespace {

// The delays below turn into frame counts at this step: 0.5 s of game time at normal speed is 30
// ticks, and at half speed, where a tick adds only 1/120 s to the game clock, it is 60.
constexpr double kFrame = 1.0 / 60.0;

// An engine with the game's scenes registered but none loaded.
testing::WorldOptions EmptyEngine() {
    testing::WorldOptions options;
    options.startGame = false;
    return options;
}

// A behaviour that notes its hooks and pointer presses as "tag Hook".
class Recorder : public Behaviour {
  public:
    // May stay null, and then the recorder notes nothing; tests that only need an owner for
    // routines or delayed calls leave it so. The list is not owned and has to outlive the engine,
    // because OnDestroy still writes to it while the engine is torn down.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    int steps = 0;  // touched by routines, so a routine resumed after its owner died is caught

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnPointerDown() override { Note("down"); }
    void OnPointerUp() override { Note("up"); }
    void OnPointerClick() override { Note("click"); }

  private:
    void Note(const char* hook) {
        // An empty tag leaves the bare hook name, so a lone recorder writes "Awake" where one
        // tagged "child" writes "child Awake".
        if (log) log->push_back(tag.empty() ? hook : tag + " " + hook);
    }
};

// An empty engine on the headless backend, with the shipped sprites.
class EngineTest : public ::testing::Test {
  protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(kFrame);
    }
    // Makes an object, at the root when parent is null, with one recorder tagged by the object's
    // name. The log and tag are set after AddComponent has returned, yet tests expect to read
    // lines such as "c Awake": they rely on Awake of an active object coming with the next frame
    // and not inside AddComponent.
    Recorder* MakeRecorder(const std::string& name, std::vector<std::string>* log = nullptr,
                           GameObject* parent = nullptr) {
        auto* r = engine.CreateObject(name, parent)->AddComponent<Recorder>();
        r->log = log;
        r->tag = name;
        return r;
    }

    // Hooks noted by recorders; declared before the engine, whose end still runs OnDestroy.
    std::vector<std::string> hooks;
    // Has to stay above the two members that follow, whose initialisers read from it; members are
    // built in the order they are declared.
    testing::TestWorld world{EmptyEngine()};
    Engine& engine = world.engine();
    CaptureSink* log_ = &world.log();
};

// ---- routines ----

// Sets *freed when the routine's frame is destroyed, however the routine ends.
struct FrameGuard {
    // The flag must outlive the routine's frame, since the destructor writes through this pointer
    // whenever that frame goes.
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

// Leaves *steps one higher when it is started and two higher once the wait is over, so a caller
// reads from the count which side of the wait the routine is on. The awaiter is taken by value and
// so lives in the coroutine's own frame; the counter belongs to the caller and must outlast the
// routine.
Routine StepThenWait(int* steps, WaitAwaiter wait) {
    ++*steps;
    co_await wait;
    ++*steps;
}

// Has no end of its own, so it stops only when its frame is destroyed from outside. The guard is a
// local of that frame: destroying the frame while it is suspended at the co_await still runs the
// guard's destructor, which is how a test sees that the memory was given back and not just that
// the steps ceased.
Routine LoopEveryFrame(Recorder* owner, int* steps, bool* freed) {
    FrameGuard guard{freed};
    for (;;) {
        ++owner->steps;
        ++*steps;
        co_await NextFrame();
    }
}

TEST_F(EngineTest, RoutineRunsItsFirstStepAtOnceAndResumesOnItsClock) {
    struct Case {
        const char* name;
        // A function and not a ready-made awaiter, because the wait is to be made after the time
        // scale is set and the start frame is known; the predicate case builds its target, start +
        // 5, from that frame.
        std::function<WaitAwaiter(int64_t startFrame)> wait;
        float timeScale;
        int framesUntilResumed;  // -1: not within 120 frames
    };
    // The two clocks part when the scale is 0: a wait in game seconds makes no progress, while the
    // same 0.5 s in real seconds still ends after 30 ticks. A scale of 0.5 doubles the first count
    // to 60.
    const Case cases[] = {
        {"next frame", [](int64_t) { return NextFrame(); }, 1, 1},
        {"game seconds", [](int64_t) { return WaitSeconds(0.5); }, 1, 30},
        {"game seconds at half speed", [](int64_t) { return WaitSeconds(0.5); }, 0.5f, 60},
        {"game seconds with the clock stopped", [](int64_t) { return WaitSeconds(0.5); }, 0, -1},
        {"real seconds with the clock stopped", [](int64_t) { return WaitRealSeconds(0.5); }, 0,
         30},
        {"until a predicate holds",
         [this](int64_t start) {
             return WaitUntil([this, start] { return engine.time().frameCount >= start + 5; });
         },
         1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder* host = MakeRecorder("host");
        // Gives the new host a frame to wake and start before the routine is put on it.
        Frames(1);
        engine.setTimeScale(c.timeScale);
        const int64_t startFrame = engine.time().frameCount;
        int steps = 0;
        host->StartCoroutine(StepThenWait(&steps, c.wait(startFrame)));
        EXPECT_EQ(steps, 1) << "the first step runs inside StartCoroutine";
        int resumedAfter = -1;
        // Ticks one frame at a time so that the exact frame of the second step is caught. If it
        // does not come within 120 frames, resumedAfter keeps its -1, which is what the stopped
        // game clock expects.
        for (int i = 1; i <= 120 && resumedAfter < 0; ++i) {
            Frames(1);
            if (steps == 2) resumedAfter = static_cast<int>(engine.time().frameCount - startFrame);
        }
        EXPECT_EQ(resumedAfter, c.framesUntilResumed);
        engine.setTimeScale(1);
        // With the clock stopped the routine is still waiting here and holds a pointer to this
        // pass's steps. Destroying its owner and ticking once ends it before that variable goes
        // out of scope; the single frame is far short of the 0.5 s it waits for.
        engine.Destroy(host->gameObject());
        Frames(1);
    }
}

TEST_F(EngineTest, RoutineEndsWithItsOwnerOrItsHandleButNotWithADisabledBehaviour) {
    struct Case {
        const char* name;
        std::function<void(Recorder*, RoutineHandle)> act;
        int stepsAfter;  // steps three frames after the act (3 before it)
    };
    // Each act comes after 3 steps. Switching off the object or its parent, or stopping by handle,
    // ends the routine there and then, so the count stays 3. A disabled behaviour loses its Update
    // but keeps its routines, which gives 3 + 3 = 6.
    const Case cases[] = {
        // Destruction waits for the end of the frame, so that frame's step still runs.
        {"owner destroyed", [this](Recorder* r, RoutineHandle) { engine.Destroy(r->gameObject()); },
         4},
        {"object deactivated",
         [](Recorder* r, RoutineHandle) { r->gameObject()->SetActive(false); }, 3},
        {"parent deactivated",
         [](Recorder* r, RoutineHandle) { r->gameObject()->parent()->SetActive(false); }, 3},
        {"stopped by handle", [](Recorder* r, RoutineHandle h) { r->StopCoroutine(h); }, 3},
        {"behaviour disabled", [](Recorder* r, RoutineHandle) { r->setEnabled(false); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six steps means the routine ran in all three frames after the act; the other cases give
        // 3 or 4 and have ended.
        const bool keepsRunning = c.stepsAfter == 6;
        GameObject* parent = engine.CreateObject("parent");
        Recorder* host = MakeRecorder("host", nullptr, parent);
        // In the case that destroys the owner, the raw host pointer is dead after the three
        // frames; this reference reads null then and guards the later use of host.
        Ref<GameObject> hostObject(host->gameObject());
        Frames(1);
        int steps = 0;
        bool freed = false;
        const RoutineHandle handle = host->StartCoroutine(LoopEveryFrame(host, &steps, &freed));
        Frames(2);
        // One step inside StartCoroutine and one in each of the two frames.
        ASSERT_EQ(steps, 3);
        ASSERT_TRUE(engine.IsRoutineRunning(handle));

        c.act(host, handle);
        Frames(3);
        EXPECT_EQ(steps, c.stepsAfter);
        EXPECT_EQ(engine.IsRoutineRunning(handle), keepsRunning);
        EXPECT_EQ(freed, !keepsRunning) << "an ended routine's frame is freed";
        // Switching the object back on does not bring an ended routine back.
        if (hostObject) {
            // Both flags are set because the cases switch off different ones; setting a flag that
            // is already on is harmless here. The ended routines must stay at their count, and the
            // one that kept running goes from 6 to 8.
            parent->SetActive(true);
            host->gameObject()->SetActive(true);
            Frames(2);
            EXPECT_EQ(steps, c.stepsAfter + (keepsRunning ? 2 : 0));
        }
        // Takes the host along in the cases where it still lives. The frames that follow let the
        // destruction happen, so that the last running routine is gone, and its guard has written
        // to freed, before this pass's locals end.
        engine.Destroy(parent);
        Frames(2);
        EXPECT_TRUE(freed);
    }
}

Routine Child(int* started, int* finished) {
    ++*started;
    co_await NextFrame();
    ++*finished;
}

// Waits a frame first, so that the children are started from a step the engine itself is resuming
// and not from the test's own StartCoroutine call. That is the delicate moment: the set of
// routines grows while the engine is working through it.
Routine Spawner(Recorder* owner, int count, int* started, int* finished) {
    co_await NextFrame();
    for (int i = 0; i < count; ++i) owner->StartCoroutine(Child(started, finished));
    co_await NextFrame();
}

TEST_F(EngineTest, RoutinesStartedByARunningRoutineAreScheduledSafely) {
    Recorder* host = MakeRecorder("host");
    int started = 0, finished = 0;
    host->StartCoroutine(Spawner(host, 50, &started, &finished));
    // This frame resumes the spawner, and the first step of each child runs inside its
    // StartCoroutine, so started reaches 50 at once. The children must not be resumed again in the
    // same frame, or finished would no longer be 0: NextFrame means a later frame even for a
    // routine born in the middle of this one.
    Frames(1);
    EXPECT_EQ(started, 50);
    EXPECT_EQ(finished, 0);
    Frames(1);
    EXPECT_EQ(finished, 50);
}

TEST_F(EngineTest, DelayedAndRepeatingCallsRunOnGameTimeAndEndWithTheirOwner) {
    Recorder* host = MakeRecorder("host");
    Frames(1);
    int once = 0, repeated = 0;
    host->Invoke([&] { ++once; }, 0.5);
    // First after 0.2 s, then every 0.1 s: frames 12, 18, 24 and 30. Stopping at frame 29 leaves
    // three calls made, and frame 30 brings both the fourth and the single call at 0.5 s.
    host->InvokeRepeating([&] { ++repeated; }, 0.2, 0.1);
    Frames(29);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 3);  // at 0.2, 0.3 and 0.4 s
    Frames(1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 4);

    // A whole second of ticks passes, room for ten repeats, and none may run.
    engine.setTimeScale(0);
    Frames(60);
    EXPECT_EQ(repeated, 4) << "the game clock stands still";
    engine.setTimeScale(1);

    // Put in the queue just before its owner is destroyed. The 60 frames after that go well past
    // its 0.5 s and past many repeats, so unchanged counts show that pending calls go with the
    // owner.
    host->Invoke([&] { ++once; }, 0.5);
    engine.Destroy(host->gameObject());
    Frames(60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 4);
}

// ---- resting between frames ----

TEST(EngineRest, AfterAFrameTheEngineTellsWhenItNextNeedsOne) {
    // The answer that stands for no frame needed at all. It is compared exactly, while waits with
    // a length are compared within a tolerance.
    constexpr double kNever = Behaviour::kNoChange;
    auto frames = [](Engine& e, int n) {
        for (int i = 0; i < n; ++i) e.Tick(kFrame);
    };
    // Puts a looping one-second clip on the host and plays it. With framesPerSecond at 0 the
    // engine wants a frame without delay; with 15 it may rest 1/15 s between redraws.
    auto animate = [&](Engine& e, Behaviour* host, float timeScale, float framesPerSecond) {
        auto* animator = host->gameObject()->AddComponent<Animator>();
        AnimClip clip;
        clip.loop = true;
        // Two keys with different values, at 0 s and 1 s, so that there is something to animate
        // between them; the other two optional values are left empty.
        clip.keys = {{0, std::nullopt, Vec3{1, 1, 1}, std::nullopt},
                     {1, std::nullopt, Vec3{2, 2, 1}, std::nullopt}};
        animator->clips["loop"] = clip;
        animator->framesPerSecond = framesPerSecond;
        animator->Play("loop");
        e.setTimeScale(timeScale);
        // Two frames get the new component past its start. Without them the answer could be 0
        // merely because a behaviour was waiting to be started, as in a case further down, and
        // would say nothing about the animation.
        frames(e, 2);
    };
    // Handed to StepThenWait, which needs a counter; its value is not checked. It stands outside
    // the loop so that it outlives each world and the routines still waiting in it.
    int steps = 0;
    struct Case {
        const char* name;
        std::function<void(Engine&, Behaviour*)> set;
        double expected;
    };
    const Case cases[] = {
        {"nothing to do", [](Engine&, Behaviour*) {}, kNever},
        {"a delayed call at half speed",
         [](Engine& e, Behaviour* host) {
             // The answer is in real seconds: 0.5 s of game time at half speed takes 1.0 s to
             // pass.
             e.setTimeScale(0.5f);
             host->Invoke([] {}, 0.5);
         },
         1.0},
        {"a delayed call with the game clock stopped",
         [](Engine& e, Behaviour* host) {
             // With the game clock at 0 the due time cannot come nearer, so the call gives no
             // reason for a frame however short its delay. A change of the scale has to come from
             // other work.
             e.setTimeScale(0);
             host->InvokeRepeating([] {}, 0.5, 1);
         },
         kNever},
        {"a routine waiting real time with the game clock stopped",
         [&](Engine& e, Behaviour* host) {
             e.setTimeScale(0);
             host->StartCoroutine(StepThenWait(&steps, WaitRealSeconds(0.3)));
         },
         0.3},
        {"a delayed destroy",
         [](Engine& e, Behaviour* host) {
             e.Destroy(e.CreateObject("spark", host->gameObject()), 0.4);
         },
         0.4},
        {"a routine waiting a frame",
         [&](Engine&, Behaviour* host) { host->StartCoroutine(StepThenWait(&steps, NextFrame())); },
         0},
        {"a routine waiting a condition that only other work can change",
         [&](Engine&, Behaviour* host) {
             // A predicate is not polled by waking the engine for it. Whatever makes the condition
             // true has to bring about a frame itself, or the routine goes on waiting.
             host->StartCoroutine(StepThenWait(&steps, WaitUntil([] { return false; })));
         },
         kNever},
        {"a finger held down",
         [&](Engine& e, Behaviour*) {
             // The frame after the push takes the event in, so what is measured is the state of a
             // finger held down and not an event still in the queue.
             e.input().PushPointerDown({10, 10});
             frames(e, 1);
         },
         0},
        {"a scene switch asked for",
         [](Engine& e, Behaviour*) {
             e.RegisterScene("next", [](Engine&) {});
             e.LoadScene("next");
         },
         0},
        {"a behaviour made and not yet started",
         [](Engine& e, Behaviour* host) {
             e.CreateObject("late", host->gameObject())->AddComponent<Recorder>();
         },
         0},
        {"a delayed call that has just run, which Update has yet to see",
         [&](Engine& e, Behaviour* host) {
             // Due at once, so the following frame runs it and the queue is empty again. The
             // engine still asks for one more frame, because the call may have changed something
             // that an Update has not looked at yet.
             host->Invoke([] {}, 0);
             frames(e, 1);
         },
         0},
        {"an animation", [&](Engine& e, Behaviour* host) { animate(e, host, 1, 0); }, 0},
        {"a gentle loop redrawn 15 times a second",
         [&](Engine& e, Behaviour* host) { animate(e, host, 1, 15); }, 1.0 / 15},
        {"an animation on the stopped game clock",
         [&](Engine& e, Behaviour* host) { animate(e, host, 0, 0); }, kNever},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, as leftover calls, a held finger or a changed time scale
        // would colour the next answer.
        testing::TestWorld world{EmptyEngine()};
        Engine& e = world.engine();
        Behaviour* host = e.CreateObject("host")->AddComponent<Recorder>();
        // Takes the host through its start, after which an idle engine must ask for nothing. The
        // check below makes sure that what a case reports comes from its own setup.
        frames(e, 2);
        ASSERT_EQ(e.SecondsToNextFrame(), kNever) << "an engine at rest";
        c.set(e, host);
        if (c.expected == kNever) {
            EXPECT_EQ(e.SecondsToNextFrame(), kNever);
        } else {
            EXPECT_NEAR(e.SecondsToNextFrame(), c.expected, 1e-9);
        }
    }
}

// ---- hooks and lifetime ----

TEST_F(EngineTest, HooksRunInOrderAndAwakeWaitsForAnInactiveObject) {
    std::vector<std::string>& log = hooks;
    GameObject* object = engine.CreateObject("o");
    object->SetActive(false);
    // Added while the object is off, so that log and order can be watched from before the first
    // hook. Two frames pass without Awake, which shows that it depends on the object's state and
    // not on time.
    auto* r = object->AddComponent<Recorder>();
    r->log = &log;
    Frames(2);
    EXPECT_TRUE(log.empty()) << "nothing wakes while the object is off";

    // Awake and OnEnable run inside this call, before it returns. Start is left to the next frame,
    // just before the first Update.
    object->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    Frames(2);
    // Off and on again between two frames gives one OnDisable and one OnEnable, both at once.
    // Awake and Start do not come a second time.
    object->SetActive(false);
    object->SetActive(true);
    Frames(1);
    engine.Destroy(object);
    EXPECT_EQ(log.back(), "Update") << "destruction waits for the end of the frame";
    // The frame that carries out the destruction still runs an Update first, then OnDisable and
    // OnDestroy. That makes four updates in total: two before the switch, one after it and this
    // one.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "Update",
                                             "OnDisable", "OnEnable", "Update", "Update",
                                             "OnDisable", "OnDestroy"}));
}

TEST_F(EngineTest, ChildAwakesWhenItsParentIsSwitchedOn) {
    std::vector<std::string>& log = hooks;
    GameObject* parent = engine.CreateObject("parent");
    parent->SetActive(false);
    MakeRecorder("child", &log, parent);
    Frames(1);
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"child Awake", "child OnEnable", "child Start",
                                             "child Update"}));
}

// Behaviours parked on switched-off objects stay parked through frames that make new ones,
// and wake, in their order, whichever way their object comes on: its parent's flag or a new
// parent. The hierarchy state follows every move.
TEST_F(EngineTest, ParkedBehavioursWakeWhenAFlagOrANewParentSwitchesThemOn) {
    std::vector<std::string>& log = hooks;
    GameObject* off = engine.CreateObject("off");
    off->SetActive(false);
    GameObject* shelf = engine.CreateObject("shelf");
    shelf->SetActive(false);
    Recorder* a = MakeRecorder("a", &log, off);
    Recorder* b = MakeRecorder("b", &log, shelf);
    Frames(1);
    // Made while a and b are parked, so the engine has new behaviours to wake in this frame and
    // must pass over the two older ones.
    Recorder* c = MakeRecorder("c", &log);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"c Awake", "c OnEnable", "c Start", "c Update"}));
    EXPECT_FALSE(a->gameObject()->activeInHierarchy());

    log.clear();
    // Moving b from a switched-off parent to an active one wakes it inside SetParent, with no
    // frame in between.
    b->transform().SetParent(&c->transform());
    EXPECT_TRUE(b->gameObject()->activeInHierarchy());
    // The move goes the other way for c and takes b with it: c hears OnDisable first, then its
    // child.
    c->transform().SetParent(&off->transform());
    EXPECT_FALSE(b->gameObject()->activeInHierarchy()) << "under a switched-off parent";
    // Here a wakes for the first time and so gets Awake and OnEnable, while c and b were awake
    // before and get OnEnable alone. The order goes down the tree: a and c as children of off,
    // then b under c.
    off->SetActive(true);
    EXPECT_TRUE(b->gameObject()->activeInHierarchy());
    EXPECT_EQ(log, (std::vector<std::string>{"b Awake", "b OnEnable", "c OnDisable", "b OnDisable",
                                             "a Awake", "a OnEnable", "c OnEnable", "b OnEnable"}));
}

// Destroys its target during its own Update and notes whether the target was still there.
class Killer : public Behaviour {
  public:
    Ref<GameObject> target;
    bool targetAliveAfterDestroy = false;
    void Update() override {
        // Empty until a test sets a target, and emptied again after the one use, so that later
        // updates do nothing.
        if (!target) return;
        engine().Destroy(target.get());
        // Read straight after the Destroy call and within the same Update: the reference must
        // still hold here, as other behaviours may use the object until the frame is over.
        targetAliveAfterDestroy = static_cast<bool>(target);
        target = nullptr;
    }
};

TEST_F(EngineTest, DestroyHappensAtTheEndOfTheFrameAndRefsReadNullAfterIt) {
    auto* killer = engine.CreateObject("killer")->AddComponent<Killer>();
    GameObject* victim = engine.CreateObject("victim");
    Recorder* child = MakeRecorder("child", nullptr, victim);
    Ref<GameObject> victimRef(victim);
    Ref<Recorder> childRef(child);
    killer->target = victim;
    Frames(1);
    EXPECT_TRUE(killer->targetAliveAfterDestroy);
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_EQ(engine.FindObject("victim"), nullptr);

    GameObject* later = engine.CreateObject("later");
    Ref<GameObject> laterRef(later);
    // The delay runs in game time, so 0.5 s is 30 frames: alive after 29 of them, gone after the
    // next.
    engine.Destroy(later, 0.5);
    Frames(29);
    EXPECT_TRUE(laterRef);
    Frames(1);
    EXPECT_FALSE(laterRef);
}

// ---- scenes ----

TEST_F(EngineTest, SceneLoadKeepsOnlyPersistentObjectsAndRaisesTheLoadedEvent) {
    std::vector<std::string>& log = hooks;
    std::vector<std::string> loaded;
    engine.RegisterScene("a", [&](Engine& e) {
        // Not marked as persistent, so this object has to go when scene b replaces scene a; its
        // recorder tells of it through OnDestroy.
        auto* r = e.CreateObject("scenery")->AddComponent<Recorder>();
        r->log = &log;
        r->tag = "scenery";
        GameObject* keeper = e.CreateObject("keeper");
        e.CreateObject("keeperChild", keeper);
        e.DontDestroyOnLoad(e.CreateObject("inner", keeper));  // keeps its whole root
    });
    engine.RegisterScene("b", [&](Engine& e) { e.CreateObject("bThing"); });
    engine.sceneLoaded.Subscribe([&](const std::string& name) { loaded.push_back(name); });

    engine.LoadScene("a");
    EXPECT_EQ(engine.activeSceneName(), "a") << "the first scene is built at once";
    Frames(1);
    // Held as a reference, since the object is destroyed with the scene and a raw pointer could
    // not be asked afterwards.
    Ref<GameObject> scenery(engine.FindObject("scenery"));
    ASSERT_TRUE(scenery);
    ASSERT_NE(engine.FindObject("keeper/inner"), nullptr);

    engine.LoadScene("b");
    EXPECT_EQ(engine.activeSceneName(), "a") << "the switch waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(engine.activeSceneName(), "b");
    EXPECT_FALSE(scenery);
    EXPECT_EQ(log.back(), "scenery OnDestroy");
    EXPECT_NE(engine.FindObject("bThing"), nullptr);
    GameObject* keeperChild = engine.FindObject("keeper/keeperChild");
    ASSERT_NE(keeperChild, nullptr);
    // This child was not marked itself. Marking its sibling "inner" marked their common root, and
    // with it the whole tree below.
    EXPECT_TRUE(keeperChild->persistent());
    EXPECT_EQ(loaded, (std::vector<std::string>{"a", "b"}));

    // An unknown name leaves the running scene in place and puts an error with that name in the
    // log.
    engine.LoadScene("nowhere");
    Frames(1);
    EXPECT_EQ(engine.activeSceneName(), "b");
    EXPECT_TRUE(log_->Contains("nowhere", LogLevel::Error));
}

// ---- events ----

TEST(Event, HandlerMayUnsubscribeDuringARaise) {
    Event<int> event;
    std::vector<std::string> calls;
    // Declared before the handlers because the first one captures both by reference: a handler's
    // token is known only once Subscribe has returned, and the second is not yet subscribed when
    // the first is made.
    Event<int>::Token first = 0, second = 0;
    first = event.Subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.Unsubscribe(first);
        event.Unsubscribe(second);
        event.Subscribe([&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    second = event.Subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
    // During this raise the first handler removes itself and the second, then adds a third. The
    // second is not called although it was subscribed when the raise began, and the new one has to
    // wait for the next raise. So 1 reaches only "first" and 2 reaches only "late".
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "late 2"}));
    EXPECT_EQ(event.size(), 1u);
}

// ---- HTTP client ----

// A client whose requests all end at the next poll, noting each poll in the shared hook log.
class InstantHttp : public HttpClient {
  public:
    explicit InstantHttp(std::vector<std::string>* log) : log_(log) {}
    HttpRequestId Send(HttpCall, std::function<void(const HttpResult&)> onFinished) override {
        pending_.push_back(std::move(onFinished));
        // The size after the push, so ids start at 1. Nothing looks them up here, as Abort does
        // nothing.
        return pending_.size();
    }
    void Abort(HttpRequestId) override {}
    void Poll() override {
        log_->push_back("poll");
        // The batch is taken out before anyone is notified. A callback that sends again then adds
        // to the emptied list, not to the one being walked, and its request ends at the next poll.
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& notify : due) notify(HttpResult{HttpState::Finished, 200, "OK", "{}", ""});
    }
    std::size_t InFlight() const override { return pending_.size(); }

  private:
    std::vector<std::string>* log_;
    std::vector<std::function<void(const HttpResult&)>> pending_;
};

TEST(EngineHttp, PolledOncePerFrameBeforeTheUpdatesSoAReplyIsSeenThatFrame) {
    // Stands outside the block, so it outlives the engine: both the client and the recorder write
    // to it through plain pointers.
    std::vector<std::string> hooks;
    testing::WorldOptions options = EmptyEngine();
    options.makeHttp = [&] { return std::make_unique<InstantHttp>(&hooks); };
    {
        testing::TestWorld world(options);
        Engine& engine = world.engine();
        ASSERT_NE(engine.http(), nullptr);
        auto* r = engine.CreateObject("r")->AddComponent<Recorder>();
        r->log = &hooks;
        r->tag = "r";
        // The first tick brings Awake and Start of the recorder, which are then cleared away so
        // that the list below holds steady frames only.
        engine.Tick(kFrame);
        hooks.clear();

        engine.http()->Send(HttpCall{}, [&](const HttpResult& result) {
            hooks.push_back("reply " + std::to_string(result.status));
        });
        // In the first tick the client is polled, the reply arrives, and r's Update follows, so it
        // could already use the result. The second tick shows one poll per frame even with nothing
        // under way.
        engine.Tick(kFrame);
        engine.Tick(kFrame);
        EXPECT_EQ(hooks,
                  (std::vector<std::string>{"poll", "reply 200", "r Update", "poll", "r Update"}));
    }

    // Without a client the game simply has no network.
    testing::TestWorld offline(EmptyEngine());
    EXPECT_EQ(offline.engine().http(), nullptr);
    // A frame has to get through with a null client.
    offline.engine().Tick(kFrame);
}

// ---- pointer routing ----

TEST_F(EngineTest, PressesReachTheTopmostTargetAndClickOnlyWhenReleasedOverIt) {
    std::vector<std::string>& log = hooks;
    engine.CreateObject("camera")->AddComponent<Camera>();  // 96 px per unit on 540×960
    Recorder* world = MakeRecorder("world", &log);
    world->gameObject()->AddComponent<BoxCollider2D>()->size = {2, 2};  // 174…366 × 384…576
    GameObject* canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    auto makeUi = [&](const std::string& name, Vec2 at) {
        Recorder* r = MakeRecorder(name, &log, canvas);
        r->gameObject()->AddComponent<RectTransform>()->SetAnchor({0.5f, 0.5f}, at, {200, 200});
        r->gameObject()->AddComponent<Image>()->raycastTarget = true;
        return r;
    };
    Recorder* a = makeUi("A", {0, 0});  // 220…320 × 430…530, over the collider
    makeUi("B", {0, 600});              // 220…320 × 130…230
    // Wakes the recorders and runs a frame with the new widgets in place; the notes of that start
    // are dropped before the presses.
    Frames(1);
    log.clear();

    // The first point lies in both A and the collider, the second in the collider's corner but
    // left of and above A, the third in B alone, and the last outside all of them.
    const Vec2 overA{270, 480}, worldOnly{180, 400}, overB{270, 180}, nothing{20, 20};
    struct Case {
        const char* name;
        Vec2 press, release;
        std::vector<std::string> expected;
    };
    // The object that took the press also gets the release, wherever the finger is by then. A
    // click comes on top only if the release is over that same object, and a press on nothing
    // gives nothing, even when the finger ends over A.
    const Case cases[] = {
        {"UI above the collider", overA, overA, {"A down", "A up", "A click"}},
        {"released off the object", overA, nothing, {"A down", "A up"}},
        {"released over another object", overA, overB, {"A down", "A up"}},
        {"collider alone", worldOnly, worldOnly, {"world down", "world up", "world click"}},
        {"pressed on nothing", nothing, overA, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.input().PushPointerDown(c.press);
        Frames(1);
        engine.input().PushPointerUp(c.release);
        Frames(1);
        std::vector<std::string> presses;
        // The recorders write an Update line in each frame as well; those are left out, as only
        // the pointer calls matter here.
        for (auto& line : log)
            if (!line.ends_with("Update")) presses.push_back(line);
        EXPECT_EQ(presses, c.expected);
        log.clear();
    }

    a->gameObject()->SetActive(false);
    // Drops the OnDisable that A has just noted.
    log.clear();
    // Press and release are both queued before a single tick. Neither may be lost: down, up and
    // click all come in that one frame, in this order.
    engine.input().PushPointerDown(overA);
    engine.input().PushPointerUp(overA);
    Frames(1);
    std::erase_if(log, [](const std::string& line) { return line.ends_with("Update"); });
    EXPECT_EQ(log, (std::vector<std::string>{"world down", "world up", "world click"}))
        << "a switched-off widget no longer covers the collider";
}

// ---- UI layout and drawing ----

TEST_F(EngineTest, LayoutPlacesRectsByAnchorsAndParentScale) {
    GameObject* canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    // Sets the layout fields one by one, with a minimum and a maximum anchor that may differ;
    // where they do, the rectangle stretches with its parent and size is added to the stretched
    // length.
    auto place = [](GameObject* parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 pos,
                    Vec2 size) {
        GameObject* o = parent->engine().CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    };
    // 540×960 shows the 1080×1920 reference at half size.
    RectTransform* corner = place(canvas, "corner", {1, 1}, {1, 1}, {-100, -50}, {200, 100});
    // 400 × 200 reference px are 200 × 100 on the screen, and the scale of 2 makes that 400 × 200
    // about the centre (270, 480). So the left edge is at 270 - 200 = 70 and the top at 480 - 100
    // = 380.
    RectTransform* panel = place(canvas, "panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    panel->gameObject()->transform().localScale = {2, 2, 1};  // about its pivot, the centre
    // Anchors from 0 to half the width and over the full height, with no size added: half of the
    // scaled panel, 200 × 200 px. The parent's scale reaches the child through this.
    RectTransform* leftHalf =
        place(panel->gameObject(), "leftHalf", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    // A negative size shrinks the stretched rectangle: 1080 - 40 = 1040 reference px, which is 520
    // on the screen, with an inset of 10 px on each side.
    RectTransform* stretched = place(canvas, "stretched", {0, 0}, {1, 1}, {0, 0}, {-40, -40});
    // The rectangles are worked out while the draw list is built; no tick is needed before
    // screenRect is read.
    engine.BuildDrawList();

    struct Case {
        const char* name;
        const RectTransform* rt;
        // In screen px with y running down from the top, whereas anchors and positions run
        // upwards. The corner shows it: its centre is 50 px left of and 25 px below the screen's
        // top right, which puts it at (440, 0).
        Rect expected;
    };
    const Case cases[] = {
        {"top-right corner", corner, {440, 0, 100, 50}},
        {"scaled panel", panel, {70, 380, 400, 200}},
        {"left half of the scaled panel", leftHalf, {70, 380, 200, 200}},
        {"stretched with an inset", stretched, {10, 10, 520, 940}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.rt->screenRect.x, c.expected.x, 1e-3);
        EXPECT_NEAR(c.rt->screenRect.y, c.expected.y, 1e-3);
        EXPECT_NEAR(c.rt->screenRect.w, c.expected.w, 1e-3);
        EXPECT_NEAR(c.rt->screenRect.h, c.expected.h, 1e-3);
    }
}

TEST_F(EngineTest, FillAmountCropsTheImage) {
    GameObject* canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    GameObject* bar = engine.CreateObject("bar", canvas);
    bar->AddComponent<RectTransform>()->SetAnchor({0.5f, 0.5f}, {0, 0}, {400, 200});
    auto* image = bar->AddComponent<Image>();
    image->sprite = engine.sprites().Get("bar_fill");
    // The bar uncropped: 400 × 200 reference px at half scale, centred on (270, 480).
    const Rect full{170, 430, 200, 100};

    struct Case {
        FillMethod method;
        float amount;
        bool drawn;
        Rect dst;
        // The right and the top edge of the piece of the picture that is shown. They must shrink
        // along with dst, otherwise the whole picture would be squeezed into the smaller bar
        // instead of being cropped.
        float u1, v0;
    };
    // A horizontal fill keeps the left part: a quarter of 200 px is 50. A vertical one keeps the
    // bottom: 25 px high, starting at 430 + 75 = 505, with the picture read from 0.75 down. An
    // amount of 0 draws no command at all, 1.5 is held to 1, and without a fill method the amount
    // is ignored.
    const Case cases[] = {
        {FillMethod::Horizontal, 0.25f, true, {170, 430, 50, 100}, 0.25f, 0},
        {FillMethod::Vertical, 0.25f, true, {170, 505, 200, 25}, 1, 0.75f},
        {FillMethod::Horizontal, 0, false, {}, 0, 0},
        {FillMethod::Horizontal, 1.5f, true, full, 1, 0},
        {FillMethod::None, 0.3f, true, full, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method) * 10 + c.amount);
        image->fillMethod = c.method;
        image->fillAmount = c.amount;
        engine.BuildDrawList();
        const auto& cmds = engine.lastDrawList().cmds;
        ASSERT_EQ(cmds.size(), c.drawn ? 1u : 0u);
        // There is no first command to look at in this case.
        if (!c.drawn) continue;
        EXPECT_NEAR(cmds[0].dst.x, c.dst.x, 1e-3);
        EXPECT_NEAR(cmds[0].dst.y, c.dst.y, 1e-3);
        EXPECT_NEAR(cmds[0].dst.w, c.dst.w, 1e-3);
        EXPECT_NEAR(cmds[0].dst.h, c.dst.h, 1e-3);
        EXPECT_FLOAT_EQ(cmds[0].u1, c.u1);
        EXPECT_FLOAT_EQ(cmds[0].v0, c.v0);
    }
}

TEST_F(EngineTest, RichTextDrawsInlineSpritesByName) {
    GameObject* canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    GameObject* label = engine.CreateObject("label", canvas);
    label->AddComponent<RectTransform>()->SetAnchor({0.5f, 0.5f}, {0, 0}, {1000, 200});
    auto* rich = label->AddComponent<RichText>();
    rich->fontSize = 48;

    struct Case {
        std::string text;
        const char* sprite;  // drawn inline, or (with `missing`) the name that is refused
        bool missing = false;
    };
    // The name may stand bare or in quotes, and after other tags. The last two are refused, the
    // final one because it would lead out of the folder.
    const Case cases[] = {
        {"Reach <sprite name=iconScore> points", "iconScore"},
        {"Collect <sprite name=\"iconFruit\">", "iconFruit"},
        {"<color=#FF0000>Break</color> <sprite name=iconIce>", "iconIce"},
        {"Nothing <sprite name=noSuchPicture> here", "noSuchPicture", true},
        // Names come from texts: they never reach outside the sprite folder.
        {"Sneaky <sprite name=../texts>", "../texts", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rich->text = c.text;
        engine.BuildDrawList();
        std::vector<const DrawCmd*> sprites;
        int texts = 0;
        for (const DrawCmd& cmd : engine.lastDrawList().cmds) {
            // Points into the engine's own list, so it is used up before the next case builds a
            // new one.
            if (cmd.kind == DrawCmd::Kind::Sprite) sprites.push_back(&cmd);
            if (cmd.kind == DrawCmd::Kind::Text) ++texts;
        }
        EXPECT_GT(texts, 0);
        if (c.missing) {
            EXPECT_TRUE(sprites.empty());
            // The log keeps its lines from case to case, which does no harm as the two refused
            // names differ. The words around the tag are still drawn.
            EXPECT_TRUE(log_->Contains(c.sprite, LogLevel::Error));
            continue;
        }
        ASSERT_EQ(sprites.size(), 1u);
        ASSERT_NE(sprites[0]->sprite, nullptr);
        EXPECT_EQ(sprites[0]->sprite->name, c.sprite);
        EXPECT_NEAR(sprites[0]->dst.h, 24, 1e-3) << "one line high: 48 reference px at half scale";
    }
}

TEST_F(EngineTest, RichTextSizesAreHeldToWhatALabelCanShow) {
    GameObject* canvas = engine.CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    GameObject* label = engine.CreateObject("label", canvas);
    label->AddComponent<RectTransform>()->SetAnchor({0.5f, 0.5f}, {0, 0}, {1000, 200});
    auto* rich = label->AddComponent<RichText>();
    rich->fontSize = 48;
    // Keeps the fitting to the box out of the way, which would shrink the large sizes and hide the
    // limits under test.
    rich->shrinkToFit = false;
    // Half scale on this screen: 512 reference px at most is 256 screen px.
    const struct {
        const char* text;
        // The base of 48 shows as 24 px. Huge values stop at 512 reference px (256), a hugely
        // negative one at 1 (0.5), and a huge percentage at ten times the base (480, so 240). What
        // is not a finite number, or has letters behind it, leaves the base size as it was.
        float px;
    } cases[] = {
        {"<size=1e38>Big</size>", 256},  {"<size=inf>Big</size>", 24},
        {"<size=nan>Big</size>", 24},    {"<size=-1e38>Big</size>", 0.5f},
        {"<size=1e38%>Big</size>", 240}, {"<size=60>Big</size>", 30},
        {"<size=50%>Big</size>", 12},    {"<size=12abc>Big</size>", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rich->text = c.text;
        engine.BuildDrawList();
        ASSERT_EQ(engine.lastDrawList().cmds.size(), 1u);
        EXPECT_NEAR(engine.lastDrawList().cmds[0].fontPx, c.px, 1e-3);
    }
}

// Counts the words measured: each is one call while a label is laid out.
class CountingRenderer : public NullRenderer {
  public:
    explicit CountingRenderer(int* measures) : measures_(measures) {}
    Vec2 MeasureText(const std::string& text, float fontPx, int face) override {
        ++*measures_;
        // Counts and then passes the call on, so the layout comes out as with the plain null
        // renderer.
        return NullRenderer::MeasureText(text, fontPx, face);
    }

  private:
    int* measures_;
};

struct LabelWorld {
    // Declared before the engine because the renderer inside it holds this address: the counter
    // has to be there first and go last. For the same reason a LabelWorld must stay where it was
    // built.
    int measures = 0;
    Engine engine{[this] {
                      EngineServices services;
                      services.store = std::make_unique<MemoryKeyValueStore>();
                      services.audio = std::make_unique<LoggingAudioDevice>();
                      services.renderer = std::make_unique<CountingRenderer>(&measures);
                      return services;
                  }(),
                  Vec2{540, 960}};
    RectTransform* rect = nullptr;
    Text* text = nullptr;
    LabelWorld() {
        GameObject* canvas = engine.CreateObject("canvas");
        canvas->AddComponent<Canvas>();
        GameObject* label = engine.CreateObject("label", canvas);
        rect = label->AddComponent<RectTransform>();
        rect->SetAnchor({0.5f, 0.5f}, {0, 0}, {1000, 200});
        text = label->AddComponent<Text>();
    }
};

TEST(TextLayout, ALabelIsLaidOutAgainOnlyWhenItsTextSizeOrBoxChanges) {
    const struct {
        const char* change;
        std::function<void(LabelWorld&)> apply;
        // Whether the change makes the engine measure words again. Colour and position alter what
        // is drawn but not where lines break, so they must cost no measuring.
        bool laidOut;
    } cases[] = {
        {"nothing", [](LabelWorld&) {}, false},
        {"its colour fades", [](LabelWorld& w) { w.text->color.a = 0.5f; }, false},
        {"it moves",
         [](LabelWorld& w) {
             w.rect->anchoredPosition = {30, 40};
         },
         false},
        {"its text", [](LabelWorld& w) { w.text->text = "Three more words"; }, true},
        {"its size", [](LabelWorld& w) { w.text->fontSize = 60; }, true},
        {"its box",
         [](LabelWorld& w) {
             w.rect->sizeDelta = {600, 200};
         },
         true},
        {"its alignment", [](LabelWorld& w) { w.text->alignment = TextAlign::Left; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        LabelWorld w;
        w.text->text = "Reach the goal in few moves";
        w.engine.BuildDrawList();
        // A copy, since the builds below replace the engine's list and the old position is needed
        // for comparison.
        const std::vector<DrawCmd> before = w.engine.lastDrawList().cmds;
        ASSERT_GT(w.measures, 0);
        const int first = w.measures;
        c.apply(w);
        // Five builds for one change. Laying out in each of them would push the count well beyond
        // the limit of twice the first layout, while a single new layout stays within it.
        for (int frame = 0; frame < 5; ++frame) w.engine.BuildDrawList();
        EXPECT_EQ(w.measures > first, c.laidOut);
        EXPECT_LE(w.measures, first * 2) << "laid out once, not every frame";
        // What is drawn follows every change, laid out again or not.
        const std::vector<DrawCmd>& after = w.engine.lastDrawList().cmds;
        ASSERT_FALSE(after.empty());
        // The drawn alpha is the square of the label's: a colour faded to 0.5 is drawn at 0.25.
        // This is also how the fading case shows that the new colour arrives without a new layout.
        EXPECT_FLOAT_EQ(after[0].color.a, w.text->color.a * w.text->color.a);
        if (std::string(c.change) == "it moves") {
            EXPECT_NEAR(after[0].dst.x - before[0].dst.x, 15, 1e-3) << "30 reference px";
            // 40 reference px upwards are 20 px less on the screen, where y grows downwards.
            EXPECT_NEAR(after[0].dst.y - before[0].dst.y, -20, 1e-3);
        }
    }
}

TEST(TextLayout, AVeryLongTextIsCutToTheLabelsCapWhereACharacterStarts) {
    LabelWorld w;
    std::string book;
    for (int i = 0; i < 50000; ++i) book += "mot\xC3\xA9 ";  // "moté ": 7 bytes a word
    w.text->text = book;
    for (int frame = 0; frame < 3; ++frame) w.engine.BuildDrawList();
    size_t shown = 0;
    for (const DrawCmd& cmd : w.engine.lastDrawList().cmds) {
        // Adds one byte per piece for the gap after it, which is not part of the drawn text. The
        // last piece has no such gap, hence the + 1 in the upper bound.
        shown += cmd.text.size() + 1;
        // This is the first of the two bytes of the accented letter. A piece ending in it would
        // have lost the second.
        EXPECT_NE(cmd.text.back(), '\xC3') << "no character is cut in half";
    }
    EXPECT_LE(shown, Text::kMaxLabelBytes + 1);
    // The text must not be cut much earlier than needed either; 16 bytes leave room for stepping
    // back to the start of a character.
    EXPECT_GT(shown, Text::kMaxLabelBytes - 16);
    // Laid out once over the three frames: the sizes tried while fitting it to its box each
    // measure every word and space shown (a word is several bytes).
    EXPECT_LE(w.measures, 6 * static_cast<int>(Text::kMaxLabelBytes));
}

// The lines of a label as drawn: its pieces grouped by height on the screen, top to bottom.
std::vector<std::string> DrawnLines(const DrawList& list) {
    std::vector<std::pair<float, std::string>> lines;
    for (const DrawCmd& cmd : list.cmds) {
        if (cmd.kind != DrawCmd::Kind::Text) continue;
        // A piece within 1 px of the height of the line's first piece joins that line. Only the
        // latest line is looked at, so the pieces have to come line by line. They are put together
        // without a gap, which suits texts that have no spaces.
        if (lines.empty() || std::abs(lines.back().first - cmd.dst.y) > 1)
            lines.emplace_back(cmd.dst.y, "");
        lines.back().second += cmd.text;
    }
    std::vector<std::string> out;
    for (auto& [y, text] : lines) out.push_back(text);
    return out;
}

TEST(TextLayout,
     JapaneseBreaksBetweenPhrasesElseCharactersNeverBeforeAClosingMarkOrAfterAnOpening) {
    // 150 px wide at 13.2 px a character: eleven characters to a line.
    const struct {
        const char* why;
        const char* text;
        // The full stop case traced: the text has twelve characters and eleven fit, which would
        // leave the last one alone. A break right before the full stop is not allowed, so the line
        // ends one character earlier and three go down together.
        std::vector<std::string> lines;
    } cases[] = {
        {"a line ends after a phrase's closing kana, not inside a word",
         "ブロックを盤面にドラッグしよう",
         {"ブロックを盤面に", "ドラッグしよう"}},
        {"digits and katakana stay one word with the kana that close it",
         "ここでさらに140ポイントを",
         {"ここでさらに", "140ポイントを"}},
        {"a line ends after punctuation",
         "アイウエオカキ、クケコサシス",
         {"アイウエオカキ、", "クケコサシス"}},
        {"a full stop stays on its line, and the last character is not left alone",
         "あいうえおかきくけこ。さ",
         {"あいうえおかきくけ", "こ。さ"}},
        {"a small kana stays with the kana before it",
         "あいうえおかきくけこさっ",
         {"あいうえおかきくけ", "こさっ"}},
        {"an opening bracket goes down with what it opens",
         "あいうえおかきくけこ「さし」",
         {"あいうえおかきくけこ", "「さし」"}},
        {"a short line is not broken", "もう手がありません！", {"もう手がありません！"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LabelWorld w;
        // 300 reference px are the 150 px of the line width above; the height leaves room for more
        // lines than any case needs.
        w.rect->sizeDelta = {300, 600};
        w.text->text = c.text;
        w.engine.BuildDrawList();
        EXPECT_EQ(DrawnLines(w.engine.lastDrawList()), c.lines);
    }
}

TEST(TextLayout, LabelsOfOneGroupShowTheSizeTheLongestNeedsAndGrowBackWhenItShortens) {
    LabelWorld w;
    w.text->text = "Buy";
    GameObject* other = w.engine.CreateObject("other", w.rect->gameObject()->parent());
    other->AddComponent<RectTransform>()->SetAnchor({0.5f, 0.5f}, {0, -300}, {1000, 200});
    Text* longer = other->AddComponent<Text>();
    longer->text = "Watch a video for a life";
    longer->fontSize = w.text->fontSize = 120;
    // Without a group each label fits itself to its own box: the long one has to go below 120, and
    // the short one is not affected.
    for (int frame = 0; frame < 2; ++frame) w.engine.BuildDrawList();
    ASSERT_LT(longer->shownFontSize(), 120) << "too long for its box at 120";
    EXPECT_EQ(w.text->shownFontSize(), 120) << "alone, the short one keeps its size";

    auto group = std::make_shared<TextSizeGroup>();
    // Both labels hold the same group object, which is how the size one of them needs becomes
    // known to the other.
    w.text->sizeGroup = longer->sizeGroup = group;
    w.text->text = "Buy now";  // any change of either lays it out again
    longer->text += "!";
    // Several builds, since a label drawn earlier in the list may learn only in a later build what
    // size the other one needs.
    for (int frame = 0; frame < 3; ++frame) w.engine.BuildDrawList();
    EXPECT_FLOAT_EQ(w.text->shownFontSize(), longer->shownFontSize());
    EXPECT_LT(w.text->shownFontSize(), 120);

    // Only the longer label changes, yet both must return to 120. A group that merely kept the
    // smallest size it had seen would stay small for good.
    longer->text = "Watch";
    for (int frame = 0; frame < 3; ++frame) w.engine.BuildDrawList();
    EXPECT_EQ(w.text->shownFontSize(), 120);
    EXPECT_EQ(longer->shownFontSize(), 120);
}

TEST_F(EngineTest, FindObjectFollowsAPathThroughAnyDepthToActiveObjects) {
    GameObject* popup = engine.CreateObject("winPopup");
    GameObject* panel = engine.CreateObject("panel", popup);
    GameObject* next = engine.CreateObject("bNext", panel);
    // A second root of the same name with a bNext of its own, switched off. The search must not
    // stop at it or return anything from below it.
    GameObject* hidden = engine.CreateObject("winPopup");
    engine.CreateObject("bNext", hidden);
    hidden->SetActive(false);
    // A step of the path may skip levels: the panel between the two is not named, and the next
    // line finds the same object with it named.
    EXPECT_EQ(engine.FindObject("winPopup/bNext"), next);
    EXPECT_EQ(engine.FindObject("winPopup/panel/bNext"), next);
    EXPECT_EQ(engine.FindObject("bNext"), next) << "a bare name matches at any depth";
    next->SetActive(false);
    // With the visible button off, the one under the hidden popup is the only one left whose own
    // flag is on. Its parent is off, so it does not count as active and the result is null.
    EXPECT_EQ(engine.FindObject("winPopup/bNext"), nullptr);
    EXPECT_EQ(engine.FindObject("winPopup/missing"), nullptr);
}

}  // namespace
}  // namespace tf
