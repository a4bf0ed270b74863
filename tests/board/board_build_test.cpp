// Building the board when a level starts: cell layout, the camera, the life spent, the goal
// label, and levels whose data would otherwise break the game.
#include "board/block_color_define.h"
#include "board_world.h"
#include "data/game_config.h"
#include "platform/components.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "support/screen_rects.h"

namespace tf::testing {
namespace {

TEST(BoardBuild, CellsRunFromTopLeftWithAChequer) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 100), {kSquare});
    GameplayControl* game = w.Game();
    ASSERT_EQ(game->listAllGrids.size(), 100u);

    const Vec3 centre = game->board->transform().position();
    const Vec3 topLeft = w.Cell(0, 0)->transform().position() - centre;
    const Vec3 bottomRight = w.Cell(9, 9)->transform().position() - centre;
    EXPECT_FLOAT_EQ(topLeft.x, -4.5f);
    EXPECT_FLOAT_EQ(topLeft.y, 4.5f);
    EXPECT_FLOAT_EQ(bottomRight.x, 4.5f);
    EXPECT_FLOAT_EQ(bottomRight.y, -4.5f);
    EXPECT_EQ(w.Cell(3, 7)->gameObject()->name(), "Gird_X3_Y7");

    BlockColorDefine* colors = BlockColorDefine::instance.get();
    ASSERT_NE(colors->sprGrid1, colors->sprGrid2);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            Grid* g = w.Cell(x, y);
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

TEST(BoardBuild, TheWholeBoardShowsBetweenTopBarAndTrayOnEveryScreen) {
    // Phones keep the phone fit (1080×1920: 9.6 units); other screens grow it.
    struct Case {
        Vec2 screen;
        float halfHeight;  // 0: whatever fits
    };
    for (const Case& c : {Case{{1080, 1920}, 9.6f}, Case{{320, 480}, 0}, Case{{540, 960}, 9.6f},
                          Case{{768, 1024}, 0}, Case{{800, 600}, 0}, Case{{1280, 720}, 0},
                          Case{{2560, 1080}, 0}, Case{{2560, 1600}, 0}, Case{{1600, 2560}, 0}}) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        BoardWorld w;
        w.engine().setScreenSize(c.screen);
        w.Play(MakeLevel(20, TGT_SCORE, 100), {kSquare});
        w.Frames(1);
        if (c.halfHeight > 0) {
            EXPECT_FLOAT_EQ(w.engine().mainCamera()->orthographicSize, c.halfHeight);
        }
        ExpectBoardShowsWhole(w);
        EXPECT_TRUE(CoversTheWindow(w.engine(), "bg_play"));
    }
}

TEST(BoardBuild, AWindowResizedMidGameRefitsAtOnce) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 100), {kSquare, kSquare, kSquare});
    w.DragShape(0, 4, 4);
    w.Frames(5);
    for (Vec2 size : {Vec2{1280, 720}, Vec2{320, 480}, Vec2{2560, 1600}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        w.engine().setScreenSize(size);
        w.Frames(1);
        EXPECT_FLOAT_EQ(w.engine().mainCamera()->orthographicSize,
                        GameplayControl::FitHalfHeight(size, w.Game()->viewBounds));
        ExpectBoardShowsWhole(w);
        EXPECT_TRUE(CoversTheWindow(w.engine(), "bg_play"));
    }
    EXPECT_TRUE(w.Occupied(4, 4));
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
            save.heart = c.hearts;
            nextBefore = save.nextHeartTime;
        });
        EXPECT_EQ(GameManager::dataSave.heart, c.hearts - 1);
        const Json stored = w.Stored();
        EXPECT_EQ(stored["heart"], c.hearts - 1);
        const int64_t refill = static_cast<int64_t>(GameConfig::rebornHeartSecs) * kTicksPerSecond;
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
    EXPECT_TRUE(toMap);
    EXPECT_EQ(GameManager::dataSave.heart, 0);
}

TEST(BoardBuild, ScoreGoalStartsAtZeroThoughTheSavedScoreIsNot) {
    BoardWorld w;
    w.PlayWithSave(MakeLevel(20, TGT_SCORE, 25), {kSquare},
                   [](DataSaveModule& save) { save.currentScore = 40; });
    EXPECT_EQ(w.GoalLabel(), "0/25");
    EXPECT_EQ(w.Game()->score(), 0);
    EXPECT_FALSE(w.Game()->isWin);
    EXPECT_EQ(w.Top()->tMoveCount->text, "20");
}

TEST(BoardBuild, PreSetCellsOutsideTheBoardOrTheColourTableAreLeftOut) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 100);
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
    FillRow(level, 9, {9});
    w.Play(level, {kSquare});
    EXPECT_TRUE(w.log().Contains("Level 1 has no target", LogLevel::Error));

    w.DragShape(0, 9, 9);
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
    w.Place(0, 4, 4);
    EXPECT_EQ(w.GoalLabel(), "1/0");
    w.Step(5);
    EXPECT_FALSE(w.Game()->isWin);
    EXPECT_FALSE(w.Shown("winPopup"));
}

TEST(BoardBuild, CapsThatNoShapeMeetsStillGiveTheTrayShapes) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 100);
    level["maxShapeSize"] = 2;
    w.Play(level, {kBar4, kBar4});
    EXPECT_TRUE(w.log().Contains("no shape meets maxShapeSize 2", LogLevel::Error));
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
    EXPECT_EQ(GameManager::dataSave.heart, 5);
    EXPECT_EQ(w.Stored()["heart"], 5);
    const bool toMap =
        w.log().Contains("scn_selectLevel") || w.StepUntilScene("scn_selectLevel", 3);
    EXPECT_TRUE(toMap);
    // Nothing on the broken board can be picked up in the meantime.
    if (GameplayControl* game = w.Game()) {
        game->OnTrayBlockPressed(game->listStartBlock[0]);
        EXPECT_FALSE(game->moveBlock->gameObject()->activeSelf());
    }
}

}  // namespace
}  // namespace tf::testing
