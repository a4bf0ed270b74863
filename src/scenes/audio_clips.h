#pragma once
// The clip table of the audio service: every recipe rendered and handed to the audio device,
// which keeps its own copy; the rendered samples are freed once it has them.
#include <vector>

#include "meta/audio_manager.h"
#include "platform/engine.h"

namespace tf {

// Starts rendering the clips in the background (unless already under way); the clip table
// waits for them only if they are not ready by then.
void PrepareAudioClips();
// Whether the clip table can be made without waiting: the clips rendered ahead are done, or
// none are being rendered.
bool AudioClipsReady();
// Loads the clips rendered ahead (or renders them now) into this engine's audio device and
// frees the rendered samples: a later engine in the same process renders them again.
std::vector<AudioStruct> MakeClipTable(Engine& engine);

}  // namespace tf
