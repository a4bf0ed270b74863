// The level map: background pieces stacked into one tall map, 99 level buttons along the
// winding trail, the marker, and the coin, lives and out-of-lives popup around it.
#include <cmath>
#include <numbers>

#include "data/game_manager.h"
#include "meta/more_heart_popup.h"
#include "meta/select_level_controler.h"
#include "platform/animator.h"
#include "platform/components.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "scenes/game_scenes.h"
#include "scenes/ui_kit.h"

namespace tf {
namespace {

using namespace ui_kit;

// One background piece is a 1080×1920 picture: 10.8 × 19.2 world units.
constexpr float kPieceWidth = 10.8f;
constexpr float kPieceHeight = 19.2f;
constexpr float kTrailAmplitude = 2.5f;
constexpr float kButtonSize = 1.5f;
constexpr float kFirstButtonY = -5.2f;
constexpr float kTopMargin = 5.0f;
constexpr int kMapLevels = 99;

// The trail drawn on every piece: x = 2.5·sin(2πt), t running 0 → 1 from a piece's bottom to
// its top.
float TrailX(float y) {
    float t = std::fmod((y + kPieceHeight / 2) / kPieceHeight, 1.0f);
    if (t < 0) t += 1;
    return kTrailAmplitude * std::sin(2 * std::numbers::pi_v<float> * t);
}

int PieceCount(Engine& engine) {
    int n = 0;
    while (engine.resources().Find("sprites/map_bg_" + std::to_string(n + 1) + ".svg")) ++n;
    return std::max(n, 1);
}

AnimClip Loop(std::vector<AnimKey> keys) {
    AnimClip clip;
    clip.loop = true;
    clip.ease = Ease::InOutQuad;
    clip.keys = std::move(keys);
    return clip;
}

GameObject* MakeLevelButton(Engine& engine, GameObject* parent, int level, Vec3 at) {
    GameObject* o = engine.CreateObject("Level_" + std::to_string(level), parent);
    o->transform().localPosition = at;
    AddSprite(o, "level_locked", 2, {kButtonSize, kButtonSize});
    o->AddComponent<BoxCollider2D>()->size = {kButtonSize, kButtonSize};
    auto* button = o->AddComponent<LevelBtn>();
    button->level = level;
    GameObject* number = engine.CreateObject("number", o);
    number->transform().localPosition = {0, 0.05f, 0};
    button->number = number->AddComponent<TextMesh>();
    button->number->characterSize = 0.62f;
    button->number->outline = Color::Hex(0x2A1B5E);
    button->number->sortingOrder = 4;
    button->starGroup = engine.CreateObject("stars", o);
    for (int k = 0; k < 3; ++k) {
        GameObject* star = engine.CreateObject("star" + std::to_string(k + 1), button->starGroup);
        star->transform().localPosition = {(k - 1) * 0.46f, k == 1 ? -0.86f : -0.76f, 0};
        AddSprite(star, "sprStar", 5, {0.44f, 0.44f});
        button->stars[k] = star;
    }
    return o;
}

void MakeMoreHeartPopup(GameObject* canvas, SelectLevelControler* map) {
    const Popup p = MakePopup(canvas, "moreHeartPopup", {900, 980});
    GameObject* root = p.root;
    auto* panel = p.panel->GetComponent<Image>();
    auto* popup = root->AddComponent<MoreHeartPopup>();
    popup->tNoLife = MakeTitle(p, "tNoLife", 72);
    MakeImage(panel->gameObject(), "heartEmpty", "sprHeartEmpty", kCentre, {0, 190}, {230, 230});
    popup->tFillLife = MakeLabel(panel->gameObject(), "tFillLife", "", kCentre, {0, -10},
                                 {760, 150}, 48, kTextOnPanel);
    popup->tFillLife->outline = kClear;
    popup->bBuy = MakeButton(panel->gameObject(), "bBuy", "btn_green", kCentre, {0, -190},
                             {520, 160}, " ", "sprCoin");
    popup->bBuyText = popup->bBuy->gameObject()->Find("label")->GetComponent<Text>();
    Button* watch =
        MakeButton(panel->gameObject(), "bWatch", "btn_blue", kCentre, {0, -370}, {520, 150}, " ");
    popup->bWatchText = watch->gameObject()->Find("label")->GetComponent<Text>();
    Button* close = MakeButton(panel->gameObject(), "bClose", "btn_round", kTopRight, {-40, -40},
                               {120, 120}, "", "icon_close");
    popup->bBuy->onClick.Subscribe([popup] { popup->Buy(); });
    watch->onClick.Subscribe([popup] { popup->WatchAd(); });
    close->onClick.Subscribe([popup] { popup->Close(); });
    map->MoreHeartPopup = root;
}

}  // namespace

void BuildMapScene(Engine& engine) {
    const Vec2 screen = engine.screenSize();
    GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform().localPosition = {0, 0, -10};
    auto* cam = cameraObject->AddComponent<Camera>();
    cam->orthographicSize = std::max(5.4f / std::max(0.1f, screen.x / screen.y), 4.0f);
    cam->backgroundColor = Color::Hex(0x1B1446);
    auto* scroller = cameraObject->AddComponent<WorldCameraBehaviour>();
    scroller->lerpValue = 0.25f;
    // Half a world unit per screen pixel of the finger, applied twice: the map sticks to it.
    scroller->uiworldRatio = cam->orthographicSize / std::max(1.0f, screen.y);
    scroller->targetPosition = {0, 0, -10};

    GameObject* mapRoot = engine.CreateObject("Map");
    const int pieces = PieceCount(engine);
    for (int k = 0; k < pieces; ++k) {
        GameObject* piece = engine.CreateObject("piece" + std::to_string(k + 1), mapRoot);
        piece->transform().localPosition = {0, k * kPieceHeight, 5};
        AddSprite(piece, "map_bg_" + std::to_string(k + 1), -10, {kPieceWidth, kPieceHeight});
    }
    mapRoot->AddComponent<MapGenerator>()->cam = scroller;

    auto* map = engine.CreateObject("SelectLevelControler")->AddComponent<SelectLevelControler>();
    map->worldCamera = scroller;
    map->sprLevelButtonPassed = engine.sprites().Get("level_unlocked");
    map->sprLevelButtonNoPassed = engine.sprites().Get("level_locked");

    GameObject* levels = engine.CreateObject("Levels");
    const float top = pieces * kPieceHeight - kPieceHeight / 2;
    const float lastY = top - kTopMargin;
    Vec3 previous;
    for (int level = 1; level <= kMapLevels; ++level) {
        if (!GameManager::Stage(level)) continue;  // a level without a record is never offered
        const float y =
            kFirstButtonY + (lastY - kFirstButtonY) * (level - 1) / float(kMapLevels - 1);
        const Vec3 at{TrailX(y), y, 0};
        if (level > 1)
            for (int d = 1; d <= 2; ++d) {
                const float f = d / 3.0f;
                const float dy = previous.y + (y - previous.y) * f;
                GameObject* dot = engine.CreateObject("dot", levels);
                dot->transform().localPosition = {TrailX(dy), dy, 0};
                AddSprite(dot, "map_path_dot", 1, {0.32f, 0.32f});
            }
        MakeLevelButton(engine, levels, level, at);
        map->lastMapLevel = level;
        previous = at;
    }

    GameObject* marker = engine.CreateObject("highLight");
    GameObject* pin = engine.CreateObject("pin", marker);
    // The pin leans over the newest level's left shoulder, clear of the next button.
    const Vec3 rest{-0.62f, 0.78f, -1}, lifted{-0.62f, 0.98f, -1};
    pin->transform().localPosition = rest;
    AddSprite(pin, "map_marker", 6, {0.72f, 0.96f});
    auto* bob = pin->AddComponent<Animator>();
    bob->clips["bob"] = Loop({{0, rest, std::nullopt, std::nullopt},
                              {0.5f, lifted, std::nullopt, std::nullopt},
                              {1.0f, rest, std::nullopt, std::nullopt}});
    bob->Play("bob");
    map->highLight = marker;

    GameObject* canvas = MakeCanvas(engine, "MapCanvas", 0);
    // Presses on the bar do not reach the level buttons under it.
    GameObject* bar = MakeTopBar(canvas, 220);
    map->tCoin =
        MakeCounter(bar, "coinPill", "sprCoin", kCentre, {-300, 0}, {300, 90}, "tCoin", "0");
    // The plus at the pill's end opens the coin shop.
    map->bMoreCoin =
        MakeButton(bar, "bMoreCoin", "btn_green", kCentre, {-150, 0}, {84, 84}, "", "icon_plus");
    map->bMoreCoin->onClick.Subscribe([map] { map->ShowMoreCoinPopup(); });
    GameObject* hearts = MakeRect(bar, "hearts", kCentre, {200, 12}, {480, 110});
    for (int k = 0; k < 5; ++k) {
        const Vec2 at{(k - 2) * 88.0f, 0};
        MakeImage(hearts, "heartSlot" + std::to_string(k), "sprHeartEmpty", kCentre, at, {80, 80});
        map->heartList.push_back(
            MakeImage(hearts, "heart" + std::to_string(k), "sprHeart", kCentre, at, {80, 80})
                ->gameObject());
    }
    map->tHeartTime = MakeLabel(bar, "tHeartTime", "", kCentre, {200, -62}, {300, 56}, 40);
    map->tHeartTime->gameObject()->SetActive(false);

    GameObject* corner = MakeStretched(canvas, "corner");
    map->bHome = MakeButton(corner, "bHome", "btn_round", kBottomLeft, {120, 130}, {150, 150}, "",
                            "icon_home");
    map->bSound = MakeButton(corner, "bSound", "btn_round", kBottomRight, {-120, 130}, {150, 150},
                             "", "sprSoundOn");
    map->bHome->onClick.Subscribe([map] { map->GoToHome(); });
    map->bSound->onClick.Subscribe([map] { map->bSoundClick(); });

    GameObject* popups = MakeCanvas(engine, "MapPopupCanvas", 10);
    MakeMoreHeartPopup(popups, map);
}

}  // namespace tf
