#include "sdk/save/save_file.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/worker_queue.h"
#include "engine/testing/harness.h"

namespace {

using nlohmann::json;

std::string ReadText(const std::string& path) {
    return engine::ReadFile(path).value_or("");
}

class SaveStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::SetDataDirectory(dir.path()); }
    std::string PathOf(std::string_view name) const { return engine::DataPath(name); }

    engine::testing::TempDir dir;
    engine::LogCapture log;
};

TEST_F(SaveStoreTest, MissingFileOrKeyLeavesTheCallersDefault) {
    {
        sdk::SaveStore store;
        json value = 5;
        EXPECT_FALSE(store.Load("a.json", "k", value));
        EXPECT_EQ(value, 5);

        store.Save("a.json", "k", "Number", "1");
        EXPECT_FALSE(store.Load("a.json", "other", value));
        EXPECT_EQ(value, 5);
        // A save not yet on disk is what a load sees.
        EXPECT_TRUE(store.Load("a.json", "k", value));
        EXPECT_EQ(value, 1);
    }
    sdk::SaveStore store;
    json value;
    EXPECT_TRUE(store.Load("a.json", "k", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

TEST_F(SaveStoreTest, FlushAndDestructionPutTheLastSaveOnDisk) {
    sdk::SaveStore store;
    store.Save("a.json", "k", "T", R"({"a":1})");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadText(PathOf("a.json")), R"({"k":{"__type":"T","value":{"a":1}}})");

    {
        sdk::SaveStore quitting;
        quitting.Save("b.json", "k", "T", "[2]");
    }
    EXPECT_EQ(ReadText(PathOf("b.json")), R"({"k":{"__type":"T","value":[2]}})");
}

TEST_F(SaveStoreTest, SavingOneKeyKeepsTheFilesOtherKeys) {
    {
        sdk::SaveStore store;
        store.Save("a.json", "first", "A", "1");
        store.Save("a.json", "second", "B", R"("two")");
    }
    sdk::SaveStore store;
    store.Save("a.json", "first", "A", "3");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(json::parse(ReadText(PathOf("a.json"))),
              json::parse(R"({"first":{"__type":"A","value":3},
                              "second":{"__type":"B","value":"two"}})"));
}

// Holds every write until the test opens the gate, and records what was written where.
class GatedWriter {
  public:
    sdk::SaveStore::WriteFunction Function() {
        return [this](const std::string& path, std::string_view bytes) {
            std::unique_lock lock(mutex_);
            writes_.emplace_back(path, bytes);
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            return engine::WriteFileAtomic(path, bytes);
        };
    }
    void WaitForWrites(size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return writes_.size() >= count; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::pair<std::string, std::string>> Writes() {
        std::lock_guard lock(mutex_);
        return writes_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::pair<std::string, std::string>> writes_;
};

TEST_F(SaveStoreTest, BurstOfSavesIsCoalescedAndTheBackupIsThePreviousSave) {
    GatedWriter writer;
    sdk::SaveStore store(writer.Function());
    store.Save("p.json", "k", "T", "0");
    writer.WaitForWrites(1);  // the writer is now busy with save 0
    for (int i = 1; i < 1000; ++i)
        store.Save("p.json", "k", "T", std::to_string(i));
    writer.Open();
    ASSERT_TRUE(store.Flush());

    const std::string path = PathOf("p.json");
    const std::string save0 = R"({"k":{"__type":"T","value":0}})";
    const std::string save999 = R"({"k":{"__type":"T","value":999}})";
    using Write = std::pair<std::string, std::string>;
    EXPECT_EQ(writer.Writes(),
              (std::vector<Write>{{path, save0}, {path + ".bak", save0}, {path, save999}}));
    EXPECT_EQ(ReadText(path), save999);
    EXPECT_EQ(ReadText(path + ".bak"), save0);
}

// On a drained writer queue the test decides when the writer works: nothing reaches the disk
// before the queue runs, each file is one write however many saves it had, and Flush() runs
// the writes itself.
TEST_F(SaveStoreTest, OnADrainedWriterQueueSavesReachTheDiskOnlyWhenItRuns) {
    using Write = std::pair<std::string, std::string>;
    std::vector<Write> writes;
    engine::WorkerQueue writer({.mode = engine::WorkerMode::Drained});
    sdk::SaveStore store(writer, [&writes](const std::string& path, std::string_view bytes) {
        writes.emplace_back(path, bytes);
        return engine::WriteFileAtomic(path, bytes);
    });
    for (int i = 0; i < 3; ++i)
        store.Save("a.json", "k", "T", std::to_string(i));
    store.Save("b.json", "k", "T", "[]");
    EXPECT_TRUE(writes.empty());
    EXPECT_FALSE(engine::FileExists(PathOf("a.json")));

    EXPECT_EQ(writer.RunDue(), 2) << "one write per file";
    const std::string a = PathOf("a.json"), b = PathOf("b.json");
    const std::string save2 = R"({"k":{"__type":"T","value":2}})";
    const std::string save3 = R"({"k":{"__type":"T","value":3}})";
    EXPECT_EQ(writes, (std::vector<Write>{{a, save2}, {b, R"({"k":{"__type":"T","value":[]}})"}}));

    store.Save("a.json", "k", "T", "3");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(writes, (std::vector<Write>{{a, save2},
                                          {b, R"({"k":{"__type":"T","value":[]}})"},
                                          {a + ".bak", save2},
                                          {a, save3}}));
    EXPECT_EQ(ReadText(a), save3);
    EXPECT_EQ(ReadText(a + ".bak"), save2);
}

// A value saved as a function is serialized by the writer, not by the caller, and only the
// newest of a burst is; a load before the write sees it.
TEST_F(SaveStoreTest, ValuesSavedAsFunctionsAreSerializedByTheWriterNewestOnly) {
    engine::WorkerQueue writer({.mode = engine::WorkerMode::Drained});
    sdk::SaveStore store(writer);
    std::vector<int> serialized;
    auto valueText = [&serialized](int value) {
        return [&serialized, value] {
            serialized.push_back(value);
            return std::to_string(value);
        };
    };
    for (int i = 0; i < 3; ++i)
        store.Save("a.json", "k", "T", valueText(i));
    EXPECT_TRUE(serialized.empty());
    json value;
    ASSERT_TRUE(store.Load("a.json", "k", value));
    EXPECT_EQ(value, 2);

    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(serialized, (std::vector<int>{2, 2}));  // the load's, then the writer's
    EXPECT_EQ(ReadText(PathOf("a.json")), R"({"k":{"__type":"T","value":2}})");
}

// A save that arrives while the writer serializes an older one (here made from inside the older
// one's function, which runs without the store's lock) is what ends up on disk, text or function.
TEST_F(SaveStoreTest, ASaveMadeWhileAnOlderOneIsSerializedWins) {
    engine::WorkerQueue writer({.mode = engine::WorkerMode::Drained});
    sdk::SaveStore store(writer);
    for (bool newerIsFunction : {false, true}) {
        SCOPED_TRACE(newerIsFunction ? "newer save is a function" : "newer save is text");
        std::string file = newerIsFunction ? "f.json" : "t.json";
        store.Save(file, "k", "T", [&] {
            if (newerIsFunction) {
                store.Save(file, "k", "T", [] { return std::string("2"); });
            } else {
                store.Save(file, "k", "T", "2");
            }
            return std::string("1");
        });
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(ReadText(PathOf(file)), R"({"k":{"__type":"T","value":2}})");
        json value;
        ASSERT_TRUE(store.Load(file, "k", value));
        EXPECT_EQ(value, 2);
    }
}

TEST_F(SaveStoreTest, ATicketIsWrittenOnceItsSaveOrANewerOneIsOnDisk) {
    GatedWriter writer;
    sdk::SaveStore store(writer.Function());
    EXPECT_TRUE(store.IsWritten(store.LastSave("p.json")));  // nothing saved: nothing to wait for
    store.Save("p.json", "k", "T", "1");
    const sdk::SaveTicket first = store.LastSave("p.json");
    writer.WaitForWrites(1);  // the writer holds save 1
    store.Save("p.json", "k", "T", "2");
    const sdk::SaveTicket second = store.LastSave("p.json");
    store.Save("other.json", "k", "T", "3");
    EXPECT_FALSE(store.IsWritten(first));
    EXPECT_FALSE(store.IsWritten(second));

    writer.Open();
    store.WaitWritten(second);
    EXPECT_TRUE(store.IsWritten(first));
    EXPECT_TRUE(store.IsWritten(second));
    EXPECT_EQ(ReadText(PathOf("p.json")), R"({"k":{"__type":"T","value":2}})");
}

TEST_F(SaveStoreTest, FailedWriteIsReportedByFlush) {
    int attempts = 0;
    sdk::SaveStore store([&attempts](const std::string&, std::string_view) {
        ++attempts;
        return false;
    });
    store.Save("a.json", "k", "T", "1");
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(store.Flush());  // nothing new was saved since
    EXPECT_FALSE(engine::FileExists(PathOf("a.json")));
}

TEST_F(SaveStoreTest, UnreadableFilesAreKeptAsideNeverOverwritten) {
    const char* const kBroken[] = {
        "",
        "not json",
        "[1]",
        R"({"k":5})",
        R"({"k":{"value":1}})",
        R"({"k":{"__type":3,"value":1}})",
        R"({"k":{"__type":"T"}})",
    };
    for (const char* text : kBroken) {
        SCOPED_TRACE(text);
        engine::testing::TempDir folder;
        engine::SetDataDirectory(folder.path());
        log.Clear();
        ASSERT_TRUE(engine::WriteFileAtomic(PathOf("a.json"), text));

        sdk::SaveStore store;
        json value;
        EXPECT_FALSE(store.Load("a.json", "k", value));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "a.json"));
        store.Save("a.json", "k", "T", "1");
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(ReadText(PathOf("a.json.corrupt-1")), text);
    }
}

TEST_F(SaveStoreTest, ACopyKeepsTheFileAsItWasReadWhateverIsSavedAfter) {
    const std::string original = R"({"k":{"__type":"T","value":{"a":1}}})";
    ASSERT_TRUE(engine::WriteFileAtomic(PathOf("a.json"), original));
    sdk::SaveStore store;
    json value;
    ASSERT_TRUE(store.LoadObject("a.json", "k", value));
    EXPECT_EQ(store.KeepCopy("a.json", "before-repair"), PathOf("a.json.before-repair-1"));
    store.Save("a.json", "k", "T", R"({"a":2})");
    ASSERT_TRUE(store.Flush());
    store.Save("a.json", "k", "T", R"({"a":3})");
    ASSERT_TRUE(store.Flush());
    // A second copy takes the next number; neither is ever written over.
    EXPECT_EQ(store.KeepCopy("a.json", "before-repair"), PathOf("a.json.before-repair-2"));
    EXPECT_EQ(ReadText(PathOf("a.json.before-repair-1")), original);
    EXPECT_EQ(ReadText(PathOf("a.json.before-repair-2")), original);
    // Nothing read, nothing kept.
    EXPECT_EQ(store.KeepCopy("never.json", "before-repair"), "");
}

TEST_F(SaveStoreTest, ARecordThatIsNoObjectReadsAsMissingOnceTheFileIsKnown) {
    sdk::SaveStore store;
    store.Save("a.json", "k", "T", "[1]");
    json value = 5;
    EXPECT_FALSE(store.LoadObject("a.json", "k", value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is not an object"));
    EXPECT_TRUE(store.Load("a.json", "k", value));
    EXPECT_EQ(value, json::array({1}));
}

TEST_F(SaveStoreTest, MissingFileWithABackupIsRestoredFromIt) {
    const std::string saved = R"({"k":{"__type":"T","value":7}})";
    ASSERT_TRUE(engine::WriteFileAtomic(PathOf("a.json.bak"), saved));
    sdk::SaveStore store;
    json value;
    EXPECT_TRUE(store.Load("a.json", "k", value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(ReadText(PathOf("a.json")), saved);
}

// A name with a folder and a value that is not JSON are the caller's mistakes: the game stops
// saying what to pass, rather than write a file the next start would have to set aside. Earlier
// tests of this program may have left threads, so each child is a fresh run of it; a child
// aborts and never removes what it made, so its data directory is a fixed folder of the test
// output that this test removes.
TEST(SaveStoreMisuse, MisusesStopTheGameSayingWhatToPass) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dataDir = CATWALK_TEST_OUTPUT "/save_store_misuse";
    struct Case {
        const char* label;
        std::function<void(sdk::SaveStore&)> misuse;
        const char* message;  // a fragment of what the check prints
    };
    const Case cases[] = {
        {"a folder in the name", [](sdk::SaveStore& s) { s.Save("saves/a.json", "k", "T", "1"); },
         "SaveStore: pass a plain file name, no folder"},
        {"a value that is not JSON", [](sdk::SaveStore& s) { s.Save("a.json", "k", "T", "{"); },
         "SaveStore::Save: pass the value as valid JSON text"},
        {"a value function that makes text that is not JSON",
         [](sdk::SaveStore& s) {
             s.Save("a.json", "k", "T", [] { return std::string("{"); });
             s.Flush();
         },
         "SaveStore::Save: the value's function must return valid JSON text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DEATH(
            {
                engine::SetDataDirectory(dataDir);
                engine::WorkerQueue writer({.mode = engine::WorkerMode::Drained});
                sdk::SaveStore store(writer);
                c.misuse(store);
            },
            c.message);
    }
    EXPECT_FALSE(engine::PathExists(dataDir + "/a.json"));
    std::filesystem::remove_all(dataDir);
}

}  // namespace
