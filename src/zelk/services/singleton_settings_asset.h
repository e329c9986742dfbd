// Settings assets with one instance per type: the first Instance() loads the authored asset
// "Resources/<ClassName>.json" under the content root and keeps it for the whole run.
//
// A settings type T derives from SingletonSettingsAsset<T> and provides
//   static constexpr const char* kClassName;             // "GameSettings"
//   void ReadJson(const nlohmann::json& object);         // from its field table
// and, when it persists itself in the data directory,
//   static constexpr std::string_view FileName();        // "GameSettings.json"
//   std::string ToJson() const;
// Persistence of a type without FileName() does not compile. T may provide OnEnable(), run
// once the authored values are in. Instance() is for the main thread only.
//
// The same idea as a singleton component (singleton.h) for data that is no component: there
// is no object, so there is no duplicate to retire and nothing a scene load could take away.
// Instance() always creates on demand, and the record lives for the whole run; ResetInstance
// is the one way to drop it, after which the next Instance() is a fresh load.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "zelk/services/json_utils.h"

namespace zelk {

// The folder that holds "Resources/": the engine's content root (engine::Assets::ContentRoot,
// which the command line may set) unless a test sets another; an empty one follows it again.
namespace detail {
inline std::string& SettingsContentRootOverride() {
    static std::string root;
    return root;
}
}  // namespace detail
inline const std::string& SettingsContentRoot() {
    const std::string& root = detail::SettingsContentRootOverride();
    return root.empty() ? engine::Assets::ContentRoot() : root;
}
inline void SetSettingsContentRoot(std::string root) {
    detail::SettingsContentRootOverride() = std::move(root);
}

template <class T>
class SingletonSettingsAsset {
  public:
    static T& Instance() {
        std::unique_ptr<T>& slot = Slot();
        if (!slot) {
            slot = std::make_unique<T>();
            std::string path =
                engine::Str(SettingsContentRoot(), "/Resources/", T::kClassName, ".json");
            engine::Log("SingletonSettingsAsset: ", T::kClassName, " from \"", path, "\"");
            // A missing or broken asset was logged; the record keeps its built-in defaults.
            JsonUtils::LoadAsset(path,
                                 [&slot](const nlohmann::json& object) { slot->ReadJson(object); });
            if constexpr (requires(T & t) { t.OnEnable(); }) slot->OnEnable();
        }
        return *slot;
    }

    // Drops the instance, so that the next Instance() loads the authored asset again (tests).
    static void ResetInstance() { Slot().reset(); }

    // Copies the members of the saved file T::FileName() onto this record (JsonUtils).
    bool LoadFromPersistentData() {
        return JsonUtils::LoadFromPersistentData(static_cast<T&>(*this), T::FileName());
    }
    // Writes the whole record to T::FileName(), replacing the file atomically.
    bool SaveToPersistentData() const {
        return JsonUtils::SaveToPersistentData(static_cast<const T&>(*this), T::FileName());
    }

  protected:
    SingletonSettingsAsset() = default;

  private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }
};

}  // namespace zelk
