// Reads the authored catalogues from JSON under the content root and answers the index rules
// (topic numbers vs topic indexes, map numbers vs map entries, built asset addresses).
//
// Files, under <content root>/Catalogue/, each a JSON object whose members are named as the
// record fields; enumerations are their numeric values; vectors are [x, y, z]:
//   Topics.json        TopicData: topics, fixedTopics, unlockTopic, and
//                      lables as a list of {"whatIsItem": n, "prefab": address}
//   Maps.json          TopicData: topicInMap
//   Reactions.json     TopicData: itemReactionTMPs
//   Models.json        AllModelData
//   Customize.json     CustomizeData
//   DailyReward.json   DailyRewardData
//   OnlineReward.json  OnlineRewardData (rewardTime as [hours, minutes, seconds])
//   Achievements.json  AchievementData
//   QueenEvent.json    QueenEventData
//   AudioClips.json    AudioClipData
// A missing member keeps the record's default. Bad data (unreadable file, wrong type, an
// enumeration value out of range) is reported as one line naming the file and the field and
// loading goes on with what is readable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/catalogue.h"

// [SECTION] Loading

// One fault in the content: `file` relative to the content root ("Catalogue/Topics.json"),
// `field` a path into it ("topics[3].topicItem[2].itemPath[1]"; empty for the whole file).
struct ContentProblem {
    std::string file;
    std::string field;
    std::string message;
};

// The content folder every loader reads: engine::Assets::ContentRoot(), the build's
// CATWALK_CONTENT_DIR unless the command line chose another.
std::string DefaultContentRoot();

// Each loader reads its file(s) from `contentRoot`. Problems go to `problems` when given,
// otherwise each is logged as one error line "<file>: <field>: <message>".
TopicData LoadTopicData(const std::string& contentRoot = DefaultContentRoot(),
                        std::vector<ContentProblem>* problems = nullptr);
AllModelData LoadAllModelData(const std::string& contentRoot = DefaultContentRoot(),
                              std::vector<ContentProblem>* problems = nullptr);
CustomizeData LoadCustomizeData(const std::string& contentRoot = DefaultContentRoot(),
                                std::vector<ContentProblem>* problems = nullptr);
DailyRewardData LoadDailyRewardData(const std::string& contentRoot = DefaultContentRoot(),
                                    std::vector<ContentProblem>* problems = nullptr);
OnlineRewardData LoadOnlineRewardData(const std::string& contentRoot = DefaultContentRoot(),
                                      std::vector<ContentProblem>* problems = nullptr);
AchievementData LoadAchievementData(const std::string& contentRoot = DefaultContentRoot(),
                                    std::vector<ContentProblem>* problems = nullptr);
QueenEventData LoadQueenEventData(const std::string& contentRoot = DefaultContentRoot(),
                                  std::vector<ContentProblem>* problems = nullptr);
AudioClipData LoadAudioClipData(const std::string& contentRoot = DefaultContentRoot(),
                                std::vector<ContentProblem>* problems = nullptr);

// Every catalogue at once.
struct Catalogues {
    TopicData topicData;
    AllModelData allModelData;
    CustomizeData customizeData;
    DailyRewardData dailyRewardData;
    OnlineRewardData onlineRewardData;
    AchievementData achievementData;
    QueenEventData queenEventData;
    AudioClipData audioClipData;
};
Catalogues LoadCatalogues(const std::string& contentRoot = DefaultContentRoot(),
                          std::vector<ContentProblem>* problems = nullptr);

// Catalogue file names relative to the content root, in the order above.
inline constexpr std::string_view kTopicsFile = "Catalogue/Topics.json";
inline constexpr std::string_view kMapsFile = "Catalogue/Maps.json";
inline constexpr std::string_view kReactionsFile = "Catalogue/Reactions.json";
inline constexpr std::string_view kModelsFile = "Catalogue/Models.json";
inline constexpr std::string_view kCustomizeFile = "Catalogue/Customize.json";
inline constexpr std::string_view kDailyRewardFile = "Catalogue/DailyReward.json";
inline constexpr std::string_view kOnlineRewardFile = "Catalogue/OnlineReward.json";
inline constexpr std::string_view kAchievementsFile = "Catalogue/Achievements.json";
inline constexpr std::string_view kQueenEventFile = "Catalogue/QueenEvent.json";
inline constexpr std::string_view kAudioClipsFile = "Catalogue/AudioClips.json";

// [SECTION] Index rules
// Topic index: 0-based position in `topics` (what the profile's topic lists hold).
// Topic number: topic index + 1 (what fixedTopics and unlockTopic hold).
// Map number: 1-based; map n is described by topicInMap[n - 1].
// Every accessor returns nullptr (or -1) when its argument is out of range.

const Topic* FindTopic(const TopicData& data, int topicIndex);
const Topic* FindTopicByNumber(const TopicData& data, int topicNumber);
// Topic index of a 1-based topic number; -1 when no such topic.
int TopicIndexFromNumber(const TopicData& data, int topicNumber);
// The fixed topic of play `playTime` (1 to 5: fixedTopics[playTime - 1]); nullptr otherwise.
const Topic* FixedTopicForPlay(const TopicData& data, int playTime);
// Topic index unlocked at position `unlockPosition` (0-based) of unlockTopic; -1 if none.
int UnlockTopicIndex(const TopicData& data, int unlockPosition);
const MapData* FindMap(const TopicData& data, int mapNumber);
// Signboard template of a slot; "" when the catalogue has none.
const std::string& LableFor(const TopicData& data, WhatIsItem slot);

// The model at a model index (its list position, equal to its modelID).
const ModelData* FindModel(const AllModelData& data, int modelIndex);
// The achievement of a topic id.
const Achievement* FindAchievement(const AchievementData& data, int topicID);

// [SECTION] Addresses built from catalogue numbers

std::string MapAddress(int mapNumber);                     // "Map/Map_{n}.prefab"
std::string EffectAddress(EffectType type, int effectID);  // "BodyEffect/ef_{id}.prefab", ...
std::string RoadAddress(int piece);                        // "Road/Road_0{n}.prefab"
std::string SkyAddress(int piece);                         // "Sky/Sky_0{n}.prefab"
// An item's name (its inventory name): the text between the address's first "/" and the
// following "." ("Hat/beach_straw_hat.prefab" -> "beach_straw_hat"); "" when there is none.
std::string ItemNameFromAddress(std::string_view address);
// Name of an enumeration value ("FullDress", "Body"), as item folders and messages use it.
std::string_view WhatIsItemName(WhatIsItem slot);
