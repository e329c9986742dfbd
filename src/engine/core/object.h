// Scene objects and their components: the things a scene is made of.
//
// A GameObject has a name, a tag, an active flag, a Transform and components. Components get
// the usual lifecycle calls from the frame loop: Awake when first active, OnEnable/OnDisable
// with hierarchy activity, Start before their first Update, then Update/FixedUpdate/LateUpdate
// every frame (only for components that override them), OnDestroy at destruction.
// Destroy() is deferred to the end of the frame; DestroyImmediate() is immediate.
// A Ref<T> is the way to keep hold of an object that may be destroyed: it reads as null after.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Component;
class Collider;
class Scene;
namespace detail {
struct DestroyQueue;
struct ComponentLists;

// A small number per component type asked for by GetComponent<T>, given on first use.
int NextComponentTypeId();
template <class T>
int ComponentTypeId() {
    static const int id = NextComponentTypeId();
    return id;
}
}  // namespace detail

// [SECTION] Object and Ref

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
    bool IsAlive() const { return life_->alive; }

  private:
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

// A weak reference to an Object that reads as null once the target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->lifeToken() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void Reset() { *this = Ref(); }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

// [SECTION] Transform

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition = Vec3::Zero();
    Quat localRotation = Quat::Identity();
    Vec3 localScale = Vec3::One();

    Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }

    // World space, through the parent chain. The world pose is cached: it is rebuilt on the
    // first read after this node's local values, its parent, or anything above it changed (each
    // rebuild takes a new stamp, and a child whose parent's stamp moved on is stale), so reads
    // of a still hierarchy cost a walk of comparisons and no matrix products.
    Mat4 localToWorldMatrix() const { return Pose().world; }
    Vec3 position() const { return Pose().world.Translation(); }
    void SetPosition(Vec3 world);
    Quat rotation() const { return Pose().rotation; }
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 lossyScale() const { return Pose().lossyScale; }
    Vec3 forward() const { return engine::Rotate(rotation(), Vec3::Forward()); }
    Vec3 right() const { return engine::Rotate(rotation(), Vec3::Right()); }
    Vec3 up() const { return engine::Rotate(rotation(), Vec3::Up()); }
    Vec3 TransformPoint(Vec3 local) const { return Pose().world.MultiplyPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const;
    // The world-to-local matrix, cached like the world pose.
    Mat4 worldToLocalMatrix() const;
    // Changes whenever the world pose is rebuilt (never 0): what is derived from the pose alone
    // holds while this does.
    uint64_t poseStamp() const { return Pose().stamp; }
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    // Rotates by Euler degrees about the local axes.
    void Rotate(Vec3 eulerDegrees) { localRotation = localRotation * Quat::Euler(eulerDegrees); }

    // Hierarchy. SetParent keeps the world pose unless worldPositionStays is false.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Finds a descendant by a "/"-separated path of child names ("Body/Head").
    Transform* Find(std::string_view path) const;
    Transform* root();
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    bool IsChildOf(const Transform& ancestor) const;

  private:
    friend class GameObject;

    // The world pose and what it was built from. stamp 0: never built.
    struct WorldPose {
        Vec3 localPosition;
        Quat localRotation;
        Vec3 localScale;
        uint64_t parentStamp = 0;
        uint64_t stamp = 0;
        Mat4 world;
        Quat rotation;
        Vec3 lossyScale;
        Mat4 inverse;
        uint64_t inverseStamp = 0;
    };
    // The world pose, rebuilt first if anything it depends on changed.
    const WorldPose& Pose() const;
    bool PoseIsCurrent(uint64_t parentStamp) const;
    void RebuildPose(uint64_t parentStamp) const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable WorldPose pose_;
    mutable uint64_t readPass_ = 0;  // the PoseReadPass this pose was last checked in
};

// While one lives, nothing writes a transform (a query that reads many world poses): a pose
// checked once during it is current for the rest of it, so poses that share ancestors check
// the shared part once. Passes may nest; the outermost one counts.
class PoseReadPass {
  public:
    PoseReadPass();
    ~PoseReadPass();
    PoseReadPass(const PoseReadPass&) = delete;
    PoseReadPass& operator=(const PoseReadPass&) = delete;
};

// [SECTION] GameObject

class GameObject : public Object {
  public:
    // Creates an object in the active scene (or under `parent`, in the parent's scene).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added or removed: a cache of what an object holds is
    // current while this stays the same.
    uint32_t componentListVersion() const { return componentListVersion_; }

    // Finders over every loaded scene; only active objects are found.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // Every object of every loaded scene, roots before their children.
    static std::vector<GameObject*> AllObjects();
    // Moves on whenever an object is created or destroyed, or a transform's parent or place
    // among its siblings changes: what was looked up by path holds while this stays the same,
    // unless a name was changed (names are plain fields and not watched).
    static uint64_t hierarchyStamp();

  private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend void Destroy(Object*);
    friend void DestroyImmediate(Object*);
    friend void DontDestroyOnLoad(GameObject*);
    friend struct detail::DestroyQueue;
    explicit GameObject(std::string name);

    Component* AttachComponent(std::unique_ptr<Component> component);
    // GetComponent's answers by type id, dropped whenever the component list changes.
    struct LookupEntry {
        int typeId;
        void* found;  // the T*, or null: the object has none
    };
    const LookupEntry* CachedLookup(int typeId) const;
    void RememberLookup(int typeId, void* found) const;
    void ForgetLookups() const;
    void RefreshActiveInHierarchy(bool parentActive);
    void DestroyNow();
    void MoveToScene(Scene* target);

    // What hierarchy walks and lookups read first, together ahead of the transform.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool destroyQueued_ = false;
    static constexpr int kInlineLookups = 4;
    mutable uint8_t inlineLookupCount_ = 0;
    uint32_t componentListVersion_ = 0;
    mutable LookupEntry inlineLookups_[kInlineLookups] = {};
    mutable std::vector<LookupEntry> lookups_;  // the ones past the inline ones
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    size_t sceneSlot_ = 0;  // where the scene keeps this object
    Transform transform_{*this};
};

// [SECTION] Component

class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    const std::string& name() const { return gameObject_->name; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

    // Timed routines owned by this component: they stop when it is destroyed or its object
    // is deactivated. The first step runs inside StartRoutine.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Lifecycle, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of the per-frame calls take the component off the frame's lists,
    // so only components that override them are visited.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // The copy step of Instantiate: adds a component of this type to `target`, gives it this
    // one's settings (never its running state: listeners, routines, what it found at Start) and
    // returns it. The base has no copy step and returns null; a subclass with settings of its
    // own overrides it again, or it would be copied as its base.
    virtual Component* CopyTo(GameObject& /*target*/) const { return nullptr; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend struct detail::ComponentLists;
    friend void DestroyImmediate(Object*);
    void SetActiveState(bool active);  // hierarchy activity changed or enable toggled
    void RunAwake();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable called and not yet OnDisable
    bool wantsUpdate_ = true, wantsFixedUpdate_ = true, wantsLateUpdate_ = true;
    int listSlot_[3] = {-1, -1, -1};
    int startSlot_ = -1;  // index in the queue of components waiting for Start
};

// [SECTION] Lifetime

// Destroys a GameObject (with its children) or a Component at the end of this frame.
void Destroy(Object* object);
void Destroy(const Ref<GameObject>& object);
// Destroys it now. Do not call on an object whose method is running further up the stack.
void DestroyImmediate(Object* object);
// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

// [SECTION] Copies

// A copy of the live tree `source` under `parent` (null: the active scene's root): every node's
// name, tag, active flag and local position, rotation and scale, the children in order, and of
// every component the copy its CopyTo adds, enabled or not as the original. The copy is built
// inactive and then takes the source's active flag, so Awake and OnEnable run with the whole
// tree in place. A component whose type has no copy step is left out, with one warning per type
// and copy. Copy steps copy settings and shared assets, no references to other objects, so
// nothing in the copy points back into the original.
GameObject* Instantiate(const GameObject& source, Transform* parent = nullptr);

// [SECTION] Template definitions

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T>: T must derive Component");
    return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    // The first answer for a type is found by a scan and remembered until the list changes.
    // A remembered component is alive: a component leaves the list before it is deleted, and
    // that forgets every answer.
    const int typeId = detail::ComponentTypeId<T>();
    if (const LookupEntry* hit = CachedLookup(typeId)) return static_cast<T*>(hit->found);
    T* found = nullptr;
    for (auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) {
            found = t;
            break;
        }
    }
    RememberLookup(typeId, found);
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children()) {
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (Transform* child : transform_.children()) {
        auto more = child->gameObject().GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    for (GameObject* go : AllObjects()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (auto* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : AllObjects()) {
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (auto& c : go->components()) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    return out;
}

}  // namespace engine
