// catwalk-crown: the game's entry point. Parses the command line, claims the data directory,
// and runs the chosen mode through an AppSession: in a window, headless, or offscreen for a
// screenshot.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app_session.h"
#include "app/demo_scene.h"
#include "app/icon_render.h"
#include "app/load_scene.h"
#include "app/sample_scene.h"
#include "app/startup_run.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/data_lock.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "records/catalogue_loader.h"
#include "records/content_validator.h"
#include "scenes/game_scenes.h"

namespace {

enum class Mode { Window, Headless, Screenshot, ValidateContent, RenderIcons, ContactSheets };

struct Options {
    Mode mode = Mode::Window;
    std::string dataDir;
    uint64_t seed = 0;
    bool seeded = false;
    double seconds = 3.0;  // headless: virtual seconds to run
    std::string screenshot;
    std::string scene = "demo";
    double at = 2.0;          // screenshot: the virtual time of the frame
    int runUntilScene = -1;   // headless: run the game until this scene has started
    std::string contentRoot;  // the content folder every mode reads (default: content/)
    std::string only;         // render-icons: one kind of picture
    std::string sheetsDir;    // contact-sheets: where the sheets go
    bool help = false;
};

void PrintUsage() {
    std::puts(
        "usage: catwalk-crown [--data-dir DIR] [--seed S] [--scene demo|load|game]\n"
        "         Plays the scene (default demo) in a window (portrait 540 x 960, resizable);\n"
        "         'game' starts the game from its start-up scene.\n"
        "       catwalk-crown --headless [--seconds N]\n"
        "         Runs the engine's sample scene headless for N seconds of virtual time\n"
        "         (default 3) and prints what the engine did.\n"
        "       catwalk-crown --headless --run-until-scene N\n"
        "         Starts the game headless, agrees to the consent popup as a player would,\n"
        "         and runs until scene N (1 game play, 2 customization, 3 queen event) has\n"
        "         started; exit status 1 if it does not within 120 s of game time.\n"
        "       catwalk-crown --screenshot OUT.png [--scene demo|load|game] [--at SECONDS]\n"
        "         Renders the scene offscreen at that moment of virtual time (default 2)\n"
        "         and writes the frame as PNG.\n"
        "       catwalk-crown --validate-content [--content-root DIR]\n"
        "         Checks every catalogue and asset address under content/ and lists every\n"
        "         problem; exit status 1 when there is any.\n"
        "       catwalk-crown --render-icons [--only items|models|effects|anims|topics|maps]\n"
        "         Renders the pictures the catalogues name (item cards, model cards, effect,\n"
        "         animation, topic and map pictures) from the content, offscreen, into\n"
        "         Sprites/ under the content root.\n"
        "       catwalk-crown --contact-sheets OUT_DIR\n"
        "         Renders every item worn, every model, effect, topic and map picture and every\n"
        "         walk and win animation into PNG sheets in OUT_DIR.\n"
        "       Any mode takes --content-root DIR to read the game's content from DIR instead\n"
        "         of the build's content/ folder.");
}

void PrintNoDisplay() {
    std::puts(
        "catwalk-crown: no display is available, so no window can open.\n"
        "  To see the demo scene without a display, render a frame offscreen:\n"
        "    catwalk-crown --screenshot demo.png --scene demo --at 2");
}

// Exit status when the data directory belongs to another running game or cannot hold a lock.
constexpr int kExitDataDirectoryUnusable = 3;

// Makes this run the data directory's one owner, then opens the log in it and clears what
// killed saves left behind. The lock comes before anything else touches the directory: a
// second game on it would start log.txt afresh under the running one, log a first open again
// and overwrite the running game's saves with its own. Cleaning up is only safe while holding
// it, when no other writer can be halfway through a save; it runs once the log is open so that
// log.txt names what was removed. False (having said why on stderr) when the game must not run.
bool ClaimDataDirectory(const Options& options, engine::DataLock& lock) {
    if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
    const std::string& dir = engine::DataDirectory();
    engine::DataLockResult result = lock.TryLock(dir);
    if (result.status == engine::DataLockStatus::InUse) {
        std::fprintf(stderr,
                     "catwalk-crown: the profile in %s is in use by another running game; close "
                     "that one first\n",
                     dir.c_str());
        return false;
    }
    if (result.status == engine::DataLockStatus::Error) {
        std::fprintf(stderr,
                     "catwalk-crown: cannot keep the profile in %s (%s); the game does not run "
                     "where it cannot save\n",
                     dir.c_str(), result.message.c_str());
        return false;
    }
    engine::SetLogFile(engine::DataPath("log.txt"));
    engine::RemoveStaleTempFiles(dir);
    return true;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--headless") {
            o.mode = Mode::Headless;
            continue;
        }
        if (a == "--validate-content") {
            o.mode = Mode::ValidateContent;
            continue;
        }
        if (a == "--render-icons") {
            o.mode = Mode::RenderIcons;
            continue;
        }
        if (a != "--data-dir" && a != "--seed" && a != "--seconds" && a != "--screenshot" &&
            a != "--scene" && a != "--at" && a != "--run-until-scene" && a != "--content-root" &&
            a != "--only" && a != "--contact-sheets") {
            return false;
        }
        if (!(v = value())) return false;
        if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--seed") {
            o.seed = std::strtoull(v, nullptr, 10);
            o.seeded = true;
        } else if (a == "--seconds") {
            o.seconds = std::strtod(v, nullptr);
        } else if (a == "--screenshot") {
            o.mode = Mode::Screenshot;
            o.screenshot = v;
        } else if (a == "--scene") {
            o.scene = v;
        } else if (a == "--content-root") {
            o.contentRoot = v;
        } else if (a == "--only") {
            if (!app::IsPictureKind(v)) return false;
            o.only = v;
        } else if (a == "--contact-sheets") {
            o.mode = Mode::ContactSheets;
            o.sheetsDir = v;
        } else if (a == "--run-until-scene") {
            char* end = nullptr;
            o.runUntilScene = static_cast<int>(std::strtol(v, &end, 10));
            if (*end != '\0' || o.runUntilScene < 0) return false;
        } else {
            o.at = std::strtod(v, nullptr);
        }
    }
    return o.at >= 0;
}

// The sample scene on a virtual clock, summarised on stdout; or the game itself, run until a
// scene has started.
int RunHeadless(const Options& options) {
    if (options.runUntilScene >= 0) return app::RunUntilScene(options.runUntilScene);
    app::AppSession session(app::AppSession::Kind::Headless);
    session.Init();
    session.LoadScenes([] { app::RegisterSampleScene(0); });
    while (session.now() < options.seconds && !engine::Application::QuitRequested()) {
        session.Step();
    }
    session.Quit();
    app::PrintSampleSummary();
    return 0;
}

// Scenes the window and the screenshot can show, by --scene name.
bool IsKnownScene(const std::string& name) {
    return name == "demo" || name == "load" || name == "game";
}
void RegisterScene(const std::string& name) {
    if (name == "demo") app::RegisterDemoScene(0);
    if (name == "load") app::RegisterLoadScene(0);
    if (name == "game") RegisterGameScenes();
}

int RunScreenshot(const Options& options) {
    app::AppSession session(app::AppSession::Kind::Screenshot);
    if (session.Init() != app::AppSession::InitResult::Ready) return 1;
    session.LoadScenes([&options] { RegisterScene(options.scene); });
    // Frames of 1/60 s on the virtual clock; only the last one, at `at`, is drawn.
    auto frames = static_cast<long>(options.at / app::kFrameSeconds + 0.5);
    for (long f = 1; f < frames; ++f)
        session.Step();
    bool written = session.DrawFrame(frames > 0 ? app::kFrameSeconds : 0.0, options.screenshot);
    session.Shutdown();
    if (written)
        std::printf("catwalk-crown: wrote %s at t=%.2f s\n", options.screenshot.c_str(),
                    session.now());
    return written ? 0 : 1;
}

int RunWindow(const Options& options) {
    app::AppSession session(app::AppSession::Kind::Window);
    switch (session.Init()) {
        case app::AppSession::InitResult::Ready:
            break;
        case app::AppSession::InitResult::NoDisplay:
            PrintNoDisplay();
            return 0;
        case app::AppSession::InitResult::Failed:
            return 1;
    }
    session.LoadScenes([&options] { RegisterScene(options.scene); });
    session.RunUntilQuit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options) || options.help) {
        PrintUsage();
        return options.help ? 0 : 2;
    }
    // One content root for every loader (assets, layouts, settings, catalogues), chosen before
    // anything loads; a folder that is not there is refused before the data directory is claimed.
    if (!options.contentRoot.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.contentRoot, ec)) {
            std::fprintf(stderr, "catwalk-crown: --content-root %s is not a folder\n",
                         options.contentRoot.c_str());
            return 2;
        }
        engine::Assets::SetContentRoot(options.contentRoot);
    }
    // The content check and the picture tools read content only; every other mode plays on the
    // data directory.
    bool usesDataDir = options.mode != Mode::ValidateContent && options.mode != Mode::RenderIcons &&
                       options.mode != Mode::ContactSheets;
    // Static, so that it is held until the process ends: the save store, a static itself, still
    // flushes as main() returns.
    static engine::DataLock dataLock;
    if (usesDataDir && !ClaimDataDirectory(options, dataLock)) return kExitDataDirectoryUnusable;
    if (options.seeded) engine::Random::InitState(options.seed);

    if (options.mode != Mode::Headless && !IsKnownScene(options.scene)) {
        std::fprintf(stderr, "catwalk-crown: unknown scene '%s' (known: demo, load, game)\n",
                     options.scene.c_str());
        return 2;
    }
    int status = 0;
    switch (options.mode) {
        case Mode::ValidateContent:
            status = RunValidateContent(DefaultContentRoot());
            break;
        case Mode::Headless:
            status = RunHeadless(options);
            break;
        case Mode::Screenshot:
            status = RunScreenshot(options);
            break;
        case Mode::Window:
            status = RunWindow(options);
            break;
        case Mode::RenderIcons:
            status = app::RunRenderPictures(options.only);
            break;
        case Mode::ContactSheets:
            status = app::RunContactSheets(options.sheetsDir);
            break;
    }
    if (usesDataDir) {
        engine::Prefs::Save();
        // The player saw the banner; a script or a test sees the exit status.
        if (int failures = engine::SaveFailureCount(); failures > 0) {
            std::fprintf(stderr, "catwalk-crown: %d saves of the player's files failed; see %s\n",
                         failures, engine::DataPath("log.txt").c_str());
            if (status == 0) status = 1;
        }
    }
    return status;
}
