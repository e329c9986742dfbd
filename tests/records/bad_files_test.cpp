// Hostile and broken player files fed to the real loaders: the profile through the save store
// and its loading gate, the settings through their persistent-data reader, the preference
// store. Each must load without a crash or a hang, repair or keep aside what is bad with a
// warning that names it, and keep everything else the player had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/testing/harness.h"
#include "records/profile_store.h"
#include "zelk/services/game_settings.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Tables the repaired profile is checked against: 12 topics, 2 unlock steps, 6 maps, 30
// models, 4 win and 3 walk animations, 8 ranks, 5 online rewards.
ProfileLimits Limits() {
    // The cases below depend on these counts. With 12 topics, index 11 is the last good one and 12
    // the first bad one; maps count from 1, so 6 is good and 0 is not.
    ProfileLimits limits;
    limits.topicCount = 12;
    limits.unlockTopicCount = 2;
    limits.mapCount = 6;
    limits.modelCount = 30;
    limits.winAnimCount = 4;
    limits.walkAnimCount = 3;
    limits.rankCount = 8;
    limits.onlineRewardCount = 5;
    return limits;
}

// Wraps any JSON value in the layout the save store reads, so a case can put a null, a list or a
// number where the profile record belongs.
std::string ProfileFile(const json& value) {
    return json{{"userData", {{"__type", kProfileTypeTag}, {"value", value}}}}.dump();
}

// The brackets balance, so the text is well-formed JSON and its depth is the only thing wrong with
// it.
std::string Nested(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// What a player had before the file went bad: the backup holds it.
const json kKept = {{"userName", "Ana"}, {"currentRuby", 12.5}, {"playTime", 7}};

// Gives each test an empty data directory and a log capture. Tests that loop over cases switch to
// a new directory per case and clear the log, so files and messages of one case cannot satisfy the
// next.
class BadFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetDataDirectory(dir.path());
        // Taking the pending save failure also clears it, so one left by an earlier test is not
        // reported in this one.
        engine::TakeSaveFailure();
    }

    std::string Path(const std::string& name) const { return engine::DataPath(name); }
    // Returns void because ASSERT_TRUE can only be used in a function that returns nothing.
    void Write(const std::string& name, const std::string& text) const {
        ASSERT_TRUE(engine::WriteFileAtomic(Path(name), text));
    }
    // Checks for any kind of path, since what was set aside may be a folder, a FIFO or a link. The
    // suffix is that of the first copy, so the directory must not hold one from an earlier case.
    bool KeptAside(const std::string& name) const {
        return engine::PathExists(Path(name + ".corrupt-1"));
    }

    engine::testing::TempDir dir;
    engine::LogCapture log;
};

// [SECTION] Files that cannot be read: kept aside, the backup loaded in their place

struct UnreadableCase {
    const char* name;
    std::function<void(const std::string& path)> make;  // puts the bad thing at `path`
    const char* why;                                    // the logged reason
};

// Puts a good backup beside each bad profile and loads once. Opening a FIFO that has no writer
// blocks and /dev/zero has no end, so a loader that simply opened and read the path would hang on
// those rows instead of failing.
TEST_F(BadFilesTest, UnreadableProfileIsKeptAsideAndTheBackupLoaded) {
    const UnreadableCase cases[] = {
        {"nested 100000 deep",
         [](const std::string& p) {
             // The layout around the nesting is correct, so the file gets as far as the depth
             // check. A parser that recursed 100000 levels could run out of stack.
             engine::WriteFileAtomic(
                 p, R"({"userData":{"__type":"UserData","value":)" + Nested(100000) + "}}");
         },
         "nested deeper than 64 levels"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"over 4 MB",
         [](const std::string& p) {
             // Trailing spaces leave the JSON valid, so 5 MB against a limit of 4 MB is the only
             // reason to refuse it. The record inside equals the backup's, which leaves the log
             // and the copy kept aside to show the refusal.
             engine::WriteFileAtomic(p, ProfileFile(kKept) + std::string(size_t(5) << 20, ' '));
         },
         "is larger than"},
        {"not JSON", [](const std::string& p) { engine::WriteFileAtomic(p, "{\"userData\":"); },
         "not JSON"},
        {"not in the save layout",
         [](const std::string& p) { engine::WriteFileAtomic(p, R"({"userData":[1,2]})"); },
         "userData: expected an object"},
        // A profile that is no record would otherwise read as a new player's.
        {"a null profile",
         [](const std::string& p) { engine::WriteFileAtomic(p, ProfileFile(nullptr)); },
         "userData.value: expected an object"},
        {"a profile that is a list",
         [](const std::string& p) {
             // The list holds a good record, yet it is refused whole; the loader does not search
             // it for a profile.
             engine::WriteFileAtomic(p, ProfileFile(json::array({kKept})));
         },
         "userData.value: expected an object"},
        {"a profile that is a number",
         [](const std::string& p) { engine::WriteFileAtomic(p, ProfileFile(6775)); },
         "userData.value: expected an object"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::TempDir caseDir;
        engine::SetDataDirectory(caseDir.path());
        log.Clear();
        // Written before the bad file is made, so the backup is already there when the profile is
        // loaded.
        ASSERT_TRUE(engine::WriteFileAtomic(Path("userData.json.bak"), ProfileFile(kKept)));
        c.make(Path("userData.json"));

        // Each case has its own store, so no record held from the previous case can answer for
        // this one.
        sdk::SaveStore store;
        UserData data = LoadProfile(store, Limits());

        // A new player is called "You" and has a playTime of 1, so these values can only have come
        // from the backup.
        EXPECT_EQ(data.userName, "Ana");
        EXPECT_EQ(data.currentRuby, 12.5f);
        EXPECT_EQ(data.playTime, 7);
        EXPECT_TRUE(KeptAside("userData.json"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.why)) << c.why;
        // The backup is put back as a real file, so the next save has somewhere to go.
        EXPECT_TRUE(engine::FileExists(Path("userData.json")));
        // SaveProfile returns no result here; whether the write worked is learned from
        // FlushProfile.
        SaveProfile(data, store);
        EXPECT_TRUE(FlushProfile(store));
    }
}

// [SECTION] Readable profiles with values that would index out of range: repaired in place

struct RepairCase {
    const char* field;
    // Set over a copy of kKept under the name in `field`, so it is the one bad member in an
    // otherwise good profile.
    json bad;                                 // the value in the file
    std::function<bool(const UserData&)> ok;  // the repaired record
    const char* warning;                      // a fragment of the one warning
};

// Loads one bad member at a time. Some values go to the nearest bound, as map 999 goes to 6 and
// map 0 to 1, while others return to a fixed choice, as win animation 999 goes to 0 and name tag
// 999 to -1. A new row has to state which of the two its field follows.
TEST_F(BadFilesTest, OutOfRangeProfileValuesAreRepairedWithAWarningNamingThem) {
    const RepairCase cases[] = {
        {"currentModel", 5000, [](const UserData& u) { return u.currentModel == 0; },
         "\"currentModel\" was 5000, repaired to 0"},
        {"currentModel", -1, [](const UserData& u) { return u.currentModel == 0; },
         "\"currentModel\" was -1, repaired to 0"},
        // A model the catalogue no longer has falls back to the lowest owned one, never to one
        // the player would have to buy.
        {"currentModel", 40, [](const UserData& u) { return u.currentModel == 0; },
         "\"currentModel\" was 40"},
        {"currentMap", 0, [](const UserData& u) { return u.currentMap == 1; },
         "\"currentMap\" was 0, repaired to 1"},
        {"currentMap", 999, [](const UserData& u) { return u.currentMap == 6; },
         "\"currentMap\" was 999, repaired to 6"},
        {"currentTopicInMap", -3, [](const UserData& u) { return u.currentTopicInMap == 0; },
         "\"currentTopicInMap\" was -3"},
        {"topicUnlockList",
         {3, 999, -1, 11},
         [](const UserData& u) {
             // With 12 topics 999 and -1 are dropped, and the good entries stay in their saved
             // order.
             return u.topicUnlockList == std::vector<int>{3, 11};
         },
         "\"topicUnlockList\" held 999"},
        {"topicPlayList",
         {12},
         [](const UserData& u) { return u.topicPlayList.empty(); },
         "\"topicPlayList\" held 12"},
        {"currentWinAnim", 999, [](const UserData& u) { return u.currentWinAnim == 0; },
         "\"currentWinAnim\" was 999"},
        {"currentWalkAnim", 3, [](const UserData& u) { return u.currentWalkAnim == 0; },
         "\"currentWalkAnim\" was 3"},
        {"nameTagIndex", 999, [](const UserData& u) { return u.nameTagIndex == -1; },
         "\"nameTagIndex\" was 999, repaired to -1"},
        {"nameTagPath", "../../secret.png", [](const UserData& u) { return u.nameTagPath.empty(); },
         "\"nameTagPath\" was \"../../secret.png\""},
        {"currentEffectBody", 7, [](const UserData& u) { return u.currentEffectBody == -1; },
         "\"currentEffectBody\" was 7, repaired to -1"},
        {"playTime", 0, [](const UserData& u) { return u.playTime == 1; },
         "\"playTime\" was 0, repaired to 1"},
        {"currentRuby", -40, [](const UserData& u) { return u.currentRuby == 0; },
         "\"currentRuby\" was -40"},
        {"bonusRubyCost", 0, [](const UserData& u) { return u.bonusRubyCost == 1; },
         "\"bonusRubyCost\" was 0"},
        {"openTopicProgress", 9, [](const UserData& u) { return u.openTopicProgress == 4; },
         "\"openTopicProgress\" was 9"},
        {"currentRank", 501, [](const UserData& u) { return u.currentRank == 500; },
         "\"currentRank\" was 501"},
        {"whatIsBonus", 2, [](const UserData& u) { return u.whatIsBonus == 1; },
         "\"whatIsBonus\" was 2"},
        {"onlineRewardSessionIndex", 77,
         [](const UserData& u) { return u.onlineRewardSessionIndex == 5; },
         "\"onlineRewardSessionIndex\" was 77"},
        {"onlineRewardSessionIndex", -2,
         [](const UserData& u) { return u.onlineRewardSessionIndex == 0; },
         "\"onlineRewardSessionIndex\" was -2"},
        {"dailyRewardIndex", -1, [](const UserData& u) { return u.dailyRewardIndex == 0; },
         "\"dailyRewardIndex\" was -1"},
        // An ownership entry is 0 or 1: what was owned stays owned.
        {"activeEffectFoot",
         {2, -3, 1},
         [](const UserData& u) {
             // 2 becomes 1 and -3 becomes 0, which are the two entries the warning counts. The
             // array keeps its full 20 entries although the file gave three.
             return u.activeEffectFoot[0] == 1 && u.activeEffectFoot[1] == 0 &&
                    u.activeEffectFoot[2] == 1 && u.activeEffectFoot.size() == 20;
         },
         "\"activeEffectFoot\" held 2 entries other than 0 and 1"},
        // A shorter array keeps a new player's values past its end, never another record's.
        {"activeModel",
         {0, 1, 1},
         [](const UserData& u) {
             // The saved entries say model 0 is not owned, so the current model moves to 1, the
             // lowest that is. Entry 3 lies past the saved three and keeps a new player's 0.
             return u.activeModel.size() == 1000 && u.activeModel[0] == 0 &&
                    u.activeModel[1] == 1 && u.activeModel[3] == 0 && u.currentModel == 1;
         },
         "\"activeModel\" has 3 entries, not 1000"},
        {"inventoryNameList", json(std::vector<std::string>(20000, "hat")),
         [](const UserData& u) { return u.inventoryNameList.size() == 10000; },
         "\"inventoryNameList\" held 20000 entries, cut to 10000"},
        {"dailyRewardClaimState",
         {1, 9},
         [](const UserData& u) {
             // Only the bad entry is reset; the claimed day before it stays claimed.
             return u.dailyRewardClaimState[0] == 1 && u.dailyRewardClaimState[1] == 0;
         },
         "\"dailyRewardClaimState\" was 9, repaired to 0"},
        {"loginFirstTimeDate",
         {{"ticks", -5}},
         [](const UserData& u) { return u.loginFirstTimeDate.ticks > 0; },
         "\"loginFirstTimeDate\" was -5 ticks"},
    };
    for (const RepairCase& c : cases) {
        // Cut to 40 characters because one row holds 20000 names.
        SCOPED_TRACE(std::string(c.field) + " = " + c.bad.dump().substr(0, 40));
        engine::testing::TempDir caseDir;
        engine::SetDataDirectory(caseDir.path());
        json value = kKept;
        value[c.field] = c.bad;
        const std::string file = ProfileFile(value);
        Write("userData.json", file);
        log.Clear();

        sdk::SaveStore store;
        UserData data = LoadProfile(store, Limits());

        EXPECT_TRUE(c.ok(data));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning)) << c.warning;
        EXPECT_EQ(data.userName, "Ana");
        // The row that saves -40 rubies is repaired to 0, so 0 is accepted here beside the kept
        // 12.5.
        EXPECT_EQ(data.currentRuby == 0 ? 12.5f : data.currentRuby, 12.5f);
        // A profile that can be read is repaired where it is; setting it aside is for files that
        // cannot be.
        EXPECT_FALSE(KeptAside("userData.json"));
        // Once repaired, the record passes the gate untouched.
        EXPECT_EQ(RepairProfile(data, Limits()), 0);
        // The file as it was is kept before anything is saved over it.
        EXPECT_EQ(engine::ReadFile(Path("userData.json.before-repair-1")), file);
    }
}

// [SECTION] Readable profiles whose values are not of their field's kind: read as the nearest

struct ReadCase {
    const char* field;
    json saved;                               // the member in the file
    // Called after the record has been saved twice and playWinTime raised by one, so a row cannot
    // test that member against its saved value.
    std::function<bool(const UserData&)> ok;  // the record read
    // One value can cause two warnings, because it is first read into its field's type and then
    // checked against the field's range. 1e308 is read as 3.4028235e+38, the largest float, and
    // then repaired to the wallet's maximum of 1e+09.
    std::vector<const char*> warnings;        // fragments of the warnings, in any order
};

// Conversion is strict about what counts as a number: "7" is read as 7, while " 7" and "0x10" give
// a new player's value. Fractions are rounded, so 1.5 becomes 2, and numbers too large for the
// field stop at the nearest value it can hold before the range repair runs.
TEST_F(BadFilesTest, SavedValuesAreReadAsTheNearestValueTheirFieldHolds) {
    const ReadCase cases[] = {
        // A number written as text is that number.
        {"currentRuby",
         "6775",
         [](const UserData& u) { return u.currentRuby == 6775; },
         {"\"currentRuby\" was the text \"6775\"; read as 6775"}},
        {"currentRuby",
         "12.5",
         [](const UserData& u) { return u.currentRuby == 12.5f; },
         {"read as 12.5"}},
        {"playTime",
         "7",
         [](const UserData& u) { return u.playTime == 7; },
         {"\"playTime\" was the text \"7\"; read as 7"}},
        {"topicUnlockList",
         {1, "2", 2.6},
         [](const UserData& u) {
             // "2" is read as 2 and 2.6 rounds to 3. Both count as converted, and the warning
             // quotes the first of them.
             return u.topicUnlockList == std::vector<int>{1, 2, 3};
         },
         {"\"topicUnlockList\" held 2 entries that were text or no integer (the first: \"2\")"}},
        // Past what the field holds: the nearest value it holds, the wallet its maximum.
        {"currentRuby",
         1e308,
         [](const UserData& u) { return u.currentRuby == kMaxRuby; },
         {"\"currentRuby\" was 1e+308; read as 3.4028235e+38, the nearest value it holds",
          "repaired to 1e+09"}},
        {"currentRuby",
         "1e308",
         [](const UserData& u) { return u.currentRuby == kMaxRuby; },
         {"was the text \"1e308\""}},
        {"currentRuby",
         2e9,
         [](const UserData& u) { return u.currentRuby == kMaxRuby; },
         {"\"currentRuby\" was 2e+09, repaired to 1e+09"}},
        {"playTime",
         1.5,
         [](const UserData& u) { return u.playTime == 2; },
         {"\"playTime\" was 1.5; read as 2, the nearest value it holds"}},
        {"playTime",
         99999999999,
         [](const UserData& u) { return u.playTime == kMaxProfileCount; },
         {"\"playTime\" was 99999999999; read as 2147483647", "repaired to 1000000000"}},
        {"newStar",
         -1e12,
         [](const UserData& u) { return u.newStar == 0; },
         {"read as -2147483648", "\"newStar\" was -2147483648, repaired to 0"}},
        {"loginFirstTimeDate",
         {{"ticks", "638000000000000000"}},
         [](const UserData& u) { return u.loginFirstTimeDate.ticks == 638000000000000000; },
         {"\"loginFirstTimeDate\" was {\"ticks\":\"638000000000000000\"}"}},
        // Nothing of the field's kind: a new player's value, which the warning names.
        {"playTime",
         "seven",
         [](const UserData& u) { return u.playTime == 1; },
         {"\"playTime\" was \"seven\", not a number; used a new player's value 1"}},
        {"playTime",
         " 7",
         [](const UserData& u) { return u.playTime == 1; },
         {"not a number; used a new player's value 1"}},
        {"playTime", "0x10", [](const UserData& u) { return u.playTime == 1; }, {"not a number"}},
        {"playTime",
         true,
         [](const UserData& u) { return u.playTime == 1; },
         {"\"playTime\" was true, not a number"}},
        {"sound",
         "off",
         [](const UserData& u) { return u.sound; },
         {"\"sound\" was \"off\", not true or false; used a new player's value true"}},
        {"userName",
         5,
         [](const UserData& u) { return u.userName == "You"; },
         {"\"userName\" was 5, not a text; used a new player's value \"You\""}},
        {"topicUnlockList",
         "3",
         [](const UserData& u) { return u.topicUnlockList.empty(); },
         {"not a list of numbers; used a new player's value []"}},
        {"activeEffectFoot",
         {1, "1", nullptr, 1},
         [](const UserData& u) {
             // Position matters in this array, so the null is not removed: entry 2 keeps a new
             // player's 0 and the 1 after it stays at index 3.
             return u.activeEffectFoot[0] == 1 && u.activeEffectFoot[1] == 1 &&
                    u.activeEffectFoot[2] == 0 && u.activeEffectFoot[3] == 1;
         },
         {"\"activeEffectFoot\" held 1 entries that were not numbers (the first: null); they "
          "keep a new player's values"}},
        {"inventoryNameList",
         {"Hat/hat_01", 3},
         [](const UserData& u) {
             // This list has no fixed positions, so an entry that is not text is dropped and the
             // list becomes shorter.
             return u.inventoryNameList == std::vector<std::string>{"Hat/hat_01"};
         },
         {"held 1 entries that were not texts (the first: 3); they were dropped"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.saved.dump().substr(0, 40));
        engine::testing::TempDir caseDir;
        engine::SetDataDirectory(caseDir.path());
        json value = kKept;
        value[c.field] = c.saved;
        const std::string file = ProfileFile(value);
        Write("userData.json", file);
        log.Clear();

        // Declared outside the block so that the record outlives the store, which is destroyed
        // before the files are examined.
        UserData data;
        {
            sdk::SaveStore store;
            data = LoadProfile(store, Limits());
            // Two saves replace the file and then its backup; the original survives them.
            SaveProfile(data, store);
            ASSERT_TRUE(FlushProfile(store));
            // Makes the second save differ from the first.
            data.playWinTime += 1;
            SaveProfile(data, store);
            ASSERT_TRUE(FlushProfile(store));
        }

        EXPECT_TRUE(c.ok(data));
        for (const char* warning : c.warnings)
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, warning)) << warning;
        EXPECT_FALSE(log.Contains("kept its value"));
        // The other members read as saved.
        const std::string field = c.field;
        // The row that spoils userName expects "You" instead, so the check for the kept name does
        // not apply to it.
        if (field != "userName") {
            EXPECT_EQ(data.userName, "Ana");
        }
        if (field != "currentRuby") {
            EXPECT_EQ(data.currentRuby, 12.5f);
        }
        // Compared as text with what was written, so the copy must be the player's file itself and
        // not a record saved again after conversion.
        EXPECT_EQ(engine::ReadFile(Path("userData.json.before-repair-1")), file);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "userData.json.before-repair-1"));
        EXPECT_FALSE(KeptAside("userData.json"));
        EXPECT_EQ(RepairProfile(data, Limits()), 0);
    }
}

// The counterpart of the repair tests: kKept has nothing to convert or repair, so loading it
// leaves no before-repair copy behind.
TEST_F(BadFilesTest, AProfileReadAsSavedKeepsNoCopy) {
    Write("userData.json", ProfileFile(kKept));
    sdk::SaveStore store;
    UserData data = LoadProfile(store, Limits());
    EXPECT_EQ(data.playTime, 7);
    EXPECT_FALSE(engine::PathExists(Path("userData.json.before-repair-1")));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, ""));
}

// -1 is a valid index here and marks a chain claimed to its end. The repair must let it through
// although -2 is raised to 0; turning -1 into 0 would start the gifts over.
TEST_F(BadFilesTest, AnOnlineGiftChainClaimedToItsEndStaysClaimed) {
    json value = kKept;
    value["onlineRewardSessionIndex"] = -1;
    Write("userData.json", ProfileFile(value));
    sdk::SaveStore store;
    UserData data = LoadProfile(store, Limits());
    EXPECT_EQ(data.onlineRewardSessionIndex, -1);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "onlineRewardSessionIndex"));
}

// With two unlock steps, index 1 names step 0 and index 2 names step 1, so the flag survives for
// those. Index 0 names no step, and 3 and -4 are out of range: they are brought back into 0 to 2
// and lose the flag.
TEST_F(BadFilesTest, AJustUnlockedTopicFlagWithoutATopicIsCleared) {
    // {topicUnlockIndex, flag kept}: the topic just unlocked is unlockTopic[index - 1].
    const std::pair<int, bool> cases[] = {
        {0, false}, {1, true}, {2, true}, {3, false}, {-4, false}};
    // All cases share the fixture's directory; each Write replaces the profile of the case before.
    for (auto [index, kept] : cases) {
        SCOPED_TRACE(index);
        json value = kKept;
        value["topicUnlockIndex"] = index;
        value["youJustUnlockTopic"] = true;
        Write("userData.json", ProfileFile(value));
        sdk::SaveStore store;
        UserData data = LoadProfile(store, Limits());
        EXPECT_EQ(data.youJustUnlockTopic, kept);
        EXPECT_GE(data.topicUnlockIndex, 0);
        EXPECT_LE(data.topicUnlockIndex, 2);
    }
}

TEST_F(BadFilesTest, UnknownTablesLeaveTheirIndexesAlone) {
    // The catalogues did not load: nothing that indexes them is thrown away.
    json value = kKept;
    value["topicUnlockList"] = {3, 40};
    value["currentMap"] = 9;
    Write("userData.json", ProfileFile(value));
    sdk::SaveStore store;
    // Default limits stand for tables whose size is unknown. Under Limits() topic 40 would be
    // dropped and map 9 lowered to 6, so a failed catalogue load would cost the player progress.
    UserData data = LoadProfile(store, ProfileLimits{});
    EXPECT_EQ(data.topicUnlockList, (std::vector<int>{3, 40}));
    EXPECT_EQ(data.currentMap, 9);
}

// [SECTION] Settings

class BadSettingsTest : public BadFilesTest {
  protected:
    void SetUp() override {
        // The base runs first because it sets the data directory, which stays separate from the
        // content directory filled below.
        BadFilesTest::SetUp();
        fs::create_directories(content.path() + "/Resources");
        zelk::SetSettingsContentRoot(content.path());
        ASSERT_TRUE(
            engine::WriteFileAtomic(content.path() + "/Resources/GameSettings.json",
                                    R"({"inter_ad_countdown":40,"open_map_require":[0,5,9]})"));
        // Comes after the root is set and the authored file written, so the next Instance() is
        // built from that file and not left over from an earlier test.
        zelk::GameSettings::ResetInstance();
    }
    // The content root and the settings instance outlive the test. Both are put back here, or
    // later tests in the same process would go on with this directory's values.
    void TearDown() override {
        zelk::GameSettings::ResetInstance();
        zelk::SetSettingsContentRoot(CATWALK_CONTENT_DIR);
    }
    // Holds the authored settings; the player's saved settings go in the data directory.
    engine::testing::TempDir content;
};

// The authored countdown is 40 and the readable bad files save 7, so the number afterwards shows
// whether the saved file was applied. The map table must remain the authored one in each case.
TEST_F(BadSettingsTest, BadSavedSettingsKeepTheAuthoredValuesAndTheMapTable) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        // True when the whole file is unreadable. It also selects the expected countdown: 40 if
        // nothing was applied, 7 if the good member was.
        bool keptAside;
        const char* logged;
    };
    const Case cases[] = {
        {"an empty map table",
         [](const std::string& p) {
             engine::WriteFileAtomic(p, R"({"open_map_require":[],"inter_ad_countdown":7})");
         },
         false, "\"open_map_require\" is empty; kept its 3 entries"},
        {"a negative target",
         [](const std::string& p) {
             // One negative target refuses the whole table: the saved 0 is not merged into the
             // authored three entries.
             engine::WriteFileAtomic(p, R"({"open_map_require":[0,-5],"inter_ad_countdown":7})");
         },
         false, "\"open_map_require\" holds a negative likes target"},
        {"not JSON", [](const std::string& p) { engine::WriteFileAtomic(p, "{\"open_map"); }, true,
         "kept aside"},
        {"nested deep", [](const std::string& p) { engine::WriteFileAtomic(p, Nested(5000)); },
         true, "nested deeper than 64 levels"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, true, "is a folder"},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, true,
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::TempDir caseDir;
        engine::SetDataDirectory(caseDir.path());
        // Without this the instance from the previous case would remain, and its countdown of 7
        // could pass for a value loaded now.
        zelk::GameSettings::ResetInstance();
        log.Clear();
        c.make(Path("GameSettings.json"));

        zelk::GameSettings& settings = zelk::GameSettings::Instance();
        // Runs on top of the authored values already in the instance, so a member that is refused
        // simply keeps what it had.
        settings.LoadFromPersistentData();

        EXPECT_EQ(settings.open_map_require, (std::vector<int>{0, 5, 9}));
        // A readable file still applies its good members.
        EXPECT_EQ(settings.inter_ad_countdown, c.keptAside ? 40 : 7);
        EXPECT_EQ(KeptAside("GameSettings.json"), c.keptAside);
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        // The record saves again over whatever stood in the way.
        EXPECT_TRUE(settings.SaveToPersistentData());
    }
}

// [SECTION] Preference store

TEST_F(BadFilesTest, UnreadablePreferenceStoreIsKeptAsideAndSavesAgain) {
    // The reader of the preference store has to refuse the same kinds of path as the profile
    // loader, but there is no backup here, so it starts empty.
    const UnreadableCase cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
        {"nested deep", [](const std::string& p) { engine::WriteFileAtomic(p, Nested(3000)); },
         "nested deeper"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::TempDir caseDir;
        engine::SetDataDirectory(caseDir.path());
        log.Clear();
        c.make(Path(engine::Prefs::kFileName));

        // Preferences are shared by the whole process, so they have to be read again after the
        // data directory changes.
        engine::Prefs::Reload();
        // The key is absent from the empty store, so the fallback passed in comes back.
        EXPECT_EQ(engine::Prefs::GetInt("MUSIC_KEY", 1), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.why)) << c.why;
        EXPECT_TRUE(KeptAside(engine::Prefs::kFileName));
        // Saves 0 because the fallback is 1: after the second Reload only a value read from the
        // file can give 0.
        engine::Prefs::SetInt("MUSIC_KEY", 0);
        EXPECT_TRUE(engine::Prefs::Save());
        engine::Prefs::Reload();
        EXPECT_EQ(engine::Prefs::GetInt("MUSIC_KEY", 1), 0);
    }
}

// [SECTION] Saves that cannot be written

TEST_F(BadFilesTest, AFailedSaveIsReportedForThePlayerOnce) {
    // A process-wide switch that makes atomic writes fail before the rename. It must be turned off
    // again below, and the checks in between are EXPECTs so that a failed one does not skip that
    // step.
    engine::detail::SetAtomicWriteFailBeforeRename(true);
    sdk::SaveStore store;
    UserData data = UserData::CreateDefault();
    SaveProfile(data, store);
    EXPECT_FALSE(FlushProfile(store));
    // Changes the record so that the second attempt has something new to write.
    data.playTime = 2;
    SaveProfile(data, store);
    EXPECT_FALSE(FlushProfile(store));
    engine::detail::SetAtomicWriteFailBeforeRename(false);

    // Two saves failed but one message waits for the player. Taking it empties the slot, so the
    // next call returns nothing.
    EXPECT_EQ(engine::TakeSaveFailure(), "userData.json cannot be written");
    EXPECT_EQ(engine::TakeSaveFailure(), std::nullopt);
}

}  // namespace
