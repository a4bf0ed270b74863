#pragma once
// The contents of the audio service's clip table: how each of the game's sounds is made. The
// sounds are rendered from these recipes at start-up.
#include <utility>
#include <vector>

#include "meta/audio_clip_type.h"
#include "platform/sound_synth.h"

namespace tf {

// The recipe of one clip; a recipe without notes (silence) for a value outside the enum.
SoundRecipe AudioRecipe(AudioClipType type);

// Every clip of the table, once each, in the enum's order.
std::vector<std::pair<AudioClipType, SoundRecipe>> AllAudioRecipes();

}  // namespace tf
