#include "platform/deferred_audio.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace tf {

// Shared with the hand-over, which may run on the worker while the frame asks for a sound.
struct DeferredAudioDevice::State {
    struct Clip {
        std::string name;
        PcmClip pcm;      // kept until the device has taken it
        ClipId real = 0;  // the device's own id for it
    };
    struct Music {
        ClipId clip = 0;
        bool loop = false;
        float volume = 1;
        bool playing = false;
    };

    mutable std::mutex mutex;
    std::unique_ptr<AudioDevice> device;
    std::vector<Clip> clips{Clip{}};  // ClipId 0 is no clip
    std::optional<float> effectsVolume, musicVolume;
    Music music;

    ClipId Real(ClipId clip) const {
        if (clip <= 0 || static_cast<size_t>(clip) >= clips.size()) return 0;
        return clips[clip].real;
    }

    // The clips go to the device unlocked, a batch at a time (the music alone is over a million
    // samples to convert), so a frame asking for a sound meanwhile never waits on them; clips
    // added during a batch go in the next. The device serves the game once all are in.
    void Arrive(std::unique_ptr<AudioDevice> opened) {
        if (!opened) {
            Log::Warning("No sound device (the sound module opened none); playing silently");
            return;
        }
        for (size_t next = 1;;) {
            std::vector<std::pair<size_t, Clip>> batch;
            {
                std::lock_guard lock(mutex);
                if (device) return;
                if (next >= clips.size()) {
                    if (effectsVolume) opened->SetEffectsVolume(*effectsVolume);
                    if (musicVolume) opened->SetMusicVolume(*musicVolume);
                    if (music.playing)
                        opened->PlayMusic(Real(music.clip), music.loop, music.volume);
                    device = std::move(opened);
                    return;
                }
                for (; next < clips.size(); ++next)
                    batch.emplace_back(next, Clip{clips[next].name, std::move(clips[next].pcm), 0});
            }
            for (auto& [at, clip] : batch) clip.real = opened->LoadClip(clip.name, clip.pcm);
            std::lock_guard lock(mutex);
            for (auto& [at, clip] : batch) clips[at].real = clip.real;
        }
    }
};

DeferredAudioDevice::DeferredAudioDevice() : state_(std::make_shared<State>()) {}

DeferredAudioDevice::~DeferredAudioDevice() = default;

DeferredAudioDevice::HandOver DeferredAudioDevice::handOver() const {
    return
        [state = state_](std::unique_ptr<AudioDevice> opened) { state->Arrive(std::move(opened)); };
}

ClipId DeferredAudioDevice::LoadClip(const std::string& name, const PcmClip& pcm) {
    std::lock_guard lock(state_->mutex);
    State::Clip clip{name, {}, 0};
    if (state_->device)
        clip.real = state_->device->LoadClip(name, pcm);
    else
        clip.pcm = pcm;
    state_->clips.push_back(std::move(clip));
    return static_cast<ClipId>(state_->clips.size() - 1);
}

std::string DeferredAudioDevice::ClipName(ClipId clip) const {
    std::lock_guard lock(state_->mutex);
    if (clip <= 0 || static_cast<size_t>(clip) >= state_->clips.size()) return {};
    return state_->clips[clip].name;
}

void DeferredAudioDevice::PlayEffect(ClipId clip, float volume) {
    std::lock_guard lock(state_->mutex);
    if (state_->device) state_->device->PlayEffect(state_->Real(clip), volume);
}

void DeferredAudioDevice::SetEffectsVolume(float volume) {
    std::lock_guard lock(state_->mutex);
    state_->effectsVolume = volume;
    if (state_->device) state_->device->SetEffectsVolume(volume);
}

void DeferredAudioDevice::PlayMusic(ClipId clip, bool loop, float volume) {
    std::lock_guard lock(state_->mutex);
    const bool known = clip > 0 && static_cast<size_t>(clip) < state_->clips.size();
    state_->music = {clip, loop, volume, known};
    if (state_->device) state_->device->PlayMusic(state_->Real(clip), loop, volume);
}

void DeferredAudioDevice::StopMusic() {
    std::lock_guard lock(state_->mutex);
    state_->music.playing = false;
    if (state_->device) state_->device->StopMusic();
}

void DeferredAudioDevice::SetMusicVolume(float volume) {
    std::lock_guard lock(state_->mutex);
    state_->musicVolume = volume;
    state_->music.volume = volume;
    if (state_->device) state_->device->SetMusicVolume(volume);
}

bool DeferredAudioDevice::IsMusicPlaying() const {
    std::lock_guard lock(state_->mutex);
    return state_->device ? state_->device->IsMusicPlaying() : state_->music.playing;
}

}  // namespace tf
