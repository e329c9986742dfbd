// Fuzz target: the settings reader. The input is the text of a settings object (a saved
// "GameSettings.json" or a remote update), read over the authored settings the way a start-up
// reads the saved file; the same value is also read as the build settings asset. Whatever the
// bytes, the map table stays one every level can index (never empty, at most kMaxMapCount
// entries, no negative target), the build's environment stays a known one, and the settings
// read back unchanged from the JSON they save as.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "fuzz_support.h"
#include "zelk/services/game_settings.h"

namespace {

using zelk::BuildSettings;
using zelk::GameSettings;

void CheckMapTable(const GameSettings& settings) {
    const std::vector<int>& maps = settings.open_map_require;
    fuzz::Require(!maps.empty(), "the map table is never empty");
    fuzz::Require(maps.size() <= size_t(GameSettings::kMaxMapCount),
                  "the map table has at most kMaxMapCount entries");
    fuzz::Require(std::none_of(maps.begin(), maps.end(), [](int likes) { return likes < 0; }),
                  "the map table holds no negative likes target");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // The authored settings, as the first Instance() of the game loads them.
    static const GameSettings authored = [] {
        fuzz::QuietLog();
        GameSettings copy = GameSettings::Instance();
        CheckMapTable(copy);
        return copy;
    }();

    nlohmann::json value = engine::ParseJson(fuzz::Text(bytes, size));
    if (value.is_discarded()) return 0;

    GameSettings settings = authored;
    settings.ReadJson(value);
    CheckMapTable(settings);

    std::string saved = settings.ToJson();
    nlohmann::json savedValue = engine::ParseJson(saved);
    fuzz::Require(savedValue.is_object(), "the settings save as a JSON object");
    GameSettings reread;
    reread.ReadJson(savedValue);
    fuzz::Require(reread.ToJson() == saved, "saved settings read back as they were");

    BuildSettings build;
    build.ReadJson(value);
    int environment = static_cast<int>(build.runtimeEnvironment);
    fuzz::Require(environment >= 0 && environment < zelk::EnumCount(build.runtimeEnvironment),
                  "the build's environment is a known one");
    return 0;
}
