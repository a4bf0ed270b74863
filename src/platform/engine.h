#pragma once
// The engine: one thread, one frame loop. Tick(realDt) runs, in order: clocks; input (with
// the notices of the ads SDK and the HTTP client); fixed steps; Awake/Start/Update of behaviours in
// creation order; routines and delayed calls that are due; a requested scene switch; end-of-frame
// destruction; the frame's save; drawing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_sdk.h"
#include "platform/audio.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/wall_clock.h"

namespace tf {

class AppServices;
class Camera;
class HttpClient;
class KeyValueStore;
class Sprites;
class TextResources;
class WebViewHost;

// The engine's clocks as seen during one frame.
struct Time {
    double time = 0;          // game time, scaled by timeScale
    double unscaledTime = 0;  // real time since the engine started
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    int64_t frameCount = 0;
    int targetFrameRate = 60;
};

// Services the engine hands to the game. The app picks the backends. Made and destroyed in
// engine.cpp, so a file that fills one needs only the headers of what it puts in.
struct EngineServices {
    EngineServices();
    ~EngineServices();
    EngineServices(EngineServices&&) noexcept;
    EngineServices& operator=(EngineServices&&) noexcept;

    std::unique_ptr<Clock> clock;
    std::unique_ptr<KeyValueStore> store;  // required
    std::unique_ptr<TextResources> resources;
    std::unique_ptr<AudioDevice> audio;  // required
    std::unique_ptr<Renderer> renderer;  // required
    std::unique_ptr<AppServices> app;
    std::unique_ptr<Sprites> sprites;  // made from `resources` when not given
    std::unique_ptr<AdsSdk> ads;       // the offline SDK when not given
    std::unique_ptr<HttpClient> http;  // none: the game runs without a network
    // None: no in-app web view (pages open in the system browser). Made after `http`, which
    // its pages may fetch with, and ended before it.
    std::unique_ptr<WebViewHost> web;
};

// Builds a scene's object tree.
using SceneBuilder = std::function<void(Engine&)>;

// A scene's roots. The persistent slot is never unloaded.
struct SceneSlot {
    std::string name;
    std::vector<std::unique_ptr<GameObject>> roots;
};

// A drawing request of an OnGUI hook: a sprite (or a plain colour without one) over a screen
// rectangle. Lower depth draws in front.
struct GuiDraw {
    SpriteRef sprite = nullptr;
    Rect screen;
    Color color;
    int depth = 0;
};

// A screen rectangle that takes presses for a UI object, recorded while drawing.
struct PointerTarget {
    Rect screen;
    Ref<GameObject> object;
};

class Engine {
  public:
    Engine(EngineServices services, Vec2 screenSize);
    ~Engine();
    // The running engine, for the few plain objects that have no scene object to ask (the
    // shared random generator's users). Null between engines.
    static Engine* Current() { return current_; }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame with this much real time.
    void Tick(double realDt);

    // Clocks.
    const Time& time() const { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    void setTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
    Clock& clock() { return *services_.clock; }
    // Fast-forward (for tools that play whole games): a Tick also passes over the frames in
    // which nothing would be due, on the clocks alone, and lands on the frame where the next
    // routine wait, delayed call or delayed destroy falls due, exactly as frame-by-frame
    // stepping would reach it. Frames run one by one while input is pending or held, a
    // behaviour is waiting to wake or start, a routine waits for a condition, a scene switch
    // is pending or a behaviour NeedsEveryFrame. The landing frame's delta time spans the
    // frames passed over, so per-frame work (Update, routines that wait a frame), which
    // animates by the frame's delta time, catches up there.
    void setFastForward(bool on) { fastForward_ = on; }
    bool fastForward() const { return fastForward_; }
    // A tool's own wait, as a due point of game time: the skip lands on the frame that
    // reaches it, as frame-by-frame stepping would.
    void setFastForwardLimit(double gameTime) { fastForwardLimit_ = gameTime; }
    // The frames of this length that the next Tick would pass over (0 when busy).
    int64_t SkippableFrames(double frameDt) const;
    // Read after a frame: the real seconds until the game next needs one. 0 while the next
    // frame may change something at once (a scene switch, input, hooks waiting to run, what
    // routines and delayed calls did since Update, a routine waiting a frame, a request in
    // flight, pictures being made ahead, a behaviour animating every frame); else
    // the time to the nearest animation step, routine wait, delayed call or delayed destroy;
    // Behaviour::kNoChange when only an event can change anything. A window may rest that long
    // (or until an event): the frame after a rest sees the whole time rested, so clocks and
    // timers run exactly as they would frame by frame.
    double SecondsToNextFrame() const;

    // Services.
    Input& input() { return input_; }
    Random& random() { return random_; }
    KeyValueStore& store() { return *services_.store; }
    TextResources& resources() { return *services_.resources; }
    AudioDevice& audio() { return *services_.audio; }
    Renderer& renderer() { return *services_.renderer; }
    AppServices& app() { return *services_.app; }
    AdsSdk& ads() { return *services_.ads; }
    // Null when the app gave no HTTP client.
    HttpClient* http() { return services_.http.get(); }
    // Null when the app gave no web view backend.
    WebViewHost* webViews() { return services_.web.get(); }
    Settings& settings() { return settings_; }
    Sprites& sprites() { return *sprites_; }

    // Screen size in pixels; the window backend updates it on resize.
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 size) { screen_ = size; }
    Camera* mainCamera() const;

    // Objects. A root goes into the scene being built (or the active scene); with a parent it
    // is that parent's child.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Runs a prefab function and wakes what it made before returning, as instantiating does.
    GameObject* Instantiate(const std::function<GameObject*(Engine&, GameObject*)>& prefab,
                            GameObject* parent = nullptr);
    // Destroys the object (and its children) at the end of this frame or after a delay.
    void Destroy(GameObject* object, double delay = 0);
    // Keeps a root object across scene changes.
    void DontDestroyOnLoad(GameObject* object);
    // The first active object with this name or path ("winPopup/bNext"), in any loaded scene.
    GameObject* FindObject(std::string_view namePath) const;
    // Every object of every loaded scene, depth first, persistent scene first.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;

    // Scenes by name.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return builders_.count(name) != 0; }
    // Switches at the end of this frame: every object that is not persistent is destroyed,
    // the new scene is built and sceneLoaded is raised.
    void LoadScene(const std::string& name);
    const std::string& activeSceneName() const { return active_.name; }
    Event<const std::string&> sceneLoaded;
    // A button or toggle took a tap (raised just before its own handlers run): one place for
    // whatever answers every press, such as the game's tap sound.
    Event<> buttonClicked;

    // Drawing.
    const DrawList& lastDrawList() const { return drawList_; }
    void AddGuiDraw(const GuiDraw& draw) { gui_.push_back(draw); }
    void AddPointerTarget(const PointerTarget& target) { uiTargets_.push_back(target); }
    // The object that a press at this screen point reaches: the topmost UI target, else the
    // topmost world collider.
    GameObject* PointerTargetAt(Vec2 screen) const;
    // The scene slots that are loaded, persistent first.
    std::vector<const SceneSlot*> loadedScenes() const { return {&persistent_, &active_}; }
    // Builds the frame's picture (also for a screenshot between frames).
    void BuildDrawList();
    // What the loaded scenes may show, every sprite at its resting size, hidden popups
    // included, and the later pictures their behaviours name: the renderer readies it ahead
    // and forgets what is not in it, on a scene change and after a resize.
    DrawList BuildRestDrawList();
    // A tool that plays without a screen turns the frame's drawing off; it then builds the
    // picture itself before a press that needs the UI's pointer targets.
    void setDrawing(bool on) { drawing_ = on; }

    // The game's save of what changed in a frame, run once at the frame's end however many
    // changes the frame made (a row of coins landing together is one store write), and when
    // the engine ends, after the last objects' OnDestroy: no change is held past its frame.
    void setFrameSave(std::function<void()> save) { frameSave_ = std::move(save); }
    // Runs the frame's save now: the app is leaving the foreground, where it may be killed
    // without another frame.
    void SaveFrame();

    // Routines and delayed calls (normally reached through Behaviour).
    RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Behaviour* owner);
    bool IsRoutineRunning(RoutineHandle handle) const;
    void InvokeLater(Behaviour* owner, std::function<void()> call, double delay, double repeat);
    void CancelInvokesOf(const Behaviour* owner);

    // Called by GameObject as components appear and objects change state.
    void RegisterBehaviour(Behaviour* b);
    void WakePending();
    void BehaviourActivated(Behaviour* b);
    void BehaviourDeactivated(Behaviour* b);

  private:
    struct RoutineEntry {
        uint64_t id;
        Behaviour* owner;
        std::weak_ptr<char> ownerLife;
        Routine::Handle handle;
        int64_t suspendedFrame;
        double dueTime;
        bool dead = false;
    };
    struct InvokeEntry {
        Behaviour* owner;
        std::weak_ptr<char> ownerLife;
        std::function<void()> call;
        double dueTime;
        double repeat;  // 0: once
        bool cancelled = false;
    };
    struct PendingDestroy {
        Ref<GameObject> object;
        double dueTime;  // game time
    };

    void AdvanceClocks(double realDt);
    // A behaviour waits to wake or to start: the next frame runs its hooks.
    bool HooksPending() const;
    // Real seconds from now to a point of game time; never while the game clock stands still.
    double RealSecondsTo(double gameTime) const;
    void ResumeRoutine(RoutineEntry& entry);
    // Both return whether they ran any game code.
    bool RunRoutines();
    bool RunInvokes();
    void RouteInput();
    void SwitchScene();
    // The renderer is given the rest draw list at the current screen size to make ahead, and
    // forgets what is not in it.
    void HandOverRestPictures();
    void DestroyDue();
    void DestroyNow(GameObject* object);
    void ForgetObject(GameObject* object);

    static inline Engine* current_ = nullptr;
    EngineServices services_;
    std::unique_ptr<Sprites> sprites_;
    Vec2 screen_;
    // The screen size the renderer was last given the rest draw list at.
    Vec2 preparedScreen_;
    Time time_;
    bool fastForward_ = false;
    bool drawing_ = true;
    // The last frame's routines or delayed calls ran after Update, which has yet to see it.
    bool ranAfterUpdate_ = false;
    double fastForwardLimit_ = -1;
    double fixedAccumulator_ = 0;
    Input input_;
    Random random_;
    Settings settings_;

    SceneSlot persistent_{"DontDestroyOnLoad", {}};
    SceneSlot active_;
    int buildDepth_ = 0;  // inside a scene builder or a prefab: hooks wait until it returns
    std::map<std::string, SceneBuilder> builders_;
    std::string pendingScene_;

    std::vector<Behaviour*> behaviours_;  // creation order; null where destroyed
    std::vector<Behaviour*> pendingWake_;
    // The front of pendingWake_ that was found parked on switched-off objects, with nothing
    // switched on since: none of it can wake yet.
    size_t parkedUpTo_ = 0;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<PendingDestroy> destroys_;
    uint64_t nextRoutineId_ = 0;

    // Pointer routing: the object pressed, to tell it about the release.
    Ref<GameObject> pressed_;

    std::function<void()> frameSave_;

    DrawList drawList_;
    std::vector<GuiDraw> gui_;
    std::vector<PointerTarget> uiTargets_;
};

}  // namespace tf
