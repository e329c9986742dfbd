// Reading clips and controllers from their documents, sampling keys, and override controllers.
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/core/check.h"
#include "engine/core/json_fields.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {

namespace {

using nlohmann::json;

// [SECTION] Document reading
//
// Reading rule of clip and controller documents: a document with any problem is refused (Parse
// returns null) and its error names the first problem by its path in the document
// ("curves/1/rotation/0: expected [t, x, y, z]"), so that a content author finds it at once.
// Each reader below returns false at its first problem: what follows often depends on what
// came before (transitions name states, conditions name parameters).

// The first problem of one document, as its error.
struct Doc {
    // Stays empty until the first problem. Keep always writes at least the ": ", so an empty
    // string reliably means nothing was reported.
    std::string error;
    // The callback captures the address of this Doc, so the object has to stay where it was built
    // for as long as readers report into its sink.
    FieldSink sink{[this](const FieldProblem& p) { Keep(p); }, PathStyle::Slashed};

    void Keep(const FieldProblem& p) {
        // Later problems are dropped, since they are often consequences of the first one.
        if (!error.empty()) return;
        // An empty path means the root value itself, which has no name to print, so it reads "the
        // document: ..." instead of starting with a bare colon.
        error = Str(p.path.empty() ? std::string_view("the document") : p.path, ": ", p.message);
    }
};

// Whether member `key` is present; reports "missing" when it is not.
bool Required(const FieldReader& r, std::string_view key) {
    if (r.Has(key)) return true;
    r.Member(key).Problem("missing");
    return false;
}

// A number of at least `min`, when present.
bool ReadAtLeast(const FieldReader& r, std::string_view key, float& out, float min) {
    if (!r.Field(key, out)) return false;
    // With the member absent, the value already in `out` is what gets tested, so a caller's
    // default has to reach `min` too.
    if (out >= min) return true;
    r.Member(key).Problem(Str("must be at least ", min));
    return false;
}

// Whether `member` is an array or absent (an array of nothing); reports its form otherwise.
bool ArrayOrAbsent(const FieldReader& member) {
    return !member.IsPresent() || member.ExpectArray();
}

// [SECTION] Clip documents

// Keys of one channel: [[t, x, y, z], ...] in ascending time.
template <class Key, class Make>
bool ReadKeys(const FieldReader& curve, const char* key, std::vector<Key>& out, float& lastTime,
              Make make) {
    // `lastTime` is shared by the three channels and by the curves of a clip, so it only ever
    // grows here. `make` turns the three numbers into the key's value: unchanged for positions and
    // scales, Euler angles to a quaternion for rotations.
    FieldReader keys = curve.Member(key);
    if (!ArrayOrAbsent(keys)) return false;
    for (size_t i = 0; i < keys.size(); ++i) {
        FieldReader k = keys.Entry(i);
        float txyz[4];
        if (!k.ValueNumbers(txyz, 4, "[t, x, y, z]")) return false;
        float t = txyz[0];
        if (t < 0) {
            k.Problem("a key time is never negative");
            return false;
        }
        // Equal times pass: two keys at time 1 make the value jump there. Between relies on this
        // order for its binary search.
        if (!out.empty() && t < out.back().time) {
            k.Problem("key times must be in ascending order");
            return false;
        }
        out.push_back({t, make(Vec3{txyz[1], txyz[2], txyz[3]})});
        lastTime = std::max(lastTime, t);
    }
    return true;
}

// Fills `clip` in place and may leave it half filled on failure. ParseWith drops the object then,
// so no caller of Parse sees the partial clip.
bool ReadClip(const FieldReader& r, AnimationClip& clip) {
    if (!r.ExpectObject() || !r.FieldRequired("name", clip.name) || !r.Field("loop", clip.loop))
        return false;
    FieldReader curves = r.Member("curves");
    if (!ArrayOrAbsent(curves)) return false;
    // Latest key time over the curves read so far. Curves ending at 0.5 and 1.2 give 1.2, which
    // becomes the length unless the document states one.
    float lastTime = 0;
    for (size_t i = 0; i < curves.size(); ++i) {
        FieldReader c = curves.Entry(i);
        if (!c.ExpectObject()) return false;
        AnimationCurve& curve = clip.curves.emplace_back();
        auto same = [](Vec3 v) { return v; };
        auto euler = [](Vec3 v) { return Quat::Euler(v); };
        if (!c.FieldRequired("node", curve.node) ||
            !ReadKeys(c, "position", curve.position, lastTime, same) ||
            !ReadKeys(c, "rotation", curve.rotation, lastTime, euler) ||
            !ReadKeys(c, "scale", curve.scale, lastTime, same)) {
            return false;
        }
        // Precomputes the slerp between neighbouring rotation keys, so n keys give n - 1 spans and
        // span k - 1 runs from key k - 1 to key k. SampleRotation indexes by this layout; code
        // that changes the rotation keys has to rebuild the spans.
        for (size_t k = 1; k < curve.rotation.size(); ++k) {
            curve.rotationSpans.push_back(
                SlerpSpan::Between(curve.rotation[k - 1].value, curve.rotation[k].value));
        }
    }
    // Set before the field is read, so it serves as the default. A stated length replaces it and
    // may be shorter or longer than the last key time.
    clip.length = lastTime;
    if (!r.Field("length", clip.length)) return false;
    // ClipTime takes a remainder by the length, so zero cannot be let through. A clip whose keys
    // all sit at time 0 therefore has to state a length.
    if (!(clip.length > 0)) {
        r.Member("length").Problem("must be above zero (give it, or keys after time 0)");
        return false;
    }
    return true;
}

// [SECTION] Controller documents

const char* TypeName(AnimatorParameterType type) {
    // The words match those in ReadParameter's table, so an error names a type the way the author
    // wrote it.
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

// Appends one parameter. Its position in the list is the index that conditions and states store
// later, so the list must not be reordered after they are read.
bool ReadParameter(const FieldReader& r, AnimatorController& controller) {
    static constexpr NamedValue<AnimatorParameterType> kTypes[] = {
        {"float", AnimatorParameterType::Float},
        {"int", AnimatorParameterType::Int},
        {"bool", AnimatorParameterType::Bool},
        {"trigger", AnimatorParameterType::Trigger}};
    AnimatorParameter p;
    if (!r.ExpectObject() || !r.FieldRequired("name", p.name) || !Required(r, "type")) {
        return false;
    }
    // Checked before the append, so the new parameter cannot match itself. Names have to be unique
    // because FindParameter returns the first match.
    if (controller.FindParameter(p.name) >= 0) {
        r.Member("name").Problem(Str("a second parameter \"", p.name, "\""));
        return false;
    }
    if (!r.FieldNamed("type", p.type, kTypes)) return false;
    // The type is known by now and decides which of the default fields is filled; the others keep
    // their initial values.
    if (r.Has("default")) {
        FieldReader d = r.Member("default");
        switch (p.type) {
            case AnimatorParameterType::Float:
                if (!d.Value(p.defaultFloat)) return false;
                break;
            case AnimatorParameterType::Int:
                if (!d.Value(p.defaultInt)) return false;
                break;
            case AnimatorParameterType::Bool:
                if (!d.Value(p.defaultBool)) return false;
                break;
            case AnimatorParameterType::Trigger:
                d.Problem("a trigger starts unset");
                return false;
        }
    }
    controller.parameters.push_back(std::move(p));
    return true;
}

// Resolves the parameter name to an index, then checks that the mode suits that parameter's type.
// The controller's parameters have to be read before this runs.
bool ReadCondition(const FieldReader& r, const AnimatorController& controller,
                   AnimatorCondition& condition) {
    using Mode = AnimatorConditionMode;
    using Type = AnimatorParameterType;
    std::string name, mode;
    if (!r.ExpectObject() || !r.FieldRequired("parameter", name) ||
        !r.FieldRequired("mode", mode)) {
        return false;
    }
    condition.parameter = controller.FindParameter(name);
    if (condition.parameter < 0) {
        r.Member("parameter").Problem(Str("no parameter \"", name, "\""));
        return false;
    }
    // Each mode with the parameter types it can test, as bits of TypeBit.
    constexpr auto TypeBit = [](Type t) { return 1u << static_cast<unsigned>(t); };
    // One row per mode: the word in the document, the value stored, whether it compares with a
    // number, and the set of parameter types it accepts.
    struct ModeInfo {
        const char* name;
        Mode mode;
        bool threshold;
        unsigned types;
    };
    // Float is left out of "equals" and "notEqual", and Trigger out of "ifNot". A float parameter
    // with "greater" passes, while the same parameter with "equals" is refused.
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
        r.Member("mode").Expected(
            "\"if\", \"ifNot\", \"greater\", \"less\", \"equals\" or \"notEqual\"");
        return false;
    }
    Type type = controller.parameters[condition.parameter].type;
    // The parameter's single bit is tested against the mode's set; a result of zero means the type
    // is not in it.
    if (!(info->types & TypeBit(type))) {
        r.Member("mode").Problem(
            Str("\"", mode, "\" cannot test the ", TypeName(type), " parameter \"", name, "\""));
        return false;
    }
    condition.mode = info->mode;
    // Modes that compare with a number must give a threshold. For "if" and "ifNot" the member is
    // not read, and the condition keeps its initial threshold.
    return !info->threshold || r.FieldRequired("threshold", condition.threshold);
}

// Reads one transition against a layer whose states are already complete. `anyState` tells whether
// it comes from the layer's "anyStateTransitions" or from a state's own list.
bool ReadTransition(const FieldReader& r, const AnimatorController& controller,
                    const AnimatorLayer& layer, bool anyState, AnimatorTransition& transition) {
    std::string to;
    if (!r.ExpectObject() || !r.FieldRequired("to", to)) return false;
    auto target = std::find_if(layer.states.begin(), layer.states.end(),
                               [&](const AnimatorState& s) { return s.name == to; });
    if (target == layer.states.end()) {
        r.Member("to").Problem(Str("no state \"", to, "\" in this layer"));
        return false;
    }
    // Stored as an index into the layer's states: with idle, walk and run in that order, "to":
    // "run" gives 2.
    transition.to = static_cast<int>(target - layer.states.begin());
    // Presence is recorded apart from the value, because an exit time of 0 is legal and differs
    // from having none.
    transition.hasExitTime = r.Has("exitTime");
    if (!ReadAtLeast(r, "exitTime", transition.exitTime, 0) ||
        !ReadAtLeast(r, "duration", transition.duration, 0)) {
        return false;
    }
    // Only read for transitions from any state; in a state's own list the member is ignored here.
    if (anyState && !r.Field("canTransitionToSelf", transition.canTransitionToSelf)) return false;
    FieldReader conditions = r.Member("conditions");
    if (!ArrayOrAbsent(conditions)) return false;
    for (size_t i = 0; i < conditions.size(); ++i) {
        // The condition is built in place at the end of the list; on failure the caller discards
        // the whole transition.
        if (!ReadCondition(conditions.Entry(i), controller, transition.conditions.emplace_back()))
            return false;
    }
    // Without either it would fire on every update.
    if (transition.conditions.empty() && !transition.hasExitTime) {
        r.Problem("a transition needs conditions or an exit time");
        return false;
    }
    return true;
}

// Clips a controller's states refer to: its own "clips" by name, then content addresses, each
// read once per document.
struct ClipTable {
    // Filled by ReadController before the layers are read, so that states can refer to these
    // clips.
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> byName;
    // Filled on demand by Find. Two states naming the same address share one clip object.
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> byAddress;

    // A name in the document's own "clips" wins over a content address spelled the same. Returns
    // null with `error` set when loading fails; such a failure is not remembered, as it ends the
    // reading of the document.
    std::shared_ptr<const AnimationClip> Find(const std::string& ref, std::string& error) {
        if (auto it = byName.find(ref); it != byName.end()) return it->second;
        if (auto it = byAddress.find(ref); it != byAddress.end()) return it->second;
        auto clip = AnimationClip::LoadFromContent(ref, &error);
        if (clip) byAddress[ref] = clip;
        return clip;
    }
};

// Appends exactly one state on success and nothing on failure. Its transitions are left to
// ReadLayer, since they may name states not read yet.
bool ReadState(const FieldReader& r, const AnimatorController& controller, ClipTable& clips,
               AnimatorLayer& layer) {
    AnimatorState state;
    std::string clip, speedParameter;
    if (!r.ExpectObject() || !r.FieldRequired("name", state.name) || !r.Field("clip", clip) ||
        !r.Field("speed", state.speed) || !r.Field("speedParameter", speedParameter)) {
        return false;
    }
    for (const AnimatorState& other : layer.states) {
        if (other.name == state.name) {
            r.Member("name").Problem(Str("a second state \"", state.name, "\""));
            return false;
        }
    }
    // A state without a clip is legal and keeps a null pointer, so code that walks the states has
    // to test for it, as SetClip does.
    if (!clip.empty()) {
        std::string why;
        state.clip = clips.Find(clip, why);
        if (!state.clip) {
            r.Member("clip").Problem(
                Str("\"", clip, "\" is no clip of \"clips\" and cannot be loaded: ", why));
            return false;
        }
    }
    if (!speedParameter.empty()) {
        // Kept as an index like a condition's parameter. The missing name is tested first, because
        // -1 must not be used to index the list.
        state.speedParameter = controller.FindParameter(speedParameter);
        if (state.speedParameter < 0 ||
            controller.parameters[state.speedParameter].type != AnimatorParameterType::Float) {
            r.Member("speedParameter").Problem(Str("no float parameter \"", speedParameter, "\""));
            return false;
        }
    }
    layer.states.push_back(std::move(state));
    return true;
}

// Reads in an order its parts depend on: states, then their transitions, then those from any
// state, then the default state. The later steps look up states by name.
bool ReadLayer(const FieldReader& r, size_t index, const AnimatorController& controller,
               ClipTable& clips, AnimatorLayer& layer) {
    // Default when the document gives no name: the first layer becomes "Layer 0".
    layer.name = Str("Layer ", index);
    if (!r.ExpectObject() || !r.Field("name", layer.name) ||
        !ReadAtLeast(r, "weight", layer.weight, 0)) {
        return false;
    }
    if (layer.weight > 1) {
        r.Member("weight").Problem("must be at most 1");
        return false;
    }
    FieldReader states = r.Member("states");
    if (!ArrayOrAbsent(states)) return false;
    // An absent "states" counts as empty, so it is refused here as well.
    if (states.size() == 0) {
        states.Problem("a layer needs a state");
        return false;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        if (!ReadState(states.Entry(i), controller, clips, layer)) return false;
    }
    // Transitions once every state is known: they may lead to later ones.
    for (size_t i = 0; i < states.size(); ++i) {
        // Document entry i and layer.states[i] are the same state, because ReadState appended one
        // state per entry in order.
        FieldReader transitions = states.Entry(i).Member("transitions");
        if (!ArrayOrAbsent(transitions)) return false;
        for (size_t t = 0; t < transitions.size(); ++t) {
            AnimatorTransition transition;
            if (!ReadTransition(transitions.Entry(t), controller, layer, false, transition))
                return false;
            layer.states[i].transitions.push_back(std::move(transition));
        }
    }
    FieldReader any = r.Member("anyStateTransitions");
    if (!ArrayOrAbsent(any)) return false;
    for (size_t t = 0; t < any.size(); ++t) {
        AnimatorTransition transition;
        if (!ReadTransition(any.Entry(t), controller, layer, true, transition)) return false;
        layer.anyStateTransitions.push_back(std::move(transition));
    }
    // Read as a name and turned into an index. When absent or empty, the layer keeps its initial
    // defaultState.
    std::string defaultState;
    if (!r.Field("defaultState", defaultState)) return false;
    if (!defaultState.empty()) {
        auto it = std::find_if(layer.states.begin(), layer.states.end(),
                               [&](const AnimatorState& s) { return s.name == defaultState; });
        if (it == layer.states.end()) {
            r.Member("defaultState").Problem(Str("no state \"", defaultState, "\""));
            return false;
        }
        layer.defaultState = static_cast<int>(it - layer.states.begin());
    }
    return true;
}

// Parameters come first, then the inline clips, then the layers, because states and conditions
// resolve names against the first two.
bool ReadController(const FieldReader& r, AnimatorController& controller) {
    if (!r.ExpectObject() || !r.Field("name", controller.name)) return false;
    FieldReader parameters = r.Member("parameters");
    if (!ArrayOrAbsent(parameters)) return false;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (!ReadParameter(parameters.Entry(i), controller)) return false;
    }
    // Lives only for this call. The states hold shared pointers, so the clips they use outlast the
    // table, and an inline clip that no state uses is freed with it.
    ClipTable clips;
    FieldReader inlineClips = r.Member("clips");
    if (!ArrayOrAbsent(inlineClips)) return false;
    for (size_t i = 0; i < inlineClips.size(); ++i) {
        auto clip = std::make_shared<AnimationClip>();
        FieldReader at = inlineClips.Entry(i);
        if (!ReadClip(at, *clip)) return false;
        // emplace leaves the first clip in place when the name is taken and reports false, which
        // is how a duplicate is noticed.
        if (!clips.byName.emplace(clip->name, clip).second) {
            at.Member("name").Problem(Str("a second clip \"", clip->name, "\""));
            return false;
        }
    }
    FieldReader layers = r.Member("layers");
    if (!ArrayOrAbsent(layers)) return false;
    if (layers.size() == 0) {
        layers.Problem("a controller needs a layer");
        return false;
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        // The layer is created inside the controller and filled through a reference. That
        // reference holds because ReadLayer sees the controller as const and adds no layers.
        if (!ReadLayer(layers.Entry(i), i, controller, clips, controller.layers.emplace_back()))
            return false;
    }
    return true;
}

// The text at a content address, or nullopt with `error` set.
std::optional<std::string> ReadContent(std::string_view address, std::string* error) {
    // Gives each failure one way out: it stores the reason if the caller asked for one and returns
    // nullopt.
    auto fail = [error](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    auto path = Assets::Resolve(address);
    if (!path) return fail("the address is not allowed");
    if (!FileExists(*path)) return fail("no such file");
    std::string why;
    // The size limit is passed to the read, so an oversized document fails here, before parsing.
    auto text = ReadFile(*path, kMaxContentJsonBytes, &why);
    if (!text) return fail(Str("the file cannot be read (", why, ")"));
    return text;
}

// Shared by clips and controllers: parses the text, lets `read` fill a fresh T, and returns it
// only if nothing went wrong. `error` may be null and is left untouched on success.
template <class T, class Read>
std::shared_ptr<T> ParseWith(const std::string& text, std::string* error, Read read) {
    std::string why;
    json value = ParseJsonExplained(text, &why);
    // A discarded value means the text is not valid JSON; `why` then already holds the parser's
    // explanation and no reader runs.
    if (!value.is_discarded()) {
        Doc doc;
        auto result = std::make_shared<T>();
        // The problem count is checked as well, so a document is refused even if a reader reported
        // something and still returned true.
        if (read(FieldReader(value, doc.sink), *result) && doc.sink.count() == 0) return result;
        why = std::move(doc.error);
    }
    if (error) *error = std::move(why);
    return nullptr;
}

}  // namespace

// [SECTION] AnimationClip

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& json, std::string* error) {
    return ParseWith<AnimationClip>(json, error, ReadClip);
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFromContent(std::string_view address,
                                                              std::string* error) {
    // ReadContent has already set the error when there is no text, so null can be returned as it
    // is.
    auto text = ReadContent(address, error);
    return text ? Parse(*text, error) : nullptr;
}

// Maps a running playback time to a time within the clip. Without looping it is held at the ends:
// with length 2, a time of 5 gives 2.
float AnimationClip::ClipTime(float playbackTime) const {
    if (!loop) return Clamp(playbackTime, 0, length);
    float t = std::fmod(playbackTime, length);
    // fmod keeps the sign of the playback time, so backward playback needs a shift: with length 2,
    // -0.5 stays -0.5 and becomes 1.5.
    return t < 0 ? t + length : t;
}

namespace {
// The keys around `time`: the index of the first key after it (1 .. size-1) and how far along
// from the key before, or a single key to hold.
template <class Key>
bool Between(const std::vector<Key>& keys, float time, size_t& after, float& t,
             uint32_t* hint = nullptr) {
    CATWALK_ASSERT(!keys.empty(),
                   "SampleKeys: skip a channel without keys; it has nothing to sample");
    // On a false return `after` is the key to hold and `t` is not written, so callers must not
    // read `t` then. Times before the first key hold the first, and the hint stays as it was.
    if (keys.size() == 1 || time <= keys.front().time) {
        after = 0;
        return false;
    }
    if (time >= keys.back().time) {
        after = keys.size() - 1;
        return false;
    }
    // The first key after `time`, as the search finds it: the hinted one when the keys around
    // it hold `time`.
    after = 0;
    if (hint) {
        // Tries the hinted span and the next one, which covers time moving forward in small steps.
        // With keys at 0, 1, 2, 3 and hint 1, time 1.5 fails for span 1 and matches span 2. The
        // range checks let a stale hint, even one from another curve, cost no more than the
        // search.
        for (size_t h : {size_t{*hint}, size_t{*hint} + 1}) {
            if (h >= 1 && h < keys.size() && !(time < keys[h - 1].time) && time < keys[h].time) {
                after = h;
                break;
            }
        }
    }
    // upper_bound finds the first key strictly later than `time`. With keys at 0, 1, 1, 2 and time
    // 1 it gives index 3, so the later of two equal keys is where the blend starts.
    if (after == 0) {
        auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](float v, const Key& k) { return v < k.time; });
        after = static_cast<size_t>(it - keys.begin());
    }
    if (hint) *hint = static_cast<uint32_t>(after);
    const Key& a = keys[after - 1];
    // The divisor is above zero, because keys[after] is later than `time` and the key before it is
    // not. Keys at 1 and 3 with time 1.5 give 0.25.
    t = (time - a.time) / (keys[after].time - a.time);
    return true;
}
}  // namespace

Vec3 SampleKeys(const std::vector<Vec3Key>& keys, float time) {
    // A throwaway hint: 0 makes Between try the first span, then fall back to the search.
    uint32_t hint = 0;
    return SampleKeys(keys, time, hint);
}

// Works on bare keys without precomputed spans, so it does the full Slerp on each call.
// SampleRotation uses the spans stored in the curve instead.
Quat SampleKeys(const std::vector<QuatKey>& keys, float time) {
    size_t after;
    float t;
    if (!Between(keys, time, after, t)) return keys[after].value;
    return Slerp(keys[after - 1].value, keys[after].value, t);
}

Quat SampleRotation(const AnimationCurve& curve, float time) {
    uint32_t hint = 0;
    return SampleRotation(curve, time, hint);
}

// The caller keeps `hint` between calls, one per channel, starting from 0. It affects only the
// speed of the lookup, not the value returned.
Vec3 SampleKeys(const std::vector<Vec3Key>& keys, float time, uint32_t& hint) {
    size_t after;
    float t;
    if (!Between(keys, time, after, t, &hint)) return keys[after].value;
    return Lerp(keys[after - 1].value, keys[after].value, t);
}

// Needs curve.rotationSpans to match curve.rotation, as ReadClip builds them. A single key has no
// spans, and Between returns false for it before they are touched.
Quat SampleRotation(const AnimationCurve& curve, float time, uint32_t& hint) {
    size_t after;
    float t;
    if (!Between(curve.rotation, time, after, t, &hint)) return curve.rotation[after].value;
    // `after` is at least 1 here, and span after - 1 is the one that ends at key `after`.
    return curve.rotationSpans[after - 1].At(t);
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

// Linear search by exact name; -1 means there is none. The readers test for that before using the
// index.
int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == n) return static_cast<int>(i);
    }
    return -1;
}

// `layer` has to be the index of an existing layer, as it is used directly. The result counts
// within that layer, so the same state name can have different indices in different layers.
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
    // Tests the member, since the argument has been moved from by now. The other methods use base_
    // without checking it again.
    CATWALK_ASSERT(base_,
                   "AnimatorOverrideController: give it the controller whose clips it replaces");
}

// Replaces the clip named `original`, or takes the replacement away when `clip` is null. The base
// controller itself is not changed.
void AnimatorOverrideController::SetClip(std::string_view original,
                                         std::shared_ptr<const AnimationClip> clip) {
    bool played = false;
    for (const AnimatorLayer& layer : base_->layers) {
        // Matches the names of the base's own clips, not those of replacements, so a clip already
        // overridden is still addressed by its original name. States without a clip are skipped.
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
    // Keeps at most one entry per original name: null erases it, a second clip overwrites the
    // first, and a new name is appended.
    if (!clip) {
        if (it != overrides_.end()) overrides_.erase(it);
    } else if (it != overrides_.end()) {
        it->clip = std::move(clip);
    } else {
        overrides_.push_back({std::string(original), std::move(clip)});
    }
    // Moves on for each call that gets past the warning, including one that clears an override
    // which was not there.
    ++revision_;
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::FindClip(
    std::string_view original) const {
    // Null means no replacement is set, not that the base lacks such a clip. SetClip stores no
    // null clips, so the two results cannot be confused.
    for (const Entry& e : overrides_) {
        if (e.original == original) return e.clip;
    }
    return nullptr;
}

}  // namespace engine
