// Reading rule of the profile: settings_fields.h's. A member that does not read keeps its field,
// which for a profile being loaded is a new player's default (LoadProfile reads onto
// UserData::CreateDefault()), and logs one warning naming the member and the path of what did
// not read; the loading gate then repairs values that read but lie out of range.
#include "records/user_data.h"

UserData UserData::CreateDefault() {
    UserData data;
    data.loginFirstTimeDate = engine::WallClock::Now();
    return data;
}

// A default profile is about 4.5 KB; one reservation covers any realistic one.
std::string UserData::ToJson() const {
    return zelk::FieldsToJson(*this, 8192);
}

void UserData::ReadJson(const nlohmann::json& value) {
    zelk::ReadFields(*this, value, "UserData");
}
