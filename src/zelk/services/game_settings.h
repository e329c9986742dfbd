// The tunable settings (GameSettings), the kind of build (BuildSettings) and the text of the
// environment label. GameSettings' field names are also its remote-config keys; the record is
// saved to "GameSettings.json" after remote updates and read back at the next start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zelk/services/singleton_settings_asset.h"

namespace zelk {

// [SECTION] GameSettings

class GameSettings : public SingletonSettingsAsset<GameSettings> {
  public:
    static constexpr const char* kClassName = "GameSettings";
    static constexpr std::string_view FileName() { return "GameSettings.json"; }

    // With a remove-ads pack active, these ad types are removed.
    bool remove_ads_app_open = false;
    bool remove_ads_banner = false;
    bool remove_ads_inter = false;
    bool remove_ads_mrec = false;
    bool remove_ads_rewarded = false;
    bool remove_ads_native = false;
    std::string gameName;           // the app's product name, set when the record is enabled
    std::string gameVersion;        // the app's version, set when the record is enabled
    int inter_ad_countdown = 15;    // seconds between interstitials, and after start-up
    int appopen_ad_countdown = 15;  // seconds between app-open ads
    bool inter_ad_game_play = true;
    bool inter_ad_customize = true;
    bool native_ad = true;
    bool show_popup_reward = true;
    // Cadences in plays / wins: shown when the counter is a multiple; 0 never, -1 always.
    int time_to_show_popup_reward = 3;
    int time_to_show_win_popup_reward = 3;
    // Likes needed in one level to unlock the next map, indexed by the 1-based number of the
    // current map (entry 0 unused). Its length is the number of maps.
    std::vector<int> open_map_require;
    bool native_game_play = true;
    bool native_customize = true;
    bool native_queen = true;
    int level_active_daily = 2;
    int level_active_online = 2;
    int level_active_achievement = 3;
    int level_active_rating_app = 1;
    int level_active_rating_app_circle_show = 5;
    bool active_rating_app = true;
    bool check_internet_login_time = true;
    int native_ad_reload_countdown = 30;

    // The field table, in declaration order: JSON members and remote-config keys.
    static void VisitFields(auto& self, auto&& visit) {
        visit("remove_ads_app_open", self.remove_ads_app_open);
        visit("remove_ads_banner", self.remove_ads_banner);
        visit("remove_ads_inter", self.remove_ads_inter);
        visit("remove_ads_mrec", self.remove_ads_mrec);
        visit("remove_ads_rewarded", self.remove_ads_rewarded);
        visit("remove_ads_native", self.remove_ads_native);
        visit("gameName", self.gameName);
        visit("gameVersion", self.gameVersion);
        visit("inter_ad_countdown", self.inter_ad_countdown);
        visit("appopen_ad_countdown", self.appopen_ad_countdown);
        visit("inter_ad_game_play", self.inter_ad_game_play);
        visit("inter_ad_customize", self.inter_ad_customize);
        visit("native_ad", self.native_ad);
        visit("show_popup_reward", self.show_popup_reward);
        visit("time_to_show_popup_reward", self.time_to_show_popup_reward);
        visit("time_to_show_win_popup_reward", self.time_to_show_win_popup_reward);
        visit("open_map_require", self.open_map_require);
        visit("native_game_play", self.native_game_play);
        visit("native_customize", self.native_customize);
        visit("native_queen", self.native_queen);
        visit("level_active_daily", self.level_active_daily);
        visit("level_active_online", self.level_active_online);
        visit("level_active_achievement", self.level_active_achievement);
        visit("level_active_rating_app", self.level_active_rating_app);
        visit("level_active_rating_app_circle_show", self.level_active_rating_app_circle_show);
        visit("active_rating_app", self.active_rating_app);
        visit("check_internet_login_time", self.check_internet_login_time);
        visit("native_ad_reload_countdown", self.native_ad_reload_countdown);
    }

    // Sets gameName and gameVersion to the app's.
    void OnEnable();
    // Members present in `object` replace their fields (arrays whole); the rest stay. A map
    // table that is empty, longer than kMaxMapCount or holds a negative target is refused
    // with a warning, keeping the table it would have replaced.
    void ReadJson(const nlohmann::json& object);
    static constexpr int kMaxMapCount = 1000;
    // Why `maps` cannot serve as open_map_require ("is empty", ...); empty when it can.
    static std::string MapTableFault(const std::vector<int>& maps);
    // The whole record as compact JSON, one member per field in table order.
    std::string ToJson() const;
};

// [SECTION] BuildSettings

enum class RuntimeEnvironment { Development = 0, Production = 1 };
constexpr int EnumCount(RuntimeEnvironment) {
    return 2;
}
constexpr std::string_view EnumTypeName(RuntimeEnvironment) {
    return "RuntimeEnvironment";
}
std::string_view RuntimeEnvironmentName(RuntimeEnvironment environment);  // "Development"

// Authored per build; nothing writes it.
class BuildSettings : public SingletonSettingsAsset<BuildSettings> {
  public:
    static constexpr const char* kClassName = "BuildSettings";

    RuntimeEnvironment runtimeEnvironment = RuntimeEnvironment::Development;
    // A testers' build shows the environment label on screen; otherwise it is only in the log.
    bool showEnvironmentLabel = false;

    static void VisitFields(auto& self, auto&& visit) {
        visit("runtimeEnvironment", self.runtimeEnvironment);
        visit("showEnvironmentLabel", self.showEnvironmentLabel);
    }
    void ReadJson(const nlohmann::json& object);
};

// [SECTION] Remote-config keys and the environment label

inline constexpr std::string_view kDevPrefixKey = "dev_";

// The remote-config key of a field: its name, prefixed with `devPrefix` in development builds.
std::string RemoteConfigKey(std::string_view field, RuntimeEnvironment environment,
                            std::string_view devPrefix = kDevPrefixKey);

// The environment label's text "{platform}_{version}_{environment}", e.g.
// "Linux_0.1_Development". (Production builds have no label.)
std::string EnvironmentDebugText(std::string_view platform, std::string_view version,
                                 RuntimeEnvironment environment);

}  // namespace zelk
