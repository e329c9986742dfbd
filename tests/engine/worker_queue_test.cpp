#include "engine/platform/worker_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Strings = std::vector<std::string>;

// What the tasks did, in order, and on which threads; the test adds marks between its waits,
// so the lines show what had run by each mark. Thread-safe.
class Journal {
  public:
    // Called by tasks.
    void Ran(const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        (std::this_thread::get_id() == test_ ? onTestThread_ : elsewhere_) = true;
    }
    WorkerQueue::Task Note(std::string line) {
        return [this, line = std::move(line)] { Ran(line); };
    }
    // Called by the test.
    void Mark(const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }

    Strings Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool RanOnTestThread() const {
        std::lock_guard lock(mutex_);
        return onTestThread_;
    }
    bool RanElsewhere() const {
        std::lock_guard lock(mutex_);
        return elsewhere_;
    }

  private:
    mutable std::mutex mutex_;
    Strings lines_;
    bool onTestThread_ = false;
    bool elsewhere_ = false;
    std::thread::id test_ = std::this_thread::get_id();
};

struct Context {
    WorkerQueue& queue;
    ManualClock& clock;
    Journal& journal;
    LogCapture& log;
};

struct Script {
    const char* name;
    std::function<void(Context&)> run;
    Strings expected;
};

const Script kScripts[] = {
    {"tasks due at once run in posting order",
     [](Context& c) {
         for (const char* name : {"a", "b", "c"})
             c.queue.Post(c.journal.Note(name));
         c.queue.WaitIdle();
     },
     {"a", "b", "c"}},

    {"delayed tasks run when the injected clock reaches them, by due time then posting order",
     [](Context& c) {
         c.queue.PostAfter(milliseconds(20), c.journal.Note("late"));
         c.queue.PostAfter(milliseconds(10), c.journal.Note("soon 1"));
         c.queue.PostAfter(milliseconds(10), c.journal.Note("soon 2"));
         c.queue.PostAfter(milliseconds(-5), c.journal.Note("negative delay"));
         c.queue.Post(c.journal.Note("now"));
         c.queue.WaitIdle();
         c.journal.Mark("|");
         c.clock.Advance(milliseconds(9));
         c.queue.WaitIdle();
         c.journal.Mark("| 9 ms");
         c.clock.Advance(milliseconds(1));
         c.queue.WaitIdle();
         c.journal.Mark("| 10 ms");
         c.clock.Advance(milliseconds(10));
         c.queue.WaitIdle();
     },
     {"negative delay", "now", "|", "| 9 ms", "soon 1", "soon 2", "| 10 ms", "late"}},

    {"a task posts tasks; those due at once run before the queue is idle",
     [](Context& c) {
         c.queue.Post([&c] {
             c.journal.Ran("parent");
             c.queue.Post(c.journal.Note("child"));
             c.queue.PostAfter(milliseconds(5), c.journal.Note("later child"));
         });
         c.queue.Post(c.journal.Note("sibling"));
         c.queue.WaitIdle();
         c.journal.Mark("|");
         c.clock.Advance(milliseconds(5));
         c.queue.WaitIdle();
     },
     {"parent", "sibling", "child", "|", "later child"}},

    {"stop drops the pending tasks, releases their captures and refuses later posts",
     [](Context& c) {
         auto capture = std::make_shared<int>(0);
         c.queue.PostAfter(seconds(1), [&c, capture] { c.journal.Ran("pending at stop"); });
         c.queue.Post(c.journal.Note("before stop"));
         c.queue.WaitIdle();
         c.queue.Stop();
         c.journal.Mark(capture.use_count() == 1 ? "captures released" : "captures kept");
         c.queue.Post(c.journal.Note("after stop"));
         c.clock.Advance(seconds(2));
         c.queue.WaitIdle();
         c.queue.Stop();
     },
     {"before stop", "captures released"}},

    {"cancel drops the pending tasks of one owner only",
     [](Context& c) {
         int first = 0, second = 0;
         c.queue.PostAfter(milliseconds(5), c.journal.Note("first's"), &first);
         c.queue.PostAfter(milliseconds(5), c.journal.Note("second's"), &second);
         c.queue.Post(c.journal.Note("nobody's"));
         c.queue.Cancel(&first);
         c.clock.Advance(milliseconds(5));
         c.queue.WaitIdle();
     },
     {"nobody's", "second's"}},

    {"an exception escaping a task is logged and the next task runs",
     [](Context& c) {
         c.queue.Post([] { throw std::runtime_error("the disk is gone"); });
         c.queue.Post(c.journal.Note("next"));
         c.queue.WaitIdle();
         c.journal.Mark(c.log.Contains(LogLevel::Error, "the disk is gone") ? "logged"
                                                                            : "not logged");
     },
     {"next", "logged"}},
};

// Both modes give the same order; only the thread that runs the tasks differs.
TEST(WorkerQueueTest, ScriptsRunTheSameOnAThreadAndDrained) {
    for (WorkerMode mode : {WorkerMode::Thread, WorkerMode::Drained}) {
        for (const Script& script : kScripts) {
            SCOPED_TRACE(::testing::Message()
                         << script.name
                         << (mode == WorkerMode::Thread ? " (thread)" : " (drained)"));
            LogCapture log;
            ManualClock clock;
            Journal journal;
            WorkerQueue queue({.mode = mode, .now = clock.Function()});
            Context context{queue, clock, journal, log};
            script.run(context);
            EXPECT_EQ(journal.Lines(), script.expected);
            EXPECT_EQ(journal.RanOnTestThread(), mode == WorkerMode::Drained);
            EXPECT_EQ(journal.RanElsewhere(), mode == WorkerMode::Thread);
        }
    }
}

TEST(WorkerQueueTest, DrainedQueueRunsOnlyWhenDrainedAndCountsWhatRan) {
    ManualClock clock;
    Journal journal;
    WorkerQueue queue({.mode = WorkerMode::Drained, .now = clock.Function()});
    queue.Post([&] {
        journal.Ran("a");
        queue.Post(journal.Note("posted by a"));
    });
    queue.PostAfter(milliseconds(5), journal.Note("b"));
    EXPECT_TRUE(journal.Lines().empty()) << "nothing runs before a drain";
    EXPECT_EQ(queue.RunDue(), 2);
    EXPECT_EQ(queue.RunDue(), 0);
    clock.Advance(milliseconds(5));
    EXPECT_EQ(queue.RunDue(), 1);
    EXPECT_EQ(journal.Lines(), (Strings{"a", "posted by a", "b"}));
}

// Cancel and Stop return only once the task they found running has ended (and dropped its
// captures), so its owner can go right after.
TEST(WorkerQueueTest, CancelAndStopWaitForTheRunningTask) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Stop" : "Cancel");
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false, open = false, ended = false;
        int owner = 0;
        auto capture = std::make_shared<int>(0);
        std::weak_ptr<int> captured = capture;
        WorkerQueue queue;
        queue.Post(
            [&, capture = std::move(capture)] {
                std::unique_lock lock(mutex);
                started = true;
                changed.notify_all();
                changed.wait(lock, [&] { return open; });
                ended = true;
            },
            &owner);
        queue.PostAfter(
            seconds(60), [] {}, &owner);
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return started; });
        }
        bool endedWhenItReturned = false, releasedWhenItReturned = false;
        std::thread stopper([&] {
            if (stop)
                queue.Stop();
            else
                queue.Cancel(&owner);
            std::lock_guard lock(mutex);
            endedWhenItReturned = ended;
            releasedWhenItReturned = captured.expired();
        });
        {
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        }
        stopper.join();
        EXPECT_TRUE(endedWhenItReturned);
        EXPECT_TRUE(releasedWhenItReturned);
    }
}

// The one test on real time: on the steady clock the thread must sleep until a delayed task is
// due and then wake by itself. It waits for that, about a millisecond; the ten seconds are a
// guard against a hang, not a measure of speed.
TEST(WorkerQueueTest, OnTheSteadyClockTheThreadWakesForADelayedTask) {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    WorkerQueue queue;
    queue.PostAfter(milliseconds(1), [&] {
        std::lock_guard lock(mutex);
        done = true;
        ran.notify_all();
    });
    std::unique_lock lock(mutex);
    EXPECT_TRUE(ran.wait_for(lock, seconds(10), [&] { return done; }));
}

// A task must not drain, wait for, cancel or stop its own queue (each would wait for the task
// itself), and a queue with a thread is not drained by hand: each stops the program saying how
// to fix the call, on the queue's own thread too. Each case makes its queue inside the death
// test; some start a thread, so the child is a fresh run of the test program.
TEST(WorkerQueueTest, MisusesStopTheProgramSayingHowToFixTheCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Call = std::function<void(WorkerQueue&)>;
    auto inDrainedTask = [](Call call) {
        return [call] {
            WorkerQueue queue({.mode = WorkerMode::Drained});
            queue.Post([&] { call(queue); }, &queue);
            queue.RunDue();
        };
    };
    struct Case {
        const char* label;
        std::function<void()> misuse;
        const char* message;  // a fragment of what the check prints
    };
    const Case cases[] = {
        {"a task drains its queue", inDrainedTask([](WorkerQueue& q) { q.RunDue(); }),
         "WorkerQueue::RunDue: called from one of the queue's own tasks"},
        {"a task waits for its queue", inDrainedTask([](WorkerQueue& q) { q.WaitIdle(); }),
         "WorkerQueue::WaitIdle: called from one of the queue's own tasks"},
        {"a task cancels its own owner", inDrainedTask([](WorkerQueue& q) { q.Cancel(&q); }),
         "WorkerQueue::Cancel: called from one of the tasks it cancels"},
        {"a task stops its queue", inDrainedTask([](WorkerQueue& q) { q.Stop(); }),
         "WorkerQueue: a task is stopping or destroying its own queue"},
        {"a task stops its queue on the queue's thread",
         [] {
             WorkerQueue queue;
             queue.Post([&queue] { queue.Stop(); });
             queue.WaitIdle();
         },
         "WorkerQueue: a task is stopping or destroying its own queue"},
        {"a queue with a thread is drained by hand",
         [] {
             WorkerQueue queue;
             queue.RunDue();
         },
         "WorkerQueue::RunDue: this queue's own thread runs its tasks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DEATH(c.misuse(), c.message);
    }
}

}  // namespace
}  // namespace engine
