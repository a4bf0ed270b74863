#pragma once
// The SDL2_mixer audio device: every synthesised clip becomes a mixer chunk at start-up;
// effects play on any free channel of a pool, several at once, and music has a channel of
// its own. Only app/ and tests include this header; the game sees AudioDevice.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace tf {

class SdlAudioDevice : public AudioDevice {
  public:
    // Opens the sound device. Where there is none (a CI machine), logs a warning and returns a
    // LoggingAudioDevice instead, so the game runs the same, silently.
    static std::unique_ptr<AudioDevice> Create();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    ClipId LoadClip(const std::string& name, const PcmClip& pcm) override;
    std::string ClipName(ClipId clip) const override;
    void PlayEffect(ClipId clip, float volume) override;
    // Applies at once to every effect channel, the ones still sounding included.
    void SetEffectsVolume(float volume) override;
    void PlayMusic(ClipId clip, bool loop, float volume) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    bool IsMusicPlaying() const override;

    // Names of the effects played since the last call, in order (for a debug log).
    std::vector<std::string> TakePlayed();

  private:
    SdlAudioDevice() = default;
    Mix_Chunk* ChunkOf(ClipId clip) const;

    struct Clip {
        std::string name;
        Mix_Chunk* chunk = nullptr;   // null when the mixer could not take the samples
        std::vector<int16_t> frames;  // the samples in the device's own format, when it is ours
    };
    std::vector<Clip> clips_{Clip{}};  // ClipId 0 is no clip
    std::vector<std::string> played_;
};

}  // namespace tf
