#include "meta/audio_manager.h"

#include <utility>

#include "data/game_manager.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tf {

void AudioManager::Awake() {
    instance = this;
    FillDictionary();
    if (makeClipTable) StartCoroutine(MakeClipTableAfterTheFirstFrame());
    tapToken_ = engine().buttonClicked.Subscribe([this] { AnswerTap(); });
}

void AudioManager::OnDestroy() {
    engine().buttonClicked.Unsubscribe(tapToken_);
}

void AudioManager::AnswerTap() {
    StartCoroutine(TapUnlessAnswered(soundsAsked_));
}

Routine AudioManager::TapUnlessAnswered(uint64_t asked) {
    // The button's own handlers run after the tap is told, and a popup it opens may sound as it
    // appears (the lose popup): a frame later it is known whether the press was answered.
    co_await NextFrame();
    if (soundsAsked_ == asked) Play(AC_TAP);  // not counted: a tap is no button's own sound
}

void AudioManager::FillDictionary() {
    // emplace keeps an existing entry, so without this the second fill would leave old clips in
    // place.
    audioDic.clear();
    for (const AudioStruct& entry : listAudioStruct)
        audioDic.emplace(entry.type, entry.clip);  // first wins
}

Routine AudioManager::MakeClipTableAfterTheFirstFrame() {
    // Started as the scene is built, so the first wait ends within the scene's first frame,
    // before it is drawn; the second ends in the frame after it is on screen.
    co_await NextFrame();
    co_await NextFrame();
    if (clipTableReady) co_await WaitUntil([this] { return !clipTableReady || clipTableReady(); });
    listAudioStruct = makeClipTable();
    makeClipTable = nullptr;
    FillDictionary();
    if (const std::optional<AudioClipType> music = std::exchange(musicAsked_, std::nullopt))
        PlayMusic(*music);
}

SpriteRef AudioManager::GetSoundStatus() const {
    return GameManager::dataSave.isSoundOn ? sprSoundOn : sprSoundOff;
}

SpriteRef AudioManager::GetMusicStatus() const {
    return GameManager::dataSave.isMusicOn ? sprMusicOn : sprMusicOff;
}

void AudioManager::FlipSound() {
    auto& save = GameManager::dataSave;
    save.isSoundOn = !save.isSoundOn;
    // Volume 0 mutes without stopping the player, and the flag flips even when there is no player.
    if (AS_SOUND) AS_SOUND->setVolume(save.isSoundOn ? 1 : 0);
}

void AudioManager::FlipMusic() {
    auto& save = GameManager::dataSave;
    save.isMusicOn = !save.isMusicOn;
    if (AS_MUSIC) AS_MUSIC->setVolume(save.isMusicOn ? 1 : 0);
}

SpriteRef AudioManager::ChangeSoundStatus() {
    FlipSound();
    FlipMusic();
    GameManager::SaveData();
    return GetSoundStatus();
}

SpriteRef AudioManager::ChangeMusicStatus() {
    FlipMusic();
    FlipSound();
    GameManager::SaveData();
    return GetSoundStatus();
}

void AudioManager::PlaySound(AudioClipType type) {
    ++soundsAsked_;
    Play(type);
}

void AudioManager::Play(AudioClipType type) {
    // An effect of a moment before the clips are there (the page's sound thread still
    // starting) is not played late: it would no longer belong to what the player sees.
    if (makeClipTable) return;
    auto it = audioDic.find(type);
    if (it == audioDic.end()) {
        Log::Error(std::string("<color=red>No clip for ") + AudioClipTypeName(type) + "</color>");
        return;
    }
    if (AS_SOUND) AS_SOUND->PlayOneShot(it->second);
}

void AudioManager::PlaySoundTime(AudioClipType type, float time) {
    ++soundsAsked_;
    StartCoroutine(PlayLater(type, time));
}

Routine AudioManager::PlayLater(AudioClipType type, float time) {
    co_await WaitSeconds(time);
    Play(type);  // counted when it was asked for
}

void AudioManager::PlayMusic(AudioClipType type) {
    if (makeClipTable) {
        musicAsked_ = type;
        return;
    }
    auto it = audioDic.find(type);
    if (it == audioDic.end()) {
        Log::Error(std::string("<color=red>No clip for ") + AudioClipTypeName(type) + "</color>");
        return;
    }
    if (!AS_MUSIC) return;
    AS_MUSIC->Stop();
    AS_MUSIC->clip = it->second;
    AS_MUSIC->Play();
}

}  // namespace tf
