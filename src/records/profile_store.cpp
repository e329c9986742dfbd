#include "records/profile_store.h"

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

void SaveProfile(const UserData& data, sdk::SaveStore& store) {
    store.Save(kProfileFileName, kProfileKey, kProfileTypeTag, data.ToJson());
}

bool FlushProfile(sdk::SaveStore& store) {
    return store.Flush();
}
