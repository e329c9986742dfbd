// Tween nodes, sequences and the per-frame update.
//
// A node plays `loops` rounds of `duration` seconds after `delay`. Top-level nodes step by the
// frame's time and carry what is left of a finished round into the next, so loops never
// drift. A sequence is a node whose rounds move a playhead over a timeline; the tweens inside
// are shown at the playhead's time rather than stepped, so rewinds, yoyo rounds and eases on
// the whole sequence need no extra bookkeeping.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/check.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

namespace detail {

// [SECTION] Node

struct TweenNode {
    virtual ~TweenNode() = default;

    // Reads the start values, once, when the delay is over.
    virtual void Capture() {}
    // Writes the value for eased progress `e`: 0 is the start, 1 the end (eases may overshoot).
    virtual void Apply(float e) = 0;
    // False once the target, or the object the tween writes to, is destroyed.
    virtual bool Alive() const { return Live(targetLife) && Live(subjectLife); }
    virtual bool HasTarget(const Object* object) const {
        return target == object && targetLife && targetLife->alive;
    }
    // Seconds of one round; a sequence measures its timeline.
    virtual float Length() const { return duration; }
    // Drops the callbacks (a sequence also its contents), so that handles captured in them
    // free their nodes. Only ever called outside any walk over this node.
    virtual void Release() { onComplete = onUpdate = onKill = nextOnUpdate = nullptr; }

    static bool Live(const std::shared_ptr<LifeToken>& life) { return !life || life->alive; }
    // Seconds the node takes inside a sequence, where an endless one plays one round.
    float Span() const { return delay + Length() * static_cast<float>(loops < 0 ? 1 : loops); }
    bool IsKilled() const { return finished || (parent && parent->IsKilled()); }

    bool Step(float dt);
    void Goto(float time);
    void Kill(bool complete);
    void Finish(bool completed);
    void Begin();
    void Render();
    void FireUpdate();
    int FinalLoop() const;

    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    const Object* target = nullptr;
    std::shared_ptr<LifeToken> targetLife;
    // The object written to (a Transform's GameObject); kept when SetTarget changes the target.
    std::shared_ptr<LifeToken> subjectLife;
    std::function<void()> onComplete, onUpdate, onKill;
    // OnUpdate set from inside the running OnUpdate waits here until it returns.
    std::function<void()> nextOnUpdate;
    bool hasNextOnUpdate = false;
    int updateDepth = 0;
    TweenNode* parent = nullptr;  // the sequence that owns and drives this node

    float delayElapsed = 0;
    int loop = 0;          // the current round
    float position = 0;    // seconds into the current round
    bool started = false;  // start values captured
    bool stepped = false;  // has played at least once (then it cannot join a sequence)
    bool paused = false;
    bool finished = false;
};

void TweenNode::Begin() {
    started = true;
    Capture();
}

// Advances `dt` seconds; true when the last round has ended.
bool TweenNode::Step(float dt) {
    stepped = true;
    if (!started && delayElapsed < delay) {
        float wait = std::min(dt, delay - delayElapsed);
        delayElapsed += wait;
        dt -= wait;
        if (delayElapsed < delay) return false;
    }
    if (!started) Begin();
    for (;;) {
        if (dt < duration - position) {
            position += dt;
            Render();
            if (finished) return false;
            FireUpdate();
            return false;
        }
        dt -= duration - position;
        position = duration;
        // A zero-length tween plays all its rounds at once, endless ones included.
        if (duration <= 0) loop = FinalLoop();
        bool last = duration <= 0 || (loops >= 0 && loop >= loops - 1);
        // Every round is shown at its end, so that a sequence sweeps through all of it.
        Render();
        if (finished) return false;
        if (last) {
            FireUpdate();
            return !finished;
        }
        ++loop;
        position = 0;
    }
}

// Shows the node `time` seconds into its span inside a sequence (its delay included).
void TweenNode::Goto(float time) {
    stepped = true;
    if (time < delay) {
        // Not reached yet, or rewound to before its start.
        if (!started) return;
        loop = 0;
        position = 0;
    } else {
        if (!started) Begin();
        float t = time - delay;
        int last = loops < 0 ? 0 : loops - 1;
        loop = duration > 0 ? std::min(static_cast<int>(t / duration), last) : last;
        position = std::min(t - static_cast<float>(loop) * duration, duration);
    }
    Render();
    FireUpdate();
}

void TweenNode::Render() {
    float p = duration > 0 ? position / duration : 1;
    if (loopType == LoopType::Yoyo && loop % 2 == 1) p = 1 - p;
    Apply(Evaluate(ease, p));
}

void TweenNode::FireUpdate() {
    if (!onUpdate) return;
    ++updateDepth;
    onUpdate();
    --updateDepth;
    if (updateDepth == 0 && hasNextOnUpdate) {
        onUpdate = std::exchange(nextOnUpdate, nullptr);
        hasNextOnUpdate = false;
    }
}

// The round a completed tween ends in: its last, or for an endless one the current round if it
// plays forwards, else the next, so that it lands on the end value.
int TweenNode::FinalLoop() const {
    if (loops >= 0) return loops - 1;
    return loop + (loopType == LoopType::Yoyo && loop % 2 == 1 ? 1 : 0);
}

void TweenNode::Kill(bool complete) {
    if (finished) return;
    // The target is gone: its values must not be touched and its callbacks may point into it.
    if (!Alive()) {
        finished = true;
        return;
    }
    if (complete) {
        stepped = true;
        delayElapsed = delay;
        if (!started) Begin();
        loop = FinalLoop();
        position = duration;
        Render();
        // A callback inside a sequence may have killed it on the way.
        if (finished) return;
    }
    Finish(complete);
}

// Both callbacks run once: they are taken out first, so they may set new ones or kill.
void TweenNode::Finish(bool completed) {
    finished = true;
    if (completed) {
        if (auto fn = std::exchange(onComplete, nullptr)) fn();
    }
    if (auto fn = std::exchange(onKill, nullptr)) fn();
}

namespace {

// [SECTION] Sequence

constexpr float kBeforeStart = -1;

struct SequenceNode final : TweenNode {
    // A tween, a callback, or neither: an interval.
    struct Item {
        float start = 0;
        std::shared_ptr<TweenNode> tween = nullptr;
        std::function<void()> callback = nullptr;
        float interval = 0;
        int firedPass = -1;  // the forward pass in which it last ran its callback
        float End() const { return start + (tween ? tween->Span() : interval); }
    };

    SequenceNode() { ease = Ease::Linear; }

    void Capture() override { duration = Length(); }
    void Apply(float e) override;
    bool Alive() const override;
    bool HasTarget(const Object* object) const override;
    float Length() const override;
    void Release() override;

    void Add(Item item);
    void Seek(float to);
    void Visit(Item& item, float from, float to);

    std::vector<Item> items;  // by start time; equal starts in the order they were added
    float lastTweenStart = 0;
    float playhead = kBeforeStart;
    int pass = 0;      // forward passes begun
    int seekLoop = 0;  // the round the playhead is in
};

float SequenceNode::Length() const {
    float end = 0;
    for (const Item& item : items)
        end = std::max(end, item.End());
    return end;
}

void SequenceNode::Add(Item item) {
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](float start, const Item& i) { return start < i.start; });
    items.insert(at, std::move(item));
}

void SequenceNode::Apply(float e) {
    if (loop != seekLoop) {
        seekLoop = loop;
        // A restart rewinds every child to its start, latest first; a forward pass then begins
        // from before the first item so that whatever sits at time 0 runs again.
        if (loopType == LoopType::Restart) Seek(0);
        if (IsKilled()) return;
        if (loopType == LoopType::Restart || loop % 2 == 0) {
            ++pass;
            playhead = kBeforeStart;
        }
    }
    Seek(Clamp(e * duration, 0, duration));
}

// Moves the playhead, showing every child whose span the move touches: in timeline order going
// forward and in reverse going back, so that of two children on one value the later one in
// the direction of play wins.
void SequenceNode::Seek(float to) {
    float from = std::exchange(playhead, to);
    if (to >= from) {
        for (Item& item : items) {
            Visit(item, from, to);
            if (IsKilled()) return;
        }
    } else {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            Visit(*it, from, to);
            if (IsKilled()) return;
        }
    }
}

void SequenceNode::Visit(Item& item, float from, float to) {
    bool forward = to >= from;
    float end = item.End();
    if (item.tween) {
        if (std::max(from, to) < item.start || std::min(from, to) > end) return;
        TweenNode& child = *item.tween;
        child.Goto(Clamp(to - item.start, 0, end - item.start));
        if (forward && from < end && end <= to && item.firedPass != pass) {
            item.firedPass = pass;
            // Put back afterwards: a child completes again on every forward pass.
            if (auto fn = std::exchange(child.onComplete, nullptr)) {
                fn();
                if (!child.onComplete) child.onComplete = std::move(fn);
            }
        }
    } else if (item.callback && forward && from < item.start && item.start <= to &&
               item.firedPass != pass) {
        item.firedPass = pass;
        item.callback();
    }
}

bool SequenceNode::Alive() const {
    if (!TweenNode::Alive()) return false;
    for (const Item& item : items) {
        if (item.tween && !item.tween->Alive()) return false;
    }
    return true;
}

bool SequenceNode::HasTarget(const Object* object) const {
    if (TweenNode::HasTarget(object)) return true;
    for (const Item& item : items) {
        if (item.tween && item.tween->HasTarget(object)) return true;
    }
    return false;
}

void SequenceNode::Release() {
    TweenNode::Release();
    for (Item& item : items) {
        if (!item.tween) continue;
        item.tween->finished = true;
        item.tween->parent = nullptr;
        item.tween->Release();
    }
    items.clear();
}

// [SECTION] Values

// Weighted so that e = 0 and e = 1 give the start and the end exactly.
float Mix(float a, float b, float e) {
    return a * (1 - e) + b * e;
}
Vec3 Mix(Vec3 a, Vec3 b, float e) {
    return a * (1 - e) + b * e;
}
Color Mix(Color a, Color b, float e) {
    return {Mix(a.r, b.r, e), Mix(a.g, b.g, e), Mix(a.b, b.b, e), Mix(a.a, b.a, e)};
}
Quat Mix(Quat a, Quat b, float e) {
    if (e == 0) return a;
    if (e == 1) return b;
    return Slerp(a, b, e);
}

float& AxisOf(Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

template <class T>
struct ValueNode final : TweenNode {
    void Capture() override { start = getter(); }
    void Apply(float e) override { setter(Mix(start, end, e)); }

    std::function<T()> getter;
    std::function<void(T)> setter;
    T start{}, end{};
};

// The Transform properties a tween can drive, in the space the factory asked for.
enum class Channel { Position, LocalPosition, LocalScale };

struct TransformNode : TweenNode {
    Vec3 Read() const {
        switch (channel) {
            case Channel::Position:
                return transform->position();
            case Channel::LocalPosition:
                return transform->localPosition;
            case Channel::LocalScale:
                return transform->localScale;
        }
        return {};
    }
    void Write(Vec3 v) const {
        switch (channel) {
            case Channel::Position:
                transform->SetPosition(v);
                break;
            case Channel::LocalPosition:
                transform->localPosition = v;
                break;
            case Channel::LocalScale:
                transform->localScale = v;
                break;
        }
    }

    Transform* transform = nullptr;
    Channel channel = Channel::LocalPosition;
};

struct MoveNode final : TransformNode {
    void Capture() override { start = Read(); }
    void Apply(float e) override {
        if (axis < 0) return Write(Mix(start, end, e));
        // One axis: the others stay whatever they are now.
        Vec3 v = Read();
        AxisOf(v, axis) = Mix(AxisOf(start, axis), AxisOf(end, axis), e);
        Write(v);
    }

    int axis = -1;  // 0, 1, 2 for x, y, z alone
    Vec3 start, end;
};

struct PunchNode final : TransformNode {
    void Capture() override { start = Read(); }
    void Apply(float e) override {
        Write(start + punch * ((1 - e) * std::sin(e * static_cast<float>(vibrato) * kPi)));
    }

    Vec3 start, punch;
    int vibrato = 10;
};

struct RotateNode final : TweenNode {
    void Capture() override { start = world ? transform->rotation() : transform->localRotation; }
    void Apply(float e) override {
        Quat q = Mix(start, end, e);
        if (world) {
            transform->SetRotation(q);
        } else {
            transform->localRotation = q;
        }
    }

    Transform* transform = nullptr;
    bool world = false;
    Quat start, end;
};

// Uniform Catmull-Rom between p1 and p2.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

struct PathNode final : TransformNode {
    // The path is flattened into points once, at the start; each step then walks the
    // polyline by distance, which keeps the speed even.
    void Capture() override {
        std::vector<Vec3> control;
        control.reserve(waypoints.size() + 1);
        control.push_back(Read());
        control.insert(control.end(), waypoints.begin(), waypoints.end());
        points.clear();
        if (type == PathType::Linear) {
            points = control;
        } else {
            // The ends are extended by mirroring, so the curve leaves and arrives naturally.
            size_t n = control.size();
            for (size_t k = 0; k + 1 < n; ++k) {
                Vec3 p1 = control[k], p2 = control[k + 1];
                Vec3 p0 = k > 0 ? control[k - 1] : p1 * 2 - p2;
                Vec3 p3 = k + 2 < n ? control[k + 2] : p2 * 2 - p1;
                for (int j = 0; j < resolution; ++j) {
                    points.push_back(
                        CatmullRom(p0, p1, p2, p3, static_cast<float>(j) / resolution));
                }
            }
            points.push_back(control.back());
        }
        lengths.assign(1, 0);
        for (size_t i = 1; i < points.size(); ++i) {
            lengths.push_back(lengths.back() + Distance(points[i - 1], points[i]));
        }
    }
    void Apply(float e) override {
        float total = lengths.back();
        if (e >= 1 || total <= 0) return Write(points.back());
        float d = std::max(e, 0.0f) * total;
        size_t i = std::upper_bound(lengths.begin(), lengths.end(), d) - lengths.begin() - 1;
        float t = (d - lengths[i]) / (lengths[i + 1] - lengths[i]);
        Write(Lerp(points[i], points[i + 1], t));
    }

    std::vector<Vec3> waypoints;
    PathType type = PathType::Linear;
    int resolution = 10;
    std::vector<Vec3> points;
    std::vector<float> lengths;  // distance along the path at each point
};

// [SECTION] Manager

struct TweenManager {
    std::vector<std::shared_ptr<TweenNode>> live;      // stepped by the update, in order made
    std::vector<std::shared_ptr<TweenNode>> incoming;  // made since the last update began

    template <class Fn>
    void ForEachTopLevel(Fn&& fn) {
        for (auto* list : {&live, &incoming}) {
            for (auto& node : *list) {
                if (!node->finished && !node->parent) fn(node);
            }
        }
    }
};

TweenManager& Manager() {
    static TweenManager m;
    return m;
}

}  // namespace

void UpdateTweens() {
    TweenManager& m = Manager();
    // Tweens made since the last update join now; those made by the callbacks below wait for
    // the next one.
    m.live.insert(m.live.end(), std::make_move_iterator(m.incoming.begin()),
                  std::make_move_iterator(m.incoming.end()));
    m.incoming.clear();
    // Callbacks add to `incoming` and kill by a flag, so `live` keeps its shape during the walk.
    for (size_t i = 0; i < m.live.size(); ++i) {
        TweenNode& node = *m.live[i];
        if (node.finished || node.parent) continue;
        if (!node.Alive()) {
            node.finished = true;
            continue;
        }
        if (node.paused) continue;
        if (node.Step(node.unscaled ? Time::unscaledDeltaTime : Time::deltaTime)) {
            node.Finish(true);
        }
    }
    // Finished nodes let go of their callbacks; nodes moved into a sequence leave the list.
    size_t kept = 0;
    for (auto& node : m.live) {
        if (node->finished) {
            node->Release();
        } else if (!node->parent) {
            if (&m.live[kept] != &node) m.live[kept] = std::move(node);
            ++kept;
        }
    }
    m.live.resize(kept);
}

void ShutdownTweens() {
    TweenManager& m = Manager();
    auto nodes = std::exchange(m.live, {});
    auto made = std::exchange(m.incoming, {});
    nodes.insert(nodes.end(), made.begin(), made.end());
    for (auto& node : nodes) {
        node->finished = true;
        node->Release();
    }
}

}  // namespace detail

// [SECTION] Handles

using detail::TweenNode;

Tween& Tween::SetEase(Ease ease) {
    if (node_) node_->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (node_) node_->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (node_) {
        node_->loops = loops < 0 ? -1 : std::max(loops, 1);
        node_->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    if (node_) node_->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (node_) {
        node_->target = target;
        node_->targetLife = target ? target->lifeToken() : nullptr;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (node_) node_->onComplete = std::move(fn);
    return *this;
}

std::shared_ptr<Signal<>> Tween::Completion() {
    // Nothing left to wait for: the wait passes at once.
    if (!IsActive()) return RaisedSignal();
    auto done = std::make_shared<Signal<>>();
    OnComplete([done] { done->Raise(); });
    return done;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (!node_) return *this;
    if (node_->updateDepth > 0) {
        node_->nextOnUpdate = std::move(fn);
        node_->hasNextOnUpdate = true;
    } else {
        node_->onUpdate = std::move(fn);
    }
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
    if (node_) node_->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!node_) return;
    CATWALK_ASSERT(!node_->parent,
                   "Tween::Kill: this tween plays inside a sequence; kill the sequence");
    node_->Kill(complete);
}

void Tween::Pause() {
    if (!node_) return;
    CATWALK_ASSERT(!node_->parent, "Tween::Pause: this tween plays inside a sequence; pause that");
    node_->paused = true;
}

void Tween::Play() {
    if (node_) node_->paused = false;
}

bool Tween::IsActive() const {
    return node_ && !node_->finished;
}
bool Tween::IsPlaying() const {
    return IsActive() && !node_->paused;
}

float Tween::Elapsed() const {
    return node_ ? static_cast<float>(node_->loop) * node_->duration + node_->position : 0;
}

float Tween::Duration() const {
    return node_ ? node_->Length() : 0;
}

// [SECTION] Sequence handle

namespace {

detail::SequenceNode* AsSequence(const std::shared_ptr<TweenNode>& node) {
    return static_cast<detail::SequenceNode*>(node.get());
}

// A sequence is laid out before it plays; afterwards its timeline is fixed.
bool CanBuild(const detail::SequenceNode* seq) {
    if (!seq) return false;
    CATWALK_ASSERT(!seq->stepped, "Sequence: add everything before the sequence first updates");
    return true;
}

}  // namespace

Sequence& Sequence::Place(float time, Tween tween) {
    detail::SequenceNode* seq = AsSequence(node_);
    std::shared_ptr<TweenNode> child = tween.node_;
    if (!CanBuild(seq) || !child) return *this;
    CATWALK_ASSERT(child.get() != seq && !child->parent && !child->stepped && !child->finished,
                   "Sequence: add a tween that was just made and is not in another sequence");
    child->parent = seq;
    seq->lastTweenStart = std::max(0.0f, time);
    seq->Add({.start = seq->lastTweenStart, .tween = std::move(child)});
    return *this;
}

Sequence& Sequence::Append(Tween tween) {
    return node_ ? Place(node_->Length(), std::move(tween)) : *this;
}

Sequence& Sequence::Join(Tween tween) {
    return node_ ? Place(AsSequence(node_)->lastTweenStart, std::move(tween)) : *this;
}

Sequence& Sequence::Insert(float time, Tween tween) {
    return Place(time, std::move(tween));
}

Sequence& Sequence::AppendInterval(float seconds) {
    detail::SequenceNode* seq = AsSequence(node_);
    if (CanBuild(seq)) seq->Add({.start = seq->Length(), .interval = std::max(0.0f, seconds)});
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    detail::SequenceNode* seq = AsSequence(node_);
    if (!CanBuild(seq)) return *this;
    seconds = std::max(0.0f, seconds);
    for (auto& item : seq->items)
        item.start += seconds;
    seq->lastTweenStart += seconds;
    seq->Add({.start = 0, .interval = seconds});
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    return node_ ? InsertCallback(node_->Length(), std::move(fn)) : *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
    detail::SequenceNode* seq = AsSequence(node_);
    if (CanBuild(seq) && fn) seq->Add({.start = std::max(0.0f, time), .callback = std::move(fn)});
    return *this;
}

// [SECTION] Factories

namespace tween {
namespace {

Tween Launch(std::shared_ptr<TweenNode> node, float duration) {
    node->duration = std::max(0.0f, duration);
    detail::Manager().incoming.push_back(node);
    return Tween(std::move(node));
}

// Transform tweens belong to, and die with, the Transform's GameObject.
template <class Node>
std::shared_ptr<Node> OnTransform(Transform& transform) {
    auto node = std::make_shared<Node>();
    node->transform = &transform;
    GameObject& owner = transform.gameObject();
    node->target = &owner;
    node->targetLife = node->subjectLife = owner.lifeToken();
    return node;
}

Tween MoveTween(Transform& transform, detail::Channel channel, int axis, Vec3 end, float duration) {
    auto node = OnTransform<detail::MoveNode>(transform);
    node->channel = channel;
    node->axis = axis;
    node->end = end;
    return Launch(std::move(node), duration);
}

Tween AxisTween(Transform& transform, detail::Channel channel, int axis, float value,
                float duration) {
    Vec3 end;
    detail::AxisOf(end, axis) = value;
    return MoveTween(transform, channel, axis, end, duration);
}

Tween RotateTween(Transform& transform, bool world, Quat end, float duration) {
    auto node = OnTransform<detail::RotateNode>(transform);
    node->world = world;
    node->end = end;
    return Launch(std::move(node), duration);
}

Tween PathTween(Transform& transform, detail::Channel channel, std::vector<Vec3> waypoints,
                float duration, PathType type, int resolution) {
    auto node = OnTransform<detail::PathNode>(transform);
    node->channel = channel;
    node->waypoints = std::move(waypoints);
    node->type = type;
    node->resolution = std::max(1, resolution);
    return Launch(std::move(node), duration);
}

template <class T>
Tween ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    CATWALK_ASSERT(getter && setter, "tween::To needs both a getter and a setter");
    auto node = std::make_shared<detail::ValueNode<T>>();
    node->getter = std::move(getter);
    node->setter = std::move(setter);
    node->end = end;
    return Launch(std::move(node), duration);
}

}  // namespace

using detail::Channel;

Tween Move(Transform& t, Vec3 worldTarget, float duration) {
    return MoveTween(t, Channel::Position, -1, worldTarget, duration);
}
Tween MoveX(Transform& t, float x, float duration) {
    return AxisTween(t, Channel::Position, 0, x, duration);
}
Tween MoveY(Transform& t, float y, float duration) {
    return AxisTween(t, Channel::Position, 1, y, duration);
}
Tween MoveZ(Transform& t, float z, float duration) {
    return AxisTween(t, Channel::Position, 2, z, duration);
}
Tween LocalMove(Transform& t, Vec3 localTarget, float duration) {
    return MoveTween(t, Channel::LocalPosition, -1, localTarget, duration);
}
Tween LocalMoveX(Transform& t, float x, float duration) {
    return AxisTween(t, Channel::LocalPosition, 0, x, duration);
}
Tween LocalMoveY(Transform& t, float y, float duration) {
    return AxisTween(t, Channel::LocalPosition, 1, y, duration);
}
Tween LocalMoveZ(Transform& t, float z, float duration) {
    return AxisTween(t, Channel::LocalPosition, 2, z, duration);
}

Tween Rotate(Transform& t, Vec3 worldEulerTarget, float duration) {
    return RotateTween(t, true, Quat::Euler(worldEulerTarget), duration);
}
Tween LocalRotate(Transform& t, Vec3 localEulerTarget, float duration) {
    return RotateTween(t, false, Quat::Euler(localEulerTarget), duration);
}
Tween LocalRotateQuaternion(Transform& t, Quat localTarget, float duration) {
    return RotateTween(t, false, Normalize(localTarget), duration);
}

Tween Scale(Transform& t, Vec3 target, float duration) {
    return MoveTween(t, Channel::LocalScale, -1, target, duration);
}
Tween Scale(Transform& t, float target, float duration) {
    return Scale(t, Vec3{target, target, target}, duration);
}

Tween PunchScale(Transform& t, Vec3 punch, float duration, int vibrato) {
    auto node = OnTransform<detail::PunchNode>(t);
    node->channel = Channel::LocalScale;
    node->punch = punch;
    node->vibrato = std::max(1, vibrato);
    node->ease = Ease::Linear;
    return Launch(std::move(node), duration);
}

Tween Path(Transform& t, std::vector<Vec3> worldWaypoints, float duration, PathType type,
           int resolution) {
    return PathTween(t, Channel::Position, std::move(worldWaypoints), duration, type, resolution);
}
Tween LocalPath(Transform& t, std::vector<Vec3> localWaypoints, float duration, PathType type,
                int resolution) {
    return PathTween(t, Channel::LocalPosition, std::move(localWaypoints), duration, type,
                     resolution);
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration) {
    return ValueTween(std::move(getter), std::move(setter), end, duration);
}
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration) {
    return ValueTween(std::move(getter), std::move(setter), end, duration);
}
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
         float duration) {
    return ValueTween(std::move(getter), std::move(setter), end, duration);
}

Sequence NewSequence() {
    auto node = std::make_shared<detail::SequenceNode>();
    detail::Manager().incoming.push_back(node);
    return Sequence(std::move(node));
}

// The matches are gathered first: killing runs callbacks, and those may make or kill tweens.
int KillAll(const Object* target, bool complete) {
    if (!target) return 0;
    std::vector<std::shared_ptr<TweenNode>> hits;
    detail::Manager().ForEachTopLevel([&](const std::shared_ptr<TweenNode>& node) {
        if (node->HasTarget(target)) hits.push_back(node);
    });
    for (auto& node : hits)
        node->Kill(complete);
    return static_cast<int>(hits.size());
}

void KillAllTweens() {
    std::vector<std::shared_ptr<TweenNode>> all;
    detail::Manager().ForEachTopLevel(
        [&](const std::shared_ptr<TweenNode>& node) { all.push_back(node); });
    for (auto& node : all)
        node->Kill(false);
}

int ActiveTweenCount() {
    int count = 0;
    detail::Manager().ForEachTopLevel([&](const std::shared_ptr<TweenNode>&) { ++count; });
    return count;
}

}  // namespace tween
}  // namespace engine
