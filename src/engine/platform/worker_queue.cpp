#include "engine/platform/worker_queue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/log.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// A browser page without threads: a queue asked for a thread of its own is drained from the
// frame loop instead (RunThreadless).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHaveThreads = false;
#else
constexpr bool kHaveThreads = true;
#endif

struct Pending {
    WorkerQueue::Task task;
    const void* owner = nullptr;
};
// By due time; the sequence number keeps posting order among equal due times.
using Tasks = std::map<std::pair<Clock::time_point, uint64_t>, Pending>;

void RunGuarded(const WorkerQueue::Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        LogError("WorkerQueue: a task failed: ", error.what());
    } catch (...) {
        LogError("WorkerQueue: a task failed with an exception that is not a std::exception");
    }
}

}  // namespace

struct WorkerQueue::State {
    WorkerMode mode = WorkerMode::Thread;
    bool threadless = false;  // a Thread queue in a build without threads: drained by frames
    std::function<Clock::time_point()> now;  // empty: the steady clock

    std::mutex mutex;
    std::condition_variable wake;  // the worker: a post, a clock to read again, or Stop
    std::condition_variable idle;  // a task ended, or the worker found nothing due
    Tasks tasks;
    uint64_t nextSequence = 0;
    bool running = false;                // a task is running, on `runner`
    const void* runningOwner = nullptr;  // its owner
    std::thread::id runner;
    bool stopped = false;
    std::thread thread;

    Clock::time_point Now() const { return now ? now() : Clock::now(); }

    // Called with `mutex` held, as are the functions below.
    bool HasDue() const { return !tasks.empty() && tasks.begin()->first.first <= Now(); }
    bool OnRunner() const { return running && runner == std::this_thread::get_id(); }

    // Runs `it` with the lock released; its captures are gone before the queue counts as idle.
    void RunOne(std::unique_lock<std::mutex>& lock, Tasks::iterator it) {
        Pending pending = std::move(it->second);
        tasks.erase(it);
        running = true;
        runningOwner = pending.owner;
        runner = std::this_thread::get_id();
        lock.unlock();
        RunGuarded(pending.task);
        pending.task = nullptr;
        lock.lock();
        running = false;
        runningOwner = nullptr;
        runner = {};
        idle.notify_all();
    }

    // A drain on the calling thread. Another thread's drain finishes its task before this one
    // takes the next, so tasks still run one at a time.
    int Drain(std::unique_lock<std::mutex>& lock) {
        int ran = 0;
        for (;;) {
            idle.wait(lock, [this] { return !running; });
            if (stopped || !HasDue()) return ran;
            RunOne(lock, tasks.begin());
            ++ran;
        }
    }

    void WorkerLoop() {
        std::unique_lock lock(mutex);
        while (!stopped) {
            if (HasDue()) {
                RunOne(lock, tasks.begin());
                continue;
            }
            idle.notify_all();
            if (tasks.empty() || now) {
                wake.wait(lock);
            } else {
                // A copy: the task may be cancelled while this thread sleeps on its due time.
                Clock::time_point due = tasks.begin()->first.first;
                wake.wait_until(lock, due);
            }
        }
    }

    // Takes out the pending tasks of `owner` (every task when null).
    Tasks Take(const void* owner) {
        Tasks taken;
        for (auto it = tasks.begin(); it != tasks.end();) {
            auto next = std::next(it);
            if (!owner || it->second.owner == owner) taken.insert(tasks.extract(it));
            it = next;
        }
        return taken;
    }
};

WorkerQueue::WorkerQueue() : WorkerQueue(WorkerQueueOptions{}) {}

namespace {

// The threadless queues alive, for RunThreadless. Only a build without threads has any.
std::vector<WorkerQueue*>& ThreadlessQueues() {
    static std::vector<WorkerQueue*> queues;
    return queues;
}

}  // namespace

WorkerQueue::WorkerQueue(WorkerQueueOptions options) : state_(std::make_unique<State>()) {
    state_->mode = options.mode;
    state_->now = std::move(options.now);
    state_->threadless = options.mode == WorkerMode::Thread && !kHaveThreads;
    if (state_->threadless) ThreadlessQueues().push_back(this);
}

int WorkerQueue::RunThreadless() {
    int ran = 0;
    // A copy: a task may create or destroy queues; one gone since is skipped.
    std::vector<WorkerQueue*> queues = ThreadlessQueues();
    for (WorkerQueue* queue : queues) {
        const auto& live = ThreadlessQueues();
        if (std::find(live.begin(), live.end(), queue) == live.end()) continue;
        State& s = *queue->state_;
        std::unique_lock lock(s.mutex);
        if (!s.OnRunner()) ran += s.Drain(lock);
    }
    return ran;
}

WorkerQueue::~WorkerQueue() {
    Stop();
}

void WorkerQueue::Post(Task task, const void* owner) {
    PostAfter(std::chrono::duration<double>::zero(), std::move(task), owner);
}

void WorkerQueue::PostAfter(std::chrono::duration<double> delay, Task task, const void* owner) {
    State& s = *state_;
    auto wait = std::chrono::duration_cast<Clock::duration>(
        std::max(delay, std::chrono::duration<double>::zero()));
    std::lock_guard lock(s.mutex);
    // A task refused after Stop is destroyed when this returns, after the lock is released.
    if (s.stopped) return;
    s.tasks.emplace(std::make_pair(s.Now() + wait, s.nextSequence++),
                    Pending{std::move(task), owner});
    if (s.mode == WorkerMode::Thread && !s.threadless && !s.thread.joinable())
        s.thread = std::thread([&s] { s.WorkerLoop(); });
    s.wake.notify_all();
}

int WorkerQueue::RunDue() {
    State& s = *state_;
    CATWALK_ASSERT(
        s.mode == WorkerMode::Drained,
        "WorkerQueue::RunDue: this queue's own thread runs its tasks; call WaitIdle() to wait "
        "for them");
    std::unique_lock lock(s.mutex);
    CATWALK_ASSERT(
        !s.OnRunner(),
        "WorkerQueue::RunDue: called from one of the queue's own tasks; post the follow-up "
        "work as a task instead, it runs in the same drain");
    return s.Drain(lock);
}

void WorkerQueue::WaitIdle() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    CATWALK_ASSERT(
        !s.OnRunner(),
        "WorkerQueue::WaitIdle: called from one of the queue's own tasks, which would wait "
        "for itself; post the follow-up work as a task instead");
    if (s.mode == WorkerMode::Drained || s.threadless) {
        s.Drain(lock);
        return;
    }
    // The clock may have moved since the worker last looked.
    s.wake.notify_all();
    s.idle.wait(lock, [&s] { return s.stopped || (!s.running && !s.HasDue()); });
}

void WorkerQueue::Cancel(const void* owner) {
    CATWALK_ASSERT(owner, "WorkerQueue::Cancel: pass the owner the tasks were posted with");
    State& s = *state_;
    Tasks dropped;
    {
        std::unique_lock lock(s.mutex);
        CATWALK_ASSERT(
            !(s.OnRunner() && s.runningOwner == owner),
            "WorkerQueue::Cancel: called from one of the tasks it cancels, which would wait "
            "for itself; hand the teardown to another thread (the main thread) instead");
        // Taken again after the wait: the task that was running may have posted more.
        for (;;) {
            dropped.merge(s.Take(owner));
            if (!(s.running && s.runningOwner == owner)) break;
            s.idle.wait(lock);
        }
    }
    // `dropped` goes here, outside the lock: a capture's destructor may post.
}

void WorkerQueue::Stop() {
    State& s = *state_;
    if (s.threadless) std::erase(ThreadlessQueues(), this);
    Tasks dropped;
    std::thread worker;
    {
        std::unique_lock lock(s.mutex);
        CATWALK_ASSERT(
            !s.OnRunner(),
            "WorkerQueue: a task is stopping or destroying its own queue, which would wait "
            "for itself; hand the teardown to another thread (the main thread) instead");
        s.stopped = true;
        dropped = s.Take(nullptr);
        s.wake.notify_all();
        s.idle.notify_all();
        s.idle.wait(lock, [&s] { return !s.running; });
        worker = std::move(s.thread);
    }
    if (worker.joinable()) worker.join();
}

std::chrono::steady_clock::time_point ManualClock::Now() const {
    return Clock::time_point(Clock::duration(ticks_.load()));
}

void ManualClock::Advance(std::chrono::duration<double> seconds) {
    CATWALK_ASSERT(seconds.count() >= 0,
                   "ManualClock::Advance: pass zero or more seconds; a clock only moves forward");
    ticks_ += std::chrono::duration_cast<Clock::duration>(seconds).count();
}

std::function<std::chrono::steady_clock::time_point()> ManualClock::Function() const {
    return [this] { return Now(); };
}

}  // namespace engine
