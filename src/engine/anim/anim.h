// Animation: keyframed clips of rig nodes, controllers that pick which clip plays (layers,
// parameters, states, transitions), override controllers that swap clips by name, and the
// Animator component that runs a controller on a rig and poses its nodes once per frame.
//
// Rigs are rigid-part characters: one child object per body region ("Hips/Spine/Chest"), so a
// clip is a set of keyed local transforms addressed by node path below the Animator's object.
// Clips and controllers are content ("Anim/Walk.clip.json", "Anim/Character.controller.json")
// loaded through Assets, or parsed from text.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// [SECTION] Clips
//
// A clip document:
//   {"name": "Walk", "length": 1.0, "loop": true,
//    "curves": [{"node": "Hips/Leg_L",
//                "position": [[t, x, y, z], ...],
//                "rotation": [[t, ex, ey, ez], ...],   Euler degrees
//                "scale":    [[t, x, y, z], ...]}]}
// "name" is required (override controllers swap clips by it). "length" (seconds) defaults to
// the last key's time and must end up above zero; "loop" defaults to false. Each curve names a
// node by its path below the Animator's object ("" is that object itself) and keys any of the
// three channels; a channel without keys is left alone. Key times are seconds, never negative,
// in ascending order. Values are linear between keys (rotations along the shorter arc, so keys
// more than 180 degrees apart need a key between them) and held before the first key and after
// the last.

struct Vec3Key {
    float time = 0;
    Vec3 value;
};

struct QuatKey {
    float time = 0;
    Quat value;
};

struct AnimationCurve {
    std::string node;
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
    std::vector<Vec3Key> scale;
    // From each rotation key to the next, worked out once as the clip is read.
    std::vector<SlerpSpan> rotationSpans;
};

class AnimationClip {
  public:
    // Reads a clip document; null with `error` (when given) saying where it is wrong.
    static std::shared_ptr<AnimationClip> Parse(const std::string& json, std::string* error);
    // Reads the clip at a content address at once; null with `error` on a bad address (which
    // Assets also logs), a missing file or bad data.
    static std::shared_ptr<AnimationClip> LoadFromContent(std::string_view address,
                                                          std::string* error);

    // Clip time of a playback time: wrapped into [0, length) when looping, else clamped.
    float ClipTime(float playbackTime) const;

    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimationCurve> curves;
};

// The value of non-empty `keys` at `time` (see the clip document above).
Vec3 SampleKeys(const std::vector<Vec3Key>& keys, float time);
Quat SampleKeys(const std::vector<QuatKey>& keys, float time);
// The curve's non-empty rotation at `time`: SampleKeys(curve.rotation, time), by its spans.
Quat SampleRotation(const AnimationCurve& curve, float time);
// The same, looking first at the keys around `hint` (the key after the last sample's time,
// kept by the caller and updated here): playback mostly stays in a span or moves to the next.
// The value is the same whatever the hint.
Vec3 SampleKeys(const std::vector<Vec3Key>& keys, float time, uint32_t& hint);
Quat SampleRotation(const AnimationCurve& curve, float time, uint32_t& hint);

// [SECTION] Controllers
//
// A controller document:
//   {"name": "Character",
//    "parameters": [{"name": "Speed", "type": "float", "default": 1},
//                   {"name": "Walking", "type": "bool"},   type: float, int, bool, trigger
//                   {"name": "Win", "type": "trigger"}],
//    "clips": [{...clip document...}],                      optional, found by name
//    "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "Anim/Idle.clip.json"},
//                           {"name": "Walk", "clip": "Walk", "speed": 1,
//                            "speedParameter": "Speed",
//                            "transitions": [{"to": "Idle", "duration": 0.2,
//                                             "conditions": [{"parameter": "Walking",
//                                                             "mode": "ifNot"}]}]}],
//                "anyStateTransitions": [{"to": "Walk", "canTransitionToSelf": false,
//                                         "conditions": [...]}]}]}
// A state's "clip" names a clip of "clips" or else is a content address, read at once; a state
// without one is empty: it poses nothing (lower layers show through) and its normalized time
// counts seconds. "speed" defaults to 1; "speedParameter" names a float parameter that multiplies
// it. "defaultState" defaults to the layer's first state; "weight" to 1. Later layers override the
// nodes they animate, blended by their weight. A transition fires when all its conditions hold and,
// when it has an "exitTime" (a normalized time of its source state), once that time is reached: a
// looping source with an exit time below 1 offers it once per loop. It needs conditions or an exit
// time. "duration" (seconds, default 0) cross-fades the two states' poses. Condition modes: "if"
// (trigger set, bool true), "ifNot" (bool false), "greater" and "less" (float, int), "equals" and
// "notEqual" (int), all but if/ifNot against "threshold". Any-state transitions are tried first, in
// order, then those of the current state; an any-state transition to the current state fires only
// with "canTransitionToSelf". The triggers of a transition's conditions are consumed when it fires.
// While a transition runs no other is tried.

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = 0;  // index into AnimatorController::parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int to = 0;  // index into the layer's states
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    float duration = 0;
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null for an empty state
    float speed = 1;
    int speedParameter = -1;  // a float parameter's index, or -1
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
};

// Shared, read-only data: many Animators may run one controller, each with its own parameter
// values and state times. Parse checks every index the Animator relies on; code that builds a
// controller by hand keeps them in range.
class AnimatorController {
  public:
    // Reads a controller document; clips named by address are read from the content folder at
    // once. Null with `error` (when given) saying where it is wrong.
    static std::shared_ptr<AnimatorController> Parse(const std::string& json, std::string* error);
    static std::shared_ptr<AnimatorController> LoadFromContent(std::string_view address,
                                                               std::string* error);

    // Index of the parameter or of a layer's state; -1 when there is none.
    int FindParameter(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
};

// A base controller whose clips are replaced by name: every state of the base that plays the
// clip called "Walk" plays the replacement instead; the others play what the base says.
class AnimatorOverrideController {
  public:
    explicit AnimatorOverrideController(std::shared_ptr<const AnimatorController> base);

    const std::shared_ptr<const AnimatorController>& base() const { return base_; }
    // Plays `clip` in place of the base's clip named `original`; null goes back to the
    // original. A name no state of the base plays is warned about and ignored. Animators that
    // run this override pick the change up at their next update.
    void SetClip(std::string_view original, std::shared_ptr<const AnimationClip> clip);
    // The replacement of the clip named `original`, or null.
    std::shared_ptr<const AnimationClip> FindClip(std::string_view original) const;
    // Grows with every accepted SetClip.
    uint64_t revision() const { return revision_; }

  private:
    struct Entry {
        std::string original;
        std::shared_ptr<const AnimationClip> clip;
    };
    std::shared_ptr<const AnimatorController> base_;
    std::vector<Entry> overrides_;
    uint64_t revision_ = 0;
};

// [SECTION] Animator

// Runs a controller on the rig below its object. Enabled, active Animators advance once per
// frame after tweens, by Time::deltaTime × speed, and write their pose into the rig's nodes.
// Node paths are bound at the first update after the controller is set (missing nodes are
// warned about once and skipped); every channel the controller animates is written each frame,
// from the node's rest pose (its local transform when bound) when no playing clip keys it.
// A name that is no parameter (of the called type) or state is warned about and ignored.
class Animator : public Component {
  public:
    ~Animator() override;

    float speed = 1;  // playback speed of the whole animator

    // A new controller starts over: parameters at their defaults, layers in their default
    // states, rebound at the next update.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    void SetController(std::shared_ptr<const AnimatorOverrideController> overrideController);
    // Loads the controller at a content address; it takes over when the load completes, in a
    // later frame. A failed load (logged by Assets) keeps the current controller. Parameter and
    // state calls on an animator without a controller warn and do nothing.
    void SetController(std::string address);
    // The running controller (the base of an override), or null.
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    const std::shared_ptr<const AnimatorOverrideController>& overrideController() const {
        return override_;
    }
    // The address of a SetController(address) load still under way; "" when none is (the load
    // completed, or another SetController call came after it). Lets a copy of an animator
    // made before its controller arrived ask for the same one.
    const std::string& pendingControllerAddress() const { return pendingAddress_; }

    // Parameters. Getters of an unknown name warn and give 0 / false.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    // A trigger stays set until a transition that tests it fires, or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // also reads a trigger

    // States. `layer` -1 means the first layer that has the state.
    bool HasState(std::string_view state, int layer = -1) const;
    // Switches to `state` at once, ending any transition. `normalizedTime` is where it starts;
    // -infinity keeps the time when the state is already playing and starts others at 0.
    void Play(std::string_view state, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    // Starts a transition of `duration` seconds to `state` from its start. A transition already
    // running ends first at its destination.
    void CrossFade(std::string_view state, float duration, int layer = -1);

    // The layer's current state (the source while a transition runs); "" without a controller.
    const std::string& GetCurrentStateName(int layer = 0) const;
    // Normalized time of the current state: 0 at its start, 1 at its clip's end, 2.5 halfway
    // through a looping clip's third round.
    float GetCurrentNormalizedTime(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Advances by `deltaTime` × speed, fires transitions and poses the rig. Update(0) poses at
    // once. The frame loop calls it for enabled, active Animators.
    void Update(float deltaTime);
    // Keeps the component lifecycle call visible beside the timed one.
    using Component::Update;
    // Binds node paths again at the next update, after the rig changed.
    void Rebind() { bound_ = false; }

    void OnEnable() override;
    void OnDisable() override;
    // The copy runs the same controller (or asks for the one still loading) from its default
    // state, at the same speed; it binds to its own rig.
    Component* CopyTo(GameObject& target) const override;

  private:
    struct NodePose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    struct BoundNode {
        Ref<GameObject> object;
        NodePose rest;
        uint8_t channels = 0;  // bits of the channels some clip of the controller keys
    };
    // What a layer's state plays: its clip (after overrides) and each curve's bound node. Valid
    // while bound: Update binds again before sampling when the override changed.
    struct StateBinding {
        const AnimationClip* clip = nullptr;
        std::vector<int> curveNodes;  // index into nodes_, or -1 for a missing node
        // Per curve, where its position, rotation and scale keys were last sampled.
        mutable std::vector<std::array<uint32_t, 3>> keyHints;
    };
    struct LayerRuntime {
        int state = 0;
        float time = 0;  // playback seconds in the current state
        int next = -1;   // the transition's destination, or -1
        float nextTime = 0;
        float fade = 0;  // seconds into the transition
        float fadeDuration = 0;
        float weight = 1;
        std::vector<StateBinding> states;
    };
    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;  // bools and triggers
    };

    void Use(std::shared_ptr<const AnimatorController> controller,
             std::shared_ptr<const AnimatorOverrideController> overrideController);
    void Bind();
    // Index of the named parameter if its type is one of the `types` bits, else -1 (warned).
    int ParameterOf(std::string_view parameter, unsigned types) const;
    // The layer to play `state` on, or -1 (warned).
    int LayerOf(std::string_view state, int layer) const;
    bool ValidLayer(int layer) const;
    const AnimationClip* ClipOf(int layer, int state) const;
    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state) const;
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void StartTransition(int layer, int to, float duration);
    void AdvanceLayer(int layer, float deltaTime);
    void SampleState(const StateBinding& state, float time, std::vector<NodePose>& pose) const;
    void WritePose();

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<const AnimatorOverrideController> override_;
    uint64_t boundRevision_ = 0;
    uint64_t loadSerial_ = 0;  // the latest SetController call; older loads are ignored
    std::string pendingAddress_;
    bool bound_ = false;
    bool registered_ = false;
    std::vector<ParameterValue> parameters_;
    std::vector<LayerRuntime> layers_;
    std::vector<BoundNode> nodes_;
    // Scratch poses, kept to spare the per-frame allocations.
    std::vector<NodePose> pose_, layerPose_, nextPose_;
};

}  // namespace engine
