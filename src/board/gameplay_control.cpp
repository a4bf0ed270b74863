#include "board/gameplay_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/block_color_define.h"
#include "board/effects.h"
#include "board/play_hud.h"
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
    if (!cam || screen.x <= 0 || screen.y <= 0) return;
    cam->orthographicSize = FitHalfHeight(screen, viewBounds);
    fittedScreen_ = screen;
}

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
    if (v <= 0) StartCoroutine(LoseCoroutine());
}

void GameplayControl::setTargetCount(int v) {
    _targetCount = v;
    const int amount = CurrentTarget() ? CurrentTarget()->amount : 0;
    if (PlayHud* top = Top())
        SetLabel(top->tTargetCount, std::to_string(v) + "/" + std::to_string(amount));
    // Once the lose popup is up the game is over; a clear finishing after it wins nothing.
    if (v >= amount && amount > 0 && !isWin && !isFailed) {
        isWin = true;
        // A drop reaches the goal before its own move is counted; its win waits for that, so
        // only the moves really left become bombs and stars.
        if (placing_)
            winAfterPlacement_ = true;
        else
            StartCoroutine(WinCoroutine());
    }
}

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
    if (x < 0 || y < 0 || static_cast<size_t>(x) >= grids.size()) return nullptr;
    const auto& column = grids[static_cast<size_t>(x)];
    if (static_cast<size_t>(y) >= column.size()) return nullptr;
    return column[static_cast<size_t>(y)];
}

void GameplayControl::Shuffle(std::vector<Grid*>& list) {
    for (size_t k = list.size(); k >= 2; --k) {
        const int r = engine().random().Range(0, static_cast<int>(k));
        std::swap(list[static_cast<size_t>(r)], list[k - 1]);
    }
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
        if (save.heart == 5)
            if (TimerControl* timer = TimerControl::instance.get()) timer->InitNextHeartTime();
        save.heart -= 1;
    }

    const int xCount = GameManager::xCount, yCount = GameManager::yCount;
    grids.assign(static_cast<size_t>(xCount),
                 std::vector<Grid*>(static_cast<size_t>(yCount), nullptr));
    listAllGrids.clear();

    _score = save.currentScore;
    _bestScore = save.bestScore;
    setComboMatchCount(save.comboMatchCount);

    const Vec3 b = board ? board->transform().position() : Vec3{};
    for (int x = 0; x < xCount; ++x)
        for (int y = 0; y < yCount; ++y) {
            GameObject* cell = gridPrefap ? engine().Instantiate(gridPrefap, board) : nullptr;
            Grid* grid = cell ? cell->GetComponent<Grid>() : nullptr;
            if (!grid) continue;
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
    if (PlayHud* top = Top()) top->Init();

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

Routine GameplayControl::BoardEffect() {
    const int xCount = GameManager::xCount, yCount = GameManager::yCount;
    for (int x = 0; x < xCount; ++x)
        for (int y = 0; y < yCount; ++y) {
            Grid* cell = GridAt(x, y);
            if (!cell) continue;
            cell->AppearEffect();
            if (Grid* mirror = GridAt(xCount - 1 - x, yCount - 1 - y)) mirror->AppearEffect();
            if (cell->subGrid) cell->subGrid->SetActive(false);
            cell->haveBlockCell = false;
            if (cell->subRender) cell->subRender->color = kWhite;
            if (cell->hintGrid) cell->hintGrid->SetActive(false);
        }
    co_await NextFrame();
}

void GameplayControl::ShowBooster(bool isShowWhenLose) {
    if (PlayHud* top = Top()) top->ShowBoosterPopup(isShowWhenLose);
}

// ---- the tray ----

bool GameplayControl::TrayShowsAShape() const {
    return std::any_of(listStartBlock.begin(), listStartBlock.end(),
                       [](Block* b) { return b && b->gameObject()->activeSelf(); });
}

bool GameplayControl::CheckTrayAtRest() {
    if (!TrayShowsAShape() || (moveBlock && moveBlock->gameObject()->activeSelf())) return false;
    CheckHaveStartBlockMatch();
    return true;
}

bool GameplayControl::TrayHasRoom() {
    for (Block* shape : listStartBlock) {
        if (!shape || !shape->gameObject()->activeSelf()) continue;
        for (Grid* cell : listAllGrids)
            if (cell && cell->Init(shape->id, false, true, false)[0]) return true;
    }
    return false;
}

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

void GameplayControl::CheckHaveStartBlockMatch() {
    const int xCount = GameManager::xCount, yCount = GameManager::yCount;
    for (Block* shape : listStartBlock) {
        if (!shape) continue;
        shape->setHaveMatchPos(true);
        shape->listGridsCanMatch.clear();
        for (int x = 0; x < xCount && shape->listGridsCanMatch.size() < 3; ++x)
            for (int y = 0; y < yCount && shape->listGridsCanMatch.size() < 3; ++y) {
                Grid* cell = GridAt(x, y);
                if (cell && cell->Init(shape->id, false, true, false)[0])
                    shape->listGridsCanMatch.push_back(cell);
            }
        shape->setHaveMatchPos(!shape->listGridsCanMatch.empty());
    }
    int fitting = 0;
    Block* last = nullptr;
    for (Block* shape : listStartBlock) {
        if (!shape || !shape->gameObject()->activeSelf() || !shape->haveMatchPos()) continue;
        ++fitting;
        last = shape;
    }
    if (fitting == 1 && last->listGridsCanMatch.size() == 1)
        last->listGridsCanMatch.front()->Init(last->id, false, false, true);
    if (fitting == 0 && TrayShowsAShape() && !isFailed) {
        Log::Info("Thua cuoc");
        StartCoroutine(LoseCoroutine());
    }
}

// ---- drag and drop ----

Vec3 GameplayControl::PointerWorld() const {
    Camera* cam = engine().mainCamera();
    if (!cam) return {};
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
    block->gameObject()->SetActive(false);
    if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_TAKE_BLOCK);
}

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
        t += 20 * engine().time().deltaTime;
        const float k = Clamp01(t);
        moveBlock->transform().setPosition(Vec3::Lerp(startPos, PointerWorld(), k));
        moveBlock->transform().localScale = Vec3::Lerp(startScale, endScale, k);
        if (t >= 1) break;
    }
    moveBlock->transform().localScale = endScale;
    canMoveBlock = true;
    blockMoveOutCoroutine = {};
}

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
        if (d <= 1) {
            if (nearlestGrid != lastNearlestGrid) {
                if (lastNearlestGrid) lastNearlestGrid->ClearInit();
                lastNearlestGrid = nearlestGrid;
                ClearHighLight();
                if (nearlestGrid) nearlestGrid->Init(_moveBlockId, false, false, false);
            }
        } else {
            ClearHighLight();
            if (lastNearlestGrid) lastNearlestGrid->ClearInit();
        }
        ShowTutorialHand(false);
    }
    if (input.GetMouseButtonUp()) ShowTutorialHand(true);
    if (input.GetMouseButtonUp() && _startBlock) {
        const bool following = canMoveBlock;
        ClearHighLight();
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

Routine GameplayControl::OnMouseRelease() {
    const float d = GetNearlestGrid();
    if (nearlestGrid) nearlestGrid->ClearInit();
    std::array<bool, 2> result{false, false};
    // A shape still in the hand when the game ended, or when the last move went, goes back.
    const bool playing = !isWin && !isFailed && _moveCount > 0;
    if (playing && d <= 1 && nearlestGrid) {
        placing_ = true;
        result = nearlestGrid->Init(_moveBlockId, true, false, false);
        placing_ = false;
    }
    if (result[0]) {
        setMoveCount(_moveCount - 1);
        setComboMatchCount(result[1] ? AddClamped(_comboMatchCount, 1) : 0);
    } else if (_startBlock) {
        _startBlock->gameObject()->SetActive(true);
    }
    if (winAfterPlacement_) {
        winAfterPlacement_ = false;
        StartCoroutine(WinCoroutine());
    }
    setStartBlock(nullptr);
    CreateNewStartBlock();
    co_await WaitSeconds(0.45);
    if (CheckTrayAtRest()) co_await NextFrame();
}

void GameplayControl::ShowTutorialHand(bool shown) {
    onTutorialHand.Raise(shown);
}

// ---- lines ----

const std::vector<Grid*>& GameplayControl::CheckMatch(Grid* g) {
    listMatchH.clear();
    listMatchV.clear();
    if (!g) return listMatchH;
    const int xCount = GameManager::xCount, yCount = GameManager::yCount;
    auto filled = [](Grid* c) { return c && (c->blockLayerShown() || c->isBlank()); };
    for (int x = 0; x < xCount; ++x)
        if (Grid* c = GridAt(x, g->Y); filled(c)) listMatchH.push_back(c);
    for (int y = 0; y < yCount; ++y)
        if (Grid* c = GridAt(g->X, y); filled(c)) listMatchV.push_back(c);
    const bool row = static_cast<int>(listMatchH.size()) == xCount;
    const bool column = static_cast<int>(listMatchV.size()) == yCount;
    if (row && column) {
        for (Grid* c : listMatchH)
            if (c != g) listMatchV.push_back(c);
        const int gs = g->X + g->Y;
        std::stable_sort(listMatchV.begin(), listMatchV.end(), [gs](Grid* a, Grid* b) {
            return std::abs(a->X + a->Y - gs) < std::abs(b->X + b->Y - gs);
        });
        return listMatchV;
    }
    if (row) {
        std::stable_sort(listMatchH.begin(), listMatchH.end(), [g](Grid* a, Grid* b) {
            return std::abs(a->X - g->X) < std::abs(b->X - g->X);
        });
        return listMatchH;
    }
    if (column) {
        std::stable_sort(listMatchV.begin(), listMatchV.end(), [g](Grid* a, Grid* b) {
            return std::abs(a->Y - g->Y) < std::abs(b->Y - g->Y);
        });
        return listMatchV;
    }
    listMatchH.clear();
    return listMatchH;
}

void GameplayControl::SpawnCoin(Vec3 position) {
    if (!coinPrefap) return;
    GameObject* coin = engine().Instantiate(coinPrefap, nullptr);
    if (coin) coin->transform().setPosition({position.x, position.y, -2});
}

// ---- the end of a game ----

Routine GameplayControl::WinCoroutine() {
    Shuffle(listAllGrids);
    size_t i = 0;
    std::vector<Grid*> bombs;
    moveCountRemain = _moveCount;
    while (_moveCount > 0 && i < listAllGrids.size()) {
        Grid* cell = listAllGrids[i];
        if (cell->haveBlockCell) {
            setMoveCount(_moveCount - 1);
            if (AudioManager* audio = AudioManager::instance.get()) audio->PlaySound(AC_BONUS);
            cell->CreateBomb(SQUAREBOMB);
            co_await WaitRealSeconds(0.2);
            bombs.push_back(cell);
        }
        ++i;
    }
    for (Grid* cell : bombs) cell->Clear(0.2f);
    co_await WaitRealSeconds(3);
    if (winPopup) winPopup->SetActive(true);
}

Routine GameplayControl::LoseCoroutine() {
    co_await WaitRealSeconds(1);
    // The last placement can still win through its clears and bomb chains, which may run for
    // several seconds: the loss is decided once none is pending, or after ten seconds at most.
    for (int c = 0; c < 90 && ClearsPending(); ++c) co_await WaitRealSeconds(0.1);
    if (isWin || isFailed) co_return;
    // A booster bought while the sequence waited made room again: the game goes on.
    if (_moveCount > 0 && TrayHasRoom()) co_return;
    isFailed = true;
    Log::Info("Thua cuoc");
    if (losePopup) losePopup->SetActive(true);
}

bool GameplayControl::ClearsPending() {
    for (Grid* cell : listAllGrids)
        if (cell && IsRunning(cell->clearCoroutine)) return true;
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
