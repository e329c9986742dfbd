#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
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

// A link planted under the name of a file the game appends to is kept aside, never written
// through: the file it points to, outside the data directory, stays as it was.
TEST_F(AnalyticsServiceTest, NoFileOfTheDataDirectoryIsWrittenThroughALink) {
    struct Case {
        const char* fileName;
        std::function<void()> write;  // puts a line into the file the game's way
    };
    const Case cases[] = {
        {"log.txt",
         [] {
             engine::SetLogFile(engine::DataPath("log.txt"));
             engine::Log("a line of the log");
             engine::SetLogFile("");
         }},
        {Analytics::kFileName,
         [] {
             Analytics::LogEvent("level_start");
             ASSERT_TRUE(Analytics::Flush());
         }},
        {Attribution::kLogFileName,
         [] {
             Attribution::TrackEvent("af_level_achieved");
             ASSERT_TRUE(Attribution::Flush());
         }},
    };
    engine::testing::TempDir outside;
    for (const Case& c : cases) {
        for (bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(c.fileName) + (dangling ? ", a dangling link" : ", a link"));
            // A data directory of the case's own: the writers open their files afresh in it.
            engine::testing::TempDir data;
            engine::SetDataDirectory(data.path());
            const std::string target = outside.path() + "/" + c.fileName;
            if (!dangling) {
                ASSERT_TRUE(engine::WriteFileAtomic(target, "not the game's\n"));
            }
            const std::string path = engine::DataPath(c.fileName);
            std::filesystem::create_symlink(target, path);
            h.log().Clear();

            c.write();

            if (dangling) {
                EXPECT_FALSE(engine::PathExists(target));
            } else {
                EXPECT_EQ(engine::ReadFile(target), "not the game's\n");
            }
            EXPECT_TRUE(std::filesystem::is_symlink(path + ".corrupt-1"));
            EXPECT_FALSE(std::filesystem::is_symlink(path));
            EXPECT_NE(engine::ReadFile(path).value_or(""), "");
            EXPECT_EQ(h.log().Count("kept aside as " + path + ".corrupt-1"), 1);
            std::filesystem::remove(target);
        }
    }
    engine::SetDataDirectory(h.dataDir());
}

// The streams stay bounded: a file that a line would take past its cap moves on to ".1", the
// older ones one further, and only the newest generations are kept, each below the cap.
TEST_F(AnalyticsServiceTest, LineWriterMovesAFileOnAtItsCapAndKeepsTheNewestFew) {
    engine::WorkerQueue queue({.mode = engine::WorkerMode::Drained});
    detail::LineWriter writer(queue, {.maxBytes = 40, .keptFiles = 2});
    const std::string path = engine::DataPath("stream.log");
    std::vector<std::string> written;
    for (int i = 10; i < 40; ++i) {
        written.push_back("line " + std::to_string(i));  // 8 bytes with its newline
        writer.Append(path, written.back());
        // Flushed now and then, so that a batch holds a few lines.
        if (i % 3 == 0) {
            ASSERT_TRUE(writer.Flush());
        }
    }
    ASSERT_TRUE(writer.Flush());

    std::vector<std::string> kept;
    for (const char* name : {"stream.log.2", "stream.log.1", "stream.log"}) {
        std::string text = engine::ReadFile(engine::DataPath(name)).value_or("");
        EXPECT_LE(text.size(), 40u) << name;
        EXPECT_FALSE(text.empty()) << name;
        std::vector<std::string> lines = FileLines(name);
        kept.insert(kept.end(), lines.begin(), lines.end());
    }
    EXPECT_FALSE(engine::PathExists(engine::DataPath("stream.log.3")));
    // What is kept is the newest lines, in order, with none missing between them.
    ASSERT_LE(kept.size(), written.size());
    EXPECT_EQ(kept, std::vector<std::string>(written.end() - long(kept.size()), written.end()));
    EXPECT_GT(kept.size(), size_t(40 / 8)) << "no more than one file's lines were kept";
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
