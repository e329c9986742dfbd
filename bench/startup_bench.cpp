// Cold start to the first interactive home frame: the process starts, the engine comes up, the
// content loads, the start-up scene runs and the consent popup is answered the moment it can be
// tapped (the scripted player's tap, counted in), until the frame in which the home screen's
// start button can be tapped. Prints the wall time from the process's start (as the kernel
// recorded it, 10 ms steps) and from main, the game time reached (the start-up's own timed
// waits: its bar, the consent popup, the game-play scene's loading screen) and the frames run,
// and when the first frame had run.
//
//   startup_bench headless | window   (the window wants a display, or SDL_VIDEODRIVER=offscreen)
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "app/app_session.h"
#include "app/scripted_player.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "scenes/game_scenes.h"

namespace {

// Seconds since this process started, by the kernel's record of its start; -1 when unknown.
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, counted after the command name's closing parenthesis (field 2).
    size_t at = text.rfind(')');
    if (at == std::string::npos) return -1;
    std::istringstream fields(text.substr(at + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    if (field.empty()) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
}

bool StartCanBeTapped() {
    engine::GameObject* start = app::FindControl(app::kStartButtonPath);
    return start && engine::IsTappable(*start);
}

}  // namespace

int main(int argc, char** argv) {
    const auto mainEntered = std::chrono::steady_clock::now();
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode != "headless" && mode != "window") {
        std::fprintf(stderr, "usage: startup_bench headless|window\n");
        return 2;
    }
    const bool window = mode == "window";
    engine::testing::TempDir dataDir;
    engine::SetDataDirectory(dataDir.path());

    app::AppSession session(window ? app::AppSession::Kind::Window
                                   : app::AppSession::Kind::Headless);
    if (window) session.AcceptInvisibleWindow();
    if (session.Init() != app::AppSession::InitResult::Ready) {
        std::fprintf(stderr, "startup_bench: the %s session could not start\n", mode.data());
        return 1;
    }
    session.LoadScenes(RegisterGameScenes);
    app::ScriptedPlayer player([&session] { session.Frame(); }, app::ScriptedPlayer::Goal::Consent);
    // A start-up that takes more than this much game time is stuck.
    constexpr double kTimeoutSeconds = 60;
    bool reached = false;
    double firstFrame = -1;
    while (engine::Time::realtimeSinceStartup < kTimeoutSeconds) {
        if (!player.Act()) session.Frame();
        if (firstFrame < 0) firstFrame = SecondsSinceProcessStart();
        if (StartCanBeTapped()) {
            reached = true;
            break;
        }
    }
    const double fromStart = SecondsSinceProcessStart();
    const std::chrono::duration<double> fromMain = std::chrono::steady_clock::now() - mainEntered;
    const double gameSeconds = engine::Time::realtimeSinceStartup;
    const long long frames = static_cast<long long>(engine::Time::frameCount);
    session.Shutdown();
    if (!reached) {
        std::fprintf(stderr,
                     "startup_bench: no interactive home screen after %.0f s of game time\n",
                     kTimeoutSeconds);
        return 1;
    }
    std::printf(
        "startup_bench %s: interactive home %.3f s after the process started (%.3f s after "
        "main), game time %.3f s, %lld frames, %d consent answer(s); first frame done %.3f s after "
        "the process started\n",
        mode.data(), fromStart, fromMain.count(), gameSeconds, frames, player.consentAnswers(),
        firstFrame);
    return 0;
}
