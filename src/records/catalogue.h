// The game's authored content as plain read-only records: topics and the items of each
// choosing round, runway maps, character models, cosmetic effects and animations, reward
// tables, achievements, queen-event ranks, reactions and the sound table.
// catalogue_loader.h reads them from content/Catalogue/*.json and gives the index helpers;
// content_validator.h checks them. Asset references are addresses: relative paths under the
// content root ("Map/Map_1.prefab", "Sprites/Topics/gala_night.png").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

// [SECTION] Enumerations
// The numeric values are stored in the save file and in the catalogues: never renumber. Each
// declares EnumCount (its values are 0 .. count - 1) and EnumTypeName (its name in messages),
// which the readers' range checks use (engine/core/json_fields.h).

// Outfit slot of an item.
enum class WhatIsItem : int {
    FullDress = 0,
    Shirt = 1,
    Skirt = 2,
    Hair = 3,
    Glass = 4,
    Shoe = 5,
    Hat = 6,
    Neck = 7,
    Wing = 8,
    Effect = 9,
};
constexpr int EnumCount(WhatIsItem) {
    return 10;
}
constexpr std::string_view EnumTypeName(WhatIsItem) {
    return "WhatIsItem";
}
inline constexpr int kWhatIsItemCount = EnumCount(WhatIsItem{});

// Skill of a computer contestant.
enum class BotIQ : int {
    Disability = 0,
    Down = 1,
    Verylow = 2,
    Low = 3,
    Medium = 4,
    High = 5,
    Genius = 6,
};
constexpr int EnumCount(BotIQ) {
    return 7;
}
constexpr std::string_view EnumTypeName(BotIQ) {
    return "BotIQ";
}

// How a character model is unlocked.
enum class ModelType : int { Free = 0, Ruby = 1, Ads = 2 };
constexpr int EnumCount(ModelType) {
    return 3;
}
constexpr std::string_view EnumTypeName(ModelType) {
    return "ModelType";
}
inline constexpr int kModelTypeCount = EnumCount(ModelType{});

// Body region hidden under an item.
enum class WhereInvisible : int {
    Arm_L_1 = 0,
    Arm_L_2 = 1,
    Arm_R_1 = 2,
    Arm_R_2 = 3,
    Hand_L = 4,
    Hand_R = 5,
    Leg_L_1 = 6,
    Leg_L_2 = 7,
    Leg_R_1 = 8,
    Leg_R_2 = 9,
    Torso_1 = 10,
    Torso_2 = 11,
    Head = 12,
};
constexpr int EnumCount(WhereInvisible) {
    return 13;
}
constexpr std::string_view EnumTypeName(WhereInvisible) {
    return "WhereInvisible";
}

enum class WhatIsCharacter : int { Bot = 0, Player = 1 };
constexpr int EnumCount(WhatIsCharacter) {
    return 2;
}
constexpr std::string_view EnumTypeName(WhatIsCharacter) {
    return "WhatIsCharacter";
}

// The two gifts of an achievement.
enum class WhatIsAchievementReward : int { PlayTime = 0, ItemCollect = 1 };
constexpr int EnumCount(WhatIsAchievementReward) {
    return 2;
}
constexpr std::string_view EnumTypeName(WhatIsAchievementReward) {
    return "WhatIsAchievementReward";
}

// Kind of one reward line (ItemReward).
enum class WhatIsReward : int { Ruby = 0, Item = 1, Effect = 2, Model = 3, Anim = 4 };
constexpr int EnumCount(WhatIsReward) {
    return 5;
}
constexpr std::string_view EnumTypeName(WhatIsReward) {
    return "WhatIsReward";
}
inline constexpr int kWhatIsRewardCount = EnumCount(WhatIsReward{});

// Scene kind of an ad button.
enum class WhatIsScene : int { Home = 0, Customize = 1 };
constexpr int EnumCount(WhatIsScene) {
    return 2;
}
constexpr std::string_view EnumTypeName(WhatIsScene) {
    return "WhatIsScene";
}

enum class AnimType : int { Win = 0, Walk = 1 };
constexpr int EnumCount(AnimType) {
    return 2;
}
constexpr std::string_view EnumTypeName(AnimType) {
    return "AnimType";
}

// Cosmetic effect slot.
enum class EffectType : int { Body = 0, Blink = 1, Foot = 2 };
constexpr int EnumCount(EffectType) {
    return 3;
}
constexpr std::string_view EnumTypeName(EffectType) {
    return "EffectType";
}
inline constexpr int kEffectTypeCount = EnumCount(EffectType{});

// Display state of a daily-reward day card.
enum class DailyState : int { Received = 0, Claim = 1, Reward = 2, Waiting = 3, None = 4 };
constexpr int EnumCount(DailyState) {
    return 5;
}
constexpr std::string_view EnumTypeName(DailyState) {
    return "DailyState";
}
inline constexpr int kDailyStateCount = EnumCount(DailyState{});

// A sound effect. The catalogue stores these values as numbers (clipName fields); the reaction
// words (Gorgeous ... Wow) are values 10 to 24.
enum class ClipName : int {
    ButtonClick = 0,
    Top1 = 1,
    Top2 = 2,
    Lose = 3,
    TimeUp = 4,
    AddRuby = 5,
    UnlockNewMap = 6,
    UnlockNewConcept = 7,
    UnlockNameTag = 8,
    EquipItem = 9,
    Gorgeous = 10,
    Perfect = 11,
    Stunning = 12,
    Wonderful = 13,
    Amazing = 14,
    Attractive = 15,
    Elegant = 16,
    Great = 17,
    Cool = 18,
    Good = 19,
    Nice = 20,
    Pretty = 21,
    Fine = 22,
    NotBad = 23,
    Wow = 24,
    UpgradeLike = 25,
    UpgradeRuby = 26,
};
constexpr int EnumCount(ClipName) {
    return 27;
}
constexpr std::string_view EnumTypeName(ClipName) {
    return "ClipName";
}
inline constexpr int kClipNameCount = EnumCount(ClipName{});
inline constexpr int kReactionClipFirst = static_cast<int>(ClipName::Gorgeous);
inline constexpr int kReactionClipLast = static_cast<int>(ClipName::Wow);

// [SECTION] Sizes the content must respect

inline constexpr int kChoosingRounds = 6;   // topic items per topic, one per round
inline constexpr int kItemCards = 4;        // item addresses per topic item
inline constexpr int kFixedTopicPlays = 5;  // plays 1 to 5 use fixedTopics
inline constexpr int kReactionTiers = 4;    // tier 0: score 5, 1: 3 and 4, 2: 2, 3: 1
inline constexpr int kMinReactionsPerTier[kReactionTiers] = {4, 4, 4, 3};
inline constexpr int kAchievementItems = 6;  // featured items of a topic's achievement
inline constexpr int kMinRanks = 6;          // bots wear the name tags of ranks 0 to 5
inline constexpr int kMinDailyDays = 7;      // the daily popup looks at days 2 and 7
inline constexpr int kBotEffectIds = 4;      // bots wear effect ids 0 to 3 of each type
inline constexpr int kMinModels = 4;         // three bots draw distinct names from the models
inline constexpr int kRoadPieces = 5;        // "Road/Road_0{n}.prefab", n = 1..5
inline constexpr int kSkyPieces = 6;         // "Sky/Sky_0{n}.prefab", n = 1..6
// Lengths of the profile's arrays that catalogue ids index.
inline constexpr int kTopicIdSlots = 50;
inline constexpr int kModelSlots = 1000;
inline constexpr int kEffectSlots = 20;  // per effect type
inline constexpr int kAnimSlots = 50;    // win and walk each
inline constexpr int kDailyDaySlots = 20;

// [SECTION] Topics, reactions and maps (TopicData)

// The slot and the four item templates offered at one choosing round. Card p shows
// itemPath[p]; its score comes from p (1, 2, 3 or 4, 5), never from the item itself.
struct TopicItem {
    WhatIsItem whatIsItem = WhatIsItem::FullDress;
    std::vector<std::string> itemPath;  // item addresses, "<Slot>/<itemName>.prefab"
};

struct Topic {
    std::string topicName;  // shown in the interface and sent with level analytics
    int topicID = 0;        // 0..49; indexes the achievements (the profile's and the catalogue's)
    bool topicUnlock = false;          // authored; the game does not read it
    std::string topicImage;            // picture shown when the topic unlocks
    std::string topicIcon;             // picture shown with the name at level start
    std::vector<TopicItem> topicItem;  // one per choosing round, in round order
};

struct ReactionData {
    int clipName = 0;       // ClipName of the voice line, 10..24
    std::string tmpSprite;  // picture of the reaction text
};

// A reaction tier; tiers are used by list position, `tier` is only a label.
struct ItemReactionTMP {
    int tier = 0;
    std::vector<ReactionData> reaction;
};

// One runway map. Map number n (1-based) is described by entry n - 1.
struct MapData {
    std::string mapImg;           // picture on the map progress bar
    std::string mapImgPopup;      // picture of the new-map popup
    int mapId = 0;                // id used by the capture tool
    std::string name;             // the city's name
    std::vector<int> topicInMap;  // 0-based topic indexes this map unlocks
};

struct TopicData {
    std::vector<Topic> topics;                      // position = topic index (0-based)
    std::vector<int> fixedTopics;                   // 1-based topic numbers of plays 1 to 5
    std::vector<int> unlockTopic;                   // 1-based topic numbers in unlock order
    std::vector<ItemReactionTMP> itemReactionTMPs;  // the 4 reaction tiers
    std::vector<MapData> topicInMap;                // one entry per runway map
    // Signboard template per slot, indexed by WhatIsItem value; "" where a slot has none.
    std::vector<std::string> lables;
};

// [SECTION] Models (AllModelData)

struct ModelData {
    int modelID = 0;        // equals the model's list position (the profile's model index)
    std::string modelName;  // display name; bots take their names from these
    std::string modelUiImg;
    ModelType modelType = ModelType::Free;
    std::string skinMat, emotionMat, shirtMat, skirtMat;  // material addresses
    std::string hairPath, shoePath;           // item addresses without the ".prefab" ending
    std::string modelWalkAnim, modelWinAnim;  // authored; the game does not read them
};

struct AllModelData {
    std::vector<ModelData> modelData;
};

// [SECTION] Cosmetics (CustomizeData)

// A body, blink or foot effect; its template is "<Type>Effect/ef_<effectID>.prefab".
struct EffectItem {
    int effectID = 0;  // 0..19, index into the profile's ownership array of its type
    std::string effectImg;
    EffectType effectType = EffectType::Body;
    std::string claimFrom;  // where it is earned ("" = unlocked by ad in customization)
};

// Win and walk animations; the list position is the animation index ("Win {0}", "CatWalk {0}").
struct WinAnimItem {
    int winItemID = 0;
    std::string winItemName;
    std::string winItemImg;
};

struct WalkAnimItem {
    int walkItemID = 0;
    std::string walkItemName;
    std::string walkItemImg;
};

struct CustomizeData {
    std::vector<EffectItem> effectItems;
    std::vector<WinAnimItem> winItems;
    std::vector<WalkAnimItem> walkItems;
};

// [SECTION] Rewards (daily, online, achievements)

// One reward line; only the fields of its kind matter.
struct ItemReward {
    WhatIsReward whatIsReward = WhatIsReward::Ruby;
    int ruby = 0;           // amount, for Ruby
    std::string items;      // item address, for Item; the item's name goes to the inventory
    std::string itemIcon;   // picture shown for Item and Effect
    std::string itemTopic;  // topic name shown with an item
    EffectItem effects;     // for Effect
    WinAnimItem winAnim;    // for Anim
    WalkAnimItem walkAnim;  // for Anim
    ModelData modelData;    // for Model
};

struct DayReward {
    bool needAdsToClaim = false;
    std::string iconImg;
    std::vector<ItemReward> itemRewardInDays;
};

struct DailyRewardData {
    std::vector<DayReward> dayRewards;  // by day index (0-based), at most 20
};

// Wait before an online gift, counted from launch or from the last claim.
struct RewardTime {
    float hours = 0, minutes = 0, seconds = 0;
};

struct OnceOnlineReward {
    int onlineRewardIndex = 0;  // authored
    RewardTime rewardTime;
    std::vector<ItemReward> itemInOnlineReward;
};

struct OnlineRewardData {
    std::vector<OnceOnlineReward> onceOnlineReward;  // in claim order
};

struct AchievementGift {
    std::vector<ItemReward> itemRewardInDays;
};

struct Achievement {
    std::string topicName;
    std::string modelImg;
    std::vector<std::string> collectItem;      // 6 pictures
    std::vector<std::string> collectItemName;  // 6 item names, as in the inventory
    AchievementGift giftPlayTime;
    AchievementGift giftCollectItem;
};

struct AchievementData {
    std::vector<Achievement> achievements;  // indexed by topic id
};

// [SECTION] Queen event (QueenEventData)

struct Rank {
    int rank = 0;
    int star = 0;
    std::string nameTagPath;  // picture of the rank's name tag
};

struct QueenEventData {
    std::string startPointPath, middelPointPath, lastPointPath;  // road piece templates
    engine::Vec3 playerRoadLocalPos{0.0248f, 0.0036f, -0.0272f};
    engine::Vec3 playerPointLocalPos{0.0066f, 0.0032f, -0.1524f};
    engine::Vec3 playerLastPointLocalPos{0.0081f, 0.0038f, -0.1514f};
    engine::Vec3 spawnPosRate{0.0f, -0.081f, 1.52f};
    engine::Vec3 spawnPosConnect{0.0f, 0.0f, 5.521f};
    std::vector<Rank> rank;  // one per name tag award; at least 6
};

// [SECTION] Sound (AudioClipData)

struct AudioClipEntry {
    int clipName = 0;           // ClipName value, 0..26
    std::string clipReference;  // clip address
};

struct AudioClipData {
    std::vector<AudioClipEntry> clipList;   // one per ClipName
    std::vector<std::string> bgAudioClips;  // music per map: index = map number - 1
};
