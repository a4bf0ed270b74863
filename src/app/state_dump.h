#pragma once
// The state dump of the automation driver: one JSON object with the scene, the clocks, the
// saved progress exactly as the game holds it, the sounds played since the last dump, the
// audio players, a section for the active scene, and in every scene the network, the shop, the
// notices on screen and the labels of each popup or panel shown.
#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace tf {

nlohmann::ordered_json MakeStateDump(Engine& engine);

}  // namespace tf
