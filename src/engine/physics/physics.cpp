#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/frame_hooks.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// How close to the ground plane the feet count as standing on it.
constexpr float kGroundSkin = 1e-3f;

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The world box `build` makes from the transform, or the one in `cache` while the transform's
// pose and the collider's `values` are what it was built from.
template <typename Build>
OrientedBox CachedBox(const Transform& t, std::initializer_list<float> values,
                      detail::WorldBoxCache& cache, Build&& build) {
    float now[std::size(detail::WorldBoxCache{}.values)] = {};
    std::copy(values.begin(), values.end(), now);
    const uint64_t stamp = t.poseStamp();
    if (cache.poseStamp != stamp || std::memcmp(cache.values, now, sizeof now) != 0) {
        cache.box = build(t);
        cache.poseStamp = stamp;
        std::memcpy(cache.values, now, sizeof now);
    }
    return cache.box;
}

// The unit X and Z axes of an upright box turned with the transform's yaw.
void YawAxes(const Transform& t, Vec3& axisX, Vec3& axisZ) {
    Quat rot = t.rotation();
    Vec3 right = Rotate(rot, Vec3::Right());
    right.y = 0;
    if (Length(right) < 1e-4f) {
        // Rolled onto its side: the forward axis still knows the heading.
        Vec3 f = Rotate(rot, Vec3::Forward());
        right = {f.z, 0, -f.x};
    }
    axisX = Length(right) < 1e-4f ? Vec3::Right() : Normalize(right);
    axisZ = {-axisX.z, 0, axisX.x};
}

// Half the length of the box's shadow on a unit axis.
float ProjectedRadius(const OrientedBox& b, Vec3 axis) {
    return std::fabs(Dot(axis, b.axisX)) * b.extents.x + std::fabs(axis.y) * b.extents.y +
           std::fabs(Dot(axis, b.axisZ)) * b.extents.z;
}

// Whether `a`, moved along `delta` (fractions 0..1 of it), touches `b` at any point of the way;
// delta zero is the plain overlap test. Both boxes are upright prisms, so their face normals
// (two per box in XZ, plus Y) are all the separating axes there are, and clipping the motion
// against each axis is exact for a straight path. Touching faces count as overlapping.
bool Overlaps(const OrientedBox& a, Vec3 delta, const OrientedBox& b) {
    const Vec3 axes[] = {a.axisX, a.axisZ, b.axisX, b.axisZ, Vec3::Up()};
    float tFirst = 0, tLast = 1;
    for (Vec3 axis : axes) {
        float gap = Dot(b.center - a.center, axis);
        float reach = ProjectedRadius(a, axis) + ProjectedRadius(b, axis);
        float speed = Dot(delta, axis);
        // On this axis the boxes overlap while |gap - speed * t| <= reach.
        if (std::fabs(speed) < 1e-7f) {
            if (std::fabs(gap) > reach) return false;
            continue;
        }
        float t0 = (gap - reach) / speed;
        float t1 = (gap + reach) / speed;
        if (t0 > t1) std::swap(t0, t1);
        tFirst = std::max(tFirst, t0);
        tLast = std::min(tLast, t1);
        if (tFirst > tLast) return false;
    }
    return true;
}

// Slab test of a ray (unit direction) against the box. A ray starting inside misses.
bool RayHitsBox(const OrientedBox& b, Vec3 origin, Vec3 dir, float& distance, Vec3& normal) {
    const Vec3 axes[] = {b.axisX, Vec3::Up(), b.axisZ};
    const float extents[] = {b.extents.x, b.extents.y, b.extents.z};
    Vec3 rel = origin - b.center;
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    Vec3 nearNormal;
    for (int i = 0; i < 3; ++i) {
        float o = Dot(rel, axes[i]);
        float d = Dot(dir, axes[i]);
        if (std::fabs(d) < 1e-8f) {
            if (std::fabs(o) > extents[i]) return false;
            continue;
        }
        float t0 = (-extents[i] - o) / d;
        float t1 = (extents[i] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) {
            tNear = t0;
            nearNormal = d > 0 ? -axes[i] : axes[i];
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    if (tNear < 0) return false;
    distance = tNear;
    normal = nearNormal;
    return true;
}

// Tells the enabled components on `self`'s object that `other` entered or left. An event found
// in a step reaches both objects even when a handler on the first switches a collider off (a
// pickup hiding itself on touch is still picked up); only destroyed colliders stop it.
void Notify(bool enter, const Ref<Collider>& self, const Ref<Collider>& other) {
    if (!self || !other) return;
    std::vector<Ref<Component>> receivers;
    for (auto& c : self->gameObject().components())
        receivers.emplace_back(c.get());
    for (auto& receiver : receivers) {
        if (!other) return;
        if (!receiver || !receiver->isActiveAndEnabled()) continue;
        if (enter) {
            receiver->OnTriggerEnter(*other);
        } else {
            receiver->OnTriggerExit(*other);
        }
    }
}

}  // namespace

namespace detail {

// The live colliders and movers, in the order they were enabled (events follow that order),
// and the mover-trigger pairs touching as of the last physics step.
struct PhysicsWorld {
    struct Contact {
        CharacterMover* mover;
        Collider* trigger;
        bool operator==(const Contact&) const = default;
    };
    std::vector<Collider*> colliders;  // movers are kept apart
    std::vector<CharacterMover*> movers;
    std::vector<Contact> contacts;
    std::vector<OrientedBox> triggerBoxes;  // Step's reading of each collider's box

    static PhysicsWorld& Get() {
        // Never destroyed: colliders torn down during static destruction still unregister.
        static PhysicsWorld* world = new PhysicsWorld;
        return *world;
    }

    void Add(Collider* c) {
        if (auto* mover = dynamic_cast<CharacterMover*>(c)) {
            mover->movedSinceStep_ = Vec3::Zero();
            movers.push_back(mover);
        } else {
            colliders.push_back(c);
        }
    }

    // Also runs from ~Collider, where the object is no longer a CharacterMover: compare as
    // Collider pointers only.
    void Remove(Collider* c) {
        std::erase(colliders, c);
        std::erase_if(movers, [c](CharacterMover* m) { return static_cast<Collider*>(m) == c; });
        std::erase_if(contacts, [c](const Contact& k) {
            return static_cast<Collider*>(k.mover) == c || k.trigger == c;
        });
    }

    bool HasContact(const Contact& k) const {
        return std::find(contacts.begin(), contacts.end(), k) != contacts.end();
    }

    void Step() {
        std::vector<Contact> touching;
        FindTouching(touching);
        RaiseEvents(std::move(touching));
    }

    void FindTouching(std::vector<Contact>& touching) {
        PoseReadPass readOnly;  // boxes only read until the events below
        // Nothing moves while contacts are found: each trigger's box is read once per step.
        triggerBoxes.clear();
        if (!movers.empty()) {
            for (Collider* c : colliders)
                triggerBoxes.push_back(c->isTrigger ? c->worldBox() : OrientedBox{});
        }
        for (CharacterMover* mover : movers) {
            OrientedBox now = mover->worldBox();
            Vec3 path = std::exchange(mover->movedSinceStep_, Vec3::Zero());
            const bool moved = path.x != 0 || path.y != 0 || path.z != 0;
            OrientedBox before = now;
            before.center -= path;
            for (size_t i = 0; i < colliders.size(); ++i) {
                Collider* trigger = colliders[i];
                if (!trigger->isTrigger || &trigger->gameObject() == &mover->gameObject()) continue;
                const OrientedBox& box = triggerBoxes[i];
                Contact contact{mover, trigger};
                bool touches = Overlaps(now, Vec3::Zero(), box);
                // A thin trigger jumped over since the last step is touched for this one step;
                // one the mover was already in and has now left reports its exit at once.
                // (Without a path the sweep is the test just made.)
                if (!touches && moved && !HasContact(contact))
                    touches = Overlaps(before, path, box);
                if (touches) touching.push_back(contact);
            }
        }
    }

    void RaiseEvents(std::vector<Contact> touching) {
        // Settle the contact list before raising anything: handlers may enable, disable or
        // destroy colliders, which edits the lists walked above.
        using Pair = std::pair<Ref<CharacterMover>, Ref<Collider>>;
        std::vector<Pair> exits, enters;
        for (const Contact& k : contacts) {
            if (std::find(touching.begin(), touching.end(), k) == touching.end())
                exits.emplace_back(k.mover, k.trigger);
        }
        for (const Contact& k : touching) {
            if (!HasContact(k)) enters.emplace_back(k.mover, k.trigger);
        }
        contacts = std::move(touching);

        // Exits first, so a mover stepping from one trigger into the next leaves before it
        // enters. The trigger's object hears first, then the mover's.
        for (auto& [mover, trigger] : exits) {
            Notify(false, trigger, mover);
            Notify(false, mover, trigger);
        }
        for (auto& [mover, trigger] : enters) {
            Notify(true, trigger, mover);
            Notify(true, mover, trigger);
        }
    }
};

void PhysicsStep() {
    PhysicsWorld::Get().Step();
}

}  // namespace detail

// [SECTION] Shapes

Bounds OrientedBox::bounds() const {
    // The axis-aligned box around the turned one.
    Vec3 half = Abs(axisX) * extents.x + Vec3{0, extents.y, 0} + Abs(axisZ) * extents.z;
    return {center, half};
}

// [SECTION] Colliders

void Collider::OnEnable() {
    detail::PhysicsWorld::Get().Add(this);
}

void Collider::OnDisable() {
    detail::PhysicsWorld::Get().Remove(this);
}

Collider::~Collider() {
    // Objects of an unloaded scene may go without OnDisable.
    detail::PhysicsWorld::Get().Remove(this);
}

OrientedBox BoxCollider::worldBox() const {
    return CachedBox(transform(), {center.x, center.y, center.z, size.x, size.y, size.z}, boxCache_,
                     [this](const Transform& t) {
                         OrientedBox box;
                         box.center = t.TransformPoint(center);
                         box.extents = Abs(Scale(size, t.lossyScale())) * 0.5f;
                         YawAxes(t, box.axisX, box.axisZ);
                         return box;
                     });
}

OrientedBox LineTrigger::worldBox() const {
    return CachedBox(
        transform(),
        {pointA.x, pointA.y, pointA.z, pointB.x, pointB.y, pointB.z, thickness, height}, boxCache_,
        [this](const Transform& t) {
            Vec3 a = t.TransformPoint(pointA);
            Vec3 b = t.TransformPoint(pointB);
            Vec3 along = {b.x - a.x, 0, b.z - a.z};
            float length = Length(along);
            float tall = std::fabs(a.y - b.y) + std::fabs(height);
            OrientedBox box;
            box.center = {(a.x + b.x) * 0.5f, std::min(a.y, b.y) + tall * 0.5f, (a.z + b.z) * 0.5f};
            box.extents = {length * 0.5f, tall * 0.5f, std::fabs(thickness) * 0.5f};
            box.axisX = length > 1e-6f ? along / length : Vec3::Right();
            box.axisZ = {-box.axisX.z, 0, box.axisX.x};
            return box;
        });
}

// [SECTION] Character mover

OrientedBox CharacterMover::worldBox() const {
    return CachedBox(transform(), {center.x, center.y, center.z, radius, height}, boxCache_,
                     [this](const Transform& t) {
                         Vec3 s = Abs(t.lossyScale());
                         float r = std::fabs(radius) * std::max(s.x, s.z);
                         OrientedBox box;
                         box.center = t.TransformPoint(center);
                         box.extents = {r, std::fabs(height) * s.y * 0.5f, r};
                         return box;
                     });
}

void CharacterMover::Move(Vec3 delta) {
    if (!isActiveAndEnabled()) return;
    OrientedBox box = worldBox();
    float feet = box.center.y - box.extents.y;
    if (delta.y < 0 && feet >= Physics::kGroundHeight - kGroundSkin &&
        feet + delta.y < Physics::kGroundHeight) {
        delta.y = std::min(0.0f, Physics::kGroundHeight - feet);
    }
    transform().Translate(delta);
    movedSinceStep_ += delta;
    velocity_ = Time::deltaTime > 0 ? delta / Time::deltaTime : Vec3::Zero();
}

bool CharacterMover::isGrounded() const {
    OrientedBox box = worldBox();
    return box.center.y - box.extents.y <= Physics::kGroundHeight + kGroundSkin;
}

// [SECTION] Queries

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                      bool hitTriggers) {
    Vec3 dir = Normalize(direction);
    if (Length(dir) == 0 || maxDistance < 0) return false;
    auto& world = detail::PhysicsWorld::Get();
    PoseReadPass readOnly;  // colliders share their map's ancestors
    RaycastHit best;
    best.distance = maxDistance;
    auto consider = [&](Collider* c) {
        float distance;
        Vec3 normal;
        if (!RayHitsBox(c->worldBox(), origin, dir, distance, normal)) return;
        if (distance > best.distance || (best.collider && distance == best.distance)) return;
        best = {c, origin + dir * distance, normal, distance};
    };
    for (CharacterMover* m : world.movers)
        consider(m);
    for (Collider* c : world.colliders) {
        if (!c->isTrigger || hitTriggers) consider(c);
    }
    if (!best.collider) return false;
    hit = best;
    return true;
}

}  // namespace engine
