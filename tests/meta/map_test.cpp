// The level map: faces, stars and the marker from the saved progress, where the camera opens,
// taps on locked and unlocked levels, scrolling within the map, the way home and the map's
// section of the state dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/state_dump.h"
#include "data/game_manager.h"
#include "meta/load_scene_fading.h"
#include "meta/select_level_controler.h"
#include "platform/components.h"
#include "support/map_steps.h"
#include "support/screen_rects.h"
#include "support/test_world.h"

namespace tf {
namespace {

using testing::TestWorld;

LevelBtn* Button(TestWorld& w, int level) {
    GameObject* o = w.Find("Level_" + std::to_string(level));
    return o ? o->GetComponent<LevelBtn>() : nullptr;
}

WorldCameraBehaviour* MapCamera() {
    SelectLevelControler* map = SelectLevelControler::instance.get();
    return map ? map->worldCamera : nullptr;
}

float CameraY(TestWorld& w) {
    return w.engine().mainCamera()->transform().position().y;
}

// The highest the camera may go: the view's top edge on the map's top edge.
float TopStop() {
    WorldCameraBehaviour* cam = MapCamera();
    return cam->boundary.maxY - cam->gameObject()->GetComponent<Camera>()->orthographicSize;
}

// A spot left of the trail where no button, bar or corner button takes the press.
constexpr float kFreeX = 30;

TEST(LevelMap, AFirstRunOpensOnLevelOneWithTheMarkerAndLocksTheRest) {
    TestWorld w;
    testing::ReachHome(w);
    testing::OpenMapFromHome(w);
    SelectLevelControler* map = SelectLevelControler::instance.get();
    ASSERT_NE(map, nullptr);

    ASSERT_NE(Button(w, 1), nullptr);
    EXPECT_EQ(Button(w, 1)->spr->sprite, map->sprLevelButtonPassed);
    for (int level : {2, 3, 50, 99}) {
        SCOPED_TRACE(level);
        ASSERT_NE(Button(w, level), nullptr);
        EXPECT_EQ(Button(w, level)->spr->sprite, map->sprLevelButtonNoPassed);
        EXPECT_EQ(Button(w, level)->number->text, std::to_string(level));
    }
    const Vec3 first = Button(w, 1)->transform().position();
    EXPECT_EQ(map->highLight->transform().position().xy(), first.xy());
    EXPECT_LT(Button(w, 2)->transform().position().y, 7) << "level 2 is low enough to stay put";

    w.Step(1);
    const nlohmann::ordered_json dump = MakeStateDump(w.engine());
    ASSERT_TRUE(dump.contains("map"));
    const auto& section = dump["map"];
    EXPECT_EQ(section["coin"], "0");
    EXPECT_EQ(section["hearts"], 5);
    EXPECT_EQ(section["heartTimeShown"], false);
    EXPECT_EQ(section["highlightLevel"], 1);
    EXPECT_EQ(section["cameraY"], 0.0f) << "the camera did not move";
    EXPECT_EQ(section["moreHeartPopup"], false);
}

// The lowest the camera may go: the view's bottom edge on the map's bottom edge.
float BottomStop() {
    return MapCamera()->boundary.minY;
}

// LEVEL's button, its star slots and the marker's pin lie inside the window and clear of the
// top bar, with some air.
void ExpectShowsWhole(TestWorld& w, LevelBtn& level) {
    const Camera& cam = *w.engine().mainCamera();
    const Vec2 screen = w.engine().screenSize();
    const Rect face = testing::OnScreen(cam, *level.spr);
    const float air = face.h / 10;
    const Rect bar = w.Find("topBar")->GetComponent<RectTransform>()->screenRect;
    const Rect seen{air, bar.y + bar.h + air, screen.x - 2 * air, screen.y - bar.h - 2 * air};
    std::vector<const SpriteRenderer*> parts = {level.spr};
    for (auto& slot : level.starSlots->children())
        parts.push_back(slot->GetComponent<SpriteRenderer>());
    if (GameObject* pin = SelectLevelControler::instance->highLight->Find("pin");
        SelectLevelControler::instance->highlightLevel == level.level)
        parts.push_back(pin->GetComponent<SpriteRenderer>());
    for (const SpriteRenderer* part : parts) {
        const Rect r = testing::OnScreen(cam, *part);
        EXPECT_TRUE(testing::Inside(r, seen))
            << part->gameObject()->name() << " at y " << r.y << " … " << r.y + r.h
            << " of the map seen from y " << seen.y << " to " << seen.y + seen.h;
    }
}

// The map's art (the trail's pieces and the land beside them) covers the whole window in its own
// colours, and the trail shows once: a piece with the trail that shows in the window is the
// one in the middle.
void ExpectMapCoversTheWindow(TestWorld& w) {
    const Vec2 s = w.engine().screenSize();
    const auto isMap = [](const DrawCmd& cmd) {
        return cmd.sprite && (cmd.sprite->name.starts_with("map_bg_") ||
                              cmd.sprite->name.starts_with("map_land_"));
    };
    for (const Vec2 at : {Vec2{1, 1}, Vec2{s.x - 1, 1}, Vec2{1, s.y / 2}, Vec2{s.x - 1, s.y / 2},
                          Vec2{1, s.y - 1}, Vec2{s.x - 1, s.y - 1}}) {
        bool covered = false;
        for (const DrawCmd& cmd : w.engine().lastDrawList().cmds)
            covered |= isMap(cmd) && testing::Inside({at.x, at.y, 0, 0}, cmd.dst);
        EXPECT_TRUE(covered) << "nothing of the map at " << at.x << ", " << at.y;
    }
    for (const DrawCmd& cmd : w.engine().lastDrawList().cmds) {
        if (!isMap(cmd)) continue;
        EXPECT_EQ(cmd.color, kWhite) << cmd.sprite->name << " drawn dimmed at x " << cmd.dst.x;
        if (!cmd.sprite->name.starts_with("map_bg_")) continue;
        const float shown = std::min(cmd.dst.x + cmd.dst.w, s.x) - std::max(cmd.dst.x, 0.0f);
        const bool middle = std::abs(cmd.dst.x + cmd.dst.w / 2 - s.x / 2) < 1;
        EXPECT_TRUE(middle || shown <= cmd.dst.w / 100)
            << "a second trail: " << cmd.sprite->name << " shows " << shown << " px at x "
            << cmd.dst.x;
    }
}

TEST(LevelMap, OpensOnTheNextLevelWithinTheMapWithTheMarkerOnTheNewest) {
    TestWorld w;
    testing::ReachHome(w);
    // Coming home with six levels open would bring up the rating popup over the play button.
    GameManager::dataSave.isRate = true;
    struct Case {
        int lastLevel, levelMax;
        int marked;  // the level the map opens on, with the marker
    };
    // Level 20 lies in the middle of the map, 99 near its top, 1 (a first run) and 2 low at the
    // start; once the last level is won there is no button for levelMax, and the map shows the
    // last one.
    const Case cases[] = {{19, 20, 20}, {98, 99, 99}, {1, 1, 1}, {1, 2, 2}, {99, 100, 99}};
    // Phones, a tablet, and landscape screens whose view is far shorter than one map piece and
    // wider than the map.
    for (const Vec2 screen : {Vec2{540, 960}, Vec2{320, 480}, Vec2{768, 1024}, Vec2{1280, 720},
                              Vec2{2560, 1080}, Vec2{1600, 2560}})
        for (const Case c : cases) {
            SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) +
                         ", levelMax " + std::to_string(c.levelMax));
            w.engine().setScreenSize(screen);
            w.Frames(1);  // the home scene laid out for the new size
            GameManager::dataSave.lastLevel = c.lastLevel;
            GameManager::dataSave.levelMax = c.levelMax;
            testing::OpenMapFromHome(w);
            SelectLevelControler* map = SelectLevelControler::instance.get();
            ASSERT_NE(map, nullptr);
            LevelBtn* next = Button(w, c.marked);
            ASSERT_NE(next, nullptr);
            const float y = next->transform().position().y;
            const float opened = CameraY(w);
            EXPECT_GE(opened, BottomStop());
            EXPECT_LE(opened, TopStop());
            if (c.marked >= 20) {
                EXPECT_FLOAT_EQ(opened, std::min(y, TopStop())) << "centred on it within the map";
            }
            if (c.marked == 99 && screen.y > screen.x) {
                EXPECT_GT(y, TopStop()) << "the last level lies above the stop: the map opens "
                                           "at its top";
            }
            EXPECT_EQ(map->highLight->transform().position().xy(),
                      next->transform().position().xy());
            EXPECT_EQ(map->highlightLevel, c.marked);
            EXPECT_EQ(next->spr->sprite, map->sprLevelButtonPassed);
            if (LevelBtn* after = Button(w, c.levelMax + 1)) {
                EXPECT_EQ(after->spr->sprite, map->sprLevelButtonNoPassed);
            }
            w.Step(1);
            EXPECT_FLOAT_EQ(CameraY(w), opened) << "placed at once, without a glide";
            ExpectShowsWhole(w, *next);
            ExpectMapCoversTheWindow(w);

            // The way home: the theme started at the first home scene plays on.
            w.Tap("bHome");
            ASSERT_TRUE(w.StepUntilScene("scn_home"));
            w.Frames(2);
            EXPECT_TRUE(w.audio().IsMusicPlaying());
            EXPECT_EQ(w.audio().musicStarts(), 1);
            EXPECT_TRUE(testing::CoversTheWindow(w.engine(), "bg_home"));
        }
}

TEST(LevelMap, AWindowResizedOnTheMapRefitsTheView) {
    TestWorld w;
    testing::ReachHome(w);
    GameManager::dataSave.lastLevel = 19;
    GameManager::dataSave.levelMax = 20;
    testing::OpenMapFromHome(w);
    LevelBtn* next = Button(w, 20);
    ASSERT_NE(next, nullptr);
    // A screen over three maps wide needs a second copy of the land on each side; back on a
    // phone, only the map's edge shows of the land beside.
    for (const Vec2 screen :
         {Vec2{2560, 1080}, Vec2{320, 480}, Vec2{1280, 720}, Vec2{4400, 1000}, Vec2{540, 960}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        w.engine().setScreenSize(screen);
        w.Frames(2);
        EXPECT_GE(CameraY(w), BottomStop());
        EXPECT_LE(CameraY(w), TopStop());
        ExpectMapCoversTheWindow(w);
        ExpectShowsWhole(w, *next);
    }
}

TEST(LevelMap, StarsFollowTheRecordAndOtherValuesShowNone) {
    TestWorld w;
    testing::ReachHome(w);
    const std::vector<int> stored = {0, 1, 2, 3, 5, -1};
    const std::vector<int> shown = {0, 1, 2, 3, 0, 0};
    for (size_t i = 0; i < stored.size(); ++i)
        GameManager::dataSave.stagesList[i + 1].stars = stored[i];
    GameManager::dataSave.levelMax = 7;
    testing::OpenMapFromHome(w);
    for (size_t i = 0; i < stored.size(); ++i) {
        const int level = static_cast<int>(i) + 1;
        SCOPED_TRACE(level);
        LevelBtn* b = Button(w, level);
        ASSERT_NE(b, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(b->stars[k]->activeSelf(), k < shown[i]) << "star " << k + 1;
    }
}

TEST(LevelMap, ALockedLevelIgnoresTheTapAndAnOpenOneStartsWithOneLifeSpent) {
    TestWorld w;
    testing::ReachHome(w);
    GameManager::dataSave.levelMax = 3;
    testing::OpenMapFromHome(w);

    w.Tap("Level_4");
    w.Step(1);
    EXPECT_EQ(w.engine().activeSceneName(), "scn_selectLevel");
    EXPECT_EQ(GameManager::dataSave.lastLevel, 1);
    EXPECT_EQ(GameManager::dataSave.heart, 5);
    EXPECT_EQ(Button(w, 4)->spr->color, kWhite) << "the press tint is taken back";

    w.Tap("Level_2");
    EXPECT_EQ(GameManager::currentLevel, 2);
    EXPECT_EQ(testing::StoredProgress(w).lastLevel, 2) << "saved before the scene changes";
    ASSERT_TRUE(w.StepUntilScene("scn_play"));
    w.Frames(2);
    EXPECT_EQ(GameManager::dataSave.heart, 4);
    EXPECT_EQ(testing::StoredProgress(w).heart, 4);
}

// A shape pool refused at start-up (a damaged shape, or one of the wrong type): no tray can be
// filled, so an open level is not started and keeps its life, from the map or from the play
// scene loaded some other way.
TEST(LevelMap, WithoutAShapePoolAnOpenLevelIsNotStartedAndNoLifeIsSpent) {
    for (const char* pool :
         {R"({"blockData": ["111,010_4_3", "111_4"]})", R"({"blockData": "111,010_4_3"})"}) {
        SCOPED_TRACE(pool);
        TestWorld w;
        w.Overlay("BlockData.json", pool);
        testing::ReachHome(w);
        EXPECT_TRUE(w.log().Contains("\"BlockData\"", LogLevel::Error));
        EXPECT_TRUE(GameManager::listBlockData.empty());
        testing::OpenMapFromHome(w);

        w.Tap("Level_1");
        w.Step(1);
        EXPECT_EQ(w.engine().activeSceneName(), "scn_selectLevel");
        EXPECT_FALSE(LoadSceneFading::instance->loadSceneCoroutine);
        EXPECT_TRUE(
            w.log().Contains("Level 1 cannot be played: there is no shape pool", LogLevel::Error));
        EXPECT_EQ(GameManager::dataSave.heart, 5);
        EXPECT_EQ(testing::StoredProgress(w).heart, 5);

        // The play scene reached without the map: back to the map, the life kept.
        LoadSceneFading::LoadScene("scn_play");
        ASSERT_TRUE(w.StepUntilScene("scn_play"));
        ASSERT_TRUE(w.StepUntilScene("scn_selectLevel"));
        w.Frames(2);
        EXPECT_EQ(GameManager::dataSave.heart, 5);
        EXPECT_EQ(testing::StoredProgress(w).heart, 5);
    }
}

TEST(LevelMap, WithNoLivesATapOpensTheOutOfLivesPopupAndTheMapStandsStill) {
    TestWorld w;
    testing::ReachHome(w);
    GameManager::dataSave.heart = 0;
    testing::OpenMapFromHome(w);

    w.Tap("Level_1");
    w.Frames(1);
    EXPECT_EQ(MakeStateDump(w.engine())["map"]["moreHeartPopup"], true);
    EXPECT_EQ(w.engine().time().timeScale, 0);
    EXPECT_EQ(GameManager::dataSave.lastLevel, 1);

    const float before = CameraY(w);
    const Vec3 target = MapCamera()->targetPosition;
    w.Tap("Level_1");
    testing::Drag(w, {kFreeX, 300}, {kFreeX, 800});
    w.Step(2);
    EXPECT_EQ(w.engine().activeSceneName(), "scn_selectLevel");
    EXPECT_FALSE(LoadSceneFading::instance->loadSceneCoroutine);
    EXPECT_EQ(CameraY(w), before);
    EXPECT_EQ(MapCamera()->targetPosition, target);
    EXPECT_EQ(GameManager::dataSave.heart, 0);
}

TEST(LevelMap, ADragScrollsTheMapWithTheFingerWithinItsBounds) {
    TestWorld w;
    testing::ReachHome(w);
    testing::OpenMapFromHome(w);
    WorldCameraBehaviour* cam = MapCamera();
    ASSERT_NE(cam, nullptr);
    // One screen pixel of finger is one pixel of map: 19.2 units over 960 pixels.
    const float perPixel = cam->uiworldRatio * 2;
    EXPECT_FLOAT_EQ(perPixel, 19.2f / 960);

    // At the bottom, the finger moving up would take the camera below the map.
    testing::Drag(w, {kFreeX, 700}, {kFreeX, 300});
    w.Step(1);
    EXPECT_EQ(cam->targetPosition.y, 0);
    EXPECT_NEAR(CameraY(w), 0, 1e-4);

    // The finger moving down brings the map down with it: the camera goes up, gliding.
    testing::Drag(w, {kFreeX, 300}, {kFreeX, 700});
    EXPECT_NEAR(cam->targetPosition.y, 400 * perPixel, 1e-3);
    EXPECT_LT(CameraY(w), cam->targetPosition.y) << "still gliding";
    w.Step(1);
    EXPECT_NEAR(CameraY(w), 400 * perPixel, 1e-3);

    // The bounds come from the topmost map piece: the view's top edge stops on its top edge.
    GameObject* top = w.Find("Map")->children().back().get();
    EXPECT_FLOAT_EQ(cam->boundary.maxY, top->transform().position().y +
                                            top->GetComponent<SpriteRenderer>()->WorldSize().y / 2);
    for (int i = 0; i < 20; ++i) testing::Drag(w, {kFreeX, 150}, {kFreeX, 850});
    w.Step(2);
    EXPECT_FLOAT_EQ(cam->targetPosition.y, TopStop());
    EXPECT_NEAR(CameraY(w), TopStop(), 1e-3);

    testing::Drag(w, {kFreeX, 500}, {kFreeX, 300});
    EXPECT_NEAR(cam->targetPosition.y, TopStop() - 200 * perPixel, 1e-3);
}

TEST(LevelMap, AfterADragTheGlideEndsOnItsTargetAndTheMapRestsAgain) {
    TestWorld w;
    testing::ReachHome(w);
    testing::OpenMapFromHome(w);
    WorldCameraBehaviour* cam = MapCamera();
    ASSERT_NE(cam, nullptr);
    for (const float dy : {400.0f, 137.0f, -251.0f}) {
        testing::Drag(w, {kFreeX, 500}, {kFreeX, 500 + dy});
        w.Rest(3);
        EXPECT_EQ(cam->transform().localPosition, cam->targetPosition) << dy;
        // The marker's bob alone: a few frames a second, not sixty.
        EXPECT_LT(w.Rest(2), 2 * 20) << dy;
    }
}

TEST(LevelMap, APressThatStartsOnAButtonDoesNotScrollAndItsReleaseOpensTheLevel) {
    TestWorld w;
    testing::ReachHome(w);
    testing::OpenMapFromHome(w);
    WorldCameraBehaviour* cam = MapCamera();
    const Vec2 on =
        w.engine().mainCamera()->WorldToScreenPoint(Button(w, 1)->transform().position());

    testing::Drag(w, on, on + Vec2{0, 200});
    EXPECT_EQ(cam->targetPosition.y, 0) << "a drag would have taken the camera up the map";
    EXPECT_EQ(GameManager::currentLevel, 1);
    ASSERT_TRUE(w.StepUntilScene("scn_play")) << "released away from the button, it still opens";
}

}  // namespace
}  // namespace tf
