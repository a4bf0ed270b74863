#pragma once
// The clip table of the audio service: every recipe rendered once per process and handed to
// the audio device.
#include <vector>

#include "meta/audio_manager.h"
#include "platform/engine.h"

namespace tf {

// Starts rendering the clips in the background (once per process); the clip table waits for
// them only if they are not ready by then.
void PrepareAudioClips();
// Renders the clips (once per process) and loads them into this engine's audio device.
std::vector<AudioStruct> MakeClipTable(Engine& engine);

}  // namespace tf
