/*
 * Runs the home screen's buttons, while the settings behind them live elsewhere: audio and
 * language in the saved game data, the symbol switch in the engine's store. Start draws the icons
 * from those stored values, and a click changes the value first and then redraws its icon. Leaving
 * for the map goes through LoadSceneFading, which takes one scene change at a time.
 */
#include "meta/home_control.h"

#include "ads/admob.h"
#include "data/block_symbols.h"
#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "meta/load_scene_fading.h"
#include "meta/shop_requests.h"
#include "platform/engine.h"
#include "platform/key_value_store.h"
#include "platform/sprites.h"

namespace tf {

void HomeControl::Start() {
    if (Admob* ads = Admob::instance.get()) ads->ShowBanner();
    // The rating popup asks once a run, once the player has come some way.
    const auto& save = GameManager::dataSave;
    // The flag is static, so it outlasts this object and a return to the home scene does not ask
    // again.
    if (ratePopup && !rateAskedThisRun && save.levelMax >= 6 && !save.isRate) {
        rateAskedThisRun = true;
        ratePopup->SetActive(true);
    }
    if (bSymbols)
        bSymbols->SetIcon(BlockSymbols::On(engine().store()) ? sprSymbolsOn : sprSymbolsOff);
    AudioManager* audio = AudioManager::instance.get();
    // Setup that must happen without an audio manager belongs above this return.
    if (!audio) return;
    if (bSound) bSound->SetIcon(audio->GetSoundStatus());
    // Coming back from the map, the theme plays on without a restart.
    if (audio->AS_MUSIC && !audio->AS_MUSIC->isPlaying()) audio->PlayMusic(AC_MAIN_MUSIC);
}

void HomeControl::Play() {
    // LoadScene would ignore a second request by itself; returning here also skips hiding the
    // banner again.
    if (LoadSceneFading::Busy()) return;
    LoadSceneFading::LoadScene("scn_selectLevel");
    if (Admob* ads = Admob::instance.get()) ads->HideBanner();
}

void HomeControl::bSoundClick() {
    AudioManager* audio = AudioManager::instance.get();
    if (!audio) return;
    // This flips sound and music together, so the one icon stands for both.
    SpriteRef face = audio->ChangeSoundStatus();
    if (bSound) bSound->SetIcon(face);
}

void HomeControl::bLanguageClick() {
    if (!languagePopup) return;
    // The language in use wears a tick.
    for (const LanguageName& l : kLanguageNames)
        if (GameObject* tick =
                languagePopup->Find(std::string("panel/Lang_") + l.code + "/current"))
            tick->SetActive(GameManager::dataSave.language == l.code);
    // Opened after the loop, so the ticks already match the saved language.
    languagePopup->SetActive(true);
}

void HomeControl::ChooseLanguage(const std::string& code) {
    GameManager::SetLanguage(code);
    CloseLanguages();
}

void HomeControl::CloseLanguages() {
    if (languagePopup) languagePopup->SetActive(false);
}

void HomeControl::bSymbolsClick() {
    const bool on = !BlockSymbols::On(engine().store());
    BlockSymbols::SetOn(engine().store(), on);
    if (bSymbols) bSymbols->SetIcon(on ? sprSymbolsOn : sprSymbolsOff);
    for (const SymbolBlock& block : symbolBlocks)
        if (block.image)
            block.image->sprite =
                engine().sprites().Get(BlockSymbols::SpriteName(block.colour, on));
}

void HomeControl::SendEMail() {
    ShopRequests::SendServiceEmail();
}

}  // namespace tf
