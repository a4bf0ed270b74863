// The play scene: the board with its cells, the tray, the dragged copy, the effects, the top
// bar and the goal, result and pause popups.
#include "board/block_color_define.h"
#include "board/effects.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "platform/animator.h"
#include "platform/components.h"
#include "platform/sprites.h"
#include "play_ui/result_popups.h"
#include "play_ui/tutorial_control.h"
#include "play_ui/ui_top_control.h"
#include "scenes/game_scenes.h"
#include "scenes/play_prefabs.h"
#include "scenes/ui_kit.h"

namespace tf {
namespace {

using namespace ui_kit;

// World layout, in board cells (one world unit each).
constexpr float kBoardY = 1.7f;
constexpr float kTrayY = -5.6f;
constexpr float kTraySpacing = 3.5f;

// Reference-pixel layout of the top bar.
constexpr float kTopBarHeight = 230;

Color Dim() { return Color::Hex(0x0B0820, 0.72f); }

GameObject* MakePopupRoot(GameObject* canvas, const std::string& name) {
    GameObject* root = MakeStretched(canvas, name);
    auto* dim = root->AddComponent<Image>();
    dim->color = Dim();
    dim->raycastTarget = true;  // the board underneath takes no presses
    root->SetActive(false);
    return root;
}

// A popup panel with a header plate and a title label.
GameObject* MakePanel(GameObject* root, Vec2 size, Text** title) {
    Image* panel = MakeImage(root, "panel", "panel", kCentre, {0, 0}, size);
    Image* header = MakeImage(panel->gameObject(), "header", "panel_header", kTop, {0, 10}, {size.x * 0.84f, 170});
    *title = MakeLabel(header->gameObject(), "title", "", kCentre, {0, 6}, {size.x * 0.76f, 120}, 80);
    // Panels pop in when they open.
    auto* pop = panel->gameObject()->AddComponent<Animator>();
    pop->useRealTime = true;
    AnimClip clip;
    clip.ease = Ease::OutBack;
    clip.keys = {{0, std::nullopt, Vec3{0.6f, 0.6f, 1}, std::nullopt}, {0.25f, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
    pop->clips["open"] = clip;
    return panel->gameObject();
}

// Shows the top bar's goal icon on the goal popup's header.
class GoalIconMirror : public Behaviour {
public:
    Image* image = nullptr;
    void Update() override {
        if (UITopControl* top = UITopControl::instance.get(); top && image) image->sprite = top->TargetIcon();
    }
};

// The win popup's coin line shows what this game earned; the count-up writes over it when
// coins were still to be saved.
class EarnedCoins : public Behaviour {
public:
    Text* label = nullptr;
    void OnEnable() override {
        GameplayControl* game = GameplayControl::instance.get();
        if (game && label) label->text = "+" + std::to_string(std::max(0, game->coinCount() - game->startCoin));
    }
};

// Replays a pop-in clip whenever its object is shown (popups opening, stars appearing).
class PopupOpen : public Behaviour {
public:
    GameObject* panel = nullptr;
    std::string clip = "open";
    void OnEnable() override {
        GameObject* target = panel ? panel : gameObject();
        if (auto* a = target->GetComponent<Animator>()) a->Play(clip);
    }
};

void MakeTopBar(Engine& engine, GameObject* canvas, UITopControl* top) {
    GameObject* bar = MakeRect(canvas, "topBar", kTop, {0, -kTopBarHeight / 2}, {1080, kTopBarHeight});
    bar->GetComponent<RectTransform>()->anchorMin = {0, 1};
    bar->GetComponent<RectTransform>()->anchorMax = {1, 1};
    bar->GetComponent<RectTransform>()->sizeDelta = {0, kTopBarHeight};
    auto* barImage = bar->AddComponent<Image>();
    barImage->sprite = engine.sprites().Get("topbar");
    barImage->raycastTarget = true;

    Button* pause = MakeButton(bar, "bPause", "btn_round", {0, 0.5f}, {100, 0}, {130, 130}, "", "icon_pause");
    pause->onClick.Subscribe([top] { top->ShowPausePopup(); });

    Image* coinPill = MakeImage(bar, "coinPill", "pill", {0.5f, 0.5f}, {-230, 0}, {270, 90});
    MakeImage(coinPill->gameObject(), "coinIcon", "sprCoin", {0, 0.5f}, {20, 0}, {86, 86});
    top->tCoin = MakeLabel(coinPill->gameObject(), "tCoin", "0", kCentre, {28, 2}, {190, 70}, 54);
    auto* bump = top->tCoin->gameObject()->AddComponent<Animator>();
    AnimClip clip;
    clip.ease = Ease::OutQuad;
    clip.keys = {{0, std::nullopt, Vec3{1.3f, 1.3f, 1}, std::nullopt}, {0.15f, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
    bump->clips["bump"] = clip;

    Image* moves = MakeImage(bar, "movesPlate", "btn_round", kCentre, {40, 0}, {170, 170});
    top->tMoveCount = MakeLabel(moves->gameObject(), "tMoveCount", "0", kCentre, {0, 6}, {150, 100}, 80);

    Image* goalPill = MakeImage(bar, "goalPill", "pill", {0.5f, 0.5f}, {300, 0}, {300, 90});
    top->iTargetIcon = MakeImage(goalPill->gameObject(), "iTargetIcon", "iconScore", {0, 0.5f}, {22, 0}, {92, 92});
    top->iTargetIcon->preserveAspect = true;
    top->tTargetCount = MakeLabel(goalPill->gameObject(), "tTargetCount", "0/0", kCentre, {30, 2}, {220, 70}, 50);
    top->sprCup = engine.sprites().Get("iconScore");
    top->sprCupX2 = engine.sprites().Get("iconCombo");
}

void MakeTargetPopup(GameObject* canvas, GameplayControl* game) {
    GameObject* root = MakePopupRoot(canvas, "targetPopup");
    Text* title = nullptr;
    GameObject* panel = MakePanel(root, {900, 620}, &title);
    // The header shows the goal's icon; the line below says what to do.
    auto* headerIcon = MakeImage(title->gameObject(), "goalIcon", "", kCentre, {0, 0}, {120, 120});
    headerIcon->preserveAspect = true;
    headerIcon->gameObject()->AddComponent<GoalIconMirror>()->image = headerIcon;
    auto* popup = root->AddComponent<TargetPopup>();
    GameObject* line = MakeRect(panel, "text", kCentre, {0, 40}, {760, 260});
    popup->text = line->AddComponent<RichText>();
    popup->text->fontSize = 64;
    popup->text->outline = kTextShadow;
    popup->text->outlineWidth = 4;
    root->AddComponent<PopupOpen>()->panel = panel;
    game->targetPopup = root;
}

void MakeWinPopup(GameObject* canvas, GameplayControl* game) {
    GameObject* root = MakePopupRoot(canvas, "winPopup");
    auto* win = root->AddComponent<WinPopupControl>();
    GameObject* panel = MakePanel(root, {920, 1060}, &win->tWin);
    for (int k = 0; k < 3; ++k) {
        const float x = (k - 1) * 230.0f, y = k == 1 ? 250.0f : 215.0f, side = k == 1 ? 220.0f : 180.0f;
        MakeImage(panel, "starEmpty" + std::to_string(k), "sprStarEmpty", kCentre, {x, y}, {side, side});
        Image* star = MakeImage(panel, "star" + std::to_string(k), "sprStar", kCentre, {x, y}, {side, side});
        auto* pop = star->gameObject()->AddComponent<Animator>();
        pop->useRealTime = true;
        AnimClip clip;
        clip.ease = Ease::OutBack;
        clip.keys = {{0, std::nullopt, Vec3{0.2f, 0.2f, 1}, std::nullopt}, {0.3f, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
        pop->clips["pop"] = clip;
        star->gameObject()->AddComponent<PopupOpen>()->clip = "pop";
        win->listStars[k] = star->gameObject();
    }
    MakeImage(panel, "scorePlate", "pill", kCentre, {0, 30}, {560, 130});
    win->tScore = MakeLabel(panel, "tScore", "0", kCentre, {0, 34}, {520, 110}, 92);
    Image* coinPlate = MakeImage(panel, "coinPlate", "pill", kCentre, {0, -120}, {360, 100});
    MakeImage(coinPlate->gameObject(), "coinIcon", "sprCoin", {0, 0.5f}, {30, 0}, {90, 90});
    win->tCoin = MakeLabel(coinPlate->gameObject(), "tCoin", "+0", kCentre, {30, 2}, {240, 80}, 58);
    win->tCoin->gameObject()->AddComponent<EarnedCoins>()->label = win->tCoin;
    win->bMenu = MakeButton(panel, "bMenu", "btn_round", kBottom, {-260, 150}, {170, 170}, "", "icon_home");
    win->bReplay = MakeButton(panel, "bReplay", "btn_round", kBottom, {-60, 150}, {170, 170}, "", "icon_replay");
    win->bNext = MakeButton(panel, "bNext", "btn_green", kBottom, {210, 150}, {300, 150}, "", "icon_next");
    win->bMenu->onClick.Subscribe([win] { win->GoToMenu(); });
    win->bReplay->onClick.Subscribe([win] { win->Replay(); });
    win->bNext->onClick.Subscribe([win] { win->Next(); });
    root->AddComponent<PopupOpen>()->panel = panel;
    game->winPopup = root;
}

void MakeLosePopup(GameObject* canvas, GameplayControl* game) {
    GameObject* root = MakePopupRoot(canvas, "losePopup");
    auto* lose = root->AddComponent<LosePopup>();
    GameObject* panel = MakePanel(root, {900, 760}, &lose->tLevelFailed);
    MakeImage(panel, "sadFace", "sprHeartEmpty", kCentre, {0, 80}, {230, 230})->preserveAspect = true;
    lose->bMenu = MakeButton(panel, "bMenu", "btn_blue", kBottom, {-190, 150}, {300, 150}, "", "icon_home");
    lose->bReplay = MakeButton(panel, "bReplay", "btn_green", kBottom, {190, 150}, {300, 150}, "", "icon_replay");
    lose->bMenu->onClick.Subscribe([lose] { lose->GoToMenu(); });
    lose->bReplay->onClick.Subscribe([lose] { lose->Replay(); });
    root->AddComponent<PopupOpen>()->panel = panel;
    game->losePopup = root;
}

GameObject* MakePausePopup(GameObject* canvas) {
    GameObject* root = MakePopupRoot(canvas, "pausePopup");
    auto* pause = root->AddComponent<PauseControl>();
    Text* title = nullptr;
    GameObject* panel = MakePanel(root, {860, 900}, &title);
    MakeImage(title->gameObject(), "pauseIcon", "icon_pause", kCentre, {0, 0}, {110, 110});
    pause->bPlay = MakeButton(panel, "bPlay", "btn_green", kCentre, {0, 150}, {460, 170}, "", "icon_play");
    pause->bReplay = MakeButton(panel, "bReplay", "btn_round", kCentre, {-210, -120}, {170, 170}, "", "icon_replay");
    pause->bMenu = MakeButton(panel, "bMenu", "btn_round", kCentre, {0, -120}, {170, 170}, "", "icon_home");
    pause->bSound = MakeButton(panel, "bSound", "btn_round", kCentre, {210, -120}, {170, 170}, "", "sprSoundOn");
    pause->bPlay->onClick.Subscribe([pause] { pause->Close(); });
    pause->bReplay->onClick.Subscribe([pause] { pause->Replay(); });
    pause->bMenu->onClick.Subscribe([pause] { pause->GotoMenu(); });
    pause->bSound->onClick.Subscribe([pause] { pause->ChangeSoundStatus(); });
    root->AddComponent<PopupOpen>()->panel = panel;
    return root;
}

// The tutorial line sits over the lower board like a speech bubble; it takes no presses, so
// the touch that closes it also picks up a shape.
void MakeTutorial(Engine& engine, GameObject* canvas) {
    auto* tutorial = engine.CreateObject("TutorialControl")->AddComponent<TutorialControl>();
    GameObject* popup = MakeRect(canvas, "tutorialPopup", kCentre, {0, 470}, {940, 330});
    popup->AddComponent<Image>()->sprite = engine.sprites().Get("panel");
    GameObject* line = MakeRect(popup, "tTutorial", kCentre, {0, 0}, {820, 250});
    tutorial->tTutorial = line->AddComponent<RichText>();
    tutorial->tTutorial->fontSize = 56;
    tutorial->tTutorial->color = Color::Hex(0x3B2A7A);
    popup->SetActive(false);
    tutorial->tutorialPopup = popup;

    GameObject* handObject = engine.CreateObject("tutorialHand");
    auto* hand = handObject->AddComponent<TutorialHand>();
    hand->render = handObject->AddComponent<SpriteRenderer>();
    hand->render->sortingOrder = 40;
    hand->render->size = {1.6f, 1.9f};
    hand->sprClick = engine.sprites().Get("tutorial_hand_pressed");
    hand->sprRelease = engine.sprites().Get("tutorial_hand");
    hand->render->sprite = hand->sprRelease;
    handObject->SetActive(false);
    tutorial->tutorialHand = hand;
}

}  // namespace

void BuildPlayScene(Engine& engine) {
    GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform().localPosition = {0, 0, -10};
    cameraObject->AddComponent<Camera>()->backgroundColor = Color::Hex(0x1B1446);

    GameObject* background = engine.CreateObject("background");
    background->transform().localPosition = {0, 0, 5};
    auto* bgRender = background->AddComponent<SpriteRenderer>();
    bgRender->sprite = engine.sprites().Get("bg_play");
    bgRender->size = {12.6f, 22.4f};
    bgRender->sortingOrder = -10;

    MakeColorTable(engine);

    GameObject* controlObject = engine.CreateObject("GameplayControl");
    auto* game = controlObject->AddComponent<GameplayControl>();

    GameObject* board = engine.CreateObject("board");
    board->transform().localPosition = {0, kBoardY, 0};
    GameObject* frame = engine.CreateObject("boardFrame", board);
    auto* frameRender = frame->AddComponent<SpriteRenderer>();
    frameRender->sprite = engine.sprites().Get("sprBoard");
    frameRender->size = {10.6f, 10.6f};
    frameRender->sortingOrder = 0;
    game->board = board;
    game->gridPrefap = MakeGridPrefab();
    game->coinPrefap = MakeCoinPrefab();

    GameObject* trayBack = engine.CreateObject("blockBg");
    trayBack->transform().localPosition = {0, kTrayY, 1};
    auto* trayRender = trayBack->AddComponent<SpriteRenderer>();
    trayRender->sprite = engine.sprites().Get("pill");
    trayRender->size = {10.6f, 3.2f};
    trayRender->color = kWhite.WithAlpha(0.55f);
    trayRender->sortingOrder = 0;
    game->blockBg = trayBack;
    GameObject* trayHome = engine.CreateObject("blockBgPos");
    trayHome->transform().localPosition = trayBack->transform().localPosition;
    game->blockBgPos = trayHome;

    for (int k = 0; k < 3; ++k) {
        Block* place = MakeBlock(engine, "startBlock" + std::to_string(k), 10);
        place->gameObject()->transform().localPosition = {(k - 1) * kTraySpacing, kTrayY, 0};
        game->listStartBlock[k] = place;
    }
    game->moveBlock = MakeBlock(engine, "moveBlock", 20);
    game->moveBlock->gameObject()->SetActive(false);

    GameObject* score = engine.CreateObject("getScoreEffect");
    GameObject* scoreLabel = engine.CreateObject("tGetScoreEffect", score);
    auto* scoreText = scoreLabel->AddComponent<TextMesh>();
    scoreText->characterSize = 0.9f;
    scoreText->outline = Color::Hex(0x2A1B5E);
    scoreText->sortingOrder = 31;
    scoreLabel->AddComponent<ScorePopup>()->label = scoreText;
    scoreLabel->SetActive(false);
    game->getScoreEffect = score;
    game->tGetScoreEffect = scoreText;

    GameObject* canvas = MakeCanvas(engine, "PlayCanvas", 0);
    auto* top = canvas->AddComponent<UITopControl>();
    MakeTopBar(engine, canvas, top);

    // The tutorial line sits under every popup.
    MakeTutorial(engine, canvas);

    GameObject* popups = MakeCanvas(engine, "PopupCanvas", 10);
    MakeWinPopup(popups, game);
    MakeLosePopup(popups, game);
    top->pausePopup = MakePausePopup(popups);
    MakeTargetPopup(popups, game);
    game->targetPopup->SetActive(true);
}

}  // namespace tf
