// Reading rule of the catalogues: every field that does not read (wrong type, an integer out of
// range, a number past float range, an enumeration value out of its count) is reported as one
// ContentProblem naming the file and the field's path, and keeps the record's default; a list
// entry that does not read keeps its defaults in its place, so that positions still index; the
// rest of the file is read. A missing member keeps the default without a report. The content
// check lists the problems; the game logs them and plays with what was read.
#include "records/catalogue_loader.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "engine/assets/assets.h"
#include "engine/core/json_fields.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"

using engine::FieldReader;

// The records' field tables. In the global namespace beside the records, where the field reader
// finds them; static, so that they stay this file's.
static void ReadFields(const FieldReader& r, TopicItem& out);
// The tables nest: Topic holds a list of TopicItem and ItemReward holds five other kinds of value,
// so they are declared ahead and the definitions below can stand in any order.
static void ReadFields(const FieldReader& r, Topic& out);
static void ReadFields(const FieldReader& r, ReactionData& out);
static void ReadFields(const FieldReader& r, ItemReactionTMP& out);
static void ReadFields(const FieldReader& r, MapData& out);
static void ReadFields(const FieldReader& r, ModelData& out);
static void ReadFields(const FieldReader& r, EffectItem& out);
static void ReadFields(const FieldReader& r, WinAnimItem& out);
static void ReadFields(const FieldReader& r, WalkAnimItem& out);
static void ReadFields(const FieldReader& r, ItemReward& out);
static void ReadFields(const FieldReader& r, DayReward& out);
static void ReadFields(const FieldReader& r, OnceOnlineReward& out);
static void ReadFields(const FieldReader& r, AchievementGift& out);
static void ReadFields(const FieldReader& r, Achievement& out);
static void ReadFields(const FieldReader& r, Rank& out);
static void ReadFields(const FieldReader& r, AudioClipEntry& out);

namespace {

// The largest catalogue is a few hundred KB.
constexpr size_t kMaxCatalogueBytes = size_t(16) << 20;

// Signboard entry of Topics.json; folded into TopicData::lables by slot.
struct LableEntry {
    // The value -1 lies below slot 0, so the range test in ReadTopicsFile drops an entry whose
    // slot did not read. A default of 0 would file its signboard under the first slot, FullDress.
    WhatIsItem whatIsItem = static_cast<WhatIsItem>(-1);  // stays invalid when unreadable
    std::string prefab;
};

// This table stands in the unnamed namespace because LableEntry does: argument-dependent lookup
// searches the namespace of the record, as it does for the global records and their global tables.
void ReadFields(const FieldReader& r, LableEntry& out) {
    r.Field("whatIsItem", out.whatIsItem);
    r.Field("prefab", out.prefab);
}

// One catalogue file: its parsed root, and its problems as ContentProblems naming it.
class Reader {
  public:
    // `problems` may be null, in which case Report logs instead of collecting. The vector is
    // borrowed and must outlive the Reader.
    Reader(std::string file, std::vector<ContentProblem>* problems)
        : file_(std::move(file)),
          problems_(problems),
          sink_([this](const engine::FieldProblem& p) { Report(p.path, p.message); }) {}
    // The sink holds this object's address, so a copy would go on reporting through the original,
    // even after its end. Deleting the copy operations also stops the compiler from adding moves,
    // which would break the sink in the same way.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // A reader at the file's root object; at nothing (so that no field reads), after one
    // problem naming the file, when it is missing or not a JSON object.
    FieldReader Open(const std::string& contentRoot) {
        std::string why;
        // The bound is 16 << 20 = 16777216 bytes. `why` serves both this call and the parse below,
        // so each failure branch prints the reason of its own step.
        std::optional<std::string> text =
            engine::ReadFile(contentRoot + "/" + file_, kMaxCatalogueBytes, &why);
        // Each failure gives one report with an empty field path, which stands for the whole file.
        // The content check relies on that mark to leave out its tests of a catalogue that did not
        // open.
        if (!text) {
            Report({}, engine::Str("missing or unreadable catalogue file (", why, ")"));
        } else if (nlohmann::json root = engine::ParseJson(*text, &why); root.is_discarded()) {
            Report({}, engine::Str("not a JSON object: ", why));
        } else if (!root.is_object()) {
            Report({}, "not a JSON object");
        } else {
            // This is the one place where root_ is filled, so after any failure it is still JSON
            // null. The document is moved into a member because the returned reader is used after
            // this function has ended.
            root_ = std::move(root);
        }
        // The reader is returned on success and failure alike, so the caller needs no test. Its
        // reports end in this object's Report, so it must not be used after the Reader is gone.
        return FieldReader(root_, sink_);
    }

    // Collected problems keep their three parts apart; logged ones are joined with colons. An
    // empty field drops the middle part, so a broken file logs as "Catalogue/Maps.json: not a JSON
    // object" and not with two colons in a row.
    void Report(const std::string& field, const std::string& message) {
        if (problems_) {
            problems_->push_back({file_, field, message});
        } else if (field.empty()) {
            engine::LogError(file_, ": ", message);
        } else {
            engine::LogError(file_, ": ", field, ": ", message);
        }
    }

  private:
    std::string file_;
    // Not owned; null selects logging.
    std::vector<ContentProblem>* problems_;
    engine::FieldSink sink_;
    // Stays null until Open has parsed an object.
    nlohmann::json root_;
};

// One file of a catalogue: its address under the content root and its field table, which reads
// the members the file holds into the catalogue.
template <class T>
struct CatalogueFile {
    // A view, not a copy: the text must outlive the entry. The k...File constants passed here are
    // string literals, which last for the whole run.
    std::string_view file;
    // The pointer's type names the catalogue T. That is what picks one function when a loader
    // passes the overloaded name ReadFields.
    void (*readFields)(const FieldReader& root, T& catalogue);
};

// A catalogue read from its files in order: each opened, parsed and read by its field table,
// its problems reported naming it. A file that does not open is one problem and leaves the
// members it holds at their defaults.
template <class T>
T LoadCatalogue(std::initializer_list<CatalogueFile<T>> files, const std::string& contentRoot,
                std::vector<ContentProblem>* problems) {
    // One object goes through all the files, so each file's table must set members that no other
    // table of the same catalogue sets. For TopicData, a second table that assigned `topics` would
    // replace what the first had read.
    T catalogue;
    for (const CatalogueFile<T>& file : files) {
        // A new Reader for each file gives its problems the right file name. It lives until the
        // end of the loop body, which covers the whole use of the FieldReader taken from it.
        Reader reader(std::string(file.file), problems);
        // The table runs even when the file did not open. ReadTopicsFile depends on this: it still
        // sizes the signboard list to one entry per slot.
        file.readFields(reader.Open(contentRoot), catalogue);
    }
    return catalogue;
}

// The member "rewardTime" of `r`, as [hours, minutes, seconds]: all three or none.
void ReadRewardTime(const FieldReader& r, RewardTime& out) {
    // Left unset on purpose: the values are used only after FieldNumbers has returned something
    // other than 0. On 0 the function leaves `out` as it was, so the record keeps its default
    // time. The array [0, 5, 30] gives 0 hours, 5 minutes and 30 seconds.
    float parts[3];
    if (r.FieldNumbers("rewardTime", parts, 3, "[hours, minutes, seconds]") == 0) return;
    out = {parts[0], parts[1], parts[2]};
}

// LableFor returns a reference, so its empty answer needs an object that outlives the call.
const std::string kNoLable;

}  // namespace

// [SECTION] Field tables

static void ReadFields(const FieldReader& r, TopicItem& out) {
    r.Field("whatIsItem", out.whatIsItem);
    r.Field("itemPath", out.itemPath);
}

// The topicID is stored as written and does not decide where the topic lands: the accessors below
// go by list position. CheckTopics reports an id that differs from its position.
static void ReadFields(const FieldReader& r, Topic& out) {
    r.Field("topicName", out.topicName);
    r.Field("topicID", out.topicID);
    r.Field("topicUnlock", out.topicUnlock);
    r.Field("topicImage", out.topicImage);
    r.Field("topicIcon", out.topicIcon);
    // Each list entry is read by the TopicItem table above. An entry that fails keeps its place,
    // so round numbers still match list positions.
    r.Field("topicItem", out.topicItem);
}

static void ReadFields(const FieldReader& r, ReactionData& out) {
    r.Field("clipName", out.clipName);
    r.Field("tmpSprite", out.tmpSprite);
}

// The content check goes by an entry's position in the list as its tier and does not look at the
// `tier` member.
static void ReadFields(const FieldReader& r, ItemReactionTMP& out) {
    r.Field("tier", out.tier);
    r.Field("reaction", out.reaction);
}

static void ReadFields(const FieldReader& r, MapData& out) {
    r.Field("mapImg", out.mapImg);
    r.Field("mapImgPopup", out.mapImgPopup);
    r.Field("mapId", out.mapId);
    r.Field("name", out.name);
    // Here topicInMap is a list of 0-based topic indexes. The TopicData member of the same name is
    // the list of the maps themselves.
    r.Field("topicInMap", out.topicInMap);
}

static void ReadFields(const FieldReader& r, ModelData& out) {
    r.Field("modelID", out.modelID);
    r.Field("modelName", out.modelName);
    r.Field("modelUiImg", out.modelUiImg);
    r.Field("modelType", out.modelType);
    r.Field("skinMat", out.skinMat);
    r.Field("emotionMat", out.emotionMat);
    r.Field("shirtMat", out.shirtMat);
    r.Field("skirtMat", out.skirtMat);
    // hairPath and shoePath are written without the ".prefab" ending, unlike item addresses;
    // CheckModels reports one that carries it.
    r.Field("hairPath", out.hairPath);
    r.Field("shoePath", out.shoePath);
    r.Field("modelWalkAnim", out.modelWalkAnim);
    r.Field("modelWinAnim", out.modelWinAnim);
}

static void ReadFields(const FieldReader& r, EffectItem& out) {
    r.Field("effectID", out.effectID);
    r.Field("effectImg", out.effectImg);
    r.Field("effectType", out.effectType);
    // A text here says that the effect is given by a reward; CheckCustomize then looks for a
    // reward that grants the same type and id.
    r.Field("claimFrom", out.claimFrom);
}

static void ReadFields(const FieldReader& r, WinAnimItem& out) {
    r.Field("winItemID", out.winItemID);
    r.Field("winItemName", out.winItemName);
    r.Field("winItemImg", out.winItemImg);
}

static void ReadFields(const FieldReader& r, WalkAnimItem& out) {
    r.Field("walkItemID", out.walkItemID);
    r.Field("walkItemName", out.walkItemName);
    r.Field("walkItemImg", out.walkItemImg);
}

// Every member is read whatever the kind of reward. whatIsReward then tells which of them count:
// CheckReward looks at `ruby` for a Ruby reward, at `items` and `itemIcon` for an Item, and so on.
static void ReadFields(const FieldReader& r, ItemReward& out) {
    r.Field("whatIsReward", out.whatIsReward);
    r.Field("ruby", out.ruby);
    r.Field("items", out.items);
    r.Field("itemIcon", out.itemIcon);
    r.Field("itemTopic", out.itemTopic);
    r.Field("effects", out.effects);
    r.Field("winAnim", out.winAnim);
    r.Field("walkAnim", out.walkAnim);
    r.Field("modelData", out.modelData);
}

static void ReadFields(const FieldReader& r, DayReward& out) {
    r.Field("needAdsToClaim", out.needAdsToClaim);
    r.Field("iconImg", out.iconImg);
    r.Field("itemRewardInDays", out.itemRewardInDays);
}

static void ReadFields(const FieldReader& r, OnceOnlineReward& out) {
    r.Field("onlineRewardIndex", out.onlineRewardIndex);
    // The wait is written as an array of three numbers, so it goes through ReadRewardTime instead
    // of Field.
    ReadRewardTime(r, out.rewardTime);
    r.Field("itemInOnlineReward", out.itemInOnlineReward);
}

// Both gifts of an Achievement use this table. Despite its name, itemRewardInDays is here simply
// the list of rewards in the gift.
static void ReadFields(const FieldReader& r, AchievementGift& out) {
    r.Field("itemRewardInDays", out.itemRewardInDays);
}

static void ReadFields(const FieldReader& r, Achievement& out) {
    r.Field("topicName", out.topicName);
    r.Field("modelImg", out.modelImg);
    r.Field("collectItem", out.collectItem);
    // These are item names in the form ItemNameFromAddress returns, not addresses.
    // CheckAchievements matches them exactly against the names that cards and rewards give.
    r.Field("collectItemName", out.collectItemName);
    r.Field("giftPlayTime", out.giftPlayTime);
    r.Field("giftCollectItem", out.giftCollectItem);
}

static void ReadFields(const FieldReader& r, Rank& out) {
    r.Field("rank", out.rank);
    r.Field("star", out.star);
    r.Field("nameTagPath", out.nameTagPath);
}

static void ReadFields(const FieldReader& r, AudioClipEntry& out) {
    r.Field("clipName", out.clipName);
    r.Field("clipReference", out.clipReference);
}

// [SECTION] Catalogue files
// What each file holds: its members, read into the catalogue it belongs to.

static void ReadTopicsFile(const FieldReader& r, TopicData& out) {
    r.Field("topics", out.topics);
    r.Field("fixedTopics", out.fixedTopics);
    r.Field("unlockTopic", out.unlockTopic);
    // The file lists signboards as pairs of slot and address in any order, while TopicData::lables
    // is indexed by slot. The pairs are read into this local list first and then placed.
    std::vector<LableEntry> lables;
    r.Field("lables", lables);
    // Every slot gets an empty string, so the list always has kWhatIsItemCount entries, and a slot
    // the file does not name reads as "no signboard".
    out.lables.assign(kWhatIsItemCount, std::string());
    // A slot named twice keeps its first signboard.
    for (size_t i = 0; i < lables.size(); ++i) {
        // An entry whose slot did not read still holds -1 and is passed over here, before the
        // value is used as an index.
        int slotIndex = int(lables[i].whatIsItem);
        if (slotIndex < 0 || slotIndex >= kWhatIsItemCount) continue;
        std::string& slot = out.lables[size_t(slotIndex)];
        // An empty string marks a free slot, so an entry with an empty prefab does not take it:
        // after {1, ""} a later {1, "a.prefab"} still fills slot 1.
        if (!slot.empty()) {
            // The path is rebuilt from the entry's place in the file, such as
            // "lables[4].whatIsItem" for the fifth entry. This works because entries that do not
            // read keep their places in the list.
            r.Member("lables")
                .Entry(i)
                .Member("whatIsItem")
                .Problem("this slot already has a signboard");
            continue;
        }
        slot = std::move(lables[i].prefab);
    }
}

// List order is the map numbering: the first entry describes map 1, which FindMap relies on.
static void ReadMapsFile(const FieldReader& r, TopicData& out) {
    r.Field("topicInMap", out.topicInMap);
}

// Fills a TopicData member that the other two files leave alone, so the order of the three files
// changes only the order of the problems.
static void ReadReactionsFile(const FieldReader& r, TopicData& out) {
    r.Field("itemReactionTMPs", out.itemReactionTMPs);
}

static void ReadFields(const FieldReader& r, AllModelData& out) {
    r.Field("modelData", out.modelData);
}

static void ReadFields(const FieldReader& r, CustomizeData& out) {
    r.Field("effectItems", out.effectItems);
    r.Field("winItems", out.winItems);
    r.Field("walkItems", out.walkItems);
}

static void ReadFields(const FieldReader& r, DailyRewardData& out) {
    r.Field("dayRewards", out.dayRewards);
}

static void ReadFields(const FieldReader& r, OnlineRewardData& out) {
    r.Field("onceOnlineReward", out.onceOnlineReward);
}

static void ReadFields(const FieldReader& r, AchievementData& out) {
    r.Field("achievements", out.achievements);
}

static void ReadFields(const FieldReader& r, QueenEventData& out) {
    r.Field("startPointPath", out.startPointPath);
    r.Field("middelPointPath", out.middelPointPath);
    r.Field("lastPointPath", out.lastPointPath);
    r.Field("playerRoadLocalPos", out.playerRoadLocalPos);
    r.Field("playerPointLocalPos", out.playerPointLocalPos);
    r.Field("playerLastPointLocalPos", out.playerLastPointLocalPos);
    r.Field("spawnPosRate", out.spawnPosRate);
    r.Field("spawnPosConnect", out.spawnPosConnect);
    r.Field("rank", out.rank);
}

// The two lists are keyed differently: a clipList entry carries its own clipName number, while
// bgAudioClips is a bare list that the content check expects to hold one clip per map.
static void ReadFields(const FieldReader& r, AudioClipData& out) {
    r.Field("clipList", out.clipList);
    r.Field("bgAudioClips", out.bgAudioClips);
}

// [SECTION] Loading

std::string DefaultContentRoot() {
    return engine::Assets::ContentRoot();
}

TopicData LoadTopicData(const std::string& contentRoot, std::vector<ContentProblem>* problems) {
    // The three files are independent: when one does not open, the members of the other two are
    // still read into the same TopicData.
    return LoadCatalogue<TopicData>({{kTopicsFile, ReadTopicsFile},
                                     {kMapsFile, ReadMapsFile},
                                     {kReactionsFile, ReadReactionsFile}},
                                    contentRoot, problems);
}

AllModelData LoadAllModelData(const std::string& contentRoot,
                              std::vector<ContentProblem>* problems) {
    // ReadFields names many overloads. The function pointer in CatalogueFile<AllModelData> fits
    // just the one that takes an AllModelData, and the single-file loaders below choose theirs in
    // the same way.
    return LoadCatalogue<AllModelData>({{kModelsFile, ReadFields}}, contentRoot, problems);
}

CustomizeData LoadCustomizeData(const std::string& contentRoot,
                                std::vector<ContentProblem>* problems) {
    return LoadCatalogue<CustomizeData>({{kCustomizeFile, ReadFields}}, contentRoot, problems);
}

DailyRewardData LoadDailyRewardData(const std::string& contentRoot,
                                    std::vector<ContentProblem>* problems) {
    return LoadCatalogue<DailyRewardData>({{kDailyRewardFile, ReadFields}}, contentRoot, problems);
}

OnlineRewardData LoadOnlineRewardData(const std::string& contentRoot,
                                      std::vector<ContentProblem>* problems) {
    return LoadCatalogue<OnlineRewardData>({{kOnlineRewardFile, ReadFields}}, contentRoot,
                                           problems);
}

AchievementData LoadAchievementData(const std::string& contentRoot,
                                    std::vector<ContentProblem>* problems) {
    return LoadCatalogue<AchievementData>({{kAchievementsFile, ReadFields}}, contentRoot, problems);
}

QueenEventData LoadQueenEventData(const std::string& contentRoot,
                                  std::vector<ContentProblem>* problems) {
    return LoadCatalogue<QueenEventData>({{kQueenEventFile, ReadFields}}, contentRoot, problems);
}

AudioClipData LoadAudioClipData(const std::string& contentRoot,
                                std::vector<ContentProblem>* problems) {
    return LoadCatalogue<AudioClipData>({{kAudioClipsFile, ReadFields}}, contentRoot, problems);
}

Catalogues LoadCatalogues(const std::string& contentRoot, std::vector<ContentProblem>* problems) {
    // The loads run one after the other and none stops the rest, so `problems` lists the faults in
    // this catalogue order.
    Catalogues c;
    c.topicData = LoadTopicData(contentRoot, problems);
    c.allModelData = LoadAllModelData(contentRoot, problems);
    c.customizeData = LoadCustomizeData(contentRoot, problems);
    c.dailyRewardData = LoadDailyRewardData(contentRoot, problems);
    c.onlineRewardData = LoadOnlineRewardData(contentRoot, problems);
    c.achievementData = LoadAchievementData(contentRoot, problems);
    c.queenEventData = LoadQueenEventData(contentRoot, problems);
    c.audioClipData = LoadAudioClipData(contentRoot, problems);
    return c;
}

// [SECTION] Index rules

const Topic* FindTopic(const TopicData& data, int topicIndex) {
    // The returned pointer leads into data.topics, so it holds only while that list is neither
    // changed nor destroyed. The other Find functions return pointers of the same kind.
    if (topicIndex < 0 || size_t(topicIndex) >= data.topics.size()) return nullptr;
    return &data.topics[size_t(topicIndex)];
}

const Topic* FindTopicByNumber(const TopicData& data, int topicNumber) {
    // A number out of range becomes index -1, which FindTopic turns into nullptr, so no test is
    // needed between the two calls.
    return FindTopic(data, TopicIndexFromNumber(data, topicNumber));
}

int TopicIndexFromNumber(const TopicData& data, int topicNumber) {
    // With 12 topics, number 1 gives index 0, number 12 gives 11, and both 0 and 13 give -1.
    if (topicNumber < 1 || size_t(topicNumber) > data.topics.size()) return -1;
    return topicNumber - 1;
}

const Topic* FixedTopicForPlay(const TopicData& data, int playTime) {
    // Two limits apply: the number of plays that have a fixed topic, and the length of the list as
    // read, which may be shorter.
    if (playTime < 1 || playTime > kFixedTopicPlays) return nullptr;
    if (size_t(playTime) > data.fixedTopics.size()) return nullptr;
    // Two steps from 1-based to 0-based: play 1 reads fixedTopics[0], and if that holds topic
    // number 3 the result is topics[2].
    return FindTopicByNumber(data, data.fixedTopics[size_t(playTime - 1)]);
}

int UnlockTopicIndex(const TopicData& data, int unlockPosition) {
    // The position is 0-based but the number stored there is 1-based: position 0 holding 4 gives
    // topic index 3.
    if (unlockPosition < 0 || size_t(unlockPosition) >= data.unlockTopic.size()) return -1;
    return TopicIndexFromNumber(data, data.unlockTopic[size_t(unlockPosition)]);
}

const MapData* FindMap(const TopicData& data, int mapNumber) {
    if (mapNumber < 1 || size_t(mapNumber) > data.topicInMap.size()) return nullptr;
    return &data.topicInMap[size_t(mapNumber - 1)];
}

const std::string& LableFor(const TopicData& data, WhatIsItem slot) {
    // A value of -1 turns into a huge index here, so the one comparison below covers both ends. It
    // also covers a TopicData that was never loaded and has no slots at all.
    size_t i = size_t(slot);
    return i < data.lables.size() ? data.lables[i] : kNoLable;
}

const ModelData* FindModel(const AllModelData& data, int modelIndex) {
    if (modelIndex < 0 || size_t(modelIndex) >= data.modelData.size()) return nullptr;
    return &data.modelData[size_t(modelIndex)];
}

const Achievement* FindAchievement(const AchievementData& data, int topicID) {
    // The id is used directly as a list position, so the achievements must be written in topicID
    // order.
    if (topicID < 0 || size_t(topicID) >= data.achievements.size()) return nullptr;
    return &data.achievements[size_t(topicID)];
}

// [SECTION] Addresses

std::string MapAddress(int mapNumber) {
    // The number is neither padded nor checked: 3 gives "Map/Map_3.prefab", and 0 would give an
    // address too.
    return engine::Str("Map/Map_", mapNumber, ".prefab");
}

std::string EffectAddress(EffectType type, int effectID) {
    // Whatever is neither Body nor Blink falls through to the foot folder, so a new effect type
    // needs its own branch. Foot with id 2 gives "FootEffect/ef_2.prefab".
    const char* folder = type == EffectType::Body    ? "BodyEffect"
                         : type == EffectType::Blink ? "BlinkEffect"
                                                     : "FootEffect";
    return engine::Str(folder, "/ef_", effectID, ".prefab");
}

std::string RoadAddress(int piece) {
    // The 0 is fixed text, not padding to two digits: piece 3 gives "Road/Road_03.prefab", but
    // piece 10 would give "Road/Road_010.prefab". SkyAddress builds its text in the same way.
    return engine::Str("Road/Road_0", piece, ".prefab");
}

std::string SkyAddress(int piece) {
    return engine::Str("Sky/Sky_0", piece, ".prefab");
}

std::string ItemNameFromAddress(std::string_view address) {
    size_t slash = address.find('/');
    if (slash == std::string_view::npos) return {};
    // The search starts after the slash, so a dot in the folder name is not taken for the end of
    // the item name.
    size_t dot = address.find('.', slash + 1);
    if (dot == std::string_view::npos) return {};
    // For "Hat/cap.prefab" the slash is at 3 and the dot at 7, so 7 - 3 - 1 = 3 characters are
    // copied: "cap". The first dot ends the name, so "Hat/cap.v2.prefab" gives "cap" as well.
    return std::string(address.substr(slash + 1, dot - slash - 1));
}

std::string_view WhatIsItemName(WhatIsItem slot) {
    // The names stand in the order of the enumeration's values, because the value is the index.
    // They are also folder names: the content check expects a round's item under "<name>/", so
    // renaming one means moving its files.
    static constexpr std::string_view kNames[kWhatIsItemCount] = {
        "FullDress", "Shirt", "Skirt", "Hair", "Glass", "Shoe", "Hat", "Neck", "Wing", "Effect"};
    size_t i = size_t(slot);
    return i < size_t(kWhatIsItemCount) ? kNames[i] : std::string_view("?");
}
