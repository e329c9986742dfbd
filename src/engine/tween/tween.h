// Tweens: a value travels from where it is to a target over time, driven by the frame loop.
//
//   tween::LocalMove(card.transform(), {0, 2, 0}, 0.4f).SetEase(Ease::OutBack);
//   tween::To([this] { return alpha; }, [this](float a) { alpha = a; }, 0.0f, 0.3f)
//       .SetTarget(this)
//       .OnComplete([this] { Hide(); });
//   Sequence intro = tween::NewSequence();
//   intro.Append(tween::Scale(logo, 1.2f, 0.2f))
//       .Append(tween::Scale(logo, 1.0f, 0.1f))
//       .AppendInterval(0.5f)
//       .AppendCallback([this] { ShowButtons(); });
//
// Every live tween steps once per frame, after Update and the routines, on scaled time unless
// SetUpdate(true). A tween reads its start value when it starts (after its delay) and lands on
// its end value exactly. A zero-length tween lands there at the next update, whatever the time
// scale and its loops. Tweens made before the tween update of a frame step in that frame; those
// made during it (in a callback) first step in the next one.
//
// A tween with a target (Transform tweens target their GameObject) dies silently, with no
// callback, at the first update after the target is destroyed. Callbacks may kill or make
// tweens. When a tween ends by itself or by Kill(true) it calls OnComplete, then OnKill;
// Kill(false) calls OnKill only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {

class Object;
class Transform;
namespace detail {
struct TweenNode;
}  // namespace detail

// [SECTION] Easing

// Out is In mirrored; InOut runs In over the first half and Out over the second.
// clang-format off
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// Eased progress for linear progress `t` (clamped to [0, 1]); 0 at 0 and 1 at 1 for every
// ease. Back and Elastic overshoot in between.
float Evaluate(Ease ease, float t);

// Restart jumps back to the start for each round; Yoyo plays every other round backwards.
enum class LoopType { Restart, Yoyo };
// Linear goes straight from point to point; CatmullRom curves smoothly through every point.
enum class PathType { Linear, CatmullRom };

// [SECTION] Tween

// A handle to a running tween; cheap to copy. An empty or finished handle ignores every call.
// Setters chain and take effect from the next step; SetDelay only counts before the start.
class Tween {
  public:
    Tween() = default;
    // For the factories below.
    explicit Tween(std::shared_ptr<detail::TweenNode> node) : node_(std::move(node)) {}

    Tween& SetEase(Ease ease);  // OutQuad unless set (a Sequence: Linear)
    Tween& SetDelay(float seconds);
    // `loops` rounds (-1 = endless, 0 counts as 1). Default: one round.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: real time, ignoring Time::timeScale (pause menus).
    Tween& SetUpdate(bool unscaled);
    // The tween dies with `target`, and KillAll(target) finds it. nullptr clears it.
    Tween& SetTarget(const Object* target);
    Tween& OnComplete(std::function<void()> fn);
    // A signal raised as the tween completes (in place of an OnComplete), for a routine to
    // await: `co_await *tween.Completion();`. It stays valid whichever ends first, the tween or
    // the routine; a tween killed without completing never raises it, and an empty or finished
    // handle's is raised already.
    std::shared_ptr<Signal<>> Completion();
    Tween& OnUpdate(std::function<void()> fn);  // after every step that moved the value
    Tween& OnKill(std::function<void()> fn);

    // complete = true jumps to the end value (an endless tween: the end of a forward round)
    // and calls OnComplete first.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    bool IsActive() const;   // not yet finished or killed
    bool IsPlaying() const;  // active and not paused
    float Elapsed() const;   // seconds played since the delay ended, over all rounds
    float Duration() const;  // seconds of one round (a Sequence: its timeline)

  protected:
    friend class Sequence;
    std::shared_ptr<detail::TweenNode> node_;
};

// [SECTION] Sequence

// A timeline of tweens, intervals and callbacks that plays as one tween. Everything is added
// before the sequence first updates. The tweens in it are driven by it: control the sequence,
// not them (their delays and loops count inside it; an endless one counts as one round).
// A yoyo round plays the timeline backwards; callbacks and the OnComplete of the tweens inside
// run on every forward pass. A sequence dies when any target inside it is destroyed.
class Sequence : public Tween {
  public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenNode> node) : Tween(std::move(node)) {}

    Sequence& Append(Tween tween);              // at the current end of the timeline
    Sequence& Join(Tween tween);                // with the tween added last
    Sequence& Insert(float time, Tween tween);  // at `time` seconds
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);  // pushes everything added so far later
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float time, std::function<void()> fn);

    Sequence& SetEase(Ease ease) {
        Tween::SetEase(ease);
        return *this;
    }
    Sequence& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return *this;
    }
    Sequence& SetUpdate(bool unscaled) {
        Tween::SetUpdate(unscaled);
        return *this;
    }
    Sequence& SetTarget(const Object* target) {
        Tween::SetTarget(target);
        return *this;
    }
    Sequence& OnComplete(std::function<void()> fn) {
        Tween::OnComplete(std::move(fn));
        return *this;
    }
    Sequence& OnUpdate(std::function<void()> fn) {
        Tween::OnUpdate(std::move(fn));
        return *this;
    }
    Sequence& OnKill(std::function<void()> fn) {
        Tween::OnKill(std::move(fn));
        return *this;
    }

  private:
    Sequence& Place(float time, Tween tween);
};

// [SECTION] Factories

namespace tween {

// Positions, world or local; the axis forms leave the other two axes to anyone else.
Tween Move(Transform& transform, Vec3 worldTarget, float duration);
Tween MoveX(Transform& transform, float x, float duration);
Tween MoveY(Transform& transform, float y, float duration);
Tween MoveZ(Transform& transform, float z, float duration);
Tween LocalMove(Transform& transform, Vec3 localTarget, float duration);
Tween LocalMoveX(Transform& transform, float x, float duration);
Tween LocalMoveY(Transform& transform, float y, float duration);
Tween LocalMoveZ(Transform& transform, float z, float duration);

// Rotations to Euler degrees (or a quaternion), the shorter way round.
Tween Rotate(Transform& transform, Vec3 worldEulerTarget, float duration);
Tween LocalRotate(Transform& transform, Vec3 localEulerTarget, float duration);
Tween LocalRotateQuaternion(Transform& transform, Quat localTarget, float duration);

// Local scale.
Tween Scale(Transform& transform, Vec3 target, float duration);
Tween Scale(Transform& transform, float target, float duration);
// Kicks the local scale by `punch` and springs back to it in `vibrato` shrinking swings.
// Linear ease unless set.
Tween PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato = 10);

// Through `waypoints` at an even speed, starting where the transform is. `resolution` is the
// number of straight pieces per Catmull-Rom span.
Tween Path(Transform& transform, std::vector<Vec3> worldWaypoints, float duration, PathType type,
           int resolution = 10);
Tween LocalPath(Transform& transform, std::vector<Vec3> localWaypoints, float duration,
                PathType type, int resolution = 10);

// Any value behind a getter and a setter: UI fills, fades, material colours. The getter runs
// once, at the start; the setter every step. Give the owner with SetTarget.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration);
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
         float duration);

Sequence NewSequence();

// Kills the tweens of `target` and the sequences holding one; returns how many it killed.
int KillAll(const Object* target, bool complete = false);
void KillAllTweens();
// Tweens and sequences alive, not counting the tweens inside sequences.
int ActiveTweenCount();

}  // namespace tween
}  // namespace engine
