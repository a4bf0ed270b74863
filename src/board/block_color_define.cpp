/*
 * Finds the square and fruit pictures of a colour by scanning the table in order, so the first
 * entry with that colour wins and an unknown colour gives null.
 */
#include "board/block_color_define.h"

#include "platform/log.h"

namespace tf {

SpriteRef BlockColorDefine::GetBlockSpriteByColor(int col) const {
    for (const auto& entry : listBlockColorStruct)
        if (entry.col == col) return entry.blockSprite;
    const std::string name =
        col >= BC_0 && col <= BC_6 ? "BC_" + std::to_string(col - BC_0) : std::to_string(col);
    Log::Info("khong tim thay color " + name);
    return nullptr;
}

SpriteRef BlockColorDefine::GetFruitSpriteByColor(int col) const {
    for (const auto& entry : listBlockColorStruct)
        if (entry.col == col) return entry.fruitSprite;
    return nullptr;
}

}  // namespace tf
