#pragma once
// The game's scenes: the loading scene (which also makes every persistent object) and the
// scenes the player moves between.
#include "platform/engine.h"

namespace tf {

inline constexpr const char* kLoadingScene = "scn_loading";

// Registers every scene of the game with the engine.
void RegisterGameScenes(Engine& engine);

void BuildLoadingScene(Engine& engine);
void BuildHomeScene(Engine& engine);
void BuildPlayScene(Engine& engine);
void BuildMapScene(Engine& engine);

}  // namespace tf
