#include "zelk/services/game_settings.h"

#include "engine/core/engine.h"
#include "engine/core/str.h"
#include "zelk/services/settings_fields.h"

namespace zelk {

void GameSettings::OnEnable() {
    gameName = engine::Application::productName;
    gameVersion = engine::Application::version;
}

void GameSettings::ReadJson(const nlohmann::json& object) {
    ReadFields(*this, object, kClassName);
}

std::string GameSettings::ToJson() const {
    return FieldsToJson(*this, 1024);
}

std::string_view RuntimeEnvironmentName(RuntimeEnvironment environment) {
    return environment == RuntimeEnvironment::Production ? "Production" : "Development";
}

void BuildSettings::ReadJson(const nlohmann::json& object) {
    ReadFields(*this, object, kClassName);
}

std::string RemoteConfigKey(std::string_view field, RuntimeEnvironment environment,
                            std::string_view devPrefix) {
    if (environment == RuntimeEnvironment::Development) return engine::Str(devPrefix, field);
    return std::string(field);
}

std::string EnvironmentDebugText(std::string_view platform, std::string_view version,
                                 RuntimeEnvironment environment) {
    return engine::Str(platform, "_", version, "_", RuntimeEnvironmentName(environment));
}

}  // namespace zelk
