/*
 * Collects work in a process-wide queue and runs it inside one component's Update. The forms of
 * RunOnMainThread all end as a routine wrapped in a queued action, and the drain starts that
 * routine on the live dispatcher. The queue exists apart from the dispatcher, so work can be
 * queued before there is one and waits until a component has registered itself and is updated.
 */
#include "zelk/services/main_thread_dispatcher.h"

#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/check.h"

namespace zelk {

namespace {

using QueuedAction = std::function<void(MainThreadDispatcher&)>;

// Recursive: the drain holds the lock while the actions it runs queue more.
struct ExecutionQueue {
    std::recursive_mutex lock;
    std::deque<QueuedAction> actions;
};

ExecutionQueue& Queue() {
    static ExecutionQueue queue;
    return queue;
}

engine::Ref<MainThreadDispatcher>& Registered() {
    static engine::Ref<MainThreadDispatcher> instance;
    return instance;
}

// The thread the registered dispatcher woke on; no id before the first one.
std::atomic<std::thread::id> mainThread;

}  // namespace

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    engine::Ref<MainThreadDispatcher>& instance = Registered();
    // The reference names the registration slot itself, so the dereference at the end relies on
    // Awake having filled that slot by the time AddComponent returns.
    if (!instance) {
        CATWALK_ASSERT(
            IsMainThread(),
            "MainThreadDispatcher::Instance: create the dispatcher on the main thread first");
        engine::GameObject::Create("Main Thread Dispatcher")->AddComponent<MainThreadDispatcher>();
    }
    return *instance;
}

bool MainThreadDispatcher::IsMainThread() {
    std::thread::id main = mainThread.load();
    return main == std::thread::id{} || main == std::this_thread::get_id();
}

void MainThreadDispatcher::Awake() {
    engine::Ref<MainThreadDispatcher>& instance = Registered();
    if (instance && instance != this) {
        // Only this component goes; its object may carry other components.
        SetEnabled(false);
        engine::Destroy(this);
        return;
    }
    instance = this;
    mainThread.store(std::this_thread::get_id());
    engine::DontDestroyOnLoad(&gameObject());
}

void MainThreadDispatcher::OnDestroy() {
    // A retired duplicate passes through here too; the comparison keeps it from clearing the live
    // dispatcher's registration.
    if (Registered() == this) Registered().Reset();
}

void MainThreadDispatcher::Update() {
    ExecutionQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    while (!queue.actions.empty()) {
        // The action leaves the queue before it runs, so one that throws is not run again by the
        // next drain, and those behind it stay queued.
        QueuedAction action = std::move(queue.actions.front());
        queue.actions.pop_front();
        action(*this);
    }
}

void MainThreadDispatcher::Enqueue(QueuedAction action) {
    ExecutionQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    queue.actions.push_back(std::move(action));
}

void MainThreadDispatcher::RunOnMainThread(engine::Routine routine) {
    // Queued actions must be copyable; the routine is not, so the action shares it.
    auto held = std::make_shared<engine::Routine>(std::move(routine));
    Enqueue(
        [held](MainThreadDispatcher& dispatcher) { dispatcher.StartRoutine(std::move(*held)); });
}

void MainThreadDispatcher::RunOnMainThread(std::function<void()> action) {
    RunOnMainThread(ActionWrapper(std::move(action)));
}

std::shared_future<bool> MainThreadDispatcher::RunOnMainThreadAsync(std::function<void()> action) {
    auto task = std::make_shared<std::promise<bool>>();
    std::shared_future<bool> result = task->get_future().share();
    // The future is taken first because the promise's pointer is moved away here. The drain
    // completes it, so main-thread code must not block on the result.
    RunOnMainThread(RunAndComplete(std::move(action), std::move(task)));
    return result;
}

engine::Routine MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    action();
    co_await engine::NextFrame();
}

engine::Routine MainThreadDispatcher::RunAndComplete(std::function<void()> action,
                                                     std::shared_ptr<std::promise<bool>> task) {
    try {
        action();
        task->set_value(true);
    } catch (...) {
        task->set_exception(std::current_exception());
    }
    // With no co_ keyword in the body this would be a plain function, running the action at the
    // call instead of at the drain.
    co_return;
}

}  // namespace zelk
