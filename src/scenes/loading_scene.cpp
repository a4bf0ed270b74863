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

constexpr char kLoadingCanvas[] = "LoadingCanvas";
constexpr const char* kLoadingBackdrop = "bg_loading";
constexpr const char* kLogo = "logo";
constexpr Vec2 kBarSize{700, 60};
constexpr Vec2 kLogoSize{800, 360};
constexpr Vec2 kSquareSize{96, 96};
constexpr const char* kLoadingSquares[] = {"block_1", "block_2", "block_3", "block_5"};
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
    for (int i = 0; i < 4; ++i)
        MakeImage(shape, "square" + std::to_string(i), kLoadingSquares[i], kCentre, cells[i] * 100,
                  kSquareSize);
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

// The window's first frame shows the loading screen's backdrop alone: its picture is made while
// the window opens, so that frame costs little more than a bare window's (the logo, the title and
// the rest would each add their rasterising, the font's opening and their textures to it). The
// rest of the screen fades in over the backdrop in the next quarter second of real time, its
// pictures made meanwhile; then the curtain goes, leaving every colour as the scene set it.
class OpeningCurtain : public Behaviour {
  public:
    static constexpr float kSeconds = 0.25f;
    // What fades in: every graphic under it.
    GameObject* content = nullptr;

    void Start() override {
        if (content)
            for (Graphic* g : content->GetComponentsInChildren<Graphic>(true)) {
                auto* text = dynamic_cast<Text*>(g);
                faded_.push_back({Ref<Graphic>(g), g->color.a, text ? text->outline.a : 0});
            }
        Show(0);
    }
    void Update() override {
        // The first frame is the one the window first shows: the backdrop alone.
        if (framesShown_++ > 0) shown_ += engine().time().unscaledDeltaTime;
        Show(std::min(shown_ / kSeconds, 1.0f));
        if (shown_ >= kSeconds) engine().Destroy(gameObject());
    }
    void OnDestroy() override { Show(1); }
    double SecondsToNextChange() const override { return EveryFrameWhile(shown_ < kSeconds, true); }

  private:
    struct Faded {
        Ref<Graphic> graphic;
        float alpha, outlineAlpha;
    };
    void Show(float share) {
        for (const Faded& f : faded_) {
            Graphic* g = f.graphic.get();
            if (!g) continue;
            g->color.a = f.alpha * share;
            if (auto* text = dynamic_cast<Text*>(g)) text->outline.a = f.outlineAlpha * share;
        }
    }
    std::vector<Faded> faded_;
    int framesShown_ = 0;
    float shown_ = 0;
};

}  // namespace

void SetSoftPictureDetail(Sprites& sprites, const TextResources& resources) {
    for (const char* soft :
         {"bg_loading", "bg_home", "bg_play", "map_bg_1", "map_bg_2", "map_bg_3", "map_bg_4",
          "map_bg_5", "map_bg_6", "map_bg_7", "map_bg_8", "map_land_1", "map_land_2", "map_land_3",
          "map_land_4", "map_land_5", "map_land_6", "map_land_7", "map_land_8"})
        if (resources.Find(std::string("sprites/") + soft + ".svg")) sprites.SetDetail(soft, 0.5f);
}

DrawList OpeningPictures(Sprites& sprites, const TextResources& resources, Vec2 screen) {
    SetSoftPictureDetail(sprites, resources);
    DrawList list;
    if (!(screen.x > 0 && screen.y > 0)) return list;
    DrawCmd backdrop;
    backdrop.sprite = sprites.Get(kLoadingBackdrop);
    backdrop.dst = {0, 0, screen.x, screen.y};
    CropToCover(backdrop, backdrop.sprite->size);
    list.cmds.push_back(backdrop);
    // The pieces that fade in over it, at the sizes the scene lays them out at, so they are
    // ready by the fade's first frame; anything that differs is made again when the scene
    // opens, and the one made here stands in meanwhile.
    const float scale = Canvas::ScaleFor(screen);
    auto piece = [&](const char* name, Vec2 size) {
        DrawCmd cmd;
        cmd.sprite = sprites.Get(name);
        cmd.dst = {0, 0, size.x * scale, size.y * scale};
        list.cmds.push_back(cmd);
    };
    // The logo keeps its proportions inside its box.
    SpriteRef logo = sprites.Get(kLogo);
    if (logo->size.x > 0 && logo->size.y > 0) {
        const float k = std::min(kLogoSize.x / logo->size.x, kLogoSize.y / logo->size.y);
        piece(kLogo, logo->size * k);
    }
    piece("bar_back", kBarSize);
    piece("bar_fill", kBarSize);
    for (const char* square : kLoadingSquares) piece(square, kSquareSize);
    return list;
}

void BuildLoadingScreen(Engine& engine) {
    SetSoftPictureDetail(engine.sprites(), engine.resources());
    GameObject* camera = engine.CreateObject("Main Camera");
    camera->AddComponent<Camera>();

    GameObject* canvas = MakeCanvas(engine, kLoadingCanvas, 0);
    MakeBackdrop(canvas, kLoadingBackdrop);
    GameObject* middle = MakeStretched(canvas, "content");
    MakeImage(middle, "logo", kLogo, kCentre, {0, -kLogoY}, kLogoSize)->preserveAspect = true;
    MakeLabel(middle, "title", "Tenfold", kCentre, {0, -kLogoY - 10}, {760, 200}, 150);
    MakeLoadingShape(middle);

    MakeImage(middle, "barBack", "bar_back", kCentre, {0, -kBarY}, kBarSize);
    Image* fill = MakeImage(middle, "loadingBar", "bar_fill", kCentre, {0, -kBarY}, kBarSize);
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0;
    engine.CreateObject("OpeningCurtain")->AddComponent<OpeningCurtain>()->content = middle;
}

void BuildLoadingRun(Engine& engine) {
    MakePersistentObjects(engine);

    auto* loading = engine.CreateObject("LoadingControl")->AddComponent<LoadingControl>();
    if (GameObject* screen = engine.FindObject(kLoadingCanvas)) {
        if (GameObject* bar = screen->Find("content/loadingBar"))
            loading->loadingBar = bar->GetComponent<Image>();
        loading->moveBlock = screen->Find("content/moveBlock");
    }
    loading->nextBackdrop = engine.sprites().Get(kHomeBackdrop);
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

void BuildLoadingScene(Engine& engine) {
    BuildLoadingScreen(engine);
    BuildLoadingRun(engine);
}

}  // namespace tf
