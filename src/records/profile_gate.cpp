#include "records/profile_gate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/wallclock.h"
#include "records/content_validator.h"
#include "zelk/services/settings_fields.h"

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

// [SECTION] Reading a saved profile

namespace {

using nlohmann::json;

// A saved value as a warning quotes it: one short line.
std::string Quoted(const json& value) {
    constexpr size_t kMaxQuoted = 40;
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kMaxQuoted) text = text.substr(0, kMaxQuoted) + "...";
    return text;
}

// The number a text holds when the whole text is one JSON number ("6775", "-2", "12.5");
// discarded otherwise. Only a text that starts and ends as a number does is parsed at all.
json NumberInText(const json& value) {
    json none(json::value_t::discarded);
    if (!value.is_string()) return none;
    const std::string& text = value.get_ref<const std::string&>();
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !(text.front() == '-' || digit(text.front())) || !digit(text.back()))
        return none;
    json number = engine::ParseJson(text);
    return number.is_number() ? number : none;
}

// The 64-bit integer nearest to a JSON number: fractions rounded half away from zero,
// magnitudes past the type clamped.
int64_t NearestInt64(const json& number) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    if (number.is_number_unsigned())
        return int64_t(std::min(number.get<uint64_t>(), uint64_t(kMax)));
    if (number.is_number_integer()) return number.get<int64_t>();
    double rounded = std::round(number.get<double>());
    // 2^63 is the first double past int64's range.
    if (rounded >= 0x1p63) return kMax;
    if (rounded < -0x1p63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

int NearestInt(const json& number) {
    return static_cast<int>(std::clamp<int64_t>(NearestInt64(number), INT32_MIN, INT32_MAX));
}

float NearestFloat(const json& number) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(number.get<double>(), -kMax, kMax));
}

// Whether a field takes `number` as it is (the readers' own rule: an int field takes whole
// numbers in its range; a float field any number that rounds to a finite float).
bool Exact(const json& number, int nearest) {
    return number.is_number_integer() ? NearestInt64(number) == nearest
                                      : number.get<double>() == double(nearest);
}
bool Exact(const json& number, float /*nearest*/) {
    constexpr double kRoundsToMax = double(std::numeric_limits<float>::max()) + 0x1p103;
    return std::fabs(number.get<double>()) < kRoundsToMax;
}

// The members of one saved "value" object, each made readable as its field (see the header).
class SavedMembers {
  public:
    explicit SavedMembers(json& value) : value_(value) {}
    int changes() const { return changes_; }

    // Called per field of a new player's record, whose values are what a member not read
    // leaves in place.
    void operator()(std::string_view name, const int& fallback) { Number(name, fallback); }
    void operator()(std::string_view name, const float& fallback) { Number(name, fallback); }
    void operator()(std::string_view name, const bool& fallback) {
        json* member = Find(name);
        if (member && !member->is_boolean()) Drop(name, *member, "true or false", json(fallback));
    }
    void operator()(std::string_view name, const std::string& fallback) {
        json* member = Find(name);
        if (member && !member->is_string()) Drop(name, *member, "a text", json(fallback));
    }
    void operator()(std::string_view name, const std::vector<int>& fallback) {
        Numbers(name, fallback, false);
    }
    void operator()(std::string_view name, zelk::FixedLength<const std::vector<int>> fallback) {
        Numbers(name, fallback.values, true);
    }
    void operator()(std::string_view name, const std::vector<std::string>& fallback) {
        json* member = Find(name);
        if (!member) return;
        if (!member->is_array()) {
            Drop(name, *member, "a list of texts", json(fallback));
            return;
        }
        json kept = json::array();
        json first;
        int dropped = 0;
        for (json& entry : *member) {
            if (entry.is_string()) {
                kept.push_back(std::move(entry));
            } else if (dropped++ == 0) {
                first = entry;
            }
        }
        *member = std::move(kept);
        if (dropped > 0)
            Changed(name, engine::Str("held ", dropped, " entries that were not texts (the first: ",
                                      Quoted(first), "); they were dropped"));
    }
    void operator()(std::string_view name, const engine::DateTime& fallback) {
        json* member = Find(name);
        if (!member) return;
        json* ticks =
            member->is_object() && member->contains("ticks") ? &(*member)["ticks"] : nullptr;
        json number = !ticks               ? json(json::value_t::discarded)
                      : ticks->is_number() ? *ticks
                                           : NumberInText(*ticks);
        if (number.is_discarded()) {
            Drop(name, *member, "{\"ticks\": a number}", json(fallback.ToString()));
            return;
        }
        int64_t nearest = NearestInt64(number);
        bool exact = ticks->is_number_integer() &&
                     !(ticks->is_number_unsigned() &&
                       ticks->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()));
        if (exact) return;
        Changed(name, engine::Str("was ", Quoted(*member), "; read as {\"ticks\":", nearest, "}"));
        *ticks = nearest;
    }

  private:
    json* Find(std::string_view name) {
        auto it = value_.find(name);
        return it == value_.end() ? nullptr : &*it;
    }

    void Changed(std::string_view name, std::string_view what) {
        engine::LogWarning("UserData: \"", name, "\" ", what);
        ++changes_;
    }

    // A member that holds nothing of its field's kind is not read: the field keeps `fallback`.
    void Drop(std::string_view name, const json& member, std::string_view kind,
              const json& fallback) {
        Changed(name, engine::Str("was ", Quoted(member), ", not ", kind,
                                  "; used a new player's value ", Quoted(fallback)));
        value_.erase(value_.find(name));
    }

    // A number field: a number, or a text that holds one, read as the nearest value of T.
    template <class T>
    void Number(std::string_view name, const T& fallback) {
        json* member = Find(name);
        if (!member) return;
        json number = member->is_number() ? *member : NumberInText(*member);
        if (number.is_discarded()) {
            Drop(name, *member, "a number", json(fallback));
            return;
        }
        T nearest = std::is_same_v<T, int> ? T(NearestInt(number)) : T(NearestFloat(number));
        bool exact = Exact(number, nearest);
        if (member->is_number() && exact) return;
        std::string saved =
            member->is_string() ? engine::Str("the text ", Quoted(*member)) : Quoted(*member);
        Changed(name, engine::Str("was ", saved, "; read as ", nearest,
                                  exact ? "" : ", the nearest value it holds"));
        *member = nearest;
    }

    // An int list (or a fixed-length int array): entries read as Number reads them; an entry
    // that is no number is dropped from a list, and keeps the new player's value in an array.
    void Numbers(std::string_view name, const std::vector<int>& fallback, bool fixed) {
        json* member = Find(name);
        if (!member) return;
        if (!member->is_array()) {
            Drop(name, *member, "a list of numbers", json(fallback));
            return;
        }
        json kept = json::array();
        json firstRead, firstDropped;
        int read = 0, dropped = 0;
        for (size_t i = 0; i < member->size(); ++i) {
            json& entry = (*member)[i];
            json number = entry.is_number() ? entry : NumberInText(entry);
            if (number.is_discarded()) {
                if (dropped++ == 0) firstDropped = entry;
                if (fixed && i < fallback.size()) kept.push_back(fallback[i]);
                continue;
            }
            int nearest = NearestInt(number);
            if (!entry.is_number() || !Exact(number, nearest)) {
                if (read++ == 0) firstRead = entry;
            }
            kept.push_back(nearest);
        }
        *member = std::move(kept);
        if (read > 0)
            Changed(name,
                    engine::Str("held ", read, " entries that were text or no integer (the first: ",
                                Quoted(firstRead), "); read as the nearest integers"));
        if (dropped > 0)
            Changed(name,
                    engine::Str("held ", dropped,
                                " entries that were not numbers (the first: ", Quoted(firstDropped),
                                "); ", fixed ? "they keep a new player's values" : "dropped"));
    }

    json& value_;
    int changes_ = 0;
};

// Fixed-length arrays whose saved length is not the record's, one warning each.
int CheckSavedArrayLengths(const json& value) {
    int problems = 0;
    const UserData fresh;
    UserData::VisitFields(fresh, [&value, &problems](std::string_view name, const auto& field) {
        if constexpr (requires { field.values.size(); }) {
            auto member = value.find(name);
            if (member == value.end() || !member->is_array()) return;
            if (member->size() == field.values.size()) return;
            engine::LogWarning("UserData: \"", name, "\" has ", member->size(), " entries, not ",
                               field.values.size(),
                               member->size() < field.values.size()
                                   ? "; the missing ones keep a new player's values"
                                   : "; the extra ones were dropped");
            ++problems;
        }
    });
    return problems;
}

}  // namespace

int ReadSavedProfile(nlohmann::json value, UserData& data) {
    SavedMembers members(value);
    UserData::VisitFields(std::as_const(data), members);
    int problems = members.changes() + CheckSavedArrayLengths(value);
    data.ReadJson(value);
    return problems;
}

int RepairProfile(UserData& u, const ProfileLimits& limits) {
    Gate gate;

    // Progress counters.
    gate.Within("playTime", u.playTime, 1, kMaxProfileCount);
    gate.Within("playWinTime", u.playWinTime, 0, kMaxProfileCount);
    gate.Within("logPlaytimeCheckPoint", u.logPlaytimeCheckPoint, 0, kMaxProfileCount);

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

    // Wallet and upgrades. A wallet past its maximum keeps the maximum, never nothing.
    if (!(u.currentRuby >= 0)) gate.Repair("currentRuby", u.currentRuby, 0.0f);
    if (u.currentRuby > kMaxRuby) gate.Repair("currentRuby", u.currentRuby, kMaxRuby);
    gate.Within("bonusRubyCost", u.bonusRubyCost, 1, kMaxUpgradeLevel);
    gate.Within("bonusLikeCost", u.bonusLikeCost, 1, kMaxUpgradeLevel);
    gate.Within("requiredUnlockNewMap", u.requiredUnlockNewMap, 0, kMaxProfileCount);
    gate.Within("maxLike", u.maxLike, 0, kMaxProfileCount);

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
    gate.Within("randomBuyCount", u.randomBuyCount, 1, kMaxProfileCount);
    gate.Within("whatIsBonus", u.whatIsBonus, 0, 1);

    // Queen event: road position, stars and the owned name tag.
    gate.Within("currentRank", u.currentRank, 0, kMaxQueenRank);
    gate.Within("currentStar", u.currentStar, 0, kMaxProfileCount);
    gate.Within("newStar", u.newStar, 0, kMaxProfileCount);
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
    // -1 is the chain claimed to its end.
    if (u.onlineRewardSessionIndex != -1)
        gate.Within("onlineRewardSessionIndex", u.onlineRewardSessionIndex, 0,
                    limits.onlineRewardCount > 0 ? limits.onlineRewardCount : INT32_MAX);
    // The daily calendar's cycle starts this many days after the first play.
    gate.Within("dailyRewardIndex", u.dailyRewardIndex, 0, kMaxProfileCount);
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
