// Picking a shape up from the tray, dragging its copy over the board and letting it go:
// placed on the nearest cell when close enough and fitting, otherwise back to the tray.
#include "board_world.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "platform/sprites.h"

namespace tf::testing {
namespace {

// The finger goes down on tray shape k and stays down until the copy follows it.
void PickUp(BoardWorld& w, int k) {
    GameplayControl* game = w.Game();
    Camera* cam = w.engine().mainCamera();
    w.engine().input().PushPointerDown(
        cam->WorldToScreenPoint(game->listStartBlock[k]->transform().position()));
    w.Frames(1);
    for (int i = 0; i < 30 && !game->canMoveBlock; ++i) w.Frames(1);
    ASSERT_TRUE(game->canMoveBlock);
}

// Moves the finger so the copy, which floats above it, is centred on `copy`.
void MoveCopyTo(BoardWorld& w, Vec3 copy) {
    Camera* cam = w.engine().mainCamera();
    w.engine().input().PushPointerMove(PlaySteps::FingerFor(*cam, copy));
    w.Frames(1);
}

void Release(BoardWorld& w) {
    w.engine().input().PushPointerUp(w.engine().input().mousePosition());
    w.Frames(1);
}

TEST(Drag, ReleaseWithinOneUnitOfTheNearestCellPlaces) {
    struct Case {
        float distance;
        bool placed;
    };
    for (const Case& c : {Case{1.0f, true}, Case{1.01f, false}}) {
        SCOPED_TRACE("copy " + std::to_string(c.distance) + " from the cell");
        BoardWorld w;
        w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
        GameplayControl* game = w.Game();
        Block* shape = game->listStartBlock[1];

        PickUp(w, 1);
        EXPECT_EQ(w.Played("AC_TAKE_BLOCK"), 1);
        EXPECT_FALSE(shape->gameObject()->activeSelf());
        EXPECT_TRUE(game->moveBlock->gameObject()->activeSelf());

        // Over the cell the ghost is drawn, translucent, and the cell stays free.
        const Vec3 cell = w.Cell(9, 5)->transform().position();
        MoveCopyTo(w, cell);
        EXPECT_TRUE(w.Cell(9, 5)->blockLayerShown());
        EXPECT_FLOAT_EQ(w.Cell(9, 5)->subRender->color.a, 0.3f);
        EXPECT_FALSE(w.Occupied(9, 5));
        // Off the board the ghost goes again.
        MoveCopyTo(w, cell + Vec3{3, 0, 0});
        EXPECT_FALSE(w.Cell(9, 5)->blockLayerShown());

        // Right of the board's last column, so [9, 5] is the nearest cell; the finger's
        // last reading leaves the copy exactly there.
        MoveCopyTo(w, cell + Vec3{c.distance, 0, 0});
        game->moveBlock->transform().setPosition(cell + Vec3{c.distance, 0, 0});
        Release(w);
        EXPECT_EQ(w.Played("AC_PUT_BLOCK"), 1);
        EXPECT_FALSE(game->moveBlock->gameObject()->activeSelf());
        EXPECT_EQ(w.Occupied(9, 5), c.placed);
        EXPECT_EQ(shape->gameObject()->activeSelf(), !c.placed);
        EXPECT_EQ(game->moveCount(), c.placed ? 19 : 20);
        EXPECT_EQ(game->startBlock(), nullptr);
    }
}

TEST(Drag, ReleaseWhereTheShapeDoesNotFitReturnsItAndCostsNothing) {
    BoardWorld w;
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    level["elements"].push_back(Fill(5, 5));
    level["elements"].push_back(Blank(8, 8));
    w.PlayWithSave(level, {kDominoRight}, [](DataSaveModule& save) { save.comboMatchCount = 2; });
    GameplayControl* game = w.Game();

    // Onto a block, onto a hole, and half off the board's right edge.
    const int spots[3][2] = {{4, 5}, {8, 8}, {9, 0}};
    for (const auto& spot : spots) {
        SCOPED_TRACE("at [" + std::to_string(spot[0]) + "," + std::to_string(spot[1]) + "]");
        w.DragShape(0, spot[0], spot[1]);
        EXPECT_TRUE(game->listStartBlock[0]->gameObject()->activeSelf());
        EXPECT_EQ(game->moveCount(), 20);
        EXPECT_EQ(game->comboMatchCount(), 2);
        EXPECT_EQ(game->score(), 0);
        w.Step(0.5);
    }
    EXPECT_FALSE(w.Occupied(4, 5));
    EXPECT_FALSE(w.Occupied(8, 8));
    EXPECT_FALSE(w.Cell(8, 8)->blockLayerShown());
    EXPECT_FALSE(w.Occupied(9, 0));
    EXPECT_TRUE(w.Occupied(5, 5));
    EXPECT_EQ(w.Played("AC_PUT_BLOCK"), 3);
}

TEST(Drag, LettingGoDuringThePickUpPutsTheShapeBack) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
    GameplayControl* game = w.Game();
    Block* shape = game->listStartBlock[0];
    Camera* cam = w.engine().mainCamera();
    const Vec2 at = cam->WorldToScreenPoint(shape->transform().position());

    w.engine().input().PushPointerDown(at);
    w.Frames(1);
    ASSERT_TRUE(game->IsRunning(game->blockMoveOutCoroutine));
    w.engine().input().PushPointerUp(at);
    w.Frames(1);
    EXPECT_TRUE(shape->gameObject()->activeSelf());
    EXPECT_FALSE(game->moveBlock->gameObject()->activeSelf());
    EXPECT_FALSE(game->IsRunning(game->blockMoveOutCoroutine));
    EXPECT_EQ(game->startBlock(), nullptr);
    w.Step(0.5);
    EXPECT_FALSE(game->canMoveBlock);
    EXPECT_EQ(game->moveCount(), 20);
    EXPECT_EQ(w.Played("AC_PUT_BLOCK"), 0);

    // The same shape can be picked up and placed afterwards.
    w.DragShape(0, 2, 2);
    EXPECT_TRUE(w.Occupied(2, 2));
    EXPECT_EQ(game->moveCount(), 19);
}

TEST(Drag, AShapeIsPickedUpAnywhereInItsFrameAndAFingersMarginAroundIt) {
    // An L of three squares down the frame's second column and two along its bottom row: its
    // gap fills the frame's upper right.
    const std::string kL = "00000,01110,00010,00010,00000_5_3";
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 1000), {kL});
    w.Step(0.5);  // the tray's shapes have popped in to their full size
    GameplayControl* game = w.Game();
    Block* shape = game->listStartBlock[1];
    Camera* cam = w.engine().mainCamera();
    // World units from the shape's centre; its frame reaches 1.25 to every side in the tray.
    const struct {
        const char* where;
        Vec2 offset;
        bool picked;
    } cases[] = {
        {"in the gap of the L", {0.5f, 0.5f}, true},
        {"on a square", {-0.5f, -0.5f}, true},
        {"right of the frame, within the margin", {1.65f, 0}, true},
        {"below the frame, within the margin", {0, -1.65f}, true},
        {"above the frame, within the margin", {-1.0f, 1.65f}, true},
        {"far below the frame", {0, -2.2f}, false},
        {"far above the frame, short of the board", {0, 2.2f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const Vec2 at = cam->WorldToScreenPoint(shape->transform().position() +
                                                Vec3{c.offset.x, c.offset.y, 0});
        w.engine().input().PushPointerDown(at);
        w.Frames(1);
        EXPECT_EQ(game->startBlock(), c.picked ? shape : nullptr);
        EXPECT_EQ(shape->gameObject()->activeSelf(), !c.picked);
        // Let go at once: the shape goes back to the tray.
        w.engine().input().PushPointerUp(at);
        w.Frames(2);
        ASSERT_TRUE(shape->gameObject()->activeSelf());
    }
    EXPECT_EQ(w.Played("AC_TAKE_BLOCK"), 5);
    EXPECT_EQ(game->moveCount(), 20);
}

TEST(Drag, OnTheSmallestPhoneATrayShapeIsAtLeastSevenMillimetresWideToAFinger) {
    // 320 × 480 is a phone of the baseline density, 160 pixels to the inch.
    constexpr float kPixelsPerMm = 160 / 25.4f, kHalfWidth = 3.5f * kPixelsPerMm;
    BoardWorld w;
    w.engine().setScreenSize({320, 480});
    w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
    w.Step(0.5);  // the tray's shapes have popped in to their full size
    GameplayControl* game = w.Game();
    Camera* cam = w.engine().mainCamera();
    for (int k = 0; k < 3; ++k)
        for (float side : {-1.0f, 1.0f}) {
            SCOPED_TRACE("shape " + std::to_string(k) + (side < 0 ? ", left" : ", right"));
            Block* shape = game->listStartBlock[k];
            const Vec2 at =
                cam->WorldToScreenPoint(shape->transform().position()) + Vec2{side * kHalfWidth, 0};
            w.engine().input().PushPointerDown(at);
            w.Frames(1);
            EXPECT_EQ(game->startBlock(), shape);
            w.engine().input().PushPointerUp(at);
            w.Frames(2);
        }
}

TEST(Drag, TheBackKeyPausesWithoutSavingButNotWithAShapeInTheHand) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
    w.DragShape(0, 2, 2);
    const Json before = w.Stored();
    Input& input = w.engine().input();
    input.PushBack();
    w.Frames(1);
    EXPECT_TRUE(w.Shown("pausePopup"));
    EXPECT_FALSE(w.engine().app().quitRequested());
    EXPECT_EQ(w.Stored(), before);
    input.PushBack();
    w.Frames(1);
    ASSERT_FALSE(w.Shown("pausePopup"));

    // With a shape held, the press is let go: the drag goes on and its drop is placed.
    GameplayControl* game = w.Game();
    PickUp(w, 1);
    input.PushBack();
    w.Frames(1);
    EXPECT_FALSE(w.Shown("pausePopup"));
    EXPECT_TRUE(game->canMoveBlock);
    MoveCopyTo(w, game->GridAt(6, 6)->transform().position());
    Release(w);
    EXPECT_TRUE(w.Occupied(6, 6));
}

TEST(Drag, ANewDragDrawsItsGhostOnTheCellTheLastDragLeftFrom) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 1000), {kSquare});
    GameplayControl* game = w.Game();
    Camera* cam = w.engine().mainCamera();
    Input& input = w.engine().input();
    auto fingerUnder = [&](int x, int y) {
        return PlaySteps::FingerFor(*cam, game->GridAt(x, y)->transform().position());
    };
    // The first drag shows its ghost on [3,3], leaves the board and is let go off it.
    PickUp(w, 0);
    input.PushPointerMove(fingerUnder(3, 3));
    w.Frames(2);
    ASSERT_TRUE(w.Cell(3, 3)->blockLayerShown());
    input.PushPointerMove({270, 5});
    w.Frames(2);
    EXPECT_FALSE(w.Cell(3, 3)->blockLayerShown());
    input.PushPointerUp({270, 5});
    w.Frames(2);
    EXPECT_EQ(game->moveCount(), 20);
    // The next drag's first cell is that same one: its ghost is drawn again.
    PickUp(w, 1);
    input.PushPointerMove(fingerUnder(3, 3));
    w.Frames(2);
    EXPECT_TRUE(w.Cell(3, 3)->blockLayerShown());
    EXPECT_FALSE(w.Occupied(3, 3));
}

// The copy held over the top row passes over the top bar, and the preview under it shows a rim
// on each of its squares (and only while it is a preview).
TEST(Drag, TheCopyIsDrawnOverTheTopBarAndItsPreviewHasARim) {
    BoardWorld w;
    w.Play(MakeLevel(20, TGT_SCORE, 1000), {kDominoDown});
    GameplayControl* game = w.Game();
    PickUp(w, 0);
    MoveCopyTo(w, w.Cell(4, 0)->transform().position() + Vec3{0, 1.2f, 0});
    MoveCopyTo(w, w.Cell(4, 0)->transform().position());
    ASSERT_TRUE(w.Cell(4, 0)->blockLayerShown());
    EXPECT_TRUE(w.Cell(4, 0)->ghostRim->activeInHierarchy());
    EXPECT_TRUE(w.Cell(4, 1)->ghostRim->activeInHierarchy());

    const auto& cmds = w.engine().lastDrawList().cmds;
    const SpriteRef bar = w.engine().sprites().Get("topbar");
    const SpriteRef square = game->moveBlock->CellAt(2, 2)->cellRender->sprite;
    ptrdiff_t barAt = -1, lastSquareAt = -1;
    for (size_t i = 0; i < cmds.size(); ++i) {
        if (cmds[i].sprite == bar) barAt = static_cast<ptrdiff_t>(i);
        if (cmds[i].sprite == square) lastSquareAt = static_cast<ptrdiff_t>(i);
    }
    ASSERT_GE(barAt, 0);
    EXPECT_GT(lastSquareAt, barAt);

    Release(w);
    w.Frames(30);
    ASSERT_TRUE(w.Occupied(4, 0));
    EXPECT_FALSE(w.Cell(4, 0)->ghostRim->activeInHierarchy());
}

}  // namespace
}  // namespace tf::testing
