/*
 * Draws one board cell and hands the operations called on it to the play scene's controller. The
 * cell keeps no rules state of its own: queries such as iceLevel read the controller's BoardCell
 * at each call, and SetGrid, Clear or CreateBomb only forward. The Show methods go the other way
 * and change sprites, colours and child objects without touching the rules. They share the base
 * tile's sprite, the block layer's renderer and the spawned ice and bomb arrow objects, so the
 * last call on a layer decides what is seen. Awake must run first, since it finds the renderers.
 */
#include "board/grid.h"

#include <algorithm>
#include <charconv>

#include "board/block_color_define.h"
#include "board/effects.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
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

}  // namespace

void Grid::Awake() {
    render = gameObject()->GetComponent<SpriteRenderer>();
    // subGrid has to be assigned before this point; otherwise subRender stays null and the later
    // sprite and colour changes of the block layer are skipped.
    subRender = subGrid ? subGrid->GetComponent<SpriteRenderer>() : nullptr;
    // Remembers the resting sort order, which ChangeSortLayer puts back after ShowPlaced has
    // raised it.
    SubRenderSoftLayer = subRender ? subRender->sortingOrder : 0;
}

void Grid::Start() {
    gameObject()->setName("Gird_X" + std::to_string(X) + "_Y" + std::to_string(Y));
}

SpriteRef Grid::sprCell() const {
    BlockColorDefine* colors = Colors();
    if (!colors) return nullptr;
    // Since 11 is odd, the sum has the parity of X + Y, which gives a chequer: (0,0) gives 0 and
    // sprGrid2, (0,1) and (1,0) give 1 and 11 and sprGrid1, (1,1) gives 12 and sprGrid2.
    return (11 * X + Y) % 2 != 0 ? colors->sprGrid1 : colors->sprGrid2;
}

// ---- what the cell holds ----

const rules::BoardCell* Grid::State() const {
    // Null without a controller, and then the queries below answer as for an empty cell: false, 0
    // or NOONE.
    GameplayControl* game = Game();
    return game ? game->CellState(X, Y) : nullptr;
}

bool Grid::haveBlockCell() const {
    const rules::BoardCell* c = State();
    return c && c->block;
}
int Grid::iceLevel() const {
    const rules::BoardCell* c = State();
    return c ? c->ice : 0;
}
bool Grid::haveFruit() const {
    const rules::BoardCell* c = State();
    return c && c->fruit;
}
bool Grid::isBlank() const {
    const rules::BoardCell* c = State();
    return c && c->blank;
}
int Grid::dirAmount() const {
    const rules::BoardCell* c = State();
    return c ? c->dirt : 0;
}
int Grid::bombType() const {
    const rules::BoardCell* c = State();
    // The cast relies on rules::Bomb numbering its values as BombType does; a change to either
    // enum must be made in both.
    return c ? static_cast<int>(c->bomb) : NOONE;
}
int Grid::gridCol() const {
    const rules::BoardCell* c = State();
    return c ? c->color : 0;
}

// ---- the operations others call on a cell; the board's controller applies them ----

void Grid::SetGrid(int _type, int _color, int _fruitColor, bool _haveFruitArg, bool _haveIce,
                   int _iceType, int _dirtAmount) {
    // X and Y come from the cell itself, so they must be set before a level is laid out. Without a
    // controller the request is dropped.
    LeveDataElementModule e;
    e.type = _type;
    e.x = X;
    e.y = Y;
    e.color = _color;
    e.fruitColor = _fruitColor;
    e.fruit = _haveFruitArg;
    e.ice = _haveIce;
    e.iceType = _iceType;
    e.amount = _dirtAmount;
    if (GameplayControl* game = Game()) game->SetCell(e);
}

void Grid::ClearInit() {
    if (GameplayControl* game = Game()) game->ClearGhost(*this);
}

void Grid::ClearGrid() {
    if (GameplayControl* game = Game()) game->TakeBlockOff(*this);
}

void Grid::Clear(float time) {
    if (GameplayControl* game = Game()) game->StartClear(*this, time);
}

void Grid::CreateBomb(int _type) {
    if (GameplayControl* game = Game()) game->PlantBomb(*this, _type);
}

void Grid::CheckHaveStartBlockMatch() {
    if (GameplayControl* game = Game()) game->CheckHaveStartBlockMatch();
}

void Grid::OnPointerDown() {
    GameplayControl* game = Game();
    if (game && game->isUsingBooster) game->onBoosterCell.Raise(this);
}

// ---- what the cell shows ----

GameObject* Grid::Spawn(const Prefab& prefab, float angle) {
    // The new object becomes a sibling of the cell, not a child, so position is copied by hand.
    // The caller has to keep or time the destruction of what it gets, and must expect null when
    // the prefab is empty or makes nothing.
    if (!prefab) return nullptr;
    GameObject* parent = gameObject()->parent();
    GameObject* o = engine().Instantiate(prefab, parent);
    if (!o) return nullptr;
    o->transform().setPosition(transform().position());
    o->transform().setRotation(angle);
    return o;
}

void Grid::ShowBlockLayer(bool shown) {
    if (subGrid) subGrid->SetActive(shown);
    // The rim goes off whichever way the layer is switched, so a real block does not inherit it
    // from a preview. ShowGhost therefore lights it after this call.
    if (ghostRim) ghostRim->SetActive(false);
}

void Grid::ShowFruit(bool shown, int color) {
    if (!fruitRender) return;
    if (shown) {
        BlockColorDefine* colors = Colors();
        fruitRender->sprite = colors ? colors->GetFruitSpriteByColor(color) : nullptr;
    }
    fruitRender->gameObject()->SetActive(shown);
}

void Grid::ShowIce(int layers) {
    BlockColorDefine* colors = Colors();
    // Any count outside 1 to 3 removes the overlay. Going from 3 to 2 keeps the same object and
    // swaps its picture.
    if (layers >= 1 && layers <= 3) {
        if (!iceObject) iceObject = Spawn(icePrefap);
        if (iceObject && colors) {
            if (auto* sr = iceObject->GetComponent<SpriteRenderer>())
                sr->sprite = layers == 1   ? colors->sprIce1
                             : layers == 2 ? colors->sprIce2
                                           : colors->sprIce3;
        }
    } else if (iceObject) {
        engine().Destroy(iceObject);
        // Cleared so that a later ShowIce spawns a new overlay instead of using the destroyed one.
        iceObject = nullptr;
    }
}

void Grid::ShowBlank() {
    if (render && Colors()) render->sprite = Colors()->sprGridBlank;
}

void Grid::ShowDirt(int layers) {
    BlockColorDefine* colors = Colors();
    if (layers == 1 || layers == 2) {
        if (render && colors)
            render->sprite = layers == 1 ? colors->sprGridDirt : colors->sprGridDirt2;
        return;
    }
    // Any other count brings back the chequer tile. This is the sprite ShowBlank also writes, so
    // calling it on a hole would paint over the hole.
    if (render) render->sprite = sprCell();
}

void Grid::ShowBomb(int type) {
    // Takes away just the arrow; the block layer stays as it is, and ShowStep hides it separately.
    if (type == NOONE) {
        if (bombArrow) engine().Destroy(bombArrow);
        bombArrow = nullptr;
    } else if (type == HORIZONTAL || type == VERTICAL) {
        // One arrow prefab serves both directions, turned by 90 degrees for a vertical bomb.
        const float angle = type == HORIZONTAL ? 0.0f : 90.0f;
        if (!bombArrow)
            bombArrow = Spawn(bombArrowPrefap, angle);
        else
            bombArrow->transform().setRotation(angle);
    }
    if (type == HORIZONTAL || type == VERTICAL || type == SQUAREBOMB) {
        ShowBlockLayer(true);
        if (subRender) {
            subRender->sprite = Colors() ? Colors()->sprBomb : nullptr;
            subRender->color = col1;
        }
    }
}

void Grid::ShowHint(bool shown) {
    if (hintGrid) hintGrid->SetActive(shown);
}

void Grid::ShowGhost(SpriteRef sprite, bool fruit, int color) {
    ShowBlockLayer(true);
    if (ghostRim) ghostRim->SetActive(true);
    if (subRender) {
        subRender->color = col2;
        subRender->sprite = sprite;
    }
    if (fruit) {
        // Kept so that ShowStep can name the colour when it hides the fruit.
        fruitColor = color;
        ShowFruit(true, color);
    }
}

void Grid::ShowPlaced(SpriteRef sprite, bool fruit, int color) {
    if (subRender) subRender->sortingOrder = 5;
    // The cell may be gone before the second is up, so the callback holds a Ref and tests it
    // instead of using a bare this.
    Ref<Grid> later(this);
    Invoke(
        [later] {
            if (later) later->ChangeSortLayer();
        },
        1.0);
    ShowBlockLayer(true);
    if (putDownEffect) {
        // Switching off first makes the activation a real change even if the effect is still
        // active from an earlier drop.
        putDownEffect->SetActive(false);
        putDownEffect->SetActive(true);
    }
    if (subRender) {
        subRender->color = col1;
        subRender->sprite = sprite;
    }
    ShowHint(false);
    if (fruit) {
        fruitColor = color;
        ShowFruit(true, color);
    }
}

void Grid::ShowStep(const rules::ClearStep& step) {
    if (bombArrow) {
        engine().Destroy(bombArrow);
        bombArrow = nullptr;
    }
    if (step.iceBroke) {
        if (GameObject* shards = Spawn(iceBreackEffectPrefap)) engine().Destroy(shards, 2.0);
        ShowIce(step.iceLeft);
    }
    // A step that spares the block ends after the ice: with iceLeft 1 the overlay turns to
    // sprIce1, and burst, dirt and block layer are left alone.
    if (step.keptBlock) return;
    switch (step.fired) {
        case rules::Bomb::None:
            if (!step.burst) break;
            if (GameObject* fx = Spawn(clearEffectPrefap))
                if (auto* effect = fx->GetComponent<ClearEffect>(); effect && effect->render)
                    effect->render->sprite = subRender ? subRender->sprite : nullptr;
            break;
        case rules::Bomb::Horizontal:
        case rules::Bomb::Vertical:
            if (GameObject* fx = Spawn(bombLineEffectPrefap))
                if (auto* sweep = fx->GetComponent<LineBombEffect>())
                    sweep->type = step.fired == rules::Bomb::Horizontal ? Horizontal : Vertical;
            break;
        case rules::Bomb::Square:
            if (GameObject* fx = Spawn(bombEffectPrefap)) engine().Destroy(fx, 2.0);
            break;
    }
    if (step.fired != rules::Bomb::None) ShowBomb(NOONE);
    // A square the player put here during the wait is a new block: it stays as it is.
    if (step.refilled) return;
    if (step.dirtCleaned) ShowDirt(step.dirtLeft);
    ShowBlockLayer(false);
    if (step.fruit) ShowFruit(false, fruitColor);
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
        // Full size is reached in about 0.2 s. With frames of 0.06 s, t runs 0.3, 0.6, 0.9, 1.2;
        // the last is held to 1, and the next pass sets the exact scale and ends.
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
        // Fades to fully transparent over one second but leaves the layer active. ShowPlaced,
        // ShowGhost and ShowBomb each set the colour again, so a reused cell becomes visible.
        if (subRender) subRender->color = kWhite.WithAlpha(1 - Clamp01(t));
        co_await NextFrame();
    }
}

void Grid::CreateScoreEffect(int scoreAdd) {
    GameplayControl* game = Game();
    if (!game) return;
    // The score counts even when there is no label to show it, so this stays ahead of the label
    // test.
    game->setScore(game->score() + scoreAdd);
    TextMesh* label = game->tGetScoreEffect;
    if (!label || !game->getScoreEffect) return;
    // A label still on screen is added to where it stands: "+30" followed by 20 more shows 50.
    if (label->gameObject()->activeInHierarchy()) {
        // The plus sign is dropped because from_chars does not accept one; text it cannot read
        // leaves shown at 0.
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
            // With xCount 10, half is 4, so on a board centred at 0 a cell at 4.5 gets its label
            // at 4. The clamp needs half to be at least 0, which means xCount of 2 or more.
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
