#include "zelk/services/environment_debug.h"

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "zelk/services/game_settings.h"

namespace zelk {

void EnvironmentDebug::Start() {
    RuntimeEnvironment environment = BuildSettings::Instance().runtimeEnvironment;
    if (environment == RuntimeEnvironment::Production) {
        gameObject().SetActive(false);
        return;
    }
    if (text) {
        text->text = EnvironmentDebugText(engine::Application::platform,
                                          engine::Application::version, environment);
    }
}

}  // namespace zelk
