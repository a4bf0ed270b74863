#include "platform/sdl/sdl_audio.h"
#include "platform/headless/logging_audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace tf {
namespace {

// Channel 0 is the music's; the rest are a pool for effects, enough for a combo of pops,
// a coin burst and the interface clicks on top of each other.
constexpr int kMusicChannel = 0;
constexpr int kChannels = 24;
constexpr int kEffectsGroup = 1;
// The record of effects played is for a debug log; nobody reading it must not grow it forever.
constexpr size_t kPlayedKept = 256;

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<AudioDevice> SdlAudioDevice::Create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound device (") + SDL_GetError() + "); playing silently");
        return std::make_unique<LoggingAudioDevice>();
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("No sound device (") + Mix_GetError() + "); playing silently");
        // Stopping the audio subsystem here would wait a tenth of a second for SDL's device
        // search to end, on the way to the first frame; it ends with the process instead.
        return std::make_unique<LoggingAudioDevice>();
    }
    Mix_AllocateChannels(kChannels);
    // Effects asking for "any free channel" never take the music's.
    Mix_ReserveChannels(1);
    Mix_GroupChannels(kMusicChannel + 1, kChannels - 1, kEffectsGroup);
    return std::unique_ptr<AudioDevice>(new SdlAudioDevice());
}

SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    for (Clip& clip : clips_)
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ClipId SdlAudioDevice::LoadClip(const std::string& name, const PcmClip& pcm) {
    Clip clip{name, nullptr, {}};
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!pcm.samples.empty() && Mix_QuerySpec(&rate, &format, &channels) == 1 &&
        rate == pcm.sampleRate && format == AUDIO_S16SYS && (channels == 1 || channels == 2)) {
        // The device plays our rate and sample type: the samples go in as they are (made
        // stereo), with no conversion on the way to the first frame.
        // Sized once and written in place: the music alone is over a million frames, made
        // while the loading scene is built.
        const size_t count = pcm.samples.size(), width = static_cast<size_t>(channels);
        clip.frames.resize(count * width);
        int16_t* out = clip.frames.data();
        if (width == 1)
            std::copy(pcm.samples.begin(), pcm.samples.end(), out);
        else
            for (size_t i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = pcm.samples[i];
        clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.frames.data()),
                                       static_cast<Uint32>(clip.frames.size() * sizeof(int16_t)));
        if (!clip.chunk) Log::Warning("Sound " + name + " cannot be loaded: " + Mix_GetError());
    } else if (!pcm.samples.empty()) {
        const std::vector<uint8_t> wav = EncodeWav(pcm);
        // The mixer copies and converts the samples to the device's format.
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        clip.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!clip.chunk) Log::Warning("Sound " + name + " cannot be loaded: " + Mix_GetError());
    }
    clips_.push_back(std::move(clip));
    return static_cast<ClipId>(clips_.size() - 1);
}

std::string SdlAudioDevice::ClipName(ClipId clip) const {
    if (clip <= 0 || static_cast<size_t>(clip) >= clips_.size()) return {};
    return clips_[clip].name;
}

Mix_Chunk* SdlAudioDevice::ChunkOf(ClipId clip) const {
    if (clip <= 0 || static_cast<size_t>(clip) >= clips_.size()) return nullptr;
    return clips_[clip].chunk;
}

void SdlAudioDevice::PlayEffect(ClipId clip, float volume) {
    if (clip <= 0 || static_cast<size_t>(clip) >= clips_.size()) return;
    if (played_.size() >= kPlayedKept) played_.erase(played_.begin());
    played_.push_back(clips_[clip].name);
    Mix_Chunk* chunk = clips_[clip].chunk;
    if (!chunk) return;
    // The volume is set before the sound starts, so its first samples are not too loud.
    int channel = Mix_GroupAvailable(kEffectsGroup);
    if (channel < 0) {
        // Every effect channel is busy: the oldest sound gives way to the new one.
        channel = Mix_GroupOldest(kEffectsGroup);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
    }
    Mix_Volume(channel, MixerVolume(volume));
    Mix_PlayChannel(channel, chunk, 0);
}

void SdlAudioDevice::SetEffectsVolume(float volume) {
    for (int channel = kMusicChannel + 1; channel < kChannels; ++channel)
        Mix_Volume(channel, MixerVolume(volume));
}

void SdlAudioDevice::PlayMusic(ClipId clip, bool loop, float volume) {
    Mix_HaltChannel(kMusicChannel);
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return;
    Mix_Volume(kMusicChannel, MixerVolume(volume));
    Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0);
}

void SdlAudioDevice::StopMusic() {
    Mix_HaltChannel(kMusicChannel);
}

void SdlAudioDevice::SetMusicVolume(float volume) {
    Mix_Volume(kMusicChannel, MixerVolume(volume));
}

bool SdlAudioDevice::IsMusicPlaying() const {
    return Mix_Playing(kMusicChannel) != 0;
}

std::vector<std::string> SdlAudioDevice::TakePlayed() {
    std::vector<std::string> out;
    out.swap(played_);
    return out;
}

}  // namespace tf
