#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/platform.h"
#include "engine/platform/worker_queue.h"
#include "engine/testing/harness.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/line_writer.h"
#include "sdk/attribution/attribution.h"

namespace sdk {
namespace {

using OrderedJson = nlohmann::ordered_json;

std::vector<std::string> FileLines(const char* fileName) {
    std::vector<std::string> lines;
    std::string text = engine::ReadFile(engine::DataPath(fileName)).value_or("");
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

class AnalyticsServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Analytics::Recorder().Clear();
        Attribution::Recorder().Clear();
    }
    // Whatever is queued reaches this test's folder before the harness removes it.
    void TearDown() override {
        Analytics::Flush();
        Attribution::Flush();
    }
    engine::testing::Harness h;
};

TEST_F(AnalyticsServiceTest, FlushPutsEventsAndPropertiesInTheFileInOrder) {
    Analytics::LogEvent("level_start", {{"topic", "Party"}, {"score", 2.5}, {"level", 3}});
    Analytics::SetUserProperty("user_level", "3");
    Analytics::LogEvent("home_visit");
    ASSERT_TRUE(Analytics::Flush());

    std::vector<std::string> lines = FileLines(Analytics::kFileName);
    ASSERT_EQ(lines.size(), 3u);
    OrderedJson first = OrderedJson::parse(lines[0]);
    EXPECT_EQ(first.dump(), R"({"time":"2026-12-30 10:00:00","event":"level_start",)"
                            R"("params":{"topic":"Party","score":2.5,"level":3}})");
    EXPECT_EQ(OrderedJson::parse(lines[1]).dump(),
              R"({"time":"2026-12-30 10:00:00","user_property":"user_level","value":"3"})");
    EXPECT_EQ(OrderedJson::parse(lines[2])["event"], "home_visit");
    EXPECT_TRUE(OrderedJson::parse(lines[2])["params"].empty());
}

TEST_F(AnalyticsServiceTest, EventsFromOtherThreadsArriveInEachThreadsOrder) {
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                Analytics::LogEvent("worker_" + std::to_string(t), {{"i", i}});
        });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(Analytics::Flush());

    std::vector<AnalyticsEvent> events = Analytics::Recorder().events();
    std::vector<std::string> lines = FileLines(Analytics::kFileName);
    ASSERT_EQ(events.size(), size_t(kThreads * kEach));
    ASSERT_EQ(lines.size(), events.size());
    std::vector<int64_t> next(kThreads, 0);
    for (size_t n = 0; n < events.size(); ++n) {
        const AnalyticsEvent& e = events[n];
        int t = e.name.back() - '0';
        EXPECT_EQ(std::get<int64_t>(e.parameters.at(0).value), next[t]++) << e.name;
        // The file holds the same calls in the same order.
        OrderedJson line = OrderedJson::parse(lines[n]);
        EXPECT_EQ(line["event"], e.name);
        EXPECT_EQ(line["params"]["i"], std::get<int64_t>(e.parameters[0].value));
    }
}

TEST_F(AnalyticsServiceTest, FlushReportsAFileThatCannotBeWritten) {
    // A folder where the log file should be: every open fails.
    std::string blocked = engine::DataPath(Analytics::kFileName);
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    Analytics::LogEvent("lost");
    EXPECT_FALSE(Analytics::Flush());
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Error, blocked));

    ASSERT_EQ(rmdir(blocked.c_str()), 0);
    Analytics::LogEvent("kept");
    EXPECT_TRUE(Analytics::Flush());
    ASSERT_EQ(FileLines(Analytics::kFileName).size(), 1u);
    EXPECT_EQ(Analytics::Recorder().events().size(), 2u);
}

// On a drained queue the writer works only when the queue runs: a burst of lines is one task,
// and each file gets its own lines in order.
TEST_F(AnalyticsServiceTest, LineWriterOnADrainedQueueWritesABurstInOneTaskWhenItRuns) {
    engine::WorkerQueue queue({.mode = engine::WorkerMode::Drained});
    detail::LineWriter writer(queue);
    const std::string a = engine::DataPath("a.log"), b = engine::DataPath("b.log");
    writer.Append(a, "1");
    writer.Append(b, "2");
    writer.Append(a, "3");
    EXPECT_FALSE(engine::FileExists(a));

    EXPECT_EQ(queue.RunDue(), 1);
    EXPECT_EQ(FileLines("a.log"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(FileLines("b.log"), (std::vector<std::string>{"2"}));
    writer.Append(b, "4");
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(FileLines("b.log"), (std::vector<std::string>{"2", "4"}));
}

TEST_F(AnalyticsServiceTest, AttributionEventGoesToItsLogTheEngineLogAndTheRecorder) {
    Attribution::TrackEvent("af_inters_displayed");
    Attribution::TrackEvent("af_level_complete");
    ASSERT_TRUE(Attribution::Flush());

    EXPECT_EQ(FileLines(Attribution::kLogFileName),
              (std::vector<std::string>{"af_inters_displayed", "af_level_complete"}));
    EXPECT_EQ(Attribution::Recorder().events(),
              (std::vector<std::string>{"af_inters_displayed", "af_level_complete"}));
    EXPECT_TRUE(h.log().Contains("af_level_complete"));
}

}  // namespace
}  // namespace sdk
