// Timed routines: C++20 coroutines driven by the frame loop.
//
//   engine::Routine Blink() {
//       co_await engine::Wait(0.1f);                  // scaled seconds
//       co_await engine::WaitRealtime(2.0f);          // real seconds, ignores timeScale
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([this] { return ready; });
//       co_await engine::WaitFixedStep();             // after the next fixed step
//       co_await engine::EndOfFrame();                // after this frame's render
//       co_await Other();                             // a nested routine runs to its end
//       int choice = co_await screen.choice;          // a Signal<int> someone raises
//   }
//   RoutineHandle h = component->StartRoutine(Blink());   // the first step runs now
//
// Time, frame and condition waits are checked once per frame, after Update, starting with the
// frame after the one in which the routine suspended. A Signal is not checked by the frame: its
// Raise resumes the waiting routine at once, inside the raising call. An exception escaping a
// routine is logged and ends that routine only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class Component;

namespace detail {
struct RoutineState;
}

class Routine {
  public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();
    bool IsValid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && { return {handle_}; }

  private:
    Handle handle_;
};

// Identifies a started routine; empty when the routine has ended or was never started.
struct RoutineHandle {
    uint64_t id = 0;
    bool IsValid() const;  // true while the routine is still running
    explicit operator bool() const { return IsValid(); }
};

namespace detail {
enum class WaitKind { None, Scaled, Realtime, NextFrame, Until, FixedStep, EndOfFrame, Signal };
void Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until);
// Suspends `h` until ResumeSignalled(id) with the returned id.
uint64_t SuspendOnSignal(Routine::Handle h);
// Resumes routine `id` now if it still waits on a signal; nothing when it has ended.
void ResumeSignalled(uint64_t id);
}  // namespace detail

// Awaitables. Each suspends the routine until its condition holds. They have constructors
// rather than relying on parenthesized aggregate initialization, which older clang (and so the
// browser toolchain) lacks.
struct Wait {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::Scaled, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::Realtime, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::NextFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

// Pitfall: GCC 12 destroys the temporaries of a co_await expression twice, so a condition that
// captures something owning memory (a Ref, a handle, a shared_ptr, a string) must not be built
// inside the co_await. Name the wait first (`WaitUntil loaded(...); co_await loaded;`) or
// capture only `this` and plain values.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::Until, 0, condition);
    }
    void await_resume() const noexcept {}
};

// WaitWhile(c) is WaitUntil(!c).
inline WaitUntil WaitWhile(std::function<bool()> condition) {
    return WaitUntil{[c = std::move(condition)] { return !c(); }};
}

struct WaitFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::FixedStep, 0, {});
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::EndOfFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

// A step that another part of the game completes, with a value: `T v = co_await signal;`
// suspends the routine until Raise(v). Raise resumes the waiting routine at once, inside the
// raising call, so the routine goes on exactly where a callback would have run; raised before
// the wait, the wait passes at once. One routine waits on a signal at a time. A signal stays
// raised until Reset. A signal that dies while a routine waits leaves that routine waiting until
// its owner stops it: keep signals beside the routine's owner. A signal is not copyable: GCC 12
// awaits a copy of `*pointer`, so await a signal held by a pointer through a named reference
// (`Signal<>& done = *pointer; co_await done;`).
template <class T = bool>
class Signal {
  public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Raise(T value = T{}) {
        if (value_) return;
        value_ = std::move(value);
        if (const uint64_t waiter = std::exchange(waiter_, 0)) detail::ResumeSignalled(waiter);
    }
    bool IsRaised() const { return value_.has_value(); }
    // What it was raised with; empty until raised.
    const std::optional<T>& Value() const { return value_; }
    void Reset() {
        value_.reset();
        waiter_ = 0;
    }

    bool await_ready() const noexcept { return IsRaised(); }
    void await_suspend(Routine::Handle h) { waiter_ = detail::SuspendOnSignal(h); }
    T await_resume() const { return *value_; }

  private:
    std::optional<T> value_;
    uint64_t waiter_ = 0;
};

// A signal raised already, for a step that has nothing to wait for: its wait passes at once.
inline std::shared_ptr<Signal<>> RaisedSignal() {
    auto signal = std::make_shared<Signal<>>();
    signal->Raise();
    return signal;
}

// Starts a routine that belongs to no component (it lives until it ends or is stopped).
RoutineHandle StartRoutine(Routine routine);
void StopRoutine(RoutineHandle& handle);
// Number of routines currently running (for tests and the debug overlay).
int RunningRoutineCount();

// Called by the frame loop.
namespace detail {
RoutineHandle StartOwnedRoutine(Component* owner, Routine routine);
void StopRoutinesOf(const Component* owner);
void ResumeRoutines(WaitKind phase);  // Update phase resumes Scaled/Realtime/NextFrame/Until
void ShutdownRoutines();
}  // namespace detail

}  // namespace engine
