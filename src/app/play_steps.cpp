/*
 * Turns player actions into pointer events and frames: a step looks up an object or board cell,
 * pushes input into the engine and runs the caller's frame function so that the game can react.
 * The steps build on each other: StartLevel goes through OpenLevel, which first waits for scene
 * changes, and ends with a tap on the goal popup. A step gives up at its first failure and leaves
 * the reason in error_, which a later success does not clear.
 */
#include "app/play_steps.h"

#include <set>

#include "board/gameplay_control.h"
#include "meta/load_scene_fading.h"
#include "meta/select_level_controler.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"

namespace tf {
namespace {

// Turns a limit in seconds into a number of frames. With a caller whose frames are not 1/60 s
// long, the limit is still that many frames, not that much time.
constexpr double kFrameRate = 60;
// Enough names to spot a typo in, few enough for one line.
constexpr size_t kNamesListed = 30;

// The names of the live, active objects that pass `which`, as one line.
template <class Which>
std::string ActiveNames(const Engine& engine, Which which) {
    std::set<std::string> names;
    engine.ForEachObject([&](GameObject& o) {
        if (!o.name().empty() && o.activeInHierarchy() && !o.destroying() && which(o))
            names.insert(o.name());
    });
    if (names.empty()) return "none";
    std::string line;
    size_t listed = 0;
    for (const std::string& name : names) {
        // The set holds distinct names, so the remainder counts names and not objects: with 33
        // names, 30 are written and then "…and 3 more".
        if (listed == kNamesListed) {
            line += ", …and " + std::to_string(names.size() - listed) + " more";
            break;
        }
        line += (listed++ ? ", " : "") + name;
    }
    return line;
}

}  // namespace

std::string TappableNow(const Engine& engine) {
    return ActiveNames(engine, [](const GameObject& o) {
        return o.GetComponent<Button>() || o.GetComponent<Toggle>() || o.GetComponent<InputField>();
    });
}

std::string InputFieldsNow(const Engine& engine) {
    return ActiveNames(engine, [](const GameObject& o) { return o.GetComponent<InputField>(); });
}

bool PlaySteps::Fail(std::string why) {
    // Returns false so that a step can record its reason and leave in one statement.
    error_ = std::move(why);
    return false;
}

bool PlaySteps::Frames(int n) {
    for (int i = 0; i < n; ++i)
        if (!frame_()) return Fail("the game stopped running frames");
    return true;
}

Vec2 PlaySteps::FingerFor(const Camera& camera, Vec3 world) {
    // The dragged copy floats kCopyAboveFinger world units above the finger, so the finger is
    // aimed that far below the wanted point.
    return camera.WorldToScreenPoint(world - Vec3{0, GameplayControl::kCopyAboveFinger, 0});
}

bool PlaySteps::CentreOf(const std::string& name, Vec2& screen) {
    GameObject* o = engine_.FindObject(name);
    if (!o) return Fail("no active object \"" + name + "\"; tappable now: " + TappableNow(engine_));
    // A widget's rectangle is already in screen pixels and needs no camera, so it is tried first.
    if (auto* rt = o->GetComponent<RectTransform>()) {
        screen = rt->screenRect.Center();
        return true;
    }
    if (Camera* cam = engine_.mainCamera()) {
        screen = cam->WorldToScreenPoint(o->transform().position());
        return true;
    }
    return Fail("object \"" + name + "\" is not on the screen");
}

bool PlaySteps::Tap(const std::string& name) {
    Vec2 at;
    if (!CentreOf(name, at)) return false;
    engine_.input().PushPointerDown(at);
    // The frame in between keeps press and release from reaching the game in the same frame.
    if (!Frames(1)) return false;
    engine_.input().PushPointerUp(at);
    return Frames(1);
}

bool PlaySteps::WaitForSceneChanges(double limit) {
    auto settled = [this] {
        const std::string& scene = engine_.activeSceneName();
        LoadSceneFading* loader = LoadSceneFading::instance.get();
        return !scene.empty() && scene != kLoadingScene && loader && !loader->loadSceneCoroutine;
    };
    // The default limit of 10 allows 600 frames. The test comes before each frame, so a settled
    // game runs none.
    for (int i = 0; i < static_cast<int>(limit * kFrameRate) && !settled(); ++i)
        if (!Frames(1)) return false;
    return settled() || Fail("the game is still loading a scene");
}

bool PlaySteps::OpenLevel(int n) {
    if (!engine_.HasScene("scn_play")) return Fail("this build has no play scene");
    if (!WaitForSceneChanges()) return false;
    SelectLevelControler::PlayLevel(n);
    return Frames(1);
}

bool PlaySteps::StartLevel(int n, bool closeGoal) {
    bool loaded = false;
    // Subscribed before OpenLevel, because the load could finish in the frame that call runs. The
    // handler writes to a local, so it must be unsubscribed before every return below.
    const auto token = engine_.sceneLoaded.Subscribe(
        [&loaded](const std::string& name) { loaded = name == "scn_play"; });
    bool ok = OpenLevel(n);
    for (int i = 0; ok && !loaded && i < 5 * kFrameRate; ++i) ok = Frames(1);
    engine_.sceneLoaded.Unsubscribe(token);
    if (!ok) return false;
    if (!loaded) return Fail("the play scene did not load");
    // The board is built in the scene's first frame, the goal line one frame later.
    if (!Frames(3)) return false;
    if (!GameplayControl::instance) return Fail("the play scene has no board");
    if (!closeGoal) return true;
    if (!Tap("targetPopup")) return false;
    GameObject* goal = engine_.FindObject("targetPopup");
    // Looked up again after the tap: a popup that is gone counts as closed, just like an inactive
    // one.
    return !(goal && goal->activeInHierarchy()) || Fail("the goal popup did not close");
}

bool PlaySteps::DragShape(int k, int x, int y) {
    const Ref<GameplayControl> game = GameplayControl::instance;
    if (!game || !engine_.mainCamera() || engine_.activeSceneName() != "scn_play")
        return Fail("there is no board in this scene");
    // The range is tested before the cast, which would turn a negative k into a huge index.
    if (k < 0 || k > 2 || !game->listStartBlock[static_cast<size_t>(k)])
        return Fail("tray shapes are 0, 1 and 2");
    const Ref<Grid> cell = game->GridAt(x, y);
    if (!cell)
        return Fail("cell [" + std::to_string(x) + "," + std::to_string(y) +
                    "] is not on the board");
    const Ref<Block> shape = game->listStartBlock[static_cast<size_t>(k)];
    const Ref<Block> copy = game->moveBlock;
    if (!shape->gameObject()->activeInHierarchy())
        return Fail("tray shape " + std::to_string(k) + " is not in the tray");

    // A scene change under way can take the board away between any two frames of the drag.
    auto frame = [&] {
        if (!Frames(1)) return false;
        if (game && shape && cell && copy && engine_.mainCamera()) return true;
        return Fail("the board went away during the drag");
    };
    engine_.input().PushPointerDown(
        engine_.mainCamera()->WorldToScreenPoint(shape->transform().position()));
    if (!frame()) return false;
    // Gives the pick-up at most 30 frames, and stops early when the copy is hidden or may be
    // moved.
    for (int i = 0; i < 30 && copy->gameObject()->activeSelf() && !game->canMoveBlock; ++i)
        if (!frame()) return false;
    const Vec2 from = engine_.input().mousePosition();
    for (int i = 1; i <= 4; ++i) {
        // Worked out anew for each move, so a moving camera is followed. With a still one, a drag
        // from x 100 to x 300 passes 150, 200, 250 and 300.
        const Vec2 target = FingerFor(*engine_.mainCamera(), cell->transform().position());
        engine_.input().PushPointerMove(from + (target - from) * (i / 4.0f));
        if (!frame()) return false;
    }
    engine_.input().PushPointerUp(FingerFor(*engine_.mainCamera(), cell->transform().position()));
    // Lets the game handle the release. True means that the gesture was carried out, not that the
    // shape found a place.
    return frame();
}

}  // namespace tf
