// The Animator component, the list of live animators the frame loop advances, and the
// registration of animation assets with Assets and of "Animator" with prefabs.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/check.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// Bits of BoundNode::channels: Bind sets one when a curve keys that channel, and WritePose writes
// only the channels whose bit is set.
constexpr uint8_t kPosition = 1, kRotation = 2, kScale = 4;

// [SECTION] Live animators

// Enabled animators on active objects, in the order they were enabled. A removal during the
// walk nulls its slot; the walk compacts afterwards.
struct AnimatorList {
    // These pointers do not own. OnDisable and the destructor take an animator out through Unlist
    // before its memory goes.
    std::vector<Animator*> live;
    // True for the length of the walk in UpdateAnimators; it tells Unlist to null a slot, not
    // erase it.
    bool walking = false;
};

AnimatorList& Animators() {
    static AnimatorList list;
    return list;
}

// Erasing during the walk would shift later animators down one slot, and the index loop in
// UpdateAnimators would step over the next one. An animator that is not listed is ignored.
void Unlist(Animator* animator) {
    AnimatorList& list = Animators();
    auto it = std::find(list.live.begin(), list.live.end(), animator);
    if (it == list.live.end()) return;
    if (list.walking) {
        *it = nullptr;
    } else {
        list.live.erase(it);
    }
}

// [SECTION] Asset and prefab registration
//
// Done at start-up from this file because the frame loop always links it (it defines
// UpdateAnimators), so LoadAsync<AnimationClip> and prefab "Animator" entries work anywhere.

bool RegisterAnimationTypes() {
    // When parsing fails, the reason goes to ReportLoadError and the loader returns null; LoadNow
    // then logs that reason and the load ends as failed.
    Assets::RegisterLoader<AnimationClip>(
        [](const std::string&, const std::string& bytes) -> std::shared_ptr<AnimationClip> {
            std::string error;
            auto clip = AnimationClip::Parse(bytes, &error);
            if (!clip) Assets::ReportLoadError(error);
            return clip;
        });
    Assets::RegisterLoader<AnimatorController>(
        [](const std::string&, const std::string& bytes) -> std::shared_ptr<AnimatorController> {
            std::string error;
            auto controller = AnimatorController::Parse(bytes, &error);
            if (!controller) Assets::ReportLoadError(error);
            return controller;
        });
    // Every level dresses and animates its contestants from the same clips and controllers.
    Assets::KeepLoaded<AnimationClip>();
    Assets::KeepLoaded<AnimatorController>();
    // {"type": "Animator", "controller": "Anim/Character.controller.json", "speed": 1}
    // Reading rule: the prefab's (prefab.h); the controller starts loading only when every
    // field read, since an entry with a bad field is not kept.
    RegisterComponent<Animator>("Animator", [](Animator& animator, const FieldReader& fields) {
        std::string controller;
        // Both fields are read before either result is tested, so a bad speed does not stop the
        // controller field from being read.
        bool speedRead = fields.Field("speed", animator.speed);
        bool controllerRead = fields.Field("controller", controller);
        // The Has test keeps an entry that names no controller from requesting an empty address.
        if (speedRead && controllerRead && fields.Has("controller"))
            animator.SetController(std::move(controller));
    });
    return true;
}

// Initialising this constant is what runs the registration; the returned true exists for that
// alone. Assets keeps its loaders in a function-local static, so they can be registered however
// early this runs.
[[maybe_unused]] const bool kAnimationTypesRegistered = RegisterAnimationTypes();

// The parameter types an accessor may touch, as bits.
constexpr unsigned Bit(AnimatorParameterType type) {
    return 1u << static_cast<unsigned>(type);
}

// Names a type mask for the warning in ParameterOf. A mask of several types falls through to the
// last line, and GetBool passes the one such mask used here.
const char* KindName(unsigned types) {
    if (types == Bit(AnimatorParameterType::Float)) return "float";
    if (types == Bit(AnimatorParameterType::Int)) return "int";
    if (types == Bit(AnimatorParameterType::Bool)) return "bool";
    if (types == Bit(AnimatorParameterType::Trigger)) return "trigger";
    return "bool or trigger";
}

// True once the source state's normalized time reaches the exit time: at or after it for a
// one-shot clip (or an exit time of 1 and more), at each loop's crossing of it otherwise.
bool ExitReached(float exitTime, float before, float after, bool looping) {
    // Once past the exit time this stays true on later steps, so a transition whose conditions
    // come to hold late can still fire.
    if (!looping || exitTime >= 1) return after >= exitTime;
    // Finds the latest loop whose exit point is not after the step's end, then asks whether that
    // point lies past its start. With exitTime 0.75, a step from 1.7 to 1.8 gives loops 1 and the
    // point 1.75, so it is reached; the next step, 1.8 to 1.9, finds 1.75 again, now behind it.
    // Ahead of the first crossing loops is negative.
    float loops = std::floor(after - exitTime);
    return loops >= 0 && exitTime + loops > before;
}

// Weight 0 keeps the first pose and 1 gives the second. Both must have the same size and node
// order, which holds in WritePose because it makes its working poses as copies of pose_.
template <class Pose>
void Blend(std::vector<Pose>& into, const std::vector<Pose>& toward, float weight) {
    for (size_t i = 0; i < into.size(); ++i) {
        into[i].position = Lerp(into[i].position, toward[i].position, weight);
        into[i].rotation = Slerp(into[i].rotation, toward[i].rotation, weight);
        into[i].scale = Lerp(into[i].scale, toward[i].scale, weight);
    }
}

}  // namespace

// [SECTION] Controller

Animator::~Animator() {
    // An animator destroyed while still listed would leave a dangling pointer for the next walk.
    if (registered_) Unlist(this);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Raising the serial turns the callback of an address load still under way into a no-op, so it
    // cannot replace this controller later.
    ++loadSerial_;
    pendingAddress_.clear();
    Use(std::move(controller), nullptr);
}

void Animator::SetController(std::shared_ptr<const AnimatorOverrideController> overrideController) {
    ++loadSerial_;
    pendingAddress_.clear();
    // The base must be read before overrideController is moved from. A null override leaves the
    // animator without a controller.
    auto base = overrideController ? overrideController->base() : nullptr;
    Use(std::move(base), std::move(overrideController));
}

// The current controller keeps playing until the load succeeds, and stays if it fails. Loads
// complete in a later frame at the earliest, so parameters set right after this call do not reach
// the new controller.
void Animator::SetController(std::string address) {
    uint64_t serial = ++loadSerial_;
    pendingAddress_ = address;
    auto handle = Assets::LoadAsync<AnimatorController>(std::move(address));
    // The callback holds a Ref and tests it because the animator may be gone by the time the load
    // completes.
    handle.Completed([self = Ref<Animator>(this), serial](const auto& done) {
        // A later SetController wins over a load still under way.
        if (!self || self->loadSerial_ != serial) return;
        self->pendingAddress_.clear();
        if (done.Result()) self->Use(done.Result(), nullptr);
    });
}

// Copies the setup, not the playback: the new animator shares the controller but starts from its
// default states, layer weights and parameter values, as Use sets them.
Component* Animator::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<Animator>();
    copy->speed = speed;
    // The override is tested first because controller_ is then set to its base as well, and
    // copying the base alone would lose the replacement clips.
    if (override_) {
        copy->SetController(override_);
    } else if (controller_) {
        copy->SetController(controller_);
    } else if (!pendingAddress_.empty()) {
        // With nothing loaded yet, the copy makes its own request for the same address.
        copy->SetController(pendingAddress_);
    }
    return copy;
}

// Every SetController overload ends here. All playback state is rebuilt from the new controller,
// but nodes_ is left alone so that the next Bind can take over the rest poses in it.
void Animator::Use(std::shared_ptr<const AnimatorController> controller,
                   std::shared_ptr<const AnimatorOverrideController> overrideController) {
    controller_ = std::move(controller);
    override_ = std::move(overrideController);
    parameters_.clear();
    layers_.clear();
    bound_ = false;
    if (!controller_) return;
    // parameters_ keeps the order of the controller's list, so one index serves both.
    for (const AnimatorParameter& p : controller_->parameters)
        parameters_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    for (const AnimatorLayer& layer : controller_->layers) {
        LayerRuntime& l = layers_.emplace_back();
        l.state = layer.defaultState;
        l.weight = layer.weight;
        // One binding per state, filled in by Bind on the next Update.
        l.states.resize(layer.states.size());
    }
}

// [SECTION] Parameters

int Animator::ParameterOf(std::string_view parameter, unsigned types) const {
    if (!controller_) {
        LogWarning("Animator on ", name(), ": no controller, so parameter \"", parameter,
                   "\" is ignored");
        return -1;
    }
    int index = controller_->FindParameter(parameter);
    // A parameter of the wrong type is refused just like an unknown name, so the accessors index
    // parameters_ only with a slot of the type they asked for.
    if (index < 0 || !(Bit(controller_->parameters[index].type) & types)) {
        LogWarning("Animator on ", name(), ": no ", KindName(types), " parameter \"", parameter,
                   "\"");
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::string_view parameter, float value) {
    int i = ParameterOf(parameter, Bit(AnimatorParameterType::Float));
    if (i >= 0) parameters_[i].f = value;
}

void Animator::SetInteger(std::string_view parameter, int value) {
    int i = ParameterOf(parameter, Bit(AnimatorParameterType::Int));
    if (i >= 0) parameters_[i].i = value;
}

void Animator::SetBool(std::string_view parameter, bool value) {
    int i = ParameterOf(parameter, Bit(AnimatorParameterType::Bool));
    if (i >= 0) parameters_[i].b = value;
}

void Animator::SetTrigger(std::string_view parameter) {
    int i = ParameterOf(parameter, Bit(AnimatorParameterType::Trigger));
    // A trigger is stored in the bool slot and stays set until a transition that tests it fires or
    // ResetTrigger clears it. Setting it twice before then counts once.
    if (i >= 0) parameters_[i].b = true;
}

void Animator::ResetTrigger(std::string_view parameter) {
    int i = ParameterOf(parameter, Bit(AnimatorParameterType::Trigger));
    if (i >= 0) parameters_[i].b = false;
}

float Animator::GetFloat(std::string_view parameter) const {
    int i = ParameterOf(parameter, Bit(AnimatorParameterType::Float));
    return i >= 0 ? parameters_[i].f : 0.0f;
}

int Animator::GetInteger(std::string_view parameter) const {
    int i = ParameterOf(parameter, Bit(AnimatorParameterType::Int));
    return i >= 0 ? parameters_[i].i : 0;
}

// Also reads a trigger that is still waiting, without consuming it.
bool Animator::GetBool(std::string_view parameter) const {
    int i = ParameterOf(parameter,
                        Bit(AnimatorParameterType::Bool) | Bit(AnimatorParameterType::Trigger));
    return i >= 0 && parameters_[i].b;
}

// [SECTION] States

bool Animator::ValidLayer(int layer) const {
    // Having no controller is an ordinary case that gives false, while a bad index on a loaded
    // controller is a caller's error and asserts.
    if (!controller_) return false;
    CATWALK_ASSERT(layer >= 0 && layer < layerCount(),
                   "Animator: layer index out of range; see layerCount()");
    return true;
}

// The override's replacement is looked up by the name of the original clip, which is used when
// there is none. The result does not own the clip, so it is good only while the controller or
// override holds it. It is null for a state without a clip.
const AnimationClip* Animator::ClipOf(int layer, int state) const {
    const AnimationClip* clip = controller_->layers[layer].states[state].clip.get();
    if (override_ && clip) {
        if (auto replacement = override_->FindClip(clip->name)) return replacement.get();
    }
    return clip;
}

float Animator::StateLength(int layer, int state) const {
    const AnimationClip* clip = ClipOf(layer, state);
    // A state without a clip counts as one second long, which keeps normalized time defined: there
    // it equals the time in seconds.
    return clip ? clip->length : 1.0f;
}

float Animator::StateSpeed(int layer, int state) const {
    const AnimatorState& s = controller_->layers[layer].states[state];
    // The parameter multiplies the state's own speed: a speed of 2 with the parameter at 0.5 plays
    // at 1. It is read afresh on each step, so SetFloat takes effect at once.
    return s.speedParameter >= 0 ? s.speed * parameters_[s.speedParameter].f : s.speed;
}

// Asks without logging, unlike LayerOf. A negative layer searches them all.
bool Animator::HasState(std::string_view state, int layer) const {
    if (!controller_) return false;
    if (layer >= 0) return ValidLayer(layer) && controller_->FindState(layer, state) >= 0;
    for (int l = 0; l < layerCount(); ++l) {
        if (controller_->FindState(l, state) >= 0) return true;
    }
    return false;
}

// Chooses the layer for Play and CrossFade. A negative layer means the first one that has the
// state; a failure is logged here, so both callers just return on -1.
int Animator::LayerOf(std::string_view state, int layer) const {
    if (!controller_) {
        LogWarning("Animator on ", name(), ": no controller, so state \"", state, "\" cannot play");
        return -1;
    }
    if (layer >= 0) {
        if (!ValidLayer(layer)) return -1;
        if (controller_->FindState(layer, state) >= 0) return layer;
        LogWarning("Animator on ", name(), ": no state \"", state, "\" in layer ", layer);
        return -1;
    }
    for (int l = 0; l < layerCount(); ++l) {
        if (controller_->FindState(l, state) >= 0) return l;
    }
    LogWarning("Animator on ", name(), ": no state \"", state, "\"");
    return -1;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int l = LayerOf(state, layer);
    if (l < 0) return;
    int s = controller_->FindState(l, state);
    LayerRuntime& run = layers_[l];
    float time = 0;
    // Negative infinity asks to keep the current time: a state already playing, or being faded to,
    // carries on from where it is, and another one starts at 0.
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (run.state == s) {
            time = run.time;
        } else if (run.next == s) {
            time = run.nextTime;
        }
    } else {
        // Normalized time becomes seconds: 0.5 in a clip 2 seconds long starts at 1.
        time = normalizedTime * StateLength(l, s);
    }
    run.state = s;
    run.time = time;
    // Cancels a fade under way; otherwise AdvanceLayer would finish it and replace the state just
    // set.
    run.next = -1;
}

void Animator::CrossFade(std::string_view state, float duration, int layer) {
    int l = LayerOf(state, layer);
    if (l < 0) return;
    LayerRuntime& run = layers_[l];
    // Known wart: an interrupted cross-fade jumps to its destination instead of fading out
    // from the blended pose. Fades are short, so the jump is small.
    if (run.next >= 0) {
        // A layer has room for one fade only, so the running one is completed before the next
        // begins.
        run.state = run.next;
        run.time = run.nextTime;
        run.next = -1;
    }
    // The target may be the state already playing, which then fades from its current time to its
    // own start.
    StartTransition(l, controller_->FindState(l, state), duration);
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    // The function returns a reference, so the empty name has to outlive the call. During a
    // cross-fade the name is still that of the state being left.
    static const std::string kNone;
    if (!ValidLayer(layer)) return kNone;
    return controller_->layers[layer].states[layers_[layer].state].name;
}

float Animator::GetCurrentNormalizedTime(int layer) const {
    if (!ValidLayer(layer)) return 0;
    const LayerRuntime& run = layers_[layer];
    // Not wrapped for looping clips: 5 seconds into a clip 2 seconds long gives 2.5.
    return run.time / StateLength(layer, run.state);
}

bool Animator::IsInTransition(int layer) const {
    return ValidLayer(layer) && layers_[layer].next >= 0;
}

float Animator::GetLayerWeight(int layer) const {
    return ValidLayer(layer) ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // WritePose uses the weight as a blend factor, so it is held to 0 to 1.
    if (ValidLayer(layer)) layers_[layer].weight = Clamp01(weight);
}

// [SECTION] Stepping

bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    using Mode = AnimatorConditionMode;
    // All conditions must hold, and an empty list holds at once. Nothing is changed here: triggers
    // are cleared only when the transition fires, so a failed test leaves them waiting.
    for (const AnimatorCondition& c : transition.conditions) {
        const ParameterValue& v = parameters_[c.parameter];
        float number = controller_->parameters[c.parameter].type == AnimatorParameterType::Float
                           ? v.f
                           : static_cast<float>(v.i);
        bool holds = false;
        switch (c.mode) {
            case Mode::If:
                holds = v.b;
                break;
            case Mode::IfNot:
                holds = !v.b;
                break;
            case Mode::Greater:
                holds = number > c.threshold;
                break;
            case Mode::Less:
                holds = number < c.threshold;
                break;
            case Mode::Equals:
                holds = number == c.threshold;
                break;
            case Mode::NotEqual:
                holds = number != c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::StartTransition(int layer, int to, float duration) {
    LayerRuntime& run = layers_[layer];
    // Switching at once also guarantees that a running fade has a duration above zero, which
    // WritePose divides by.
    if (duration <= 0) {
        run.state = to;
        run.time = 0;
        run.next = -1;
        return;
    }
    // The source stays in run.state and keeps playing until AdvanceLayer completes the fade.
    run.next = to;
    run.nextTime = 0;
    run.fade = 0;
    run.fadeDuration = duration;
}

// Moves one layer's clock, then either carries on its fade or looks for a transition to start. At
// most one transition starts per step.
void Animator::AdvanceLayer(int layer, float deltaTime) {
    LayerRuntime& run = layers_[layer];
    const AnimatorLayer& data = controller_->layers[layer];
    float length = StateLength(layer, run.state);
    // Taken before the clock moves, since ExitReached needs both ends of the step.
    float before = run.time / length;
    run.time += deltaTime * StateSpeed(layer, run.state);
    if (run.next >= 0) {
        run.nextTime += deltaTime * StateSpeed(layer, run.next);
        // The absolute value lets a fade finish even when the animator plays backwards. The step
        // already includes the animator's speed, so a speed of 0 also holds the fade.
        run.fade += std::abs(deltaTime);
        if (run.fade >= run.fadeDuration) {
            // The destination keeps the time it gathered during the fade, so it does not start
            // over.
            run.state = run.next;
            run.time = run.nextTime;
            run.next = -1;
        }
        // Transitions are not tested during a fade, nor on the step that ends it.
        return;
    }
    float after = run.time / length;
    const AnimationClip* clip = ClipOf(layer, run.state);
    bool looping = clip && clip->loop;
    auto ready = [&](const AnimatorTransition& t) {
        return (!t.hasExitTime || ExitReached(t.exitTime, before, after, looping)) &&
               ConditionsHold(t);
    };
    auto fire = [&](const AnimatorTransition& t) {
        // The transition consumes the triggers it tested, so one SetTrigger fires it once.
        for (const AnimatorCondition& c : t.conditions) {
            // Parameters are shared by all layers, and Update advances layers in order, so a
            // trigger consumed here is already clear when a later layer tests it.
            if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) {
                parameters_[c.parameter].b = false;
            }
        }
        StartTransition(layer, t.to, t.duration);
    };
    // Any-state transitions come before the state's own, and within each list the first ready one
    // wins.
    for (const AnimatorTransition& t : data.anyStateTransitions) {
        // Without this, a condition that stays true would restart the state again and again.
        if (t.to == run.state && !t.canTransitionToSelf) continue;
        if (ready(t)) return fire(t);
    }
    for (const AnimatorTransition& t : data.states[run.state].transitions) {
        if (ready(t)) return fire(t);
    }
}

// Links each curve to a node of the rig, so that sampling needs no lookups by path. Update runs it
// after a change of controller or override; nodes added to the rig later are not picked up until
// the next run.
void Animator::Bind() {
    // The old nodes are kept for this run because their rest poses cannot be read back from the
    // animated transforms.
    std::vector<BoundNode> previous = std::move(nodes_);
    nodes_.clear();
    std::map<std::string, int, std::less<>> byPath;
    std::set<std::string, std::less<>> missing;
    for (int l = 0; l < layerCount(); ++l) {
        for (size_t s = 0; s < layers_[l].states.size(); ++s) {
            StateBinding& binding = layers_[l].states[s];
            const AnimationClip* clip = ClipOf(l, static_cast<int>(s));
            binding.clip = clip;
            binding.curveNodes.clear();
            binding.keyHints.assign(clip ? clip->curves.size() : 0, {});
            if (!clip) continue;
            for (const AnimationCurve& curve : clip->curves) {
                // Each path is looked up once per run. A path that is absent stays at -1, so other
                // clips that use it skip the search too.
                auto [it, added] = byPath.try_emplace(curve.node, -1);
                if (added) {
                    Transform* node =
                        curve.node.empty() ? &transform() : transform().Find(curve.node);
                    if (node) {
                        it->second = static_cast<int>(nodes_.size());
                        BoundNode& bound = nodes_.emplace_back();
                        bound.object = &node->gameObject();
                        // A node bound before keeps its rest pose: its transform now holds
                        // whatever was last played.
                        auto old = std::find_if(
                            previous.begin(), previous.end(),
                            [&](const BoundNode& b) { return b.object == &node->gameObject(); });
                        bound.rest = old != previous.end()
                                         ? old->rest
                                         : NodePose{node->localPosition, node->localRotation,
                                                    node->localScale};
                    }
                }
                if (it->second < 0 && missing.insert(curve.node).second) {
                    LogWarning("Animator on ", name(), ": clip \"", clip->name, "\" animates \"",
                               curve.node, "\", which is not in the rig; skipped");
                }
                // Added even when it is -1, because SampleState uses the same index for curves,
                // curveNodes and keyHints.
                binding.curveNodes.push_back(it->second);
                if (it->second < 0) continue;
                // Channels gather over all states of all layers, so a channel keyed in one state
                // goes back to its rest value in a state that does not key it.
                uint8_t& channels = nodes_[it->second].channels;
                if (!curve.position.empty()) channels |= kPosition;
                if (!curve.rotation.empty()) channels |= kRotation;
                if (!curve.scale.empty()) channels |= kScale;
            }
        }
    }
    pose_.resize(nodes_.size());
    boundRevision_ = override_ ? override_->revision() : 0;
    bound_ = true;
}

void Animator::SampleState(const StateBinding& state, float time,
                           std::vector<NodePose>& pose) const {
    // With no clip the pose passed in stays as it is, so the layers below show through.
    if (!state.clip) return;
    float t = state.clip->ClipTime(time);
    const auto& curves = state.clip->curves;
    for (size_t c = 0; c < curves.size(); ++c) {
        int node = state.curveNodes[c];
        if (node < 0) continue;
        const AnimationCurve& curve = curves[c];
        // Position, rotation and scale have separate hints because their key lists are separate.
        auto& hints = state.keyHints[c];
        if (!curve.position.empty()) pose[node].position = SampleKeys(curve.position, t, hints[0]);
        if (!curve.rotation.empty()) pose[node].rotation = SampleRotation(curve, t, hints[1]);
        if (!curve.scale.empty()) pose[node].scale = SampleKeys(curve.scale, t, hints[2]);
    }
}

void Animator::WritePose() {
    // Starting again from the rest pose keeps last frame's result from leaking into channels the
    // current clips do not key.
    for (size_t i = 0; i < nodes_.size(); ++i)
        pose_[i] = nodes_[i].rest;
    // Each layer starts from the pose below it, so nodes its clips do not key show through;
    // its weight then blends it over that pose.
    for (const LayerRuntime& run : layers_) {
        if (run.weight <= 0) continue;
        layerPose_ = pose_;
        SampleState(run.states[run.state], run.time, layerPose_);
        if (run.next >= 0) {
            nextPose_ = pose_;
            SampleState(run.states[run.next], run.nextTime, nextPose_);
            // Both poses start from the same lower pose, then mix by the elapsed share: 0.1 into a
            // fade of 0.4 gives a weight of 0.25.
            Blend(layerPose_, nextPose_, Clamp01(run.fade / run.fadeDuration));
        }
        if (run.weight >= 1) {
            // At full weight the layer's pose simply replaces the one below; the old contents are
            // overwritten before layerPose_ is used again.
            pose_.swap(layerPose_);
        } else {
            // A weight of 0.25 moves a position at 0 below and 4 in this layer to 1.
            Blend(pose_, layerPose_, run.weight);
        }
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        GameObject* object = nodes_[i].object.get();
        // The node's object may have been destroyed since Bind.
        if (!object) continue;
        Transform& t = object->transform();
        uint8_t channels = nodes_[i].channels;
        // Channels that no clip keys are left alone, so other code may still set them.
        if (channels & kPosition) t.localPosition = pose_[i].position;
        if (channels & kRotation) t.localRotation = pose_[i].rotation;
        if (channels & kScale) t.localScale = pose_[i].scale;
    }
}

void Animator::Update(float deltaTime) {
    if (!controller_) return;
    // Binding waits until here so that it sees the rig as it is when first played. A changed
    // revision means the override may now give other clips than those bound.
    if (!bound_ || (override_ && override_->revision() != boundRevision_)) Bind();
    float scaled = deltaTime * speed;
    // All layers advance before the pose is written, so a state entered in this step already shows
    // in this frame.
    for (int l = 0; l < layerCount(); ++l)
        AdvanceLayer(l, scaled);
    WritePose();
}

// [SECTION] Lifecycle

void Animator::OnEnable() {
    Animators().live.push_back(this);
    // Lets the destructor tell whether there is an entry to remove.
    registered_ = true;
}

void Animator::OnDisable() {
    Unlist(this);
    registered_ = false;
}

namespace detail {

// Animators enabled during the walk start next frame; those disabled during it are skipped.
void UpdateAnimators() {
    AnimatorList& list = Animators();
    list.walking = true;
    // The count is fixed before the walk and slots are read by index, because OnEnable may append
    // during it and move the vector's storage.
    size_t count = list.live.size();
    for (size_t i = 0; i < count; ++i) {
        // A slot is null when its animator was disabled or destroyed earlier in this walk.
        if (Animator* animator = list.live[i]) animator->Update(Time::deltaTime);
    }
    list.walking = false;
    // Compacting has to wait until the walk is over, since it shifts the slots.
    std::erase(list.live, nullptr);
}

}  // namespace detail

}  // namespace engine
