// Building the board when a level starts: cell layout, the camera, the life spent, the goal
// label, and levels whose data would otherwise break the game.
#include <map>

#include "board/block_color_define.h"
#include "board_world.h"
#include "data/game_config.h"
#include "platform/components.h"
#include "platform/headless/null_renderer.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "support/screen_rects.h"

namespace tf::testing {
namespace {

// Starts levels in a test world and checks what comes of it: where cells and camera stand, what
// the renderer is asked to draw or make ahead, what the save holds, and how odd level data is met.
// Most tests build a level as JSON, play it with chosen tray shapes, then read scene objects, the
// log or the stored save. The two layout helpers read screen rectangles, so their callers set the
// screen size and step a frame first. The renderer tests hand the world a RecordingRenderer and
// keep a plain pointer to it, which is good only while that world lives.
TEST(BoardBuild, CellsRunFromTopLeftWithAChequer) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 100), {kSquare});
    GameplayControl* game = w.Game();
    ASSERT_EQ(game->listAllGrids.size(), 100u);

    // Positions are taken relative to the board, so the check holds wherever the board stands. The
    // centres of ten cells span nine units, from -4.5 to 4.5, and row 0 has the highest y because
    // world y runs upwards.
    const Vec3 centre = game->board->transform().position();
    const Vec3 topLeft = w.Cell(0, 0)->transform().position() - centre;
    const Vec3 bottomRight = w.Cell(9, 9)->transform().position() - centre;
    EXPECT_FLOAT_EQ(topLeft.x, -4.5f);
    EXPECT_FLOAT_EQ(topLeft.y, 4.5f);
    EXPECT_FLOAT_EQ(bottomRight.x, 4.5f);
    EXPECT_FLOAT_EQ(bottomRight.y, -4.5f);
    EXPECT_EQ(w.Cell(3, 7)->gameObject()->name(), "Gird_X3_Y7");

    BlockColorDefine* colors = BlockColorDefine::instance.get();
    // Were both sprites the same, the comparison with the expected one would pass for any pattern,
    // so the test stops here.
    ASSERT_NE(colors->sprGrid1, colors->sprGrid2);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            Grid* g = w.Cell(x, y);
            // As 11 is odd, this is the parity of x + y: [0,0] gives 0 and sprGrid2, [1,0] gives
            // 11 and sprGrid1, [1,1] gives 12 and sprGrid2 again.
            EXPECT_EQ(g->render->sprite, (11 * x + y) % 2 ? colors->sprGrid1 : colors->sprGrid2)
                << "cell [" << x << "," << y << "]";
            if (x > 0) {
                EXPECT_NE(g->render->sprite, w.Cell(x - 1, y)->render->sprite);
            }
        }
}

// Every cell lies inside the window, below the top bar and clear of the tray.
void ExpectBoardShowsWhole(BoardWorld& w) {
    Camera* cam = w.engine().mainCamera();
    const Vec2 screen = w.engine().screenSize();
    const Rect window{0, 0, screen.x, screen.y};
    const Rect bar = w.Find("topBar")->GetComponent<RectTransform>()->screenRect;
    // The tray and the cells are world sprites and have to go through the camera to become pixels;
    // the top bar's rectangle is in screen pixels already. Only then can the two be compared.
    const Rect tray = OnScreen(*cam, *w.Game()->blockBg->GetComponent<SpriteRenderer>());
    EXPECT_TRUE(Inside(bar, window));
    EXPECT_TRUE(Inside(tray, window)) << "tray from y " << tray.y << " to " << tray.y + tray.h;
    EXPECT_FALSE(Overlap(tray, bar));
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const Rect cell = OnScreen(*cam, *w.Cell(x, y)->render);
            EXPECT_TRUE(Inside(cell, window)) << "cell [" << x << "," << y << "]";
            EXPECT_FALSE(Overlap(cell, bar)) << "cell [" << x << "," << y << "] under the top bar";
            EXPECT_FALSE(Overlap(cell, tray)) << "cell [" << x << "," << y << "] on the tray";
        }
}

// What the top bar holds lies in the window, and on a landscape screen over the board's
// column, not at the window's far edges.
void ExpectBarOverTheBoard(BoardWorld& w) {
    const Vec2 screen = w.engine().screenSize();
    const Rect window{0, 0, screen.x, screen.y};
    const Rect board =
        OnScreen(*w.engine().mainCamera(), *w.Find("boardFrame")->GetComponent<SpriteRenderer>());
    // One pixel of slack on either side: a board from 340 to 940 allows items from 339 to 941. The
    // column is as tall as the screen, so only the horizontal place is tested by it.
    const Rect column{board.x - 1, 0, board.w + 2, screen.y};
    for (const char* item :
         {"bPause", "coinPill", "bMoreCoin", "movesPlate", "levelTab", "goalPill", "bBooster"}) {
        GameObject* o = w.Find(std::string("topBar/") + item);
        // A missing item ends this helper but not the test that called it: the items after it go
        // unchecked while the caller carries on.
        ASSERT_NE(o, nullptr) << item;
        const Rect r = o->GetComponent<RectTransform>()->screenRect;
        EXPECT_TRUE(Inside(r, window)) << item << " at x " << r.x << " … " << r.x + r.w;
        // A square screen counts as landscape here. On a portrait one the items need only stay
        // inside the window.
        if (screen.x >= screen.y) {
            EXPECT_TRUE(Inside(r, column))
                << item << " at x " << r.x << " … " << r.x + r.w << ", the board from " << board.x
                << " to " << board.x + board.w;
        }
    }
}

TEST(BoardBuild, TheWholeBoardShowsBetweenTopBarAndTrayOnEveryScreen) {
    // Phones keep the phone fit (1080×1920: 9.6 units); other screens grow it.
    struct Case {
        Vec2 screen;
        float halfHeight;  // 0: whatever fits
    };
    // Only the two 9:16 sizes pin the camera to 9.6 exactly. The others give 0, which skips that
    // comparison and leaves the layout helpers to judge the fit.
    for (const Case& c : {Case{{1080, 1920}, 9.6f}, Case{{320, 480}, 0}, Case{{540, 960}, 9.6f},
                          Case{{768, 1024}, 0}, Case{{800, 600}, 0}, Case{{1280, 720}, 0},
                          Case{{2560, 1080}, 0}, Case{{2560, 1600}, 0}, Case{{1600, 2560}, 0}}) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        BoardWorld w;
        // Set before the level is played, so the board is built at this size; the next test covers
        // a size that changes afterwards.
        w.engine().setScreenSize(c.screen);
        w.Play(MakeLevel(20, TGT_SCORE, 100), {kSquare});
        w.Frames(1);
        if (c.halfHeight > 0) {
            EXPECT_FLOAT_EQ(w.engine().mainCamera()->orthographicSize, c.halfHeight);
        }
        ExpectBoardShowsWhole(w);
        ExpectBarOverTheBoard(w);
        EXPECT_TRUE(CoversTheWindow(w.engine(), "bg_play"));
    }
}

TEST(BoardBuild, AWindowResizedMidGameRefitsAtOnce) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 100), {kSquare, kSquare, kSquare});
    // A block is put down before the first resize so that the last check can tell whether the
    // board's contents came through all five.
    w.DragShape(0, 4, 4);
    w.Frames(5);
    for (Vec2 size :
         {Vec2{1280, 720}, Vec2{320, 480}, Vec2{2560, 1600}, Vec2{2560, 1080}, Vec2{540, 960}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        w.engine().setScreenSize(size);
        w.Frames(1);
        // The expected value comes from the game's own FitHalfHeight, so this shows only that the
        // camera refitted within one frame of the change. Whether the fit is a good one is for the
        // helpers below to say.
        EXPECT_FLOAT_EQ(w.engine().mainCamera()->orthographicSize,
                        GameplayControl::FitHalfHeight(size, w.Game()->viewBounds));
        ExpectBoardShowsWhole(w);
        ExpectBarOverTheBoard(w);
        EXPECT_TRUE(CoversTheWindow(w.engine(), "bg_play"));
    }
    EXPECT_TRUE(w.Occupied(4, 4));
}

// Keeps what a renderer is asked to draw and to make ahead.
class RecordingRenderer : public NullRenderer {
  public:
    // Only the latest frame is kept, while Prepare and Trim add to their lists, so that tests can
    // count the calls and look at those made after a given moment.
    void Render(const DrawList& list) override { lastFrame = list; }
    void Prepare(const DrawList& upcoming) override { prepared.push_back(upcoming); }
    void Trim(const DrawList& keep) override { trimmed.push_back(keep); }
    // The sizes a sprite was asked to be made ahead at, wide as drawn and up to how far it grows.
    std::vector<std::pair<float, float>> SizesOf(const std::string& sprite) const {
        // Gathers from all the Prepare calls so far, so a sprite asked for repeatedly appears
        // repeatedly, and an empty result means it was never asked for.
        std::vector<std::pair<float, float>> sizes;
        for (const DrawList& list : prepared)
            for (const DrawCmd& c : list.cmds)
                if (c.sprite && c.sprite->name == sprite) sizes.emplace_back(c.dst.w, c.growTo);
        return sizes;
    }
    DrawList lastFrame;
    std::vector<DrawList> prepared, trimmed;
};

// A world drawn by a RecordingRenderer, which `recorder` points at once the world is made.
WorldOptions RecordedInto(RecordingRenderer*& recorder) {
    WorldOptions options;
    options.makeRenderer = [&recorder](const TextResources&) {
        auto made = std::make_unique<RecordingRenderer>();
        // The pointer is taken before ownership is passed on with the return. It is written
        // through a reference, so the caller's variable has to exist before the world is made and
        // must still be there when this runs.
        recorder = made.get();
        return made;
    };
    return options;
}

TEST(BoardBuild, TheBoardAndTheEffectsItsLevelCanShowAreMadeAheadAtTheFittedView) {
    Json ice = MakeLevel(20, TGT_SCORE, 100);
    ice["elements"].push_back(Ice(2, 2, 1));
    Json fruit = MakeLevel(20, TGT_SCORE, 100);
    fruit["elements"].push_back(Fruit(3, 3, 4));
    Json fruitGoal = MakeLevel(20, TGT_FRUIT, 3, 4);
    // No fruit element is added to this level: the fruit sprite is expected on account of the goal
    // and the chance alone.
    fruitGoal["fruitChance"] = 5;
    Json dirt = MakeLevel(20, TGT_SCORE, 100);
    dirt["elements"].push_back(Dirt(4, 4, 2));
    struct Case {
        const char* what;
        Json level;
        std::vector<std::string> asked, notAsked;
    };
    // Only the plain level is checked against this list; the other rows name just the sprites
    // their own feature brings in.
    const std::vector<std::string> always{"sprExplosion",  "sprClearFx",  "sprLineFx", "sprCoin",
                                          "sprBombSquare", "sprCellLose", "block_5"};
    // A row may expect more than the one element it places: a single ice cell asks for both
    // sprIce1 and sprIce2, and a single fruit cell for both fruit_1 and fruit_7.
    for (const Case& c : {
             Case{"plain",
                  MakeLevel(20, TGT_SCORE, 100),
                  always,
                  {"sprIceBreak", "sprIce1", "fruit_1", "sprDirt1"}},
             Case{"ice", ice, {"sprIceBreak", "sprIce1", "sprIce2"}, {"fruit_1", "sprDirt1"}},
             Case{"fruit on a cell", fruit, {"fruit_1", "fruit_7"}, {"sprIceBreak", "sprDirt1"}},
             Case{"fruit goal", fruitGoal, {"fruit_1"}, {"sprIce1"}},
             Case{"dirt", dirt, {"sprDirt1", "sprDirt2"}, {"sprIce1", "fruit_1"}},
         }) {
        SCOPED_TRACE(c.what);
        RecordingRenderer* renderer = nullptr;
        BoardWorld w(RecordedInto(renderer));
        w.Play(c.level, {kSquare});
        ASSERT_NE(renderer, nullptr);
        for (const std::string& sprite : c.asked)
            EXPECT_FALSE(renderer->SizesOf(sprite).empty()) << sprite << " is not made ahead";
        for (const std::string& sprite : c.notAsked)
            EXPECT_TRUE(renderer->SizesOf(sprite).empty()) << sprite << " cannot show here";

        // At the fitted view: the explosion as wide as its 3.2 cells and all the way it grows,
        // and the board's frame as the frame draws it.
        const float ppu = w.engine().mainCamera()->pixelsPerUnit();
        const auto explosion = renderer->SizesOf("sprExplosion");
        // One match is enough, since a sprite may be asked for at several sizes. At 50 pixels per
        // unit, for example, the explosion has to be asked for 160 wide (3.2 × 50), with growTo
        // exactly 1.5.
        EXPECT_TRUE(std::any_of(
            explosion.begin(), explosion.end(),
            [&](auto s) { return std::abs(s.first - 3.2f * ppu) < 0.01f && s.second == 1.5f; }))
            << "at " << ppu << " px per cell";
        // Builds the list afresh so that the width compared below is the one the board's frame has
        // at the current view.
        w.engine().BuildDrawList();
        const auto& drawn = w.engine().lastDrawList().cmds;
        const auto frame = std::find_if(drawn.begin(), drawn.end(), [](const DrawCmd& d) {
            return d.sprite && d.sprite->name == "sprBoard";
        });
        // The iterator is dereferenced below, so the test has to stop if no sprBoard command was
        // found.
        ASSERT_NE(frame, drawn.end());
        const auto board = renderer->SizesOf("sprBoard");
        EXPECT_TRUE(std::any_of(board.begin(), board.end(),
                                [&](auto s) { return std::abs(s.first - frame->dst.w) < 0.01f; }))
            << "the board's frame is drawn " << frame->dst.w << " px wide";
    }
}

// The largest size, in pixels at rest, each sprite of the list is drawn at: the size its
// picture is made at.
std::map<std::string, float> RestSizes(const DrawList& list) {
    std::map<std::string, float> sizes;
    for (const DrawCmd& cmd : list.cmds) {
        // Commands without a sprite have no name to file a size under, and a scale of zero or less
        // cannot be divided out below.
        if (cmd.kind != DrawCmd::Kind::Sprite || !cmd.sprite || cmd.animScale <= 0) continue;
        float& size = sizes[cmd.sprite->name];
        // Dividing by the animation scale gives the size at rest: a sprite whose longer side is
        // 120 pixels at scale 1.2 counts as 100. A new name starts from 0, so its first size is
        // always taken.
        size = std::max(size, std::max(cmd.dst.w, cmd.dst.h) / cmd.animScale);
    }
    return sizes;
}

TEST(BoardBuild, ThePlaySceneIsDrawnAndMadeAheadAtItsFittedViewFromItsFirstFrame) {
    // Drawn at the default view first, every world sprite would be made at about twice its
    // size, then again at its own; the board's frame alone at over a thousand pixels a side.
    RecordingRenderer* recorder = nullptr;
    BoardWorld w(RecordedInto(recorder));
    // The level is only prepared here, not played, so that the steps below can watch the change to
    // the play scene frame by frame.
    w.Prepare(MakeLevel(20, TGT_SCORE, 100), {kSquare});
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    ASSERT_TRUE(w.Steps().WaitForSceneChanges());

    DrawList firstPlayFrame;
    size_t preparedBefore = 0;
    PlaySteps steps(w.engine(), [&] {
        // Sampled before the tick, so that the one tick during which the scene becomes scn_play
        // can be told apart: the name differs before it and matches after it. Until then the count
        // is overwritten every frame, which leaves the number of Prepare calls made just before
        // that tick.
        const bool entering = w.engine().activeSceneName() != "scn_play";
        if (entering) preparedBefore = recorder->prepared.size();
        w.engine().Tick(TestWorld::kFrame);
        if (entering && w.engine().activeSceneName() == "scn_play")
            firstPlayFrame = recorder->lastFrame;
        return true;
    });
    ASSERT_TRUE(steps.StartLevel(1, false));
    w.Step(1);
    const std::map<std::string, float> settled = RestSizes(recorder->lastFrame);
    // The scene at rest is the yardstick for the sizes made ahead, while the settled frame above
    // is the one for the first frame.
    const std::map<std::string, float> ready = RestSizes(w.engine().BuildRestDrawList());

    // The world's pictures in the first frame are those of every later frame.
    const std::map<std::string, float> first = RestSizes(firstPlayFrame);
    for (const char* name : {"sprBoard", "bg_play"}) {
        // The at() calls below throw on a missing name, so both maps are checked for it first.
        ASSERT_TRUE(first.count(name) && settled.count(name)) << name << " shows";
        EXPECT_NEAR(first.at(name), settled.at(name), 0.5f) << name;
    }
    // Nothing is made ahead larger than the scene shows it (a tray shape's size may vary a
    // little with the shape drawn; the fault is a factor of two).
    ASSERT_GT(recorder->prepared.size(), preparedBefore) << "the play scene is made ahead";
    // Starting from the count taken on entry leaves out what was made ahead for the scenes before
    // this one.
    for (size_t i = preparedBefore; i < recorder->prepared.size(); ++i) {
        for (const auto& [name, size] : RestSizes(recorder->prepared[i])) {
            // A sprite that is not in the list at rest has no size to be held against and is
            // passed over.
            if (ready.count(name)) {
                // With the tenth of slack, a sprite that rests at 100 pixels may be asked for at
                // up to 110; one made for a view twice as close would come to 200 and fail.
                EXPECT_LE(size, ready.at(name) * 1.1f) << name;
            }
        }
    }
}

TEST(BoardBuild, AResizedWindowHasTheSceneAndItsEffectsMadeAheadAtTheNewSizeOnce) {
    RecordingRenderer* recorder = nullptr;
    BoardWorld w(RecordedInto(recorder));
    w.Play(MakeLevel(20, TGT_SCORE, 100), {kSquare});
    w.Frames(5);
    for (Vec2 size : {Vec2{1280, 720}, Vec2{320, 480}, Vec2{540, 960}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        // Counted afresh for each size, so every resize has to bring exactly one more Prepare and
        // one more Trim, whatever came before.
        const size_t asked = recorder->prepared.size(), trims = recorder->trimmed.size();
        w.engine().setScreenSize(size);
        w.Frames(1);
        ASSERT_EQ(recorder->prepared.size(), asked + 1) << "asked in the frame that refits";
        ASSERT_EQ(recorder->trimmed.size(), trims + 1) << "the old size's pictures go";
        const DrawList& ahead = recorder->prepared.back();
        // The two lists have to agree in sprite names and sizes: were the trim list shorter,
        // pictures just asked for would not be among those to keep.
        EXPECT_EQ(RestSizes(recorder->trimmed.back()), RestSizes(ahead)) << "what is made is kept";
        // Every sprite the refitted frame draws at rest is asked for at the size it is drawn.
        for (const DrawCmd& drawn : recorder->lastFrame.cmds) {
            // A sprite caught in the middle of an animation is drawn larger or smaller than its
            // resting size, so only those at scale 1 are compared.
            if (!drawn.sprite || drawn.animScale != 1) continue;
            EXPECT_TRUE(std::any_of(ahead.cmds.begin(), ahead.cmds.end(),
                                    [&](const DrawCmd& c) {
                                        // Has to be the same sprite object, with width and height
                                        // both within half a pixel.
                                        return c.sprite == drawn.sprite &&
                                               std::abs(c.dst.w - drawn.dst.w) < 0.5f &&
                                               std::abs(c.dst.h - drawn.dst.h) < 0.5f;
                                    }))
                << drawn.sprite->name << " drawn " << drawn.dst.w << "x" << drawn.dst.h;
        }
        // The effects the level can show, at the new view.
        const float ppu = w.engine().mainCamera()->pixelsPerUnit();
        EXPECT_TRUE(std::any_of(ahead.cmds.begin(), ahead.cmds.end(),
                                [&](const DrawCmd& c) {
                                    return c.sprite && c.sprite->name == "sprExplosion" &&
                                           std::abs(c.dst.w - 3.2f * ppu) < 0.01f;
                                }))
            << "the explosion at " << ppu << " px per cell";
        w.Frames(3);
        EXPECT_EQ(recorder->prepared.size(), asked + 1) << "not again while the size holds";
    }
}

TEST(BoardBuild, StartingALevelSpendsALifeAndStoresIt) {
    // From a full five the refill timer starts counting for the life just spent.
    struct Case {
        int hearts;
        bool timerStarts;
    };
    for (const Case& c : {Case{5, true}, Case{3, false}}) {
        SCOPED_TRACE(std::to_string(c.hearts) + " lives");
        BoardWorld w;
        int64_t nextBefore = 0;
        w.PlayWithSave(MakeLevel(20, TGT_SCORE, 100), {kSquare}, [&](DataSaveModule& save) {
            // The timer's value is noted while the save is being set up, so that the stored one
            // can be compared with it after the life is spent.
            save.heart = c.hearts;
            nextBefore = save.nextHeartTime;
        });
        EXPECT_EQ(GameManager::dataSave.heart, c.hearts - 1);
        const Json stored = w.Stored();
        EXPECT_EQ(stored["heart"], c.hearts - 1);
        // Widened to 64 bits before the multiplication, so that the product of seconds and ticks
        // per second is not worked out in a narrower type.
        const int64_t refill = static_cast<int64_t>(GameConfig::rebornHeartSecs) * kTicksPerSecond;
        // Going from 5 lives to 4 has to move the stored time on by at least one full refill.
        // Going from 3 to 2 has to leave it untouched, or each new level would put off the life
        // already on its way.
        if (c.timerStarts)
            EXPECT_GE(stored["nextHeartTime"].get<int64_t>(), nextBefore + refill);
        else
            EXPECT_EQ(stored["nextHeartTime"].get<int64_t>(), nextBefore);
    }
}

TEST(BoardBuild, WithNoLivesTheBoardIsBuiltButNoLifeIsTakenAndTheMapIsAskedFor) {
    BoardWorld w;
    w.PlayWithSave(MakeLevel(20, TGT_SCORE, 100), {kSquare},
                   [](DataSaveModule& save) { save.heart = 0; });
    EXPECT_EQ(w.Game()->listAllGrids.size(), 100u);
    EXPECT_EQ(w.Stored()["heart"], 0);
    // The map scene is where the player is sent; it may not be part of every build.
    const bool toMap =
        w.log().Contains("scn_selectLevel") || w.StepUntilScene("scn_selectLevel", 3);
    // Either sign will do: the log naming the map scene, or the scene being reached. The log is
    // looked at first, so the world is stepped only when it has no mention.
    EXPECT_TRUE(toMap);
    // Looked at again after the request for the map, as a life taken late would show as -1.
    EXPECT_EQ(GameManager::dataSave.heart, 0);
}

TEST(BoardBuild, ScoreGoalStartsAtZeroThoughTheSavedScoreIsNot) {
    BoardWorld w;
    w.PlayWithSave(MakeLevel(20, TGT_SCORE, 25), {kSquare},
                   [](DataSaveModule& save) { save.currentScore = 40; });
    // The saved 40 is above the goal of 25, so a score carried over into the level would have met
    // it before the first move.
    EXPECT_EQ(w.GoalLabel(), "0/25");
    EXPECT_EQ(w.Game()->score(), 0);
    EXPECT_FALSE(w.Game()->isWin);
    EXPECT_EQ(w.Top()->tMoveCount->text, "20");
}

TEST(BoardBuild, PreSetCellsOutsideTheBoardOrTheColourTableAreLeftOut) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 100);
    // The log counts elements from 0 in this order. The first three lie at column 10, column -1
    // and row 12; the next three have colours 9 and 0 and fruit 8. Element 6, with colour 7, and
    // the blank cell after it are valid and have to survive their neighbours being left out.
    level["elements"] = Json::array({Fill(10, 0), Fill(-1, 3), Fill(4, 12), Fill(2, 2, 9),
                                     Fill(2, 3, 0), Fruit(2, 4, 8), Fill(3, 3, 7), Blank(5, 5)});
    w.Play(level, {kSquare});

    for (int k : {0, 1, 2, 3, 4, 5})
        EXPECT_TRUE(w.log().Contains("Level 1 element " + std::to_string(k), LogLevel::Error))
            << "element " << k;
    EXPECT_FALSE(w.log().Contains("Level 1 element 6"));
    EXPECT_FALSE(w.Occupied(2, 2));
    EXPECT_FALSE(w.Occupied(2, 3));
    EXPECT_FALSE(w.Occupied(2, 4));
    EXPECT_TRUE(w.Occupied(3, 3));
    EXPECT_TRUE(w.Cell(5, 5)->isBlank());
    // The game goes on: the tray still fits and takes drops.
    w.DragShape(0, 0, 0);
    EXPECT_TRUE(w.Occupied(0, 0));
}

TEST(BoardBuild, LevelWithoutTargetsIsNeverWon) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 0);
    level["targets"] = Json::array();
    // Row 9 is filled except for column 9, so the single drop at [9,9] completes it.
    FillRow(level, 9, {9});
    w.Play(level, {kSquare});
    EXPECT_TRUE(w.log().Contains("Level 1 has no target", LogLevel::Error));

    w.DragShape(0, 9, 9);
    // The score has to have risen, so that the missing win is not merely down to a drop that did
    // nothing.
    EXPECT_GT(w.Game()->score(), 10);
    w.Step(5);
    EXPECT_FALSE(w.Game()->isWin);
    EXPECT_FALSE(w.Shown("winPopup"));
}

TEST(BoardBuild, ZeroGoalAmountNeverWins) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_DOUBLE, 0);
    FillRow(level, 4, {4});
    FillColumn(level, 4, {4});
    w.Play(level, {kSquare});
    // Row 4 and column 4 share their only gap, so this one drop completes both and counts as one
    // double.
    w.Place(0, 4, 4);
    // One double against a goal of 0 already satisfies a plain "count is at least the goal", which
    // is why the win has to be held back separately.
    EXPECT_EQ(w.GoalLabel(), "1/0");
    w.Step(5);
    EXPECT_FALSE(w.Game()->isWin);
    EXPECT_FALSE(w.Shown("winPopup"));
}

TEST(BoardBuild, CapsThatNoShapeMeetsStillGiveTheTrayShapes) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 100);
    // Both queued bars are over this cap, and the log is expected to say that no shape meets it.
    level["maxShapeSize"] = 2;
    w.Play(level, {kBar4, kBar4});
    EXPECT_TRUE(w.log().Contains("no shape meets maxShapeSize 2", LogLevel::Error));
    // The tray must not be left with empty places, or the player would have nothing to move: each
    // shape has to be active, with id 0 or 1.
    for (Block* shape : w.Game()->listStartBlock) {
        EXPECT_TRUE(shape->id == 0 || shape->id == 1);
        EXPECT_TRUE(shape->gameObject()->activeSelf());
    }
}

TEST(BoardBuild, MissingLevelSendsThePlayerBackWithTheLifeKept) {
    BoardWorld w;
    ASSERT_TRUE(w.StepUntilScene("scn_home"));
    // No resource is shipped for this number.
    ASSERT_FALSE(GameManager::LevelExists(1000));
    w.StartLevel(1000, false);
    EXPECT_TRUE(w.log().Contains("LevelMap/Level_1000", LogLevel::Error));
    // Both the save in memory and the stored one are checked, since a life taken in either would
    // be lost to the player.
    EXPECT_EQ(GameManager::dataSave.heart, 5);
    EXPECT_EQ(w.Stored()["heart"], 5);
    const bool toMap =
        w.log().Contains("scn_selectLevel") || w.StepUntilScene("scn_selectLevel", 3);
    EXPECT_TRUE(toMap);
    // Nothing on the broken board can be picked up in the meantime.
    if (GameplayControl* game = w.Game()) {
        // Calls the press handler directly, without a pointer event. A press that was accepted
        // would show as an active moveBlock. If the play scene has already gone, there is no game
        // object and nothing to press.
        game->OnTrayBlockPressed(game->listStartBlock[0]);
        EXPECT_FALSE(game->moveBlock->gameObject()->activeSelf());
    }
}

}  // namespace
}  // namespace tf::testing
