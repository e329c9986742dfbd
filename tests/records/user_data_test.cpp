/*
 * Follows the player's profile from UserData through JSON and SaveStore to a file on disk and
 * back. The ProfileTest cases work in a temporary data folder on a fixed clock and cover first
 * start, byte-exact saving, older and corrupt files, and the order of writes at a level's end. The
 * UserDataJson cases skip the disk and test how single members are read and written. Saving only
 * queues a write, so a test that looks at the file must first call Flush, let the store go out of
 * scope, or wait through LevelEndSave.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/wallclock.h"
#include "engine/platform/platform.h"
#include "engine/platform/worker_queue.h"
#include "engine/testing/harness.h"
#include "records/game_events.h"
#include "records/profile_store.h"
#include "records/user_data.h"

namespace {

using nlohmann::json;

// The save file's members in the order the profile declares them.
const std::vector<std::string> kFieldNames = {"userName",
                                              "playTime",
                                              "playWinTime",
                                              "visitCustomizeFirstTime",
                                              "openSessionPlay",
                                              "showSuggestCustom",
                                              "justLogCheckPoint",
                                              "logPlaytimeCheckPoint",
                                              "logCheckPoint10",
                                              "logCheckPoint11",
                                              "updateTopicData",
                                              "topicUnlockList",
                                              "topicPlayedList",
                                              "topicPlayList",
                                              "topicUnlockIndex",
                                              "openTopicProgress",
                                              "youJustUnlockTopic",
                                              "replayTopic",
                                              "replay",
                                              "sound",
                                              "music",
                                              "currentRuby",
                                              "rubyInFlight",
                                              "bonusRubyCost",
                                              "requiredUnlockNewMap",
                                              "sessionLike",
                                              "maxLike",
                                              "bonusLikeCost",
                                              "currentMap",
                                              "currentTopicInMap",
                                              "justUnlockMap",
                                              "activeModel",
                                              "currentModel",
                                              "randomBuyCount",
                                              "activeEffectBody",
                                              "currentEffectBody",
                                              "activeEffectBlink",
                                              "currentEffectBlink",
                                              "activeEffectFoot",
                                              "currentEffectFoot",
                                              "whatIsBonus",
                                              "getFirstNameTag",
                                              "queenProgress",
                                              "currentRank",
                                              "currentStar",
                                              "newStar",
                                              "nameTagIndex",
                                              "nameTagPath",
                                              "youAreQueen",
                                              "triggerQueenEvent",
                                              "winAnimState",
                                              "walkAnimState",
                                              "currentWinAnim",
                                              "currentWalkAnim",
                                              "removeAds",
                                              "removeAdsTime",
                                              "activeDailyNoti",
                                              "listRemindNoti",
                                              "inventoryNameList",
                                              "loginFirstTimeDate",
                                              "dailyRewardIndex",
                                              "dailyRewardClaimState",
                                              "visitDailyRewardFirstTime",
                                              "onlineRewardSessionIndex",
                                              "onlineCountdownDone",
                                              "visitOnlineRewardFirstTime",
                                              "achievementPlayTimeStates",
                                              "achievementItemColectStates",
                                              "visitAchievementFirstTime",
                                              "isRated",
                                              "ignoreFirstTime",
                                              "checkInternet",
                                              "triggerCreateActiveTime"};

// Builds the flag arrays the profile uses: all zeros, with a 1 at each listed index. OnesAt(50,
// {0}) is fifty entries with only the first set. The indexes are not checked, so they must be
// below `length`.
std::vector<int> OnesAt(size_t length, std::initializer_list<int> indexes) {
    std::vector<int> values(length, 0);
    for (int i : indexes)
        values[size_t(i)] = 1;
    return values;
}

// A file that cannot be read gives an empty text, so a missing save shows up as a failed
// comparison instead of an exception.
std::string ReadText(const std::string& path) {
    return engine::ReadFile(path).value_or("");
}

std::string Golden() {
    return ReadText(CATWALK_TEST_FIXTURES "/userData.golden.json");
}

// Wraps a record in the envelope the save file has around it. The argument is pasted in as it
// stands, so it must be the text of a JSON object.
std::string ProfileFile(const std::string& valueJson) {
    return R"({"userData":{"__type":"UserData,CatwalkCrown","value":)" + valueJson + "}}";
}

// gtest builds a new fixture object for each test, so every test starts with its own folder, clock
// and log, and with no profile on disk.
class ProfileTest : public ::testing::Test {
  protected:
    // The data directory is a global setting. A test that needs a second folder calls this again
    // halfway through.
    void SetUp() override { engine::SetDataDirectory(dir.path()); }

    // Asks for the path at every call and does not store it, so it follows a test that moves the
    // data directory.
    std::string ProfilePath() const { return engine::DataPath(kProfileFileName); }
    // The ASSERT leaves only this helper; the test that called it goes on, with the failure
    // recorded.
    void WriteProfileFile(const std::string& text) const {
        ASSERT_TRUE(engine::WriteFileAtomic(ProfilePath(), text));
    }
    // What a new player's record looks like on this test's clock.
    UserData Fresh() const {
        // A default UserData lacks the login date, which loading takes from the clock. Without
        // this line the comparisons with LoadProfile's result would differ in that field.
        UserData data;
        data.loginFirstTimeDate = clock.Now();
        return data;
    }

    engine::testing::TempDir dir;
    engine::FakeWallClock clock{engine::DateTime::FromParts(2026, 12, 30, 10, 0, 0)};
    engine::LogCapture log;
};

TEST_F(ProfileTest, FirstStartGivesANewPlayersProfileAndWritesNothing) {
    sdk::SaveStore store;
    UserData data = LoadProfile(store);

    EXPECT_EQ(data.userName, "You");
    EXPECT_EQ(data.playTime, 1);
    EXPECT_EQ(data.currentMap, 1);
    EXPECT_TRUE(data.justUnlockMap);
    EXPECT_EQ(data.currentRuby, 0.0f);
    EXPECT_EQ(data.bonusRubyCost, 1);
    EXPECT_EQ(data.bonusLikeCost, 1);
    // One flag per index in an array of fixed length: a new player starts with the first three set
    // out of 1000.
    EXPECT_EQ(data.activeModel, OnesAt(1000, {0, 1, 2}));
    EXPECT_EQ(data.winAnimState, OnesAt(50, {0}));
    EXPECT_EQ(data.walkAnimState, OnesAt(50, {0}));
    for (const std::vector<int>* effects :
         {&data.activeEffectBody, &data.activeEffectBlink, &data.activeEffectFoot})
        EXPECT_EQ(*effects, OnesAt(20, {}));
    // -1 stands for no current effect, since 0 is already a valid index.
    EXPECT_EQ(data.currentEffectBody, -1);
    EXPECT_EQ(data.currentEffectBlink, -1);
    EXPECT_EQ(data.currentEffectFoot, -1);
    EXPECT_TRUE(data.sound);
    EXPECT_TRUE(data.music);
    EXPECT_TRUE(data.checkInternet);
    EXPECT_EQ(data.nameTagIndex, -1);
    EXPECT_EQ(data.nameTagPath, "");
    EXPECT_EQ(data.dailyRewardClaimState, OnesAt(20, {}));
    EXPECT_EQ(data.achievementPlayTimeStates, OnesAt(50, {}));
    EXPECT_EQ(data.achievementItemColectStates, OnesAt(50, {}));
    EXPECT_EQ(data.loginFirstTimeDate, clock.Now());

    // Loading alone must not create the file, and finding none is a normal start that logs no
    // error.
    EXPECT_FALSE(engine::FileExists(ProfilePath()));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

TEST_F(ProfileTest, SavedProfileHasEveryFieldByNameInDeclarationOrder) {
    sdk::SaveStore store;
    SaveProfile(UserData::CreateDefault(), store);
    // The save is written in the background, so the file can be read only after the flush.
    ASSERT_TRUE(store.Flush());

    // The ordered variant is needed: plain nlohmann::json sorts object members by name, which
    // would hide the order written to the file.
    auto file = nlohmann::ordered_json::parse(ReadText(ProfilePath()));
    ASSERT_EQ(file.size(), 1u);
    const auto& stored = file.at("userData");
    // The envelope holds exactly a type name and the value; the type is matched on a fragment
    // only.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored.at("__type").get<std::string>().find("UserData"), std::string::npos);
    const auto& value = stored.at("value");
    std::vector<std::string> names;
    for (const auto& member : value.items())
        names.push_back(member.key());
    // Compares names and order in one go, so adding, renaming or moving a saved field means
    // changing kFieldNames too.
    EXPECT_EQ(names, kFieldNames);

    // A date is stored as an object with its tick count. It equals the fixture's clock because
    // CreateDefault stamps the record with the current time.
    EXPECT_EQ(value.at("loginFirstTimeDate"), json({{"ticks", clock.Now().ticks}}));
    // Fixed arrays are written at full length, zeros included.
    EXPECT_EQ(value.at("activeModel").size(), 1000u);
    EXPECT_EQ(value.at("dailyRewardClaimState").size(), 20u);
    EXPECT_EQ(value.at("achievementItemColectStates").size(), 50u);
}

TEST_F(ProfileTest, GoldenFileLoadsAndSavesBackByteForByte) {
    WriteProfileFile(Golden());
    UserData data;
    {
        sdk::SaveStore store;
        data = LoadProfile(store);
    }
    EXPECT_EQ(data.userName, "Zoë \"Queen\" \\ A");
    EXPECT_EQ(data.playTime, 42);
    EXPECT_EQ(data.currentRuby, 1234.5f);
    EXPECT_FALSE(data.sound);
    EXPECT_FALSE(data.checkInternet);
    // 999 is the last index of the array, so its far end is covered as well.
    EXPECT_EQ(data.activeModel, OnesAt(1000, {0, 1, 2, 7, 999}));
    // Lists keep their order and their duplicates: 3 appears twice and must stay so.
    EXPECT_EQ(data.topicUnlockList, (std::vector<int>{0, 3, 1, 3}));
    EXPECT_EQ(data.inventoryNameList, (std::vector<std::string>{"Hair/hair_05", "Shoe/shoe_12"}));
    EXPECT_EQ(data.loginFirstTimeDate, engine::DateTime::FromParts(2026, 1, 15, 9, 30, 0));
    // A negative state in the last slot has to survive as it is.
    EXPECT_EQ(data.achievementPlayTimeStates[49], -1);
    EXPECT_EQ(data.nameTagPath, "Sprites/NameTag/tag_03.png");
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, ""));

    // Saved into an empty folder, the loaded record writes the golden bytes again.
    engine::testing::TempDir other;
    // From here on ProfilePath points into the other folder. Without the move, the comparison
    // below could pass on the golden file written at the start, even if nothing had been saved.
    engine::SetDataDirectory(other.path());
    sdk::SaveStore store;
    SaveProfile(data, store);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadText(ProfilePath()), Golden());
}

TEST_F(ProfileTest, OlderFileWithoutSomeMembersKeepsTheirDefaults) {
    // The short activeModel covers only indexes 0 to 3. The first three are already 1 by default,
    // so only index 3 changes and the other 996 keep their zeros. A member the profile does not
    // know, retiredField, is ignored.
    WriteProfileFile(ProfileFile(
        R"({"playTime":7,"currentRuby":3.5,"activeModel":[1,1,1,1],"retiredField":[1]})"));
    sdk::SaveStore store;
    UserData expected = Fresh();
    expected.playTime = 7;
    expected.currentRuby = 3.5f;
    expected.activeModel[3] = 1;
    EXPECT_EQ(LoadProfile(store), expected);
}

TEST(UserDataJson, WrongTypedMembersKeepTheirFieldsAndWarn) {
    // Some of these have the right JSON type but a value that does not fit: 3000000000 is above
    // the int maximum of 2147483647, 2.5 is not whole, and 1e39 is beyond the largest float, about
    // 3.4e38. In a list, one bad element rejects the whole member, so [1,"2"] does not leave a
    // list holding just 1.
    const char* const kCases[][2] = {
        {R"("playTime":"7")", "playTime"},
        {R"("playTime":3000000000)", "playTime"},
        {R"("playTime":2.5)", "playTime"},
        {R"("sound":1)", "sound"},
        {R"("currentRuby":"12")", "currentRuby"},
        {R"("currentRuby":1e39)", "currentRuby"},
        {R"("userName":null)", "userName"},
        {R"("topicUnlockList":5)", "topicUnlockList"},
        {R"("topicUnlockList":[1,"2"])", "topicUnlockList"},
        {R"("activeModel":[1,true])", "activeModel"},
        {R"("inventoryNameList":["a",1])", "inventoryNameList"},
        {R"("loginFirstTimeDate":{"ticks":"x"})", "loginFirstTimeDate"},
        {R"("loginFirstTimeDate":123)", "loginFirstTimeDate"},
    };
    for (const auto& [member, name] : kCases) {
        SCOPED_TRACE(member);
        // A new capture for each case, so a warning from an earlier one cannot satisfy the check
        // below.
        engine::LogCapture log;
        UserData data;
        // Builds, for example, {"playTime":"7","maxLike":9}: one bad member beside one good one.
        data.ReadJson(json::parse(std::string("{") + member + ",\"maxLike\":9}"));
        UserData expected;
        expected.maxLike = 9;  // the well-typed member beside it still applies
        // Compares the whole record, which also shows that the bad member changed no other field.
        EXPECT_EQ(data, expected);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, std::string("\"") + name + "\""));
    }
}

TEST(UserDataJson, FixedArraysKeepTheirLengthWhileListsReplaceWhole) {
    UserData data;
    data.ReadJson(json::parse(R"({"activeModel":[0,0,0,1],"topicUnlockList":[5,6]})"));
    // The zeros in the file count too: they clear the default flags at 0 to 2, and index 3 is set.
    EXPECT_EQ(data.activeModel, OnesAt(1000, {3}));
    EXPECT_EQ(data.topicUnlockList, (std::vector<int>{5, 6}));

    // Now the input is longer than the array: of 80 entries the first 50 are taken and the rest
    // dropped. The empty list replaces [5,6], since lists are not merged with what was there.
    data.ReadJson(
        json{{"winAnimState", std::vector<int>(80, 1)}, {"topicUnlockList", json::array()}});
    EXPECT_EQ(data.winAnimState, std::vector<int>(50, 1));
    EXPECT_TRUE(data.topicUnlockList.empty());
}

TEST(UserDataJson, CurrentRubyRoundTripsEveryFloatExactly) {
    // Chosen for the ways a float can lose digits: 0.1 and 2/3 have no exact binary form, 16777215
    // is 2^24 - 1 and uses all 24 bits of precision, and the last two are the largest and the
    // smallest positive values.
    const float kValues[] = {12.5f,
                             0.1f,
                             1e-7f,
                             -7.25f,
                             16777215.0f,
                             2.0f / 3.0f,
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::denorm_min()};
    for (float ruby : kValues) {
        SCOPED_TRACE(ruby);
        UserData data;
        data.currentRuby = ruby;
        std::string text = data.ToJson();

        UserData read;
        read.ReadJson(json::parse(text));
        // Compares the bits and not the values, so even the sign of a zero would count.
        EXPECT_EQ(std::bit_cast<uint32_t>(read.currentRuby), std::bit_cast<uint32_t>(ruby));
        // A reader that parses the number as a float gets the same value too.
        size_t at = text.find("\"currentRuby\":") + 14;
        EXPECT_EQ(std::strtof(text.c_str() + at, nullptr), ruby);
    }
    UserData data;
    data.currentRuby = 12.5f;
    // The comma pins the end of the number, so "12.50" would not match.
    EXPECT_NE(data.ToJson().find("\"currentRuby\":12.5,"), std::string::npos);
}

TEST(UserDataJson, RubyInAFloatsShortestTextReadsAsThatFloat) {
    constexpr float kMax = std::numeric_limits<float>::max();
    // Read as a double, 3.4028235e38 lies slightly above the largest float, yet it rounds to it
    // and must be accepted, while 1e39 in the test above is refused. In the same way 1e-45 is
    // below the smallest positive float, about 1.4e-45, and must round up to it and not down to
    // zero.
    const std::pair<const char*, float> kCases[] = {
        {"3.4028235e38", kMax},
        {"-3.4028235e38", -kMax},
        {"1e-45", std::numeric_limits<float>::denorm_min()},
        {"0.1", 0.1f},
    };
    for (const auto& [text, expected] : kCases) {
        SCOPED_TRACE(text);
        UserData data;
        data.ReadJson(json::parse(std::string(R"({"currentRuby":)") + text + "}"));
        EXPECT_EQ(std::bit_cast<uint32_t>(data.currentRuby), std::bit_cast<uint32_t>(expected));
    }
}

TEST(UserDataJson, NonFiniteRubyStillWritesValidJson) {
    engine::LogCapture log;
    UserData data;
    data.currentRuby = std::numeric_limits<float>::quiet_NaN();
    // With exceptions turned off, text that is not JSON gives a discarded value, which the
    // is_object check then reports. JSON has no way to write NaN, so the field is written as 0 and
    // an error logged.
    json value = json::parse(data.ToJson(), nullptr, false);
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.at("currentRuby"), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "non-finite"));
}

TEST_F(ProfileTest, RubyAndTextSurviveSaveAndLoad) {
    UserData data = Fresh();
    data.currentRuby = 12.5f;
    // Mixes the characters JSON must escape, quote, backslash, newline, tab and a control
    // character, with a two-byte letter and a slash. The hex escape ends at the slash, which is
    // not a hex digit.
    data.userName = "Zoë \"Q\"\\\n\t\x01/";
    // 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that is cut off here. Each
    // becomes one replacement character of its own, hence two in the expected text.
    data.inventoryNameList = {"Hat/hat_01", "ab\xff\xc3"};  // the second is not valid UTF-8
    {
        // There is no Flush here: the store's end of scope has to put the save on disk before the
        // next store reads it.
        sdk::SaveStore store;
        SaveProfile(data, store);
    }
    sdk::SaveStore store;
    UserData read = LoadProfile(store);
    EXPECT_EQ(read.currentRuby, 12.5f);
    EXPECT_EQ(read.userName, data.userName);
    // Invalid bytes become U+FFFD instead of making the whole file unreadable.
    EXPECT_EQ(read.inventoryNameList,
              (std::vector<std::string>{"Hat/hat_01", "ab\xEF\xBF\xBD\xEF\xBF\xBD"}));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

TEST_F(ProfileTest, SavingTwiceWithoutAChangeWritesTheSameBytes) {
    UserData data = Fresh();
    data.currentRuby = 0.1f;
    data.inventoryNameList = {"Wing/wing_02"};
    sdk::SaveStore store;
    SaveProfile(data, store);
    // The first write must be finished before the data directory moves, so that it lands in the
    // first folder and can be read from there.
    ASSERT_TRUE(store.Flush());
    std::string first = ReadText(ProfilePath());

    engine::testing::TempDir other;
    engine::SetDataDirectory(other.path());
    // Saves a copy, so equal bytes must come from equal values and not from anything tied to the
    // first object.
    SaveProfile(UserData(data), store);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadText(ProfilePath()), first);
}

// The save that ends a level is on disk before the next scene loads; a later save is not
// waited for.
TEST_F(ProfileTest, TheSaveThatEndsALevelIsOnDiskWhenTheNextSceneLoads) {
    // In this mode a queued write does not run by itself, which lets the test look at the disk
    // between a save and its write. The queue is declared before the store that uses it, so it is
    // destroyed after it.
    engine::WorkerQueue writer({.mode = engine::WorkerMode::Drained});
    sdk::SaveStore store(writer);
    LevelEndSave levelEnd(store);
    levelEnd.WaitUntilWritten();  // no level has finished: nothing to wait for
    EXPECT_FALSE(engine::PathExists(ProfilePath()));

    UserData data = Fresh();
    data.playTime = 2;
    SaveProfile(data, store);
    // Raised after the save, so that the save already queued is the one the wait below has to see
    // written.
    game_events::Raise(LevelFinished{});
    EXPECT_FALSE(engine::PathExists(ProfilePath()));  // the writer has not run
    levelEnd.WaitUntilWritten();
    // The comma after the 2 makes the match cover the whole number.
    EXPECT_NE(ReadText(ProfilePath()).find("\"playTime\":2,"), std::string::npos);

    data.playTime = 3;
    SaveProfile(data, store);
    // No level has finished since the last wait, so this one returns without writing and the file
    // still says 2. Only the Flush below brings the 3 to disk.
    levelEnd.WaitUntilWritten();
    EXPECT_NE(ReadText(ProfilePath()).find("\"playTime\":2,"), std::string::npos);
    ASSERT_TRUE(store.Flush());
    EXPECT_NE(ReadText(ProfilePath()).find("\"playTime\":3,"), std::string::npos);
}

TEST_F(ProfileTest, CorruptProfileIsKeptAsideAndTheBackupLoaded) {
    {
        sdk::SaveStore store;
        UserData data = Fresh();
        data.playTime = 2;
        SaveProfile(data, store);
        // Puts playTime 2 on disk by itself, so that the save of 3 that follows has a finished
        // file to keep as the backup.
        ASSERT_TRUE(store.Flush());
        data.playTime = 3;
        SaveProfile(data, store);
    }
    const std::string garbage = R"({"userData":{"__type":"UserData,Catwa)";
    // Replaces the save with playTime 3 by a text cut off inside a string, which leaves the backup
    // as the only readable record.
    WriteProfileFile(garbage);

    sdk::SaveStore store;
    UserData data = LoadProfile(store);
    EXPECT_EQ(data.playTime, 2);  // the save before the broken one
    // The damaged file is kept byte for byte under a numbered name, and is not deleted when the
    // backup takes its place.
    EXPECT_EQ(ReadText(ProfilePath() + ".corrupt-1"), garbage);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "userData.json"));
    // The recovered save is back in place at once, before any new save.
    sdk::SaveStore later;
    EXPECT_EQ(LoadProfile(later).playTime, 2);
}

TEST_F(ProfileTest, CorruptProfileWithoutAUsableBackupStartsFresh) {
    const std::string garbage = "\x1f\x8b not a profile";
    for (bool brokenBackup : {false, true}) {
        SCOPED_TRACE(brokenBackup ? "broken backup" : "no backup");
        // Each pass gets its own folder, so no backup or kept file from the pass before is found
        // and the numbering starts at 1 again.
        engine::testing::TempDir folder;
        engine::SetDataDirectory(folder.path());
        // The fixture's log spans both passes; without clearing it, the first pass's error would
        // satisfy the second pass's check.
        log.Clear();
        WriteProfileFile(garbage);
        if (brokenBackup) {
            // One closing brace too many makes this backup invalid JSON, so it cannot be used
            // either.
            ASSERT_TRUE(engine::WriteFileAtomic(ProfilePath() + ".bak", "{}}"));
        }

        sdk::SaveStore store;
        // With nothing to recover, the result equals a first start, login date from the clock
        // included.
        EXPECT_EQ(LoadProfile(store), Fresh());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "userData.json"));

        // A normal save must still work after the failed load, and must leave the kept garbage
        // untouched.
        SaveProfile(Fresh(), store);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(ReadText(ProfilePath() + ".corrupt-1"), garbage);
        if (brokenBackup) {
            // The unusable backup is set aside as well, under its own name, so it does not collide
            // with the kept profile.
            EXPECT_EQ(ReadText(ProfilePath() + ".bak.corrupt-1"), "{}}");
        }
    }
}

}  // namespace
