/*
 * Turns references into keys and keeps the full JSON library out of the header's templates.
 */
#include "zelk/services/asset_reference.h"

#include <nlohmann/json.hpp>

namespace zelk {

std::string AssetReference::Key() const {
    return subObjectName.empty() ? address : address + "[" + subObjectName + "]";
}

namespace detail {

void WriteAssetKey(nlohmann::json& json, std::string key) {
    json = std::move(key);
}

bool ReadAssetKey(const nlohmann::json& json, std::string& key) {
    // Returning before the write leaves the caller's key as it was.
    if (!json.is_string()) return false;
    key = json.get<std::string>();
    return true;
}

}  // namespace detail

}  // namespace zelk
