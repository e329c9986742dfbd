#include "app/startup_run.h"

#include <cstdio>

#include "core/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "scenes/game_scenes.h"

namespace app {

namespace {
constexpr double kFrame = 1.0 / 60.0;
}

int RunUntilScene(int sceneIndex, double timeoutSeconds) {
    engine::VirtualClock clock;
    auto step = [&clock] { clock.Step(kFrame); };
    int lastScene = -1;
    engine::SceneManager::sceneLoaded.Add([&lastScene](engine::Scene& scene) {
        lastScene = scene.buildIndex();
        std::printf("scene %d (%s) loaded at frame %lld\n", scene.buildIndex(),
                    scene.name().c_str(), static_cast<long long>(engine::Time::frameCount));
    });
    RegisterGameScenes();
    engine::SceneManager::LoadScene(kStartupScene);

    while (clock.now() < timeoutSeconds) {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->SceneReady(sceneIndex) && lastScene == sceneIndex) {
            std::printf("scene %d started after %.2f s of game time\n", sceneIndex, clock.now());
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

}  // namespace app
