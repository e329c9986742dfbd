// The analytics export against the OTLP test receiver (tools/otlp-test-receiver) on 127.0.0.1:
// what arrives, and what a collector that goes away and comes back gets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/otlp_export.h"
#include "server_process.h"

namespace sdk {
namespace {

using services_test::MisbehavingServer;
using services_test::ServerProcess;
using services_test::SourcePath;

class AnalyticsExportTest : public ::testing::Test {
  protected:
    ~AnalyticsExportTest() override {
        AnalyticsExport::Stop();
        Analytics::Flush();
    }
    // The receiver on `port` (0: a free one).
    std::unique_ptr<ServerProcess> StartReceiver(int port = 0) {
        auto receiver = std::make_unique<ServerProcess>(
            std::vector<std::string>{"python3", SourcePath("tools/otlp-test-receiver"), "--out",
                                     received, "--port", std::to_string(port)});
        EXPECT_FALSE(receiver->url().empty()) << "the receiver did not start";
        return receiver;
    }
    ExportOptions Options(const std::string& url) {
        ExportOptions options;
        options.url = url;
        options.queueDir = engine::DataPath("analytics_export");
        options.collectDelay = std::chrono::milliseconds(20);
        options.retryMin = std::chrono::milliseconds(50);
        options.retryMax = std::chrono::milliseconds(200);
        options.serviceVersion = "0.1";
        return options;
    }
    std::vector<nlohmann::json> Received() {
        std::vector<nlohmann::json> records;
        std::string text = engine::ReadFile(received).value_or("");
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) break;  // a line still being written
            records.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        }
        return records;
    }
    bool WaitFor(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    void LogNumbered(int from, int to) {
        for (int i = from; i < to; ++i)
            Analytics::LogEvent("numbered", {{"i", int64_t(i)}});
    }

    engine::testing::Harness h;
    engine::testing::TempDir folder;
    std::string received = folder.path() + "/received.jsonl";
};

TEST_F(AnalyticsExportTest, EventsArriveAsOtlpLogsWithTheirParametersTyped) {
    auto receiver = StartReceiver();
    AnalyticsExport::Start(Options(receiver->url()));
    Analytics::LogEvent("level_start", {{"topic", "Party"}, {"score", 2.5}, {"level", 3}});
    Analytics::LogEvent("home_visit");
    AnalyticsExport::Flush(std::chrono::seconds(10));

    std::vector<nlohmann::json> records = Received();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["name"], "level_start");
    EXPECT_EQ(records[0]["attributes"],
              (nlohmann::json{{"topic", "Party"}, {"score", 2.5}, {"level", 3}}));
    EXPECT_EQ(records[1]["name"], "home_visit");
    EXPECT_EQ(records[0]["sequence"], 0);
    EXPECT_EQ(records[1]["sequence"], 1);
    EXPECT_EQ(records[0]["instance"], records[1]["instance"]);
    EXPECT_EQ(records[0]["instance"].get<std::string>().size(), 32u);
    // The harness's wall clock: 2026-12-30 10:00:00, local time.
    EXPECT_GT(records[0]["time"].get<int64_t>(), int64_t(1798500000) * 1000000000);
    EXPECT_EQ(AnalyticsExport::Stats().queuedFiles, 0u);
    // The local file keeps them too.
    ASSERT_TRUE(Analytics::Flush());
    std::string local = engine::ReadFile(engine::DataPath(Analytics::kFileName)).value_or("");
    EXPECT_NE(local.find("\"event\":\"level_start\""), std::string::npos);
}

TEST_F(AnalyticsExportTest, ACollectorAwayKeepsTheNewestEventsUnderTheCapAndGetsEachOnce) {
    int port = 0;
    {
        auto probe = StartReceiver();
        port = std::stoi(probe->origin().substr(probe->origin().rfind(':') + 1));
    }  // stopped: nobody listens on `port` now
    ExportOptions options = Options(engine::Str("http://127.0.0.1:", port, "/v1/logs"));
    options.maxQueuedEvents = 300;
    options.batchSize = 100;
    AnalyticsExport::Start(options);
    LogNumbered(0, 1000);
    AnalyticsExport::Flush(std::chrono::milliseconds(0));

    ExportStats stats = AnalyticsExport::Stats();
    EXPECT_LE(stats.queuedEvents, 300u);
    EXPECT_EQ(stats.droppedEvents + stats.queuedEvents, 1000u);
    EXPECT_TRUE(h.log().Contains("AnalyticsExport: the queue holds more than 300 events"));
    ASSERT_TRUE(WaitFor([&] { return h.log().Contains("did not take a batch"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a few retries
    EXPECT_EQ(h.log().Count("did not take a batch"), 1);          // one line while it stays away
    // On disk too: the batch files hold what Stats counts (batches are cut where the writer
    // found them, so there may be a short one or two).
    std::vector<std::string> batches;
    for (const auto& f : std::filesystem::directory_iterator(engine::DataPath("analytics_export")))
        if (f.path().string().ends_with(".otlp.json")) batches.push_back(f.path().filename());
    size_t onDisk = 0;
    for (const std::string& name : batches)
        onDisk += std::stoul(name.substr(name.find('-') + 1));
    EXPECT_EQ(onDisk, stats.queuedEvents) << testing::PrintToString(batches);

    auto receiver = StartReceiver(port);
    ASSERT_TRUE(WaitFor([&] { return AnalyticsExport::Stats().queuedEvents == 0; }));
    std::vector<nlohmann::json> records = Received();
    std::set<int64_t> sequences;
    for (const nlohmann::json& r : records) {
        EXPECT_FALSE(r.contains("duplicate"));
        sequences.insert(r["sequence"].get<int64_t>());
        EXPECT_EQ(r["attributes"]["i"], r["sequence"]);
    }
    EXPECT_EQ(sequences.size(), records.size());
    EXPECT_EQ(records.size(), stats.queuedEvents);
    EXPECT_EQ(*sequences.rbegin(), 999);  // the oldest went, the newest arrived
}

TEST_F(AnalyticsExportTest, TheQueueOutlivesARunAndNumbersGoOn) {
    AnalyticsExport::Start(Options("http://127.0.0.1:9/v1/logs"));  // nobody listens there
    LogNumbered(0, 150);
    AnalyticsExport::Stop();  // as a quit would: the collecting batch goes to disk

    auto receiver = StartReceiver();
    AnalyticsExport::Start(Options(receiver->url()));
    LogNumbered(150, 160);
    ASSERT_TRUE(WaitFor([&] { return Received().size() == 160; }));
    std::set<int64_t> sequences;
    for (const nlohmann::json& r : Received())
        sequences.insert(r["sequence"].get<int64_t>());
    EXPECT_EQ(sequences.size(), 160u);
    EXPECT_EQ(*sequences.begin(), 0);
    EXPECT_EQ(*sequences.rbegin(), 159);
}

TEST_F(AnalyticsExportTest, ABatchTheCollectorRefusesIsDroppedNotResentForEver) {
    ServerProcess refusing(MisbehavingServer("status400"));
    AnalyticsExport::Start(Options(refusing.url() + "v1/logs"));
    LogNumbered(0, 5);
    ASSERT_TRUE(WaitFor([&] { return AnalyticsExport::Stats().droppedEvents == 5; }));
    EXPECT_TRUE(
        h.log().Contains("AnalyticsExport: dropped a batch of 5 events: the collector "
                         "refused it (status 400)"));
    EXPECT_EQ(AnalyticsExport::Stats().queuedEvents, 0u);
}

}  // namespace
}  // namespace sdk
