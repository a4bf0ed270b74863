#pragma once
// The game's scenes: the loading scene (which also makes every persistent object) and the
// scenes the player moves between.
#include "platform/engine.h"

namespace tf {

inline constexpr const char* kLoadingScene = "scn_loading";
// The home scene's backdrop, which the loading screen has made before it opens the scene.
inline constexpr const char* kHomeBackdrop = "bg_home";

// Registers every scene of the game with the engine.
void RegisterGameScenes(Engine& engine);

// The loading scene: its screen, then the run's objects behind it.
void BuildLoadingScene(Engine& engine);

// The soft full-screen pictures (backdrops, the map's lands) are rasterised at half the drawn
// resolution: they look the same and cost a quarter to make.
void SetSoftPictureDetail(Sprites& sprites, const TextResources& resources);
// What the window's first frame shows of the loading screen on a screen of this size, the
// backdrop first, as the scene draws it: a window may have it rasterised while it opens.
DrawList OpeningPictures(Sprites& sprites, const TextResources& resources, Vec2 screen);
// The loading screen alone, what the player sees first: the camera, the opening curtain, the
// backdrop, the logo and the empty bar. Nothing of it reads the store.
void BuildLoadingScreen(Engine& engine);
// The run's objects behind the loading screen, in a build after BuildLoadingScreen: the
// persistent objects (which read and write the store) and the loader that fills the bar.
void BuildLoadingRun(Engine& engine);
void BuildHomeScene(Engine& engine);
void BuildPlayScene(Engine& engine);
void BuildMapScene(Engine& engine);

}  // namespace tf
