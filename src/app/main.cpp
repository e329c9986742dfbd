// catwalk-crown: the game's entry point. Parses the command line, points the engine at the
// data directory, and runs the frame loop headless or in a window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/sample_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"

namespace {

struct Options {
    std::string dataDir;
    uint64_t seed = 0;
    bool seeded = false;
    double seconds = 3.0;
};

void PrintUsage() {
    std::puts(
        "usage: catwalk-crown [--data-dir DIR] [--seed S] [--seconds N]\n"
        "  Runs the engine's sample scene headless for N seconds of virtual time (default 3)\n"
        "  and prints what the engine did.");
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--data-dir") {
            const char* v = value();
            if (!v) return false;
            o.dataDir = v;
        } else if (a == "--seed") {
            const char* v = value();
            if (!v) return false;
            o.seed = std::strtoull(v, nullptr, 10);
            o.seeded = true;
        } else if (a == "--seconds") {
            const char* v = value();
            if (!v) return false;
            o.seconds = std::strtod(v, nullptr);
        } else if (a == "--headless") {
            // The only mode until the window backend lands; accepted for scripts.
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        PrintUsage();
        return 2;
    }
    if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
    engine::SetLogFile(engine::DataPath("log.txt"));
    if (options.seeded) engine::Random::InitState(options.seed);

    engine::Init();
    app::RegisterSampleScene(0);
    engine::SceneManager::LoadScene(0);
    engine::VirtualClock clock;
    while (clock.now() < options.seconds && !engine::Application::QuitRequested()) {
        clock.Step(1.0 / 60.0);
    }
    engine::Application::Quit();
    clock.Step(1.0 / 60.0);
    app::PrintSampleSummary();
    engine::Shutdown();
    engine::Prefs::Save();
    return 0;
}
