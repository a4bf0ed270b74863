#pragma once
// The game's one audio service: an effects player, a music player, the clip table and the
// one switch for all audio (stored as isSoundOn and isMusicOn, which change together).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
    // Where the table comes from when it is made after the first frame: handing the clips to
    // the mixer (the music is over a million samples) is no work for the frame the player
    // waits for, and nothing sounds before the home scene.
    std::function<std::vector<AudioStruct>()> makeClipTable;
    // Where set, the table waits for this to hold, frame after frame, instead of holding a
    // frame until the clips are made: in the browser the thread that makes them may not have
    // started yet, and it starts only between frames.
    std::function<bool()> clipTableReady;
    std::map<AudioClipType, ClipId> audioDic;
    AudioSource* AS_SOUND = nullptr;
    AudioSource* AS_MUSIC = nullptr;

    void Awake() override;
    void OnDestroy() override;

    SpriteRef GetSoundStatus() const;
    SpriteRef GetMusicStatus() const;
    SpriteRef ChangeSoundStatus();
    SpriteRef ChangeMusicStatus();
    void PlaySound(AudioClipType type);
    // Plays after this many seconds of game time; several may wait at once.
    void PlaySoundTime(AudioClipType type, float time);
    void PlayMusic(AudioClipType type);
    // A button was tapped: it answers with the soft tap, unless its press already sounds.
    void AnswerTap();

  private:
    void FlipSound();
    void FlipMusic();
    void FillDictionary();
    Routine MakeClipTableAfterTheFirstFrame();
    Routine PlayLater(AudioClipType type, float time);
    Routine TapUnlessAnswered(uint64_t asked);
    void Play(AudioClipType type);
    // Effects asked for so far (played or scheduled), so a tap can tell whether its button
    // already made a sound of its own.
    uint64_t soundsAsked_ = 0;
    uint64_t tapToken_ = 0;
    // The music asked for while the clip table was still to be made: it starts with the table.
    std::optional<AudioClipType> musicAsked_;
};

}  // namespace tf
