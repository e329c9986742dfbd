/*
 * Puts a platform, version and environment label into a text, or switches its object off when the
 * build is production or hides the label.
 */
#include "zelk/services/environment_debug.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "zelk/services/game_settings.h"

namespace zelk {

void EnvironmentDebug::Start() {
    RuntimeEnvironment environment = BuildSettings::Instance().runtimeEnvironment;
    if (environment == RuntimeEnvironment::Production) {
        gameObject().SetActive(false);
        return;
    }
    const std::string label = EnvironmentDebugText(engine::Application::platform,
                                                   engine::Application::version, environment);
    // Logged before the visibility check, so a non-production build that hides the label still
    // records it.
    engine::Log("EnvironmentDebug: ", label);
    if (!BuildSettings::Instance().showEnvironmentLabel) {
        gameObject().SetActive(false);
        return;
    }
    if (text) text->text = label;
}

}  // namespace zelk
