#pragma once
// An audio player on a scene object: the effects player plays one-shots on top of each other,
// the music player one clip (looping if set). Muting is by volume; a muted player still plays.
#include "platform/audio.h"
#include "platform/game_object.h"

namespace tf {

class AudioSource : public Behaviour {
  public:
    enum class Channel { Effects, Music };
    Channel channel = Channel::Effects;
    ClipId clip = 0;
    bool loop = false;

    float volume() const { return volume_; }
    void setVolume(float v);
    bool isPlaying() const;
    void PlayOneShot(ClipId oneShot);
    void Play();
    void Stop();

  private:
    float volume_ = 1;
};

}  // namespace tf
