#include "records/profile_store.h"

#include <memory>

#include <nlohmann/json.hpp>

UserData LoadProfile(sdk::SaveStore& store, const ProfileLimits& limits) {
    UserData data = UserData::CreateDefault();
    nlohmann::json value;
    if (store.Load(kProfileFileName, kProfileKey, value)) {
        CheckSavedArrayLengths(value);
        data.ReadJson(value);
        RepairProfile(data, limits);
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
