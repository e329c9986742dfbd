// The test harness: a fresh engine on a virtual clock, a fake wall clock, a temporary data
// directory and a seeded random source. Tests boot a scene and step frames the way the app
// would, then look at objects, the profile on disk and the log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/wallclock.h"

namespace engine::testing {

struct HarnessOptions {
    uint64_t seed = 1;
    DateTime wallClockStart = DateTime::FromParts(2026, 12, 30, 10, 0, 0);
    double frameSeconds = 1.0 / 60.0;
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

    // One frame of `seconds` (the default frame length when omitted).
    void Step(double seconds = -1);
    // Frames of the default length until `seconds` of virtual time have passed.
    void RunFor(double seconds);
    // Frames until `done` holds; false when `timeoutSeconds` of virtual time pass first.
    bool RunUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Frames until `done` holds while other threads (SDK stand-ins) work on real time: sleeps a
    // millisecond between frames; false after `realSeconds` of wall time.
    bool RunUntilRealtime(const std::function<bool()>& done, double realSeconds = 5);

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
