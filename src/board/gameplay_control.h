#pragma once
// The play scene's controller: builds the board from the level, keeps the board's state under
// the board's rules (board_rules.h) and the level's goal, holds the counters of one game
// (score, moves, goal progress, combo, coins), runs the tray, the drag and the drop, applies
// what a drop and its clear steps do with the scene's timings, pictures and sounds, and runs
// the win and lose sequences.
#include <array>
#include <vector>

#include "board/block.h"
#include "board/grid.h"
#include "data/level_records.h"
#include "platform/components.h"
#include "platform/event.h"
#include "platform/game_object.h"

namespace tf {

// A picture the board shows only after its first frame (an effect made from a prefab, a
// sprite a cell or a shape changes to), and what a level must hold for it to show at all.
struct LaterPicture {
    enum Need { kAnyLevel, kIce, kFruit, kDirt };
    WorldPicture picture;
    Need need = kAnyLevel;
};

// What the play camera must keep in view, in world units about the camera's axis: the top of
// the board's frame, the bottom of the tray and half the width of the wider of them; and the
// top bar's height in reference pixels, which covers the top of the view.
struct PlayViewBounds {
    float top = 7.0f;
    float bottom = -7.2f;
    float halfWidth = 5.3f;
    float topBarHeight = 230;
};

class GameplayControl : public Behaviour {
  public:
    // Raised as a shape is picked up (false) and let go (true): the tutorial's hand hides
    // while the player drags.
    Event<bool> onTutorialHand;
    // Raised by a press on a board cell while a booster is armed; the booster popup applies it.
    Event<Grid*> onBoosterCell;
    static inline Ref<GameplayControl> instance;
    // The dragged copy floats this many units above the finger, so the finger never hides it.
    static constexpr float kCopyAboveFinger = 3;

    // Set in the scene.
    GameObject* board = nullptr;
    Prefab gridPrefap;
    Block* moveBlock = nullptr;
    std::array<Block*, 3> listStartBlock{};
    Prefab coinPrefap;
    GameObject* getScoreEffect = nullptr;
    TextMesh* tGetScoreEffect = nullptr;
    GameObject* targetPopup = nullptr;
    GameObject* losePopup = nullptr;
    GameObject* winPopup = nullptr;
    GameObject* blockBg = nullptr;
    GameObject* blockBgPos = nullptr;
    GameObject* textEffectRender = nullptr;
    GameObject* bottomPoint = nullptr;
    PlayViewBounds viewBounds;
    std::vector<LaterPicture> laterPictures;

    // The board, [x][y] with x the column from the left and y the row from the top.
    std::vector<std::vector<Grid*>> grids;
    std::vector<Grid*> listAllGrids;

    int moveCountRemain = 0;
    int startCoin = 0;  // coins owned when the board was built
    int fruitChance = 0;
    bool isWin = false;
    bool isFailed = false;
    bool isUsingBooster = false;

    // Drag state.
    bool canMoveBlock = false;
    Grid* nearlestGrid = nullptr;
    Grid* lastNearlestGrid = nullptr;
    RoutineHandle blockMoveOutCoroutine;

    void Awake() override;
    void Start() override;
    void Update() override;
    // The later pictures the level being played can show, at the current view.
    void CollectLaterPictures(DrawList& out) override;

    // Counters; each setter carries its side effects in order.
    int score() const { return _score; }
    void setScore(int v);
    int bestScore() const { return _bestScore; }
    void setBestScore(int v) { _bestScore = v; }
    int moveCount() const { return _moveCount; }
    void setMoveCount(int v);
    int targetCount() const { return _targetCount; }
    void setTargetCount(int v);
    int comboMatchCount() const { return _comboMatchCount; }
    void setComboMatchCount(int v);
    // The coins owned: the wallet's, which the top bar follows while the board is up.
    int coinCount() const;
    Block* startBlock() const { return _startBlock; }
    void setStartBlock(Block* block);
    int moveBlockId() const { return _moveBlockId; }
    void setMoveBlockId(int v) { _moveBlockId = v; }
    // The level's goal: the first of its targets, taken as the board is built; what counts
    // towards it is read from here.
    const TargetModule& target() const { return _target; }
    bool TargetIs(int type) const { return _target.type == type; }

    // ---- the board's state ----
    const rules::BoardState& boardState() const { return board_; }
    // The rules' cell at [x, y], or null off the board.
    const rules::BoardCell* CellState(int x, int y) const;
    // The board's clock: whole frames of 1/60 s of game time since the board was built, so
    // the clears keep their pace at any frame rate.
    int64_t BoardTick() const;
    // Puts a pre-set cell of the level on the board and shows it.
    void SetCell(const LeveDataElementModule& e);
    // Starts a cell's clear `seconds` from now: nothing when it holds no block or already
    // waits for its step.
    bool StartClear(Grid& cell, double seconds);
    void PlantBomb(Grid& cell, int type);
    // Takes the block off a cell (a new game's board clearing).
    void TakeBlockOff(Grid& cell);
    // The drop of shape `id` in the dragged copy's colour and fruit with its anchor on the
    // cell, with all it shows and sounds; its clears follow on the board's clock. Nothing
    // happens when the shape does not fit there.
    rules::Placement PlaceShape(int id, Grid& anchor);
    // The landing preview of shape `id` on the cell, when the whole shape fits there.
    void DrawGhost(Grid& anchor, int id);
    // Removes the preview drawn around the cell.
    void ClearGhost(Grid& anchor);

    void CreateBoard();
    void InitNewGame();
    void CreateBoardEffect();
    void InitCamera();
    // The camera's half-height on a screen of this size: the phone fit (a view at least 10.8
    // units wide and 14.4 high), grown until the board and the tray show whole below the top
    // bar.
    static float FitHalfHeight(Vec2 screen, const PlayViewBounds& bounds);
    void ShowBooster(bool isShowWhenLose);
    void CreateNewStartBlock();
    void CheckHaveStartBlockMatch();
    // The fit test of the tray as it rests, when no shape is in the hand (a drop runs its
    // own test once it has settled): after a drop, and when a cleared square under ice
    // keeps its block, which the test before may have counted as free. False when it did not
    // run.
    bool CheckTrayAtRest();
    float GetNearlestGrid();
    void ClearHighLight();
    void StartNewGame();

    // A press on a tray shape.
    void OnTrayBlockPressed(Block* block);
    // The cell at [x, y], or null off the board.
    Grid* GridAt(int x, int y) const;
    void SpawnCoin(Vec3 position);
    // The pointer on the board's plane, where the dragged copy is held.
    Vec3 PointerWorld() const;
    bool TrayShowsAShape() const;
    // Some shown tray shape fits somewhere on the board now.
    bool TrayHasRoom();
    // A cell is waiting for its clear step or a clear's picture is still showing.
    bool ClearsPending();

  private:
    Routine SettleCamera();
    Routine BackToMap();
    Routine MoveBlockMoveOut();
    Routine OnMouseRelease();
    Routine WinCoroutine();
    Routine LoseCoroutine();
    Routine BoardEffect();
    Routine NewGameAnimation();
    void FillTray();
    // Runs the earliest clear step due on the board's clock and shows it; false when none is.
    bool RunDueStep();
    void ApplyStep(const rules::ClearStep& step);
    // A clear step's wait: it runs the step due once the wait is over.
    Routine StepAfter(double seconds);
    void SyncBoardClock();
    // Counts what a drop or a step adds towards the goal; score and combo follow their own
    // totals.
    void CountTowardGoal(const rules::GoalCounts& counts);
    // listAllGrids in the board's cell order, which the bonus bombs and the win shuffle.
    void ListGridsInCellOrder();
    // The tray as the rules see it; the shapes are kept in `shapes`.
    rules::Tray TrayPlaces(std::array<rules::Shape, 3>& shapes) const;
    void ShowTutorialHand(bool shown);
    // Asks the renderer to make, while the scene still fades in, the built board's pictures at
    // the fitted view and the later pictures this level can show.
    void PrepareBoardPictures(const LevelDataModule& data);
    // The later pictures this level can show (none before a level is loaded).
    std::vector<WorldPicture> levelPictures_;

    int _score = 0;
    int _bestScore = 0;
    int _moveCount = 0;
    int _targetCount = 0;
    int _comboMatchCount = 0;
    TargetModule _target;
    rules::BoardState board_;
    double boardBuiltAt_ = 0;  // game time
    Block* _startBlock = nullptr;
    int _moveBlockId = 0;
    // A drop's squares are going down; a goal they reach starts the win once its move counts.
    bool placing_ = false;
    bool winAfterPlacement_ = false;
    // The screen size the camera was last fitted to; a resized window re-fits on the next
    // update.
    Vec2 fittedScreen_{0, 0};
};

}  // namespace tf
