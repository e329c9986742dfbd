// Worker queues: where work that must not hold up a frame runs. Every background thread of the
// game sits behind one (the save writer, the analytics writer, each simulated SDK's thread), so
// that the same code also runs with no thread at all, drained on demand: that is how a test
// moves time instead of waiting, and how a build for a platform without threads runs the queues
// from its frame loop.
//
//   engine::WorkerQueue queue;                          // a thread of its own
//   queue.Post([] { WriteTheFile(); });
//   queue.PostAfter(std::chrono::milliseconds(500), [] { FinishLoad(); });
//   queue.WaitIdle();                                   // everything due so far has run
//
//   engine::ManualClock clock;                          // a test: no thread, time on demand
//   engine::WorkerQueue drained({.mode = engine::WorkerMode::Drained, .now = clock.Function()});
//   drained.PostAfter(std::chrono::seconds(1), task);
//   clock.Advance(std::chrono::seconds(1));
//   drained.RunDue();                                   // runs `task` here, now
//
// Order. Tasks run one at a time, never two at once. A task is due at the queue's "now" when
// posted with Post, and that much later when posted with PostAfter. Due tasks run by due time,
// and in posting order among equal due times. A task may post more tasks; those due at once run
// before the queue is idle again.
//
// Clock. "Now" comes from the options' `now` (std::chrono::steady_clock when empty), which must
// be cheap, thread-safe and must not call the queue. On the steady clock the worker thread
// sleeps until the next due time. With any other clock it cannot know when that clock moves, so
// it looks again whenever a task is posted and whenever WaitIdle() is called: a test moves its
// clock, then calls WaitIdle().
//
// Modes. WorkerMode::Thread: a thread of the queue's own, started at the first post, runs the
// tasks. WorkerMode::Drained: no thread; tasks run only inside RunDue() or WaitIdle(), on the
// thread that calls them (one task at a time even when several threads drain at once).
//
// Idle. WaitIdle() returns once no task is due and none is running: every task due at the call,
// and every due task those posted, has run. That is what keeps a Flush() exact. Tasks not yet
// due do not count. While other threads keep posting due work, it waits as long as they do.
//
// Shutdown. Stop() drops the pending tasks without running them (their captures are destroyed on
// the calling thread), lets a running task end, joins the thread, and from then on a post only
// destroys its task. The destructor stops. A queue shared by several owners is not stopped by
// any of them: each posts with itself as the owner and, when it goes, calls Cancel with itself,
// which drops its pending tasks and waits for one of them that is running. An owner whose work
// must be done first (a save on its way to disk) calls WaitIdle() before it stops or cancels.
// A task must not stop or destroy its own queue, cancel its own owner's tasks, or wait for or
// drain its queue: each would wait for the task itself. Each asserts, saying how to fix it.
//
// Errors. An exception escaping a task is logged as an error; the queue goes on with the next.
//
// Every call may come from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace engine {

enum class WorkerMode {
    Thread,   // a thread of the queue's own runs the tasks (the game)
    Drained,  // no thread: RunDue() and WaitIdle() run them on the calling thread
};

struct WorkerQueueOptions {
    WorkerMode mode = WorkerMode::Thread;
    // The clock of due times; empty: std::chrono::steady_clock::now.
    std::function<std::chrono::steady_clock::time_point()> now = nullptr;
};

class WorkerQueue {
  public:
    using Task = std::function<void()>;

    // A thread of its own on the steady clock.
    WorkerQueue();
    explicit WorkerQueue(WorkerQueueOptions options);
    // Stop().
    ~WorkerQueue();
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    // Due now. `owner` names who posted it, for Cancel; null when nobody will cancel it.
    void Post(Task task, const void* owner = nullptr);
    // Due `delay` after now on the queue's clock (a negative delay counts as none).
    void PostAfter(std::chrono::duration<double> delay, Task task, const void* owner = nullptr);

    // Drained queues only: runs every due task, and the due tasks they post, on this thread.
    // Returns how many ran.
    int RunDue();
    // Blocks until no task is due and none is running (see the top of this header). A drained
    // queue runs them here first.
    void WaitIdle();

    // Drops the pending tasks posted with `owner` (not null) and, when one of them is running on
    // another thread, waits until it has ended: after the call none of them runs.
    void Cancel(const void* owner);
    // Drops every pending task, waits for a running one, joins the thread; later posts do
    // nothing. Calling it again does nothing.
    void Stop();

    // A build without threads (the browser's) runs every WorkerMode::Thread queue this way: the
    // frame loop calls it once a frame, and it drains each such queue on the calling thread;
    // WaitIdle drains too. Returns how many tasks ran; 0 in a build with threads, which has no
    // such queues.
    static int RunThreadless();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A clock that stands still until told to move: the `now` of queues in tests and virtual-time
// runs. Starts at the epoch of std::chrono::steady_clock. Thread-safe.
class ManualClock {
  public:
    std::chrono::steady_clock::time_point Now() const;
    // Moves the clock forward by `seconds` (not negative).
    void Advance(std::chrono::duration<double> seconds);
    // A `now` for WorkerQueueOptions reading this clock, which must outlive the queue.
    std::function<std::chrono::steady_clock::time_point()> Function() const;

  private:
    std::atomic<std::chrono::steady_clock::rep> ticks_{0};
};

}  // namespace engine
