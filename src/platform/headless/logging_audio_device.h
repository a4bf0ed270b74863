#pragma once
// The headless audio backend.
#include <string>
#include <vector>

#include "platform/audio.h"

namespace tf {

// Plays nothing, remembers everything: the headless backend, and the fallback when the
// machine has no sound device. What it played is read by tests and the state dump.
class LoggingAudioDevice : public AudioDevice {
  public:
    ClipId LoadClip(const std::string& name, const PcmClip& pcm) override;
    std::string ClipName(ClipId clip) const override;
    void PlayEffect(ClipId clip, float volume) override;
    void SetEffectsVolume(float volume) override { effectsVolume_ = volume; }
    void PlayMusic(ClipId clip, bool loop, float volume) override;
    void StopMusic() override { musicPlaying_ = false; }
    void SetMusicVolume(float volume) override { musicVolume_ = volume; }
    bool IsMusicPlaying() const override { return musicPlaying_; }

    // Names of the effects played since the last call, in order (the latest 1,024).
    std::vector<std::string> TakePlayed();
    const std::vector<std::string>& played() const { return played_; }
    ClipId musicClip() const { return musicClip_; }
    int musicStarts() const { return musicStarts_; }

  private:
    std::vector<std::string> names_{""};
    std::vector<std::string> played_;
    float effectsVolume_ = 1, musicVolume_ = 1;
    bool musicPlaying_ = false;
    ClipId musicClip_ = 0;
    int musicStarts_ = 0;
};

}  // namespace tf
