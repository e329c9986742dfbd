// Fuzz target: the catalogue reader. The input is a content root's catalogue files: up to the
// first line that names a catalogue file ("Maps.json", "QueenEvent.json", ...) it is
// Topics.json, and each such line starts the file it names; the files it does not give are
// missing. Every catalogue loads with its problems collected: a missing file is one problem
// naming it, the others name a file the input gave. Then the index helpers are asked about
// arguments inside, at the edges of and far outside their tables: each answers with an entry
// of its table or with nullptr / -1, and every entry returned is read, so that the address
// sanitizer sees a read out of range. Every enumeration read holds a known value and every
// float a finite one.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "records/catalogue_loader.h"

namespace {

// In the loaders' order.
constexpr std::string_view kFiles[] = {
    kTopicsFile,      kMapsFile,         kReactionsFile,    kModelsFile,     kCustomizeFile,
    kDailyRewardFile, kOnlineRewardFile, kAchievementsFile, kQueenEventFile, kAudioClipsFile,
};
constexpr size_t kFileCount = std::size(kFiles);

using Given = std::array<std::optional<std::string_view>, kFileCount>;

std::string_view BaseName(std::string_view file) {
    return file.substr(file.rfind('/') + 1);
}

// Position in kFiles of the file a line names, or kFileCount.
size_t FileNamedBy(std::string_view line) {
    for (size_t i = 0; i < kFileCount; ++i)
        if (line == BaseName(kFiles[i])) return i;
    return kFileCount;
}

// The files the input gives (see the top of this file); a file named twice takes the later text.
Given SplitInput(std::string_view input) {
    Given given;
    size_t file = 0;     // the file the text belongs to: Topics.json before the first name
    bool named = false;  // whether a line named `file`
    size_t start = 0;
    for (size_t line = 0; line < input.size();) {
        size_t end = std::min(input.find('\n', line), input.size());
        size_t next = std::min(end + 1, input.size());
        size_t header = FileNamedBy(input.substr(line, end - line));
        if (header != kFileCount) {
            if (named || line > start) given[file] = input.substr(start, line - start);
            file = header;
            named = true;
            start = next;
        }
        line = next;
    }
    given[file] = input.substr(start);
    return given;
}

// Arguments for a lookup in a table of `count` entries: both ends of int, just below the
// table, every entry, and just past it.
std::vector<int> ArgumentsAround(int count) {
    std::vector<int> arguments = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
    for (int n = -2; n <= count + 2; ++n)
        arguments.push_back(n);
    return arguments;
}

int CountOf(size_t size) {
    fuzz::Require(size < size_t(INT_MAX - 2), "a catalogue table fits an int");
    return static_cast<int>(size);
}

void CheckTopicRules(const TopicData& data) {
    int topics = CountOf(data.topics.size());
    for (int n : ArgumentsAround(topics)) {
        const Topic* topic = FindTopic(data, n);
        fuzz::Require((topic != nullptr) == (n >= 0 && n < topics),
                      "FindTopic finds exactly the topics there are");
        if (topic) fuzz::Touch(topic->topicName);
        fuzz::Require(TopicIndexFromNumber(data, n) == (n >= 1 && n <= topics ? n - 1 : -1),
                      "a topic number is its topic index + 1");
        if (const Topic* numbered = FindTopicByNumber(data, n)) fuzz::Touch(numbered->topicName);
    }
    for (int n : ArgumentsAround(CountOf(data.unlockTopic.size()))) {
        int index = UnlockTopicIndex(data, n);
        fuzz::Require(index == -1 || (index >= 0 && index < topics),
                      "an unlocked topic is one of the topics");
    }
    for (int play : ArgumentsAround(kFixedTopicPlays)) {
        const Topic* fixed = FixedTopicForPlay(data, play);
        if (!fixed) continue;
        fuzz::Require(play >= 1 && play <= kFixedTopicPlays, "only plays 1 to 5 have fixed topics");
        fuzz::Touch(fixed->topicName);
    }
    int maps = CountOf(data.topicInMap.size());
    for (int n : ArgumentsAround(maps)) {
        const MapData* map = FindMap(data, n);
        fuzz::Require((map != nullptr) == (n >= 1 && n <= maps),
                      "FindMap finds exactly the maps there are");
        if (map) fuzz::Touch(map->name);
    }
    fuzz::Require(data.lables.size() == size_t(kWhatIsItemCount), "every slot has a signboard");
    for (int slot : ArgumentsAround(kWhatIsItemCount)) {
        fuzz::Touch(LableFor(data, static_cast<WhatIsItem>(slot)));
        fuzz::Touch(WhatIsItemName(static_cast<WhatIsItem>(slot)));
    }
    for (const Topic& topic : data.topics)
        for (const TopicItem& item : topic.topicItem)
            for (const std::string& address : item.itemPath)
                fuzz::Touch(ItemNameFromAddress(address));
}

// The catalogues' enumerations hold their known values only (one out of range is a problem,
// never stored).
void CheckEnums(const Catalogues& c) {
    for (const Topic& topic : c.topicData.topics)
        for (const TopicItem& item : topic.topicItem)
            fuzz::Require(int(item.whatIsItem) >= 0 && int(item.whatIsItem) < kWhatIsItemCount,
                          "an item's slot is a known one");
    for (const ModelData& model : c.allModelData.modelData)
        fuzz::Require(int(model.modelType) >= 0 && int(model.modelType) < kModelTypeCount,
                      "a model's type is a known one");
    for (const EffectItem& effect : c.customizeData.effectItems)
        fuzz::Require(int(effect.effectType) >= 0 && int(effect.effectType) < kEffectTypeCount,
                      "an effect's type is a known one");
    for (const DayReward& day : c.dailyRewardData.dayRewards)
        for (const ItemReward& reward : day.itemRewardInDays)
            fuzz::Require(
                int(reward.whatIsReward) >= 0 && int(reward.whatIsReward) < kWhatIsRewardCount,
                "a reward's kind is a known one");
}

// The catalogues' floats (queen-event positions, online-gift waits) are numbers a float holds.
void CheckFloats(const Catalogues& c) {
    const QueenEventData& q = c.queenEventData;
    for (const engine::Vec3& v : {q.playerRoadLocalPos, q.playerPointLocalPos,
                                  q.playerLastPointLocalPos, q.spawnPosRate, q.spawnPosConnect})
        fuzz::Require(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z),
                      "a queen-event position is finite");
    for (const OnceOnlineReward& gift : c.onlineRewardData.onceOnlineReward) {
        const RewardTime& t = gift.rewardTime;
        fuzz::Require(
            std::isfinite(t.hours) && std::isfinite(t.minutes) && std::isfinite(t.seconds),
            "an online gift's wait is finite");
    }
}

void CheckOtherRules(const Catalogues& c) {
    int models = CountOf(c.allModelData.modelData.size());
    for (int n : ArgumentsAround(models)) {
        const ModelData* model = FindModel(c.allModelData, n);
        fuzz::Require((model != nullptr) == (n >= 0 && n < models),
                      "FindModel finds exactly the models there are");
        if (model) fuzz::Touch(model->modelName);
    }
    int achievements = CountOf(c.achievementData.achievements.size());
    for (int n : ArgumentsAround(achievements)) {
        const Achievement* achievement = FindAchievement(c.achievementData, n);
        fuzz::Require((achievement != nullptr) == (n >= 0 && n < achievements),
                      "FindAchievement finds exactly the achievements there are");
        if (achievement) fuzz::Touch(achievement->topicName);
    }
}

struct Setup {
    std::string root;
    std::array<std::optional<std::string>, kFileCount> onDisk;  // each file of `root` now
};

Setup& GetSetup() {
    static Setup setup = [] {
        fuzz::QuietLog();
        Setup s;
        s.root = fuzz::MakeScratchDirectory();
        std::filesystem::create_directories(s.root + "/Catalogue");
        return s;
    }();
    return setup;
}

// Puts the input's files in the content root, touching only those that change.
void PlaceFiles(Setup& setup, const Given& given) {
    for (size_t i = 0; i < kFileCount; ++i) {
        if (given[i] == setup.onDisk[i]) continue;
        std::string path = setup.root + "/" + std::string(kFiles[i]);
        if (given[i])
            fuzz::WriteBytes(path, *given[i]);
        else
            std::filesystem::remove(path);
        setup.onDisk[i] = given[i];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Setup& setup = GetSetup();
    Given given = SplitInput(fuzz::Text(bytes, size));
    PlaceFiles(setup, given);

    std::vector<ContentProblem> problems;
    Catalogues catalogues = LoadCatalogues(setup.root, &problems);
    std::array<int, kFileCount> problemsOf{};
    for (const ContentProblem& problem : problems) {
        size_t file = 0;
        while (file < kFileCount && problem.file != kFiles[file])
            ++file;
        fuzz::Require(file < kFileCount, "a problem names a catalogue file");
        fuzz::Require(given[file] || problem.field.empty(), "a missing file has no fields");
        ++problemsOf[file];
    }
    for (size_t i = 0; i < kFileCount; ++i)
        fuzz::Require(given[i] || problemsOf[i] == 1, "a missing file is one problem");
    CheckTopicRules(catalogues.topicData);
    CheckOtherRules(catalogues);
    CheckEnums(catalogues);
    CheckFloats(catalogues);
    return 0;
}
