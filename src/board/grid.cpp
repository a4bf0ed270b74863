/*
 * Runs one cell of the board: its pictures, its set-up from the level, the shapes dropped on it
 * and the step that clears it. Init, called on the cell under a shape's centre, tests the fit,
 * draws a preview or places the squares. Placing asks the controller for completed lines and calls
 * Clear on their cells, nearest first. Each ClearRoutine waits its delay, then breaks ice, fires a
 * bomb that may call Clear on further cells, and reports goals to the controller. haveBlockCell
 * goes false before that wait while the block is still drawn, so "occupied" and "shown" can
 * differ.
 */
#include "board/grid.h"

#include <algorithm>
#include <charconv>

#include "board/block.h"
#include "board/block_color_define.h"
#include "board/effects.h"
#include "board/gameplay_control.h"
#include "board/play_hud.h"
#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tf {
namespace {

BlockColorDefine* Colors() {
    return BlockColorDefine::instance.get();
}
GameplayControl* Game() {
    return GameplayControl::instance.get();
}

// Bonus score of a placement by its line count.
int LineBonus(int n) {
    // Indexed by the line count, so three lines give 60. The range test below also keeps the read
    // inside the table.
    static constexpr int kBonus[] = {0, 10, 30, 60, 100, 150, 250};
    return n >= 0 && n < 7 ? kBonus[n] : 0;
}

}  // namespace

void Grid::Awake() {
    render = gameObject()->GetComponent<SpriteRenderer>();
    subRender = subGrid ? subGrid->GetComponent<SpriteRenderer>() : nullptr;
    // Remembers the resting draw order, because a placement raises it to 5 and ChangeSortLayer
    // puts this value back.
    SubRenderSoftLayer = subRender ? subRender->sortingOrder : 0;
}

void Grid::Start() {
    gameObject()->setName("Gird_X" + std::to_string(X) + "_Y" + std::to_string(Y));
}

SpriteRef Grid::sprCell() const {
    BlockColorDefine* colors = Colors();
    if (!colors) return nullptr;
    // 11 is odd, so the parity is that of X + Y and the two pictures form a checkerboard: (1, 0)
    // gives 11 and sprGrid1, (1, 1) gives 12 and sprGrid2.
    return (11 * X + Y) % 2 != 0 ? colors->sprGrid1 : colors->sprGrid2;
}

void Grid::AddTarget(int type) {
    GameplayControl* game = Game();
    // Goes through the controller's setter so that its side effects run; events that are not the
    // level's goal are dropped here.
    if (game && TargetIs(type)) game->setTargetCount(game->targetCount() + 1);
}

GameObject* Grid::Spawn(const Prefab& prefab, float angle) {
    if (!prefab) return nullptr;
    // The copy becomes a sibling of the cell, not a child, so the cell's own scale and active
    // state do not reach it. Its lifetime is up to the caller.
    GameObject* parent = gameObject()->parent();
    GameObject* o = engine().Instantiate(prefab, parent);
    if (!o) return nullptr;
    o->transform().setPosition(transform().position());
    o->transform().setRotation(angle);
    return o;
}

void Grid::ShowBlockLayer(bool shown) {
    if (subGrid) subGrid->SetActive(shown);
    // The rim goes off whether the layer is shown or hidden, so a preview must switch it on after
    // this call.
    if (ghostRim) ghostRim->SetActive(false);
}

// Changes only the picture, not _haveFruit, which lets a preview show a fruit the cell does not
// hold.
void Grid::SetFruitPicture(bool shown, int color) {
    if (!fruitRender) return;
    if (shown) {
        BlockColorDefine* colors = Colors();
        fruitRender->sprite = colors ? colors->GetFruitSpriteByColor(color) : nullptr;
    }
    fruitRender->gameObject()->SetActive(shown);
}

// ---- properties ----

void Grid::setIceLevel(int v) {
    _iceLevel = v;
    BlockColorDefine* colors = Colors();
    // Levels 1 to 3 reuse one ice object and only swap its sprite. Level 0 means melted and counts
    // towards the goal, but only if ice was there; level -1 removes the ice without counting.
    if (v >= 1 && v <= 3) {
        if (!iceObject) iceObject = Spawn(icePrefap);
        if (iceObject && colors) {
            if (auto* sr = iceObject->GetComponent<SpriteRenderer>())
                sr->sprite = v == 1 ? colors->sprIce1 : v == 2 ? colors->sprIce2 : colors->sprIce3;
        }
    } else if (v == 0) {
        if (iceObject) {
            engine().Destroy(iceObject);
            iceObject = nullptr;
            AddTarget(TGT_ICE);
        }
    } else if (v == -1) {
        if (iceObject) engine().Destroy(iceObject);
        iceObject = nullptr;
    }
}

void Grid::setHaveFruit(bool v) {
    _haveFruit = v;
    // Reads fruitColor, so a caller must set that before passing true.
    SetFruitPicture(v, fruitColor);
}

void Grid::setIsBlank(bool v) {
    _isBlank = v;
    if (v && render && Colors()) render->sprite = Colors()->sprGridBlank;
}

void Grid::setDirAmount(int v) {
    _dirtAmount = v;
    BlockColorDefine* colors = Colors();
    if (v == 1 || v == 2) {
        if (render && colors) render->sprite = v == 1 ? colors->sprGridDirt : colors->sprGridDirt2;
        return;
    }
    // Reached for every amount but 1 and 2: the dirt counts as cleaned and the plain cell picture
    // returns. Callers must therefore not pass 0 for a cell that had no dirt.
    AddTarget(TGT_DIRT);
    if (render) render->sprite = sprCell();
}

void Grid::setBombType(int v) {
    // Taking the bomb away leaves the block layer alone, so a square placed during a clear's wait
    // keeps its own picture when ClearRoutine resets the type.
    if (v == NOONE) {
        if (bombArrow) engine().Destroy(bombArrow);
        bombArrow = nullptr;
    } else if (v == HORIZONTAL || v == VERTICAL) {
        const float angle = v == HORIZONTAL ? 0.0f : 90.0f;
        // An existing arrow is turned instead of spawned again, which is how Init redirects a line
        // bomb.
        if (!bombArrow)
            bombArrow = Spawn(bombArrowPrefap, angle);
        else
            bombArrow->transform().setRotation(angle);
    }
    if (v == HORIZONTAL || v == VERTICAL || v == SQUAREBOMB) {
        ShowBlockLayer(true);
        if (subRender) {
            subRender->sprite = Colors() ? Colors()->sprBomb : nullptr;
            subRender->color = col1;
        }
    }
    _bombType = v;
}

// ---- level set-up ----

void Grid::SetGrid(int _type, int _color, int _fruitColor, bool _haveFruitArg, bool _haveIce,
                   int _iceType, int _dirtAmount) {
    switch (_type) {
        case ET_DIRT:
            setDirAmount(_dirtAmount);
            break;
        case ET_BLANK:
            setIsBlank(true);
            break;
        case ET_FILL: {
            if (_haveIce) {
                Log::Info("iceType" + std::to_string(_iceType));
                // The level's ice type runs opposite to the ice level: type 3 gives one layer,
                // type 2 gives two, and -1 to 1 give three. Other types add no ice.
                if (_iceType >= -1 && _iceType <= 1)
                    setIceLevel(3);
                else if (_iceType == 2)
                    setIceLevel(2);
                else if (_iceType == 3)
                    setIceLevel(1);
            }
            ShowBlockLayer(true);
            if (subRender) {
                subRender->sprite = Colors() ? Colors()->GetBlockSpriteByColor(_color) : nullptr;
                subRender->color = col1;
            }
            if (_haveFruitArg) {
                fruitColor = _fruitColor;
                setHaveFruit(true);
            }
            haveBlockCell = true;
            break;
        }
        default:
            break;
    }
}

// ---- placing shapes ----

std::array<bool, 2> Grid::Init(int _id, bool _createCell, bool isCheck, bool isCreateHint) {
    // Works in four modes: isCheck only tests the fit, isCreateHint lights the hint pictures,
    // neither flag draws a ghost, and _createCell places for real. A check returns the fit first;
    // the other modes return whether squares were placed and whether a line was completed.
    GameplayControl* game = Game();
    const auto& pool = GameManager::listBlockData;
    if (!game || _id < 0 || static_cast<size_t>(_id) >= pool.size()) return {false, false};
    const BlockModule& shape = pool[_id];
    const int xCount = GameManager::xCount;

    bool fits = true;
    for (int i = 0; i < 5 && fits; ++i)
        for (int j = 0; j < 5 && fits; ++j) {
            if (!shape.IsSquare(i, j)) continue;
            // The 5 by 5 shape is centred on this cell: square (2, 2) lands on it, and with X = 4
            // square (0, 2) lands in column 2.
            const int x = X + i - 2, y = Y + j - 2;
            Grid* target = game->GridAt(x, y);
            if (!target || target->haveBlockCell || target->isBlank()) fits = false;
        }
    if (isCheck) return {fits, false};

    // Colour and fruits come from the dragged copy, so moveBlock must still hold the same shape as
    // _id when this runs.
    Block* moving = game->moveBlock;
    const int shapeColor = moving ? moving->blockColor() : 0;
    SpriteRef shapeSprite = Colors() ? Colors()->GetBlockSpriteByColor(shapeColor) : nullptr;
    int placed = 0;
    int lines = 0;
    for (int i = 0; i < 5 && fits; ++i)
        for (int j = 0; j < 5; ++j) {
            if (!shape.IsSquare(i, j)) continue;
            Grid* target = game->GridAt(X + i - 2, Y + j - 2);
            // A cell waiting for its clear step is free to build on (the fit test says so);
            // its block, still shown, only keeps ghosts and hints off it.
            const bool taken =
                _createCell ? target && target->haveBlockCell : target && target->blockLayerShown();
            if (!target || taken || target->isBlank()) continue;
            BlockCell* square = moving ? moving->CellAt(i, j) : nullptr;
            const bool squareFruit = square && square->haveFruit();

            if (isCreateHint && !_createCell) {
                if (target->hintGrid) target->hintGrid->SetActive(true);
                continue;
            }
            if (!_createCell) {
                target->ShowBlockLayer(true);
                if (target->ghostRim) target->ghostRim->SetActive(true);
                if (target->subRender) {
                    target->subRender->color = col2;
                    target->subRender->sprite = shapeSprite;
                }
                if (squareFruit) {
                    target->fruitColor = square->fruitColor;
                    target->SetFruitPicture(true, square->fruitColor);
                }
                for (Grid* g : game->CheckMatch(target))
                    g->beforeBlockSprite = g->subRender ? g->subRender->sprite : nullptr;
                continue;
            }

            game->setScore(game->score() + 1);
            if (target->subRender) target->subRender->sortingOrder = 5;
            // The callback fires a second later, so it holds a Ref and tests it in case the cell
            // is gone by then.
            Ref<Grid> later(target);
            target->Invoke(
                [later] {
                    if (later) later->ChangeSortLayer();
                },
                1.0);
            target->ShowBlockLayer(true);
            if (target->putDownEffect) {
                // Switching it off first restarts an effect that is still active from an earlier
                // drop.
                target->putDownEffect->SetActive(false);
                target->putDownEffect->SetActive(true);
            }
            target->haveBlockCell = true;
            // Tells the waiting ClearRoutine that the block now here is a new one, which it must
            // leave in place.
            if (IsRunning(target->clearCoroutine)) target->refilledWhileWaiting_ = true;
            if (target->subRender) {
                target->subRender->color = col1;
                target->subRender->sprite = shapeSprite;
            }
            target->gridCol = shapeColor;
            if (target->hintGrid) target->hintGrid->SetActive(false);
            if (squareFruit) {
                target->fruitColor = square->fruitColor;
                target->setHaveFruit(true);
            }
            ++placed;

            // Copied because CheckMatch returns scratch space that its next call overwrites, and
            // because the list is shuffled below.
            std::vector<Grid*> list = game->CheckMatch(target);
            if (list.empty()) continue;
            AudioManager* audio = AudioManager::instance.get();
            for (size_t k = 0; k < list.size(); ++k) {
                Grid* entry = list[k];
                // The list is nearest first, so the line pops outwards from the square: the fourth
                // cell, k = 3, waits 0.6 seconds.
                const float delay = 0.2f * static_cast<float>(k);
                entry->Clear(delay);
                if (!entry->isBlank() && audio) audio->PlaySoundTime(AC_POP, delay);
                // A line bomb in a completed line turns across it, so it clears the other way.
                if (k >= 1 && k <= 8 && k + 1 < list.size() && entry->bombType() != NOONE) {
                    // Clear has already been called for this cell, but ClearRoutine reads the bomb
                    // type only after its wait, so a turn made here still counts.
                    Grid* next = list[k + 1];
                    Grid* prev = list[k - 1];
                    if ((next->X == entry->X || prev->X == entry->X) &&
                        entry->bombType() == VERTICAL)
                        entry->setBombType(HORIZONTAL);
                    else if ((next->Y == entry->Y || prev->Y == entry->Y) &&
                             entry->bombType() == HORIZONTAL)
                        entry->setBombType(VERTICAL);
                }
            }
            // Shuffled only after the delays are handed out, since those depend on the order; the
            // first two cells then get the coins.
            game->Shuffle(list);
            for (size_t c = 0; c < 2 && c < list.size(); ++c)
                game->SpawnCoin(list[c]->transform().position());
            // On a square board one line holds xCount cells, so a longer list means a row and a
            // column were completed together.
            lines += static_cast<int>(list.size()) > xCount ? 2 : 1;
        }

    if (lines >= 1) {
        static constexpr AudioClipType kMatchSound[] = {AC_MATCH_1, AC_MATCH_2, AC_MATCH_3,
                                                        AC_MATCH_4, AC_MATCH_5, AC_MATCH_5};
        if (lines <= 6)
            if (AudioManager* audio = AudioManager::instance.get())
                audio->PlaySound(kMatchSound[lines - 1]);
    }
    // Counts once for the placement, however many lines beyond two it completed.
    if (lines >= 2) AddTarget(TGT_DOUBLE);
    // Four squares and two lines give 4 + 30 = 34 here, on top of the point each square scored as
    // it was placed.
    const int add = placed + LineBonus(lines);
    if (add > 0) CreateScoreEffect(add);

    if (lines >= 2) {
        // A reference, so the shuffle reorders the controller's own list and its readers cannot
        // rely on the order.
        auto& all = game->listAllGrids;
        game->Shuffle(all);
        size_t at = 0;
        // One bomb for each line after the first, so three lines give two. Cells in this cell's
        // row or column are passed over, and the search stops early when the list runs out.
        for (int b = 0; b < lines - 1; ++b) {
            while (at + 1 < all.size() && (all[at]->X == X || all[at]->Y == Y)) ++at;
            if (at + 1 >= all.size()) break;
            Log::Info("Create Bomb");
            all[at]->CreateBomb(engine().random().Range(0, 100) < 51 ? VERTICAL : HORIZONTAL);
            ++at;
        }
    }
    return {placed > 0, lines > 0};
}

void Grid::ClearInit() {
    GameplayControl* game = Game();
    if (!game) return;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            Grid* g = game->GridAt(X + dx, Y + dy);
            // A ghost does not set haveBlockCell, so occupied cells are skipped. The area matches
            // the reach of Init, so call this on the same cell that drew the preview.
            if (!g || g->haveBlockCell) continue;
            g->ShowBlockLayer(false);
            if (g->fruitRender) g->fruitRender->gameObject()->SetActive(false);
        }
}

void Grid::ClearGrid() {
    // Empties the cell at once, with no effect, goal or bomb; ice, dirt and fruit state stay as
    // they were.
    haveBlockCell = false;
    ShowBlockLayer(false);
    if (hintGrid) hintGrid->SetActive(false);
}

void Grid::ChangeSortLayer() {
    if (subRender) subRender->sortingOrder = SubRenderSoftLayer;
}

void Grid::AppearEffect() {
    StartCoroutine(AppearRoutine());
}

Routine Grid::AppearRoutine() {
    float t = 0;
    while (true) {
        if (t >= 1) {
            transform().localScale = {1, 1, 1};
            co_return;
        }
        // Five times the frame time makes the cell grow to full size in about 0.2 seconds; the
        // clamp stops the last step from overshooting.
        t += 5 * engine().time().deltaTime;
        const float s = Clamp01(t);
        transform().localScale = {s, s, s};
        co_await NextFrame();
    }
}

void Grid::SetGridLose() {
    if (render && Colors()) render->sprite = Colors()->sprCellLose;
    if (blockLayerShown()) StartCoroutine(LoseRoutine());
}

Routine Grid::LoseRoutine() {
    float t = 0;
    while (t < 1) {
        t += engine().time().deltaTime;
        // Fades the block to clear over one second. The layer stays active and the colour is not
        // restored, so a later user must set it again.
        if (subRender) subRender->color = kWhite.WithAlpha(1 - Clamp01(t));
        co_await NextFrame();
    }
}

void Grid::OnPointerDown() {
    GameplayControl* game = Game();
    if (game && game->isUsingBooster) game->onBoosterCell.Raise(this);
}

void Grid::CheckHaveStartBlockMatch() {
    if (GameplayControl* game = Game()) game->CheckHaveStartBlockMatch();
}

// ---- clearing ----

void Grid::Clear(float time) {
    // An empty cell or one already waiting is ignored, so crossing lines do not restart a delay
    // and two bombs in each other's path do not set each other off forever.
    if (!haveBlockCell || IsRunning(clearCoroutine)) return;
    clearCoroutine = StartCoroutine(ClearRoutine(time));
}

Routine Grid::ClearRoutine(float time) {
    // Given up before the wait so that the fit test already treats the cell as free; the block
    // stays drawn until the step runs.
    haveBlockCell = false;
    refilledWhileWaiting_ = false;
    co_await WaitSeconds(time);
    GameplayControl* game = Game();

    if (bombArrow) {
        engine().Destroy(bombArrow);
        bombArrow = nullptr;
    }
    // A square the player put here during the wait is a new block: the step still sets off
    // the bomb the old one held, but leaves the square, its picture and the goals alone.
    const bool refilled = refilledWhileWaiting_;
    refilledWhileWaiting_ = false;
    if (!refilled && _iceLevel > 0) {
        if (GameObject* shards = Spawn(iceBreackEffectPrefap)) engine().Destroy(shards, 2.0);
        // From level 3 the ice drops to 2 and the block stays, occupied again. From level 1 it
        // drops to 0, which counts the ice goal, and the same step goes on to clear the block.
        setIceLevel(_iceLevel - 1);
        if (_iceLevel > 0) {
            haveBlockCell = true;
            // Emptied while the routine is still running, so code called from here already sees
            // the cell as idle.
            clearCoroutine = {};
            // The tray's fit test may have counted this cell free while it waited.
            if (game) game->CheckTrayAtRest();
            co_return;
        }
    }
    switch (_bombType) {
        case NOONE:
            if (refilled) break;
            // Taken before the block layer is hidden, so the effect shows the sprite of the block
            // that breaks.
            if (GameObject* fx = Spawn(clearEffectPrefap))
                if (auto* effect = fx->GetComponent<ClearEffect>(); effect && effect->render)
                    effect->render->sprite = subRender ? subRender->sprite : nullptr;
            break;
        case HORIZONTAL:
        case VERTICAL: {
            if (GameObject* fx = Spawn(bombLineEffectPrefap))
                if (auto* sweep = fx->GetComponent<LineBombEffect>())
                    sweep->type = _bombType == HORIZONTAL ? Horizontal : Vertical;
            if (game)
                for (int k = 0;
                     k < (_bombType == HORIZONTAL ? GameManager::xCount : GameManager::yCount);
                     ++k) {
                    Grid* g = _bombType == HORIZONTAL ? game->GridAt(k, Y) : game->GridAt(X, k);
                    // Bombs hit here run their own ClearRoutine 0.2 seconds later, so chains
                    // spread in steps.
                    if (g && g->haveBlockCell) g->Clear(0.2f);
                }
            break;
        }
        case SQUAREBOMB:
            if (GameObject* fx = Spawn(bombEffectPrefap)) engine().Destroy(fx, 2.0);
            // Covers the 5 by 5 area around the bomb. GridAt gives null off the board and Clear
            // skips empty cells, so edges need no special case.
            if (game)
                for (int c = X - 2; c <= X + 2; ++c)
                    for (int r = Y - 2; r <= Y + 2; ++r)
                        if (Grid* g = game->GridAt(c, r)) g->Clear(0.2f);
            break;
        default:
            break;
    }
    // Must follow the switch, which reads the type, and come before the refilled exit, so a fired
    // bomb is not left on the new square.
    if (_bombType != NOONE) setBombType(NOONE);
    if (refilled) {
        clearCoroutine = {};
        co_return;
    }
    if (const TargetModule* t = CurrentTarget(); t && t->type == TGT_COLOR && gridCol == t->color)
        AddTarget(TGT_COLOR);
    // Going from 2 to 1 only changes the picture; going from 1 to 0 counts the goal. The test
    // keeps clean cells from counting.
    if (_dirtAmount > 0) setDirAmount(_dirtAmount - 1);
    ShowBlockLayer(false);
    if (_haveFruit) {
        setHaveFruit(false);
        // Clearing the fruit leaves fruitColor untouched, so it can still be compared with the
        // goal's colour.
        if (const TargetModule* t = CurrentTarget();
            t && t->type == TGT_FRUIT && fruitColor == t->color)
            AddTarget(TGT_FRUIT);
    }
    // A bomb planted here during the wait made the cell occupied again; it has fired.
    haveBlockCell = false;
    clearCoroutine = {};
}

void Grid::CreateBomb(int _type) {
    Log::Info("Ham create bomb");
    setBombType(_type);
    // Makes even an empty cell occupied, so the bomb takes up room and can be cleared like a
    // block.
    if (_type != NOONE) haveBlockCell = true;
}

void Grid::CreateScoreEffect(int scoreAdd) {
    GameplayControl* game = Game();
    if (!game) return;
    // Added before the label checks, so the score counts even when there is no label to show it.
    game->setScore(game->score() + scoreAdd);
    TextMesh* label = game->tGetScoreEffect;
    if (!label || !game->getScoreEffect) return;
    // While the label is still up, the new points join its number: "+14" followed by 34 becomes
    // "48". The plus is stripped first because from_chars does not accept one.
    if (label->gameObject()->activeInHierarchy()) {
        std::string digits;
        for (char c : label->text)
            if (c != '+') digits += c;
        int shown = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), shown);
        label->text = std::to_string(shown + scoreAdd);
    } else {
        // Kept inside the board so the number is never cut by the screen's edge.
        Vec3 at = transform().position() + Vec3{0, 0, -1};
        if (game->board) {
            // With 10 columns half is 4, so the label stays within four units of the board's
            // centre. The clamp needs at least two columns, or its limits would cross.
            const float cx = game->board->transform().position().x,
                        half = GameManager::xCount * 0.5f - 1.0f;
            at.x = std::clamp(at.x, cx - half, cx + half);
        }
        game->getScoreEffect->transform().setPosition(at);
        label->text = "+" + std::to_string(scoreAdd);
    }
    label->gameObject()->SetActive(true);
}

}  // namespace tf
