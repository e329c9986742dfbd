// The remote settings end to end: the game's services against the real remote-config server
// (tools/remote-config-server) on 127.0.0.1, and against servers that misbehave.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "server_process.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/services_manager.h"
#include "zelk/services/services_settings.h"

namespace zelk {
namespace {

using services_test::MisbehavingServer;
using services_test::ServerProcess;
using services_test::SourcePath;

constexpr const char* kUpdated =
    "RemoteConfigManager:FetchComplete: Update GameSettings values successfully";
constexpr const char* kUnavailable = "PostNotification: OnRemoteConfigUnavailable";

class RemoteConfigTest : public ::testing::Test {
  protected:
    RemoteConfigTest() {
        GameSettings::ResetInstance();
        BuildSettings::ResetInstance();
        ServicesSettings::ResetInstance();
        ServicesSettings::Instance().requestTimeoutSeconds = 5;
        h = std::make_unique<engine::testing::Harness>();
    }
    ~RemoteConfigTest() override {
        h.reset();  // the services go before their server
        GameSettings::ResetInstance();
        BuildSettings::ResetInstance();
        ServicesSettings::ResetInstance();
    }

    // Writes the server's document (replacing it as an editor would: a new file renamed over).
    void WriteDocument(const nlohmann::json& document) {
        std::string temporary = documentPath + ".new";
        std::ofstream(temporary) << document.dump();
        std::rename(temporary.c_str(), documentPath.c_str());
    }
    // Starts the real server on `document` (fetches allowed per minute: `fetchLimit`).
    void StartServer(const nlohmann::json& document, int fetchLimit = -1) {
        WriteDocument(document);
        server = std::make_unique<ServerProcess>(std::vector<std::string>{
            "python3", SourcePath("tools/remote-config-server"), "--document", documentPath,
            "--port", "0", "--fetch-limit", std::to_string(fetchLimit)});
        ASSERT_FALSE(server->url().empty()) << "the remote-config server did not start";
        ServicesSettings::Instance().remoteConfigUrl = server->url();
    }
    void StartServices(RuntimeEnvironment environment) {
        BuildSettings::Instance().runtimeEnvironment = environment;
        ServicesManager::Instance();
    }
    // Frames, with the wall clock moving too (the network is real), until `done` or 15 s.
    bool RunUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            h->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        h->Step();  // what the last completion queued for the main thread
        return true;
    }
    bool Logged(const char* fragment) {
        return RunUntil([&] { return h->log().Contains(fragment); });
    }
    std::string SettingsFile() {
        return engine::ReadFile(engine::DataPath("GameSettings.json")).value_or("");
    }
    GameSettings& settings() { return GameSettings::Instance(); }

    engine::testing::TempDir folder;
    std::string documentPath = folder.path() + "/settings.json";
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<engine::testing::Harness> h;
};

TEST_F(RemoteConfigTest, DevelopmentBuildTakesPrefixedKeysOnlyAndSavesTheSettings) {
    StartServer({{"inter_ad_countdown", 99},
                 {"dev_inter_ad_countdown", 42},
                 {"dev_native_ad", false},
                 {"dev_gameName", "Catwalk Test"}});
    StartServices(RuntimeEnvironment::Development);
    ASSERT_TRUE(Logged(kUpdated));

    EXPECT_EQ(settings().inter_ad_countdown, 42);
    EXPECT_FALSE(settings().native_ad);
    EXPECT_EQ(settings().gameName, "Catwalk Test");
    nlohmann::json saved = nlohmann::json::parse(SettingsFile());
    EXPECT_EQ(saved["inter_ad_countdown"], 42);
    EXPECT_EQ(saved["native_ad"], false);
    EXPECT_TRUE(h->log().Contains("PostNotification: OnRemoteConfigUpdated"));
}

TEST_F(RemoteConfigTest, OnlyRemoteValuesChangeFieldsAndArraysReplaceWhole) {
    StartServer({{"inter_ad_countdown", 20}, {"open_map_require", {0, 10, 20}}});
    StartServices(RuntimeEnvironment::Production);
    ASSERT_TRUE(Logged(kUpdated));
    EXPECT_EQ(settings().open_map_require, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(settings().inter_ad_countdown, 20);

    // level_active_daily's key holds only its default (the value when the defaults were set):
    // a parse never writes it back over a newer value; inter_ad_countdown's server value does.
    settings().level_active_daily = 7;
    settings().inter_ad_countdown = 1;
    RemoteConfigManager::Instance().ParseData();
    EXPECT_EQ(settings().level_active_daily, 7);
    EXPECT_EQ(settings().inter_ad_countdown, 20);
    EXPECT_TRUE(
        h->log().Contains("RemoteConfigManager:UpdateFieldValue:\n level_active_daily\n "
                          "DefaultValue"));
}

TEST_F(RemoteConfigTest, AValueOfTheWrongTypeEndsTheParseBeforeTheSave) {
    struct Case {
        const char* what;
        nlohmann::json badValue;
        const char* field;
    };
    for (const Case& c :
         {Case{"text for an integer", "many", "dev_inter_ad_countdown"},
          Case{"a fraction for an integer", 2.5, "dev_inter_ad_countdown"},
          Case{"text for a list", "0,10", "dev_open_map_require"},
          Case{"an empty map table", nlohmann::json::array(), "dev_open_map_require"},
          Case{"a word for a bool", "yes", "dev_native_ad"}}) {
        SCOPED_TRACE(c.what);
        h.reset();
        GameSettings::ResetInstance();
        h = std::make_unique<engine::testing::Harness>();
        // remove_ads_banner comes first in the table, native_ad_reload_countdown last.
        StartServer({{"dev_remove_ads_banner", true},
                     {c.field, c.badValue},
                     {"dev_native_ad_reload_countdown", 5}});
        std::vector<int> maps = settings().open_map_require;
        StartServices(RuntimeEnvironment::Development);
        ASSERT_TRUE(Logged("RemoteConfigManager:ParseData: "));

        EXPECT_TRUE(settings().remove_ads_banner);  // written before the failing field
        EXPECT_EQ(settings().native_ad_reload_countdown, 30);
        EXPECT_EQ(settings().inter_ad_countdown, 15);
        EXPECT_EQ(settings().open_map_require, maps);
        EXPECT_TRUE(settings().native_ad);
        EXPECT_FALSE(engine::PathExists(engine::DataPath("GameSettings.json")));
        EXPECT_FALSE(h->log().Contains(kUpdated));
        h->RunFor(1);  // the game goes on
        server.reset();
    }
}

TEST_F(RemoteConfigTest, AnUnavailablePlatformNeitherReadsNorWritesTheSettingsFile) {
    const std::string saved = R"({"inter_ad_countdown":33})";
    ASSERT_TRUE(engine::WriteFileAtomic(engine::DataPath("GameSettings.json"), saved));
    for (const char* url : {"", "ftp://127.0.0.1/config"}) {
        SCOPED_TRACE(url);
        ServicesSettings::Instance().remoteConfigUrl = url;
        StartServices(RuntimeEnvironment::Production);
        ASSERT_TRUE(Logged("PostNotification: OnServicesUnavailable"));
        h->RunFor(1);
        EXPECT_TRUE(h->log().Contains("ServicesManager: Could not resolve all dependencies: "));
        EXPECT_FALSE(h->log().Contains("RemoteConfigManager: InitializeRemoteConfig"));
        EXPECT_FALSE(h->log().Contains("PersistentData"));
        EXPECT_EQ(SettingsFile(), saved);
        EXPECT_EQ(settings().inter_ad_countdown, 15);
        h.reset();
        h = std::make_unique<engine::testing::Harness>();
        ASSERT_TRUE(engine::WriteFileAtomic(engine::DataPath("GameSettings.json"), saved));
    }
}

TEST_F(RemoteConfigTest, AThrottledFetchKeepsTheLastValues) {
    StartServer({{"inter_ad_countdown", 99}}, /*fetchLimit=*/0);
    settings().inter_ad_countdown = 42;  // as the previous run's file left it
    StartServices(RuntimeEnvironment::Production);
    ASSERT_TRUE(Logged("RemoteConfigManager: Fetch throttled until "));
    h->RunFor(1);
    EXPECT_TRUE(h->log().Contains(kUnavailable));
    EXPECT_EQ(settings().inter_ad_countdown, 42);
    EXPECT_FALSE(engine::PathExists(engine::DataPath("GameSettings.json")));
}

TEST_F(RemoteConfigTest, ARealTimeUpdateChangesTheFieldAndRewritesTheFile) {
    StartServer({{"inter_ad_countdown", 20}});
    StartServices(RuntimeEnvironment::Production);
    ASSERT_TRUE(Logged(kUpdated));
    // The stream is open once its handler has been attached and the server greeted it; an
    // edit made now reaches the game through it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WriteDocument(
        {{"inter_ad_countdown", 20}, {"native_ad_reload_countdown", 12}, {"not_a_setting", 1}});
    ASSERT_TRUE(RunUntil([&] { return settings().native_ad_reload_countdown == 12; }));
    ASSERT_TRUE(
        Logged("RemoteConfigManager:ConfigUpdateListenerEventHandler: Update "
               "GameSettings values successfully"));
    EXPECT_TRUE(h->log().Contains("Updated keys: native_ad_reload_countdown, not_a_setting"));
    EXPECT_EQ(nlohmann::json::parse(SettingsFile())["native_ad_reload_countdown"], 12);
    EXPECT_EQ(settings().inter_ad_countdown, 20);
}

TEST_F(RemoteConfigTest, AMisbehavingServerLeavesTheSettingsAsTheyWere) {
    ServicesSettings::Instance().requestTimeoutSeconds = 1;
    for (const char* mode : {"malformed", "huge", "drop", "redirect", "status500", "silent"}) {
        SCOPED_TRACE(mode);
        ServerProcess bad(MisbehavingServer(mode));
        ASSERT_FALSE(bad.url().empty());
        ServicesSettings::Instance().remoteConfigUrl = bad.url() + "config";
        StartServices(RuntimeEnvironment::Development);
        ASSERT_TRUE(Logged(kUnavailable));
        EXPECT_TRUE(h->log().Contains("Fetch encountered an error."));
        EXPECT_EQ(h->log().Count("RemoteConfig: fetch of "), 1);
        // The stream reads no more of a huge answer than one document's worth either.
        if (std::string(mode) == "huge") {
            EXPECT_TRUE(
                Logged("RemoteConfig: an update of more than 1048576 bytes ended the "
                       "stream"));
        }
        EXPECT_EQ(settings().inter_ad_countdown, 15);
        EXPECT_FALSE(engine::PathExists(engine::DataPath("GameSettings.json")));
        h.reset();
        GameSettings::ResetInstance();
        h = std::make_unique<engine::testing::Harness>();
    }
}

}  // namespace
}  // namespace zelk
