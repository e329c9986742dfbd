#include "engine/testing/harness.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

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
    engine::Init();
}

Harness::~Harness() {
    engine::Shutdown();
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
    clock_.Step(seconds < 0 ? options_.frameSeconds : seconds);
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

bool Harness::RunUntilRealtime(const std::function<bool()>& done, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace engine::testing
