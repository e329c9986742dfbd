/*
 * Runs the real game headless on a virtual clock and reports to stdout, either until a chosen
 * scene has started or for a set length of game time. Both entry points set up a session, hook a
 * listener to scene loads, register the scenes and then loop, the player either tapping or leaving
 * the frame to the session. The listener writes into locals of the entry point, which the loop
 * reads after each pass. The session is quit only once the loop has ended.
 */
#include "app/startup_run.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/app_session.h"
#include "app/scripted_player.h"
#include "core/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "scenes/game_scenes.h"
#include "sdk/analytics/analytics.h"

namespace app {

namespace {

// Runs frames until scene `sceneIndex` has started; the exit status of RunUntilScene.
int RunFrames(AppSession& session, int sceneIndex, double timeoutSeconds, const int& lastScene) {
    ScriptedPlayer player([&session] { session.Step(); }, ScriptedPlayer::Goal::Consent);
    // The clock is checked once per pass, and a tap runs two frames, so a run can end slightly
    // past the timeout.
    while (session.now() < timeoutSeconds && !engine::Application::QuitRequested()) {
        GameManager* gm = GameManager::FindInstance();
        // `lastScene` refers to the caller's variable, which the load listener changes while
        // frames run. Requiring both conditions means the wanted scene must be the latest one
        // loaded as well as ready.
        if (gm && gm->SceneReady(sceneIndex) && lastScene == sceneIndex) {
            std::printf("scene %d started after %.2f s of game time\n", sceneIndex, session.now());
            return 0;
        }
        if (!player.Act()) session.Step();
    }
    // Both endings return 1; only the message tells a stopped run from a timeout.
    if (engine::Application::QuitRequested()) {
        std::printf("scene %d had not started when the run was stopped\n", sceneIndex);
    } else {
        std::printf("scene %d did not start within %.0f s of game time\n", sceneIndex,
                    timeoutSeconds);
    }
    return 1;
}

// A scene as the summary reports it: when it loaded, and when it had started (-1: not yet).
struct SceneVisit {
    int index;
    std::string name;
    double loadedAt;
    double startedAt = -1;
};

// `at` is the session time when the loop picked the event up, after that pass's frames, so events
// of one tap share a time.
struct LoggedEvent {
    sdk::AnalyticsEvent event;
    double at;
};

bool IsLevelEvent(std::string_view name) {
    return name.starts_with("level_") || name.starts_with("checkpoint_");
}

std::string ParameterText(const sdk::ParameterValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return "\"" + v + "\"";
            } else if constexpr (std::is_same_v<T, double>) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", v);
                return text;
            } else {
                // Any other type added to the variant must be one std::to_string accepts, or this
                // stops compiling.
                return std::to_string(v);
            }
        },
        value);
}

void PrintSummary(double seconds, long long frames, const std::vector<SceneVisit>& scenes,
                  const std::vector<LoggedEvent>& events, const ScriptedPlayer& player) {
    std::printf(
        "ran the game headless for %.2f s of game time (%lld frames); consent answered "
        "with %d tap(s), nothing else tapped\n",
        seconds, frames, player.consentAnswers());
    std::printf("scenes:\n");
    for (const SceneVisit& s : scenes) {
        std::printf("  %d %-12s loaded at %6.2f s", s.index, s.name.c_str(), s.loadedAt);
        if (s.startedAt >= 0) std::printf(", started at %6.2f s", s.startedAt);
        std::printf("\n");
    }
    std::printf("level events:%s\n", events.empty() ? " none" : "");
    for (const LoggedEvent& e : events) {
        std::string params;
        for (const sdk::Parameter& p : e.event.parameters)
            params += " " + p.name + "=" + ParameterText(p.value);
        std::printf("  %6.2f s  %s%s\n", e.at, e.event.name.c_str(), params.c_str());
    }
}

}  // namespace

int RunUntilScene(int sceneIndex, double timeoutSeconds) {
    int lastScene = -1;  // outlives the session, whose engine holds the listener below
    AppSession session(AppSession::Kind::Headless);
    session.Init();
    // Listening before the first load, so that scene 0 is reported too.
    engine::SceneManager::sceneLoaded.Add([&lastScene](engine::Scene& scene) {
        lastScene = scene.buildIndex();
        std::printf("scene %d (%s) loaded at frame %lld\n", scene.buildIndex(),
                    scene.name().c_str(), static_cast<long long>(engine::Time::frameCount));
    });
    session.LoadScenes(RegisterGameScenes);
    int status = RunFrames(session, sceneIndex, timeoutSeconds, lastScene);
    session.Quit();
    return status;
}

// A run cut short by a quit request still returns 0; its summary shows the time actually reached.
int RunGameFor(double seconds) {
    // Both outlive the session, whose engine holds the listener that fills the first.
    std::vector<SceneVisit> scenes;
    std::vector<LoggedEvent> events;
    AppSession session(AppSession::Kind::Headless);
    session.Init();
    engine::SceneManager::sceneLoaded.Add([&scenes, &session](engine::Scene& scene) {
        scenes.push_back({scene.buildIndex(), scene.name(), session.now()});
    });
    // Events already recorded belong to an earlier run in this process.
    size_t seen = sdk::Analytics::Recorder().events().size();
    session.LoadScenes(RegisterGameScenes);
    ScriptedPlayer player([&session] { session.Step(); }, ScriptedPlayer::Goal::Consent);
    // The half frame absorbs rounding in the clock: with `seconds` at 1 and the clock at
    // 0.9999999, the loop stops instead of running one frame more.
    while (session.now() + kFrameSeconds / 2 < seconds && !engine::Application::QuitRequested()) {
        if (!player.Act()) session.Step();
        // Only the newest scene is tested, so one replaced before it was ready keeps -1 and prints
        // no start time.
        GameManager* gm = GameManager::FindInstance();
        if (gm && !scenes.empty() && scenes.back().startedAt < 0 &&
            gm->SceneReady(scenes.back().index))
            scenes.back().startedAt = session.now();
        // `seen` carries over between passes, so each event is looked at once. The list is a local
        // one, which lets the matching events be moved out of it.
        std::vector<sdk::AnalyticsEvent> logged = sdk::Analytics::Recorder().events();
        for (; seen < logged.size(); ++seen) {
            if (IsLevelEvent(logged[seen].name))
                events.push_back({std::move(logged[seen]), session.now()});
        }
    }
    // Read before Quit, so the summary shows the clock and frame count as the loop left them.
    double ran = session.now();
    auto frames = static_cast<long long>(engine::Time::frameCount);
    session.Quit();
    PrintSummary(ran, frames, scenes, events, player);
    return 0;
}

}  // namespace app
