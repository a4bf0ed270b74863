/*
 * Implements the scene tree: placing objects through their parents, moving them between parents,
 * and switching subtrees on and off. A parent owns its children through unique_ptr and a scene
 * slot owns the roots, while parent_ is a plain back pointer that the world-space methods follow
 * upwards. World positions, scales and rotations are computed on request, but the effective active
 * state is cached, so SetActive and SetParent note the old state, make their change and then call
 * PropagateActive. Behaviours pass their routines and delayed calls on to the engine.
 */
#include "platform/game_object.h"

#include <cmath>
#include <numbers>

#include "platform/engine.h"

namespace tf {
namespace {

Vec3 Rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

// ---- Transform ----

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then rotation, then offset; InverseTransformPoint undoes them in reverse, so a change
    // of order here has to be made there too.
    Vec3 p{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    p = Rotate(p, localRotation) + localPosition;
    if (auto* parent = owner_->parent_) return parent->transform_.TransformPoint(p);
    return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = owner_->parent_ ? owner_->parent_->transform_.InverseTransformPoint(world) : world;
    p = Rotate(p - localPosition, -localRotation);
    // An axis scaled to zero has no inverse, so its coordinate comes back as 0 instead of infinity
    // or NaN.
    auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {div(p.x, localScale.x), div(p.y, localScale.y), div(p.z, localScale.z)};
}

Vec3 Transform::position() const {
    if (auto* parent = owner_->parent_) return parent->transform_.TransformPoint(localPosition);
    return localPosition;
}

void Transform::setPosition(Vec3 world) {
    if (auto* parent = owner_->parent_)
        localPosition = parent->transform_.InverseTransformPoint(world);
    else
        localPosition = world;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (GameObject* p = owner_->parent_; p; p = p->parent_) {
        s.x *= p->transform_.localScale.x;
        s.y *= p->transform_.localScale.y;
        s.z *= p->transform_.localScale.z;
    }
    return s;
}

float Transform::rotation() const {
    float r = localRotation;
    // Angles are summed without wrapping, so 270 under a parent at 180 reads as 450.
    for (GameObject* p = owner_->parent_; p; p = p->parent_) r += p->transform_.localRotation;
    return r;
}

void Transform::setRotation(float worldDegrees) {
    localRotation = worldDegrees - (owner_->parent_ ? owner_->parent_->transform_.rotation() : 0);
}

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

size_t Transform::childCount() const {
    return owner_->children_.size();
}

Transform* Transform::GetChild(size_t index) const {
    if (index >= owner_->children_.size()) return nullptr;
    return &owner_->children_[index]->transform_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = owner_;
    GameObject* newParent = parent ? parent->owner_ : nullptr;
    if (newParent == self->parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == self) return;  // a cycle would lose the object
    // These must be read while the old parent links still stand; wasActive is what PropagateActive
    // compares the new state with.
    const Vec3 world = position();
    const Vec3 worldScale = lossyScale();
    const float worldRot = rotation();
    const bool wasActive = self->activeInHierarchy();

    // Take the object out of where it is.
    std::unique_ptr<GameObject> holder;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == self) {
                // Ownership moves to holder before the erase, which would otherwise destroy the
                // object along with its list entry.
                holder = std::move(*it);
                list.erase(it);
                return;
            }
    };
    if (self->parent_)
        take(self->parent_->children_);
    else if (self->scene_)
        take(self->scene_->roots);
    // An object with neither parent nor scene slot is in no list, so it is left unchanged.
    if (!holder) return;

    if (newParent) {
        self->parent_ = newParent;
        self->scene_ = nullptr;
        newParent->children_.push_back(std::move(holder));
    } else {
        // A root stays in the scene of its old top-most ancestor.
        SceneSlot* slot = nullptr;
        // parent_ must still be the old one here, because the slot is found by climbing to the old
        // root.
        for (GameObject* p = self->parent_; p; p = p->parent_) slot = p->scene_ ? p->scene_ : slot;
        self->parent_ = nullptr;
        self->scene_ = slot;
        if (slot) slot->roots.push_back(std::move(holder));
    }
    if (worldPositionStays) {
        // Both setters convert through the new parent_, so they have to follow the relinking.
        setPosition(world);
        setRotation(worldRot);
        const Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 2 under a parent scale of 4 becomes 0.5; a zero parent scale cannot be
        // divided out, so the world scale is used as it is.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    self->PropagateActive(wasActive);
}

// ---- Component / Behaviour ----

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}

void Behaviour::setEnabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the engine is told, so isActiveAndEnabled() already gives the new answer by
    // then. In an inactive object only the flag changes.
    enabled_ = value;
    if (!gameObject()->activeInHierarchy()) return;
    if (value)
        engine().BehaviourActivated(this);
    else
        engine().BehaviourDeactivated(this);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    return engine().StartRoutine(this, std::move(routine));
}
void Behaviour::StopCoroutine(RoutineHandle handle) {
    engine().StopRoutine(handle);
}
void Behaviour::StopAllCoroutines() {
    engine().StopRoutinesOf(this);
}
bool Behaviour::IsRunning(RoutineHandle handle) const {
    return engine().IsRoutineRunning(handle);
}
void Behaviour::Invoke(std::function<void()> call, double delay) {
    engine().InvokeLater(this, std::move(call), delay, 0);
}
void Behaviour::InvokeRepeating(std::function<void()> call, double delay, double rate) {
    // Invoke passes 0 for this argument, so a zero or negative rate becomes 0.0001 and cannot be
    // mistaken for that call.
    engine().InvokeLater(this, std::move(call), delay, rate > 0 ? rate : 0.0001);
}
void Behaviour::CancelInvoke() {
    engine().CancelInvokesOf(this);
}

double Behaviour::EveryFrameWhile(bool moving, bool realTime) const {
    return moving && (realTime || engine().time().timeScale > 0) ? 0 : kNoChange;
}

// ---- GameObject ----

GameObject::GameObject(Engine* engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

bool GameObject::FlagsActive() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

bool GameObject::persistent() const {
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->scene_ && root->scene_->name == "DontDestroyOnLoad";
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    // Under an inactive parent the state is false both before and after, so PropagateActive
    // returns early and no hook runs.
    const bool was = activeInHierarchy();
    active_ = active;
    PropagateActive(was);
}

// After a change that may have switched this subtree on or off, run the hooks of every
// behaviour whose effective state changed.
void GameObject::PropagateActive(bool wasActive) {
    const bool now = FlagsActive();
    if (now == wasActive) return;
    std::vector<GameObject*> stack{this};
    std::vector<Behaviour*> affected;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // This object is exempt from the test: after SetActive(false) its own flag is off, yet its
        // subtree still has to be switched.
        if (o != this && !o->active_) continue;  // its own flag keeps it off either way
        // The whole subtree has its new state before any hook runs.
        o->activeInHierarchy_ = now;
        for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) affected.push_back(b);
        // Pushed in reverse so that the first child is popped first: parents come before children,
        // and siblings keep their order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    for (Behaviour* b : affected) {
        if (now)
            engine_->BehaviourActivated(b);
        else
            engine_->BehaviourDeactivated(b);
    }
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    // The owner is set before registration, so the engine can already reach the object through the
    // behaviour. In a component's constructor gameObject() is still null.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw)) engine_->RegisterBehaviour(b);
}

GameObject* GameObject::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& child : children_) {
        if (child->name_ != head) continue;
        if (slash == std::string_view::npos) return child.get();
        // A failed branch does not end the search: with two children named "a", "a/b" is found
        // even if just the second has a "b".
        if (auto* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace tf
