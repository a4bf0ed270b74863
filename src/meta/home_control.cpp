#include "meta/home_control.h"

#include "meta/audio_manager.h"
#include "meta/load_scene_fading.h"

namespace tf {

void HomeControl::Start() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) return;
    if (bSound) bSound->SetIcon(audio->GetSoundStatus());
    // Coming back from the map, the theme plays on without a restart.
    if (audio->AS_MUSIC && !audio->AS_MUSIC->isPlaying()) audio->PlayMusic(AC_MAIN_MUSIC);
}

void HomeControl::Play() { LoadSceneFading::LoadScene("scn_selectLevel"); }

void HomeControl::bSoundClick() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) return;
    SpriteRef face = audio->ChangeSoundStatus();
    if (bSound) bSound->SetIcon(face);
}

}  // namespace tf
