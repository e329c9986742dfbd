// The profile's loading gate. A saved profile comes from a file anyone can edit, from an older
// game with other content, or from a save torn by a crash; every feature then indexes tables
// with its values. ReadSavedProfile reads what a member holds as the nearest value its field
// can take (a number written as text is that number; a fraction or a number past what the
// field holds is the nearest one it does hold). Then Repair checks every index and count
// against the tables it indexes (the catalogues, the profile's own ownership arrays, the map
// table) and repairs each bad value to the nearest safe one. Each step logs one warning per
// change that names the field, the value saved and the value used. What the player owns is
// never taken away, and nothing is clamped to zero that was meant to be large.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "records/catalogue.h"
#include "records/user_data.h"

// The table sizes the profile's values index. A count of 0 means "not known" (the catalogue
// did not load): values that index it are left alone rather than thrown away.
struct ProfileLimits {
    int topicCount = 0;         // topics: topicUnlockList, topicPlayList, topicPlayedList
    int unlockTopicCount = 0;   // unlockTopic entries: topicUnlockIndex
    int mapCount = 0;           // runway maps: currentMap (1-based), currentTopicInMap
    int modelCount = 0;         // models: currentModel
    int winAnimCount = 0;       // win animations: currentWinAnim
    int walkAnimCount = 0;      // walk animations: currentWalkAnim
    int rankCount = 0;          // queen-event ranks: nameTagIndex
    int onlineRewardCount = 0;  // online rewards: onlineRewardSessionIndex

    static ProfileLimits Of(const TopicData& topics, const AllModelData& models,
                            const CustomizeData& customize, const QueenEventData& queen,
                            const OnlineRewardData& online);
};

// Longest list a profile keeps (topic lists, inventory, reminders); a real player's lists
// stay far below it, a hostile file's are cut here.
inline constexpr int kMaxProfileListLength = 10000;
// Highest queen-event road position.
inline constexpr int kMaxQueenRank = 500;
// Highest upgrade level: keeps every price and bonus inside an int.
inline constexpr int kMaxUpgradeLevel = 1000000;
// Highest count a profile keeps (plays, wins, stars, likes, checkpoints): far past any play,
// and far enough below an int's end that the counts a level adds never overflow.
inline constexpr int kMaxProfileCount = 1000000000;
// The most rubies a wallet holds: far past any play, and far from where a float stops being
// finite when a level's payment is added.
inline constexpr float kMaxRuby = 1e9f;

// Reads a saved "value" object (a JSON object) onto `data`, a new player's record, member by
// member as described above; a member that holds no value of its field's kind (a word for a
// number, an object for a list) is not read, and the field keeps the new player's value,
// which its warning names. Fixed-length arrays keep their lengths (missing entries keep the new
// player's values, extra ones are dropped, with a warning). Returns how many members were not
// read exactly as saved.
int ReadSavedProfile(nlohmann::json value, UserData& data);

// Repairs `data` in place as described above; returns how many fields were repaired.
int RepairProfile(UserData& data, const ProfileLimits& limits);
