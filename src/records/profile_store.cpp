#include "records/profile_store.h"

#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

UserData LoadProfile(sdk::SaveStore& store, const ProfileLimits& limits) {
    UserData data = UserData::CreateDefault();
    nlohmann::json value;
    if (store.LoadObject(kProfileFileName, kProfileKey, value)) {
        int changes = ReadSavedProfile(std::move(value), data);
        changes += RepairProfile(data, limits);
        // The next saves replace the file and then its backup: what the player had is kept
        // before any of them.
        if (changes > 0) {
            std::string copy = store.KeepCopy(kProfileFileName, kRepairedCopyLabel);
            if (!copy.empty())
                engine::LogWarning("UserData: the file as it was is kept as \"", copy,
                                   "\" (values read or repaired: ", changes, ")");
        }
    }
    return data;
}

// The frame pays for a copy of the record; the writer thread serializes it.
void SaveProfile(const UserData& data, sdk::SaveStore& store) {
    store.Save(kProfileFileName, kProfileKey, kProfileTypeTag,
               [snapshot = std::make_shared<const UserData>(data)] { return snapshot->ToJson(); });
}

bool FlushProfile(sdk::SaveStore& store) {
    return store.Flush();
}

LevelEndSave::LevelEndSave(sdk::SaveStore& store)
    : store_(store), onLevelFinished_(game_events::Subscribe<LevelFinished>([this](const auto&) {
          ticket_ = store_.LastSave(kProfileFileName);
      })) {}

void LevelEndSave::WaitUntilWritten() {
    store_.WaitWritten(ticket_);
}
