// Boosters bought in a game: what each clears, what it costs and when it is paid, the coin shop
// for too few coins, the lose popup's offer that takes a lost game back, and quick taps.
#include <set>
#include <utility>

#include "board/board_world.h"
#include "payments/more_coin_popup.h"
#include "play_ui/booster_popup.h"
#include "play_ui/result_popups.h"
#include "scenes/ui_kit.h"

namespace tf::testing {
namespace {

using Cells = std::set<std::pair<int, int>>;

// Five squares in a row, from two cells left of the anchor to two right of it.
const std::string kBar5 = "00100,00100,00100,00100,00100_5_5";

int Price(int type) {
    return BoosterDefine::instance->GetBoosterPrice(type);
}

std::string Cell(int x, int y) {
    return "Gird_X" + std::to_string(x) + "_Y" + std::to_string(y);
}

// Opens the popup from the top bar and presses booster button k.
void Choose(BoardWorld& w, int k) {
    w.Tap("bBooster");
    w.Tap("Booster_" + std::to_string(k));
}

TEST(Boosters, BoardBoostersClearWhatTheyCoverAndPayOnceWithoutScoreOrMove) {
    // Pre-set blocks (colour 0) on a corner diagonal and the far corner; squares of colour 2
    // and 3 put down by the player; a row bomb on a cell that never held a shape square.
    Json level = MakeLevel(20, TGT_SCORE, 100);
    for (auto [x, y] : Cells{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 9}})
        level["elements"].push_back(Fill(x, y));
    const Cells preset{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {9, 9}};
    const Cells colour2{{5, 5}, {7, 5}}, colour3{{5, 7}};
    const std::pair<int, int> bomb{8, 0};

    struct Case {
        std::string name;
        int kind;
        std::pair<int, int> pressed;
        Cells cleared;
    };
    Cells presetAndBomb = preset;
    presetAndBomb.insert(bomb);
    const std::vector<Case> cases = {
        {"one field on a block", BT_CLEAR_ONE_FIELD, {5, 5}, {{5, 5}}},
        {"one field on an empty cell still pays", BT_CLEAR_ONE_FIELD, {4, 8}, {}},
        {"colour of a placed square", BT_CLEAR_TYPE, {7, 5}, colour2},
        {"colour of a pre-set block takes the bomb too", BT_CLEAR_TYPE, {0, 0}, presetAndBomb},
        {"area on a corner reaches 3 x 3", BT_CLEAR_AREA, {0, 0}, {{0, 0}, {1, 1}, {2, 2}}},
        // The bomb is in the area: it fires and its row takes the pre-set corner block too.
        {"area next to a bomb sets it off", BT_CLEAR_AREA, {7, 2}, {{8, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.PlayWithSave(level, {kSquare}, [](DataSaveModule& save) { save.coin = 500; });
        GameplayControl* game = w.Game();
        for (auto [x, y] : colour2) w.Place(0, x, y, 2);
        for (auto [x, y] : colour3) w.Place(0, x, y, 3);
        w.Cell(bomb.first, bomb.second)->CreateBomb(HORIZONTAL);
        const int score = game->score(), moves = game->moveCount();

        Choose(w, c.kind);
        EXPECT_TRUE(game->isUsingBooster);
        EXPECT_EQ(game->coinCount(), 500) << "nothing is paid before the press";
        w.Tap(Cell(c.pressed.first, c.pressed.second));
        EXPECT_FALSE(game->isUsingBooster);
        EXPECT_FALSE(w.Shown("boosterPopup"));
        w.Step(1.5);

        Cells all = presetAndBomb;
        all.insert(colour2.begin(), colour2.end());
        all.insert(colour3.begin(), colour3.end());
        for (auto [x, y] : all)
            EXPECT_EQ(w.Empty(x, y), c.cleared.count({x, y}) == 1) << x << "," << y;
        EXPECT_EQ(game->score(), score);
        EXPECT_EQ(game->moveCount(), moves);
        EXPECT_EQ(game->coinCount(), 500 - Price(c.kind));
        EXPECT_EQ(w.Stored()["coin"], 500 - Price(c.kind)) << "the payment is saved";
        EXPECT_TRUE(w.log().Contains("Use booster " + BoosterTypeName(c.kind)));
    }
}

TEST(Boosters, NewShapesReplaceTheWholeTrayAtOnceWithOneShapeLeft) {
    BoardWorld w;
    w.PlayWithSave(MakeLevel(20, TGT_SCORE, 100), {kSquare, kDominoDown},
                   [](DataSaveModule& save) { save.coin = 100; });
    GameplayControl* game = w.Game();
    w.DragShape(0, 0, 0);
    w.DragShape(1, 5, 5);
    w.Step(0.5);
    ASSERT_FALSE(game->listStartBlock[0]->gameObject()->activeSelf());
    ASSERT_FALSE(game->listStartBlock[1]->gameObject()->activeSelf());
    const int moves = game->moveCount();

    Choose(w, BT_CHANGE_FIGURES);
    EXPECT_FALSE(w.Shown("boosterPopup"));
    EXPECT_FALSE(game->isUsingBooster);
    for (Block* shape : game->listStartBlock) {
        EXPECT_TRUE(shape->gameObject()->activeSelf());
        EXPECT_TRUE(shape->haveMatchPos());
        EXPECT_GE(shape->blockColor(), 1);
    }
    EXPECT_EQ(game->moveCount(), moves);
    EXPECT_EQ(game->coinCount(), 100 - Price(BT_CHANGE_FIGURES));
    EXPECT_EQ(w.Stored()["coin"], 100 - Price(BT_CHANGE_FIGURES));
    EXPECT_TRUE(w.log().Contains("Use booster BT_CHANGE_FIGURES"));
}

TEST(Boosters, TooFewCoinsOpenTheShopAndAnArmedBoosterClosesAtNoCost) {
    Json level = MakeLevel(20, TGT_SCORE, 100);
    level["elements"].push_back(Fill(4, 4));
    for (const bool tooFew : {true, false}) {
        SCOPED_TRACE(tooFew ? "too few coins" : "armed, then closed");
        BoardWorld w;
        w.Play(level, {kSquare});
        GameplayControl* game = w.Game();
        const int coins = tooFew ? Price(BT_CLEAR_ONE_FIELD) - 1 : 500;
        GameManager::dataSave.coin = coins;
        Choose(w, BT_CLEAR_ONE_FIELD);
        EXPECT_EQ(MoreCoinPopup::instance->shown(), tooFew);
        EXPECT_EQ(game->isUsingBooster, !tooFew);
        EXPECT_TRUE(w.Shown("boosterPopup"));
        if (tooFew) {
            EXPECT_TRUE(w.Shown("Booster_1")) << "the choice stays open under the shop";
            continue;
        }
        w.Tap("bClose");
        EXPECT_FALSE(w.Shown("boosterPopup"));
        EXPECT_FALSE(game->isUsingBooster);
        w.Tap(Cell(4, 4));
        w.Step(1);
        EXPECT_TRUE(w.Occupied(4, 4)) << "a closed booster clears nothing";
        EXPECT_EQ(game->coinCount(), coins);
        EXPECT_EQ(GameManager::dataSave.coin, coins);
    }
}

// Columns 2, 5 and 8 pre-set: no row has five free cells in a row, so a five-bar fits nowhere.
Json NoRoomLevel() {
    Json level = MakeLevel(20, TGT_SCORE, 1000);
    for (int x : {2, 5, 8}) FillColumn(level, x);
    return level;
}

TEST(Boosters, TheLosePopupOffersBoostersAndAUsedOneTakesTheGameBack) {
    struct Case {
        std::string name;
        int kind;
        std::pair<int, int> pressed;
        bool roomMade;
    };
    // Clearing 5 x 5 around (5, 5) frees row 5 from column 3 to 7; one cell of column 8 leaves
    // four free cells at most; an armed booster closed unused (no cell) changes nothing.
    const std::pair<int, int> closed{-1, -1};
    for (const Case& c : {Case{"room made", BT_CLEAR_AREA, {5, 5}, true},
                          Case{"still no room", BT_CLEAR_ONE_FIELD, {8, 0}, false},
                          Case{"armed, then closed", BT_CLEAR_ONE_FIELD, closed, false}}) {
        SCOPED_TRACE(c.name);
        BoardWorld w;
        w.PlayWithSave(NoRoomLevel(), {kBar5}, [](DataSaveModule& save) { save.coin = 500; });
        GameplayControl* game = w.Game();
        // The fit test a drop would run finds no room.
        game->CheckHaveStartBlockMatch();
        w.Step(2.1);
        ASSERT_TRUE(w.Shown("losePopup"));
        ASSERT_TRUE(game->isFailed);
        ASSERT_TRUE(w.Shown("boosterPopup")) << "moves are left: boosters are offered";

        w.Tap("Booster_" + std::to_string(c.kind));
        EXPECT_FALSE(w.Shown("losePopup"));
        EXPECT_FALSE(game->isFailed);
        if (c.pressed == closed) {
            w.Tap("bClose");
        } else {
            w.Tap(Cell(c.pressed.first, c.pressed.second));
        }
        EXPECT_EQ(game->coinCount(), c.pressed == closed ? 500 : 500 - Price(c.kind));
        w.Step(2.5);
        EXPECT_EQ(w.Shown("losePopup"), !c.roomMade);
        EXPECT_EQ(game->isFailed, !c.roomMade);
        EXPECT_EQ(w.Shown("boosterPopup"), !c.roomMade) << "a new loss offers boosters again";
        if (c.roomMade) {
            const int moves = game->moveCount();
            w.DragShape(0, 5, 5);
            EXPECT_EQ(game->moveCount(), moves - 1) << "the game goes on";
        }
    }
}

TEST(Boosters, ANoRoomLossSaysSoAndNoThanksLeadsToTheLosePopup) {
    BoardWorld w;
    w.PlayWithSave(NoRoomLevel(), {kBar5}, [](DataSaveModule& save) { save.coin = 500; });
    GameplayControl* game = w.Game();

    // Opened by the player from the top bar: the plain choice, no reason, no decline.
    w.Tap("bBooster");
    ASSERT_TRUE(w.Shown("boosterPopup"));
    EXPECT_FALSE(w.Shown("tNoSpaceLeft"));
    EXPECT_FALSE(w.Shown("bNoThanks"));
    w.Tap("bClose");

    game->CheckHaveStartBlockMatch();
    w.Step(2.1);
    ASSERT_TRUE(w.Shown("boosterPopup"));
    ASSERT_TRUE(w.Shown("tNoSpaceLeft")) << "the offer says why the game stopped";
    EXPECT_EQ(w.Find("tNoSpaceLeft")->GetComponent<Text>()->text, "No space left!");
    ASSERT_TRUE(w.Shown("bNoThanks"));
    EXPECT_EQ(ui_kit::ButtonLabel(w.Find("bNoThanks")->GetComponent<Button>())->text, "No thanks");

    const int taps = w.Played("AC_TAP");
    EXPECT_GE(taps, 1) << "the booster button answered";
    w.Tap("bNoThanks");
    EXPECT_FALSE(w.Shown("boosterPopup"));
    EXPECT_TRUE(w.Shown("losePopup")) << "declined: the loss stands";
    EXPECT_EQ(game->losePopup->GetComponent<LosePopup>()->tLevelFailed->text, "No space left!")
        << "moves are left: the title may not say there are none";
    EXPECT_TRUE(game->isFailed);
    EXPECT_EQ(game->coinCount(), 500);
    // The lose popup was already under the offer and sounded as it opened: the decline is a
    // plain button press, and the loss is not sounded twice.
    w.Frames(2);
    EXPECT_EQ(w.Played("AC_LOSE"), 1);
    EXPECT_EQ(w.Played("AC_TAP"), taps + 1);
}

TEST(Boosters, QuickTapsBuyOnceAndABoosterBoughtDuringTheLoseWaitSavesTheGame) {
    BoardWorld w;
    w.PlayWithSave(NoRoomLevel(), {kBar5}, [](DataSaveModule& save) { save.coin = 500; });
    GameplayControl* game = w.Game();
    game->CheckHaveStartBlockMatch();
    w.Step(0.3);
    // The lose sequence is waiting; the player reaches for a booster first and taps twice.
    w.Tap("bBooster");
    Button* area = w.Find("Booster_3")->GetComponent<Button>();
    area->Click();
    area->Click();
    w.Tap(Cell(5, 5));
    w.Tap(Cell(5, 5));
    EXPECT_EQ(game->coinCount(), 500 - Price(BT_CLEAR_AREA)) << "paid once";
    w.Step(3);
    EXPECT_FALSE(w.Shown("losePopup")) << "the booster made room: no loss";
    EXPECT_FALSE(game->isFailed);

    // New shapes tapped twice in one frame change the tray once and pay once.
    w.Tap("bBooster");
    Button* shapes = w.Find("Booster_0")->GetComponent<Button>();
    shapes->Click();
    shapes->Click();
    EXPECT_EQ(game->coinCount(), 500 - Price(BT_CLEAR_AREA) - Price(BT_CHANGE_FIGURES));
    EXPECT_FALSE(w.Shown("boosterPopup"));
}

TEST(Boosters, AGameWonWhileABoosterIsArmedTakesNoBoosterAndOpensNoNewOne) {
    BoardWorld w;
    w.PlayWithSave(MakeLevel(20, TGT_SCORE, 1), {kSquare},
                   [](DataSaveModule& save) { save.coin = 500; });
    GameplayControl* game = w.Game();
    Choose(w, BT_CLEAR_ONE_FIELD);
    ASSERT_TRUE(game->isUsingBooster);
    // The goal is reached while the booster waits for its press, as a late clear can.
    w.Place(0, 5, 5);
    ASSERT_TRUE(game->isWin);
    w.Frames(1);
    EXPECT_FALSE(w.Shown("boosterPopup"));
    EXPECT_FALSE(game->isUsingBooster);
    w.Tap("bBooster");
    EXPECT_FALSE(w.Shown("boosterPopup"));
    EXPECT_EQ(game->coinCount(), 500);
}

}  // namespace
}  // namespace tf::testing
