#pragma once
// The game's one audio service: an effects player, a music player, the clip table and the
// one switch for all audio (stored as isSoundOn and isMusicOn, which change together).
#include <map>
#include <vector>

#include "meta/audio_clip_type.h"
#include "platform/audio_source.h"
#include "platform/draw.h"
#include "platform/game_object.h"

namespace tf {

struct AudioStruct {
    AudioClipType type;
    ClipId clip;
};

class AudioManager : public Behaviour {
  public:
    static inline Ref<AudioManager> instance;

    SpriteRef sprSoundOn = nullptr, sprSoundOff = nullptr;
    SpriteRef sprMusicOn = nullptr, sprMusicOff = nullptr;
    std::vector<AudioStruct> listAudioStruct;
    std::map<AudioClipType, ClipId> audioDic;
    AudioSource* AS_SOUND = nullptr;
    AudioSource* AS_MUSIC = nullptr;

    void Awake() override;

    SpriteRef GetSoundStatus() const;
    SpriteRef GetMusicStatus() const;
    SpriteRef ChangeSoundStatus();
    SpriteRef ChangeMusicStatus();
    void PlaySound(AudioClipType type);
    // Plays after this many seconds of game time; several may wait at once.
    void PlaySoundTime(AudioClipType type, float time);
    void PlayMusic(AudioClipType type);

  private:
    void FlipSound();
    void FlipMusic();
    Routine PlayLater(AudioClipType type, float time);
};

}  // namespace tf
