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
//   }
//   RoutineHandle h = component->StartRoutine(Blink());   // the first step runs now
//
// Time, frame and condition waits are checked once per frame, after Update, starting with the
// frame after the one in which the routine suspended. An exception escaping a routine is
// logged and ends that routine only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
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
enum class WaitKind { None, Scaled, Realtime, NextFrame, Until, FixedStep, EndOfFrame };
void Suspend(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until);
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
