#include "scenes/play_prefabs.h"

#include "board/block_color_define.h"
#include "board/effects.h"
#include "data/block_symbols.h"
#include "platform/sprites.h"
#include "scenes/ui_kit.h"

namespace tf {
namespace {

using namespace play_layers;
using ui_kit::AddSprite;

// Sizes in board cells.
constexpr float kSquareSide = 0.96f;  // a square on a cell and in a shape
constexpr float kFruitSide = 0.7f;
constexpr float kBurstSide = 0.94f;  // the cleared square bursting outwards
constexpr float kSparkleSide = 1.4f;
constexpr Vec2 kSweepHalf{5, 1};
constexpr float kArrowScale = 0.9f;
constexpr float kCoinSide = 0.6f;
// A shape's frame, in its own squares, and the margin a finger may miss it by in the tray.
constexpr float kShapeFrame = 5;
constexpr float kTrayFingerMargin = 0.5f;
// Sprites of the effects, named once for the prefabs and the pictures made ahead.
constexpr const char* kSparkleSprite = "sprClearFx";
constexpr const char* kFlashSprite = "block_ghost";
constexpr const char* kArrowSprite = "sprArrow";
constexpr const char* kSweepSprite = "sprLineFx";
constexpr const char* kCoinSprite = "sprCoin";

// An effect that grows and fades out over its life.
struct FadingLook {
    const char* name;
    const char* sprite;
    // The side is in cells, the life is handed to FadeOut as its lifetime, and the growth is a
    // factor on the side: the explosion goes from 3.2 to 3.2 × 1.5 = 4.8 cells.
    float size, life, growTo;
};
constexpr FadingLook kExplosion{"bombEffect", "sprExplosion", 3.2f, 0.6f, 1.5f};
constexpr FadingLook kIceShards{"iceBreak", "sprIceBreak", 1.4f, 0.5f, 1.4f};

GameObject* Child(GameObject* parent, const std::string& name) {
    return parent->engine().CreateObject(name, parent);
}

// Captures its arguments by value, because the callable runs long after this function has
// returned. No size is passed to AddSprite here, so the scale acts on the sprite's own size.
Prefab SpritePrefab(std::string name, std::string sprite, int order, float scale) {
    return [=](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject(name, parent);
        AddSprite(o, sprite, order);
        o->transform().localScale = {scale, scale, 1};
        return o;
    };
}

Prefab ClearEffectPrefab() {
    return [](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject("clearEffect", parent);
        auto* fx = o->AddComponent<ClearEffect>();
        fx->render = AddSprite(o, "", kEffect, {kBurstSide, kBurstSide});
        // The sparkle is a child of the bursting square, so the parent's scale multiplies its own;
        // one order higher, it draws over the square.
        fx->sparkle = AddSprite(Child(o, "sparkle"), kSparkleSprite, kEffect + 1,
                                {kSparkleSide, kSparkleSide});
        return o;
    };
}

// The copied look holds bare pointers to its names, which stay valid because they point to string
// literals.
Prefab FadingPrefab(FadingLook look) {
    return [=](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject(look.name, parent);
        AddSprite(o, look.sprite, kEffect + 2, {look.size, look.size});
        auto* fade = o->AddComponent<FadeOut>();
        fade->lifetime = look.life;
        fade->growTo = look.growTo;
        return o;
    };
}

Prefab LineSweepPrefab() {
    return [](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject("bombLineEffect", parent);
        auto* sweep = o->AddComponent<LineBombEffect>();
        sweep->line1 = Child(o, "line1");
        // The left half is the same picture mirrored. With centres at -2.5 and 2.5 and a width of
        // 5, the halves meet at the object's origin and reach from -5 to 5.
        AddSprite(sweep->line1, kSweepSprite, kEffect + 3, kSweepHalf)->flipX = true;
        sweep->line1->transform().localPosition = {-kSweepHalf.x / 2, 0, 0};
        sweep->line2 = Child(o, "line2");
        AddSprite(sweep->line2, kSweepSprite, kEffect + 3, kSweepHalf);
        sweep->line2->transform().localPosition = {kSweepHalf.x / 2, 0, 0};
        return o;
    };
}

}  // namespace

BlockColorDefine* MakeColorTable(Engine& engine) {
    GameObject* o = engine.CreateObject("BlockColorDefine");
    auto* table = o->AddComponent<BlockColorDefine>();
    Sprites& s = engine.sprites();
    // Read once before the loop, so all seven colours agree on having symbols or not.
    const bool symbols = BlockSymbols::On(engine.store());
    // Colours count from 1 while the list counts from 0: colour c lies at index c - 1, so the
    // order of pushing matters.
    for (int c = 1; c <= 7; ++c)
        table->listBlockColorStruct.push_back(
            {c, s.Get(BlockSymbols::SpriteName(c, symbols)), s.Get("fruit_" + std::to_string(c))});
    table->sprCellLose = s.Get("sprCellLose");
    table->sprGrid1 = s.Get("sprGrid1");
    table->sprGrid2 = s.Get("sprGrid2");
    // The current grid sprite starts as the first of the two, so this has to follow the loading of
    // sprGrid1.
    table->sprGrid = table->sprGrid1;
    table->sprGridBlank = s.Get("sprBlank");
    table->sprGridDirt = s.Get("sprDirt1");
    table->sprGridDirt2 = s.Get("sprDirt2");
    table->sprIce1 = s.Get("sprIce1");
    table->sprIce2 = s.Get("sprIce2");
    table->sprIce3 = s.Get("sprIce3");
    table->sprBomb = s.Get("sprBombSquare");
    return table;
}

Prefab MakeGridPrefab() {
    return [](Engine& engine, GameObject* parent) {
        GameObject* cell = engine.CreateObject("Grid", parent);
        // The empty cell: a still layer, changed only by the level's layout (blank, dirt, the
        // lost look).
        AddSprite(cell, "sprGrid1", kTile, {1, 1})->staticLayer = true;
        cell->AddComponent<BoxCollider2D>();
        auto* grid = cell->AddComponent<Grid>();

        grid->subGrid = Child(cell, "subGrid");
        // A placed block changes a move at a time: kept in the board's picture between moves.
        AddSprite(grid->subGrid, "", kBlock, {kSquareSide, kSquareSide})->settles = true;
        grid->subGrid->SetActive(false);
        grid->ghostRim = Child(grid->subGrid, "ghostRim");
        AddSprite(grid->ghostRim, "block_outline", kGhostRim, {kSquareSide, kSquareSide});
        grid->ghostRim->SetActive(false);

        GameObject* fruit = Child(cell, "fruit");
        grid->fruitRender = AddSprite(fruit, "", kFruit, {kFruitSide, kFruitSide});
        fruit->SetActive(false);

        grid->hintGrid = Child(cell, "hint");
        AddSprite(grid->hintGrid, "block_hint", kHint, {1, 1});
        grid->hintGrid->SetActive(false);

        grid->putDownEffect = Child(cell, "putDownEffect");
        auto* flash = grid->putDownEffect->AddComponent<PutDownFlash>();
        flash->render = AddSprite(grid->putDownEffect, kFlashSprite, kEffect, {1, 1});
        grid->putDownEffect->SetActive(false);

        grid->icePrefap = SpritePrefab("ice", "sprIce3", kIce, 1);
        grid->bombArrowPrefap = SpritePrefab("bombArrow", kArrowSprite, kArrow, kArrowScale);
        grid->clearEffectPrefap = ClearEffectPrefab();
        grid->bombEffectPrefap = FadingPrefab(kExplosion);
        grid->iceBreackEffectPrefap = FadingPrefab(kIceShards);
        grid->bombLineEffectPrefap = LineSweepPrefab();
        return cell;
    };
}

Prefab MakeCoinPrefab() {
    return [](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject("coin", parent);
        AddSprite(o, kCoinSprite, kCoin, {kCoinSide, kCoinSide});
        o->AddComponent<Coin>();
        return o;
    };
}

Block* MakeBlock(Engine& engine, const std::string& name, int order) {
    GameObject* o = engine.CreateObject(name);
    // A shape is picked up anywhere in its frame of 5 × 5 squares, the gaps of an L as well as
    // its squares, and a finger's margin around it: half a board cell, which closes the gaps
    // between the tray's places and keeps clear of the board above.
    auto* collider = o->AddComponent<BoxCollider2D>();
    const float side = kShapeFrame + 2 * kTrayFingerMargin / Block::kTrayScale;
    collider->size = {side, side};
    collider->sortingOrder = 5;
    auto* block = o->AddComponent<Block>();
    block->blockCellPrefap = [order](Engine& e, GameObject* parent) {
        GameObject* cell = e.CreateObject("Cell", parent);
        auto* bc = cell->AddComponent<BlockCell>();
        bc->cellRender = AddSprite(cell, "block_1", order, {kSquareSide, kSquareSide});
        GameObject* fruit = Child(cell, "fruit");
        bc->fruitRender = AddSprite(fruit, "", order + 1, {kFruitSide, kFruitSide});
        fruit->SetActive(false);
        return cell;
    };
    return block;
}

// Lists each sprite with its unscaled size in cells, the smallest and largest scale it is shown
// at, and what a level must contain to need it. A prefab whose size or growth changes needs its
// entry here kept in step.
std::vector<LaterPicture> MakeLaterPictures(Engine& engine, const BlockColorDefine& colors) {
    Sprites& s = engine.sprites();
    auto square = [](SpriteRef sprite, float side, float smallest, float largest,
                     LaterPicture::Need need = LaterPicture::kAnyLevel) {
        return LaterPicture{{sprite, {side, side}, smallest, largest}, need};
    };
    // A square shows from the last steps of its pop-in to the tray (the first steps are a few
    // pixels wide, cheap to make on the spot) up to its burst as its cell clears.
    const float squareSmallest = Block::kTrayScale / 4;
    // Scales are relative to the 0.96 square, but the burst starts from 0.94, so its growth is
    // converted: 0.94 / 0.96 is about 0.98 times the growth.
    const float squareLargest = kBurstSide * ClearEffect::kGrowth / kSquareSide;
    std::vector<LaterPicture> out;
    for (const BlockColorStruct& c : colors.listBlockColorStruct) {
        out.push_back(square(c.blockSprite, kSquareSide, squareSmallest, squareLargest));
        out.push_back(
            square(c.fruitSprite, kFruitSide, Block::kTrayScale, 1, LaterPicture::kFruit));
    }
    out.push_back(square(colors.sprBomb, kSquareSide, 1, squareLargest));
    // The top scale is a product because the sparkle grows inside a parent that grows as well.
    out.push_back(square(s.Get(kSparkleSprite), kSparkleSide, ClearEffect::kSparkleFrom,
                         ClearEffect::kSparkleTo * ClearEffect::kGrowth));
    // The flash's side of 1 is a literal both here and in MakeGridPrefab, so the two have to be
    // changed together.
    out.push_back(square(s.Get(kFlashSprite), 1, 1, PutDownFlash::kGrowth));
    out.push_back(square(s.Get(kExplosion.sprite), kExplosion.size, 1, kExplosion.growTo));
    out.push_back(square(s.Get(kArrowSprite), kArrowScale, 1, 1));
    // Twice as many words would not make it square: at 5 by 1 it bypasses the helper, and its need
    // is left at the default.
    out.push_back(LaterPicture{{s.Get(kSweepSprite), kSweepHalf, 1, 1}});
    out.push_back(square(s.Get(kCoinSprite), kCoinSide, 1, 1));
    out.push_back(square(colors.sprCellLose, 1, 1, 1));
    out.push_back(square(colors.sprGridDirt, 1, 1, 1, LaterPicture::kDirt));
    for (SpriteRef ice : {colors.sprIce1, colors.sprIce2, colors.sprIce3})
        out.push_back(square(ice, 1, 1, 1, LaterPicture::kIce));
    out.push_back(square(s.Get(kIceShards.sprite), kIceShards.size, 1, kIceShards.growTo,
                         LaterPicture::kIce));
    return out;
}

}  // namespace tf
