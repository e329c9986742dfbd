#include "records/profile_gate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/wallclock.h"
#include "records/content_validator.h"

namespace {

// The repairs of one profile, each logged as it is made.
class Gate {
  public:
    int repairs() const { return repairs_; }

    template <class T>
    void Repair(std::string_view field, T& value, T safe) {
        Repaired(field, engine::Str(value), engine::Str(safe));
        value = std::move(safe);
    }
    void Repair(std::string_view field, std::string& value, std::string safe) {
        Repaired(field, engine::Str('"', value, '"'), engine::Str('"', safe, '"'));
        value = std::move(safe);
    }
    void Repaired(std::string_view field, std::string_view was, std::string_view now) {
        engine::LogWarning("UserData: \"", field, "\" was ", was, ", repaired to ", now);
        ++repairs_;
    }

    // A count or level below its least value.
    void AtLeast(std::string_view field, int& value, int least) {
        if (value < least) Repair(field, value, least);
    }
    // A value that must lie in [lo, hi]; the nearest end when it does not.
    void Within(std::string_view field, int& value, int lo, int hi) {
        if (value < lo) Repair(field, value, lo);
        if (value > hi) Repair(field, value, hi);
    }

    // Drops list entries outside [0, count) (when count is known) and cuts the list to the
    // longest kept length.
    void IndexList(std::string_view field, std::vector<int>& list, int count) {
        if (count > 0) {
            std::vector<int> kept;
            kept.reserve(list.size());
            for (int index : list) {
                if (index >= 0 && index < count) {
                    kept.push_back(index);
                } else {
                    engine::LogWarning("UserData: \"", field, "\" held ", index,
                                       ", which is not below ", count, "; dropped");
                    ++repairs_;
                }
            }
            list = std::move(kept);
        }
        Length(field, list);
    }

    template <class List>
    void Length(std::string_view field, List& list) {
        if (list.size() <= size_t(kMaxProfileListLength)) return;
        engine::LogWarning("UserData: \"", field, "\" held ", list.size(), " entries, cut to ",
                           kMaxProfileListLength);
        list.resize(size_t(kMaxProfileListLength));
        ++repairs_;
    }

    // Ownership entries are 0 or 1; any positive value means owned.
    void Ownership(std::string_view field, std::vector<int>& owned) {
        int fixedCount = 0;
        for (int& entry : owned) {
            if (entry == 0 || entry == 1) continue;
            entry = entry > 0 ? 1 : 0;
            ++fixedCount;
        }
        if (fixedCount == 0) return;
        engine::LogWarning("UserData: \"", field, "\" held ", fixedCount,
                           " entries other than 0 and 1, repaired to 1 where positive, else 0");
        ++repairs_;
    }

    // The current choice of a kind that always has one (models, animations): an owned index
    // below the catalogue's count, else the lowest owned one, else index 0, granted.
    void OwnedChoice(std::string_view field, int& current, std::vector<int>& owned, int count) {
        int limit = static_cast<int>(owned.size());
        if (count > 0) limit = std::min(limit, count);
        if (current >= 0 && current < limit && owned[size_t(current)] == 1) return;
        for (int i = 0; i < limit; ++i) {
            if (owned[size_t(i)] == 1) {
                Repair(field, current, i);
                return;
            }
        }
        Repair(field, current, 0);
        owned[0] = 1;
    }

    // An effect slot: -1 (none) or an owned effect id.
    void OwnedEffect(std::string_view field, int& current, const std::vector<int>& owned) {
        if (current == -1) return;
        if (current >= 0 && current < static_cast<int>(owned.size()) && owned[size_t(current)] == 1)
            return;
        Repair(field, current, -1);
    }

  private:
    int repairs_ = 0;
};

int CountOf(size_t size) {
    return static_cast<int>(std::min(size, size_t(INT32_MAX)));
}

}  // namespace

ProfileLimits ProfileLimits::Of(const TopicData& topics, const AllModelData& models,
                                const CustomizeData& customize, const QueenEventData& queen,
                                const OnlineRewardData& online) {
    ProfileLimits limits;
    limits.topicCount = CountOf(topics.topics.size());
    limits.unlockTopicCount = CountOf(topics.unlockTopic.size());
    limits.mapCount = CountOf(topics.topicInMap.size());
    limits.modelCount = CountOf(models.modelData.size());
    limits.winAnimCount = CountOf(customize.winItems.size());
    limits.walkAnimCount = CountOf(customize.walkItems.size());
    limits.rankCount = CountOf(queen.rank.size());
    limits.onlineRewardCount = CountOf(online.onceOnlineReward.size());
    return limits;
}

void CheckSavedArrayLengths(const nlohmann::json& value) {
    if (!value.is_object()) return;
    const UserData fresh;
    UserData::VisitFields(fresh, [&value](std::string_view name, const auto& field) {
        if constexpr (requires { field.values.size(); }) {
            auto member = value.find(name);
            if (member == value.end() || !member->is_array()) return;
            if (member->size() == field.values.size()) return;
            engine::LogWarning("UserData: \"", name, "\" has ", member->size(), " entries, not ",
                               field.values.size(),
                               member->size() < field.values.size()
                                   ? "; the missing ones keep a new player's values"
                                   : "; the extra ones were dropped");
        }
    });
}

int RepairProfile(UserData& u, const ProfileLimits& limits) {
    Gate gate;

    // Progress counters.
    gate.AtLeast("playTime", u.playTime, 1);
    gate.AtLeast("playWinTime", u.playWinTime, 0);
    gate.AtLeast("logPlaytimeCheckPoint", u.logPlaytimeCheckPoint, 0);

    // Topics: indexes into the topic list, and the position in the unlock sequence.
    gate.IndexList("topicUnlockList", u.topicUnlockList, limits.topicCount);
    gate.IndexList("topicPlayedList", u.topicPlayedList, limits.topicCount);
    gate.IndexList("topicPlayList", u.topicPlayList, limits.topicCount);
    // The topic just unlocked is unlockTopic[topicUnlockIndex - 1]: without one, no topic waits.
    // Checked before the index is repaired, since a repaired index names another topic.
    if (u.youJustUnlockTopic &&
        (u.topicUnlockIndex < 1 ||
         (limits.unlockTopicCount > 0 && u.topicUnlockIndex > limits.unlockTopicCount)))
        gate.Repair("youJustUnlockTopic", u.youJustUnlockTopic, false);
    gate.Within("topicUnlockIndex", u.topicUnlockIndex, 0,
                limits.unlockTopicCount > 0 ? limits.unlockTopicCount : INT32_MAX);
    gate.Within("openTopicProgress", u.openTopicProgress, 0, 4);

    // Wallet and upgrades.
    if (!(u.currentRuby >= 0)) gate.Repair("currentRuby", u.currentRuby, 0.0f);
    gate.Within("bonusRubyCost", u.bonusRubyCost, 1, kMaxUpgradeLevel);
    gate.Within("bonusLikeCost", u.bonusLikeCost, 1, kMaxUpgradeLevel);
    gate.AtLeast("requiredUnlockNewMap", u.requiredUnlockNewMap, 0);
    gate.AtLeast("maxLike", u.maxLike, 0);

    // Maps: 1-based map numbers and 0-based batch indexes.
    int maps = limits.mapCount > 0 ? limits.mapCount : INT32_MAX;
    gate.Within("currentMap", u.currentMap, 1, maps);
    gate.Within("currentTopicInMap", u.currentTopicInMap, 0, maps == INT32_MAX ? maps : maps - 1);

    // Cosmetics: what is owned, and a current choice that is owned.
    gate.Ownership("activeModel", u.activeModel);
    gate.Ownership("activeEffectBody", u.activeEffectBody);
    gate.Ownership("activeEffectBlink", u.activeEffectBlink);
    gate.Ownership("activeEffectFoot", u.activeEffectFoot);
    gate.Ownership("winAnimState", u.winAnimState);
    gate.Ownership("walkAnimState", u.walkAnimState);
    gate.OwnedChoice("currentModel", u.currentModel, u.activeModel, limits.modelCount);
    gate.OwnedEffect("currentEffectBody", u.currentEffectBody, u.activeEffectBody);
    gate.OwnedEffect("currentEffectBlink", u.currentEffectBlink, u.activeEffectBlink);
    gate.OwnedEffect("currentEffectFoot", u.currentEffectFoot, u.activeEffectFoot);
    gate.OwnedChoice("currentWinAnim", u.currentWinAnim, u.winAnimState, limits.winAnimCount);
    gate.OwnedChoice("currentWalkAnim", u.currentWalkAnim, u.walkAnimState, limits.walkAnimCount);
    gate.AtLeast("randomBuyCount", u.randomBuyCount, 1);
    gate.Within("whatIsBonus", u.whatIsBonus, 0, 1);

    // Queen event: road position, stars and the owned name tag.
    gate.Within("currentRank", u.currentRank, 0, kMaxQueenRank);
    gate.AtLeast("currentStar", u.currentStar, 0);
    gate.AtLeast("newStar", u.newStar, 0);
    int ranks = limits.rankCount > 0 ? limits.rankCount : INT32_MAX;
    if (u.nameTagIndex < -1 || u.nameTagIndex >= ranks)
        gate.Repair("nameTagIndex", u.nameTagIndex, -1);
    // An address read back from the file must stay inside the content folder.
    if (!u.nameTagPath.empty() && !IsSafeAddress(u.nameTagPath))
        gate.Repair("nameTagPath", u.nameTagPath, std::string());

    // Rewards and reminders.
    gate.Length("inventoryNameList", u.inventoryNameList);
    gate.Length("listRemindNoti", u.listRemindNoti);
    for (int& state : u.dailyRewardClaimState)
        if (state < 0 || state >= kDailyStateCount) gate.Repair("dailyRewardClaimState", state, 0);
    gate.Within("onlineRewardSessionIndex", u.onlineRewardSessionIndex, 0,
                limits.onlineRewardCount > 0 ? limits.onlineRewardCount : INT32_MAX);
    // A first-play date before year 1 or after year 9999 is no date.
    constexpr int64_t kLastTick = 3'155'378'975'999'999'999;
    if (u.loginFirstTimeDate.ticks < 0 || u.loginFirstTimeDate.ticks > kLastTick) {
        engine::DateTime now = engine::WallClock::Now();
        gate.Repaired("loginFirstTimeDate", engine::Str(u.loginFirstTimeDate.ticks, " ticks"),
                      now.ToString());
        u.loginFirstTimeDate = now;
    }
    return gate.repairs();
}
