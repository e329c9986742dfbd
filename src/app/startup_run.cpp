#include "app/startup_run.h"

#include <cstdio>

#include "app/app_session.h"
#include "core/game_manager.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "scenes/game_scenes.h"

namespace app {

namespace {

// Runs frames until scene `sceneIndex` has started; the exit status of RunUntilScene.
int RunFrames(AppSession& session, int sceneIndex, double timeoutSeconds, const int& lastScene) {
    auto step = [&session] { session.Step(); };
    while (session.now() < timeoutSeconds) {
        GameManager* gm = GameManager::FindInstance();
        if (gm && gm->SceneReady(sceneIndex) && lastScene == sceneIndex) {
            std::printf("scene %d started after %.2f s of game time\n", sceneIndex, session.now());
            return 0;
        }
        // The consent popup waits for an answer: agree, as a player tapping it would.
        if (engine::GameObject* agree = engine::FindNode("ConsentPopup/Panel/BtnPrimary")) {
            if (agree->activeInHierarchy()) {
                engine::TapNode(*agree, step);
                continue;
            }
        }
        step();
    }
    std::printf("scene %d did not start within %.0f s of game time\n", sceneIndex, timeoutSeconds);
    return 1;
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

}  // namespace app
