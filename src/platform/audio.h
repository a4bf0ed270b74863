#pragma once
// The audio device: clips made from synthesised PCM, an effects channel group that plays
// several one-shots at once, and one music channel. Scene objects talk to it through
// AudioSource players (audio_source.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_synth.h"

namespace tf {

using ClipId = int;  // 0 is no clip

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Keeps the clip for the life of the device, in a copy of its own: the caller may free the
    // samples once this returns. The name is what logs and dumps show.
    virtual ClipId LoadClip(const std::string& name, const PcmClip& pcm) = 0;
    virtual std::string ClipName(ClipId clip) const = 0;
    virtual void PlayEffect(ClipId clip, float volume) = 0;
    virtual void SetEffectsVolume(float volume) = 0;
    virtual void PlayMusic(ClipId clip, bool loop, float volume) = 0;
    virtual void StopMusic() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual bool IsMusicPlaying() const = 0;
};

}  // namespace tf
