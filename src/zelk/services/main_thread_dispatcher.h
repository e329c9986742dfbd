// Work handed to the main thread. Service callbacks arrive on their own threads; whatever they
// do to scene objects or game state they queue here, and the dispatcher runs it in its Update,
// as timed routines of the "Main Thread Dispatcher" object (created on first use, kept across
// scene loads).
//
//   MainThreadDispatcher::Instance().RunOnMainThread([this] { OnAdLoaded(); });
//   MainThreadDispatcher::Instance().RunOnMainThread([name]() -> engine::Routine {
//       co_await engine::NextFrame();  // the lambda is kept alive while its routine runs
//       engine::Log(name);
//   });
//
// The queue may be fed from any thread. Each frame the drain holds the queue's lock until the
// queue is empty, so actions queued meanwhile (also by the drained actions) run in the same
// drain. An error escaping queued work ends that work only and is logged.
//
// Not a zelk::SingletonComponent, although like one it is a single live component, made on
// demand and kept across scene loads. It differs twice. Other threads reach it, which that
// base (main thread only) does not allow: Instance() asserts that the dispatcher is created on
// the main thread, after which other threads only read it; RunOnMainThread touches nothing but
// the locked queue, and IsMainThread reads the main thread's id atomically. And a duplicate
// retires only its own component, never its object, so a dispatcher added to an object that
// carries other components takes none of them down; the queue belongs to the process, so a
// duplicate held nothing of its own anyway.
#pragma once

#include <concepts>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zelk {

class MainThreadDispatcher : public engine::Component {
  public:
    // The live dispatcher, created on first use. The first use must come from the main thread;
    // afterwards any thread may read it (the dispatcher lives for the whole run).
    static MainThreadDispatcher& Instance();
    // True on the thread that created the dispatcher, and on any thread before there was one.
    static bool IsMainThread();

    // Queues `routine`, started on the dispatcher at its next drain. A routine made by a lambda
    // coroutine refers to the lambda's captures: hand over the lambda itself (the next form).
    static void RunOnMainThread(engine::Routine routine);
    // Queues a routine factory (a callable returning engine::Routine). The factory is called at
    // the drain and kept alive until its routine ends, so its captures stay valid throughout.
    template <class Factory>
    requires std::same_as<std::invoke_result_t<Factory&>, engine::Routine>
    static void RunOnMainThread(Factory factory) {
        RunOnMainThread(RunFactory(std::move(factory)));
    }
    // Queues `action` as ActionWrapper(action).
    static void RunOnMainThread(std::function<void()> action);
    // Queues `action`; the future becomes true once it ran, or holds the error it raised.
    static std::shared_future<bool> RunOnMainThreadAsync(std::function<void()> action);

    // A routine that runs `action`, then waits one frame and ends.
    static engine::Routine ActionWrapper(std::function<void()> action);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    template <class Factory>
    static engine::Routine RunFactory(Factory factory) {
        co_await factory();
    }
    static engine::Routine RunAndComplete(std::function<void()> action,
                                          std::shared_ptr<std::promise<bool>> task);
    static void Enqueue(std::function<void(MainThreadDispatcher&)> action);
};

}  // namespace zelk
