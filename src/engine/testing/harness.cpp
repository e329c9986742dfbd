#include "engine/testing/harness.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"

namespace engine::testing {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "catwalk-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        LogError("TempDir: cannot create ", tmpl);
        return;
    }
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

namespace {
// The harness owns one temporary data directory at a time.
std::unique_ptr<TempDir>& HarnessDir() {
    static std::unique_ptr<TempDir> dir;
    return dir;
}
}  // namespace

Harness::Harness(HarnessOptions options) : options_(options) {
    log_ = std::make_unique<LogCapture>();
    HarnessDir() = std::make_unique<TempDir>();
    dataDir_ = HarnessDir()->path();
    SetDataDirectory(dataDir_);
    Prefs::Reload();
    wallClock_ = std::make_unique<FakeWallClock>(options.wallClockStart);
    Random::InitState(options.seed);
    workerQueue_ = std::make_unique<WorkerQueue>(
        WorkerQueueOptions{.mode = options.workerMode, .now = workerClock_.Function()});
    engine::Init();
}

Harness::~Harness() {
    engine::Shutdown();
    // Nothing the services left behind runs once their objects and the data directory are gone.
    workerQueue_.reset();
    wallClock_.reset();
    HarnessDir().reset();
}

void Harness::Boot(SceneBuilder builder, int index) {
    SceneManager::AddScene(index, "Scene" + std::to_string(index), std::move(builder));
    Boot(index);
}

void Harness::Boot(int index) {
    SceneManager::LoadScene(index);
}

void Harness::Step(double seconds) {
    double frame = seconds < 0 ? options_.frameSeconds : seconds;
    // The services' work due by the end of the frame is done before it, as a thread of their
    // own working on real time would have done it meanwhile.
    workerClock_.Advance(std::chrono::duration<double>(frame));
    workerQueue_->WaitIdle();
    clock_.Step(frame);
}

void Harness::RunFor(double seconds) {
    double end = clock_.now() + seconds - 1e-9;
    while (clock_.now() < end)
        Step();
}

bool Harness::RunUntil(const std::function<bool()>& done, double timeoutSeconds) {
    double end = clock_.now() + timeoutSeconds;
    while (!done()) {
        if (clock_.now() >= end) return false;
        Step();
    }
    return true;
}

}  // namespace engine::testing
