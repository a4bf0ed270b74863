// The level map: background pieces stacked into one tall map, 99 level buttons along the
// winding trail, the marker, and the coin, lives and out-of-lives popup around it.
#include <cmath>
#include <numbers>

#include "ads/admob.h"
#include "data/game_manager.h"
#include "meta/coin_counter.h"
#include "meta/more_heart_popup.h"
#include "meta/select_level_controler.h"
#include "platform/animator.h"
#include "platform/components.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "scenes/back_key.h"
#include "scenes/game_scenes.h"
#include "scenes/ui_kit.h"

namespace tf {
namespace {

using namespace ui_kit;

// One background piece is a 1080×1920 picture: 10.8 × 19.2 world units.
constexpr float kPieceWidth = 10.8f;
constexpr float kPieceHeight = 19.2f;
constexpr float kSeamOverlap = 0.06f;
constexpr float kTrailAmplitude = 2.5f;
constexpr float kButtonSize = 1.5f;
constexpr float kFirstButtonY = -5.2f;
constexpr float kTopMargin = 5.0f;
constexpr int kMapLevels = 99;
constexpr float kStarSize = 0.44f;
constexpr float kStarSpacing = 0.46f;
// The land beside the map, on a screen wider than the map: under the pieces, so the trail's
// column is always drawn whole over it.
constexpr int kBeyondOrder = -11;
// How much wider than the map a view must be before the land beside it shows more than the
// map's edge (world units: a fraction of a pixel).
constexpr float kWiderThanTheMap = 0.01f;
// The top bar's height, reference pixels.
constexpr float kBarHeight = 220;
// How far a level's button reaches with its stars below (0.86 + half a star) and the marker's
// lifted pin above (0.66 + half the pin), with some air: what must show of the level to play.
constexpr float kLevelReach = 1.45f;
// Drawing orders over the trail: button 2, number 4, star slots 5, stars 6, marker 7.
constexpr int kStarOrder = 5;
constexpr int kMarkerOrder = 7;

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

// The land on both sides of the map, as wide as the view needs: copies of each piece laid side
// by side outwards. Once the view is wider than the map they are the piece's land without its
// trail, so no second road runs beside the first, every other one mirrored, so each edge meets
// its neighbour's own edge; drawn in the land's own colours, as a dimmed side would band the
// screen. While the view is the map's width, all that shows of them is through the map's
// outermost column of pixels, which the picture leaves faint: there they are the piece itself,
// unmirrored, so that an opaque edge of the same ground lies under it and not the dark.
void LayLandBeside(Engine& engine, float viewHalfWidth) {
    GameObject* map = engine.FindObject("Map");
    if (!map) return;
    const float reach = viewHalfWidth - kPieceWidth / 2;
    const int perSide =
        std::max(1, int(std::ceil((reach - kWiderThanTheMap) / (kPieceWidth - kSeamOverlap))));
    const bool wider = reach > kWiderThanTheMap;
    int k = 0;
    for (const auto& owned : map->children()) {
        GameObject* piece = owned.get();
        ++k;
        const auto* own = piece->GetComponent<SpriteRenderer>();
        if (!own) continue;
        const std::string land = "map_land_" + std::to_string(k);
        const bool hasLand = engine.resources().Find("sprites/" + land + ".svg").has_value();
        const std::string art = wider && hasLand ? land : "map_bg_" + std::to_string(k);
        const SpriteRef picture = engine.sprites().Get(art);
        for (const float side : {-1.0f, 1.0f})
            for (int n = 1; n <= perSide; ++n) {
                const std::string name = (side < 0 ? "left" : "right") + std::to_string(n);
                GameObject* beyond = piece->Find(name);
                SpriteRenderer* sr = nullptr;
                if (!beyond) {
                    beyond = engine.CreateObject(name, piece);
                    // Each reaches a little under its inner neighbour, as the pieces do under
                    // each other.
                    beyond->transform().localPosition = {side * n * (kPieceWidth - kSeamOverlap), 0,
                                                         0};
                    sr = AddSprite(beyond, art, kBeyondOrder, own->size);
                } else {
                    sr = beyond->GetComponent<SpriteRenderer>();
                }
                if (!sr) continue;
                sr->sprite = picture;
                sr->flipX = wider && n % 2 == 1;
            }
    }
}

// Fits the map camera to the screen, when the map is built and whenever the window is resized:
// the view's height (the map's width across a portrait screen; four units on a landscape one, so
// the buttons stay large enough to tap and several levels show at once), the finger's scale and
// the camera's stops. The camera keeps its place on the map, within the new stops.
class MapViewFit : public Behaviour {
  public:
    void Fit() {
        const Vec2 screen = engine().screenSize();
        auto* cam = gameObject()->GetComponent<Camera>();
        auto* scroller = gameObject()->GetComponent<WorldCameraBehaviour>();
        GameObject* map = engine().FindObject("Map");
        if (!cam || !scroller || screen.x <= 0 || screen.y <= 0) return;
        cam->orthographicSize = std::max(5.4f / (screen.x / screen.y), 4.0f);
        // Half a world unit per screen pixel of the finger, applied twice: the map sticks to it.
        scroller->uiworldRatio = cam->orthographicSize / screen.y;
        if (auto* measure = map ? map->GetComponent<MapGenerator>() : nullptr) measure->Measure();
        const float half = cam->orthographicSize;
        LayLandBeside(engine(), half * screen.x / screen.y);
        scroller->targetPosition =
            scroller->boundary.ClampCameraPosition(scroller->targetPosition, half);
        transform().localPosition =
            scroller->boundary.ClampCameraPosition(transform().localPosition, half);
        fitted_ = screen;
    }
    void Update() override {
        if (engine().screenSize() != fitted_) Fit();
    }

  private:
    Vec2 fitted_;
};

AnimClip Loop(std::vector<AnimKey> keys) {
    AnimClip clip;
    clip.loop = true;
    clip.ease = Ease::InOutQuad;
    clip.keys = std::move(keys);
    return clip;
}

// The marker's pin bobs over the newest level's shoulder on the side away from the next
// button, wherever the trail turns, so it never covers the level to play next.
class MarkerLean : public Behaviour {
  public:
    Animator* pin = nullptr;
    void Start() override {
        if (!pin) return;
        SelectLevelControler* map = SelectLevelControler::instance.get();
        GameObject* next =
            map ? engine().FindObject("Level_" + std::to_string(map->highlightLevel + 1)) : nullptr;
        const bool nextOnLeft = next && next->transform().position().x < transform().position().x;
        // Beside the shoulder rather than over it: the next button may lie almost straight above.
        const float x = nextOnLeft ? 0.92f : -0.92f;
        const Vec3 rest{x, 0.5f, -1}, lifted{x, 0.66f, -1};
        pin->transform().localPosition = rest;
        pin->clips["bob"] = Loop({{0, rest, std::nullopt, std::nullopt},
                                  {0.5f, lifted, std::nullopt, std::nullopt},
                                  {1.0f, rest, std::nullopt, std::nullopt}});
        pin->framesPerSecond = kAmbientFramesPerSecond;
        pin->Play("bob");
    }
};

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
    // The stars sit in a small arc centred under the button, each over its empty slot.
    button->starSlots = engine.CreateObject("starSlots", o);
    button->starGroup = engine.CreateObject("stars", o);
    for (int k = 0; k < 3; ++k) {
        const Vec3 at{(k - 1) * kStarSpacing, k == 1 ? -0.86f : -0.76f, 0};
        GameObject* slot = engine.CreateObject("slot" + std::to_string(k + 1), button->starSlots);
        slot->transform().localPosition = at;
        AddSprite(slot, "sprStarEmpty", kStarOrder, {kStarSize, kStarSize});
        GameObject* star = engine.CreateObject("star" + std::to_string(k + 1), button->starGroup);
        star->transform().localPosition = at;
        AddSprite(star, "sprStar", kStarOrder + 1, {kStarSize, kStarSize});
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
    MakeImage(panel->gameObject(), "heartEmpty", "sprHeartEmpty", kCentre, {0, 222}, {200, 200});
    // The wait for the next life, under the empty heart it will fill.
    popup->tNextLife = MakeLabel(panel->gameObject(), "tNextLife", "", kCentre, {0, 80}, {760, 70},
                                 50, kTextOnPanel);
    popup->tNextLife->outline = kClear;
    popup->tFillLife = MakeLabel(panel->gameObject(), "tFillLife", "", kCentre, {0, -38},
                                 {760, 136}, 44, kTextOnPanel);
    popup->tFillLife->outline = kClear;
    popup->bBuy = MakeButton(panel->gameObject(), "bBuy", "btn_green", kCentre, {0, -215},
                             {520, 160}, " ", "sprCoin");
    popup->bBuyText = popup->bBuy->gameObject()->Find("label")->GetComponent<Text>();
    Button* watch =
        MakeButton(panel->gameObject(), "bWatch", "btn_blue", kCentre, {0, -385}, {520, 150}, " ");
    popup->bWatchText = watch->gameObject()->Find("label")->GetComponent<Text>();
    ShareSize({popup->bBuyText, popup->bWatchText});
    Button* close = MakeButton(panel->gameObject(), "bClose", "btn_round", kTopRight, {-40, -40},
                               {120, 120}, "", "icon_close");
    popup->bBuy->onClick.Subscribe([popup] { popup->Buy(); });
    watch->onClick.Subscribe([popup] { popup->WatchAd(); });
    // No video ready, no advert button: a tap would show nothing.
    watch->gameObject()->SetActive(false);
    root->AddComponent<VideoOfferShown>()->offer = watch->gameObject();
    close->onClick.Subscribe([popup] { popup->Close(); });
    OnBack(root, [popup] { popup->Close(); });
    map->MoreHeartPopup = root;
}

}  // namespace

void BuildMapScene(Engine& engine) {
    GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform().localPosition = {0, 0, -10};
    cameraObject->AddComponent<Camera>()->backgroundColor = Color::Hex(0x1B1446);
    auto* scroller = cameraObject->AddComponent<WorldCameraBehaviour>();
    scroller->lerpValue = 0.25f;
    auto* fit = cameraObject->AddComponent<MapViewFit>();

    GameObject* mapRoot = engine.CreateObject("Map");
    const int pieces = PieceCount(engine);
    for (int k = 0; k < pieces; ++k) {
        GameObject* piece = engine.CreateObject("piece" + std::to_string(k + 1), mapRoot);
        // Every piece but the topmost reaches a little under the next one: at the fractional
        // positions of a glide the two edges round apart and would leave a dark line.
        const float overlap = k + 1 < pieces ? kSeamOverlap : 0;
        piece->transform().localPosition = {0, k * kPieceHeight + overlap / 2, 5};
        const std::string art = "map_bg_" + std::to_string(k + 1);
        AddSprite(piece, art, -10, {kPieceWidth, kPieceHeight + overlap});
    }
    mapRoot->AddComponent<MapGenerator>()->cam = scroller;
    fit->Fit();
    // The map opens at its start, the view's bottom on the map's bottom.
    scroller->targetPosition = {0, scroller->boundary.minY, -10};
    cameraObject->transform().localPosition = scroller->targetPosition;

    auto* map = engine.CreateObject("SelectLevelControler")->AddComponent<SelectLevelControler>();
    map->worldCamera = scroller;
    map->topBarHeight = kBarHeight;
    map->levelReach = kLevelReach;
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

    // Created after the buttons, so it starts once they have put it on the newest level.
    GameObject* marker = engine.CreateObject("highLight");
    GameObject* pin = engine.CreateObject("pin", marker);
    AddSprite(pin, "map_marker", kMarkerOrder, {0.72f, 0.96f});
    auto* lean = marker->AddComponent<MarkerLean>();
    lean->pin = pin->AddComponent<Animator>();
    map->highLight = marker;

    GameObject* canvas = MakeCanvas(engine, "MapCanvas", 0);
    // Presses on the bar do not reach the level buttons under it.
    GameObject* bar = MakeTopBar(canvas, kBarHeight);
    // The plus at the pill's end opens the coin shop; the coin count keeps clear of it.
    constexpr float kPillX = -300, kPillWidth = 300, kPlusX = -150, kPlusSide = 84;
    map->tCoin = MakeCounter(bar, "coinPill", "sprCoin", kCentre, {kPillX, 0}, {kPillWidth, 90},
                             "tCoin", "0", kPillX + kPillWidth / 2 - (kPlusX - kPlusSide / 2));
    map->tCoin->gameObject()->AddComponent<CoinCounter>();
    map->bMoreCoin = MakeButton(bar, "bMoreCoin", "btn_green", kCentre, {kPlusX, 0},
                                {kPlusSide, kPlusSide}, "", "icon_plus");
    map->bMoreCoin->onClick.Subscribe([map] { map->ShowMoreCoinPopup(); });
    // The coin count itself is the way into the shop too, not only the small plus.
    bar->Find("coinPill")->AddComponent<Button>()->onClick.Subscribe([map] {
        map->ShowMoreCoinPopup();
    });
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

    GameObject* popups = MakeCanvas(engine, "MapPopupCanvas", kPopupCanvasOrder);
    MakeMoreHeartPopup(popups, map);
    MakeBackKey(engine, [map] { map->GoToHome(); });
}

}  // namespace tf
