/*
 * Hands the engine a name and a builder function for each of the four scenes.
 */
#include "scenes/game_scenes.h"

namespace tf {

void RegisterGameScenes(Engine& engine) {
    engine.RegisterScene(kLoadingScene, BuildLoadingScene);
    engine.RegisterScene("scn_home", BuildHomeScene);
    engine.RegisterScene("scn_selectLevel", BuildMapScene);
    engine.RegisterScene("scn_play", BuildPlayScene);
}

}  // namespace tf
