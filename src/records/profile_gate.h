// The profile's loading gate. A saved profile comes from a file anyone can edit, from an older
// game with other content, or from a save torn by a crash; every feature then indexes tables
// with its values. After a profile is read, Repair checks every index and count against the
// tables it indexes (the catalogues, the profile's own ownership arrays, the map table) and
// repairs each bad value to the nearest safe one, logging one warning per repair that names
// the field, the bad value and the new one. What the player owns is never taken away.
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

// Reports fixed-length arrays of a saved "value" object whose length is not the record's
// (their missing entries keep the new player's defaults, extra entries are dropped), one
// warning each. Call before UserData::ReadJson on the same object.
void CheckSavedArrayLengths(const nlohmann::json& value);

// Repairs `data` in place as described above; returns how many fields were repaired.
int RepairProfile(UserData& data, const ProfileLimits& limits);
