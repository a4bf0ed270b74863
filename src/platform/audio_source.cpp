/*
 * Sends a scene object's playback to the engine's audio device according to its channel. The
 * volume is kept here and also set on the device, where it applies to the whole channel and not
 * just to this player.
 */
#include "platform/audio_source.h"

#include <algorithm>

#include "platform/engine.h"

namespace tf {

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (channel == Channel::Music)
        engine().audio().SetMusicVolume(volume_);
    else
        engine().audio().SetEffectsVolume(volume_);
}

bool AudioSource::isPlaying() const {
    // Effects are not tracked once started, so an effects player answers false even while its
    // sound is heard.
    return channel == Channel::Music && engine().audio().IsMusicPlaying();
}

void AudioSource::PlayOneShot(ClipId oneShot) {
    if (oneShot) engine().audio().PlayEffect(oneShot, volume_);
}

void AudioSource::Play() {
    if (channel == Channel::Music)
        engine().audio().PlayMusic(clip, loop, volume_);
    else
        PlayOneShot(clip);
}

void AudioSource::Stop() {
    if (channel == Channel::Music) engine().audio().StopMusic();
}

}  // namespace tf
