// The home scene: the title, the big play button, the audio switch, the language chooser and the
// block symbol switch.
#include "data/block_symbols.h"
#include "data/game_manager.h"
#include "meta/audio_manager.h"
#include "meta/coin_counter.h"
#include "meta/home_control.h"
#include "meta/rate_control.h"
#include "platform/animator.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "platform/sprites.h"
#include "scenes/back_key.h"
#include "scenes/game_scenes.h"
#include "scenes/ui_kit.h"

namespace tf {
namespace {

using namespace ui_kit;

// Offsets from the canvas centre grow upwards: the logo sits 430 above it and the play button 420
// below.
constexpr Vec2 kPlaySize{560, 200};
constexpr float kPlayY = -420;
constexpr float kLogoY = 430;
constexpr Vec2 kRoundButton{150, 150};

// Squares drifting gently behind the title, in the block colours, wearing their marks as the
// player's choice says; their pictures go to the symbol switch, which redraws them.
std::vector<HomeControl::SymbolBlock> MakeDecoration(GameObject* parent) {
    std::vector<HomeControl::SymbolBlock> blocks;
    // The choice is read once, at build time. A later change reaches these squares only through
    // the returned list, which is handed to HomeControl.
    const bool symbols = BlockSymbols::On(parent->engine().store());
    struct Piece {
        Vec2 at;
        float size;
        int colour;
        float period;
    };
    // Each piece has its own period, from 3.1 to 4.7 seconds, so the squares don't swell in step.
    // The colours run from 1 to 7, one square for each.
    const Piece pieces[] = {{{-380, 760}, 110, 1, 3.1f},  {{390, 690}, 90, 2, 3.7f},
                            {{-300, 60}, 80, 3, 4.3f},    {{360, 140}, 120, 4, 3.3f},
                            {{-420, -700}, 100, 5, 3.9f}, {{400, -760}, 86, 6, 4.7f},
                            {{0, 900}, 70, 7, 4.1f}};
    for (size_t i = 0; i < std::size(pieces); ++i) {
        const Piece& p = pieces[i];
        Image* img =
            MakeImage(parent, "deco" + std::to_string(i),
                      BlockSymbols::SpriteName(p.colour, symbols), kCentre, p.at, {p.size, p.size});
        // The colour is kept beside the image because the sprite name is worked out from the
        // colour and the symbol choice together; a redraw needs both.
        blocks.push_back({img, p.colour});
        img->color = kWhite.WithAlpha(0.55f);
        auto* anim = img->gameObject()->AddComponent<Animator>();
        AnimClip clip;
        clip.loop = true;
        clip.ease = Ease::InOutQuad;
        // Only the size is keyed, so a square stays where it was placed. With a period of 3.1 it
        // reaches 1.12 times its size at 1.55 seconds and is back at 1 at 3.1; equal first and
        // last keys let the loop restart without a jump.
        clip.keys = {{0, std::nullopt, Vec3{1, 1, 1}, std::nullopt},
                     {p.period / 2, std::nullopt, Vec3{1.12f, 1.12f, 1}, std::nullopt},
                     {p.period, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
        anim->clips["drift"] = clip;
        anim->framesPerSecond = kAmbientFramesPerSecond;
        anim->Play("drift");
    }
    return blocks;
}

// The player's lives at the top of the home screen (the coins beside them are a coin count).
class HomeStatus : public Behaviour {
  public:
    // Null between AddComponent and the assignment in MakeStatus, hence the test in Update.
    Text* lives = nullptr;
    void Update() override {
        // Copied from the save on every update, so whatever changes the number of lives need not
        // tell this label. The "5" given to MakeCounter is only shown until the first update.
        if (lives) lives->text = std::to_string(GameManager::dataSave.heart);
    }
};

void MakeStatus(GameObject* parent) {
    auto* status = parent->AddComponent<HomeStatus>();
    // The coin label gets its own CoinCounter component, while the lives label is driven by
    // HomeStatus on the parent.
    MakeCounter(parent, "coinPill", "sprCoin", kTop, {-250, -110}, {300, 90}, "tCoin", "0")
        ->gameObject()
        ->AddComponent<CoinCounter>();
    status->lives =
        MakeCounter(parent, "lifePill", "sprHeart", kTop, {250, -110}, {300, 90}, "tHeart", "5");
}

// The rating popup, with the feedback popup behind it. It says what it asks: a title, the
// question, a button that rates, one that writes a mail, one that declines, and a tick box
// with its label (the whole row takes the tap).
GameObject* MakeRatePopup(Engine& engine, GameObject* canvas) {
    const Popup rating = MakePopup(canvas, "ratePopup", {920, 1180});
    GameObject* root = rating.root;
    GameObject* panel = rating.panel;
    LocalizeUi(MakeTitle(rating, "tTitle", 68), "rateTitle");
    // One RateControl on the first popup's root serves both popups: the feedback popup's buttons
    // and back action call it too. That root therefore has to live as long as the feedback popup
    // does.
    auto* rate = root->AddComponent<RateControl>();
    rate->supportAddress = engine.settings().Get("supportEmail");
    Text* question =
        MakeLabel(panel, "tQuestion", "", kCentre, {0, 380}, {820, 150}, 58, kTextOnPanel);
    question->outline = kClear;
    LocalizeUi(question, "rateQuestion");
    // The stars stand 150 apart around the middle: k = 0 gives x = -300, k = 2 gives 0 and k = 4
    // gives 300. At 130 wide they leave gaps of 20. They are plain images with no click handler;
    // rating goes through bRate.
    for (int k = 0; k < 5; ++k)
        MakeImage(panel, "star" + std::to_string(k), "sprStar", kCentre, {(k - 2) * 150.0f, 220},
                  {130, 130});
    Button* bRate = MakeButton(panel, "bRate", "btn_green", kCentre, {0, 40}, {620, 150}, " ");
    LocalizeUi(ButtonLabel(bRate), "rateYes");
    Button* bFeedBack = MakeButton(panel, "bFeedBack", "btn_orange", kCentre, {0, -130}, {620, 140},
                                   " ", "icon_mail");
    LocalizeUi(ButtonLabel(bFeedBack), "writeMail");
    Button* bNotNow = MakeButton(panel, "bNotNow", "btn_blue", kCentre, {0, -290}, {620, 130}, " ");
    LocalizeUi(ButtonLabel(bNotNow), "notNow");
    // The three labels form one size group, so their translations are drawn at a common text size
    // although the words differ in length.
    ShareSize({ButtonLabel(bRate), ButtonLabel(bFeedBack), ButtonLabel(bNotNow)});
    Button* bClose = MakeButton(panel, "bClose", "btn_round", kTopRight, {-40, -40}, {120, 120}, "",
                                "icon_close");
    // The row has no sprite and a clear colour, so it can't be seen; raycastTarget makes its full
    // 700 by 110 area take the tap for the Toggle added to it below.
    Image* row = MakeImage(panel, "tgNeverShowAgain", "", kBottom, {0, 100}, {700, 110});
    row->color = kClear;
    row->raycastTarget = true;
    GameObject* box =
        MakeImage(row->gameObject(), "box", "btn_round", {0, 0.5f}, {55, 0}, {100, 100})
            ->gameObject();
    auto* toggle = row->gameObject()->AddComponent<Toggle>();
    toggle->graphic =
        MakeImage(box, "check", "icon_check", kCentre, {0, 4}, {64, 64})->gameObject();
    // The tick starts hidden, in line with a box that nobody has ticked yet.
    toggle->graphic->SetActive(false);
    Text* tick = MakeLabel(row->gameObject(), "tNeverShowAgain", "", {0, 0.5f}, {400, 0}, {560, 90},
                           46, kTextOnPanel);
    tick->outline = kClear;
    tick->alignment = TextAlign::Left;
    LocalizeUi(tick, "neverShowAgain");
    rate->tgNeverShowAgain = toggle;

    const Popup feedbackPopup = MakePopup(canvas, "ratePopup2", {900, 760});
    GameObject* feedback = feedbackPopup.root;
    GameObject* panel2 = feedbackPopup.panel;
    LocalizeUi(MakeTitle(feedbackPopup, "tTitle", 68), "feedbackTitle");
    Text* line = MakeLabel(panel2, "tThanks", "", kCentre, {0, 110}, {760, 220}, 52, kTextOnPanel);
    line->outline = kClear;
    LocalizeUi(line, "feedbackLine");
    Button* bEmail = MakeButton(panel2, "bEmailUs", "btn_green", kCentre, {0, -140}, {620, 150},
                                " ", "icon_mail");
    LocalizeUi(ButtonLabel(bEmail), "writeMail");
    Button* bBack = MakeButton(panel2, "bBack", "btn_round", kTopRight, {-40, -40}, {120, 120}, "",
                               "icon_close");
    // This link is how RateControl reaches the second popup, as only the first root is returned to
    // the caller.
    rate->ratePopup2 = feedback;

    bRate->onClick.Subscribe([rate] { rate->Rate(); });
    bNotNow->onClick.Subscribe([rate] { rate->NotNow(); });
    bFeedBack->onClick.Subscribe([rate] { rate->FeedBack(); });
    bClose->onClick.Subscribe([rate] { rate->Close(); });
    bEmail->onClick.Subscribe([rate] { rate->EmailUs(); });
    bBack->onClick.Subscribe([rate] { rate->Close(); });
    // Each root needs its own back action, since the back key looks for the one drawn in front.
    // Both lead to the same Close as the round buttons, so key and button can't drift apart.
    OnBack(root, [rate] { rate->Close(); });
    OnBack(feedback, [rate] { rate->Close(); });
    return root;
}

// The language chooser: every shipped language under its own name, two to a row.
GameObject* MakeLanguagePopup(GameObject* canvas, HomeControl* home) {
    // Columns at -205 and 205 put 380 wide buttons 410 apart, and rows step by 160 for a height of
    // 130, so the gap is 30 both ways.
    constexpr Vec2 kLanguageButton{380, 130};
    constexpr float kRowStep = 160, kColumnX = 205, kFirstRowY = 330;
    const Popup popup = MakePopup(canvas, "languagePopup", {920, 1120});
    LocalizeUi(MakeTitle(popup, "tTitle", 72), "language");
    std::shared_ptr<TextSizeGroup> names;
    int i = 0;
    for (const LanguageName& l : kLanguageNames) {
        const int row = i / 2, column = i % 2;
        // An odd last language sits in the middle of its row.
        const bool alone = i == static_cast<int>(std::size(kLanguageNames)) - 1 && column == 0;
        // With five languages, for example, the last has i = 4, so row 2 and column 0: it is alone
        // and lands at x = 0, y = 330 - 2 * 160 = 10. With an even count the last one falls in
        // column 1 and keeps its place on the right.
        const Vec2 at{alone ? 0 : (column == 0 ? -kColumnX : kColumnX),
                      kFirstRowY - row * kRowStep};
        Button* b = MakeButton(popup.panel, std::string("Lang_") + l.code, "btn_blue", kCentre, at,
                               kLanguageButton, l.name);
        // The group is null for the first button; the call returns the group, and passing it back
        // in on each later turn brings every language name into the same one.
        names = ShareSize({ButtonLabel(b)}, names);
        MakeImage(b->gameObject(), "current", "icon_check", {1, 0.5f}, {-34, 6}, {56, 56})
            ->gameObject()
            ->SetActive(false);
        // The callback outlives the loop, so it captures its own string and not the loop's
        // reference.
        const std::string code = l.code;
        b->onClick.Subscribe([home, code] { home->ChooseLanguage(code); });
        ++i;
    }
    Button* bClose = MakeButton(popup.panel, "bClose", "btn_round", kTopRight, {-40, -40},
                                {120, 120}, "", "icon_close");
    bClose->onClick.Subscribe([home] { home->CloseLanguages(); });
    OnBack(popup.root, [home] { home->CloseLanguages(); });
    return popup.root;
}

// Asked when the back key is pressed at home: yes ends the game, no (or back again) stays.
GameObject* MakeQuitPopup(GameObject* canvas) {
    const Popup popup = MakePopup(canvas, "quitPopup", {860, 620});
    GameObject* root = popup.root;
    Text* question =
        MakeLabel(popup.panel, "tQuestion", "", kCentre, {0, 90}, {760, 180}, 64, kTextOnPanel);
    question->outline = kClear;
    LocalizeUi(question, "quitQuestion");
    Button* bYes =
        MakeButton(popup.panel, "bYes", "btn_orange", kCentre, {-200, -140}, {340, 150}, " ");
    LocalizeUi(ButtonLabel(bYes), "quitYes");
    Button* bNo =
        MakeButton(popup.panel, "bNo", "btn_green", kCentre, {200, -140}, {340, 150}, " ");
    LocalizeUi(ButtonLabel(bNo), "quitNo");
    ShareSize({ButtonLabel(bYes), ButtonLabel(bNo)});
    MakeImage(popup.header, "quitIcon", "icon_home", kCentre, {0, 6}, {110, 110});
    bYes->onClick.Subscribe([root] { root->engine().app().Quit(); });
    bNo->onClick.Subscribe([root] { root->SetActive(false); });
    // While the question is open, this action is found before the scene's step, so a second back
    // press hides the popup instead of asking again.
    OnBack(root, [root] { root->SetActive(false); });
    return root;
}

}  // namespace

void BuildHomeScene(Engine& engine) {
    engine.CreateObject("Main Camera")->AddComponent<Camera>();

    GameObject* canvas = MakeCanvas(engine, "HomeCanvas", 0);
    MakeBackdrop(canvas, kHomeBackdrop);
    GameObject* content = MakeStretched(canvas, "content");
    // Made before the logo, title and button under the same parent, because later children are
    // drawn over earlier ones. HomeControl doesn't exist yet, so the list waits here until it can
    // be moved in.
    std::vector<HomeControl::SymbolBlock> decoBlocks = MakeDecoration(content);

    MakeImage(content, "logo", "logo", kCentre, {0, kLogoY}, {860, 390})->preserveAspect = true;
    MakeLabel(content, "title", "Tenfold", kCentre, {0, kLogoY - 10}, {800, 220}, 160);

    auto* home = engine.CreateObject("HomeControl")->AddComponent<HomeControl>();
    home->symbolBlocks = std::move(decoBlocks);
    home->bPlay =
        MakeButton(content, "bPlay", "btn_green", kCentre, {0, kPlayY}, kPlaySize, "", "icon_play");
    home->bPlay->onClick.Subscribe([home] { home->Play(); });
    // The play button breathes so the eye finds it.
    auto* pulse = home->bPlay->gameObject()->AddComponent<Animator>();
    // One breath takes 1.6 seconds: the button grows to 1.05 at 0.8, which makes its 560 width
    // 588, and returns to 1 for a seamless loop.
    AnimClip clip;
    clip.loop = true;
    clip.ease = Ease::InOutQuad;
    clip.keys = {{0, std::nullopt, Vec3{1, 1, 1}, std::nullopt},
                 {0.8f, std::nullopt, Vec3{1.05f, 1.05f, 1}, std::nullopt},
                 {1.6f, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
    pulse->clips["pulse"] = clip;
    pulse->framesPerSecond = kAmbientFramesPerSecond;
    pulse->Play("pulse");

    GameObject* corner = MakeStretched(canvas, "corner");
    MakeStatus(corner);
    // The four round buttons sit 200 apart along the bottom, at x = 130, 330, 530 and 730; being
    // 150 wide, they leave 50 between neighbours.
    home->bSound = MakeButton(corner, "bSound", "btn_round", kBottomLeft, {130, 130}, kRoundButton,
                              "", "sprSoundOn");
    home->bSound->onClick.Subscribe([home] { home->bSoundClick(); });
    Button* mail = MakeButton(corner, "bMail", "btn_round", kBottomLeft, {330, 130}, kRoundButton,
                              "", "icon_mail");
    mail->onClick.Subscribe([home] { home->SendEMail(); });
    home->bLanguage = MakeButton(corner, "bLanguage", "btn_round", kBottomLeft, {530, 130},
                                 kRoundButton, "", "icon_language");
    home->bLanguage->onClick.Subscribe([home] { home->bLanguageClick(); });
    // HomeControl is given both pictures here, so it can change the switch's face without looking
    // sprites up again.
    home->sprSymbolsOn = engine.sprites().Get("icon_symbols_on");
    home->sprSymbolsOff = engine.sprites().Get("icon_symbols_off");
    home->bSymbols = MakeButton(corner, "bSymbols", "btn_round", kBottomLeft, {730, 130},
                                kRoundButton, "", "icon_symbols_on");
    home->bSymbols->onClick.Subscribe([home] { home->bSymbolsClick(); });

    // Sorting order 10 against the home canvas's 0 draws the popups over everything in HomeCanvas,
    // and BackKey::Topmost relies on the same order. HomeControl has to exist by now, as the
    // language popup's callbacks capture it.
    GameObject* popups = MakeCanvas(engine, "HomePopupCanvas", 10);
    home->ratePopup = MakeRatePopup(engine, popups);
    home->languagePopup = MakeLanguagePopup(popups, home);
    GameObject* quit = MakeQuitPopup(popups);
    // This step runs only when no popup with a back action is shown, so the quit question doesn't
    // open over another popup.
    MakeBackKey(engine, [quit] { quit->SetActive(true); });

    // Although it is made after the popups, the label belongs to the lower canvas and so stays
    // behind them.
    MakeLabel(corner, "version", "v" + engine.app().Version(), kBottomRight, {-110, 60}, {200, 50},
              32, kTextLight.WithAlpha(0.6f));
}

}  // namespace tf
