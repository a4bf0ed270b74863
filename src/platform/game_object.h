#pragma once
// Scene objects: a GameObject has a name, an active flag, a parent, children, a Transform and
// components. Behaviours carry the game's logic through the usual hooks. Objects are made by a
// scene builder or a prefab function and destroyed at the end of the frame.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace tf {

struct DrawList;
class Engine;
class GameObject;
struct SceneSlot;

// Position, scale and rotation of an object relative to its parent. World values follow
// the parent chain (scale and rotation about the view axis compose; no shear).
class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vec3 localPosition;
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees, counter-clockwise about the view axis

    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 lossyScale() const;
    float rotation() const;
    void setRotation(float worldDegrees);
    // A point in this object's space, in world space (and back).
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    // Re-parents the object; with worldPositionStays its world position is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const;
    Transform* GetChild(size_t index) const;

  private:
    GameObject* owner_;
};

class Component : public Object {
  public:
    ~Component() override = default;
    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    Engine& engine() const;

  private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
};

// A component with a life of hooks. Routines and delayed calls started on a behaviour end
// with it; routines also end when its object is deactivated.
class Behaviour : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The drawing pass; may run more than once a frame.
    virtual void OnGUI() {}
    // Pictures this behaviour shows later than its objects are built (an effect made from a
    // prefab, a sprite a cell changes to), at their sizes in the current view, added to the
    // scene's rest draw list: made ahead, kept over a trim and remade after a resize.
    virtual void CollectLaterPictures(DrawList& /*out*/) {}
    // Pointer presses on this object's collider.
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnPointerClick() {}
    // Per-frame work that counts frames rather than time (a fixed step per frame) needs every
    // frame, so the engine's fast-forward must not pass frames over while it is on.
    virtual bool NeedsEveryFrame() const { return false; }
    // When what this behaviour animates next changes the picture, in real seconds from the
    // frame just run: 0 when every frame does; kNoChange (the default) when only input or other
    // code changes it. The window rests between changes.
    virtual double SecondsToNextChange() const { return kNoChange; }
    static constexpr double kNoChange = std::numeric_limits<double>::infinity();

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    bool IsRunning(RoutineHandle handle) const;
    void Invoke(std::function<void()> call, double delay);
    void InvokeRepeating(std::function<void()> call, double delay, double rate);
    void CancelInvoke();

  protected:
    // For SecondsToNextChange: every frame while `moving` and its clock runs (the game clock
    // stands still while the time scale is 0; real time never does).
    double EveryFrameWhile(bool moving, bool realTime = false) const;

  private:
    friend class GameObject;
    friend class Engine;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledHookDone_ = false;  // OnEnable has run and OnDisable has not since
    size_t slot_ = 0;               // place in the engine's update order
};

class GameObject : public Object {
  public:
    GameObject(Engine* engine, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    bool activeSelf() const { return active_; }
    // Its own flag and every parent's are on. Kept up to date as flags and parents change,
    // since every behaviour asks it several times a frame.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroying() const { return destroying_; }
    // Persistent objects live in a scene of their own that is never unloaded.
    bool persistent() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A descendant by name or by path "a/b/c" (names of children, level by level).
    GameObject* Find(std::string_view path) const;

  private:
    friend class Transform;
    friend class Engine;
    void AttachComponent(std::unique_ptr<Component> c);
    void PropagateActive(bool wasActive);
    // The hierarchy state from the flags themselves, walking the parents.
    bool FlagsActive() const;

    Engine* engine_;
    std::string name_;
    Transform transform_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    SceneSlot* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject()->activeInHierarchy();
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& child : children_) {
        auto sub = child->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace tf
