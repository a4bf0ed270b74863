#pragma once
// The sound device the window starts with while the real one is opened on a worker (its mixer
// is a module of its own, loaded after the first frame). The clips, the volumes and the music
// asked for meanwhile are kept and handed to the real device as it arrives, on the worker, so no
// frame waits for the device or for the clips' conversion. An effect asked for before that is
// not played late: a pop or a click belongs to its moment.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace tf {

class DeferredAudioDevice final : public AudioDevice {
  public:
    DeferredAudioDevice();
    ~DeferredAudioDevice() override;
    DeferredAudioDevice(const DeferredAudioDevice&) = delete;
    DeferredAudioDevice& operator=(const DeferredAudioDevice&) = delete;

    // Hands the opened device over, once, from any thread; it may outlive this device (the
    // worker still loading when the game ends), and then only closes what it is given.
    using HandOver = std::function<void(std::unique_ptr<AudioDevice>)>;
    HandOver handOver() const;

    ClipId LoadClip(const std::string& name, const PcmClip& pcm) override;
    std::string ClipName(ClipId clip) const override;
    void PlayEffect(ClipId clip, float volume) override;
    void SetEffectsVolume(float volume) override;
    void PlayMusic(ClipId clip, bool loop, float volume) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    bool IsMusicPlaying() const override;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tf
