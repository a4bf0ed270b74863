#pragma once
// The home scene: play, the audio switch, the support mail and the title.
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

class HomeControl : public Behaviour {
  public:
    static inline Ref<HomeControl> instance;
    Button* bPlay = nullptr;
    Button* bSound = nullptr;
    Button* bMoreGame = nullptr;
    Button* bLanguage = nullptr;
    Button* bSymbols = nullptr;
    // The language chooser, one button per shipped language named "Lang_" + its code.
    GameObject* languagePopup = nullptr;
    // The symbol switch's faces: blocks with their colour's symbol, plain colour.
    SpriteRef sprSymbolsOn = nullptr, sprSymbolsOff = nullptr;
    // The coloured squares on this screen, redrawn at once when the switch flips.
    struct SymbolBlock {
        Image* image;
        int colour;
    };
    std::vector<SymbolBlock> symbolBlocks;
    // The rating popup of this scene; shown at most once per run.
    GameObject* ratePopup = nullptr;
    static inline bool rateAskedThisRun = false;

    void Awake() override { instance = this; }
    void Start() override;
    void Play();
    void bSoundClick();
    void bLanguageClick();
    // Saves CODE as the language (the open labels follow at once) and closes the chooser.
    void ChooseLanguage(const std::string& code);
    void CloseLanguages();
    // Flips whether blocks carry their colour's symbol: the switch and the squares on screen
    // show it at once, and every board after it.
    void bSymbolsClick();
    // The support mail, as the deposit panel's contact link writes it.
    void SendEMail();
};

}  // namespace tf
