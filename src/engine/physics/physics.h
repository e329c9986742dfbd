// Physics-lite: upright box colliders and triggers, character movers, trigger events, ray casts.
//
// There are no rigid bodies and no collision response: a CharacterMover goes where Move() sends
// it. In every fixed step the physics step finds the triggers each mover touches and raises
// OnTriggerEnter / OnTriggerExit on the enabled components of BOTH objects: the trigger's
// object is told about the mover's collider, the mover's object about the trigger. Both hear
// of a contact found in a step even when a handler on the first switches a collider off.
//
// Every shape is an upright box: rotation about Y (yaw) is exact, pitch and roll are ignored,
// so a tilted object keeps an upright collider. Only enabled colliders on active objects take
// part in anything.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

namespace detail {
struct PhysicsWorld;
}  // namespace detail

// [SECTION] Shapes

// A world-space axis-aligned box.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size on each axis
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

// A world-space box turned about Y: `axisX` and `axisZ` are its unit local axes (both in the XZ
// plane), `extents` the half sizes along axisX, Y and axisZ.
struct OrientedBox {
    Vec3 center;
    Vec3 extents;
    Vec3 axisX = Vec3::Right();
    Vec3 axisZ = Vec3::Forward();
    Bounds bounds() const;
};

namespace detail {
// A collider's latest world box and what it was built from: its transform's pose stamp and the
// collider's own values, bit for bit (as many as its shape has; the rest stay 0).
struct WorldBoxCache {
    uint64_t poseStamp = 0;
    float values[8] = {};
    OrientedBox box;
};
}  // namespace detail

// [SECTION] Colliders

class Collider : public Component {
  public:
    // A trigger is never solid: ray casts skip it unless asked, movers report entering it.
    bool isTrigger = false;

    // Kept between reads: built again only when the transform's pose or the collider's own
    // values changed.
    virtual OrientedBox worldBox() const = 0;
    Bounds bounds() const { return worldBox().bounds(); }

    // Registration with the physics world follows enable/disable. Disabling a collider drops
    // its current contacts without an OnTriggerExit: an object switching off is not told it
    // left, and a collider enabled again inside a trigger reports a fresh OnTriggerEnter.
    void OnEnable() final;
    void OnDisable() final;
    ~Collider() override;

  protected:
    mutable detail::WorldBoxCache boxCache_;
};

// A box of `size` around `center`, both in the object's local space; the world box follows the
// transform's position, yaw and lossy scale.
class BoxCollider : public Collider {
  public:
    Vec3 center = Vec3::Zero();
    Vec3 size = Vec3::One();

    OrientedBox worldBox() const override;
};

// A trigger baked from a line segment, for lines drawn across the runway (often diagonal).
// The ends are in the object's local space; the box runs from end to end, is `thickness` wide
// across the line and stands `height` tall on the lower end of it (world units).
class LineTrigger : public Collider {
  public:
    LineTrigger() { isTrigger = true; }
    LineTrigger(Vec3 a, Vec3 b, float thickness, float height)
        : pointA(a), pointB(b), thickness(thickness), height(height) {
        isTrigger = true;
    }

    Vec3 pointA = Vec3::Zero();
    Vec3 pointB = Vec3::Forward();
    float thickness = 0.2f;
    float height = 2.0f;

    OrientedBox worldBox() const override;
};

// [SECTION] Character mover

// The character controller: an upright box `radius` wide each way from the centre line and
// `height` tall around `center` (local space; the default puts the feet at the object's
// origin), scaled by the transform. It is never a trigger (isTrigger is ignored) but it is solid
// to ray casts. Trigger contacts along a Move() that jumps over a thin trigger between two
// fixed steps are still found: the step sweeps the box along the path moved since the last
// step. Writing the transform directly is a teleport and is not swept.
class CharacterMover : public Collider {
  public:
    Vec3 center = {0, 0.9f, 0};
    float radius = 0.3f;
    float height = 1.8f;

    // Moves the transform by `delta` (world units). Nothing blocks it except the ground plane
    // at y = Physics::kGroundHeight: feet at or above it stop there instead of passing below.
    // Does nothing while the mover is disabled.
    void Move(Vec3 delta);
    // The velocity of the last Move (its delta over that frame's or fixed step's deltaTime).
    Vec3 velocity() const { return velocity_; }
    // True while the feet are on (or below) the ground plane.
    bool isGrounded() const;

    OrientedBox worldBox() const override;

  private:
    friend struct detail::PhysicsWorld;
    Vec3 velocity_ = Vec3::Zero();
    Vec3 movedSinceStep_ = Vec3::Zero();  // the path the next physics step sweeps
};

// [SECTION] Queries

struct RaycastHit {
    Collider* collider = nullptr;  // valid until the world changes; keep a Ref to hold it
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

struct Physics {
    static constexpr float kGroundHeight = 0;

    // The nearest enabled collider along the ray within `maxDistance`, filling `hit`; false
    // (and `hit` untouched) when there is none. Triggers count only when `hitTriggers` is set.
    // A collider the ray starts inside is not hit, so a ray cast from a mover's own centre
    // does not stop at the mover.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                        bool hitTriggers = false);
};

}  // namespace engine
