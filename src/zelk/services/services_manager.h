// The platform services' start-up. ServicesManager checks once per launch that the cloud
// platform (the remote-config server named by ServicesSettings) can be used and announces the
// answer on the default notification centre; RemoteConfigManager then publishes the current
// GameSettings as the defaults, fetches the server's values, writes every server-supplied value
// into the GameSettings field of the same name ("dev_" + name in development builds), saves
// "GameSettings.json", and applies the server's later changes from its real-time stream key by
// key. The game never asks for a remote value: it reads GameSettings.
//
// Threads: the platform's completions arrive on the HTTP worker, where they only log, post
// notifications and start further platform calls; activations, the parse, every write to
// GameSettings and to its file run on the main thread, through the dispatcher.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/routine.h"
#include "sdk/remote_config/remote_config.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/notification_center.h"
#include "zelk/services/singleton.h"

namespace zelk {

// [SECTION] Notifications (posted on NotificationCenter::DefaultCenter())

struct IServicesObserver {
    static constexpr const char* OnServicesAvailable = "OnServicesAvailable";  // no data
    // Data: the platform's sdk::DependencyStatus.
    static constexpr const char* OnServicesUnavailable = "OnServicesUnavailable";
};

struct IRemoteConfigEventObserver {
    struct Events {
        static constexpr const char* OnRemoteConfigUnavailable = "OnRemoteConfigUnavailable";
        static constexpr const char* OnRemoteConfigStartToFetching =
            "OnRemoteConfigStartToFetching";
        static constexpr const char* OnRemoteConfigUpdated = "OnRemoteConfigUpdated";
    };
};

// [SECTION] ServicesManager

// Made by the start-up scene; kept for the whole run.
class ServicesManager : public SingletonManager<ServicesManager> {
  public:
    static constexpr const char* kClassName = "ServicesManager";
    static constexpr bool kCreateOnDemand = true;
    ServicesManager() { dontDestroyOnLoad = true; }

  protected:
    // Makes the remote config manager and GAManager its children, asks the platform for its
    // dependency status, announces it and finishes.
    engine::Routine Loader() override;
};

// [SECTION] RemoteConfigManager

class RemoteConfigManager : public SingletonComponent<RemoteConfigManager>,
                            public NotificationObserver {
  public:
    static constexpr const char* kClassName = "RemoteConfigManager";
    static constexpr bool kCreateOnDemand = true;
    RemoteConfigManager() { dontDestroyOnLoad = true; }

    GameSettings* _gameSettings = nullptr;  // taken when enabled
    std::string devPrefixKey = std::string(kDevPrefixKey);

    // Takes GameSettings and registers for OnServicesAvailable.
    void OnEnable() override;
    // Detaches from the update stream; no platform completion reaches this component after.
    void OnDestroy() override;
    bool HandleNotification(std::string_view handlerName,
                            const Notification& notification) override;

    // Writes every remote value into the settings and saves them. A value that does not convert
    // to its field's type ends the parse there, unsaved (the fields written before it stay),
    // logged as an error; false then.
    bool ParseData();
    // Writes the activated values of `update`'s keys into their fields (a key names the field
    // after every occurrence of the prefix is taken out; keys that name none are skipped) and
    // saves the settings. What the main thread runs for each real-time update.
    void ApplyUpdate(const sdk::ConfigUpdate& update);

  private:
    struct Guard;

    void OnServicesAvailable(const Notification& notification);
    void InitializeRemoteConfig();
    void FetchDataAsync();
    void FetchComplete(sdk::TaskOutcome outcome);
    void ConfigUpdateListenerEventHandler(const sdk::ConfigUpdate& update,
                                          sdk::RemoteConfigError error);
    // The remote key prefix of this build: devPrefixKey in development, empty in production.
    std::string Prefix() const;
    // Reads `key` and stores it in `field` by the field's type when its source is remote.
    // Throws std::invalid_argument when the value does not convert.
    template <class Field>
    void UpdateFieldValue(std::string_view fieldName, Field& field, const std::string& key);

    std::shared_ptr<sdk::RemoteConfigClient> client_;
    // Shared with the platform's completions: they run only while the component lives.
    std::shared_ptr<Guard> guard_;
};

}  // namespace zelk
