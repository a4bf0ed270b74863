#pragma once
// Prefabs of the play scene: the colour table, the board cell, the tray shape, the coin and
// the clearing effects.
#include <string>

#include <vector>

#include "board/block.h"
#include "board/block_color_define.h"
#include "board/gameplay_control.h"
#include "board/grid.h"
#include "platform/engine.h"

namespace tf {

// Drawing orders of the board's layers, back to front.
namespace play_layers {
constexpr int kTile = 1;
constexpr int kBlock = 3;
constexpr int kGhostRim = 5;
constexpr int kFruit = 6;
constexpr int kHint = 7;
constexpr int kIce = 8;
constexpr int kArrow = 9;
constexpr int kEffect = 12;
constexpr int kCoin = 30;
}  // namespace play_layers

// The one BlockColorDefine of the scene, with the seven block colours.
BlockColorDefine* MakeColorTable(Engine& engine);
Prefab MakeGridPrefab();
Prefab MakeCoinPrefab();
// A shape of 25 squares drawn at `order`; tray places and the dragged copy.
Block* MakeBlock(Engine& engine, const std::string& name, int order);
// The pictures the board shows only after its first frame: the effects its cells make and the
// sprites its cells and shapes change to, each at the sizes it is seen at.
std::vector<LaterPicture> MakeLaterPictures(Engine& engine, const BlockColorDefine& colors);

}  // namespace tf
