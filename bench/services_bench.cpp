// The platform services' cost on the main thread: logging one analytics event (with and
// without the export to a collector), and applying one real-time remote-config update (the
// field, and the settings file it rewrites), against the real remote-config server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/otlp_export.h"
#include "server_process.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/services_manager.h"
#include "zelk/services/services_settings.h"

namespace {

void BM_LogEventMainThread(benchmark::State& state) {
    const bool exporting = state.range(0) != 0;
    engine::testing::Harness h;
    if (exporting) {
        sdk::ExportOptions options;
        options.url = "http://127.0.0.1:9/v1/logs";  // nobody listens: batches stay queued
        options.queueDir = engine::DataPath("analytics_export");
        sdk::AnalyticsExport::Start(options);
    }
    int64_t level = 0;
    for (auto _ : state)
        sdk::Analytics::LogEvent("level_start", {{"level", ++level}, {"topic", "Party"}});
    sdk::Analytics::Flush();
    sdk::AnalyticsExport::Stop();
}
BENCHMARK(BM_LogEventMainThread)->Arg(0)->Arg(1)->ArgName("export");

// A game whose remote config came from the server on 127.0.0.1.
struct RemoteConfigured {
    RemoteConfigured() {
        std::ofstream(document) << R"({"native_ad_reload_countdown": 12})";
        server = std::make_unique<services_test::ServerProcess>(std::vector<std::string>{
            "python3", services_test::SourcePath("tools/remote-config-server"), "--document",
            document, "--port", "0", "--fetch-limit", "-1"});
        zelk::ServicesSettings::Instance().remoteConfigUrl = server->url();
        zelk::BuildSettings::Instance().runtimeEnvironment = zelk::RuntimeEnvironment::Production;
        zelk::ServicesManager::Instance();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!h.log().Contains("Update GameSettings values successfully") &&
               std::chrono::steady_clock::now() < until) {
            h.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ready = zelk::GameSettings::Instance().native_ad_reload_countdown == 12;
    }
    engine::testing::TempDir folder;
    std::string document = folder.path() + "/settings.json";
    std::unique_ptr<services_test::ServerProcess> server;
    engine::testing::Harness h;
    bool ready = false;
};

// One key of a real-time update on the main thread: the field written from its remote value,
// then the settings file rewritten (atomically, as every file of the game).
void BM_ApplyRemoteUpdate(benchmark::State& state) {
    RemoteConfigured game;
    if (!game.ready) {
        state.SkipWithError("the remote-config server gave no settings");
        return;
    }
    sdk::ConfigUpdate update{{"native_ad_reload_countdown"}};
    zelk::GameSettings& settings = zelk::GameSettings::Instance();
    for (auto _ : state) {
        settings.native_ad_reload_countdown = 30;
        zelk::RemoteConfigManager::Instance().ApplyUpdate(update);
    }
    if (settings.native_ad_reload_countdown != 12)
        state.SkipWithError("the update was not applied");
}
BENCHMARK(BM_ApplyRemoteUpdate)->Unit(benchmark::kMicrosecond);

// The settings file's share of that: the atomic rewrite alone.
void BM_SaveGameSettings(benchmark::State& state) {
    engine::testing::Harness h;
    zelk::GameSettings& settings = zelk::GameSettings::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.SaveToPersistentData());
}
BENCHMARK(BM_SaveGameSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

// The app's console shows warnings only (its log lines go to log.txt); so does this.
int main(int argc, char** argv) {
    engine::SetConsoleLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
