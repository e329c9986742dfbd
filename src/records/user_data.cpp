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
