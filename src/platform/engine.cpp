#include "platform/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/ads_sdk.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "platform/heap.h"
#include "platform/http.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sprites.h"
#include "platform/ui.h"
#include "platform/web_view.h"

namespace tf {
namespace {

// Frame times are sums of float steps; a wait of 0.2 s must not miss its frame by a rounding.
constexpr double kTimeEpsilon = 1e-6;
// With a fixed step of 0.02 s, for example, one frame makes up at most 8 × 0.02 = 0.16 s; Tick
// drops what is left beyond that.
constexpr int kMaxFixedStepsPerFrame = 8;

// Visits a parent before its children. The size is read again on each turn, so objects the visitor
// appends are visited too; the visitor must not free the object it is given, whose children are
// read afterwards.
void ForEachIn(const std::vector<std::unique_ptr<GameObject>>& list,
               const std::function<void(GameObject&)>& visit) {
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject& o = *list[i];
        visit(o);
        ForEachIn(o.children(), visit);
    }
}

}  // namespace

EngineServices::EngineServices() = default;
EngineServices::~EngineServices() = default;
EngineServices::EngineServices(EngineServices&&) noexcept = default;
EngineServices& EngineServices::operator=(EngineServices&&) noexcept = default;

Engine::Engine(EngineServices services, Vec2 screenSize)
    : services_(std::move(services)), screen_(screenSize), preparedScreen_(screenSize) {
    // The store, the sound and the drawing are backends the program picks; the engine has none
    // of its own to fall back on.
    if (!services_.store || !services_.audio || !services_.renderer) {
        std::fputs("tenfold: the engine needs a store, an audio device and a renderer\n", stderr);
        std::abort();
    }
    if (!services_.clock) services_.clock = std::make_unique<SystemClock>();
    if (!services_.resources)
        services_.resources = std::make_unique<TextResources>(std::vector<std::filesystem::path>{});
    if (!services_.app) services_.app = std::make_unique<DesktopAppServices>(true);
    if (!services_.ads) services_.ads = MakeOfflineAdsSdk();
    // Comes after the default for the resources, because the fallback Sprites is built on that
    // pointer.
    sprites_ = services_.sprites ? std::move(services_.sprites)
                                 : std::make_unique<Sprites>(services_.resources.get());
    current_ = this;
}

Engine::~Engine() {
    // Scene objects go first, while the services they may call in OnDestroy still exist.
    for (auto* slot : {&active_, &persistent_}) {
        while (!slot->roots.empty()) DestroyNow(slot->roots.back().get());
    }
    // What the last frame and the objects' OnDestroy changed (a coin still in the air credits
    // as it goes) reaches the store while it still exists.
    SaveFrame();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    if (current_ == this) current_ = nullptr;
}

// The first match in ForEachObject's order wins, so a camera under the persistent roots comes
// before one in the scene. The result is null when no active object has an enabled camera.
Camera* Engine::mainCamera() const {
    Camera* found = nullptr;
    ForEachObject([&](GameObject& o) {
        if (!found && o.activeInHierarchy())
            if (auto* c = o.GetComponent<Camera>(); c && c->enabled()) found = c;
    });
    return found;
}

// ---- objects ----

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(this, std::move(name));
    GameObject* raw = object.get();
    if (parent) {
        raw->parent_ = parent;
        // Under a switched-off parent the new object starts inactive, so its behaviours are parked
        // in pendingWake_ until it is switched on.
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(object));
    } else {
        raw->scene_ = &active_;
        active_.roots.push_back(std::move(object));
    }
    return raw;
}

GameObject* Engine::Instantiate(const std::function<GameObject*(Engine&, GameObject*)>& prefab,
                                GameObject* parent) {
    // Prefabs may nest: an inner one goes from depth 1 to 2 and back and wakes nothing, and the
    // outermost wakes them all on reaching 0. Inside a scene builder the depth is already 1, so
    // SwitchScene does the waking.
    ++buildDepth_;
    GameObject* made = prefab(*this, parent);
    --buildDepth_;
    if (buildDepth_ == 0) WakePending();
    return made;
}

// Only queues the object, so the caller may go on using it even with a delay of 0; DestroyDue
// frees it late in a Tick. The delay runs on the game clock, not on real time.
void Engine::Destroy(GameObject* object, double delay) {
    if (!object || object->destroying_) return;
    destroys_.push_back({Ref<GameObject>(object), time_.time + delay});
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->parent_) object = object->parent_;
    if (object->scene_ == &persistent_ || !object->scene_) return;
    auto& roots = object->scene_->roots;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() != object) continue;
        // Ownership is taken out before the erase, which would otherwise free the object along
        // with its entry.
        auto holder = std::move(*it);
        roots.erase(it);
        object->scene_ = &persistent_;
        persistent_.roots.push_back(std::move(holder));
        return;
    }
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    ForEachIn(persistent_.roots, visit);
    ForEachIn(active_.roots, visit);
}

namespace {

// The first active descendant named NAME, depth first.
GameObject* ActiveDescendant(const GameObject& o, std::string_view name) {
    // A switched-off child hides its whole subtree, and a child's own name is tested before
    // anything below it. The starting object itself is not a candidate.
    for (auto& child : o.children()) {
        if (!child->activeSelf() || child->destroying()) continue;
        if (child->name() == name) return child.get();
        if (GameObject* deeper = ActiveDescendant(*child, name)) return deeper;
    }
    return nullptr;
}

// Each further step of a path names a descendant at any depth: "winPopup/bNext" is the
// win popup's next button wherever the popup's layout puts it.
GameObject* FollowPath(GameObject* from, std::string_view rest) {
    // For "panel/bNext" the first turn looks for "panel" and leaves "bNext"; the second finds no
    // slash, takes the whole rest and ends the loop. The first match of a step is final: a second
    // "panel" below the same object is not tried.
    while (from && !rest.empty()) {
        const size_t slash = rest.find('/');
        from = ActiveDescendant(*from, rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return from;
}

}  // namespace

// Several objects may carry the first name. Each is tried in turn until one leads down the full
// path, so a match without the wanted descendant does not hide a later one that has it.
GameObject* Engine::FindObject(std::string_view namePath) const {
    const size_t slash = namePath.find('/');
    const std::string_view head = namePath.substr(0, slash);
    GameObject* found = nullptr;
    ForEachObject([&](GameObject& o) {
        if (found || o.name() != head || !o.activeInHierarchy() || o.destroying()) return;
        GameObject* candidate =
            slash == std::string_view::npos ? &o : FollowPath(&o, namePath.substr(slash + 1));
        if (candidate && candidate->activeInHierarchy()) found = candidate;
    });
    return found;
}

// ---- behaviours ----

void Engine::RegisterBehaviour(Behaviour* b) {
    // The behaviour knows its own index, so ForgetObject can clear the entry without a search.
    // Whatever moves entries in behaviours_ must renumber slot_, as DestroyDue does.
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
    // Wakes when the builder or prefab that made it returns, or before the next Update.
    pendingWake_.push_back(b);
}

void Engine::WakePending() {
    // Awake may add components; keep going until nothing new is waiting. Behaviours parked on
    // switched-off objects keep their places at the front of the list and are gone through
    // again only once something has been switched on, so a frame that switched nothing on
    // looks at the new ones alone and wakes exactly what a walk over the whole list would.
    for (bool progress = true; progress;) {
        progress = false;
        parkedUpTo_ = std::min(parkedUpTo_, pendingWake_.size());
        if (parkedUpTo_ == pendingWake_.size()) break;
        // Take two parked entries followed by A and B, with A on a switched-off object. A and B
        // are moved to waiting and the list is cut to 2; A is put back at index 2 and parkedUpTo_
        // becomes 3; B wakes. A component added by B's Awake lands at index 3, where the next turn
        // starts.
        std::vector<Behaviour*> waiting(pendingWake_.begin() + static_cast<long>(parkedUpTo_),
                                        pendingWake_.end());
        pendingWake_.resize(parkedUpTo_);
        for (size_t i = 0; i < waiting.size(); ++i) {
            Behaviour* b = waiting[i];
            if (!b->alive() || b->gameObject()->destroying_) continue;
            if (b->awoken_) continue;
            if (!b->gameObject()->activeInHierarchy()) {
                pendingWake_.push_back(b);  // wakes when its object is first switched on
                // The parked front grows only while it has no gap. If an Awake has just added a
                // behaviour ahead of this one, the boundary stays and both are looked at on the
                // next turn.
                if (parkedUpTo_ + 1 == pendingWake_.size()) ++parkedUpTo_;
                continue;
            }
            b->awoken_ = true;
            progress = true;
            b->Awake();
            // Awake may have switched the object off, or off and on again, in which case
            // BehaviourActivated has already run OnEnable. The flag keeps it from running twice.
            if (b->alive() && b->enabled_ && b->gameObject()->activeInHierarchy() &&
                !b->enabledHookDone_) {
                b->enabledHookDone_ = true;
                b->OnEnable();
            }
        }
    }
}

// A behaviour that has not yet woken goes through WakePending, which runs Awake before OnEnable.
// During a build only the boundary is reset, and the walk at the end of the build finds it.
void Engine::BehaviourActivated(Behaviour* b) {
    if (!b->awoken_) {
        parkedUpTo_ = 0;  // a parked behaviour may be on the way
        if (buildDepth_ == 0) WakePending();
        return;
    }
    // An earlier OnEnable of the same switch-on may have switched this object off again.
    if (b->enabled_ && !b->enabledHookDone_ && b->gameObject()->activeInHierarchy()) {
        b->enabledHookDone_ = true;
        b->OnEnable();
    }
}

// The flag pairs the hooks: OnDisable runs only where OnEnable did. It is cleared before the call,
// so a hook that switches the object again does not bring a second OnDisable.
void Engine::BehaviourDeactivated(Behaviour* b) {
    if (b->enabledHookDone_) {
        b->enabledHookDone_ = false;
        b->OnDisable();
    }
    // Switching an object off ends its routines; disabling only the behaviour does not.
    if (!b->gameObject()->activeInHierarchy()) StopRoutinesOf(b);
}

// ---- routines ----

RoutineHandle Engine::StartRoutine(Behaviour* owner, Routine routine) {
    // From here the coroutine frame belongs to this function, so each early return has to destroy
    // it.
    Routine::Handle h = routine.Release();
    if (!h || !owner) {
        if (h) h.destroy();
        return {};
    }
    const uint64_t id = ++nextRoutineId_;
    // A switched-off object runs no routines, and one that switches itself off in the first
    // step ends them there.
    if (!owner->gameObject()->activeInHierarchy()) {
        h.destroy();
        return {};
    }
    h.resume();  // the first step runs at once, like a plain call
    if (h.done() || !owner->alive() || !owner->gameObject()->activeInHierarchy()) {
        h.destroy();
        // The id has no entry in routines_, so IsRoutineRunning answers false for it and
        // StopRoutine does nothing.
        return {id};
    }
    // The entry carries the current frame count, which keeps RunRoutines from resuming it later in
    // the same Tick: the second step comes in the next frame at the earliest.
    RoutineEntry entry{id, owner, owner->LifeToken(), h, time_.frameCount, 0};
    const auto& wait = h.promise().wait;
    if (wait.kind == WaitKind::GameSeconds) entry.dueTime = time_.time + wait.seconds;
    if (wait.kind == WaitKind::RealSeconds) entry.dueTime = time_.unscaledTime + wait.seconds;
    routines_.push_back(std::move(entry));
    return {id};
}

// The mark takes effect at once for IsRoutineRunning and RunRoutines, though the entry stays in
// the list until the sweep. This lets a routine stop itself while it is running.
void Engine::StopRoutine(RoutineHandle handle) {
    for (auto& r : routines_)
        if (r.id == handle.id) r.dead = true;
}

void Engine::StopRoutinesOf(const Behaviour* owner) {
    for (auto& r : routines_)
        if (r.owner == owner) r.dead = true;
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [&](const RoutineEntry& r) { return r.id == handle.id && !r.dead; });
}

bool Engine::RunRoutines() {
    bool ran = false;
    // The count is fixed beforehand: routines started during this pass have had their first step
    // in StartRoutine and wait for a later frame.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].dead) continue;
        if (routines_[i].ownerLife.expired()) {
            routines_[i].dead = true;
            continue;
        }
        RoutineEntry& r = routines_[i];
        if (r.suspendedFrame >= time_.frameCount) continue;
        auto& wait = r.handle.promise().wait;
        bool due = true;
        switch (wait.kind) {
            case WaitKind::GameSeconds:
                due = time_.time + kTimeEpsilon >= r.dueTime;
                break;
            case WaitKind::RealSeconds:
                due = time_.unscaledTime + kTimeEpsilon >= r.dueTime;
                break;
            case WaitKind::Until:
                due = !wait.predicate || wait.predicate();
                break;
            default:
                break;
        }
        if (!due || routines_[i].dead) continue;
        Routine::Handle h = r.handle;
        // Emptied before the step, so a wait found afterwards was asked for by this step and is
        // not left over from the last one.
        h.promise().wait = {};
        ran = true;
        h.resume();  // may start routines: routines_ can grow, so index again afterwards
        RoutineEntry& after = routines_[i];
        if (h.done()) {
            after.dead = true;
            continue;
        }
        after.suspendedFrame = time_.frameCount;
        const auto& next = h.promise().wait;
        // Counted from the present frame and not from the old due time: a 0.2 s wait begun at 1.05
        // is due at 1.25, even if the step before it was late.
        if (next.kind == WaitKind::GameSeconds) after.dueTime = time_.time + next.seconds;
        if (next.kind == WaitKind::RealSeconds) after.dueTime = time_.unscaledTime + next.seconds;
    }
    // Frames of ended routines are freed here, never from inside themselves.
    for (auto& r : routines_)
        if (r.dead && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const RoutineEntry& r) { return r.dead; });
    return ran;
}

void Engine::InvokeLater(Behaviour* owner, std::function<void()> call, double delay,
                         double repeat) {
    if (!owner) return;
    invokes_.push_back({owner, owner->LifeToken(), std::move(call), time_.time + delay, repeat});
}

void Engine::CancelInvokesOf(const Behaviour* owner) {
    for (auto& i : invokes_)
        if (i.owner == owner) i.cancelled = true;
}

bool Engine::RunInvokes() {
    bool ran = false;
    const size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled) continue;
        if (invokes_[i].ownerLife.expired()) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (time_.time + kTimeEpsilon < invokes_[i].dueTime) continue;
        auto call = invokes_[i].call;  // the call may add invokes
        // The next call is counted from the due time, so lateness does not add up: due at 1.0,
        // repeated every 0.5 and run at 1.1, it is next due at 1.5. A pass makes one call per
        // entry, so after a long frame the missed ones follow one per Tick.
        if (invokes_[i].repeat > 0)
            invokes_[i].dueTime += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        ran = true;
        call();
    }
    std::erase_if(invokes_, [](const InvokeEntry& i) { return i.cancelled; });
    return ran;
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

// Normally this only notes the name, and Tick switches after the updates, so the caller's object
// is not destroyed in the middle of its own method. A second request before then replaces the
// first.
void Engine::LoadScene(const std::string& name) {
    if (!builders_.count(name)) {
        Log::Error("<color=red>Scene \"" + name + "\" is not registered</color>");
        return;
    }
    pendingScene_ = name;
    if (active_.name.empty() && active_.roots.empty()) SwitchScene();  // the very first scene
}

void Engine::SwitchScene() {
    const std::string name = std::exchange(pendingScene_, {});
    while (!active_.roots.empty()) DestroyNow(active_.roots.back().get());
    active_.name = name;
    ++buildDepth_;
    builders_[name](*this);
    --buildDepth_;
    WakePending();
    sceneLoaded.Raise(name);
    // The old scene's pictures go; the new one's (and the popups' that outlive scenes) are
    // made ahead while the fade still covers the screen.
    HandOverRestPictures();
    // What the old scene and its pictures held goes back to the system, not kept for later.
    ReturnFreeHeap();
}

void Engine::HandOverRestPictures() {
    const DrawList upcoming = BuildRestDrawList();
    services_.renderer->Trim(upcoming);
    services_.renderer->Prepare(upcoming);
    // Tick compares this with screen_ to notice a resize; left unset, it would hand the pictures
    // over again in each drawn frame.
    preparedScreen_ = screen_;
}

// ---- destruction ----

void Engine::DestroyDue() {
    // The due objects are gathered before any is destroyed, because an OnDestroy may call Destroy
    // and grow destroys_. What it adds stays for the next Tick, even with no delay.
    std::vector<Ref<GameObject>> due;
    for (auto& d : destroys_)
        if (time_.time + kTimeEpsilon >= d.dueTime) due.push_back(d.object);
    std::erase_if(destroys_, [&](const PendingDestroy& d) {
        return !d.object || time_.time + kTimeEpsilon >= d.dueTime;
    });
    for (auto& ref : due)
        if (GameObject* o = ref.get()) DestroyNow(o);
    // Keep the update order compact once many behaviours have gone.
    if (behaviours_.size() > 64 && std::count(behaviours_.begin(), behaviours_.end(), nullptr) >
                                       static_cast<long>(behaviours_.size() / 2)) {
        // More than half must be null: of 100 slots, at least 51. This runs between Tick's walks
        // over behaviours_, whose indices it would otherwise upset.
        std::erase(behaviours_, nullptr);
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = i;
    }
}

// Works at once, in three stages: mark the subtree, run its hooks, then forget and free it. The
// hooks are gathered before the first one runs, so they may change the tree without disturbing the
// walk over it.
void Engine::DestroyNow(GameObject* object) {
    if (!object || !object->alive()) return;
    if (!object->destroying_) {
        // Mark the whole subtree first, so hooks see it as going.
        std::vector<GameObject*> stack{object};
        std::vector<Behaviour*> hooks;
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->destroying_ = true;
            for (auto& c : o->components_)
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) hooks.push_back(b);
            for (auto& child : o->children_) stack.push_back(child.get());
        }
        for (Behaviour* b : hooks) {
            if (!b->alive()) continue;
            // OnDisable comes before OnDestroy, and a behaviour that was never woken gets neither.
            if (b->enabledHookDone_) {
                b->enabledHookDone_ = false;
                b->OnDisable();
            }
            if (b->awoken_) b->OnDestroy();
        }
    }
    if (!object->alive()) return;
    // The raw pointers in the engine's lists must go before the memory they point to.
    ForgetObject(object);
    if (pressed_.get() == object) pressed_ = nullptr;
    // Unhook and free.
    auto remove = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == object) {
                // The object is freed when holder leaves scope, after the list has been closed up,
                // so its destructor does not run in the middle of the erase.
                auto holder = std::move(*it);
                list.erase(it);
                return;
            }
    };
    if (object->parent_)
        remove(object->parent_->children_);
    else if (object->scene_)
        remove(object->scene_->roots);
}

void Engine::ForgetObject(GameObject* object) {
    for (auto& child : object->children_) ForgetObject(child.get());
    for (auto& c : object->components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            // Nulled and not erased, since a walk in Tick may be under way and the entries behind
            // would shift past its index.
            if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b)
                behaviours_[b->slot_] = nullptr;
            if (auto it = std::find(pendingWake_.begin(), pendingWake_.end(), b);
                it != pendingWake_.end()) {
                // With 3 parked and the one at index 1 erased, 2 remain. Without this step the
                // first new behaviour would count as parked and sleep until something is switched
                // on.
                if (static_cast<size_t>(it - pendingWake_.begin()) < parkedUpTo_) --parkedUpTo_;
                pendingWake_.erase(it);
            }
            StopRoutinesOf(b);
            CancelInvokesOf(b);
        }
        c->EndLife();
    }
    object->EndLife();
}

// ---- input ----

GameObject* Engine::PointerTargetAt(Vec2 screen) const {
    // Walked from the end, so of two overlapping targets the later one wins, and any hit here
    // hides the world behind it. The list dates from the last BuildDrawList, so each target's
    // state is checked again.
    for (auto it = uiTargets_.rbegin(); it != uiTargets_.rend(); ++it) {
        GameObject* o = it->object.get();
        if (o && o->activeInHierarchy() && !o->destroying() && it->screen.Contains(screen))
            return o;
    }
    return RaycastWorld(*this, screen);
}

void Engine::RouteInput() {
    auto tell = [](GameObject* o, void (Behaviour::*hook)()) {
        if (!o) return;
        // Copied first, as a hook may change the components. A hook may also destroy the object,
        // so keep is tested before a behaviour that would be freed with it.
        std::vector<Behaviour*> targets;
        for (auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled())
                targets.push_back(b);
        Ref<GameObject> keep(o);
        for (Behaviour* b : targets)
            if (keep && b->alive()) (b->*hook)();
    };
    if (input_.pressedThisFrame()) {
        pressed_ = PointerTargetAt(input_.pressPosition());
        tell(pressed_.get(), &Behaviour::OnPointerDown);
    }
    if (input_.releasedThisFrame()) {
        // A click needs press and release over the same object. The press is cleared before the
        // hooks run, and the Ref is tested again after OnPointerUp, which may have ended the
        // object.
        Ref<GameObject> was = pressed_;
        pressed_ = nullptr;
        if (GameObject* o = was.get()) {
            tell(o, &Behaviour::OnPointerUp);
            if (was && PointerTargetAt(input_.releasePosition()) == was.get())
                tell(was.get(), &Behaviour::OnPointerClick);
        }
    }
}

// ---- drawing ----

void Engine::BuildDrawList() {
    drawList_.cmds.clear();
    uiTargets_.clear();
    gui_.clear();
    if (Camera* cam = mainCamera()) drawList_.clearColor = cam->backgroundColor;
    // World drawings meant to lie above the ordinary interface are held back here, then put
    // between the canvases below the popup order and the popups. What OnGUI asks for comes on top
    // of them all.
    DrawList overUi;
    CollectWorldDrawing(*this, drawList_, overUi);
    CollectUiDrawing(*this, drawList_, std::numeric_limits<int>::min(), kPopupCanvasOrder);
    for (DrawCmd& cmd : overUi.cmds) drawList_.cmds.push_back(std::move(cmd));
    CollectUiDrawing(*this, drawList_, kPopupCanvasOrder, std::numeric_limits<int>::max());
    for (Behaviour* b : behaviours_)
        if (b && b->awoken_ && b->isActiveAndEnabled()) b->OnGUI();
    // A larger depth is drawn earlier and so lies underneath: depths 0, 5, 2 are drawn as 5, 2, 0.
    // The stable sort keeps the calling order among equals.
    std::stable_sort(gui_.begin(), gui_.end(),
                     [](const GuiDraw& a, const GuiDraw& b) { return a.depth > b.depth; });
    for (const GuiDraw& g : gui_) {
        DrawCmd cmd;
        cmd.kind = g.sprite ? DrawCmd::Kind::Sprite : DrawCmd::Kind::Rect;
        cmd.sprite = g.sprite;
        cmd.dst = g.screen;
        cmd.color = g.color;
        drawList_.cmds.push_back(std::move(cmd));
    }
}

DrawList Engine::BuildRestDrawList() {
    DrawList list;
    CollectWorldRestDrawing(*this, list);
    CollectUiRestDrawing(*this, list);
    // Unlike OnGUI, this also asks awake behaviours that are switched off or disabled, so pictures
    // they show later can be made ahead.
    for (Behaviour* b : behaviours_)
        if (b && b->awoken_ && b->alive() && !b->gameObject()->destroying_)
            b->CollectLaterPictures(list);
    return list;
}

// ---- the frame ----

void Engine::SaveFrame() {
    if (frameSave_) frameSave_();
}

void Engine::Tick(double realDt) {
    if (realDt < 0) realDt = 0;
    const int64_t frames = 1 + (fastForward_ ? SkippableFrames(realDt) : 0);
    for (int64_t f = 0; f < frames; ++f) AdvanceClocks(realDt);
    time_.unscaledDeltaTime = static_cast<float>(realDt * static_cast<double>(frames));
    time_.deltaTime = static_cast<float>(realDt * static_cast<double>(frames) * time_.timeScale);

    input_.BeginFrame();
    RouteInput();
    services_.ads->Pump();
    if (services_.http) services_.http->Poll();
    if (services_.web) services_.web->Poll();

    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime &&
           steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
            if (Behaviour* b = behaviours_[i]; b && b->awoken_ && b->started_ &&
                                               b->isActiveAndEnabled() &&
                                               !b->gameObject()->destroying_)
                b->FixedUpdate();
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;  // a long stall is not caught up

    WakePending();
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->awoken_ || !b->isActiveAndEnabled() || b->gameObject()->destroying_) continue;
        if (!b->started_) {
            b->started_ = true;
            b->Start();
            if (behaviours_[i] != b || !b->isActiveAndEnabled()) continue;
        }
        b->Update();
    }
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (Behaviour* b = behaviours_[i];
            b && b->started_ && b->isActiveAndEnabled() && !b->gameObject()->destroying_)
            b->LateUpdate();

    ranAfterUpdate_ = RunRoutines();
    ranAfterUpdate_ = RunInvokes() || ranAfterUpdate_;
    if (!pendingScene_.empty()) SwitchScene();
    DestroyDue();
    SaveFrame();

    if (!drawing_) return;
    // A resized window: the scenes have refitted in this frame's updates, so what they show is
    // made ahead at the new size and the old size's pictures go (each kept until the new one is
    // made, to stand in for it). A drag through many sizes does this every frame.
    if (screen_ != preparedScreen_) HandOverRestPictures();
    BuildDrawList();
    services_.renderer->Render(drawList_);
}

}  // namespace tf
