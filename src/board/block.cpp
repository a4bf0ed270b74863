/*
 * Shows one shape as a 5×5 frame of child squares and keeps their look up to date. Awake makes the
 * squares once and stores them in listBlockCell; InitBlock then switches on those the shape uses
 * and picks a colour, and the other methods walk the same array to recolour, dim or list them.
 * Awake has to run before InitBlock, because squares missing from the array are skipped silently.
 * A press is handed on to GameplayControl.
 */
#include "board/block.h"

#include "board/block_color_define.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "platform/engine.h"

namespace tf {

void BlockCell::setHaveFruit(bool value) {
    _isFruit = value;
    // The flag is stored even without a renderer, so haveFruit() stays right for a square that has
    // no fruit picture.
    if (!fruitRender) return;
    if (!value) {
        fruitRender->gameObject()->SetActive(false);
        return;
    }
    // A tray fruit is always of the goal's colour.
    GameplayControl* game = GameplayControl::instance.get();
    fruitColor = game ? game->target().color : 0;
    BlockColorDefine* colors = BlockColorDefine::instance.get();
    fruitRender->sprite = colors ? colors->GetFruitSpriteByColor(fruitColor) : nullptr;
    fruitRender->gameObject()->SetActive(true);
}

void Block::Awake() {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            GameObject* cell = blockCellPrefap ? blockCellPrefap(engine(), gameObject()) : nullptr;
            if (!cell) continue;
            cell->setName("Cell_" + std::to_string(i) + "_" + std::to_string(j));
            // Centres the frame on the parent and turns j downwards: square (0, 0) sits at (-2, 2)
            // and square (4, 4) at (2, -2).
            cell->transform().localPosition = {static_cast<float>(i - 2), static_cast<float>(2 - j),
                                               0};
            listBlockCell[i][j] = cell->GetComponent<BlockCell>();
        }
    listGridsCanMatch.clear();
    transform().localScale = {restScale, restScale, restScale};
}

void Block::OnEnable() {
    // Hiding a shape ends its pop-in wherever it was; shown again it is at full size.
    transform().localScale = {restScale, restScale, restScale};
}

BlockCell* Block::CellAt(int i, int j) const {
    if (i < 0 || i > 4 || j < 0 || j > 4) return nullptr;
    return listBlockCell[i][j];
}

void Block::InitBlock(int _id) {
    id = _id;
    const auto& pool = GameManager::listBlockData;
    const BlockModule* shape =
        _id >= 0 && static_cast<size_t>(_id) < pool.size() ? &pool[_id] : nullptr;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            BlockCell* cell = listBlockCell[i][j];
            if (!cell) continue;
            cell->gameObject()->SetActive(shape && shape->IsSquare(i, j));
            cell->setHaveFruit(false);
        }
    BlockColorDefine* colors = BlockColorDefine::instance.get();
    const int n = colors ? colors->ColorCount() : 0;
    // Colours are numbered from 1; 0 is used when there is no colour table or it is empty.
    setBlockColor(n > 0 ? engine().random().Range(1, n + 1) : 0);
}

void Block::setBlockColor(int c) {
    _blockColor = c;
    BlockColorDefine* colors = BlockColorDefine::instance.get();
    SpriteRef sprite = colors ? colors->GetBlockSpriteByColor(c) : nullptr;
    for (auto& column : listBlockCell)
        for (BlockCell* cell : column)
            if (cell && cell->cellRender) cell->cellRender->sprite = sprite;
}

void Block::setHaveMatchPos(bool v) {
    _haveMatchPos = v;
    for (auto& column : listBlockCell)
        for (BlockCell* cell : column) {
            if (!cell) continue;
            if (cell->cellRender) cell->cellRender->color = v ? col1 : col2;
            if (cell->fruitRender) cell->fruitRender->color = v ? col1 : col2;
        }
}

std::vector<BlockCell*> Block::ShownCells() const {
    std::vector<BlockCell*> out;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (BlockCell* cell = listBlockCell[i][j]; cell && cell->gameObject()->activeSelf())
                out.push_back(cell);
    return out;
}

void Block::NewBlockEffect() {
    StartCoroutine(PopIn());
}

Routine Block::PopIn() {
    float t = 0;
    while (true) {
        // Tested before t grows, so the frame that reaches full size is still shown before the
        // routine ends. At 5 per second the growth takes about 0.2 s: with t = 0.5 and restScale
        // 0.5 the scale is 0.25.
        if (t >= 1) {
            transform().localScale = {restScale, restScale, restScale};
            co_return;
        }
        t += 5 * engine().time().deltaTime;
        const float s = restScale * Clamp01(t);
        transform().localScale = {s, s, s};
        co_await NextFrame();
    }
}

void Block::OnPointerDown() {
    if (GameplayControl* game = GameplayControl::instance.get()) game->OnTrayBlockPressed(this);
}

}  // namespace tf
