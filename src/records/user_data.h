// UserData: the player's one saved profile (progress, wallet, upgrades, owned cosmetics and
// current choices, queen-event standing, reward and notification bookkeeping, one-shot
// analytics flags, sound settings). A plain record: features change its fields directly and
// ask for a save right after (records/profile_store.h).
//
// In the save file the record is a JSON object with one member per field, named as the field
// and in declaration order; loginFirstTimeDate is {"ticks": <int64>}.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/wallclock.h"
#include "zelk/services/settings_fields.h"

struct UserData {
    // Lengths of the ownership and state arrays; indexes are catalogue ids.
    static constexpr int kModelCount = 1000;
    static constexpr int kEffectCount = 20;  // of each effect kind
    static constexpr int kAnimCount = 50;    // win and walk animations
    static constexpr int kDailyRewardDays = 20;
    static constexpr int kTopicIdCount = 50;

    std::string userName = "You";
    int playTime = 1;  // number of the level being played; the player level that gates features
    int playWinTime = 0;
    bool visitCustomizeFirstTime = false;
    bool openSessionPlay = false;
    bool showSuggestCustom = false;
    bool justLogCheckPoint = false;
    int logPlaytimeCheckPoint = 0;
    bool logCheckPoint10 = false;
    bool logCheckPoint11 = false;
    bool updateTopicData = false;
    std::vector<int> topicUnlockList;  // 0-based topic indexes, in unlock order
    std::vector<int> topicPlayedList;
    std::vector<int> topicPlayList;  // topic indexes left in the current random cycle
    int topicUnlockIndex = 0;
    int openTopicProgress = 0;
    bool youJustUnlockTopic = false;
    int replayTopic = 0;
    bool replay = false;
    bool sound = true;
    bool music = true;
    float currentRuby = 0;  // rubies; fractional amounts occur
    // Rubies of a payment still flying to the wallet; a game stopped before they landed pays
    // them at its next start.
    float rubyInFlight = 0;
    int bonusRubyCost = 1;  // ruby bonus upgrade level
    int requiredUnlockNewMap = 0;
    int sessionLike = 0;
    int maxLike = 0;
    int bonusLikeCost = 1;  // like bonus upgrade level
    int currentMap = 1;     // 1-based map number
    int currentTopicInMap = 0;
    bool justUnlockMap = true;
    // Ownership per model index: 1 = owned. Models 0 to 2 come with a new profile.
    std::vector<int> activeModel = [] {
        std::vector<int> owned(kModelCount, 0);
        owned[0] = owned[1] = owned[2] = 1;
        return owned;
    }();
    int currentModel = 0;
    int randomBuyCount = 1;
    std::vector<int> activeEffectBody = std::vector<int>(kEffectCount, 0);
    int currentEffectBody = -1;  // -1 = none worn
    std::vector<int> activeEffectBlink = std::vector<int>(kEffectCount, 0);
    int currentEffectBlink = -1;
    std::vector<int> activeEffectFoot = std::vector<int>(kEffectCount, 0);
    int currentEffectFoot = -1;
    int whatIsBonus = 0;
    bool getFirstNameTag = false;
    int queenProgress = 0;
    int currentRank = 0;
    int currentStar = 0;
    int newStar = 0;
    int nameTagIndex = -1;
    std::string nameTagPath;
    bool youAreQueen = false;
    bool triggerQueenEvent = false;
    // Ownership per win / walk animation index; animation 0 comes with a new profile.
    std::vector<int> winAnimState = [] {
        std::vector<int> owned(kAnimCount, 0);
        owned[0] = 1;
        return owned;
    }();
    std::vector<int> walkAnimState = winAnimState;
    int currentWinAnim = 0;
    int currentWalkAnim = 0;
    bool removeAds = false;
    int removeAdsTime = 0;
    bool activeDailyNoti = false;
    std::vector<int> listRemindNoti;
    std::vector<std::string> inventoryNameList;  // outfit item asset names offered for free
    engine::DateTime loginFirstTimeDate;         // local time of the first start
    int dailyRewardIndex = 0;
    std::vector<int> dailyRewardClaimState = std::vector<int>(kDailyRewardDays, 0);
    bool visitDailyRewardFirstTime = false;
    int onlineRewardSessionIndex = 0;
    bool onlineCountdownDone = false;
    bool visitOnlineRewardFirstTime = false;
    std::vector<int> achievementPlayTimeStates = std::vector<int>(kTopicIdCount, 0);  // by topicID
    std::vector<int> achievementItemColectStates = std::vector<int>(kTopicIdCount, 0);
    bool visitAchievementFirstTime = false;
    bool isRated = false;
    bool ignoreFirstTime = false;
    bool checkInternet = true;
    bool triggerCreateActiveTime = false;

    // A new player's record: the defaults above, first login now (engine::WallClock).
    static UserData CreateDefault();

    // The record as the save file's "value" object. Same record, same bytes.
    std::string ToJson() const;
    // Copies the members of a "value" object onto the fields of the same name. Missing members
    // keep their fields; a member of the wrong type keeps its field and logs a warning. The
    // fixed-length arrays keep their lengths (zelk::FixedLength).
    void ReadJson(const nlohmann::json& value);

    bool operator==(const UserData&) const = default;

    // The field table, in declaration order: the save file's members.
    static void VisitFields(auto& self, auto&& visit) {
        using zelk::FixedLength;
        visit("userName", self.userName);
        visit("playTime", self.playTime);
        visit("playWinTime", self.playWinTime);
        visit("visitCustomizeFirstTime", self.visitCustomizeFirstTime);
        visit("openSessionPlay", self.openSessionPlay);
        visit("showSuggestCustom", self.showSuggestCustom);
        visit("justLogCheckPoint", self.justLogCheckPoint);
        visit("logPlaytimeCheckPoint", self.logPlaytimeCheckPoint);
        visit("logCheckPoint10", self.logCheckPoint10);
        visit("logCheckPoint11", self.logCheckPoint11);
        visit("updateTopicData", self.updateTopicData);
        visit("topicUnlockList", self.topicUnlockList);
        visit("topicPlayedList", self.topicPlayedList);
        visit("topicPlayList", self.topicPlayList);
        visit("topicUnlockIndex", self.topicUnlockIndex);
        visit("openTopicProgress", self.openTopicProgress);
        visit("youJustUnlockTopic", self.youJustUnlockTopic);
        visit("replayTopic", self.replayTopic);
        visit("replay", self.replay);
        visit("sound", self.sound);
        visit("music", self.music);
        visit("currentRuby", self.currentRuby);
        visit("rubyInFlight", self.rubyInFlight);
        visit("bonusRubyCost", self.bonusRubyCost);
        visit("requiredUnlockNewMap", self.requiredUnlockNewMap);
        visit("sessionLike", self.sessionLike);
        visit("maxLike", self.maxLike);
        visit("bonusLikeCost", self.bonusLikeCost);
        visit("currentMap", self.currentMap);
        visit("currentTopicInMap", self.currentTopicInMap);
        visit("justUnlockMap", self.justUnlockMap);
        visit("activeModel", FixedLength{self.activeModel});
        visit("currentModel", self.currentModel);
        visit("randomBuyCount", self.randomBuyCount);
        visit("activeEffectBody", FixedLength{self.activeEffectBody});
        visit("currentEffectBody", self.currentEffectBody);
        visit("activeEffectBlink", FixedLength{self.activeEffectBlink});
        visit("currentEffectBlink", self.currentEffectBlink);
        visit("activeEffectFoot", FixedLength{self.activeEffectFoot});
        visit("currentEffectFoot", self.currentEffectFoot);
        visit("whatIsBonus", self.whatIsBonus);
        visit("getFirstNameTag", self.getFirstNameTag);
        visit("queenProgress", self.queenProgress);
        visit("currentRank", self.currentRank);
        visit("currentStar", self.currentStar);
        visit("newStar", self.newStar);
        visit("nameTagIndex", self.nameTagIndex);
        visit("nameTagPath", self.nameTagPath);
        visit("youAreQueen", self.youAreQueen);
        visit("triggerQueenEvent", self.triggerQueenEvent);
        visit("winAnimState", FixedLength{self.winAnimState});
        visit("walkAnimState", FixedLength{self.walkAnimState});
        visit("currentWinAnim", self.currentWinAnim);
        visit("currentWalkAnim", self.currentWalkAnim);
        visit("removeAds", self.removeAds);
        visit("removeAdsTime", self.removeAdsTime);
        visit("activeDailyNoti", self.activeDailyNoti);
        visit("listRemindNoti", self.listRemindNoti);
        visit("inventoryNameList", self.inventoryNameList);
        visit("loginFirstTimeDate", self.loginFirstTimeDate);
        visit("dailyRewardIndex", self.dailyRewardIndex);
        visit("dailyRewardClaimState", FixedLength{self.dailyRewardClaimState});
        visit("visitDailyRewardFirstTime", self.visitDailyRewardFirstTime);
        visit("onlineRewardSessionIndex", self.onlineRewardSessionIndex);
        visit("onlineCountdownDone", self.onlineCountdownDone);
        visit("visitOnlineRewardFirstTime", self.visitOnlineRewardFirstTime);
        visit("achievementPlayTimeStates", FixedLength{self.achievementPlayTimeStates});
        visit("achievementItemColectStates", FixedLength{self.achievementItemColectStates});
        visit("visitAchievementFirstTime", self.visitAchievementFirstTime);
        visit("isRated", self.isRated);
        visit("ignoreFirstTime", self.ignoreFirstTime);
        visit("checkInternet", self.checkInternet);
        visit("triggerCreateActiveTime", self.triggerCreateActiveTime);
    }
};
