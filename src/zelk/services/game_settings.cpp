/*
 * Fills the settings records from JSON, writes GameSettings back, and builds remote-config keys
 * and the label's text. Both ReadJson methods go through the field table; GameSettings then checks
 * its map table and rolls it back if needed.
 */
#include "zelk/services/game_settings.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/str.h"
#include "zelk/services/settings_fields.h"

namespace zelk {

void GameSettings::OnEnable() {
    gameName = engine::Application::productName;
    gameVersion = engine::Application::version;
}

void GameSettings::ReadJson(const nlohmann::json& object) {
    // ReadFields overwrites the table in place, so the old one must be copied first.
    std::vector<int> previousMaps = open_map_require;
    ReadFields(*this, object, kClassName);
    // Every level indexes the map table: one that cannot serve keeps the table it replaces.
    std::string fault = MapTableFault(open_map_require);
    // An unchanged table draws no warning, so a still empty one passes silently when the object
    // has no such member. With {0, 5, 8} held, an incoming {0, -1} is refused and the three
    // entries return.
    if (!fault.empty() && open_map_require != previousMaps) {
        engine::LogWarning(kClassName, ": \"open_map_require\" ", fault, "; kept its ",
                           previousMaps.size(), " entries");
        open_map_require = std::move(previousMaps);
    }
}

std::string GameSettings::MapTableFault(const std::vector<int>& maps) {
    if (maps.empty()) return "is empty";
    // Exactly 1000 entries pass; 1001 do not.
    if (maps.size() > size_t(kMaxMapCount))
        return engine::Str("has ", maps.size(), " entries, more than ", kMaxMapCount);
    if (std::any_of(maps.begin(), maps.end(), [](int likes) { return likes < 0; }))
        return "holds a negative likes target";
    return {};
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
    // With the default prefix, "native_ad" becomes "dev_native_ad".
    if (environment == RuntimeEnvironment::Development) return engine::Str(devPrefix, field);
    return std::string(field);
}

std::string EnvironmentDebugText(std::string_view platform, std::string_view version,
                                 RuntimeEnvironment environment) {
    return engine::Str(platform, "_", version, "_", RuntimeEnvironmentName(environment));
}

}  // namespace zelk
