/*
 * Tests the lock that keeps a data directory to one holder at a time, and the cleanup of temporary
 * files left by interrupted writes. The lock tests compete for one directory from several objects
 * and from a forked child, then try places where no lock file can be made. The cleanup tests fill
 * a directory with files of chosen names and times, run the removal, and check what is left and
 * what was logged.
 */
#include "engine/platform/data_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string LockPath(const std::string& dir) {
    return Str(dir, "/", kDataLockFileName);
}

TEST(DataLock, OneHolderAtATime) {
    testing::TempDir dir;
    {
        DataLock first;
        ASSERT_EQ(first.TryLock(dir.path()).status, DataLockStatus::Held);
        EXPECT_TRUE(first.IsHeld());
        struct stat st {};
        ASSERT_EQ(stat(LockPath(dir.path()).c_str(), &st), 0);
        // The mask leaves the permission bits: the owner may read and write, nobody else may do
        // anything.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // A second object in the same process is refused too, so the lock tells holders apart and
        // not just processes.
        DataLock second;
        DataLockResult busy = second.TryLock(dir.path());
        EXPECT_EQ(busy.status, DataLockStatus::InUse);
        EXPECT_NE(busy.message.find(LockPath(dir.path())), std::string::npos) << busy.message;
        EXPECT_FALSE(second.IsHeld());

        // Another process is refused the same way.
        pid_t child = fork();
        if (child == 0) {
            DataLock other;
            // The child reports through its exit code, 0 meaning it was refused. _exit skips
            // destructors and exit handlers, so the child neither runs the test framework's
            // shutdown nor destroys its copy of the first lock.
            _exit(other.TryLock(dir.path()).status == DataLockStatus::InUse ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child got the lock";

        first.Release();
        EXPECT_FALSE(first.IsHeld());
        // Release is enough to free the directory; the first object is still alive here.
        DataLock next;
        EXPECT_EQ(next.TryLock(dir.path()).status, DataLockStatus::Held);
    }
    // The destructor of the last holder let go.
    DataLock last;
    EXPECT_EQ(last.TryLock(dir.path()).status, DataLockStatus::Held);
}

TEST(DataLock, PlaceThatCannotHoldTheLockFileIsAnError) {
    testing::TempDir root;
    std::string file = root.path() + "/plain";
    std::ofstream(file) << "x";
    // A link under the lock's name is not followed: the game never locks a file elsewhere.
    std::string linked = root.path() + "/linked";
    fs::create_directory(linked);
    fs::create_symlink(root.path() + "/elsewhere", LockPath(linked));

    // Three ways to fail: a path that goes through a plain file, a directory that does not exist,
    // and a lock name taken by a link. Each must be an Error, not InUse, and the message must name
    // the lock path.
    for (const std::string& dir : {file + "/sub", root.path() + "/missing", linked}) {
        DataLock lock;
        DataLockResult result = lock.TryLock(dir);
        EXPECT_EQ(result.status, DataLockStatus::Error) << dir;
        EXPECT_NE(result.message.find(LockPath(dir)), std::string::npos) << result.message;
        EXPECT_FALSE(lock.IsHeld());
    }
    // Opening the link for creation would have made its target, so the missing file shows it was
    // not followed.
    EXPECT_FALSE(fs::exists(root.path() + "/elsewhere"));
}

// A data directory with files whose modification times the test sets.
class StaleTempFilesTest : public ::testing::Test {
  protected:
    static constexpr time_t kTargetTime = 1'000'000;

    void Put(const std::string& name, time_t mtime = kTargetTime) {
        std::string path = dir.path() + "/" + name;
        std::ofstream(path) << name;
        // The first entry is the access time and the second the modification time; both get the
        // same value, with no fraction, so times can be compared exactly.
        timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // The walk goes into folders but not through links, and its order is unspecified, hence
        // the sort.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            names.push_back(entry.path().lexically_relative(dir.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempDir dir;
    LogCapture log;
};

TEST_F(StaleTempFilesTest, RemovesOnlyTemporariesOfAtomicWrites) {
    // A name is removed when it has something before ".tmp-" and exactly six letters or digits
    // after it, up to the end.
    const std::vector<std::string> removed = {"userData.json.tmp-a1B2c3",
                                              "userData.json.bak.tmp-ZZZZZZ", "x.tmp-000000"};
    // Near misses of that pattern: five or seven characters, nothing in front, an underscore for
    // the hyphen, a hyphen among the six, and a further extension.
    std::vector<std::string> kept = {"userData.json",         "userData.json.corrupt-1",
                                     "prefs.json.tmp-abcde",  "prefs.json.tmp-abcdefg",
                                     ".tmp-abcdef",           "prefs.json.tmp_abcdef",
                                     "prefs.json.tmp-ab-def", "prefs.json.tmp-abcdef.json"};
    for (const auto& name : removed)
        Put(name);
    for (const auto& name : kept)
        Put(name);
    // Only regular files of the folder itself: not folders, not links, not what is inside one.
    fs::create_directory(dir.path() + "/saves.tmp-abcdef");
    Put("saves.tmp-abcdef/inner.json.tmp-abcdef");
    testing::TempDir outside;
    std::string outsideFile = outside.path() + "/keep.json";
    std::ofstream(outsideFile) << "keep";
    // The link's own name fits the pattern, so only its file type protects it; the file it points
    // to must survive as well.
    fs::create_symlink(outsideFile, dir.path() + "/link.json.tmp-abcdef");
    kept.insert(kept.end(), {"saves.tmp-abcdef", "saves.tmp-abcdef/inner.json.tmp-abcdef",
                             "link.json.tmp-abcdef"});

    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), int(removed.size()));

    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(), kept);
    EXPECT_TRUE(fs::exists(outsideFile));
    // A second pass finds nothing, so the cleanup can be repeated without harm.
    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), 0);
}

TEST_F(StaleTempFilesTest, LogsAbandonedWritesAsInfoAndUnfinishedOnesAsWarnings) {
    struct Case {
        const char* target;  // nullptr: the file the write would have replaced does not exist
        time_t tempTime;
        LogLevel level;
        const char* says;
    };
    // A temporary older than its target means the target was written since, so nothing is missing
    // and the line is Info. Equal times count as unfinished: same.json gets a warning just like
    // newer.json, which is 60 seconds ahead.
    const Case cases[] = {
        {"older.json", kTargetTime - 60, LogLevel::Info, "abandoned"},
        {"newer.json", kTargetTime + 60, LogLevel::Warning, "keeps its previous content"},
        {"same.json", kTargetTime, LogLevel::Warning, "keeps its previous content"},
        {nullptr, kTargetTime, LogLevel::Warning, "was never saved"},
    };
    std::vector<std::string> temps;
    for (const Case& c : cases) {
        std::string target = c.target ? c.target : "missing.json";
        if (c.target) Put(target);
        temps.push_back(target + ".tmp-Ab12Cd");
        Put(temps.back(), c.tempTime);
    }

    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), int(std::size(cases)));

    std::vector<LogLine> lines = log.Lines();
    EXPECT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string path = dir.path() + "/" + temps[i];
        // Lines are matched by path because the order in which the directory is read is not fixed.
        // The colon ends the path, so a longer name cannot match.
        auto line = std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) {
            return l.text.find(path + ":") != std::string::npos;
        });
        ASSERT_NE(line, lines.end()) << "no line names " << path;
        EXPECT_EQ(line->level, cases[i].level) << line->text;
        EXPECT_NE(line->text.find(cases[i].says), std::string::npos) << line->text;
    }
}

}  // namespace
}  // namespace engine
