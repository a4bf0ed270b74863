#include "board/block_color_define.h"

#include "platform/log.h"

namespace tf {

SpriteRef BlockColorDefine::GetBlockSpriteByColor(int col) const {
    for (const auto& entry : listBlockColorStruct)
        if (entry.col == col) return entry.blockSprite;
    Log::Info("khong tim thay color " + std::to_string(col));
    return nullptr;
}

SpriteRef BlockColorDefine::GetFruitSpriteByColor(int col) const {
    for (const auto& entry : listBlockColorStruct)
        if (entry.col == col) return entry.fruitSprite;
    return nullptr;
}

}  // namespace tf
