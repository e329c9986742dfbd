// Fuzz target: the preference store. The input is the file "prefs.json" of the data directory,
// reloaded the way a start-up loads it. A file that is a JSON object of ints gives exactly its
// keys and values; any other file is kept aside (renamed to "prefs.json.corrupt-1") and the store
// starts empty. Every lookup, of the file's keys and of keys it lacks, answers without a crash.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "fuzz_support.h"

namespace {

// Keys the game asks for, and a few no file of the game holds.
constexpr std::string_view kAskedKeys[] = {"ConsentFlow_ConsentAgree",
                                           "AdsManager_removeAdsPack",
                                           "Analytics_firstOpen",
                                           "",
                                           "\xC3\xA9",
                                           "prefs.json"};

// The int a well-formed file stores under a key: a whole number within int's range, written
// as an integer or with a zero fraction ("1.0"), as every reader of the game takes ints.
std::optional<int> StoredInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() <= uint64_t(INT_MAX)) return int(value.get<uint64_t>());
    } else if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        if (v >= INT_MIN && v <= INT_MAX) return int(v);
    } else if (value.is_number_float()) {
        double v = value.get<double>();
        if (v >= INT_MIN && v <= INT_MAX && v == std::trunc(v)) return int(v);
    }
    return std::nullopt;
}

bool IsWellFormed(const nlohmann::json& file) {
    if (!file.is_object()) return false;
    for (const auto& item : file.items())
        if (!StoredInt(item.value())) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const std::string dataDir = [] {
        fuzz::QuietLog();
        std::string dir = fuzz::MakeScratchDirectory();
        engine::SetDataDirectory(dir);
        return dir;
    }();

    std::string_view text = fuzz::Text(bytes, size);
    std::string path = engine::DataPath(engine::Prefs::kFileName);
    fuzz::WriteBytes(path, text);
    engine::Prefs::Reload();

    nlohmann::json file = engine::ParseJson(text);
    if (IsWellFormed(file)) {
        fuzz::Require(engine::FileExists(path), "a well-formed store stays where it is");
        for (const auto& item : file.items()) {
            fuzz::Require(engine::Prefs::HasKey(item.key()), "a stored key is there");
            fuzz::Require(engine::Prefs::GetInt(item.key(), 0) == *StoredInt(item.value()),
                          "a stored key gives its value");
        }
        for (std::string_view key : kAskedKeys) {
            bool stored = file.contains(key);
            fuzz::Require(engine::Prefs::HasKey(key) == stored, "only stored keys are there");
            if (!stored)
                fuzz::Require(engine::Prefs::GetInt(key, -7) == -7,
                              "a missing key gives the default");
        }
    } else {
        fuzz::Require(!engine::PathExists(path) && engine::FileExists(path + ".corrupt-1"),
                      "a broken store is kept aside");
        if (file.is_object())
            for (const auto& item : file.items())
                fuzz::Require(!engine::Prefs::HasKey(item.key()), "a broken store starts empty");
        for (std::string_view key : kAskedKeys)
            fuzz::Require(!engine::Prefs::HasKey(key) && engine::Prefs::GetInt(key, -7) == -7,
                          "a broken store starts empty");
    }
    fuzz::ClearDirectory(dataDir);
    return 0;
}
