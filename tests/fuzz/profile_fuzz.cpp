// Fuzz target: the profile reader. The input is the save file "userData.json", and the part
// after its first NUL byte, when it has one, is the backup "userData.json.bak"; an empty save
// part means no save file. It loads the way the game starts: a fresh save store, then
// LoadProfile against the limits of the shipped catalogues. Whatever the bytes, the profile
// that comes out keeps its fixed arrays' lengths, passes the loading gate unrepaired, and
// reads back unchanged from the JSON it saves as.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/platform/platform.h"
#include "fuzz_support.h"
#include "records/catalogue_loader.h"
#include "records/profile_store.h"

namespace {

struct Setup {
    std::string dataDir;
    ProfileLimits limits;
};

const Setup& GetSetup() {
    static const Setup setup = [] {
        fuzz::QuietLog();
        Setup s;
        s.dataDir = fuzz::MakeScratchDirectory();
        engine::SetDataDirectory(s.dataDir);
        std::vector<ContentProblem> problems;
        Catalogues c = LoadCatalogues(DefaultContentRoot(), &problems);
        fuzz::Require(problems.empty(), "the shipped catalogues load without a problem");
        s.limits = ProfileLimits::Of(c.topicData, c.allModelData, c.customizeData, c.queenEventData,
                                     c.onlineRewardData);
        return s;
    }();
    return setup;
}

// Loading writes a recovered backup back as the save; these checks do not need it on disk.
bool DiscardWrite(const std::string&, std::string_view) {
    return true;
}

void CheckFixedLengths(const UserData& data) {
    const std::pair<const std::vector<int>*, int> arrays[] = {
        {&data.activeModel, UserData::kModelCount},
        {&data.activeEffectBody, UserData::kEffectCount},
        {&data.activeEffectBlink, UserData::kEffectCount},
        {&data.activeEffectFoot, UserData::kEffectCount},
        {&data.winAnimState, UserData::kAnimCount},
        {&data.walkAnimState, UserData::kAnimCount},
        {&data.dailyRewardClaimState, UserData::kDailyRewardDays},
        {&data.achievementPlayTimeStates, UserData::kTopicIdCount},
        {&data.achievementItemColectStates, UserData::kTopicIdCount},
    };
    for (const auto& [array, length] : arrays)
        fuzz::Require(array->size() == size_t(length), "a fixed array keeps its length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const Setup& setup = GetSetup();
    std::string_view input = fuzz::Text(bytes, size);
    size_t split = input.find('\0');
    std::string_view save = input.substr(0, split);
    std::string path = engine::DataPath(kProfileFileName);
    if (!save.empty()) fuzz::WriteBytes(path, save);
    if (split != std::string_view::npos) fuzz::WriteBytes(path + ".bak", input.substr(split + 1));

    UserData data;
    {
        sdk::SaveStore store(DiscardWrite);
        data = LoadProfile(store, setup.limits);
    }
    fuzz::ClearDirectory(setup.dataDir);

    CheckFixedLengths(data);
    UserData again = data;
    fuzz::Require(RepairProfile(again, setup.limits) == 0,
                  "a loaded profile passes the gate unrepaired");

    nlohmann::json saved = engine::ParseJson(data.ToJson());
    fuzz::Require(saved.is_object(), "the profile saves as a JSON object");
    UserData reread = UserData::CreateDefault();
    reread.ReadJson(saved);
    fuzz::Require(RepairProfile(reread, setup.limits) == 0,
                  "a saved profile passes the gate unrepaired");
    fuzz::Require(reread == data, "a saved profile reads back as it was");
    return 0;
}
