// The loading scene: the persistent objects of the whole run, and the loading screen.
#include <algorithm>
#include <cmath>

#include "ads/admob.h"
#include "board/gameplay_control.h"
#include "data/game_config.h"
#include "data/game_manager.h"
#include "data/loading_control.h"
#include "meta/audio_manager.h"
#include "meta/fading.h"
#include "meta/load_scene_fading.h"
#include "meta/scene_components.h"
#include "meta/timer_control.h"
#include "payments/deposit_info_ui.h"
#include "payments/order_desk.h"
#include "payments/pay_center_manager.h"
#include "platform/animator.h"
#include "platform/components.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "play_ui/ui_top_control.h"
#include "scenes/audio_clips.h"
#include "scenes/game_scenes.h"
#include "scenes/shop_prefabs.h"
#include "scenes/ui_kit.h"
#include "server/function_define.h"
#include "server/server_api_manager.h"
#include "server/waitting_ui.h"

namespace tf {
namespace {

using namespace ui_kit;

constexpr Vec2 kBarSize{700, 60};
constexpr float kBarY = 560;
constexpr float kLogoY = -520;
// Waiting indicators draw above every popup.
constexpr int kWaitingCanvasOrder = 30;
constexpr Vec2 kWaitCardSize{560, 380};
constexpr float kSpinnerRadius = 62;

// One waiting indicator: a dimmed cover that keeps presses from what is under it, a card with a
// ring of the game's squares that a bright one runs round, and the request's description.
GameObject* MakeWaitingCell(Engine& engine, GameObject* parent) {
    GameObject* cell = MakeStretched(parent, "Cell");
    auto* dim = cell->AddComponent<Image>();
    dim->color = Color::Hex(0x0B0820, 0.45f);
    dim->raycastTarget = true;
    Image* card = MakeImage(cell, "Content", "panel", kCentre, {0, 0}, kWaitCardSize);
    auto* spinner = MakeRect(card->gameObject(), "Spinner", kCentre, {0, 60}, {200, 200})
                        ->AddComponent<WaitSpinner>();
    constexpr int kDots = 8;
    for (int i = 0; i < kDots; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kDots;
        const Vec2 at{kSpinnerRadius * std::sin(angle), kSpinnerRadius * std::cos(angle)};
        spinner->dots.push_back(MakeImage(spinner->gameObject(), "dot" + std::to_string(i),
                                          "block_" + std::to_string(1 + i % 7), kCentre, at,
                                          {46, 46}));
    }
    MakeLabel(card->gameObject(), "Text", "", kCentre, {0, -110}, {480, 90}, 44, kTextOnPanel);
    (void)engine;
    return cell;
}

// The payment side's scene singletons: the settings object (its values from the operator's
// settings file), the waiting indicators and the two dispatchers (game server, payment
// centre), in that order, so the dispatchers start with the settings in place.
void MakeServerObjects(Engine& engine) {
    const Settings& settings = engine.settings();
    auto* define = engine.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
    define->payCenterUrl = settings.Get("payCenterUrl");
    define->authKey = settings.Get("authKey");
    define->isOpenMessageEncrypt = settings.GetBool("isOpenMessageEncrypt", false);
    define->messageEncryptKey = settings.Get("messageEncryptKey");
    define->payCenterAppKey = settings.Get("payCenterAppKey");
    define->payCenterAppSecret = settings.Get("payCenterAppSecret");
    define->buildCode = settings.Get("buildCode");
    define->isPayCenter = settings.GetBool("isPayCenter", true);
    define->serverEmail = settings.Get("supportEmail");

    GameObject* canvas = MakeCanvas(engine, "WaittingUI", kWaitingCanvasOrder);
    canvas->AddComponent<WaittingUI>()->cellPrefab = MakeWaitingCell;

    engine.CreateObject("ServerApiManager")->AddComponent<ServerApiManager>();
    engine.CreateObject("PayCenterManager")->AddComponent<PayCenterManager>();
}

void MakePersistentObjects(Engine& engine) {
    GameObject* fader = engine.CreateObject("Fading");
    fader->AddComponent<DontDestroyOnLoad>();
    auto* fading = fader->AddComponent<Fading>();

    GameObject* loader = engine.CreateObject("LoadSceneFading");
    loader->AddComponent<DontDestroyOnLoad>();
    loader->AddComponent<LoadSceneFading>()->fading = fading;

    GameObject* audioObject = engine.CreateObject("AudioManager");
    audioObject->AddComponent<DontDestroyOnLoad>();
    auto* sound = audioObject->AddComponent<AudioSource>();
    sound->channel = AudioSource::Channel::Effects;
    auto* music = audioObject->AddComponent<AudioSource>();
    music->channel = AudioSource::Channel::Music;
    music->loop = true;
    auto* audio = audioObject->AddComponent<AudioManager>();
    audio->AS_SOUND = sound;
    audio->AS_MUSIC = music;
    audio->sprSoundOn = engine.sprites().Get("sprSoundOn");
    audio->sprSoundOff = engine.sprites().Get("sprSoundOff");
    audio->sprMusicOn = engine.sprites().Get("sprMusicOn");
    audio->sprMusicOff = engine.sprites().Get("sprMusicOff");
    audio->makeClipTable = [&engine] { return MakeClipTable(engine); };

    GameObject* timer = engine.CreateObject("TimerControl");
    timer->AddComponent<DontDestroyOnLoad>();
    timer->AddComponent<TimerControl>();

    GameObject* adsObject = engine.CreateObject("Admob");
    adsObject->AddComponent<DontDestroyOnLoad>();
    auto* ads = adsObject->AddComponent<Admob>();
    ads->AndroidBannerId = engine.settings().Get("adBannerId");
    ads->AndroidIadsId = engine.settings().Get("adInterstitialId");
    ads->Admob_AdroidVideoRewardId =
        engine.settings().Get("adRewardedVideoId", std::string(GameConfig::admob_android_video_id));

    MakeServerObjects(engine);
    MakeShopObjects(engine);
}

// A T of four squares bobbing above the bar while the game loads.
GameObject* MakeLoadingShape(GameObject* parent) {
    GameObject* shape = MakeRect(parent, "moveBlock", kCentre, {0, 260}, {300, 200});
    const Vec2 cells[] = {{-1, 0.5f}, {0, 0.5f}, {1, 0.5f}, {0, -0.5f}};
    const char* colours[] = {"block_1", "block_2", "block_3", "block_5"};
    for (int i = 0; i < 4; ++i)
        MakeImage(shape, "square" + std::to_string(i), colours[i], kCentre, cells[i] * 100,
                  {96, 96});
    auto* bob = shape->AddComponent<Animator>();
    AnimClip clip;
    clip.loop = true;
    clip.ease = Ease::InOutQuad;
    clip.keys = {{0, std::nullopt, Vec3{1, 1, 1}, std::nullopt},
                 {0.45f, std::nullopt, Vec3{1.06f, 0.94f, 1}, std::nullopt},
                 {0.9f, std::nullopt, Vec3{1, 1, 1}, std::nullopt}};
    bob->clips["bob"] = clip;
    bob->Play("bob");
    return shape;
}

// The window opens in the camera's dark colour and the loading screen fades in from it: the
// first frame the player sees needs no picture (the backdrop alone takes some 11 ms to
// rasterise, the first textured draw as long again on a software GL), and the fade's first
// frames give the pictures time to be ready. Whole for the first frame, clear a quarter second
// of real time later, then gone.
class OpeningCurtain : public Behaviour {
  public:
    static constexpr float kSeconds = 0.25f;
    static constexpr int kDepth = -99;  // over every canvas, under the scene fader
    Color colour;

    void Update() override {
        // The first frame is the one the window first shows: it stays covered whole.
        if (framesShown_++ > 0) shown_ += engine().time().unscaledDeltaTime;
        if (shown_ >= kSeconds) engine().Destroy(gameObject());
    }
    void OnGUI() override {
        const float alpha = 1 - std::min(shown_ / kSeconds, 1.0f);
        if (alpha <= 0) return;
        const Vec2 screen = engine().screenSize();
        engine().AddGuiDraw({nullptr, {0, 0, screen.x, screen.y}, colour.WithAlpha(alpha), kDepth});
    }
    double SecondsToNextChange() const override { return EveryFrameWhile(shown_ < kSeconds, true); }

  private:
    int framesShown_ = 0;
    float shown_ = 0;
};

}  // namespace

void BuildLoadingScene(Engine& engine) {
    for (const char* soft :
         {"bg_loading", "bg_home", "bg_play", "map_bg_1", "map_bg_2", "map_bg_3", "map_bg_4",
          "map_bg_5", "map_bg_6", "map_bg_7", "map_bg_8", "map_land_1", "map_land_2", "map_land_3",
          "map_land_4", "map_land_5", "map_land_6", "map_land_7", "map_land_8"})
        if (engine.resources().Find(std::string("sprites/") + soft + ".svg"))
            engine.sprites().SetDetail(soft, 0.5f);
    GameObject* camera = engine.CreateObject("Main Camera");
    const Color dark = camera->AddComponent<Camera>()->backgroundColor;
    engine.CreateObject("OpeningCurtain")->AddComponent<OpeningCurtain>()->colour = dark;
    MakePersistentObjects(engine);

    GameObject* canvas = MakeCanvas(engine, "LoadingCanvas", 0);
    MakeBackdrop(canvas, "bg_loading");
    GameObject* middle = MakeStretched(canvas, "content");
    MakeImage(middle, "logo", "logo", kCentre, {0, -kLogoY}, {800, 360})->preserveAspect = true;
    MakeLabel(middle, "title", "Tenfold", kCentre, {0, -kLogoY - 10}, {760, 200}, 150);
    GameObject* shape = MakeLoadingShape(middle);

    MakeImage(middle, "barBack", "bar_back", kCentre, {0, -kBarY}, kBarSize);
    Image* fill = MakeImage(middle, "loadingBar", "bar_fill", kCentre, {0, -kBarY}, kBarSize);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;

    auto* loading = engine.CreateObject("LoadingControl")->AddComponent<LoadingControl>();
    loading->loadingBar = fill;
    loading->moveBlock = shape;
    loading->onDataLoaded.Subscribe([] {
        if (TimerControl* timer = TimerControl::instance.get()) timer->OnStart();
        if (AudioManager* audio = AudioManager::instance.get()) {
            const float volume = GameManager::dataSave.isSoundOn ? 1.0f : 0.0f;
            if (audio->AS_SOUND) audio->AS_SOUND->setVolume(volume);
            if (audio->AS_MUSIC) audio->AS_MUSIC->setVolume(volume);
        }
        // Only once the progress is read: a credit before that would be written over it.
        if (OrderDesk* desk = OrderDesk::Instance.get()) desk->RescueAll();
    });
}

}  // namespace tf
