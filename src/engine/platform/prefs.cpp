#include "engine/platform/prefs.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>

#include "engine/core/frame_hooks.h"
#include "engine/core/json_fields.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace engine {

namespace {

using Values = std::map<std::string, int, std::less<>>;

// A few switches by key; a file near this size did not come from the game.
constexpr size_t kMaxFileBytes = size_t(1) << 20;

struct Store {
    std::mutex mutex;
    bool loaded = false;
    std::string path;  // where it was loaded from, and so where it saves
    Values values;
    bool dirty = false;
    // A failed write waits for the next change before SaveIfDirty tries again.
    bool retryBlocked = false;
    // The file on disk could not be read nor kept aside: saving would destroy it.
    bool keepOffDisk = false;
};

Store store;

// The values of a well-formed file, or nullopt with `reason` set. Rule: the store is an
// object of ints, and a file with any other member is unreadable as a whole (it is kept aside):
// a half-read store would silently turn a saved switch back to its default.
std::optional<Values> Parse(const std::string& text, std::string& reason) {
    nlohmann::json json = ParseJson(text, &reason);
    if (json.is_discarded()) return std::nullopt;
    std::string first;
    FieldSink sink([&first](const FieldProblem& problem) {
        if (first.empty())
            first =
                problem.path.empty() ? problem.message : Str(problem.path, ": ", problem.message);
    });
    FieldReader reader(json, sink);
    if (!reader.ExpectObject()) {
        reason = "not a JSON object";
        return std::nullopt;
    }
    Values values;
    for (const auto& item : json.items()) {
        int value = 0;
        if (!reader.Member(item.key()).Value(value)) {
            reason = Str("the value of \"", item.key(), "\" is not an int (", first, ")");
            return std::nullopt;
        }
        values.emplace(item.key(), value);
    }
    return values;
}

void LoadLocked() {
    store.path = DataPath(Prefs::kFileName);
    store.values.clear();
    store.loaded = true;
    store.dirty = false;
    store.retryBlocked = false;
    store.keepOffDisk = false;

    std::string reason;
    std::optional<std::string> text = ReadFile(store.path, kMaxFileBytes, &reason);
    // A first run has nothing there; anything else under the name (a folder, a FIFO) is moved
    // aside like a broken file, so that the store can be saved again.
    if (!text && !PathExists(store.path)) return;
    if (text) {
        if (std::optional<Values> values = Parse(*text, reason)) {
            store.values = std::move(*values);
            return;
        }
    }
    std::string aside = KeepAside(store.path);
    if (aside.empty()) {
        store.keepOffDisk = true;
        LogError("The preference store ", store.path, " is unreadable (", reason,
                 ") and could not be kept aside; starting empty and not saving over it");
    } else {
        LogError("The preference store ", store.path, " is unreadable (", reason,
                 "); kept aside as ", aside, ", starting empty");
    }
}

void EnsureLoadedLocked() {
    if (!store.loaded) LoadLocked();
}

bool SaveLocked() {
    store.retryBlocked = true;
    if (store.keepOffDisk) {
        LogError("Not saving the preference store over the unreadable ", store.path);
        ReportSaveFailure(store.path, "is unreadable and in the way");
        return false;
    }
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : store.values)
        json[key] = value;
    // Keys that are not UTF-8 are written with replacement characters rather than throwing.
    std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!WriteFileAtomic(store.path, text)) {
        ReportSaveFailure(store.path);
        return false;
    }
    store.dirty = false;
    store.retryBlocked = false;
    return true;
}

void MarkChangedLocked() {
    store.dirty = true;
    store.retryBlocked = false;
}

}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(store.mutex);
    EnsureLoadedLocked();
    auto it = store.values.find(key);
    return it == store.values.end() ? defaultValue : it->second;
}

void Prefs::SetInt(std::string_view key, int value) {
    std::lock_guard lock(store.mutex);
    EnsureLoadedLocked();
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), value);
    } else {
        if (it->second == value) return;
        it->second = value;
    }
    MarkChangedLocked();
}

bool Prefs::HasKey(std::string_view key) {
    std::lock_guard lock(store.mutex);
    EnsureLoadedLocked();
    return store.values.contains(key);
}

void Prefs::DeleteKey(std::string_view key) {
    std::lock_guard lock(store.mutex);
    EnsureLoadedLocked();
    auto it = store.values.find(key);
    if (it == store.values.end()) return;
    store.values.erase(it);
    MarkChangedLocked();
}

bool Prefs::Save() {
    std::lock_guard lock(store.mutex);
    EnsureLoadedLocked();
    return SaveLocked();
}

namespace detail {
void SavePrefsIfDirty() {
    Prefs::SaveIfDirty();
}
}  // namespace detail

bool Prefs::SaveIfDirty() {
    std::lock_guard lock(store.mutex);
    if (!store.dirty) return true;
    if (store.retryBlocked) return false;
    return SaveLocked();
}

void Prefs::Reload() {
    std::lock_guard lock(store.mutex);
    LoadLocked();
}

}  // namespace engine
