// The test harness: a fresh engine on a virtual clock, a fake wall clock, a temporary data
// directory, a seeded random source and a worker queue for the services under test. Tests boot a
// scene and step frames the way the app would, then look at objects, the profile on disk and the
// log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/wallclock.h"
#include "engine/platform/worker_queue.h"

namespace engine::testing {

struct HarnessOptions {
    uint64_t seed = 1;
    DateTime wallClockStart = DateTime::FromParts(2026, 12, 30, 10, 0, 0);
    double frameSeconds = 1.0 / 60.0;
    // How workerQueue() runs its tasks: on a thread of its own, or on the main thread.
    WorkerMode workerMode = WorkerMode::Thread;
};

class Harness {
  public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Registers `builder` as build index `index` and loads it at once.
    void Boot(SceneBuilder builder, int index = 0);
    // Loads an already registered scene at once.
    void Boot(int index);

    // One frame of `seconds` (the default frame length when omitted). First the worker queue's
    // clock moves by `seconds` and the queue runs what is due by then, so the frame sees it.
    void Step(double seconds = -1);
    // Frames of the default length until `seconds` of virtual time have passed.
    void RunFor(double seconds);
    // Frames until `done` holds; false when `timeoutSeconds` of virtual time pass first.
    bool RunUntil(const std::function<bool()>& done, double timeoutSeconds);

    // The queue to give the services under test in place of a thread of their own (an SDK's
    // thread, a save writer). Its clock is virtual time: a service's latency passes with the
    // frames, and every Step waits until the queue has run what is due, on the queue's thread
    // or, with WorkerMode::Drained, on the main thread. So no test waits on the wall clock.
    // Services on it must be gone before the harness.
    WorkerQueue& workerQueue() { return *workerQueue_; }

    const std::string& dataDir() const { return dataDir_; }
    FakeWallClock& wallClock() { return *wallClock_; }
    LogCapture& log() { return *log_; }
    VirtualClock& clock() { return clock_; }

  private:
    HarnessOptions options_;
    std::string dataDir_;
    std::unique_ptr<FakeWallClock> wallClock_;
    std::unique_ptr<LogCapture> log_;
    VirtualClock clock_;
    ManualClock workerClock_;
    std::unique_ptr<WorkerQueue> workerQueue_;
};

// A fresh, empty temporary directory, removed with everything in it when this goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace engine::testing
