// Reading clips and controllers from their documents, sampling keys, and override controllers.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {

namespace {

using nlohmann::json;

// [SECTION] Document reading
//
// Errors name the member by its path in the document ("curves/1/rotation/0") so that a content
// author finds it at once. Every reader returns false after filling `error`.

struct Doc {
    std::string error;
    bool Fail(const std::string& where, std::string_view what) {
        error = where.empty() ? std::string(what) : Str(where, ": ", what);
        return false;
    }
};

std::string At(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : Str(where, '/', key);
}

std::string At(const std::string& where, size_t index) {
    return Str(where, '/', index);
}

std::optional<json> ParseText(const std::string& text, Doc& doc) {
    json value = ParseJsonExplained(text, &doc.error);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// The member `key` of `object` when present and of the kind `is` accepts; `missing` tells the
// caller it was absent. False (with the error set) when present but of another kind.
template <class Is>
bool Member(const json& object, const char* key, const std::string& where, Doc& doc, Is is,
            std::string_view expected, const json*& out) {
    out = nullptr;
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!is(*it)) return doc.Fail(At(where, key), Str("expected ", expected));
    out = &*it;
    return true;
}

bool ReadString(const json& object, const char* key, const std::string& where, Doc& doc,
                std::string& out, bool required) {
    const json* v;
    if (!Member(
            object, key, where, doc, [](const json& j) { return j.is_string(); }, "a string", v)) {
        return false;
    }
    if (!v) return !required || doc.Fail(At(where, key), "missing");
    out = v->get<std::string>();
    return true;
}

bool ReadNumber(const json& object, const char* key, const std::string& where, Doc& doc, float& out,
                float min = -std::numeric_limits<float>::infinity()) {
    const json* v;
    if (!Member(
            object, key, where, doc, [](const json& j) { return j.is_number(); }, "a number", v)) {
        return false;
    }
    if (!v) return true;
    out = v->get<float>();
    if (out < min) return doc.Fail(At(where, key), Str("must be at least ", min));
    return true;
}

bool ReadBool(const json& object, const char* key, const std::string& where, Doc& doc, bool& out) {
    const json* v;
    if (!Member(
            object, key, where, doc, [](const json& j) { return j.is_boolean(); }, "true or false",
            v)) {
        return false;
    }
    if (v) out = v->get<bool>();
    return true;
}

// An optional array member; null when absent.
bool ReadArray(const json& object, const char* key, const std::string& where, Doc& doc,
               const json*& out) {
    return Member(
        object, key, where, doc, [](const json& j) { return j.is_array(); }, "an array", out);
}

bool ExpectObject(const json& value, const std::string& where, Doc& doc) {
    return value.is_object() ||
           doc.Fail(where.empty() ? "the document" : where, "expected an object");
}

// [SECTION] Clip documents

// Keys of one channel: [[t, x, y, z], ...] in ascending time.
template <class Key, class Make>
bool ReadKeys(const json& curve, const char* key, const std::string& where, Doc& doc,
              std::vector<Key>& out, float& lastTime, Make make) {
    const json* keys;
    if (!ReadArray(curve, key, where, doc, keys)) return false;
    if (!keys) return true;
    std::string at = At(where, key);
    for (size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        bool ok = k.is_array() && k.size() == 4;
        for (size_t c = 0; ok && c < 4; ++c)
            ok = k[c].is_number();
        if (!ok) return doc.Fail(At(at, i), "expected [t, x, y, z]");
        float t = k[0].get<float>();
        if (t < 0) return doc.Fail(At(at, i), "a key time is never negative");
        if (!out.empty() && t < out.back().time) {
            return doc.Fail(At(at, i), "key times must be in ascending order");
        }
        out.push_back({t, make(Vec3{k[1].get<float>(), k[2].get<float>(), k[3].get<float>()})});
        lastTime = std::max(lastTime, t);
    }
    return true;
}

bool ReadClip(const json& value, const std::string& where, Doc& doc, AnimationClip& clip) {
    if (!ExpectObject(value, where, doc)) return false;
    if (!ReadString(value, "name", where, doc, clip.name, true)) return false;
    if (!ReadBool(value, "loop", where, doc, clip.loop)) return false;
    const json* curves;
    if (!ReadArray(value, "curves", where, doc, curves)) return false;
    float lastTime = 0;
    for (size_t i = 0; curves && i < curves->size(); ++i) {
        const json& c = (*curves)[i];
        std::string at = At(At(where, "curves"), i);
        if (!ExpectObject(c, at, doc)) return false;
        AnimationCurve& curve = clip.curves.emplace_back();
        auto same = [](Vec3 v) { return v; };
        auto euler = [](Vec3 v) { return Quat::Euler(v); };
        if (!ReadString(c, "node", at, doc, curve.node, true) ||
            !ReadKeys(c, "position", at, doc, curve.position, lastTime, same) ||
            !ReadKeys(c, "rotation", at, doc, curve.rotation, lastTime, euler) ||
            !ReadKeys(c, "scale", at, doc, curve.scale, lastTime, same)) {
            return false;
        }
    }
    clip.length = lastTime;
    if (!ReadNumber(value, "length", where, doc, clip.length)) return false;
    if (!(clip.length > 0)) {
        return doc.Fail(At(where, "length"), "must be above zero (give it, or keys after time 0)");
    }
    return true;
}

// [SECTION] Controller documents

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

bool ReadParameter(const json& value, const std::string& where, Doc& doc,
                   AnimatorController& controller) {
    if (!ExpectObject(value, where, doc)) return false;
    AnimatorParameter p;
    std::string type;
    if (!ReadString(value, "name", where, doc, p.name, true) ||
        !ReadString(value, "type", where, doc, type, true)) {
        return false;
    }
    if (controller.FindParameter(p.name) >= 0) {
        return doc.Fail(At(where, "name"), Str("a second parameter \"", p.name, "\""));
    }
    static const std::pair<const char*, AnimatorParameterType> kTypes[] = {
        {"float", AnimatorParameterType::Float},
        {"int", AnimatorParameterType::Int},
        {"bool", AnimatorParameterType::Bool},
        {"trigger", AnimatorParameterType::Trigger}};
    auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                              [&](const auto& t) { return type == t.first; });
    if (found == std::end(kTypes)) {
        return doc.Fail(At(where, "type"), "expected \"float\", \"int\", \"bool\" or \"trigger\"");
    }
    p.type = found->second;
    if (auto d = value.find("default"); d != value.end()) {
        std::string at = At(where, "default");
        switch (p.type) {
            case AnimatorParameterType::Float:
                if (!d->is_number()) return doc.Fail(at, "expected a number");
                p.defaultFloat = d->get<float>();
                break;
            case AnimatorParameterType::Int:
                if (!d->is_number_integer()) return doc.Fail(at, "expected a whole number");
                p.defaultInt = d->get<int>();
                break;
            case AnimatorParameterType::Bool:
                if (!d->is_boolean()) return doc.Fail(at, "expected true or false");
                p.defaultBool = d->get<bool>();
                break;
            case AnimatorParameterType::Trigger:
                return doc.Fail(at, "a trigger starts unset");
        }
    }
    controller.parameters.push_back(std::move(p));
    return true;
}

bool ReadCondition(const json& value, const std::string& where, Doc& doc,
                   const AnimatorController& controller, AnimatorCondition& condition) {
    using Mode = AnimatorConditionMode;
    using Type = AnimatorParameterType;
    if (!ExpectObject(value, where, doc)) return false;
    std::string name, mode;
    if (!ReadString(value, "parameter", where, doc, name, true) ||
        !ReadString(value, "mode", where, doc, mode, true)) {
        return false;
    }
    condition.parameter = controller.FindParameter(name);
    if (condition.parameter < 0) {
        return doc.Fail(At(where, "parameter"), Str("no parameter \"", name, "\""));
    }
    // Each mode with the parameter types it can test, as bits of TypeBit.
    constexpr auto TypeBit = [](Type t) { return 1u << static_cast<unsigned>(t); };
    struct ModeInfo {
        const char* name;
        Mode mode;
        bool threshold;
        unsigned types;
    };
    static constexpr ModeInfo kModes[] = {
        {"if", Mode::If, false, TypeBit(Type::Trigger) | TypeBit(Type::Bool)},
        {"ifNot", Mode::IfNot, false, TypeBit(Type::Bool)},
        {"greater", Mode::Greater, true, TypeBit(Type::Float) | TypeBit(Type::Int)},
        {"less", Mode::Less, true, TypeBit(Type::Float) | TypeBit(Type::Int)},
        {"equals", Mode::Equals, true, TypeBit(Type::Int)},
        {"notEqual", Mode::NotEqual, true, TypeBit(Type::Int)}};
    auto info = std::find_if(std::begin(kModes), std::end(kModes),
                             [&](const ModeInfo& m) { return mode == m.name; });
    if (info == std::end(kModes)) {
        return doc.Fail(At(where, "mode"),
                        "expected \"if\", \"ifNot\", \"greater\", \"less\", \"equals\" or "
                        "\"notEqual\"");
    }
    Type type = controller.parameters[condition.parameter].type;
    if (!(info->types & TypeBit(type))) {
        return doc.Fail(At(where, "mode"), Str("\"", mode, "\" cannot test the ", TypeName(type),
                                               " parameter \"", name, "\""));
    }
    condition.mode = info->mode;
    if (info->threshold) {
        if (!value.contains("threshold")) return doc.Fail(At(where, "threshold"), "missing");
        if (!ReadNumber(value, "threshold", where, doc, condition.threshold)) return false;
    }
    return true;
}

bool ReadTransition(const json& value, const std::string& where, Doc& doc,
                    const AnimatorController& controller, const AnimatorLayer& layer, bool anyState,
                    AnimatorTransition& transition) {
    if (!ExpectObject(value, where, doc)) return false;
    std::string to;
    if (!ReadString(value, "to", where, doc, to, true)) return false;
    auto target = std::find_if(layer.states.begin(), layer.states.end(),
                               [&](const AnimatorState& s) { return s.name == to; });
    if (target == layer.states.end()) {
        return doc.Fail(At(where, "to"), Str("no state \"", to, "\" in this layer"));
    }
    transition.to = static_cast<int>(target - layer.states.begin());
    transition.hasExitTime = value.contains("exitTime");
    if (!ReadNumber(value, "exitTime", where, doc, transition.exitTime, 0) ||
        !ReadNumber(value, "duration", where, doc, transition.duration, 0)) {
        return false;
    }
    if (anyState &&
        !ReadBool(value, "canTransitionToSelf", where, doc, transition.canTransitionToSelf)) {
        return false;
    }
    const json* conditions;
    if (!ReadArray(value, "conditions", where, doc, conditions)) return false;
    for (size_t i = 0; conditions && i < conditions->size(); ++i) {
        if (!ReadCondition((*conditions)[i], At(At(where, "conditions"), i), doc, controller,
                           transition.conditions.emplace_back())) {
            return false;
        }
    }
    // Without either it would fire on every update.
    if (transition.conditions.empty() && !transition.hasExitTime) {
        return doc.Fail(where, "a transition needs conditions or an exit time");
    }
    return true;
}

// Clips a controller's states refer to: its own "clips" by name, then content addresses, each
// read once per document.
struct ClipTable {
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> byName;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> byAddress;

    std::shared_ptr<const AnimationClip> Find(const std::string& ref, std::string& error) {
        if (auto it = byName.find(ref); it != byName.end()) return it->second;
        if (auto it = byAddress.find(ref); it != byAddress.end()) return it->second;
        auto clip = AnimationClip::LoadFromContent(ref, &error);
        if (clip) byAddress[ref] = clip;
        return clip;
    }
};

bool ReadState(const json& value, const std::string& where, Doc& doc,
               const AnimatorController& controller, ClipTable& clips, AnimatorLayer& layer) {
    if (!ExpectObject(value, where, doc)) return false;
    AnimatorState state;
    std::string clip, speedParameter;
    if (!ReadString(value, "name", where, doc, state.name, true) ||
        !ReadString(value, "clip", where, doc, clip, false) ||
        !ReadNumber(value, "speed", where, doc, state.speed) ||
        !ReadString(value, "speedParameter", where, doc, speedParameter, false)) {
        return false;
    }
    for (const AnimatorState& other : layer.states) {
        if (other.name == state.name) {
            return doc.Fail(At(where, "name"), Str("a second state \"", state.name, "\""));
        }
    }
    if (!clip.empty()) {
        std::string why;
        state.clip = clips.Find(clip, why);
        if (!state.clip) {
            return doc.Fail(At(where, "clip"), Str("\"", clip, "\" is no clip of \"clips\" and ",
                                                   "cannot be loaded: ", why));
        }
    }
    if (!speedParameter.empty()) {
        state.speedParameter = controller.FindParameter(speedParameter);
        if (state.speedParameter < 0 ||
            controller.parameters[state.speedParameter].type != AnimatorParameterType::Float) {
            return doc.Fail(At(where, "speedParameter"),
                            Str("no float parameter \"", speedParameter, "\""));
        }
    }
    layer.states.push_back(std::move(state));
    return true;
}

bool ReadLayer(const json& value, size_t index, const std::string& where, Doc& doc,
               const AnimatorController& controller, ClipTable& clips, AnimatorLayer& layer) {
    if (!ExpectObject(value, where, doc)) return false;
    layer.name = Str("Layer ", index);
    if (!ReadString(value, "name", where, doc, layer.name, false) ||
        !ReadNumber(value, "weight", where, doc, layer.weight, 0)) {
        return false;
    }
    if (layer.weight > 1) return doc.Fail(At(where, "weight"), "must be at most 1");
    const json* states;
    if (!ReadArray(value, "states", where, doc, states)) return false;
    if (!states || states->empty()) return doc.Fail(At(where, "states"), "a layer needs a state");
    std::string statesAt = At(where, "states");
    for (size_t i = 0; i < states->size(); ++i) {
        if (!ReadState((*states)[i], At(statesAt, i), doc, controller, clips, layer)) return false;
    }
    // Transitions once every state is known: they may lead to later ones.
    for (size_t i = 0; i < states->size(); ++i) {
        std::string at = At(statesAt, i);
        const json* transitions;
        if (!ReadArray((*states)[i], "transitions", at, doc, transitions)) return false;
        for (size_t t = 0; transitions && t < transitions->size(); ++t) {
            AnimatorTransition transition;
            if (!ReadTransition((*transitions)[t], At(At(at, "transitions"), t), doc, controller,
                                layer, false, transition)) {
                return false;
            }
            layer.states[i].transitions.push_back(std::move(transition));
        }
    }
    const json* any;
    if (!ReadArray(value, "anyStateTransitions", where, doc, any)) return false;
    for (size_t t = 0; any && t < any->size(); ++t) {
        AnimatorTransition transition;
        if (!ReadTransition((*any)[t], At(At(where, "anyStateTransitions"), t), doc, controller,
                            layer, true, transition)) {
            return false;
        }
        layer.anyStateTransitions.push_back(std::move(transition));
    }
    std::string defaultState;
    if (!ReadString(value, "defaultState", where, doc, defaultState, false)) return false;
    if (!defaultState.empty()) {
        auto it = std::find_if(layer.states.begin(), layer.states.end(),
                               [&](const AnimatorState& s) { return s.name == defaultState; });
        if (it == layer.states.end()) {
            return doc.Fail(At(where, "defaultState"), Str("no state \"", defaultState, "\""));
        }
        layer.defaultState = static_cast<int>(it - layer.states.begin());
    }
    return true;
}

bool ReadController(const json& value, Doc& doc, AnimatorController& controller) {
    if (!ExpectObject(value, "", doc)) return false;
    if (!ReadString(value, "name", "", doc, controller.name, false)) return false;
    const json* parameters;
    if (!ReadArray(value, "parameters", "", doc, parameters)) return false;
    for (size_t i = 0; parameters && i < parameters->size(); ++i) {
        if (!ReadParameter((*parameters)[i], At("parameters", i), doc, controller)) return false;
    }
    ClipTable clips;
    const json* inlineClips;
    if (!ReadArray(value, "clips", "", doc, inlineClips)) return false;
    for (size_t i = 0; inlineClips && i < inlineClips->size(); ++i) {
        auto clip = std::make_shared<AnimationClip>();
        std::string at = At("clips", i);
        if (!ReadClip((*inlineClips)[i], at, doc, *clip)) return false;
        if (!clips.byName.emplace(clip->name, clip).second) {
            return doc.Fail(At(at, "name"), Str("a second clip \"", clip->name, "\""));
        }
    }
    const json* layers;
    if (!ReadArray(value, "layers", "", doc, layers)) return false;
    if (!layers || layers->empty()) return doc.Fail("layers", "a controller needs a layer");
    for (size_t i = 0; i < layers->size(); ++i) {
        if (!ReadLayer((*layers)[i], i, At("layers", i), doc, controller, clips,
                       controller.layers.emplace_back())) {
            return false;
        }
    }
    return true;
}

// The text at a content address, or nullopt with `error` set.
std::optional<std::string> ReadContent(std::string_view address, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto path = Assets::Resolve(address);
    if (!path) return fail("the address is not allowed");
    if (!FileExists(*path)) return fail("no such file");
    std::string why;
    auto text = ReadFile(*path, kMaxContentJsonBytes, &why);
    if (!text) return fail(Str("the file cannot be read (", why, ")"));
    return text;
}

template <class T, class Read>
std::shared_ptr<T> ParseWith(const std::string& text, std::string* error, Read read) {
    Doc doc;
    auto value = ParseText(text, doc);
    auto result = std::make_shared<T>();
    if (value && read(*value, doc, *result)) return result;
    if (error) *error = std::move(doc.error);
    return nullptr;
}

}  // namespace

// [SECTION] AnimationClip

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& json, std::string* error) {
    return ParseWith<AnimationClip>(json, error, [](const auto& value, Doc& doc, auto& clip) {
        return ReadClip(value, "", doc, clip);
    });
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFromContent(std::string_view address,
                                                              std::string* error) {
    auto text = ReadContent(address, error);
    return text ? Parse(*text, error) : nullptr;
}

float AnimationClip::ClipTime(float playbackTime) const {
    if (!loop) return Clamp(playbackTime, 0, length);
    float t = std::fmod(playbackTime, length);
    return t < 0 ? t + length : t;
}

namespace {
// The keys around `time`: the index of the first key after it (1 .. size-1) and how far along
// from the key before, or a single key to hold.
template <class Key>
bool Between(const std::vector<Key>& keys, float time, size_t& after, float& t) {
    assert(!keys.empty() && "SampleKeys: a channel without keys has nothing to sample");
    if (keys.size() == 1 || time <= keys.front().time) {
        after = 0;
        return false;
    }
    if (time >= keys.back().time) {
        after = keys.size() - 1;
        return false;
    }
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float v, const Key& k) { return v < k.time; });
    after = static_cast<size_t>(it - keys.begin());
    const Key& a = keys[after - 1];
    t = (time - a.time) / (it->time - a.time);
    return true;
}
}  // namespace

Vec3 SampleKeys(const std::vector<Vec3Key>& keys, float time) {
    size_t after;
    float t;
    if (!Between(keys, time, after, t)) return keys[after].value;
    return Lerp(keys[after - 1].value, keys[after].value, t);
}

Quat SampleKeys(const std::vector<QuatKey>& keys, float time) {
    size_t after;
    float t;
    if (!Between(keys, time, after, t)) return keys[after].value;
    return Slerp(keys[after - 1].value, keys[after].value, t);
}

// [SECTION] AnimatorController

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& json,
                                                              std::string* error) {
    return ParseWith<AnimatorController>(json, error, ReadController);
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFromContent(std::string_view address,
                                                                        std::string* error) {
    auto text = ReadContent(address, error);
    return text ? Parse(*text, error) : nullptr;
}

int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view n) const {
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

// [SECTION] AnimatorOverrideController

AnimatorOverrideController::AnimatorOverrideController(
    std::shared_ptr<const AnimatorController> base)
    : base_(std::move(base)) {
    assert(base_ && "AnimatorOverrideController: give it the controller whose clips it replaces");
}

void AnimatorOverrideController::SetClip(std::string_view original,
                                         std::shared_ptr<const AnimationClip> clip) {
    bool played = false;
    for (const AnimatorLayer& layer : base_->layers) {
        for (const AnimatorState& state : layer.states)
            played = played || (state.clip && state.clip->name == original);
    }
    if (!played) {
        LogWarning("AnimatorOverrideController: no state of \"", base_->name, "\" plays a clip \"",
                   original, "\"; nothing replaced");
        return;
    }
    auto it = std::find_if(overrides_.begin(), overrides_.end(),
                           [&](const Entry& e) { return e.original == original; });
    if (!clip) {
        if (it != overrides_.end()) overrides_.erase(it);
    } else if (it != overrides_.end()) {
        it->clip = std::move(clip);
    } else {
        overrides_.push_back({std::string(original), std::move(clip)});
    }
    ++revision_;
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::FindClip(
    std::string_view original) const {
    for (const Entry& e : overrides_) {
        if (e.original == original) return e.clip;
    }
    return nullptr;
}

}  // namespace engine
