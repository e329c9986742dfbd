/*
 * Tests the engine's file, directory and preference functions against the real file system, with
 * results read back from disk and from captured log lines. The data directory, the preference
 * store and the switch that stops atomic writes are shared by the whole process, so the fixture
 * points them at a new temporary directory before a test and resets the switch afterwards. Tests
 * that depend on the environment override variables through a scope guard, then choose the
 * directory again so that the new values take effect. Preference tests change values in memory,
 * save, and reload, which shows what really reached the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh data directory and a store loaded from it.
class PlatformTest : public testing::Test {
  protected:
    // The directory must be set before the reload, since the store is loaded from it and would
    // otherwise keep values from the previous test. mkdtemp writes the chosen name into the
    // pattern, so the pattern has to be a writable array.
    void SetUp() override {
        char pattern[] = "/tmp/catwalk-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        SetDataDirectory(dir);
        Prefs::Reload();
    }
    // The switch is cleared here as well as in the test that sets it, because a failed ASSERT
    // leaves a test early and later writes would then fail too. The error_code overloads keep
    // cleanup from throwing when a test made no "locked" folder or has already removed the
    // directory.
    void TearDown() override {
        detail::SetAtomicWriteFailBeforeRename(false);
        std::error_code ignored;
        fs::permissions(dir + "/locked", fs::perms::owner_all, ignored);  // a failed test's
        fs::remove_all(dir, ignored);
    }

    // Names in the data directory, sorted.
    std::vector<std::string> Entries() const {
        // Directory iteration has no defined order, so the names are sorted to make them
        // comparable with a fixed list. Subdirectories are listed by name but not entered.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Written without the code under test.
    static void Put(const std::string& path, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the next line of a test reads it. An existing file is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // An absolute path without a trailing slash, which is why tests append "/name" to it.
    std::string dir;
};

// Restores an environment variable when it goes out of scope; a null value unsets it.
class EnvVar {
  public:
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv that follows. The name is kept only as a pointer and must outlive the object; callers
    // pass literals or a constant.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// [SECTION] Data directory and files

TEST_F(PlatformTest, DataDirectoryIsCreatedWithItsParents) {
    SetDataDirectory(dir + "/a/b//");
    EXPECT_EQ(DataDirectory(), dir + "/a/b");
    EXPECT_TRUE(fs::is_directory(dir + "/a/b"));
    EXPECT_EQ(DataPath("save.json"), dir + "/a/b/save.json");
}

TEST_F(PlatformTest, DefaultDataDirectoryFollowsXdg) {
    EnvVar home("HOME", (dir + "/home").c_str());
    // Unset for this test, because a value from the developer's own environment would take
    // precedence over the XDG rules tested here.
    EnvVar game(kHomeVariable, nullptr);
    {
        EnvVar xdg("XDG_DATA_HOME", (dir + "/xdg").c_str());
        SetDataDirectory("");
        EXPECT_EQ(DataDirectory(), dir + "/xdg/catwalk-crown");
        EXPECT_TRUE(fs::is_directory(DataDirectory()));
    }
    // A relative XDG_DATA_HOME is ignored.
    EnvVar xdg("XDG_DATA_HOME", "relative/data");
    SetDataDirectory("");
    EXPECT_EQ(DataDirectory(), dir + "/home/.local/share/catwalk-crown");
    EXPECT_TRUE(fs::is_directory(DataDirectory()));
}

TEST_F(PlatformTest, TheStateDirectoryFollowsXdgUnlessTheDataDirectoryWasChosen) {
    struct Case {
        const char* what;
        const char* stateHome;    // XDG_STATE_HOME, under dir when it is absolute
        const char* gameHome;     // kHomeVariable, under dir
        const char* dataDir;      // given to SetDataDirectory, under dir
        std::string data, state;  // expected, under dir
    };
    // An absolute XDG_STATE_HOME separates state from data, and a relative one falls back to
    // .local/state under HOME. A directory chosen by variable or by argument holds both: in the
    // last case "/chosen" wins over "/several/one" for data and state alike, although
    // XDG_STATE_HOME is set.
    const Case cases[] = {
        {"XDG_STATE_HOME", "/state", nullptr, nullptr, "/xdg/catwalk-crown",
         "/state/catwalk-crown"},
        {"a relative XDG_STATE_HOME", "relative/state", nullptr, nullptr, "/xdg/catwalk-crown",
         "/home/.local/state/catwalk-crown"},
        {"the environment variable", "/state", "/several/one", nullptr, "/several/one",
         "/several/one"},
        {"--data-dir, over the variable", "/state", "/several/one", "/chosen", "/chosen",
         "/chosen"},
    };
    EnvVar home("HOME", (dir + "/home").c_str());
    EnvVar xdgData("XDG_DATA_HOME", (dir + "/xdg").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only absolute values get the test directory in front, so "relative/state" reaches the
        // environment unchanged.
        std::string stateHome = c.stateHome[0] == '/' ? dir + c.stateHome : c.stateHome;
        EnvVar xdgState("XDG_STATE_HOME", stateHome.c_str());
        std::string gameHome = c.gameHome ? dir + c.gameHome : "";
        EnvVar game(kHomeVariable, c.gameHome ? gameHome.c_str() : nullptr);
        SetDataDirectory(c.dataDir ? dir + c.dataDir : "");
        EXPECT_EQ(DataDirectory(), dir + c.data);
        EXPECT_EQ(StateDirectory(), dir + c.state);
        EXPECT_EQ(StatePath("log.txt"), dir + c.state + "/log.txt");
        EXPECT_TRUE(fs::is_directory(StateDirectory()));
    }
    SetDataDirectory(dir);
}

TEST_F(PlatformTest, MoveFileOverMovesWholeAndOverwritesNothing) {
    // /dev/shm is another file system than /tmp where it is a tmpfs: the copying path.
    std::vector<std::string> places = {dir + "/elsewhere"};
    char pattern[] = "/dev/shm/catwalk-move-XXXXXX";
    struct stat tmp {
    }, shm{};
    // mkdtemp comes last in the chain, so a directory is made there only once the device numbers
    // are known to differ. Where they match, or /dev/shm is absent, only the move within one file
    // system is tested.
    bool otherFileSystem = stat("/dev/shm", &shm) == 0 && stat(dir.c_str(), &tmp) == 0 &&
                           shm.st_dev != tmp.st_dev && mkdtemp(pattern) != nullptr;
    if (otherFileSystem) places.push_back(pattern);
    fs::create_directory(dir + "/elsewhere");
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        // More than 65536 bytes, so a copy through a buffer of that size or less needs several
        // rounds.
        std::string bytes(70000, 'x');
        Put(dir + "/log.txt", bytes);
        EXPECT_TRUE(MoveFileOver(dir + "/log.txt", place + "/log.txt"));
        EXPECT_FALSE(PathExists(dir + "/log.txt"));
        EXPECT_EQ(ReadFile(place + "/log.txt"), bytes);

        // A name already taken keeps both files as they were.
        Put(dir + "/log.txt", "newer");
        LogCapture capture;
        EXPECT_FALSE(MoveFileOver(dir + "/log.txt", place + "/log.txt"));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "something has that name already"));
        EXPECT_EQ(ReadFile(dir + "/log.txt"), "newer");
        EXPECT_EQ(ReadFile(place + "/log.txt"), bytes);
        fs::remove(dir + "/log.txt");
    }
    // TearDown removes only the test's own directory, so this one has to go here.
    if (otherFileSystem) fs::remove_all(pattern);
}

TEST_F(PlatformTest, ReadFileReturnsExactBytes) {
    const std::string path = dir + "/blob.bin";
    // A missing file gives a result that tests false, which differs from the empty content
    // expected of an empty file at the end.
    EXPECT_FALSE(ReadFile(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(dir));

    std::string bytes(100000, '\0');
    // As 7 and 256 share no factor, each run of 256 bytes holds every byte value once, zero and
    // line ends included. Reading that stops at a zero or converts line ends would change the
    // content.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 256);
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadFile(path), bytes);
    ASSERT_TRUE(WriteFileAtomic(path, ""));
    EXPECT_EQ(ReadFile(path), "");
}

TEST_F(PlatformTest, AtomicWriteReplacesContentAndLeavesNoTemporary) {
    const std::string path = dir + "/save.json";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    ASSERT_TRUE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.json"});
}

TEST_F(PlatformTest, WriteStoppedBeforeRenameKeepsOldFile) {
    const std::string path = dir + "/save.json";
    ASSERT_TRUE(WriteFileAtomic(path, "old"));

    detail::SetAtomicWriteFailBeforeRename(true);
    EXPECT_FALSE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(ReadFile(path), "old");

    // The temporary the "crash" left behind does not block the next write.
    detail::SetAtomicWriteFailBeforeRename(false);
    EXPECT_TRUE(WriteFileAtomic(path, "newer"));
    EXPECT_EQ(ReadFile(path), "newer");
}

TEST_F(PlatformTest, FailedWriteLogsOneLineAndLeavesNoTemporary) {
    fs::create_directory(dir + "/taken");
    // The first target has no parent folder, and the second is itself a directory, which a file
    // cannot replace.
    std::vector<std::string> targets = {dir + "/missing/save.json", dir + "/taken"};
    // Permissions do not stop root.
    if (geteuid() != 0) {
        fs::create_directory(dir + "/locked");
        Put(dir + "/locked/save.json", "old");
        // Read and search without write: the old file stays readable, but no temporary can be
        // created beside it.
        chmod((dir + "/locked").c_str(), 0500);
        targets.push_back(dir + "/locked/save.json");
    }
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        LogCapture capture;
        EXPECT_FALSE(WriteFileAtomic(target, "new"));
        EXPECT_EQ(capture.Count(target), 1);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, target));
    }
    std::vector<std::string> expected = {"taken"};
    if (geteuid() != 0) {
        expected = {"locked", "taken"};
        chmod((dir + "/locked").c_str(), 0700);
        EXPECT_EQ(ReadFile(dir + "/locked/save.json"), "old");
    }
    EXPECT_EQ(Entries(), expected);
    // Entries does not look inside folders, so a temporary left within "taken" would show only
    // here.
    EXPECT_TRUE(fs::is_empty(dir + "/taken"));
}

// On a full disk every save fails the same way: a save file's failures are logged once per
// cause, then counted, and the count is told when its writes work again or at exit.
TEST_F(PlatformTest, RepeatedSaveFailuresAreLoggedOncePerCauseThenCounted) {
    const std::string target = dir + "/missing/save.json";
    LogCapture capture;
    // The first failure is logged and the other four are counted, which gives the "4 more writes"
    // reported below.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(WriteFileAtomicCounted(target, "new"));
    EXPECT_EQ(capture.Count(target), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot create a temporary file"));
    LogRepeatedWriteFailures();
    EXPECT_TRUE(capture.Contains("4 more writes of " + target + " failed: cannot create"));

    // A failure with another cause is logged; writes that work again tell the count since.
    Put(dir + "/missing", "a file in the folder's way");
    // A file now stands where the folder should be, so the cause differs: the first of these three
    // is logged, making two such lines in all, and two are counted. The later report says 2 and
    // not 6, since the earlier report started the count again.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(WriteFileAtomicCounted(target, "new"));
    EXPECT_EQ(capture.Count("Cannot write " + target + ":"), 2);
    fs::remove(dir + "/missing");
    fs::create_directory(dir + "/missing");
    capture.Clear();
    EXPECT_TRUE(WriteFileAtomicCounted(target, "new"));
    EXPECT_TRUE(capture.Contains("2 more writes of " + target + " failed: cannot create"));
    EXPECT_EQ(ReadFile(target), "new");
}

TEST_F(PlatformTest, KeepAsideTakesFirstFreeNumber) {
    const std::string path = dir + "/profile.json";
    Put(path, "first");
    EXPECT_EQ(KeepAside(path), path + ".corrupt-1");
    EXPECT_FALSE(FileExists(path));
    Put(path, "second");
    EXPECT_EQ(KeepAside(path), path + ".corrupt-2");
    // Freeing number 1 while 2 is still taken shows that the search starts from 1 and does not
    // continue after the highest number.
    fs::remove(path + ".corrupt-1");
    Put(path, "third");
    EXPECT_EQ(KeepAside(path), path + ".corrupt-1");
    EXPECT_EQ(ReadFile(path + ".corrupt-1"), "third");
    EXPECT_EQ(ReadFile(path + ".corrupt-2"), "second");

    LogCapture capture;
    EXPECT_EQ(KeepAside(path), "");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, path));
}

// [SECTION] Prefs

TEST_F(PlatformTest, PrefsStartEmptyWithoutWritingAnything) {
    EXPECT_FALSE(Prefs::HasKey("music"));
    EXPECT_EQ(Prefs::GetInt("music"), 0);
    EXPECT_EQ(Prefs::GetInt("music", 7), 7);
    // With nothing changed there is nothing to write, and that counts as success. Reading an
    // absent key with a default does not store it.
    EXPECT_TRUE(Prefs::SaveIfDirty());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(PlatformTest, PrefsRoundTripThroughFile) {
    Prefs::SetInt("music", 1);
    Prefs::SetInt("level", -5);
    Prefs::SetInt("gone", 3);
    Prefs::DeleteKey("gone");
    EXPECT_FALSE(Prefs::HasKey("gone"));
    ASSERT_TRUE(Prefs::Save());

    Prefs::SetInt("music", 99);  // never saved
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("music"), 1);
    EXPECT_EQ(Prefs::GetInt("level"), -5);
    EXPECT_FALSE(Prefs::HasKey("gone"));

    Prefs::DeleteKey("music");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("music"));
    EXPECT_TRUE(Prefs::HasKey("level"));

    // A file written by hand with the int extremes reads back exactly.
    Put(dir + "/prefs.json", R"({"min": -2147483648, "max": 2147483647})");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("min"), INT_MIN);
    EXPECT_EQ(Prefs::GetInt("max"), INT_MAX);
    // Reloading replaces the whole store: "level" was in memory until now but is not in the new
    // file.
    EXPECT_FALSE(Prefs::HasKey("level"));
}

TEST_F(PlatformTest, PrefsSaveIfDirtyWritesOnlyChanges) {
    const std::string path = dir + "/prefs.json";
    Prefs::SetInt("sound", 1);
    ASSERT_TRUE(Prefs::SaveIfDirty());
    EXPECT_TRUE(FileExists(path));

    // Removing the file turns it into a probe, since any write would bring it back.
    fs::remove(path);
    EXPECT_TRUE(Prefs::SaveIfDirty());
    Prefs::SetInt("sound", 1);  // same value: nothing changed
    EXPECT_TRUE(Prefs::SaveIfDirty());
    EXPECT_FALSE(FileExists(path));

    Prefs::SetInt("sound", 0);
    EXPECT_TRUE(Prefs::SaveIfDirty());
    Prefs::Reload();
    // The default of 5 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("sound", 5), 0);
}

TEST_F(PlatformTest, PrefsFailedSaveRetriesOnTheNextChange) {
    Prefs::SetInt("sound", 1);
    fs::remove_all(dir);  // the folder vanished under the game

    LogCapture capture;
    // The first call tries and logs. The second still reports failure but does not try again, so
    // the count stays at one until a value changes.
    EXPECT_FALSE(Prefs::SaveIfDirty());
    EXPECT_FALSE(Prefs::SaveIfDirty());
    EXPECT_EQ(capture.Count("prefs.json"), 1);

    Prefs::SetInt("sound", 2);
    EXPECT_FALSE(Prefs::SaveIfDirty());
    EXPECT_EQ(capture.Count("prefs.json"), 2);

    fs::create_directory(dir);
    EXPECT_FALSE(Prefs::SaveIfDirty());  // still waiting for a change
    // An explicit save does not wait for a change, and it writes the value that had been held in
    // memory since the failure.
    EXPECT_TRUE(Prefs::Save());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("sound"), 2);
}

TEST_F(PlatformTest, CorruptPrefsAreKeptAsideAndReported) {
    struct Case {
        const char* what;
        const char* bytes;
    };
    // One bad value rejects the file: 1.5 is not truncated, "1" is not converted, and the last two
    // lie just one beyond the int limits.
    const Case cases[] = {
        {"not JSON", "{\"music\": 1"},
        {"empty", ""},
        {"not an object", "[1, 2]"},
        {"fraction", R"({"music": 1.5})"},
        {"string", R"({"music": "1"})"},
        {"above int", R"({"music": 2147483648})"},
        {"below int", R"({"music": -2147483649})"},
    };
    const std::string path = dir + "/prefs.json";
    const std::string aside = path + ".corrupt-1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(path, c.bytes);
        LogCapture capture;
        Prefs::Reload();
        EXPECT_TRUE(capture.Contains(LogLevel::Error, path));
        EXPECT_FALSE(Prefs::HasKey("music"));
        EXPECT_EQ(ReadFile(aside), c.bytes);

        // The next save writes a fresh file and leaves the kept one alone.
        Prefs::SetInt("music", 4);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Reload();
        EXPECT_EQ(Prefs::GetInt("music"), 4);
        EXPECT_EQ(ReadFile(aside), c.bytes);
        // Frees number 1 for the next case, whose file would otherwise be kept under number 2
        // while this path still held the old bytes.
        fs::remove(aside);
    }
}

}  // namespace
}  // namespace engine
