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

GameObject* Child(GameObject* parent, const std::string& name) {
    return parent->engine().CreateObject(name, parent);
}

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
        fx->render = AddSprite(o, "", kEffect, {0.94f, 0.94f});
        fx->sparkle = AddSprite(Child(o, "sparkle"), "sprClearFx", kEffect + 1, {1.4f, 1.4f});
        return o;
    };
}

Prefab FadingPrefab(std::string name, std::string sprite, float size, float life, float grow) {
    return [=](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject(name, parent);
        AddSprite(o, sprite, kEffect + 2, {size, size});
        auto* fade = o->AddComponent<FadeOut>();
        fade->lifetime = life;
        fade->growTo = grow;
        return o;
    };
}

Prefab LineSweepPrefab() {
    return [](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject("bombLineEffect", parent);
        auto* sweep = o->AddComponent<LineBombEffect>();
        sweep->line1 = Child(o, "line1");
        AddSprite(sweep->line1, "sprLineFx", kEffect + 3, {5, 1})->flipX = true;
        sweep->line1->transform().localPosition = {-2.5f, 0, 0};
        sweep->line2 = Child(o, "line2");
        AddSprite(sweep->line2, "sprLineFx", kEffect + 3, {5, 1});
        sweep->line2->transform().localPosition = {2.5f, 0, 0};
        return o;
    };
}

}  // namespace

void MakeColorTable(Engine& engine) {
    GameObject* o = engine.CreateObject("BlockColorDefine");
    auto* table = o->AddComponent<BlockColorDefine>();
    Sprites& s = engine.sprites();
    const bool symbols = BlockSymbols::On(engine.store());
    for (int c = 1; c <= 7; ++c)
        table->listBlockColorStruct.push_back(
            {c, s.Get(BlockSymbols::SpriteName(c, symbols)), s.Get("fruit_" + std::to_string(c))});
    table->sprCellLose = s.Get("sprCellLose");
    table->sprGrid1 = s.Get("sprGrid1");
    table->sprGrid2 = s.Get("sprGrid2");
    table->sprGrid = table->sprGrid1;
    table->sprGridBlank = s.Get("sprBlank");
    table->sprGridDirt = s.Get("sprDirt1");
    table->sprGridDirt2 = s.Get("sprDirt2");
    table->sprIce1 = s.Get("sprIce1");
    table->sprIce2 = s.Get("sprIce2");
    table->sprIce3 = s.Get("sprIce3");
    table->sprBomb = s.Get("sprBombSquare");
}

Prefab MakeGridPrefab() {
    return [](Engine& engine, GameObject* parent) {
        GameObject* cell = engine.CreateObject("Grid", parent);
        AddSprite(cell, "sprGrid1", kTile, {1, 1});
        cell->AddComponent<BoxCollider2D>();
        auto* grid = cell->AddComponent<Grid>();

        grid->subGrid = Child(cell, "subGrid");
        AddSprite(grid->subGrid, "", kBlock, {0.96f, 0.96f});
        grid->subGrid->SetActive(false);
        grid->ghostRim = Child(grid->subGrid, "ghostRim");
        AddSprite(grid->ghostRim, "block_outline", kGhostRim, {0.96f, 0.96f});
        grid->ghostRim->SetActive(false);

        GameObject* fruit = Child(cell, "fruit");
        grid->fruitRender = AddSprite(fruit, "", kFruit, {0.7f, 0.7f});
        fruit->SetActive(false);

        grid->hintGrid = Child(cell, "hint");
        AddSprite(grid->hintGrid, "block_hint", kHint, {1, 1});
        grid->hintGrid->SetActive(false);

        grid->putDownEffect = Child(cell, "putDownEffect");
        auto* flash = grid->putDownEffect->AddComponent<PutDownFlash>();
        flash->render = AddSprite(grid->putDownEffect, "block_ghost", kEffect, {1, 1});
        grid->putDownEffect->SetActive(false);

        grid->icePrefap = SpritePrefab("ice", "sprIce3", kIce, 1);
        grid->bombArrowPrefap = SpritePrefab("bombArrow", "sprArrow", kArrow, 0.9f);
        grid->clearEffectPrefap = ClearEffectPrefab();
        grid->bombEffectPrefap = FadingPrefab("bombEffect", "sprExplosion", 3.2f, 0.6f, 1.5f);
        grid->iceBreackEffectPrefap = FadingPrefab("iceBreak", "sprIceBreak", 1.4f, 0.5f, 1.4f);
        grid->bombLineEffectPrefap = LineSweepPrefab();
        return cell;
    };
}

Prefab MakeCoinPrefab() {
    return [](Engine& engine, GameObject* parent) {
        GameObject* o = engine.CreateObject("coin", parent);
        AddSprite(o, "sprCoin", kCoin, {0.6f, 0.6f});
        o->AddComponent<Coin>();
        return o;
    };
}

Block* MakeBlock(Engine& engine, const std::string& name, int order) {
    GameObject* o = engine.CreateObject(name);
    auto* collider = o->AddComponent<BoxCollider2D>();
    collider->size = {6, 6};  // generous, so a finger finds small shapes
    collider->sortingOrder = 5;
    auto* block = o->AddComponent<Block>();
    block->blockCellPrefap = [order](Engine& e, GameObject* parent) {
        GameObject* cell = e.CreateObject("Cell", parent);
        auto* bc = cell->AddComponent<BlockCell>();
        bc->cellRender = AddSprite(cell, "block_1", order, {0.96f, 0.96f});
        GameObject* fruit = Child(cell, "fruit");
        bc->fruitRender = AddSprite(fruit, "", order + 1, {0.7f, 0.7f});
        fruit->SetActive(false);
        return cell;
    };
    return block;
}

}  // namespace tf
