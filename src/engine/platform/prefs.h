// The preference store: integers by key, kept in "prefs.json" in the data directory.
// Values live in memory; Save() writes the file atomically. An unreadable file is kept aside
// and the store starts empty. Thread-safe: SDK callbacks read consent keys from their threads.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct Prefs {
    // The store loads itself from the current data directory on first use.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Writes the store now, to the file it was loaded from. SetInt/DeleteKey only mark it
    // dirty; the frame loop calls SaveIfDirty at the end of every frame and on quit, so a
    // change reaches disk at once. Both return false when the store is not on disk. After a
    // failed write SaveIfDirty waits for the next change before trying again, so a full disk
    // gives one log line per change rather than one per frame.
    static bool Save();
    static bool SaveIfDirty();
    // Reads the store from the current data directory, dropping what is in memory.
    static void Reload();
    static constexpr const char* kFileName = "prefs.json";
};

}  // namespace engine
