/*
 * Reads the service addresses, time-outs and queue cap through the record's field table.
 */
#include "zelk/services/services_settings.h"

#include "zelk/services/settings_fields.h"

namespace zelk {

void ServicesSettings::ReadJson(const nlohmann::json& object) {
    ReadFields(*this, object, kClassName);
}

}  // namespace zelk
