#include "records/catalogue_loader.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/assets/assets.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"

using nlohmann::json;

namespace {

// The largest catalogue is a few hundred KB.
constexpr size_t kMaxCatalogueBytes = size_t(16) << 20;

// Names and value counts of the enumerations the catalogues store, for range checks and
// messages.
template <class E>
struct EnumInfo;
template <>
struct EnumInfo<WhatIsItem> {
    static constexpr const char* kName = "WhatIsItem";
    static constexpr int kCount = kWhatIsItemCount;
};
template <>
struct EnumInfo<ModelType> {
    static constexpr const char* kName = "ModelType";
    static constexpr int kCount = kModelTypeCount;
};
template <>
struct EnumInfo<EffectType> {
    static constexpr const char* kName = "EffectType";
    static constexpr int kCount = kEffectTypeCount;
};
template <>
struct EnumInfo<WhatIsReward> {
    static constexpr const char* kName = "WhatIsReward";
    static constexpr int kCount = kWhatIsRewardCount;
};

// Signboard entry of Topics.json; folded into TopicData::lables by slot.
struct LableEntry {
    WhatIsItem whatIsItem = static_cast<WhatIsItem>(-1);  // stays invalid when unreadable
    std::string prefab;
};

// An integer JSON value as an int, when it fits in 32 bits.
bool FitsInt(const json& v, int& out) {
    if (v.is_number_unsigned()) {
        if (v.get<unsigned long long>() > unsigned(std::numeric_limits<int>::max())) return false;
    } else {
        long long n = v.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return false;
    }
    out = v.get<int>();
    return true;
}

// A JSON number a float holds (one past float's range would become infinity).
bool FitsFloat(const json& v) {
    return std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

class Reader;
void ReadFields(Reader& r, const json& j, TopicItem& out);
void ReadFields(Reader& r, const json& j, Topic& out);
void ReadFields(Reader& r, const json& j, ReactionData& out);
void ReadFields(Reader& r, const json& j, ItemReactionTMP& out);
void ReadFields(Reader& r, const json& j, MapData& out);
void ReadFields(Reader& r, const json& j, LableEntry& out);
void ReadFields(Reader& r, const json& j, ModelData& out);
void ReadFields(Reader& r, const json& j, EffectItem& out);
void ReadFields(Reader& r, const json& j, WinAnimItem& out);
void ReadFields(Reader& r, const json& j, WalkAnimItem& out);
void ReadFields(Reader& r, const json& j, ItemReward& out);
void ReadFields(Reader& r, const json& j, DayReward& out);
void ReadFields(Reader& r, const json& j, OnceOnlineReward& out);
void ReadFields(Reader& r, const json& j, AchievementGift& out);
void ReadFields(Reader& r, const json& j, Achievement& out);
void ReadFields(Reader& r, const json& j, Rank& out);
void ReadFields(Reader& r, const json& j, AudioClipEntry& out);

template <class T>
concept Record = requires(Reader& r, const json& j, T& t) {
    ReadFields(r, j, t);
};

// Reads one catalogue file into records, tracking the field path for its reports. A value
// of the wrong type leaves the field as it was and reports one problem.
class Reader {
  public:
    Reader(std::string file, std::vector<ContentProblem>* problems)
        : file_(std::move(file)), problems_(problems) {}

    void Problem(std::string message) { ProblemAt(path_, std::move(message)); }

    void ProblemAt(const std::string& field, std::string message) {
        if (problems_) {
            problems_->push_back({file_, field, std::move(message)});
        } else if (field.empty()) {
            engine::LogError(file_, ": ", message);
        } else {
            engine::LogError(file_, ": ", field, ": ", message);
        }
    }

    // Parses the file; a null value when it is missing or not a JSON object (reported).
    json Open(const std::string& contentRoot) {
        std::string why;
        std::optional<std::string> text =
            engine::ReadFile(contentRoot + "/" + file_, kMaxCatalogueBytes, &why);
        if (!text) {
            Problem(engine::Str("missing or unreadable catalogue file (", why, ")"));
            return nullptr;
        }
        json root = engine::ParseJson(*text, &why);
        if (root.is_discarded() || !root.is_object()) {
            Problem(root.is_discarded() ? engine::Str("not a JSON object: ", why)
                                        : std::string("not a JSON object"));
            return nullptr;
        }
        return root;
    }

    template <class T>
    void Field(const json& object, const char* key, T& out) {
        if (!object.is_object()) return;
        auto it = object.find(key);
        if (it == object.end()) return;
        size_t mark = path_.size();
        if (!path_.empty()) path_ += '.';
        path_ += key;
        Value(*it, out);
        path_.resize(mark);
    }

    void Value(const json& v, int& out) {
        if (!v.is_number_integer()) return Problem("expected an integer");
        int n = 0;
        if (!FitsInt(v, n)) return Problem("integer out of range");
        out = n;
    }

    void Value(const json& v, float& out) {
        if (!v.is_number()) return Problem("expected a number");
        if (!FitsFloat(v)) return Problem("number out of range");
        out = v.get<float>();
    }

    void Value(const json& v, bool& out) {
        if (!v.is_boolean()) return Problem("expected true or false");
        out = v.get<bool>();
    }

    void Value(const json& v, std::string& out) {
        if (!v.is_string()) return Problem("expected a text");
        out = v.get<std::string>();
    }

    template <class E>
    requires std::is_enum_v<E>
    void Value(const json& v, E& out) {
        if (!v.is_number_integer()) return Problem(engine::Str("expected a ", EnumInfo<E>::kName));
        int n = 0;
        if (!FitsInt(v, n) || n < 0 || n >= EnumInfo<E>::kCount) {
            return Problem(engine::Str(v.dump(), " is not a ", EnumInfo<E>::kName, " (0..",
                                       EnumInfo<E>::kCount - 1, ")"));
        }
        out = static_cast<E>(n);
    }

    void Value(const json& v, engine::Vec3& out) {
        ReadTriple(v, {&out.x, &out.y, &out.z}, "expected [x, y, z]");
    }

    void Value(const json& v, RewardTime& out) {
        ReadTriple(v, {&out.hours, &out.minutes, &out.seconds},
                   "expected [hours, minutes, seconds]");
    }

    template <class T>
    void Value(const json& v, std::vector<T>& out) {
        if (!v.is_array()) return Problem("expected a list");
        out.clear();
        out.reserve(v.size());
        size_t mark = path_.size();
        for (size_t i = 0; i < v.size(); ++i) {
            path_ += engine::Str('[', i, ']');
            T item{};
            Value(v[i], item);
            out.push_back(std::move(item));
            path_.resize(mark);
        }
    }

    template <Record T>
    void Value(const json& v, T& out) {
        if (!v.is_object()) return Problem("expected an object");
        ReadFields(*this, v, out);
    }

  private:
    // Three numbers into three floats, all or none.
    void ReadTriple(const json& v, std::array<float*, 3> parts, const char* shape) {
        if (!v.is_array() || v.size() != 3) return Problem(shape);
        for (size_t i = 0; i < 3; ++i) {
            if (!v[i].is_number()) return Problem(shape);
            if (!FitsFloat(v[i])) return Problem("number out of range");
        }
        for (size_t i = 0; i < 3; ++i) {
            *parts[i] = v[i].get<float>();
        }
    }

    std::string file_;
    std::string path_;
    std::vector<ContentProblem>* problems_;
};

void ReadFields(Reader& r, const json& j, TopicItem& out) {
    r.Field(j, "whatIsItem", out.whatIsItem);
    r.Field(j, "itemPath", out.itemPath);
}

void ReadFields(Reader& r, const json& j, Topic& out) {
    r.Field(j, "topicName", out.topicName);
    r.Field(j, "topicID", out.topicID);
    r.Field(j, "topicUnlock", out.topicUnlock);
    r.Field(j, "topicImage", out.topicImage);
    r.Field(j, "topicIcon", out.topicIcon);
    r.Field(j, "topicItem", out.topicItem);
}

void ReadFields(Reader& r, const json& j, ReactionData& out) {
    r.Field(j, "clipName", out.clipName);
    r.Field(j, "tmpSprite", out.tmpSprite);
}

void ReadFields(Reader& r, const json& j, ItemReactionTMP& out) {
    r.Field(j, "tier", out.tier);
    r.Field(j, "reaction", out.reaction);
}

void ReadFields(Reader& r, const json& j, MapData& out) {
    r.Field(j, "mapImg", out.mapImg);
    r.Field(j, "mapImgPopup", out.mapImgPopup);
    r.Field(j, "mapId", out.mapId);
    r.Field(j, "name", out.name);
    r.Field(j, "topicInMap", out.topicInMap);
}

void ReadFields(Reader& r, const json& j, LableEntry& out) {
    r.Field(j, "whatIsItem", out.whatIsItem);
    r.Field(j, "prefab", out.prefab);
}

void ReadFields(Reader& r, const json& j, ModelData& out) {
    r.Field(j, "modelID", out.modelID);
    r.Field(j, "modelName", out.modelName);
    r.Field(j, "modelUiImg", out.modelUiImg);
    r.Field(j, "modelType", out.modelType);
    r.Field(j, "skinMat", out.skinMat);
    r.Field(j, "emotionMat", out.emotionMat);
    r.Field(j, "shirtMat", out.shirtMat);
    r.Field(j, "skirtMat", out.skirtMat);
    r.Field(j, "hairPath", out.hairPath);
    r.Field(j, "shoePath", out.shoePath);
    r.Field(j, "modelWalkAnim", out.modelWalkAnim);
    r.Field(j, "modelWinAnim", out.modelWinAnim);
}

void ReadFields(Reader& r, const json& j, EffectItem& out) {
    r.Field(j, "effectID", out.effectID);
    r.Field(j, "effectImg", out.effectImg);
    r.Field(j, "effectType", out.effectType);
    r.Field(j, "claimFrom", out.claimFrom);
}

void ReadFields(Reader& r, const json& j, WinAnimItem& out) {
    r.Field(j, "winItemID", out.winItemID);
    r.Field(j, "winItemName", out.winItemName);
    r.Field(j, "winItemImg", out.winItemImg);
}

void ReadFields(Reader& r, const json& j, WalkAnimItem& out) {
    r.Field(j, "walkItemID", out.walkItemID);
    r.Field(j, "walkItemName", out.walkItemName);
    r.Field(j, "walkItemImg", out.walkItemImg);
}

void ReadFields(Reader& r, const json& j, ItemReward& out) {
    r.Field(j, "whatIsReward", out.whatIsReward);
    r.Field(j, "ruby", out.ruby);
    r.Field(j, "items", out.items);
    r.Field(j, "itemIcon", out.itemIcon);
    r.Field(j, "itemTopic", out.itemTopic);
    r.Field(j, "effects", out.effects);
    r.Field(j, "winAnim", out.winAnim);
    r.Field(j, "walkAnim", out.walkAnim);
    r.Field(j, "modelData", out.modelData);
}

void ReadFields(Reader& r, const json& j, DayReward& out) {
    r.Field(j, "needAdsToClaim", out.needAdsToClaim);
    r.Field(j, "iconImg", out.iconImg);
    r.Field(j, "itemRewardInDays", out.itemRewardInDays);
}

void ReadFields(Reader& r, const json& j, OnceOnlineReward& out) {
    r.Field(j, "onlineRewardIndex", out.onlineRewardIndex);
    r.Field(j, "rewardTime", out.rewardTime);
    r.Field(j, "itemInOnlineReward", out.itemInOnlineReward);
}

void ReadFields(Reader& r, const json& j, AchievementGift& out) {
    r.Field(j, "itemRewardInDays", out.itemRewardInDays);
}

void ReadFields(Reader& r, const json& j, Achievement& out) {
    r.Field(j, "topicName", out.topicName);
    r.Field(j, "modelImg", out.modelImg);
    r.Field(j, "collectItem", out.collectItem);
    r.Field(j, "collectItemName", out.collectItemName);
    r.Field(j, "giftPlayTime", out.giftPlayTime);
    r.Field(j, "giftCollectItem", out.giftCollectItem);
}

void ReadFields(Reader& r, const json& j, Rank& out) {
    r.Field(j, "rank", out.rank);
    r.Field(j, "star", out.star);
    r.Field(j, "nameTagPath", out.nameTagPath);
}

void ReadFields(Reader& r, const json& j, AudioClipEntry& out) {
    r.Field(j, "clipName", out.clipName);
    r.Field(j, "clipReference", out.clipReference);
}

const std::string kNoLable;

}  // namespace

std::string DefaultContentRoot() {
    return engine::Assets::ContentRoot();
}

TopicData LoadTopicData(const std::string& contentRoot, std::vector<ContentProblem>* problems) {
    TopicData data;
    {
        Reader r(std::string(kTopicsFile), problems);
        json root = r.Open(contentRoot);
        r.Field(root, "topics", data.topics);
        r.Field(root, "fixedTopics", data.fixedTopics);
        r.Field(root, "unlockTopic", data.unlockTopic);
        std::vector<LableEntry> lables;
        r.Field(root, "lables", lables);
        data.lables.assign(kWhatIsItemCount, std::string());
        // A slot named twice keeps its first signboard.
        for (size_t i = 0; i < lables.size(); ++i) {
            int slotIndex = int(lables[i].whatIsItem);
            if (slotIndex < 0 || slotIndex >= kWhatIsItemCount) continue;
            std::string& slot = data.lables[size_t(slotIndex)];
            if (!slot.empty()) {
                r.ProblemAt(engine::Str("lables[", i, "].whatIsItem"),
                            "this slot already has a signboard");
                continue;
            }
            slot = std::move(lables[i].prefab);
        }
    }
    {
        Reader r(std::string(kMapsFile), problems);
        json root = r.Open(contentRoot);
        r.Field(root, "topicInMap", data.topicInMap);
    }
    {
        Reader r(std::string(kReactionsFile), problems);
        json root = r.Open(contentRoot);
        r.Field(root, "itemReactionTMPs", data.itemReactionTMPs);
    }
    return data;
}

AllModelData LoadAllModelData(const std::string& contentRoot,
                              std::vector<ContentProblem>* problems) {
    AllModelData data;
    Reader r(std::string(kModelsFile), problems);
    json root = r.Open(contentRoot);
    r.Field(root, "modelData", data.modelData);
    return data;
}

CustomizeData LoadCustomizeData(const std::string& contentRoot,
                                std::vector<ContentProblem>* problems) {
    CustomizeData data;
    Reader r(std::string(kCustomizeFile), problems);
    json root = r.Open(contentRoot);
    r.Field(root, "effectItems", data.effectItems);
    r.Field(root, "winItems", data.winItems);
    r.Field(root, "walkItems", data.walkItems);
    return data;
}

DailyRewardData LoadDailyRewardData(const std::string& contentRoot,
                                    std::vector<ContentProblem>* problems) {
    DailyRewardData data;
    Reader r(std::string(kDailyRewardFile), problems);
    json root = r.Open(contentRoot);
    r.Field(root, "dayRewards", data.dayRewards);
    return data;
}

OnlineRewardData LoadOnlineRewardData(const std::string& contentRoot,
                                      std::vector<ContentProblem>* problems) {
    OnlineRewardData data;
    Reader r(std::string(kOnlineRewardFile), problems);
    json root = r.Open(contentRoot);
    r.Field(root, "onceOnlineReward", data.onceOnlineReward);
    return data;
}

AchievementData LoadAchievementData(const std::string& contentRoot,
                                    std::vector<ContentProblem>* problems) {
    AchievementData data;
    Reader r(std::string(kAchievementsFile), problems);
    json root = r.Open(contentRoot);
    r.Field(root, "achievements", data.achievements);
    return data;
}

QueenEventData LoadQueenEventData(const std::string& contentRoot,
                                  std::vector<ContentProblem>* problems) {
    QueenEventData data;
    Reader r(std::string(kQueenEventFile), problems);
    json root = r.Open(contentRoot);
    r.Field(root, "startPointPath", data.startPointPath);
    r.Field(root, "middelPointPath", data.middelPointPath);
    r.Field(root, "lastPointPath", data.lastPointPath);
    r.Field(root, "playerRoadLocalPos", data.playerRoadLocalPos);
    r.Field(root, "playerPointLocalPos", data.playerPointLocalPos);
    r.Field(root, "playerLastPointLocalPos", data.playerLastPointLocalPos);
    r.Field(root, "spawnPosRate", data.spawnPosRate);
    r.Field(root, "spawnPosConnect", data.spawnPosConnect);
    r.Field(root, "rank", data.rank);
    return data;
}

AudioClipData LoadAudioClipData(const std::string& contentRoot,
                                std::vector<ContentProblem>* problems) {
    AudioClipData data;
    Reader r(std::string(kAudioClipsFile), problems);
    json root = r.Open(contentRoot);
    r.Field(root, "clipList", data.clipList);
    r.Field(root, "bgAudioClips", data.bgAudioClips);
    return data;
}

Catalogues LoadCatalogues(const std::string& contentRoot, std::vector<ContentProblem>* problems) {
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
    if (topicIndex < 0 || size_t(topicIndex) >= data.topics.size()) return nullptr;
    return &data.topics[size_t(topicIndex)];
}

const Topic* FindTopicByNumber(const TopicData& data, int topicNumber) {
    return FindTopic(data, TopicIndexFromNumber(data, topicNumber));
}

int TopicIndexFromNumber(const TopicData& data, int topicNumber) {
    if (topicNumber < 1 || size_t(topicNumber) > data.topics.size()) return -1;
    return topicNumber - 1;
}

const Topic* FixedTopicForPlay(const TopicData& data, int playTime) {
    if (playTime < 1 || playTime > kFixedTopicPlays) return nullptr;
    if (size_t(playTime) > data.fixedTopics.size()) return nullptr;
    return FindTopicByNumber(data, data.fixedTopics[size_t(playTime - 1)]);
}

int UnlockTopicIndex(const TopicData& data, int unlockPosition) {
    if (unlockPosition < 0 || size_t(unlockPosition) >= data.unlockTopic.size()) return -1;
    return TopicIndexFromNumber(data, data.unlockTopic[size_t(unlockPosition)]);
}

const MapData* FindMap(const TopicData& data, int mapNumber) {
    if (mapNumber < 1 || size_t(mapNumber) > data.topicInMap.size()) return nullptr;
    return &data.topicInMap[size_t(mapNumber - 1)];
}

const std::string& LableFor(const TopicData& data, WhatIsItem slot) {
    size_t i = size_t(slot);
    return i < data.lables.size() ? data.lables[i] : kNoLable;
}

const ModelData* FindModel(const AllModelData& data, int modelIndex) {
    if (modelIndex < 0 || size_t(modelIndex) >= data.modelData.size()) return nullptr;
    return &data.modelData[size_t(modelIndex)];
}

const Achievement* FindAchievement(const AchievementData& data, int topicID) {
    if (topicID < 0 || size_t(topicID) >= data.achievements.size()) return nullptr;
    return &data.achievements[size_t(topicID)];
}

// [SECTION] Addresses

std::string MapAddress(int mapNumber) {
    return engine::Str("Map/Map_", mapNumber, ".prefab");
}

std::string EffectAddress(EffectType type, int effectID) {
    const char* folder = type == EffectType::Body    ? "BodyEffect"
                         : type == EffectType::Blink ? "BlinkEffect"
                                                     : "FootEffect";
    return engine::Str(folder, "/ef_", effectID, ".prefab");
}

std::string RoadAddress(int piece) {
    return engine::Str("Road/Road_0", piece, ".prefab");
}

std::string SkyAddress(int piece) {
    return engine::Str("Sky/Sky_0", piece, ".prefab");
}

std::string ItemNameFromAddress(std::string_view address) {
    size_t slash = address.find('/');
    if (slash == std::string_view::npos) return {};
    size_t dot = address.find('.', slash + 1);
    if (dot == std::string_view::npos) return {};
    return std::string(address.substr(slash + 1, dot - slash - 1));
}

std::string_view WhatIsItemName(WhatIsItem slot) {
    static constexpr std::string_view kNames[kWhatIsItemCount] = {
        "FullDress", "Shirt", "Skirt", "Hair", "Glass", "Shoe", "Hat", "Neck", "Wing", "Effect"};
    size_t i = size_t(slot);
    return i < size_t(kWhatIsItemCount) ? kNames[i] : std::string_view("?");
}
