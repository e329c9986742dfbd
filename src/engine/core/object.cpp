/*
 * Keeps the object tree running: world poses worked out from local values, parent links, activity,
 * the component lifecycle and destruction. A change of activity, parent or enabled flag ends in
 * SetActiveState, which calls Awake, OnEnable or OnDisable and enters the component in the shared
 * frame lists or takes it off them. RunPendingStarts must then run before a component is visited,
 * since Run skips those not yet started. Destroy only queues; Flush later does the work through
 * DestroyImmediate. Poses are not invalidated by writes: they carry stamps that are compared on
 * reading. The stamps, pass counters and lists are plain globals without locks.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cstring>

#include "engine/core/frame_internal.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

// [SECTION] Object

Object::~Object() {
    // The token is shared, so it outlives the object and Refs can still read it. This base
    // destructor runs after those of derived classes, so a Ref still yields the object while they
    // run.
    life_->alive = false;
}

// [SECTION] Transform

namespace {
// Every rebuild of a world pose takes the next stamp, so stamps never repeat.
uint64_t gPoseStamp = 0;
// Moved on by every change of which objects there are and where they hang.
uint64_t gHierarchyStamp = 0;
// The running PoseReadPass (0: none) and how deeply passes are nested; passes never repeat.
uint64_t gReadPass = 0;
// Kept apart from gReadPass, which falls back to 0 between passes. Counting on from here means a
// mark left on a transform by an earlier pass cannot match a later one.
uint64_t gLastReadPass = 0;
int gReadPassDepth = 0;
}  // namespace

PoseReadPass::PoseReadPass() {
    // Only the outermost pass takes a number. A nested one shares it, so nodes already checked
    // stay checked.
    if (gReadPassDepth++ == 0) gReadPass = ++gLastReadPass;
}

PoseReadPass::~PoseReadPass() {
    if (--gReadPassDepth == 0) gReadPass = 0;
}

// Finds changes by comparing, as the local fields are public and written without notice. A root is
// checked against parent stamp 0, which no built pose has, so a node moved from a parent to the
// root, or back, counts as stale.
bool Transform::PoseIsCurrent(uint64_t parentStamp) const {
    const WorldPose& p = pose_;
    // Bitwise comparison: exact, and a NaN that stays NaN is not a change.
    return p.stamp != 0 && p.parentStamp == parentStamp &&
           std::memcmp(&p.localPosition, &localPosition, sizeof(Vec3)) == 0 &&
           std::memcmp(&p.localRotation, &localRotation, sizeof(Quat)) == 0 &&
           std::memcmp(&p.localScale, &localScale, sizeof(Vec3)) == 0;
}

void Transform::RebuildPose(uint64_t parentStamp) const {
    WorldPose& p = pose_;
    p.localPosition = localPosition;
    p.localRotation = localRotation;
    p.localScale = localScale;
    p.parentStamp = parentStamp;
    Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
    // Reads the parent's cached pose directly, without checking it, so the parent must be current
    // already. Pose() sees to that by working from the root down.
    if (parent_) {
        const WorldPose& up = parent_->pose_;
        p.world = up.world * local;
        p.rotation = up.rotation * localRotation;
        // Multiplied axis by axis, with rotation left out: a parent scale of (2, 1, 1) and a local
        // scale of (3, 1, 1) give (6, 1, 1).
        p.lossyScale = engine::Scale(up.lossyScale, localScale);
    } else {
        p.world = local;
        p.rotation = localRotation;
        p.lossyScale = localScale;
    }
    // Taking a new stamp is what makes the children stale: the parentStamp they stored no longer
    // matches at their next read.
    p.stamp = ++gPoseStamp;
}

const Transform::WorldPose& Transform::Pose() const {
    // Root first, down to this node: each node is checked against its parent's current stamp.
    // Chains deeper than the stack fall back to recursing on the part above.
    // In a read pass the walk up stops at a node already checked in it.
    constexpr int kStack = 32;
    const Transform* chain[kStack];
    int n = 0;
    const Transform* t = this;
    const uint64_t pass = gReadPass;
    // Collects from this node upwards. For a node with 39 ancestors it stores 32 nodes and leaves
    // t on the next one up, whose own Pose() call handles the remaining 8.
    for (; t && n < kStack && (pass == 0 || t->readPass_ != pass); t = t->parent_)
        chain[n++] = t;
    uint64_t parentStamp = 0;
    // A node already checked in this pass gives its stamp at once. Otherwise t is non-null only
    // because the array is full, and the part above must be brought up to date first.
    if (t) parentStamp = pass != 0 && t->readPass_ == pass ? t->pose_.stamp : t->Pose().stamp;
    while (n > 0) {
        const Transform* at = chain[--n];
        if (!at->PoseIsCurrent(parentStamp)) at->RebuildPose(parentStamp);
        // Outside a pass this writes 0, so the mark never lets a later read skip its check.
        at->readPass_ = pass;
        parentStamp = at->pose_.stamp;
    }
    return pose_;
}

Mat4 Transform::worldToLocalMatrix() const {
    const WorldPose& p = Pose();
    // The inverse is worked out only when asked for, once per pose stamp. inverseStamp starts at 0
    // and a built pose has at least 1, so the first call computes it. p refers to pose_, so the
    // return below sees the new matrix.
    if (p.inverseStamp != p.stamp) {
        pose_.inverse = p.world.Inverse();
        pose_.inverseStamp = p.stamp;
    }
    return p.inverse;
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
    // Undoes world = parent * local, hence the inverse on the left. Normalize keeps rounding in
    // the product from building up over repeated calls.
    localRotation = parent_ ? Normalize(Inverse(parent_->rotation()) * world) : world;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return worldToLocalMatrix().MultiplyPoint(world);
}

void Transform::LookAt(Vec3 worldTarget, Vec3 upAxis) {
    Vec3 dir = worldTarget - position();
    // A target at this position gives no direction to look along, so the rotation is left as it
    // is.
    if (Length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, upAxis));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

// Takes the first child with a matching name at each level and does not go back to try a sibling
// of the same name. An empty path gives null, not this node; names are compared exactly and
// inactive objects count too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_) {
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at == this ? nullptr : at);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

int Transform::GetSiblingIndex() const {
    // A root has no parent list, so its place among the scene's root objects is used, or 0 if it
    // has no scene or is not found there.
    if (!parent_) {
        auto roots =
            owner_->scene() ? owner_->scene()->GetRootGameObjects() : std::vector<GameObject*>{};
        auto it = std::find(roots.begin(), roots.end(), owner_);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    ++gHierarchyStamp;
    auto& sib = parent_->children_;
    std::erase(sib, this);
    // The index counts places after this node was taken out. With children A, B, C, moving A to 1
    // gives B, A, C; a negative or too large index puts it last.
    if (index < 0 || index > static_cast<int>(sib.size())) index = static_cast<int>(sib.size());
    sib.insert(sib.begin() + index, this);
}

// Also true for the node itself, which SetParent relies on to refuse a node as its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) {
        LogError("SetParent: ", owner_->name, " cannot become a child of its own descendant");
        return;
    }
    // The world pose must be read before the links change, as afterwards it would be worked out
    // through the new parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    ++gHierarchyStamp;
    // The cached pose needs no reset: stamps never repeat, so the new parent's stamp differs from
    // the stored one.
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (parent_->owner_->scene() != owner_->scene())
            owner_->MoveToScene(parent_->owner_->scene());
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
        // Turns the world scale back into a local one: 6 under a parent scale of 2 becomes 3.
        // Where the parent's scale is about zero the world value is kept, which avoids dividing by
        // it.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
        localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // Done last, so that OnEnable and OnDisable see the new parent and the final local pose.
    owner_->RefreshActiveInHierarchy(parent_ ? parent_->owner_->activeInHierarchy() : true);
}

// [SECTION] GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Normal destruction runs DestroyNow first; this is the teardown of an unloaded scene.
    ForgetLookups();
    // Deletes the components while the name and transform still exist. A component's destructor
    // may look up others and have the answer remembered, hence the second ForgetLookups.
    components_.clear();
    ForgetLookups();
}

// Null means the type was never asked for. An entry whose found is null is an answer too: the
// object has no such component, and no new scan is needed.
const GameObject::LookupEntry* GameObject::CachedLookup(int typeId) const {
    for (int i = 0; i < inlineLookupCount_; ++i) {
        if (inlineLookups_[i].typeId == typeId) return &inlineLookups_[i];
    }
    for (const LookupEntry& e : lookups_) {
        if (e.typeId == typeId) return &e;
    }
    return nullptr;
}

// Does not look for an existing entry, so call it only after CachedLookup has missed. The first
// four types go inline, the fifth and later into the vector.
void GameObject::RememberLookup(int typeId, void* found) const {
    if (inlineLookupCount_ < kInlineLookups) {
        inlineLookups_[inlineLookupCount_++] = {typeId, found};
    } else {
        lookups_.push_back({typeId, found});
    }
}

void GameObject::ForgetLookups() const {
    inlineLookupCount_ = 0;
    lookups_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    ++gHierarchyStamp;
    Scene* scene = parent ? parent->gameObject().scene() : &SceneManager::GetActiveScene();
    scene->Adopt(std::move(owned));
    // Links the fields directly instead of calling SetParent: the new object keeps its default
    // local pose under the parent and has no components to notify, so copying the active flag is
    // enough.
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        go->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    }
    return go;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    RefreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroying_;
    // What the children inherit has not changed either, so the walk can stop here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Components may add components or children from OnEnable/OnDisable: walk by index over
    // the count at entry, and over a copy of the children.
    size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Routines stop before OnDisable runs, and also for components that are disabled
        // themselves.
        if (!now) detail::StopRoutinesOf(c);
        c->SetActiveState(now && c->enabled());
    }
    auto children = transform_.children();
    // Passes on the member, not `now`, because a callback above may have switched this object
    // again.
    for (Transform* child : children)
        child->owner_->RefreshActiveInHierarchy(activeInHierarchy_);
}

// On an active object, Awake and OnEnable run in here, before AddComponent returns. The owner is
// set first because those calls use it; the component's constructor runs before that and has no
// gameObject() yet.
Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    ForgetLookups();
    ++componentListVersion_;
    if (activeInHierarchy_) c->SetActiveState(c->enabled());
    return c;
}

void GameObject::MoveToScene(Scene* target) {
    if (!scene_ || scene_ == target) return;
    target->Adopt(scene_->Disown(this));
    // The scene holds objects singly, not as trees, so each descendant has to be handed over too.
    for (Transform* child : transform_.children())
        child->owner_->MoveToScene(target);
}

void GameObject::DestroyNow() {
    if (destroying_) return;
    // Disable the whole subtree first (OnDisable, routines stop), then destroy children,
    // then this object's components, then the object itself.
    RefreshActiveInHierarchy(false);
    destroying_ = true;
    ++gHierarchyStamp;
    // A copy, because each child erases itself from this list as it is destroyed.
    auto children = transform_.children();
    for (Transform* child : children)
        child->owner_->DestroyNow();
    for (auto& c : components_) {
        detail::StopRoutinesOf(c.get());
        // A component that was never active had no Awake and so gets no OnDestroy.
        if (c->awoken_) c->OnDestroy();
    }
    if (transform_.parent_) std::erase(transform_.parent_->children_, &transform_);
    transform_.parent_ = nullptr;
    // Dropping the owning pointer deletes this object: nothing may follow.
    if (scene_) scene_->Disown(this);
}

uint64_t GameObject::hierarchyStamp() {
    return gHierarchyStamp;
}

// The active scene comes first, so the finders that return one object prefer it to the persistent
// scene.
std::vector<GameObject*> GameObject::AllObjects() {
    std::vector<GameObject*> out;
    SceneManager::GetActiveScene().CollectObjects(out);
    SceneManager::PersistentScene().CollectObjects(out);
    return out;
}

GameObject* GameObject::Find(std::string_view n) {
    for (GameObject* go : AllObjects()) {
        if (go->activeInHierarchy() && go->name == n) return go;
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    for (GameObject* go : AllObjects()) {
        if (go->activeInHierarchy() && go->tag == t) return go;
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    for (GameObject* go : AllObjects()) {
        if (go->activeInHierarchy() && go->tag == t) out.push_back(go);
    }
    return out;
}

// [SECTION] Component

Component::~Component() = default;

// Reached when a subclass does not override Update, or when an override calls it, which also ends
// its updates. Remove takes the component off all three lists and Add puts it back, at the end, on
// those it still wants. One that overrides only LateUpdate thus gets one call each of Update and
// FixedUpdate and then stays on the late list alone.
void Component::Update() {
    wantsUpdate_ = false;
    detail::ComponentLists::Get().Remove(this);
    detail::ComponentLists::Get().Add(this);
}

void Component::FixedUpdate() {
    wantsFixedUpdate_ = false;
    detail::ComponentLists::Get().Remove(this);
    detail::ComponentLists::Get().Add(this);
}

void Component::LateUpdate() {
    wantsLateUpdate_ = false;
    detail::ComponentLists::Get().Remove(this);
    detail::ComponentLists::Get().Add(this);
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an inactive object only the flag is kept; RefreshActiveInHierarchy reads it when the
    // object becomes active.
    if (gameObject_->activeInHierarchy()) SetActiveState(on);
}

void Component::RunAwake() {
    // Set before the call, so that an Awake which toggles activity does not cause a second Awake.
    awoken_ = true;
    Awake();
}

void Component::SetActiveState(bool active) {
    if (active == live_) return;
    if (active) {
        if (!awoken_) {
            RunAwake();
            // Awake may have switched the object or this component off again.
            if (!isActiveAndEnabled() || !IsAlive()) return;
        }
        // Set before OnEnable, so that switching off from inside it is seen as a change and brings
        // OnDisable.
        live_ = true;
        detail::ComponentLists::Get().Add(this);
        OnEnable();
        // Start is queued, not called, so it runs once per component and only if it is still live
        // when its turn comes.
        if (!started_ && IsAlive()) detail::ComponentLists::Get().QueueStart(this);
    } else {
        live_ = false;
        detail::ComponentLists::Get().Remove(this);
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Only the object's activity is checked: a disabled component on an active object can still
    // start routines.
    if (!gameObject_->activeInHierarchy()) {
        LogWarning("StartRoutine: ", gameObject_->name,
                   " is inactive, so the routine was not started");
        return {};
    }
    return detail::StartOwnedRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    // The qualifier is needed: the member of the same name would hide the free function.
    engine::StopRoutine(handle);
}

void Component::StopAllRoutines() {
    detail::StopRoutinesOf(this);
}

// [SECTION] Lifetime

void Destroy(Object* object) {
    if (!object || !object->IsAlive()) return;
    detail::DestroyQueue::Get().Push(object);
}

void Destroy(const Ref<GameObject>& object) {
    Destroy(object.get());
}

void DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        go->DestroyNow();
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c) return;
    // Taken now, because c is deleted by the erase below while the owner is still needed after it.
    GameObject& owner = c->gameObject();
    detail::StopRoutinesOf(c);
    if (c->live_) {
        c->live_ = false;
        detail::ComponentLists::Get().Remove(c);
        c->OnDisable();
    }
    detail::ComponentLists::Get().Remove(c);
    if (c->awoken_) c->OnDestroy();
    // Dropped before the erase so that lookups made by the component's destructor do not get an
    // old answer, and again after it to discard whatever those lookups stored.
    owner.ForgetLookups();
    std::erase_if(owner.components_,
                  [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    owner.ForgetLookups();
    ++owner.componentListVersion_;
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* root = object->transform().root();
    if (root != &object->transform()) {
        LogWarning("DontDestroyOnLoad only works for root objects; keeping ",
                   root->gameObject().name, " and its children");
    }
    // Always moves the whole tree from its root, even when a child was passed in.
    root->gameObject().MoveToScene(&SceneManager::PersistentScene());
}

// [SECTION] Frame lists

namespace detail {

// Ids count up from 0 in order of first use, so they can differ between runs and are not fit for
// saving.
int NextComponentTypeId() {
    static int next = 0;
    return next++;
}

ComponentLists& ComponentLists::Get() {
    static ComponentLists lists;
    return lists;
}

void ComponentLists::Add(Component* c) {
    bool wants[3] = {c->wantsUpdate_, c->wantsFixedUpdate_, c->wantsLateUpdate_};
    for (int i = 0; i < 3; ++i) {
        // A slot of 0 or more means already listed, so adding twice does no harm.
        if (!wants[i] || c->listSlot_[i] >= 0) continue;
        c->listSlot_[i] = static_cast<int>(lists[i].size());
        lists[i].push_back(c);
    }
}

void ComponentLists::Remove(Component* c) {
    for (int i = 0; i < 3; ++i) {
        int slot = c->listSlot_[i];
        if (slot < 0) continue;
        // Leaves a hole instead of erasing: a walk in progress keeps its index, and the slots
        // stored in other components stay right until Compact.
        lists[i][slot] = nullptr;
        c->listSlot_[i] = -1;
        dirty[i] = true;
    }
    if (IsQueuedToStart(c)) pendingStart[c->startSlot_] = nullptr;
    c->startSlot_ = -1;
}

bool ComponentLists::IsQueuedToStart(const Component* c) const {
    // A slot left from before a Clear() names another component or none.
    return c->startSlot_ >= 0 && static_cast<size_t>(c->startSlot_) < pendingStart.size() &&
           pendingStart[c->startSlot_] == c;
}

void ComponentLists::QueueStart(Component* c) {
    if (IsQueuedToStart(c)) return;
    c->startSlot_ = static_cast<int>(pendingStart.size());
    pendingStart.push_back(c);
}

void ComponentLists::RunPendingStarts() {
    // In queue order. Start may enable more components: they join the end of the queue and
    // start in the same pass. A component removed meanwhile leaves a null in its slot.
    for (size_t i = 0; i < pendingStart.size(); ++i) {
        Component* c = pendingStart[i];
        if (!c) continue;
        pendingStart[i] = nullptr;
        c->startSlot_ = -1;
        if (c->started_ || !c->live_) continue;
        // Marked before the call, so that a Start which toggles the component does not queue it
        // again.
        c->started_ = true;
        c->Start();
    }
    pendingStart.clear();
}

void ComponentLists::Run(List which) {
    ++walking;
    auto& list = lists[which];
    // Components added during the walk lie past this count and wait for the next one. Entries are
    // read by index because adding may move the list's storage.
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c || !c->started_) continue;
        switch (which) {
            case kUpdate:
                c->Update();
                break;
            case kFixedUpdate:
                c->FixedUpdate();
                break;
            case kLateUpdate:
                c->LateUpdate();
                break;
        }
    }
    --walking;
    // Has no effect inside a nested walk; the holes then stay until a later Run of this list.
    Compact(which);
}

void ComponentLists::Compact(List which) {
    if (walking > 0 || !dirty[which]) return;
    auto& list = lists[which];
    std::erase(list, nullptr);
    // Closing the holes shifts entries, so slots are written anew: [A, null, C] becomes [A, C] and
    // C's slot goes from 2 to 1.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->listSlot_[which] = static_cast<int>(i);
    dirty[which] = false;
}

void ComponentLists::Clear() {
    for (auto& l : lists)
        l.clear();
    pendingStart.clear();
    walking = 0;
    for (bool& d : dirty)
        d = false;
}

DestroyQueue& DestroyQueue::Get() {
    static DestroyQueue q;
    return q;
}

void DestroyQueue::Push(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyQueued_) return;
        go->destroyQueued_ = true;
    }
    queued.emplace_back(object);
}

void DestroyQueue::Flush() {
    // Destruction may queue more (OnDestroy destroying others): drain until empty.
    while (!queued.empty()) {
        // Moved out first, because a push from OnDestroy would otherwise change the list being
        // walked. The clear() puts the moved-from vector in a known empty state.
        auto batch = std::move(queued);
        queued.clear();
        for (auto& ref : batch)
            DestroyImmediate(ref.get());
    }
}

}  // namespace detail
}  // namespace engine
