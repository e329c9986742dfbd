// JSON persistence of settings records: a record's JSON object in a file of the data directory
// (read back at start-up, rewritten after remote updates), and the read-only authored assets
// under the content root.
//
// A record used with the templates provides `void ReadJson(const nlohmann::json& object)` and
// `std::string ToJson() const` (both built from its field table, settings_fields.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zelk {

struct JsonUtils {
    // Receives the parsed JSON object of a file.
    using Reader = std::function<void(const nlohmann::json& object)>;

    // Reads <data dir>/`fileName` and hands its JSON object to `read`. Logs
    //   LoadFromPersistentData: Load file "<path>"
    //   LoadFromPersistentData: File not found          (and returns false: nothing changes)
    //   LoadFromPersistentData: File content: <text>
    // A file that cannot be read or is not a JSON object is kept aside (never overwritten),
    // logged as an error, and nothing changes. Returns true when the file was applied.
    static bool LoadFromPersistentData(std::string_view fileName, const Reader& read);

    template <class T>
    requires requires(T& record, const nlohmann::json& object) { record.ReadJson(object); }
    static bool LoadFromPersistentData(T& record, std::string_view fileName) {
        return LoadFromPersistentData(
            fileName, [&record](const nlohmann::json& object) { record.ReadJson(object); });
    }

    // Replaces <data dir>/`fileName` atomically with `json` (compact JSON text). Logs
    //   SaveToPersistentData: Save to file "<path>"
    //   SaveToPersistentData: File content: <json>
    // Returns false (the write logged why) when the file could not be written.
    static bool SaveTextToPersistentData(std::string_view fileName, std::string_view json);

    template <class T>
    requires requires(const T& record) { record.ToJson(); }
    static bool SaveToPersistentData(const T& record, std::string_view fileName) {
        return SaveTextToPersistentData(fileName, record.ToJson());
    }

    // Reads an authored asset at `path` (read-only content: a bad one is reported, never moved)
    // and hands its JSON object to `read`. Returns false, with one error line naming the file,
    // when it is missing, unreadable or not a JSON object.
    static bool LoadAsset(const std::string& path, const Reader& read);
};

}  // namespace zelk
