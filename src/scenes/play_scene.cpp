// The play scene: the board with its cells, the tray, the dragged copy, the effects, the top
// bar and the goal, result and pause popups.
#include "board/block_color_define.h"
#include "board/effects.h"
#include "board/gameplay_control.h"
#include "data/game_manager.h"
#include "meta/coin_counter.h"
#include "platform/animator.h"
#include "platform/components.h"
#include "platform/sprites.h"
#include "play_ui/booster_popup.h"
#include "play_ui/result_popups.h"
#include "play_ui/tutorial_control.h"
#include "play_ui/ui_top_control.h"
#include "scenes/back_key.h"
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
constexpr float kFrameSide = 10.6f;
constexpr Vec2 kTrayBackSize{10.6f, 3.2f};

// Reference-pixel layout of the top bar.
constexpr float kTopBarHeight = 230;

// The booster table, in the popup's button order. A won level gives about 5 to 20 coins and a
// life costs 50: one cell, the cheapest rescue, is about a good win; new shapes a little more;
// a 5 x 5 area, which can take up to 25 blocks and set off bombs, the price of a life; a whole
// colour, often the most blocks of all, the most.
struct BoosterRow {
    BoosterType type;
    int price;
    const char* sprite;
};
constexpr BoosterRow kBoosterTable[] = {
    {BT_CHANGE_FIGURES, 30, "booster_change"},
    {BT_CLEAR_ONE_FIELD, 20, "booster_single"},
    {BT_CLEAR_TYPE, 60, "booster_color"},
    {BT_CLEAR_AREA, 50, "booster_area"},
};

// Booster popup layout, reference pixels.
constexpr Vec2 kBoosterPanel{940, 1180};
constexpr Vec2 kBoosterTile{400, 430};
constexpr float kBoosterTileGap = 440;
// The no-room heading and its decline button sit above and below the panel, clear of the
// coin header and of the tiles.
constexpr float kNoSpaceHeadingY = 810;
constexpr float kNoThanksY = -730;
// The how-to-use plate sits over the tray, which cannot be used while a booster is armed,
// and leaves the board free for the press.
constexpr float kHowToUseY = 330;

// Shows the top bar's goal icon on the goal popup's header.
class GoalIconMirror : public Behaviour {
  public:
    Image* image = nullptr;
    void Update() override {
        GameplayControl* game = GameplayControl::instance.get();
        if (UITopControl* top = UITopControl::instance.get(); top && image)
            image->sprite = top->TargetIcon(game ? game->target() : TargetModule{});
    }
};

// The win popup's coin line shows what this game earned; the count-up writes over it when
// coins were still to be saved.
class EarnedCoins : public Behaviour {
  public:
    Text* label = nullptr;
    void OnEnable() override {
        GameplayControl* game = GameplayControl::instance.get();
        if (game && label)
            label->text = "+" + std::to_string(std::max(0, game->coinCount() - game->startCoin));
    }
};

// The level being played, on the tab under the moves: the number the player picked on the map.
class LevelNumber : public Behaviour {
  public:
    Text* label = nullptr;
    void Start() override {
        if (label) label->text = std::to_string(GameManager::currentLevel);
    }
};

// On a landscape screen the bar runs the window's width, but what it holds stays together over
// the board, where the player's eyes are: the buttons at the bar's ends come in from the
// window's edges to the board's. A portrait screen keeps them at the window's edges.
class BarOverBoard : public Behaviour {
  public:
    const GameplayControl* game = nullptr;
    // The items placed against one end of the bar, with their place against it.
    struct End {
        RectTransform* rt;
        float anchorX, x;
    };
    std::vector<End> ends;

    void Update() override {
        if (engine().screenSize() != placed_) Place();
    }

  private:
    void Place() {
        const Vec2 screen = engine().screenSize();
        if (!game || screen.x <= 0 || screen.y <= 0) return;
        placed_ = screen;
        const bool landscape = screen.x >= screen.y;
        // The board's width in the bar's reference pixels, from the camera fit the board has
        // (or is about to have, this frame) on this screen.
        const float unitPx =
            screen.y / (2 * GameplayControl::FitHalfHeight(screen, game->viewBounds));
        const float column =
            std::min(kFrameSide * unitPx / Canvas::ScaleFor(screen), Canvas::SizeFor(screen).x);
        for (const End& end : ends) {
            const float anchor = landscape ? 0.5f : end.anchorX;
            end.rt->anchorMin.x = end.rt->anchorMax.x = anchor;
            end.rt->anchoredPosition.x = end.x + (landscape ? (end.anchorX - 0.5f) * column : 0);
        }
    }
    Vec2 placed_;
};

void MakeTopBar(Engine& engine, GameObject* canvas, UITopControl* top,
                const GameplayControl* game) {
    GameObject* bar = ui_kit::MakeTopBar(canvas, kTopBarHeight);

    Button* pause =
        MakeButton(bar, "bPause", "btn_round", {0, 0.5f}, {100, 0}, {130, 130}, "", "icon_pause");
    pause->onClick.Subscribe([top] { top->ShowPausePopup(); });

    // The plus at the pill's end opens the coin shop; the coin count keeps clear of it.
    constexpr float kPillX = -230, kPillWidth = 270, kPlusX = -100, kPlusSide = 80;
    top->tCoin = MakeCounter(bar, "coinPill", "sprCoin", kCentre, {kPillX, 0}, {kPillWidth, 90},
                             "tCoin", "0", kPillX + kPillWidth / 2 - (kPlusX - kPlusSide / 2));
    top->tCoin->gameObject()->AddComponent<CoinCounter>();
    Button* moreCoin = MakeButton(bar, "bMoreCoin", "btn_green", kCentre, {kPlusX, 0},
                                  {kPlusSide, kPlusSide}, "", "icon_plus");
    moreCoin->onClick.Subscribe([top] { top->ShowMoreCoinPopup(); });
    // The coin count itself is the way into the shop too, not only the small plus.
    bar->Find("coinPill")->AddComponent<Button>()->onClick.Subscribe([top] {
        top->ShowMoreCoinPopup();
    });
    // The counter bumps as each flying coin lands on it.
    auto* bump = top->tCoin->gameObject()->AddComponent<Animator>();
    AnimClip clip;
    clip.ease = Ease::OutQuad;
    clip.keys = {{0, std::nullopt, Vec3{1.3f, 1.3f, 1}, std::nullopt},
                 {0.15f, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
    bump->clips["bump"] = clip;

    Image* moves = MakeImage(bar, "movesPlate", "btn_round", kCentre, {20, 14}, {170, 170});
    top->tMoveCount =
        MakeLabel(moves->gameObject(), "tMoveCount", "0", kCentre, {0, 6}, {150, 100}, 80);
    // The level's tab hangs from the moves plate, inside the bar's lower edge, with the map's
    // marker beside the number: the level the map marked.
    Text* level =
        MakeCounter(bar, "levelTab", "map_marker", kCentre, {20, -84}, {150, 58}, "tLevel", "");
    level->gameObject()->AddComponent<LevelNumber>()->label = level;

    top->tTargetCount = MakeCounter(bar, "goalPill", "iconScore", kCentre, {245, 0}, {260, 90},
                                    "tTargetCount", "0/0");
    Button* booster = MakeButton(bar, "bBooster", "btn_orange", {1, 0.5f}, {-95, 0}, {130, 130}, "",
                                 "booster_single");
    booster->onClick.Subscribe([top] { top->ShowBoosterPopup(false); });
    top->iTargetIcon = bar->Find("goalPill/goalPillIcon")->GetComponent<Image>();
    top->sprCup = engine.sprites().Get("iconScore");
    top->sprCupX2 = engine.sprites().Get("iconCombo");

    // Nothing of the board is drawn over the bar while a level is played, so its plates and
    // buttons join the board's still layers (the numbers on them are drawn each frame).
    KeepStill(bar);

    auto* overBoard = bar->AddComponent<BarOverBoard>();
    overBoard->game = game;
    for (Button* end : {pause, booster}) {
        auto* rt = end->gameObject()->GetComponent<RectTransform>();
        overBoard->ends.push_back({rt, rt->anchorMin.x, rt->anchoredPosition.x});
    }
}

void MakeTargetPopup(GameObject* canvas, GameplayControl* game) {
    const Popup p = MakePopup(canvas, "targetPopup", {900, 620});
    GameObject* root = p.root;
    GameObject* panel = p.panel;
    // The header shows the goal's icon; the line below says what to do.
    auto* headerIcon = MakeImage(p.header, "goalIcon", "", kCentre, {0, 6}, {120, 120});
    headerIcon->preserveAspect = true;
    headerIcon->gameObject()->AddComponent<GoalIconMirror>()->image = headerIcon;
    auto* popup = root->AddComponent<TargetPopup>();
    // Dark on the light card, as all body text on panels; the line's box spans the card's face.
    GameObject* line = MakeRect(panel, "text", kCentre, {0, 50}, {800, 280});
    popup->text = line->AddComponent<RichText>();
    popup->text->fontSize = 64;
    popup->text->color = kTextOnPanel;
    Text* hint = MakeLabel(panel, "tTapToContinue", "", kBottom, {0, 90}, {760, 70}, 44,
                           kTextOnPanel.WithAlpha(0.7f));
    hint->outline = Color{0, 0, 0, 0};
    popup->tTapToContinue = LocalizeUi(hint, "tapToContinue");
    OnBack(root, [root] { root->SetActive(false); });
    game->targetPopup = root;
}

void MakeWinPopup(GameObject* canvas, GameplayControl* game) {
    const Popup p = MakePopup(canvas, "winPopup", {920, 1060});
    GameObject* root = p.root;
    GameObject* panel = p.panel;
    auto* win = root->AddComponent<WinPopupControl>();
    win->tWin = MakeTitle(p, "tWin");
    for (int k = 0; k < 3; ++k) {
        const float x = (k - 1) * 230.0f, y = k == 1 ? 250.0f : 215.0f,
                    side = k == 1 ? 220.0f : 180.0f;
        MakeImage(panel, "starEmpty" + std::to_string(k), "sprStarEmpty", kCentre, {x, y},
                  {side, side});
        Image* star =
            MakeImage(panel, "star" + std::to_string(k), "sprStar", kCentre, {x, y}, {side, side});
        auto* pop = star->gameObject()->AddComponent<Animator>();
        pop->useRealTime = true;
        pop->clips["open"] = PopInClip(0.2f, 0.3f);
        star->gameObject()->AddComponent<PlayOnShow>();
        win->listStars[k] = star->gameObject();
    }
    MakeImage(panel, "scorePlate", "pill", kCentre, {0, 30}, {560, 130});
    win->tScore = MakeLabel(panel, "tScore", "0", kCentre, {0, 34}, {520, 110}, 92);
    win->tCoin =
        MakeCounter(panel, "coinPlate", "sprCoin", kCentre, {0, -120}, {360, 100}, "tCoin", "+0");
    win->tCoin->gameObject()->AddComponent<EarnedCoins>()->label = win->tCoin;
    win->bMenu =
        MakeButton(panel, "bMenu", "btn_round", kBottom, {-260, 150}, {170, 170}, "", "icon_home");
    win->bReplay = MakeButton(panel, "bReplay", "btn_round", kBottom, {-60, 150}, {170, 170}, "",
                              "icon_replay");
    win->bNext =
        MakeButton(panel, "bNext", "btn_green", kBottom, {210, 150}, {300, 150}, "", "icon_next");
    win->bMenu->onClick.Subscribe([win] { win->GoToMenu(); });
    win->bReplay->onClick.Subscribe([win] { win->Replay(); });
    win->bNext->onClick.Subscribe([win] { win->Next(); });
    // Back is the map button, once that button shows; leaving keeps the win (it is stored as
    // the popup goes).
    OnBack(root, [win] {
        if (win->bMenu->gameObject()->activeSelf()) win->GoToMenu();
    });
    game->winPopup = root;
}

void MakeLosePopup(GameObject* canvas, GameplayControl* game) {
    const Popup p = MakePopup(canvas, "losePopup", {900, 760});
    GameObject* root = p.root;
    GameObject* panel = p.panel;
    auto* lose = root->AddComponent<LosePopup>();
    lose->tLevelFailed = MakeTitle(p, "tLevelFailed");
    MakeImage(panel, "sadFace", "sprHeartEmpty", kCentre, {0, 80}, {230, 230})->preserveAspect =
        true;
    lose->bMenu =
        MakeButton(panel, "bMenu", "btn_blue", kBottom, {-190, 150}, {300, 150}, "", "icon_home");
    lose->bReplay = MakeButton(panel, "bReplay", "btn_green", kBottom, {190, 150}, {300, 150}, "",
                               "icon_replay");
    lose->bMenu->onClick.Subscribe([lose] { lose->GoToMenu(); });
    lose->bReplay->onClick.Subscribe([lose] { lose->Replay(); });
    OnBack(root, [lose] {
        if (lose->bMenu->gameObject()->activeSelf()) lose->GoToMenu();
    });
    game->losePopup = root;
}

// Shows the coins owned on the booster popup's header, as the top bar counts them.
class CoinMirror : public Behaviour {
  public:
    Text* label = nullptr;
    void Update() override {
        UITopControl* top = UITopControl::instance.get();
        if (top && top->tCoin && label) label->text = top->tCoin->text;
    }
};

void MakeBoosterTable(Engine& engine) {
    auto* table = engine.CreateObject("BoosterDefine")->AddComponent<BoosterDefine>();
    for (const BoosterRow& row : kBoosterTable) {
        BoosterStruct s;
        s.type = row.type;
        s.price = row.price;
        s.sprite = engine.sprites().Get(row.sprite);
        s.name = BoosterTypeName(row.type);
        table->listBoosterStruct.push_back(s);
    }
}

Booster* MakeBoosterButton(GameObject* parent, int k) {
    const Vec2 at{(k % 2 - 0.5f) * kBoosterTileGap, (0.5f - k / 2) * kBoosterTileGap - 30};
    Button* button =
        MakeButton(parent, "Booster_" + std::to_string(k), "btn_blue", kCentre, at, kBoosterTile);
    GameObject* o = button->gameObject();
    auto* booster = o->AddComponent<Booster>();
    booster->iBooster = MakeImage(o, "iBooster", "", kCentre, {0, 70}, {210, 210});
    booster->iBooster->preserveAspect = true;
    booster->tBoosterName = MakeLabel(o, "tBoosterName", "", kCentre, {0, -70}, {370, 80}, 46);
    booster->tPrice =
        MakeCounter(o, "pricePlate", "sprCoin", kBottom, {0, 60}, {230, 76}, "tPrice", "0");
    button->onClick.Subscribe([booster] { booster->OnClick(); });
    return booster;
}

Button* MakeCloseButton(GameObject* parent, Vec2 anchor, Vec2 position) {
    return MakeButton(parent, "bClose", "btn_round", anchor, position, {120, 120}, "",
                      "icon_close");
}

// The booster popup: the choice of boosters on a dimmed panel, and once one is armed only a
// plate with the how-to-use line, so the board takes the press that applies it.
GameObject* MakeBoosterPopup(GameObject* canvas) {
    GameObject* root = MakeStretched(canvas, "boosterPopup");
    auto* popup = root->AddComponent<BoosterPopup>();

    const Popup choice = MakePopup(root, "boosterGroup", kBoosterPanel);
    choice.root->SetActive(true);
    popup->boosterGroup = choice.root;
    Text* coins = MakeCounter(choice.header, "coinPill", "sprCoin", kCentre, {0, 6}, {320, 100},
                              "tCoin", "0");
    coins->gameObject()->AddComponent<CoinMirror>()->label = coins;
    std::shared_ptr<TextSizeGroup> names;
    for (int k = 0; k < 4; ++k) {
        popup->boostersList.push_back(MakeBoosterButton(choice.panel, k));
        names = ShareSize({popup->boostersList.back()->tBoosterName}, names);
    }
    MakeCloseButton(choice.panel, kTopRight, {-40, -40})->onClick.Subscribe([popup] {
        popup->Close();
    });
    // Offered by a game that ran out of room: the reason above the panel, and a way back to
    // the lose popup below it, so the choice never looks like a shop that opened by itself.
    GameObject* noSpace = MakeStretched(choice.root, "noSpaceLeft");
    Text* heading =
        MakeLabel(noSpace, "tNoSpaceLeft", "", kCentre, {0, kNoSpaceHeadingY}, {1000, 150}, 96);
    LocalizeUi(heading, "noSpaceLeft");
    Button* noThanks =
        MakeButton(noSpace, "bNoThanks", "btn_blue", kCentre, {0, kNoThanksY}, {560, 140}, " ");
    LocalizeUi(ButtonLabel(noThanks), "noThanks");
    noThanks->onClick.Subscribe([popup] { popup->Close(); });
    noSpace->SetActive(false);
    popup->noSpaceLeftGroup = noSpace;

    Image* plate = MakeImage(root, "howToUse", "panel", kBottom, {0, kHowToUseY}, {1000, 260});
    plate->raycastTarget = true;
    popup->howToUsePanel = plate->gameObject();
    popup->tHowToUse = MakeLabel(plate->gameObject(), "tHowToUse", "", {0, 0.5f}, {410, 0},
                                 {760, 220}, 52, kTextOnPanel);
    MakeCloseButton(plate->gameObject(), {1, 0.5f}, {-100, 0})->onClick.Subscribe([popup] {
        popup->Close();
    });
    plate->gameObject()->SetActive(false);

    OnBack(root, [popup] { popup->Close(); });
    root->SetActive(false);
    return root;
}

GameObject* MakePausePopup(GameObject* canvas) {
    const Popup p = MakePopup(canvas, "pausePopup", {860, 900});
    GameObject* root = p.root;
    GameObject* panel = p.panel;
    auto* pause = root->AddComponent<PauseControl>();
    MakeImage(p.header, "pauseIcon", "icon_pause", kCentre, {0, 6}, {110, 110});
    pause->bPlay =
        MakeButton(panel, "bPlay", "btn_green", kCentre, {0, 150}, {460, 170}, "", "icon_play");
    pause->bReplay = MakeButton(panel, "bReplay", "btn_round", kCentre, {-210, -120}, {170, 170},
                                "", "icon_replay");
    pause->bMenu =
        MakeButton(panel, "bMenu", "btn_round", kCentre, {0, -120}, {170, 170}, "", "icon_home");
    pause->bSound = MakeButton(panel, "bSound", "btn_round", kCentre, {210, -120}, {170, 170}, "",
                               "sprSoundOn");
    pause->bPlay->onClick.Subscribe([pause] { pause->Close(); });
    pause->bReplay->onClick.Subscribe([pause] { pause->Replay(); });
    pause->bMenu->onClick.Subscribe([pause] { pause->GotoMenu(); });
    pause->bSound->onClick.Subscribe([pause] { pause->ChangeSoundStatus(); });
    OnBack(root, [pause] { pause->Close(); });
    return root;
}

// The tutorial line sits over the lower board like a speech bubble; it takes no presses, so
// the touch that closes it also picks up a shape.
TutorialControl* MakeTutorial(Engine& engine, GameObject* canvas) {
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
    hand->render = AddSprite(handObject, "", 40, {1.6f, 1.9f});
    hand->sprClick = engine.sprites().Get("tutorial_hand_pressed");
    hand->sprRelease = engine.sprites().Get("tutorial_hand");
    hand->render->sprite = hand->sprRelease;
    handObject->SetActive(false);
    tutorial->tutorialHand = hand;
    return tutorial;
}

}  // namespace

void BuildPlayScene(Engine& engine) {
    GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform().localPosition = {0, 0, -10};
    cameraObject->AddComponent<Camera>()->backgroundColor = Color::Hex(0x1B1446);

    GameObject* background = engine.CreateObject("background");
    background->transform().localPosition = {0, 0, 5};
    SpriteRenderer* backdrop = AddSprite(background, "bg_play", -10);
    backdrop->coverView = true;
    backdrop->staticLayer = true;

    BlockColorDefine* colors = MakeColorTable(engine);
    MakeBoosterTable(engine);

    GameObject* controlObject = engine.CreateObject("GameplayControl");
    auto* game = controlObject->AddComponent<GameplayControl>();

    GameObject* board = engine.CreateObject("board");
    board->transform().localPosition = {0, kBoardY, 0};
    GameObject* frame = engine.CreateObject("boardFrame", board);
    AddSprite(frame, "sprBoard", 0, {kFrameSide, kFrameSide})->staticLayer = true;
    game->board = board;
    game->viewBounds = PlayViewBounds{kBoardY + kFrameSide / 2, kTrayY - kTrayBackSize.y / 2,
                                      std::max(kFrameSide, kTrayBackSize.x) / 2, kTopBarHeight};
    game->gridPrefap = MakeGridPrefab();
    game->coinPrefap = MakeCoinPrefab();
    game->laterPictures = MakeLaterPictures(engine, *colors);

    GameObject* trayBack = engine.CreateObject("blockBg");
    trayBack->transform().localPosition = {0, kTrayY, 1};
    // The tray's plate lies under the board's frame in the drawing order: it is one of the still
    // layers with them, or the frame and the cells could not be kept together in one picture.
    SpriteRenderer* trayPlate = AddSprite(trayBack, "pill", 0, kTrayBackSize);
    trayPlate->color = kWhite.WithAlpha(0.55f);
    trayPlate->staticLayer = true;
    game->blockBg = trayBack;
    GameObject* trayHome = engine.CreateObject("blockBgPos");
    trayHome->transform().localPosition = trayBack->transform().localPosition;
    game->blockBgPos = trayHome;

    for (int k = 0; k < 3; ++k) {
        Block* place = MakeBlock(engine, "startBlock" + std::to_string(k), 10);
        place->gameObject()->transform().localPosition = {(k - 1) * kTraySpacing, kTrayY, 0};
        game->listStartBlock[k] = place;
    }
    // The dragged copy passes over the top bar as the finger nears the board's top rows.
    game->moveBlock = MakeBlock(engine, "moveBlock", kOverUiSortingOrder);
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
    MakeTopBar(engine, canvas, top, game);

    // The tutorial line sits under every popup.
    Ref<TutorialControl> tutorial = MakeTutorial(engine, canvas);
    game->onTutorialHand.Subscribe([tutorial](bool shown) {
        if (TutorialControl* t = tutorial.get()) t->ShowHand(shown);
    });

    GameObject* popups = MakeCanvas(engine, "PopupCanvas", kPopupCanvasOrder);
    MakeWinPopup(popups, game);
    MakeLosePopup(popups, game);
    top->boosterPopup = MakeBoosterPopup(popups);
    game->onBoosterCell.Subscribe([](Grid* cell) {
        if (BoosterPopup* popup = BoosterPopup::instance.get(); popup && cell)
            popup->ApplyOnCell(*cell);
    });
    top->pausePopup = MakePausePopup(popups);
    MakeTargetPopup(popups, game);
    game->targetPopup->SetActive(true);

    // With no popup shown, back pauses the game, as the pause button does; not while a shape is
    // in the hand, nor once the game has ended and its popup is on the way.
    MakeBackKey(engine, [game, top] {
        if (game->isWin || game->isFailed || game->startBlock()) return;
        top->ShowPausePopup();
    });
}

}  // namespace tf
