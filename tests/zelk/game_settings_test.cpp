/*
 * Checks how settings are layered: defaults, then the authored asset, then the saved file laid
 * over both field by field. It also covers the build settings and the label and remote key that
 * depend on the environment. Most tests write JSON, reset the shared object, and compare the
 * loaded result with an expected record and with the log. The asset has to be in place and the
 * object reset before the next Instance call, which does the loading. Reading the saved file is a
 * separate, explicit step.
 */
#include "zelk/services/game_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "zelk/services/environment_debug.h"

namespace {

using zelk::BuildSettings;
using zelk::GameSettings;
using zelk::RuntimeEnvironment;

// A file that cannot be read gives empty text, so a missing file fails the comparison that
// follows.
std::string ReadText(const std::string& path) {
    return engine::ReadFile(path).value_or("");
}

// Needs a whole line to match, whereas log.Contains is also satisfied by part of one.
bool HasLine(const engine::LogCapture& log, const std::string& text) {
    std::vector<engine::LogLine> lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const engine::LogLine& line) { return line.text == text; });
}

// Each test gets its own data folder and its own authored assets.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetDataDirectory(data.path());
        std::filesystem::create_directories(content.path() + "/Resources");
        zelk::SetSettingsContentRoot(content.path());
        // Only two fields are authored here, so the others have to come from the defaults.
        WriteAsset("GameSettings.json", R"({"inter_ad_countdown":40,"open_map_require":[0,5,9]})");
        GameSettings::ResetInstance();
        BuildSettings::ResetInstance();
    }
    void TearDown() override {
        GameSettings::ResetInstance();
        BuildSettings::ResetInstance();
        // The content root outlives the test, while the temporary folder belongs to the fixture.
        // The shipped-asset test below relies on the real folder being back.
        zelk::SetSettingsContentRoot(CATWALK_CONTENT_DIR);
    }

    void WriteAsset(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(engine::WriteFileAtomic(content.path() + "/Resources/" + name, text));
    }
    // The saved file has the same name as the authored asset but lies in the data folder, so the
    // two do not overwrite each other.
    std::string SavedPath() const { return engine::DataPath("GameSettings.json"); }
    void WriteSaved(const std::string& text) const {
        ASSERT_TRUE(engine::WriteFileAtomic(SavedPath(), text));
    }
    // The record the authored asset above gives.
    static GameSettings Authored() {
        // Built without Instance, so OnEnable is called by hand before the two authored values are
        // set on top.
        GameSettings settings;
        settings.OnEnable();
        settings.inter_ad_countdown = 40;
        settings.open_map_require = {0, 5, 9};
        return settings;
    }

    engine::testing::TempDir data;
    engine::testing::TempDir content;
    // Collects for the whole test, so the loops below clear it for each case.
    engine::LogCapture log;
};

// A missing saved file is a normal first start: the load returns false, says so in the log and
// leaves the values alone.
TEST_F(SettingsTest, FirstStartWithoutASavedFileUsesTheAuthoredValues) {
    GameSettings& settings = GameSettings::Instance();
    EXPECT_EQ(settings.ToJson(), Authored().ToJson());
    EXPECT_EQ(settings.gameName, "Catwalk Crown");
    EXPECT_EQ(settings.gameVersion, "0.1");
    // The same address twice: callers share one object until it is reset.
    EXPECT_EQ(&GameSettings::Instance(), &settings);

    EXPECT_FALSE(settings.LoadFromPersistentData());
    EXPECT_EQ(settings.ToJson(), Authored().ToJson());
    EXPECT_TRUE(HasLine(log, "LoadFromPersistentData: Load file \"" + SavedPath() + "\""));
    EXPECT_TRUE(HasLine(log, "LoadFromPersistentData: File not found"));
}

TEST_F(SettingsTest, SavedFileChangesOnlyTheMembersItHolds) {
    // Pairs the text of a file with the change it should make to the authored record, so the
    // fields it leaves out are checked as well.
    struct Case {
        const char* file;
        std::function<void(GameSettings&)> change;
    };
    // A key without a field, such as retired_key, is passed over and does not spoil the load.
    const Case kCases[] = {
        {R"({"native_ad":false,"time_to_show_popup_reward":-1,"retired_key":1})",
         [](GameSettings& s) {
             s.native_ad = false;
             s.time_to_show_popup_reward = -1;
         }},
        // The array replaces the authored one whole, and with it the number of maps.
        {R"({"open_map_require":[0,10,20,30,40,50,60,70]})",
         [](GameSettings& s) { s.open_map_require = {0, 10, 20, 30, 40, 50, 60, 70}; }},
        {R"({"open_map_require":[0]})", [](GameSettings& s) { s.open_map_require = {0}; }},
        // A member of the wrong type keeps its value; the others still apply.
        {R"({"inter_ad_countdown":"x","native_queen":false})",
         [](GameSettings& s) { s.native_queen = false; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        GameSettings::ResetInstance();
        log.Clear();
        WriteSaved(c.file);
        GameSettings& settings = GameSettings::Instance();
        // True even when one member has the wrong type; such a member costs a warning, not the
        // whole file.
        EXPECT_TRUE(settings.LoadFromPersistentData());

        GameSettings expected = Authored();
        c.change(expected);
        EXPECT_EQ(settings.ToJson(), expected.ToJson());
        EXPECT_TRUE(HasLine(log, std::string("LoadFromPersistentData: File content: ") + c.file));
    }
    // Each pass clears the log, so this sees the last case only. The case with the wrong type has
    // to stay at the end of the table.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"inter_ad_countdown\""));
}

// The comparison is byte for byte, so a new field has to be added to the text at the place where
// it is declared.
TEST_F(SettingsTest, SaveWritesEveryFieldInOrderAndLoadsBack) {
    // Every field away from its default, in declaration order, as compact JSON.
    const std::string kAll =
        R"({"remove_ads_app_open":true,"remove_ads_banner":true,"remove_ads_inter":true,)"
        R"("remove_ads_mrec":true,"remove_ads_rewarded":true,"remove_ads_native":true,)"
        R"("gameName":"G","gameVersion":"9.9","inter_ad_countdown":31,"appopen_ad_countdown":32,)"
        R"("inter_ad_game_play":false,"inter_ad_customize":false,"native_ad":false,)"
        R"("show_popup_reward":false,"time_to_show_popup_reward":0,)"
        R"("time_to_show_win_popup_reward":-1,"open_map_require":[0,1,2],)"
        R"("native_game_play":false,"native_customize":false,"native_queen":false,)"
        R"("level_active_daily":4,"level_active_online":5,"level_active_achievement":6,)"
        R"("level_active_rating_app":7,"level_active_rating_app_circle_show":8,)"
        R"("active_rating_app":false,"check_internet_login_time":false,)"
        R"("native_ad_reload_countdown":45})";
    WriteSaved(kAll);
    GameSettings& settings = GameSettings::Instance();
    ASSERT_TRUE(settings.LoadFromPersistentData());
    // Empty text matches any line, so this says that there was no warning at all and every member
    // was accepted.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, ""));

    // With the input gone, the text read below can only be what the save wrote.
    std::filesystem::remove(SavedPath());
    log.Clear();
    ASSERT_TRUE(settings.SaveToPersistentData());
    EXPECT_EQ(ReadText(SavedPath()), kAll);
    EXPECT_TRUE(HasLine(log, "SaveToPersistentData: Save to file \"" + SavedPath() + "\""));
    EXPECT_TRUE(HasLine(log, "SaveToPersistentData: File content: " + kAll));
}

// One text is cut off in the middle and the other is valid JSON but not an object. Both are
// treated alike: an error in the log, authored values kept, and the file moved to a .corrupt-1
// name.
TEST_F(SettingsTest, BrokenSavedFileIsKeptAsideAndTheAuthoredValuesStay) {
    for (const char* text : {R"({"inter_ad_countdown":)", "[1,2]"}) {
        SCOPED_TRACE(text);
        GameSettings::ResetInstance();
        log.Clear();
        WriteSaved(text);
        GameSettings& settings = GameSettings::Instance();
        EXPECT_FALSE(settings.LoadFromPersistentData());
        EXPECT_EQ(settings.ToJson(), Authored().ToJson());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GameSettings.json"));
        EXPECT_FALSE(engine::FileExists(SavedPath()));
        EXPECT_EQ(ReadText(SavedPath() + ".corrupt-1"), text);
        // The next case expects the number 1 again, so this copy has to go first.
        std::filesystem::remove(SavedPath() + ".corrupt-1");
    }
}

// Development is the fallback. An unknown value such as 5 leads to it with a warning, and a
// missing asset leads to it with an error.
TEST_F(SettingsTest, BuildSettingsComeFromTheirAuthoredAsset) {
    struct Case {
        const char* asset;  // null: no asset at all
        RuntimeEnvironment expected;
        engine::LogLevel complaint;  // Info: none
    };
    const Case kCases[] = {
        {R"({"runtimeEnvironment":1})", RuntimeEnvironment::Production, engine::LogLevel::Info},
        {R"({"runtimeEnvironment":0})", RuntimeEnvironment::Development, engine::LogLevel::Info},
        {R"({"runtimeEnvironment":5})", RuntimeEnvironment::Development, engine::LogLevel::Warning},
        {nullptr, RuntimeEnvironment::Development, engine::LogLevel::Error},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.asset ? c.asset : "no asset");
        BuildSettings::ResetInstance();
        log.Clear();
        // Removed for each case, so that the one without an asset does not read the asset of the
        // case before.
        std::filesystem::remove(content.path() + "/Resources/BuildSettings.json");
        if (c.asset) WriteAsset("BuildSettings.json", c.asset);
        EXPECT_EQ(BuildSettings::Instance().runtimeEnvironment, c.expected);
        // The expected level has to appear and the other has to be absent. Info equals neither of
        // the two, so it stands for silence at both.
        for (engine::LogLevel level : {engine::LogLevel::Warning, engine::LogLevel::Error})
            EXPECT_EQ(log.Contains(level, "BuildSettings"), level == c.complaint);
    }
}

// The prefix is added in development only. It is dev_ unless a third argument gives another, as
// qa_ does here.
TEST(RemoteConfigKey, DevelopmentBuildsPrefixTheFieldName) {
    EXPECT_EQ(zelk::RemoteConfigKey("inter_ad_countdown", RuntimeEnvironment::Development),
              "dev_inter_ad_countdown");
    EXPECT_EQ(zelk::RemoteConfigKey("inter_ad_countdown", RuntimeEnvironment::Production),
              "inter_ad_countdown");
    EXPECT_EQ(zelk::RemoteConfigKey("native_ad", RuntimeEnvironment::Development, "qa_"),
              "qa_native_ad");
}

// Platform and version are passed in, so the expected text does not depend on the machine that
// runs the test.
TEST(EnvironmentDebug, LabelNamesPlatformVersionAndEnvironment) {
    EXPECT_EQ(zelk::EnvironmentDebugText("Linux", "0.1", RuntimeEnvironment::Development),
              "Linux_0.1_Development");
    EXPECT_EQ(zelk::EnvironmentDebugText("Android", "1.2", RuntimeEnvironment::Production),
              "Android_1.2_Production");
}

// The label needs both a development environment and showEnvironmentLabel; with either one
// missing, its object is switched off.
TEST(EnvironmentDebug, DevelopmentBuildsShowTheLabelAndProductionHidesIt) {
    struct Case {
        RuntimeEnvironment environment;
        bool testersBuild;
        bool shown;
    };
    for (Case c : {Case{RuntimeEnvironment::Development, true, true},
                   Case{RuntimeEnvironment::Development, false, false},
                   Case{RuntimeEnvironment::Production, true, false}}) {
        SCOPED_TRACE(c.testersBuild ? "testers' build" : "player's build");
        engine::testing::Harness h;
        BuildSettings::ResetInstance();
        // Set before the scene is built, as the label's state depends on both values.
        BuildSettings::Instance().runtimeEnvironment = c.environment;
        BuildSettings::Instance().showEnvironmentLabel = c.testersBuild;
        // Filled in while the scene is built, hence the capture by reference. The object belongs
        // to this pass's scene, so the pointer is not used beyond it.
        engine::Text* text = nullptr;
        h.Boot([&](engine::Scene&) {
            auto* label = engine::GameObject::Create("EnvironmentDebug");
            text = label->AddComponent<engine::Text>();
            label->AddComponent<zelk::EnvironmentDebug>()->text = text;
        });
        h.Step();
        // The text sits on the same object as the label component, so hiding the label switches
        // off its own object.
        EXPECT_EQ(text->gameObject().activeSelf(), c.shown);
        // A development build always names itself in the log.
        EXPECT_EQ(h.log().Contains("EnvironmentDebug: "),
                  c.environment == RuntimeEnvironment::Development);
        if (c.shown) {
            EXPECT_EQ(text->text,
                      zelk::EnvironmentDebugText(engine::Application::platform,
                                                 engine::Application::version, c.environment));
        }
        // The values were changed in place on the shared object, and later tests would inherit
        // them.
        BuildSettings::ResetInstance();
    }
}

// Runs without the fixture, on the real content folder, so a bad edit to a shipped asset fails
// here.
TEST(ShippedSettings, AuthoredAssetsLoadCleanly) {
    // An object left by an earlier test would be returned without any loading; after the reset,
    // the load happens while the log is being captured.
    GameSettings::ResetInstance();
    BuildSettings::ResetInstance();
    engine::LogCapture log;
    const GameSettings& settings = GameSettings::Instance();
    // Called just to make it load, so that its complaints reach the log as well.
    BuildSettings::Instance();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, ""));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));

    // One entry per map, entry 0 unused; later maps ask for more likes.
    const std::vector<int>& require = settings.open_map_require;
    // An assertion rather than an expectation, because the lines below index the first two
    // entries.
    ASSERT_GE(require.size(), 2u);
    EXPECT_EQ(require[0], 0);
    EXPECT_GT(require[1], 0);
    // Equal neighbours count as sorted, so two maps may ask for the same number.
    EXPECT_TRUE(std::is_sorted(require.begin(), require.end()));

    // Every authored member names a field: a misspelt one would be ignored silently.
    std::set<std::string> fields;
    // The fields have different types, hence the generic visitor; only their names are kept.
    GameSettings::VisitFields(settings,
                              [&](std::string_view name, const auto&) { fields.emplace(name); });
    // A missing asset would give empty text, which the parser rejects with an exception, and that
    // fails the test.
    auto authored = nlohmann::json::parse(
        ReadText(std::string(CATWALK_CONTENT_DIR) + "/Resources/GameSettings.json"));
    for (const auto& member : authored.items())
        EXPECT_TRUE(fields.count(member.key())) << member.key();
    // Each key names a field and keys are unique once parsed, so equal counts mean that no field
    // is missing from the asset either.
    EXPECT_EQ(authored.size(), fields.size());
    GameSettings::ResetInstance();
    BuildSettings::ResetInstance();
}

}  // namespace
