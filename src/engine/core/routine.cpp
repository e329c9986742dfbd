/*
 * Keeps started coroutines in one list and resumes each when its wait is met. A wait calls
 * Suspend, which records the innermost frame and the terms of the wait in the routine's shared
 * state; a phase walk or a raised signal later resumes that frame. Ending or stopping a routine
 * only marks it. Sweep frees the frames and the record once no walk is in progress, since a frame
 * must not be destroyed while it is executing.
 */
#include "engine/core/routine.h"

#include <exception>
#include <memory>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace detail {

struct RoutineState {
    uint64_t id = 0;
    const Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;  // innermost suspended frame: the one to resume
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
    int64_t suspendFrame = 0;
    int64_t suspendFixedStep = 0;
    uint64_t suspendSerial = 0;
    bool running = false;
    bool finished = false;  // ended normally, failed, or stopped
};

namespace {

struct Scheduler {
    // Started routines in start order; ended ones are removed only outside of a walk.
    std::vector<std::unique_ptr<RoutineState>> routines;
    uint64_t lastId = 0;
    uint64_t serial = 0;  // orders suspensions within a frame (for end-of-frame waits)
    // A depth rather than a flag: a routine resumed by a walk can raise a signal or start another
    // routine, which resumes again inside the first walk.
    int walkDepth = 0;
    bool anyFinished = false;  // some routine ended since the last sweep
};

Scheduler& Sched() {
    static Scheduler s;
    return s;
}

void Finish(RoutineState& s) {
    s.finished = true;
    Sched().anyFinished = true;
}

// Ids start at 1 and are not reused, so 0 finds nothing. An ended routine still waiting for its
// sweep counts as gone.
RoutineState* FindState(uint64_t id) {
    for (auto& r : Sched().routines) {
        if (r->id == id) return r->finished ? nullptr : r.get();
    }
    return nullptr;
}

void DestroyFrames(RoutineState& s) {
    if (s.root) {
        s.root.destroy();  // destroys nested routine frames held by the root's frame
        s.root = {};
    }
    s.leaf = {};
    s.condition = {};
}

void Sweep() {
    auto& rs = Sched().routines;
    if (Sched().walkDepth > 0 || !Sched().anyFinished) return;
    Sched().anyFinished = false;
    for (auto& r : rs) {
        if (r->finished && !r->running) DestroyFrames(*r);
        // A routine still on the stack is swept by the walk that resumed it.
        if (r->finished && r->running) Sched().anyFinished = true;
    }
    std::erase_if(rs, [](const std::unique_ptr<RoutineState>& r) { return !r->root; });
}

void ResumeState(RoutineState& s) {
    // Cleared first so the old wait cannot match again; the resumed code sets its next one through
    // Suspend. The state outlives the resume because callers hold walkDepth above zero.
    s.kind = WaitKind::None;
    s.running = true;
    s.leaf.resume();
    s.running = false;
}

bool Due(const RoutineState& s, WaitKind phase, uint64_t phaseSerial) {
    if (s.finished || s.running) return false;
    switch (phase) {
        case WaitKind::FixedStep:
            return s.kind == WaitKind::FixedStep && Time::fixedStepCount > s.suspendFixedStep;
        case WaitKind::EndOfFrame:
            // A suspension made during this walk has a higher serial and waits for the next one:
            // with a phase serial of 10, a routine suspended at 9 is due and one at 11 is not.
            return s.kind == WaitKind::EndOfFrame && s.suspendSerial < phaseSerial;
        default:
            break;
    }
    // A wait made in frame 10 is first looked at in frame 11, so even a wait of zero seconds costs
    // a frame.
    if (Time::frameCount <= s.suspendFrame) return false;
    switch (s.kind) {
        case WaitKind::Scaled:
            return Time::time >= s.until;
        case WaitKind::Realtime:
            return Time::realtimeSinceStartup >= s.until;
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Until:
            return s.condition();
        default:
            return false;
    }
}

}  // namespace

void Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until) {
    RoutineState* s = h.promise().state;
    CATWALK_ASSERT(s, "awaited a wait outside of a started routine: start it with StartRoutine");
    s->leaf = h;
    s->kind = kind;
    s->suspendFrame = Time::frameCount;
    s->suspendFixedStep = Time::fixedStepCount;
    s->suspendSerial = ++Sched().serial;
    // Also runs when the new wait has no condition but an old one is stored, which releases
    // whatever the old one captured.
    if (until || s->condition) s->condition = std::move(until);
    if (kind == WaitKind::Scaled) s->until = Time::time + seconds;
    if (kind == WaitKind::Realtime) s->until = Time::realtimeSinceStartup + seconds;
}

uint64_t SuspendOnSignal(Routine::Handle h) {
    Suspend(h, WaitKind::Signal, 0, {});
    return h.promise().state->id;
}

void ResumeSignalled(uint64_t id) {
    RoutineState* s = FindState(id);
    if (!s || s->running || s->kind != WaitKind::Signal) return;
    ++Sched().walkDepth;
    ResumeState(*s);
    --Sched().walkDepth;
    Sweep();
}

RoutineHandle StartOwnedRoutine(Component* owner, Routine routine) {
    if (!routine.IsValid()) return {};
    auto state = std::make_unique<RoutineState>();
    RoutineState* s = state.get();
    s->id = ++Sched().lastId;
    s->owner = owner;
    s->root = routine.Release();
    s->root.promise().state = s;
    s->leaf = s->root;
    Sched().routines.push_back(std::move(state));
    // The first step runs now, as the caller expects of StartRoutine.
    ++Sched().walkDepth;
    ResumeState(*s);
    --Sched().walkDepth;
    // Copied before Sweep, which frees the state if the first step already ran to the end.
    RoutineHandle handle{s->id};
    Sweep();
    return handle;
}

void StopRoutinesOf(const Component* owner) {
    for (auto& r : Sched().routines) {
        if (r->owner == owner) Finish(*r);
    }
    Sweep();
}

void ResumeRoutines(WaitKind phase) {
    auto& rs = Sched().routines;
    uint64_t phaseSerial = ++Sched().serial;
    ++Sched().walkDepth;
    // Walk the routines that existed when the phase began; new ones wait for the next phase.
    size_t count = rs.size();
    // Goes by index because a resumed routine may start others and reallocate the vector; the
    // states themselves stay put behind their unique_ptr.
    for (size_t i = 0; i < count; ++i) {
        RoutineState* s = rs[i].get();
        if (Due(*s, phase, phaseSerial)) ResumeState(*s);
    }
    --Sched().walkDepth;
    Sweep();
}

void ShutdownRoutines() {
    auto& rs = Sched().routines;
    for (auto& r : rs)
        Finish(*r);
    Sweep();
    rs.clear();
}

}  // namespace detail

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

// Frees a routine that was not started, or a nested one when its awaiter lets go of it. Release
// leaves the handle of a started one empty, so its root is not destroyed twice.
Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    detail::RoutineState* s = p.state;
    // An ended routine does not go back to its parent. That covers a stop made inside a nested
    // routine, and an error, which unhandled_exception marks before this point: a failure in a
    // nested routine ends the whole chain.
    if (s && !s->finished && p.continuation) {
        // Back to the routine that awaited this one.
        s->leaf = p.continuation;
        return p.continuation;
    }
    if (s) detail::Finish(*s);
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogError("Routine stopped by an error: ", e.what());
    } catch (...) {
        LogError("Routine stopped by an unknown error");
    }
    if (state) detail::Finish(*state);
}

// Shares the parent's state with the child and transfers control straight to it; FinalAwaiter
// later makes the parent the leaf again.
std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    detail::RoutineState* s = parent.promise().state;
    child.promise().state = s;
    child.promise().continuation = parent;
    if (s) s->leaf = child;
    return child;
}

bool RoutineHandle::IsValid() const {
    return id != 0 && detail::FindState(id) != nullptr;
}

RoutineHandle StartRoutine(Routine routine) {
    return detail::StartOwnedRoutine(nullptr, std::move(routine));
}

// A routine that stops itself runs on to its next suspension and is not resumed after that.
void StopRoutine(RoutineHandle& handle) {
    if (auto* s = detail::FindState(handle.id)) detail::Finish(*s);
    handle = {};
    detail::Sweep();
}

int RunningRoutineCount() {
    int n = 0;
    for (auto& r : detail::Sched().routines)
        n += r->finished ? 0 : 1;
    return n;
}

}  // namespace engine
