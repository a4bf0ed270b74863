/*
 * Runs a level of play: builds the board, follows the drag, applies drops and their clears, and
 * decides the win or the loss. The state of the cells lives in board_, which the rules functions
 * change, and the Grid objects show it. Update follows the pointer and hands a release to
 * OnMouseRelease, which calls PlaceShape; each clear step started here gets a StepAfter routine to
 * run it when it is due. Counts pass through setters that can start the win or the lose routine,
 * and a tray with no room starts the lose routine too.
 */
#include "board/gameplay_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "board/block_color_define.h"
#include "board/effects.h"
#include "board/play_hud.h"
#include "board/play_timings.h"
#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/audio_manager.h"
#include "meta/load_scene_fading.h"
#include "meta/timer_control.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace tf {
namespace {

PlayHud* Top() {
    return PlayHud::instance.get();
}

void SetLabel(Text* label, const std::string& text) {
    if (label) label->text = text;
}

// Whether a level can ever show what a later picture needs: ice and dirt come only with the
// level's cells; fruit with its cells or, on a fruit goal, in the tray's shapes.
bool LevelCanShow(const LevelDataModule& data, LaterPicture::Need need) {
    const auto any = [&](auto&& test) {
        return std::any_of(data.elements.begin(), data.elements.end(), test);
    };
    switch (need) {
        case LaterPicture::kAnyLevel:
            return true;
        case LaterPicture::kIce:
            return any([](const LeveDataElementModule& e) { return e.type == ET_FILL && e.ice; });
        case LaterPicture::kDirt:
            return any([](const LeveDataElementModule& e) { return e.type == ET_DIRT; });
        case LaterPicture::kFruit:
            return any([](const LeveDataElementModule& e) {
                       return e.type == ET_FILL && e.fruit;
                   }) ||
                   (data.fruitChance > 0 &&
                    std::any_of(data.targets.begin(), data.targets.end(),
                                [](const TargetModule& t) { return t.type == TGT_FRUIT; }));
    }
    return true;
}

}  // namespace

void GameplayControl::Awake() {
    instance = this;
    engine().setTargetFrameRate(60);
    // The scene's first frame is drawn before Start, and the pictures the scene will show are
    // made ahead as soon as it is built: both must see the fitted view, or every world sprite
    // is made at the default view's size first and again once Start fits it.
    InitCamera();
}

void GameplayControl::Start() {
    InitCamera();
    CreateBoard();
    StartCoroutine(SettleCamera());
}

Routine GameplayControl::SettleCamera() {
    co_await NextFrame();
    InitCamera();
    co_await NextFrame();
    InitCamera();
}

void GameplayControl::InitCamera() {
    Camera* cam = engine().mainCamera();
    const Vec2 screen = engine().screenSize();
    // A zero side would have FitHalfHeight divide by zero. fittedScreen_ is left alone here, so
    // Update keeps trying for as long as it differs from the screen's size.
    if (!cam || screen.x <= 0 || screen.y <= 0) return;
    cam->orthographicSize = FitHalfHeight(screen, viewBounds);
    fittedScreen_ = screen;
}

// Each term is the smallest half-height that meets one need, and the largest wins. On a 1080×1920
// screen the aspect is 0.5625, so the phone term is 5.4 / 0.5625 = 9.6; on 1920×1080 the division
// gives about 3.04 and the floor of 7.2 applies. `wide` turns the half-width that must show into a
// height.
float GameplayControl::FitHalfHeight(Vec2 screen, const PlayViewBounds& bounds) {
    // A little air between the board and the top bar, and the tray and the screen's bottom;
    // the phone fit leaves its own at the sides.
    constexpr float kMargin = 0.15f;
    const float phone = std::max(5.4f / (screen.x / screen.y), 7.2f);
    const float wide = bounds.halfWidth * screen.y / screen.x;
    const float low = -bounds.bottom + kMargin;
    // The bar covers this share of the view's height at every half-height, as the UI scales
    // with the screen and not with the camera.
    const float barShare = bounds.topBarHeight * Canvas::ScaleFor(screen) / screen.y;
    // At half-height H the bar takes 2 × barShare × H of the upper half, which leaves H × (1 − 2 ×
    // barShare) for the board; solving for H gives this line. A share of 0.1 divides by 0.8. The
    // floor of 0.1 keeps the divisor positive when the bar would cover half the view or more.
    const float high = (bounds.top + kMargin) / std::max(0.1f, 1 - 2 * barShare);
    return std::max({phone, wide, low, high});
}

// ---- counters ----

void GameplayControl::setScore(int v) {
    _score = v;
    if (TargetIs(TGT_SCORE)) setTargetCount(v);
    if (_bestScore < v) setBestScore(v);
}

void GameplayControl::setMoveCount(int v) {
    _moveCount = v;
    if (PlayHud* top = Top()) SetLabel(top->tMoveCount, std::to_string(v));
    // Running out of moves only starts the lose routine, which waits for the clears and gives way
    // to a win. WinCoroutine spends the spare moves through this setter too and relies on that
    // when its last one brings the count to 0.
    if (v <= 0) StartCoroutine(LoseCoroutine());
}

// Shows the count against the goal and tests for the win. An amount of 0, which CreateBoard gives
// a level with no target, is never won because of the `amount > 0` test.
void GameplayControl::setTargetCount(int v) {
    _targetCount = v;
    const int amount = _target.amount;
    if (PlayHud* top = Top())
        SetLabel(top->tTargetCount, std::to_string(v) + "/" + std::to_string(amount));
    // Once the lose popup is up the game is over; a clear finishing after it wins nothing.
    if (v >= amount && amount > 0 && !isWin && !isFailed) {
        // Set before the win routine starts, so later counts from the same drop or its clears
        // cannot start a second one.
        isWin = true;
        // A drop reaches the goal before its own move is counted; its win waits for that, so
        // only the moves really left become bombs and stars.
        if (placing_)
            winAfterPlacement_ = true;
        else
            StartCoroutine(WinCoroutine());
    }
}

// The streak goes into the save data as it changes, and CreateBoard reads it back, so it carries
// over from one level to the next.
void GameplayControl::setComboMatchCount(int v) {
    _comboMatchCount = v;
    GameManager::dataSave.comboMatchCount = v;
    if (TargetIs(TGT_COMBO)) setTargetCount(v);
}

int GameplayControl::coinCount() const {
    return Wallet::Coins();
}

void GameplayControl::setStartBlock(Block* block) {
    _startBlock = block;
    if (!block) return;
    // A new drag starts with no ghost drawn, so its first cell gets one even if the last
    // drop landed there.
    lastNearlestGrid = nullptr;
    setMoveBlockId(block->id);
    if (!IsRunning(blockMoveOutCoroutine))
        blockMoveOutCoroutine = StartCoroutine(MoveBlockMoveOut());
}

// ---- the board ----

Grid* GameplayControl::GridAt(int x, int y) const {
    // Null both outside the grid and for a cell whose prefab gave no Grid, so callers test the
    // result. Negatives are refused before the casts to size_t, where they would become huge.
    if (x < 0 || y < 0 || static_cast<size_t>(x) >= grids.size()) return nullptr;
    const auto& column = grids[static_cast<size_t>(x)];
    if (static_cast<size_t>(y) >= column.size()) return nullptr;
    return column[static_cast<size_t>(y)];
}

const rules::BoardCell* GameplayControl::CellState(int x, int y) const {
    if (!rules::OnBoard(x, y)) return nullptr;
    return &board_.at(x, y);
}

int64_t GameplayControl::BoardTick() const {
    // Frame times are sums of float steps: a frame that lands a hair short of a tick is on it.
    constexpr double kTolerance = 1e-3;
    // Turns the seconds since the build into whole ticks. A time of 0.19999 s is 11.9994 frames;
    // adding 0.001 makes it 12.0004, so the floor gives 12 and not 11.
    const double frames = (engine().time().time - boardBuiltAt_) * rules::kTicksPerSecond;
    return static_cast<int64_t>(std::floor(std::max(0.0, frames) + kTolerance));
}

void GameplayControl::SyncBoardClock() {
    // New clears are timed from board_.now, so it is brought up to the present before they start;
    // from a stale clock they would fall due too early. The maximum keeps the clock from running
    // back.
    board_.now = std::max(board_.now, BoardTick());
}

// Has to be called after a shuffle of board_.cellOrder, because WinCoroutine walks this list to
// pick its cells. Cells without a Grid are left out, so the two lists need not share their
// indices.
void GameplayControl::ListGridsInCellOrder() {
    listAllGrids.clear();
    for (uint8_t cell : board_.cellOrder)
        if (Grid* g = GridAt(rules::XOf(cell), rules::YOf(cell))) listAllGrids.push_back(g);
}

void GameplayControl::CreateBoard() {
    auto& save = GameManager::dataSave;
    const int level = GameManager::currentLevel;
    // A level that cannot be read, or a tray with no shape pool to draw from, is not played:
    // the player goes back to the map with the life kept.
    const bool pool = !GameManager::listBlockData.empty();
    if (!pool || !GameManager::LoadLevel(level)) {
        Log::Error("<color=red>Level " + std::to_string(level) + " cannot be played" +
                   (pool ? "" : ": there is no shape pool") + "; back to the map</color>");
        isFailed = true;
        StartCoroutine(BackToMap());
        return;
    }
    if (save.heart <= 0) {
        StartCoroutine(BackToMap());
    } else {
        // The test comes before the life is taken: the next-heart time is set here only when this
        // game takes the count from 5 to 4, and is left alone at lower counts.
        if (save.heart == 5)
            if (TimerControl* timer = TimerControl::instance.get()) timer->InitNextHeartTime();
        save.heart -= 1;
    }

    const int xCount = GameManager::xCount, yCount = GameManager::yCount;
    grids.assign(static_cast<size_t>(xCount),
                 std::vector<Grid*>(static_cast<size_t>(yCount), nullptr));
    listAllGrids.clear();
    // The rules' board and its time base are renewed together: a new BoardState starts at tick 0,
    // and BoardTick counts from boardBuiltAt_.
    board_ = rules::BoardState();
    boardBuiltAt_ = engine().time().time;

    _score = save.currentScore;
    _bestScore = save.bestScore;
    setComboMatchCount(save.comboMatchCount);

    const Vec3 b = board ? board->transform().position() : Vec3{};
    for (int x = 0; x < xCount; ++x)
        for (int y = 0; y < yCount; ++y) {
            GameObject* cell = gridPrefap ? engine().Instantiate(gridPrefap, board) : nullptr;
            Grid* grid = cell ? cell->GetComponent<Grid>() : nullptr;
            if (!grid) continue;
            // Centres the cells on the board's position, one unit apart, with row 0 at the top.
            // With ten columns, x = 0 lands at b.x − 4.5 and x = 9 at b.x + 4.5.
            cell->transform().setPosition(
                {b.x - xCount * 0.5f + 0.5f + x, b.y + yCount * 0.5f - 0.5f - y, 0});
            cell->transform().setRotation(0);
            listAllGrids.push_back(grid);
            grid->X = x;
            grid->Y = y;
            grids[static_cast<size_t>(x)][static_cast<size_t>(y)] = grid;
            if (grid->render) grid->render->sprite = grid->sprCell();
        }

    if (moveBlock) moveBlock->gameObject()->SetActive(false);
    isFailed = false;
    setScore(0);

    const LevelDataModule& data = *GameManager::Level(level);
    setMoveCount(data.moves);
    if (data.targets.empty()) {
        // A goal that is never reached: the level ends by moves or by room.
        Log::Error("<color=red>Level " + std::to_string(level) +
                   " has no target; it cannot be won</color>");
        _target = TargetModule{TGT_SCORE, 0, 0};
    } else {
        _target = data.targets.front();
    }
    if (PlayHud* top = Top()) top->ShowGoal(_target);

    // Without a colour table the count is 0 and every filled cell fails the range test below; dirt
    // and holes are not tested for colour and are still placed.
    const int colors = BlockColorDefine::instance ? BlockColorDefine::instance->ColorCount() : 0;
    for (size_t k = 0; k < data.elements.size(); ++k) {
        const LeveDataElementModule& e = data.elements[k];
        const std::string where =
            "Level " + std::to_string(level) + " element " + std::to_string(k);
        Grid* grid = GridAt(e.x, e.y);
        if (!grid) {
            Log::Error("<color=red>" + where + " is outside the board (" + std::to_string(e.x) +
                       ", " + std::to_string(e.y) + "); left out</color>");
            continue;
        }
        if (e.type == ET_FILL && (e.color < 1 || e.color > colors ||
                                  (e.fruit && (e.fruitColor < 1 || e.fruitColor > colors)))) {
            Log::Error("<color=red>" + where +
                       " has a colour outside the colour table; left out</color>");
            continue;
        }
        grid->SetGrid(e.type, e.color, e.fruitColor, e.fruit, e.ice, e.iceType, e.amount);
    }

    FillTray();
    startCoin = Wallet::Coins();
    // The life spent above is on disk before the game can end.
    GameManager::SaveData();
    fruitChance = data.fruitChance;
    setTargetCount(0);
    PrepareBoardPictures(data);
}

void GameplayControl::PrepareBoardPictures(const LevelDataModule& data) {
    // The scene's own pictures were asked for as it was built, before the board and the fitted
    // view existed; what is already made or asked for is not made again.
    levelPictures_.clear();
    for (const LaterPicture& p : laterPictures)
        if (LevelCanShow(data, p.need)) levelPictures_.push_back(p.picture);
    engine().renderer().Prepare(engine().BuildRestDrawList());
}

void GameplayControl::CollectLaterPictures(DrawList& out) {
    CollectWorldPictures(engine(), levelPictures_, out);
}

// The board is built while the play scene is still fading in, and the scene loader takes one
// change at a time: asked at once, the way back to the map would be dropped.
Routine GameplayControl::BackToMap() {
    co_await WaitUntil([] {
        LoadSceneFading* loader = LoadSceneFading::instance.get();
        return !loader || !loader->loadSceneCoroutine;
    });
    LoadSceneFading::LoadScene("scn_selectLevel");
}

void GameplayControl::FillTray() {
    const int colors = BlockColorDefine::instance ? BlockColorDefine::instance->ColorCount() : 0;
    for (Block* place : listStartBlock) {
        if (!place) continue;
        place->InitBlock(GameManager::GetRandomBlockId(engine().random()));
        // Integer ranges leave out their upper end, hence the + 1: with seven colours this draws 1
        // … 7. Without a colour table the shape gets 0.
        place->setBlockColor(colors > 0 ? engine().random().Range(1, colors + 1) : 0);
        place->setHaveMatchPos(true);
        place->gameObject()->SetActive(true);
        place->NewBlockEffect();
    }
}

void GameplayControl::InitNewGame() {
    CreateBoardEffect();
    isFailed = false;
    setScore(0);
    FillTray();
}

void GameplayControl::CreateBoardEffect() {
    StartCoroutine(BoardEffect());
}

// The rules give up their blocks first, then each cell's picture is reset to match. Because of the
// mirror call a cell can get its appear effect twice, once for itself and once as the opposite
// cell: on ten by ten, (0, 0) is also the mirror of (9, 9).
Routine GameplayControl::BoardEffect() {
    const int xCount = GameManager::xCount, yCount = GameManager::yCount;
    rules::TakeBlocksOff(board_);
    for (int x = 0; x < xCount; ++x)
        for (int y = 0; y < yCount; ++y) {
            Grid* cell = GridAt(x, y);
            if (!cell) continue;
            cell->AppearEffect();
            if (Grid* mirror = GridAt(xCount - 1 - x, yCount - 1 - y)) mirror->AppearEffect();
            if (cell->subGrid) cell->subGrid->SetActive(false);
            if (cell->subRender) cell->subRender->color = kWhite;
            cell->ShowHint(false);
        }
    co_await NextFrame();
}

void GameplayControl::ShowBooster(bool isShowWhenLose) {
    if (PlayHud* top = Top()) top->ShowBoosterPopup(isShowWhenLose);
}

// ---- the board's rules, applied ----

void GameplayControl::SetCell(const LeveDataElementModule& e) {
    Grid* cell = GridAt(e.x, e.y);
    if (!cell) return;
    // PutElement changes the rules' cell and the switch below draws the matching picture, so a new
    // element type needs both.
    rules::PutElement(board_, e);
    switch (e.type) {
        case ET_DIRT:
            cell->ShowDirt(e.amount);
            // A dirt count other than one or two layers is a clean cell, which counts.
            if (e.amount != 1 && e.amount != 2 && TargetIs(TGT_DIRT))
                setTargetCount(_targetCount + 1);
            break;
        case ET_BLANK:
            cell->ShowBlank();
            break;
        case ET_FILL: {
            if (e.ice) {
                Log::Info("iceType" + std::to_string(e.iceType));
                if (const int layers = rules::IceLayers(e.iceType); layers > 0)
                    cell->ShowIce(layers);
            }
            cell->ShowBlockLayer(true);
            if (cell->subRender) {
                BlockColorDefine* colors = BlockColorDefine::instance.get();
                cell->subRender->sprite = colors ? colors->GetBlockSpriteByColor(e.color) : nullptr;
                cell->subRender->color = cell->col1;
            }
            if (e.fruit) {
                cell->fruitColor = e.fruitColor;
                cell->ShowFruit(true, e.fruitColor);
            }
            break;
        }
        default:
            break;
    }
}

// Starts a clear and pairs it with a routine that will run it. The two belong together: the rules
// only note when the step is due, and nothing happens until some StepAfter wakes. A wait of 0.2 s
// becomes 12 ticks and a wait of 0 becomes 1. False means the cell is off the board, holds no
// block or already waits, and then no routine starts.
bool GameplayControl::StartClear(Grid& cell, double seconds) {
    if (!rules::OnBoard(cell.X, cell.Y)) return false;
    SyncBoardClock();
    if (!rules::StartClear(board_, rules::CellOf(cell.X, cell.Y), rules::TicksOf(seconds)))
        return false;
    StartCoroutine(StepAfter(seconds));
    return true;
}

void GameplayControl::PlantBomb(Grid& cell, int type) {
    if (!rules::OnBoard(cell.X, cell.Y) || type < NOONE || type > SQUAREBOMB) return;
    Log::Info("Ham create bomb");
    rules::PlantBomb(board_, rules::CellOf(cell.X, cell.Y), static_cast<rules::Bomb>(type));
    cell.ShowBomb(type);
}

void GameplayControl::TakeBlockOff(Grid& cell) {
    if (!rules::OnBoard(cell.X, cell.Y)) return;
    rules::TakeBlockOff(board_, cell.X, cell.Y);
    cell.ShowBlockLayer(false);
    cell.ShowHint(false);
}

// Wakes after the wait and runs one due step, the earliest on the board, which need not be the one
// it was started for. As each started step has a routine of its own, all of them still get run. If
// nothing is pending any more, it ends without running a step.
Routine GameplayControl::StepAfter(double seconds) {
    co_await WaitSeconds(seconds);
    // Each started step has its wait; at an uneven frame rate the frame can come a hair
    // before the tick, and the step runs on the next one.
    while (!RunDueStep()) {
        if (rules::Settled(board_)) co_return;
        co_await NextFrame();
    }
}

bool GameplayControl::RunDueStep() {
    // NextStep moves the clock to the step it runs, so the clears a bomb starts are timed from the
    // step's own tick and not from a late frame.
    const std::optional<rules::ClearStep> step = rules::NextStep(board_, BoardTick());
    if (!step) return false;
    ApplyStep(*step);
    return true;
}

void GameplayControl::ApplyStep(const rules::ClearStep& step) {
    if (Grid* cell = GridAt(rules::XOf(step.cell), rules::YOf(step.cell))) cell->ShowStep(step);
    if (step.keptBlock) {
        // The tray's fit test may have counted this cell free while it waited.
        CheckTrayAtRest();
        return;
    }
    // One routine for each cell the bomb reached, waiting 12 / 60 = 0.2 s, the delay the rules
    // gave those steps. With too few of them a chain would stay pending, and ClearsPending would
    // hold the lose routine to its time limit.
    for (int k = 0; k < step.reachedCount; ++k)
        StartCoroutine(
            StepAfter(static_cast<double>(rules::kStaggerTicks) / rules::kTicksPerSecond));
    CountTowardGoal(step.counts);
}

void GameplayControl::CountTowardGoal(const rules::GoalCounts& counts) {
    if (const int add = counts.Toward(_target); add > 0) setTargetCount(_targetCount + add);
}

// Applies a drop in two halves: rules::Drop decides everything at once, then the rest shows it on
// the grids and starts the waits for its clears. An empty Placement means nothing was placed, and
// OnMouseRelease then puts the shape back in the tray. Colour and fruit are read from moveBlock,
// which therefore has to keep them until this returns.
rules::Placement GameplayControl::PlaceShape(int id, Grid& anchor) {
    const auto& pool = GameManager::listBlockData;
    if (id < 0 || static_cast<size_t>(id) >= pool.size() || !rules::OnBoard(anchor.X, anchor.Y))
        return {};
    rules::HeldShape held;
    held.shape = rules::Shape::From(pool[static_cast<size_t>(id)]);
    held.color = moveBlock ? moveBlock->blockColor() : 0;
    for (int i = 0; i < rules::kFrame; ++i)
        for (int j = 0; j < rules::kFrame; ++j)
            if (BlockCell* square = moveBlock ? moveBlock->CellAt(i, j) : nullptr;
                square && square->haveFruit()) {
                held.fruit[static_cast<size_t>(i)][static_cast<size_t>(j)] = true;
                held.fruitColor = square->fruitColor;
            }
    // Tested here as well as in Drop because the score goes up before the drop is made: a shape
    // that does not fit must not score.
    if (!rules::Fits(board_, held.shape, anchor.X, anchor.Y)) return {};
    // Each square scores as it lands, before it is on the board: a goal it reaches outside a
    // drag starts the win on the board as it was.
    int squares = 0;
    for (const auto& column : held.shape.squares)
        squares += static_cast<int>(std::count(column.begin(), column.end(), true));
    if (squares == 0) return {};
    setScore(_score + squares);
    SyncBoardClock();
    // Steps still pending from earlier drops have lower numbers, so this mark tells the new ones
    // apart.
    const uint64_t firstOrder = board_.nextOrder;
    rules::Placement p = rules::Drop(board_, held, anchor.X, anchor.Y, engine().random());
    if (!p.placed) return p;

    BlockColorDefine* colors = BlockColorDefine::instance.get();
    SpriteRef sprite = colors ? colors->GetBlockSpriteByColor(held.color) : nullptr;
    for (int cell : p.squares)
        if (Grid* g = GridAt(rules::XOf(cell), rules::YOf(cell))) {
            // Goes back from the board to the 5×5 frame, whose centre is (2, 2): a square one
            // column left of the anchor has i = 1.
            const int i = g->X - anchor.X + 2, j = g->Y - anchor.Y + 2;
            g->ShowPlaced(sprite, held.fruit[static_cast<size_t>(i)][static_cast<size_t>(j)],
                          held.fruitColor);
        }
    // The clears the drop started, in the order it started them: each line's cells one after
    // another, each with its pop. A cell already waiting, or a hole, has no step of its own.
    std::vector<rules::PendingStep> started;
    for (const rules::PendingStep& step : board_.pending)
        if (step.order >= firstOrder) started.push_back(step);
    std::sort(
        started.begin(), started.end(),
        [](const rules::PendingStep& a, const rules::PendingStep& b) { return a.order < b.order; });
    // Walks `started` alongside the lines' cells. Both are in the same order, so a cell that does
    // not match the next step got none and is passed over, yet it keeps its slot in time. For a
    // line of A, a hole and C, the started steps are A and C: A waits 0 s and C waits 0.4 s.
    size_t next = 0;
    AudioManager* audio = AudioManager::instance.get();
    for (const rules::LineClear& line : p.lines) {
        for (size_t k = 0; k < line.cells.size(); ++k) {
            const float delay = 0.2f * static_cast<float>(k);
            if (next < started.size() && started[next].cell == line.cells[k]) {
                StartCoroutine(StepAfter(delay));
                ++next;
            }
            const rules::BoardCell& c = board_.cells[static_cast<size_t>(line.cells[k])];
            if (!c.blank && audio) audio->PlaySoundTime(AC_POP, delay);
        }
        for (int c = 0; c < line.coinCount; ++c) {
            const int from = line.coins[static_cast<size_t>(c)];
            if (Grid* g = GridAt(rules::XOf(from), rules::YOf(from)))
                SpawnCoin(g->transform().position());
        }
    }
    // A line bomb turned across its completed line points the other way.
    for (const rules::TurnedBomb& turned : p.turned)
        if (Grid* g = GridAt(rules::XOf(turned.cell), rules::YOf(turned.cell)))
            g->ShowBomb(static_cast<int>(turned.to));

    if (p.lineCount >= 1 && p.lineCount <= 6 && audio) {
        // Six lines share the sound of five. The range test above keeps lineCount − 1 within the
        // six entries.
        static constexpr AudioClipType kMatchSound[] = {AC_MATCH_1, AC_MATCH_2, AC_MATCH_3,
                                                        AC_MATCH_4, AC_MATCH_5, AC_MATCH_5};
        audio->PlaySound(kMatchSound[p.lineCount - 1]);
    }
    CountTowardGoal(p.counts);
    if (p.popup > 0) anchor.CreateScoreEffect(p.popup);
    if (p.lineCount >= 2) {
        ListGridsInCellOrder();
        for (const rules::PlantedBomb& bomb : p.bombs) {
            Log::Info("Create Bomb");
            if (Grid* g = GridAt(rules::XOf(bomb.cell), rules::YOf(bomb.cell))) {
                Log::Info("Ham create bomb");
                g->ShowBomb(static_cast<int>(bomb.type));
            }
        }
    }
    return p;
}

void GameplayControl::DrawGhost(Grid& anchor, int id) {
    const auto& pool = GameManager::listBlockData;
    if (id < 0 || static_cast<size_t>(id) >= pool.size()) return;
    const rules::Shape shape = rules::Shape::From(pool[static_cast<size_t>(id)]);
    // The same test PlaceShape makes, so no ghost appears where a release would be refused.
    if (!rules::OnBoard(anchor.X, anchor.Y) || !rules::Fits(board_, shape, anchor.X, anchor.Y))
        return;
    BlockColorDefine* colors = BlockColorDefine::instance.get();
    SpriteRef sprite =
        colors && moveBlock ? colors->GetBlockSpriteByColor(moveBlock->blockColor()) : nullptr;
    for (int i = 0; i < rules::kFrame; ++i)
        for (int j = 0; j < rules::kFrame; ++j) {
            if (!shape.squares[static_cast<size_t>(i)][static_cast<size_t>(j)]) continue;
            Grid* target = GridAt(anchor.X + i - 2, anchor.Y + j - 2);
            // A cell waiting for its clear step takes the shape, but its block still shows.
            if (!target || target->blockLayerShown() || target->isBlank()) continue;
            BlockCell* square = moveBlock ? moveBlock->CellAt(i, j) : nullptr;
            const bool fruit = square && square->haveFruit();
            target->ShowGhost(sprite, fruit, fruit ? square->fruitColor : 0);
        }
    // The lines the drop would complete remember their squares' sprites for the highlight.
    for (int cell : rules::CompletedLines(board_, shape, anchor.X, anchor.Y))
        if (Grid* g = GridAt(rules::XOf(cell), rules::YOf(cell)))
            g->beforeBlockSprite = g->subRender ? g->subRender->sprite : nullptr;
}

// Undoes DrawGhost in the 5×5 area around the anchor, the furthest a shape's squares can reach.
// Cells that hold a block keep their picture. The last call drops the filled mark of the waiting
// cells in the same area, so the line test agrees with what the player sees.
void GameplayControl::ClearGhost(Grid& anchor) {
    if (!rules::OnBoard(anchor.X, anchor.Y)) return;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            Grid* g = GridAt(anchor.X + dx, anchor.Y + dy);
            if (!g || g->haveBlockCell()) continue;
            g->ShowBlockLayer(false);
            if (g->fruitRender) g->fruitRender->gameObject()->SetActive(false);
        }
    rules::HideWaitingAround(board_, anchor.X, anchor.Y);
}

// ---- the tray ----

bool GameplayControl::TrayShowsAShape() const {
    return std::any_of(listStartBlock.begin(), listStartBlock.end(),
                       [](Block* b) { return b && b->gameObject()->activeSelf(); });
}

// Tests the tray only when nothing is in the hand. A held shape is hidden in the tray and the loss
// goes by shown shapes alone, so a test in mid-drag could call a loss while the held shape still
// fits. Returns whether the test ran.
bool GameplayControl::CheckTrayAtRest() {
    if (!TrayShowsAShape() || (moveBlock && moveBlock->gameObject()->activeSelf())) return false;
    CheckHaveStartBlockMatch();
    return true;
}

// Each TrayPlace points into `shapes`, so the caller's array must outlive the returned tray. A
// place with no block, or with an id outside the pool, keeps a null shape.
rules::Tray GameplayControl::TrayPlaces(std::array<rules::Shape, 3>& shapes) const {
    rules::Tray tray;
    const auto& pool = GameManager::listBlockData;
    for (size_t k = 0; k < listStartBlock.size(); ++k) {
        const Block* place = listStartBlock[k];
        if (!place || place->id < 0 || static_cast<size_t>(place->id) >= pool.size()) continue;
        shapes[k] = rules::Shape::From(pool[static_cast<size_t>(place->id)]);
        tray[k] = {&shapes[k], place->gameObject()->activeSelf()};
    }
    return tray;
}

bool GameplayControl::TrayHasRoom() {
    std::array<rules::Shape, 3> shapes;
    return rules::TrayHasRoom(board_, TrayPlaces(shapes));
}

// Refills only once no place shows a shape. On a fruit goal the squares of all the new shapes are
// shuffled together and the first one gets a fruit, so a shape with more squares is likelier to
// carry it. Each such refill uses up one fruitChance: starting from 3, the first three bring a
// fruit and later ones none.
void GameplayControl::CreateNewStartBlock() {
    if (TrayShowsAShape()) return;
    std::vector<BlockCell*> squares;
    for (Block* place : listStartBlock) {
        if (!place) continue;
        place->gameObject()->SetActive(true);
        place->InitBlock(GameManager::GetRandomBlockId(engine().random()));
        place->NewBlockEffect();
        for (BlockCell* cell : place->ShownCells()) squares.push_back(cell);
    }
    if (TargetIs(TGT_FRUIT) && fruitChance > 0 && !squares.empty()) {
        --fruitChance;
        for (size_t k = squares.size(); k >= 2; --k)
            std::swap(squares[static_cast<size_t>(engine().random().Range(0, static_cast<int>(k)))],
                      squares[k - 1]);
        squares.front()->setHaveFruit(true);
    }
}

// Passes the tray test's result on to the shapes; one that fits nowhere is then refused by
// OnTrayBlockPressed. The loss started here is not final, since LoseCoroutine looks at the tray
// again after the clears.
void GameplayControl::CheckHaveStartBlockMatch() {
    std::array<rules::Shape, 3> shapes;
    const rules::TrayFit fit = rules::TestTray(board_, TrayPlaces(shapes));
    for (size_t k = 0; k < listStartBlock.size(); ++k) {
        Block* shape = listStartBlock[k];
        if (!shape) continue;
        shape->listGridsCanMatch.clear();
        const auto& spots = fit.spots[k];
        for (int s = 0; s < spots.count; ++s)
            if (Grid* cell = GridAt(rules::XOf(spots.anchors[static_cast<size_t>(s)]),
                                    rules::YOf(spots.anchors[static_cast<size_t>(s)])))
                shape->listGridsCanMatch.push_back(cell);
        shape->setHaveMatchPos(fit.Fits(static_cast<int>(k)));
    }
    if (fit.hint)
        for (int cell : fit.hint->cells)
            if (Grid* g = GridAt(rules::XOf(cell), rules::YOf(cell))) g->ShowHint(true);
    if (!fit.anyShownFits && TrayShowsAShape() && !isFailed) {
        Log::Info("Thua cuoc");
        StartCoroutine(LoseCoroutine());
    }
}

// ---- drag and drop ----

Vec3 GameplayControl::PointerWorld() const {
    Camera* cam = engine().mainCamera();
    if (!cam) return {};
    // GetNearlestGrid measures from the copy's position, so this lift above the finger moves the
    // landing cell along with the picture.
    return cam->ScreenToWorldPoint(engine().input().mousePosition()) +
           Vec3{0, kCopyAboveFinger, 10};
}

void GameplayControl::OnTrayBlockPressed(Block* block) {
    if (!block || !block->haveMatchPos() || IsRunning(blockMoveOutCoroutine) || isWin || isFailed ||
        _moveCount <= 0)
        return;
    PlayHud* top = Top();
    if (top && top->boosterPopup && top->boosterPopup->activeInHierarchy()) return;
    if (targetPopup && targetPopup->activeInHierarchy()) return;
    setStartBlock(block);
    // The tray block is only hidden, not emptied: the pick-up routine copies from it, and a drop
    // that fails shows it again.
    block->gameObject()->SetActive(false);
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_TAKE_BLOCK);
}

// Copies the pressed shape onto moveBlock and glides it from the tray to the pointer. canMoveBlock
// is set only at the end, so Update leaves the copy alone meanwhile, and a release during the
// glide sends the shape back to the tray.
Routine GameplayControl::MoveBlockMoveOut() {
    Block* source = _startBlock;
    if (!moveBlock || !source) co_return;
    moveBlock->gameObject()->SetActive(true);
    moveBlock->InitBlock(source->id);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            BlockCell* from = source->CellAt(i, j);
            BlockCell* to = moveBlock->CellAt(i, j);
            if (from && to && from->haveFruit()) to->setHaveFruit(true);
        }
    moveBlock->setBlockColor(source->blockColor());
    float t = 0;
    const Vec3 startScale{Block::kTrayScale, Block::kTrayScale, 1},
        endScale{Block::kInHandScale, Block::kInHandScale, 1};
    const Vec3 startPos = source->transform().position();
    moveBlock->transform().setPosition(startPos);
    moveBlock->transform().localScale = startScale;
    while (true) {
        co_await NextFrame();
        t += timing::kPickUpRate * engine().time().deltaTime;
        const float k = Clamp01(t);
        moveBlock->transform().setPosition(Vec3::Lerp(startPos, PointerWorld(), k));
        moveBlock->transform().localScale = Vec3::Lerp(startScale, endScale, k);
        if (t >= 1) break;
    }
    moveBlock->transform().localScale = endScale;
    canMoveBlock = true;
    // setStartBlock and OnTrayBlockPressed both ask whether this routine is running; the emptied
    // handle lets the next pick-up through.
    blockMoveOutCoroutine = {};
}

// Leaves the closest cell in nearlestGrid and returns its distance. With no copy, or no cell
// closer than 100, nearlestGrid keeps its old value, so check the distance before placing on it.
// On a tie the cell found first stays.
float GameplayControl::GetNearlestGrid() {
    float best = 100;
    if (!moveBlock) return best;
    const Vec3 at = moveBlock->transform().position();
    for (size_t x = 0; x < grids.size(); ++x)
        for (size_t y = 0; y < grids[x].size(); ++y) {
            Grid* cell = grids[x][y];
            if (!cell) continue;
            const float d = Vec3::Distance(at, cell->transform().position());
            if (d < best) {
                best = d;
                nearlestGrid = cell;
            }
        }
    return best;
}

// Puts back the sprites DrawGhost remembered. Forgetting each one afterwards makes a second call
// do nothing.
void GameplayControl::ClearHighLight() {
    for (Grid* cell : listAllGrids) {
        if (!cell->beforeBlockSprite) continue;
        if (cell->subRender) cell->subRender->sprite = cell->beforeBlockSprite;
        cell->beforeBlockSprite = nullptr;
    }
}

void GameplayControl::Update() {
    // A window resized mid-game shows the whole board again before this frame is drawn.
    if (engine().screenSize() != fittedScreen_) InitCamera();
    Input& input = engine().input();
    const bool copyShown = moveBlock && moveBlock->gameObject()->activeSelf();
    if (copyShown && input.GetMouseButton() && canMoveBlock) {
        moveBlock->transform().setPosition(PointerWorld());
        const float d = GetNearlestGrid();
        // Cells are one unit apart, so a copy held a little outside the edge still finds its cell.
        // The ghost is redrawn only when the nearest cell changes.
        if (d <= 1) {
            if (nearlestGrid != lastNearlestGrid) {
                if (lastNearlestGrid) lastNearlestGrid->ClearInit();
                lastNearlestGrid = nearlestGrid;
                // Has to come before DrawGhost: it forgets every remembered sprite and would wipe
                // those of the new ghost.
                ClearHighLight();
                if (nearlestGrid) DrawGhost(*nearlestGrid, _moveBlockId);
            }
        } else {
            ClearHighLight();
            if (lastNearlestGrid) lastNearlestGrid->ClearInit();
        }
        ShowTutorialHand(false);
    }
    if (input.GetMouseButtonUp()) ShowTutorialHand(true);
    if (input.GetMouseButtonUp() && _startBlock) {
        // Read before it is reset. True means the pick-up had finished and the release is a drop;
        // false means the glide was still on, and the shape goes straight back to its place.
        const bool following = canMoveBlock;
        ClearHighLight();
        // Hidden before OnMouseRelease starts, whose tray test is refused while the copy shows.
        // The hidden copy still supplies the drop's position, colour and fruit.
        if (moveBlock) moveBlock->gameObject()->SetActive(false);
        if (following) {
            canMoveBlock = false;
            if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_PUT_BLOCK);
            StartCoroutine(OnMouseRelease());
        } else {
            if (IsRunning(blockMoveOutCoroutine)) {
                StopCoroutine(blockMoveOutCoroutine);
                blockMoveOutCoroutine = {};
                _startBlock->gameObject()->SetActive(true);
            }
            setStartBlock(nullptr);
        }
    }
}

// Ends a drag, and the order of its steps matters. An unplaced shape must be shown again before
// CreateNewStartBlock, or a tray whose last shape was in the hand would look empty and be
// refilled.
Routine GameplayControl::OnMouseRelease() {
    const float d = GetNearlestGrid();
    if (nearlestGrid) nearlestGrid->ClearInit();
    bool placed = false, lines = false;
    // A shape still in the hand when the game ended, or when the last move went, goes back.
    const bool playing = !isWin && !isFailed && _moveCount > 0;
    if (playing && d <= 1 && nearlestGrid) {
        placing_ = true;
        const rules::Placement p = PlaceShape(_moveBlockId, *nearlestGrid);
        placing_ = false;
        placed = p.placed && !p.squares.empty();
        lines = p.lineCount > 0;
    }
    if (placed) {
        setMoveCount(_moveCount - 1);
        // A drop that completes a line lengthens the streak, say from 3 to 4, and one that does
        // not sets it to 0. A combo goal is reached here and not in PlaceShape; placing_ is off
        // and the move is already counted, so its win may start at once.
        setComboMatchCount(lines ? AddClamped(_comboMatchCount, 1) : 0);
    } else if (_startBlock) {
        _startBlock->gameObject()->SetActive(true);
    }
    // Held back until the move is taken off: a goal reached with 5 moves on the counter starts its
    // win with 4.
    if (winAfterPlacement_) {
        winAfterPlacement_ = false;
        StartCoroutine(WinCoroutine());
    }
    setStartBlock(nullptr);
    CreateNewStartBlock();
    co_await WaitSeconds(timing::kTrayTestWait);
    if (CheckTrayAtRest()) co_await NextFrame();
}

void GameplayControl::ShowTutorialHand(bool shown) {
    onTutorialHand.Raise(shown);
}

void GameplayControl::SpawnCoin(Vec3 position) {
    if (!coinPrefap) return;
    GameObject* coin = engine().Instantiate(coinPrefap, nullptr);
    if (coin) coin->transform().setPosition({position.x, position.y, -2});
}

// ---- the end of a game ----

Routine GameplayControl::WinCoroutine() {
    // Turns spare moves into square bombs: the cells are walked in a fresh random order, and each
    // block found costs a move. With 3 moves and 20 blocks, three bombs are planted; with 5 moves
    // and 2 blocks the cells run out first and 3 moves stay.
    rules::Shuffle(board_.cellOrder.data(), board_.cellOrder.size(), engine().random());
    ListGridsInCellOrder();
    size_t i = 0;
    std::vector<Grid*> bombs;
    moveCountRemain = _moveCount;
    while (_moveCount > 0 && i < listAllGrids.size()) {
        Grid* cell = listAllGrids[i];
        if (cell->haveBlockCell()) {
            setMoveCount(_moveCount - 1);
            if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_BONUS);
            PlantBomb(*cell, SQUAREBOMB);
            co_await WaitRealSeconds(timing::kWinBombEvery);
            bombs.push_back(cell);
        }
        ++i;
    }
    // Set off only after the last bomb is planted, so none fires while others are still being
    // placed. StartClear passes over a cell that holds no block any more or already waits.
    for (Grid* cell : bombs) StartClear(*cell, timing::kWinClearDelay);
    co_await WaitRealSeconds(timing::kWinPopupWait);
    if (winPopup) winPopup->SetActive(true);
}

// Several of these can run at once, started by the last move, by the tray test or by both. Each
// waits and then decides afresh; the first to set isFailed makes the others leave, so the popup
// opens once.
Routine GameplayControl::LoseCoroutine() {
    co_await WaitRealSeconds(timing::kLoseFirstWait);
    // The last placement can still win through its clears and bomb chains, which may run for
    // several seconds: the loss is decided once none is pending, or after ten seconds at most.
    for (int c = 0; c < timing::kLoseLooks && ClearsPending(); ++c)
        co_await WaitRealSeconds(timing::kLoseLookWait);
    if (isWin || isFailed) co_return;
    // A booster bought while the sequence waited made room again: the game goes on.
    if (_moveCount > 0 && TrayHasRoom()) co_return;
    isFailed = true;
    Log::Info("Thua cuoc");
    if (losePopup) losePopup->SetActive(true);
}

// Looks at two things: steps the rules still have to run, and clear bursts still on screen, which
// live on after their step. The loss therefore waits for the last burst to go, unless the looks
// run out first.
bool GameplayControl::ClearsPending() {
    if (!rules::Settled(board_)) return true;
    bool found = false;
    engine().ForEachObject([&](GameObject& o) {
        if (!found && !o.destroying() && o.GetComponent<ClearEffect>()) found = true;
    });
    return found;
}

void GameplayControl::StartNewGame() {
    StartCoroutine(NewGameAnimation());
}

Routine GameplayControl::NewGameAnimation() {
    const Vec3 start = blockBg ? blockBg->transform().position() : Vec3{};
    const Vec3 end = blockBgPos ? blockBgPos->transform().position() : start;
    float t = 0;
    while (true) {
        // At 3 per second the move takes a third of a second. The board grows from almost nothing
        // to full size in that time, and InitNewGame runs only after it.
        t += 3 * engine().time().deltaTime;
        const float k = Clamp01(t);
        if (blockBg) blockBg->transform().setPosition(Vec3::Lerp(start, end, k));
        if (board) board->transform().localScale = {k, k, k};
        if (t >= 1) break;
        co_await NextFrame();
    }
    InitNewGame();
}

}  // namespace tf
