#pragma once
// The colour and picture table of the board: a square and a fruit picture per block colour,
// and the pictures of cells, dirt, ice, bombs and the lost game.
#include <vector>

#include "data/level_records.h"
#include "platform/draw.h"
#include "platform/game_object.h"

namespace tf {

struct BlockColorStruct {
    int col = 0;  // BlockColor
    SpriteRef blockSprite = nullptr;
    SpriteRef fruitSprite = nullptr;
};

class BlockColorDefine : public Behaviour {
  public:
    static inline Ref<BlockColorDefine> instance;

    std::vector<BlockColorStruct> listBlockColorStruct;
    SpriteRef sprCellLose = nullptr;
    SpriteRef sprGrid = nullptr, sprGrid1 = nullptr, sprGrid2 = nullptr;
    SpriteRef sprGridBlank = nullptr;
    SpriteRef sprGridDirt = nullptr, sprGridDirt2 = nullptr;
    SpriteRef sprIce1 = nullptr, sprIce2 = nullptr, sprIce3 = nullptr;
    SpriteRef sprBomb = nullptr;

    void Awake() override { instance = this; }
    // The square picture of a colour; none (and a log line) when the table lacks it.
    SpriteRef GetBlockSpriteByColor(int col) const;
    SpriteRef GetFruitSpriteByColor(int col) const;
    // The number of colours in play.
    int ColorCount() const { return static_cast<int>(listBlockColorStruct.size()); }
};

}  // namespace tf
