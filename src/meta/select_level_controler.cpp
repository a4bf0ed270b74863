#include "meta/select_level_controler.h"

#include <algorithm>
#include <climits>

#include "ads/admob.h"
#include "data/game_manager.h"
#include "data/wallet.h"
#include "meta/audio_manager.h"
#include "meta/load_scene_fading.h"
#include "meta/shop_requests.h"
#include "meta/timer_control.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tf {
namespace {

std::string FloatText(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

// ---- camera ----

void WorldCameraBehaviour::Update() {
    Input& input = engine().input();
    // Presses while a popup has stopped the clock belong to the popup, not to the map.
    if (engine().time().timeScale <= 0) {
        pendingDown_ = pendingUp_ = false;
        isDragging = false;
        return;
    }
    if (input.GetMouseButtonDown()) pendingDown_ = true;
    if (input.GetMouseButtonUp()) pendingUp_ = true;
}

void WorldCameraBehaviour::FixedUpdate() {
    if (engine().time().timeScale <= 0) return;
    Input& input = engine().input();
    Camera* cam = gameObject()->GetComponent<Camera>();
    if (pendingDown_) {
        pendingDown_ = false;
        const Vec2 at = input.pressPosition();
        if (GameObject* hit = engine().PointerTargetAt(at)) {
            // A press on a button (or on the map's controls) never drags the map.
            btnSelected = hit->GetComponent<LevelBtn>();
        } else {
            isDragging = true;
            tempPosition = {at.x, at.y, 0};
        }
    }
    if (pendingUp_) {
        pendingUp_ = false;
        btnSelected = nullptr;
        isDragging = false;
    }
    if (input.GetMouseButton() && isDragging && cam) {
        const Vec2 p = input.mousePosition();
        // Screen y grows downwards: the finger moving up (smaller y) moves the camera down.
        const float dy = -(p.y - tempPosition.y);
        targetPosition.y -= dy * uiworldRatio * 2;
        targetPosition = boundary.ClampCameraPosition(targetPosition, cam->orthographicSize);
        tempPosition = {p.x, p.y, 0};
    }
    // The glide closes a share of the way each step; within a fraction of a pixel it lands, or
    // rounding would leave it an unseen step short for good and the map would never rest.
    constexpr float kLanded = 1e-4f;  // world units; a screen pixel is some 0.02
    const Vec3 next = Vec3::Lerp(transform().localPosition, targetPosition, lerpValue);
    transform().localPosition = (targetPosition - next).Length() < kLanded ? targetPosition : next;
}

void MapGenerator::Measure() {
    const auto& children = gameObject()->children();
    if (children.empty() || !cam) return;
    GameObject* last = children.back().get();
    auto* sr = last->GetComponent<SpriteRenderer>();
    if (!sr) return;
    const float top = last->transform().position().y + sr->WorldSize().y / 2;
    // A view shorter than a piece (a landscape screen) would otherwise never reach the first
    // levels at the map's bottom, and a taller one would show the dark below it; on a phone's
    // screen, whose view is one piece tall, this is the map's middle line.
    float lowest = 0;
    GameObject* first = children.front().get();
    const auto* firstSprite = first->GetComponent<SpriteRenderer>();
    const auto* view = cam->gameObject()->GetComponent<Camera>();
    if (firstSprite && view)
        lowest = first->transform().position().y - firstSprite->WorldSize().y / 2 +
                 view->orthographicSize;
    cam->SetBoundary(lowest, top);
}

// ---- the map's controller ----

int SelectLevelControler::coin() const {
    return Wallet::Coins();
}

void SelectLevelControler::Awake() {
    instance = this;
}

void SelectLevelControler::Start() {
    if (AudioManager* audio = AudioManager::instance.get(); audio && bSound)
        bSound->SetIcon(audio->GetSoundStatus());
    InitHeart();
    // The countdown is up from the first frame, not only from the life timer's next tick: a
    // player who opens the out-of-lives popup at once (which stops that tick) still sees it.
    if (TimerControl* timer = TimerControl::instance.get()) timer->ShowCountdown();
}

void SelectLevelControler::InitHeart() {
    for (size_t i = 0; i < heartList.size(); ++i)
        if (heartList[i])
            heartList[i]->SetActive(static_cast<int>(i) < GameManager::dataSave.heart);
}

void SelectLevelControler::bSoundClick() {
    AudioManager* audio = AudioManager::instance.get();
    if (audio && bSound) bSound->SetIcon(audio->ChangeSoundStatus());
}

void SelectLevelControler::PlayLevel(int level) {
    if (LoadSceneFading::Busy()) return;
    // No tray could be filled: the level does not start, and no life goes on it.
    if (GameManager::listBlockData.empty()) {
        Log::Error("<color=red>Level " + std::to_string(level) +
                   " cannot be played: there is no shape pool; it is not started</color>");
        return;
    }
    GameManager::currentLevel = level;
    GameManager::dataSave.lastLevel = level;
    GameManager::SaveData();
    LoadSceneFading::LoadScene("scn_play");
}

void SelectLevelControler::GoToHome() {
    if (LoadSceneFading::Busy()) return;
    LoadSceneFading::LoadScene("scn_home");
    if (Admob* ads = Admob::instance.get()) ads->ShowBanner();
}

bool SelectLevelControler::ShowsWhole(float y, float cameraY) const {
    const Camera* camera =
        worldCamera ? worldCamera->gameObject()->GetComponent<Camera>() : nullptr;
    const Vec2 screen = engine().screenSize();
    if (!camera || screen.y <= 0) return true;
    const float half = camera->orthographicSize;
    // The bar scales with the screen, not with the camera.
    const float bar = topBarHeight * Canvas::ScaleFor(screen) / screen.y * 2 * half;
    return y - levelReach >= cameraY - half && y + levelReach <= cameraY + half - bar;
}

// ---- level buttons ----

void LevelBtn::Start() {
    auto& save = GameManager::dataSave;
    SelectLevelControler* map = SelectLevelControler::instance.get();
    WorldCameraBehaviour* cam = map ? map->worldCamera : nullptr;
    const float y = transform().position().y;
    const int last = map && map->lastMapLevel > 0 ? map->lastMapLevel : INT_MAX;
    const int next = std::min(save.lastLevel, last - 1) + 1;
    const int newest = std::min(save.levelMax, last);
    // The map opens where the level to play next shows whole: at its start when it shows there,
    // else centred on it as far as the map reaches.
    if (cam && level == next && !map->ShowsWhole(y, cam->targetPosition.y)) {
        cam->targetPosition = {0, y, -10};
        Log::Info("targetPos = " + FloatText(y));
        Camera* camera = cam->gameObject()->GetComponent<Camera>();
        const float half = camera ? camera->orthographicSize : 0;
        cam->targetPosition = cam->boundary.ClampCameraPosition(cam->targetPosition, half);
        Log::Info("targetPosClamp = " + FloatText(cam->targetPosition.y));
        cam->transform().localPosition = cam->targetPosition;
    }
    if (map && level == newest) {
        Log::Info("leve max is " + std::to_string(level));
        if (map->highLight) {
            const Vec3 at = transform().position();
            map->highLight->transform().setPosition(
                {at.x, at.y, map->highLight->transform().position().z});
        }
        map->highlightLevel = level;
    }
    spr = gameObject()->GetComponent<SpriteRenderer>();
    TextInit();
    StarInit();
    SpriteInit();
}

void LevelBtn::TextInit() {
    if (!number) return;
    number->text = std::to_string(level);
    Vec3 p = number->transform().localPosition;
    p.z = -2;
    number->transform().localPosition = p;
}

void LevelBtn::StarInit() {
    const StageModule* stage = GameManager::Stage(level);
    const int earned = stage ? stage->stars : 0;
    const int shown = earned >= 1 && earned <= 3 ? earned : 0;
    for (int k = 0; k < 3; ++k)
        if (stars[k]) stars[k]->SetActive(k < shown);
    if (starSlots) starSlots->SetActive(level <= GameManager::dataSave.levelMax);
}

void LevelBtn::SpriteInit() {
    SelectLevelControler* map = SelectLevelControler::instance.get();
    if (!spr || !map) return;
    spr->sprite = level > GameManager::dataSave.levelMax ? map->sprLevelButtonNoPassed
                                                         : map->sprLevelButtonPassed;
}

void LevelBtn::OnPointerDown() {
    if (spr) spr->color = {0.8f, 0.8f, 0.8f, spr->color.a};
}

void LevelBtn::OnPointerUp() {
    if (spr) spr->color = {1, 1, 1, spr->color.a};
    if (engine().time().timeScale <= 0 || LoadSceneFading::Busy()) return;
    auto& save = GameManager::dataSave;
    if (level > save.levelMax) return;
    // A button whose level has no record is never offered (the map places none).
    if (!GameManager::Stage(level)) return;
    // A level that opens something is a button to the player, and answers as one.
    engine().buttonClicked.Raise();
    SelectLevelControler* map = SelectLevelControler::instance.get();
    if (save.heart < 1) {
        if (map && map->MoreHeartPopup) map->MoreHeartPopup->SetActive(true);
        return;
    }
    SelectLevelControler::PlayLevel(level);
}

void SelectLevelControler::ShowMoreCoinPopup() {
    ShopRequests::OpenCoinShop();
}

}  // namespace tf
