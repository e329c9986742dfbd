/*
 * Starts the game's online services and copies remote configuration values into GameSettings. The
 * loader creates the managers, waits for the platform's dependency check and posts the result; the
 * "available" post makes RemoteConfigManager build its client, hand over the current settings as
 * defaults and fetch. A successful fetch is activated and its values are written and saved, and
 * later pushed updates take a similar path for the changed keys alone. Client completions arrive
 * on other threads and reach the component through a shared guard, while the settings are written
 * from actions queued to the main thread.
 */
#include "zelk/services/services_manager.h"

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_fields.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/main_thread_dispatcher.h"
#include "zelk/services/services_settings.h"
#include "zelk/services/settings_fields.h"

namespace zelk {

// [SECTION] ServicesManager

engine::Routine ServicesManager::Loader() {
    engine::Log("ServicesManager: Create RemoteConfigManager and GAManager");
    // The manager has to exist before the check's result is posted: its OnEnable registers it for
    // OnServicesAvailable, and a post reaches only the observers registered at that moment.
    RemoteConfigManager::Instance().transform().SetParent(&transform());
    GAManager::Instance().transform().SetParent(&transform());

    engine::Log("ServicesManager: CheckAndFixDependenciesAsync");
    struct Answer {
        std::mutex mutex;
        bool arrived = false;
        sdk::DependencyStatus status = sdk::DependencyStatus::UnavailableMissing;
    };
    // Shared with the callback, which may arrive on another thread and may come after this routine
    // has ended; its own copy of the pointer keeps the answer alive.
    auto answer = std::make_shared<Answer>();
    sdk::CheckDependencies(ServicesSettings::Instance().remoteConfigUrl,
                           [answer](sdk::DependencyStatus status) {
                               std::lock_guard lock(answer->mutex);
                               answer->status = status;
                               answer->arrived = true;
                           });
    // The condition holds a bare pointer, which stays valid because `answer` lives in this
    // routine's frame for as long as the wait does.
    engine::WaitUntil arrived([a = answer.get()] {
        std::lock_guard lock(a->mutex);
        return a->arrived;
    });
    co_await arrived;

    NotificationCenter& center = NotificationCenter::DefaultCenter();
    if (answer->status != sdk::DependencyStatus::Available) {
        // The status travels as the notification's data, so a handler reads it with std::any_cast
        // to sdk::DependencyStatus.
        center.PostNotification(this, IServicesObserver::OnServicesUnavailable, answer->status);
        // No server configured is how the game is switched off from its remote settings: a
        // plain line. A configured address the platform cannot use is an error.
        std::string line = engine::Str("ServicesManager: Could not resolve all dependencies: ",
                                       sdk::DependencyStatusName(answer->status));
        if (answer->status == sdk::DependencyStatus::UnavailableMissing)
            engine::Log(line);
        else
            engine::LogError(line);
    } else {
        engine::Log("ServicesManager: CheckAndFixDependenciesAsync done");
        center.PostNotification(this, IServicesObserver::OnServicesAvailable);
    }
    // Reached with or without the services. The posts above are only queued, so this call comes
    // before their handlers run.
    OnFinished();
}

// [SECTION] RemoteConfigManager

// Completions of the platform run on its worker; they take the lock and look at `alive`, which
// the component clears (under the lock) when it goes, so none of them outlives it.
struct RemoteConfigManager::Guard {
    std::mutex mutex;
    bool alive = true;
    RemoteConfigManager* self = nullptr;
};

namespace {

// Runs `work` on the worker under the guard when the component still lives.
template <class Guard, class Work>
void Locked(const std::shared_ptr<Guard>& guard, Work&& work) {
    // The mutex is held for the whole of `work`, so OnDestroy waits for a completion that is
    // already running. It is not recursive: a client call made inside `work` must not run a
    // completion that takes this guard before it returns.
    std::lock_guard lock(guard->mutex);
    if (guard->alive) work(*guard->self);
}

// Runs `work` on the main thread when the component still lives there.
template <class Guard, class Work>
void OnMainThread(const std::shared_ptr<Guard>& guard, Work work) {
    MainThreadDispatcher::RunOnMainThread(std::function<void()>([guard, work = std::move(work)] {
        // Read without the mutex, because OnDestroy clears the flag on this same thread and so
        // cannot run in the middle of `work`.
        if (guard->alive) work(*guard->self);
    }));
}

std::string Joined(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys)
        out += (out.empty() ? "" : ", ") + key;
    return out;
}

std::string TimeText(std::chrono::system_clock::time_point time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // The reentrant form is needed because times are formatted both on the worker and on the main
    // thread, and gmtime shares one static result. For example, 90061 seconds after the epoch
    // gives "1970-01-02 01:01:01 UTC", 23 characters, which fits the buffer.
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

}  // namespace

void RemoteConfigManager::OnEnable() {
    _gameSettings = &GameSettings::Instance();
    // Enabling again is harmless to the table, since the centre keeps an observer once per name.
    // Nothing unregisters it on destruction; the centre drops it after a delivery finds its Ref
    // dead.
    NotificationCenter::DefaultCenter().AddObserver(this, IServicesObserver::OnServicesAvailable);
}

void RemoteConfigManager::OnDestroy() {
    // There is no guard until InitializeRemoteConfig has run. The mutex is released at the end of
    // this block, before the client is reset, so a client thread waiting for it can enter, see the
    // cleared flag and leave.
    if (guard_) {
        std::lock_guard lock(guard_->mutex);
        guard_->alive = false;
    }
    // The stream's thread ends here; completions still queued find the guard cleared.
    client_.reset();
    SingletonComponent::OnDestroy();
}

bool RemoteConfigManager::HandleNotification(std::string_view handlerName,
                                             const Notification& notification) {
    // The centre passes the event name after its last dot, so this entry matches only while the
    // constant itself contains no dot.
    static constexpr NotificationHandler<RemoteConfigManager> kHandlers[] = {
        {IServicesObserver::OnServicesAvailable, &RemoteConfigManager::OnServicesAvailable}};
    return CallNotificationHandler(*this, kHandlers, handlerName, notification);
}

void RemoteConfigManager::OnServicesAvailable(const Notification&) {
    if (client_) return;  // started already
    InitializeRemoteConfig();
}

// The prefix goes in front of a field's name to form its remote key. If it were "dev_", the field
// open_map_require would be read from "dev_open_map_require" in Development and from
// "open_map_require" elsewhere.
std::string RemoteConfigManager::Prefix() const {
    return BuildSettings::Instance().runtimeEnvironment == RuntimeEnvironment::Development
               ? devPrefixKey
               : std::string();
}

void RemoteConfigManager::InitializeRemoteConfig() {
    engine::Log("RemoteConfigManager: InitializeRemoteConfig");
    const ServicesSettings& services = ServicesSettings::Instance();
    // The product is converted, not the seconds, so a fraction survives: 2.5 becomes 2500
    // milliseconds.
    auto timeout = std::chrono::milliseconds(int64_t(services.requestTimeoutSeconds * 1000));
    sdk::RemoteConfigOptions options;
    options.url = services.remoteConfigUrl;
    options.timeout = timeout;
    client_ = std::make_shared<sdk::RemoteConfigClient>(std::move(options));
    // The guard must be complete before the first callback is registered, since each one copies
    // this pointer. The callbacks capture it instead of `this` because they can outlive the
    // component.
    guard_ = std::make_shared<Guard>();
    guard_->self = this;

    client_->AddOnConfigUpdateListener(
        [guard = guard_](const sdk::ConfigUpdate& update, sdk::RemoteConfigError error) {
            Locked(guard, [&](RemoteConfigManager& self) {
                self.ConfigUpdateListenerEventHandler(update, error);
            });
        });

    // The defaults: every member of the settings' JSON, by its bare name; values that are
    // JSON objects as their JSON text, texts as the text, the rest as their JSON text.
    std::map<std::string, std::string> defaults;
    nlohmann::json settings = engine::ParseJson(_gameSettings->ToJson());
    // A string is taken without the quotes that dump() would add, so "abc" is stored as abc, while
    // true becomes "true" and a list becomes text such as "[1,2]".
    for (const auto& [name, value] : settings.items())
        defaults[name] = value.is_string() ? value.get<std::string>() : value.dump();

    // The fetch starts from this completion, so the defaults step has ended before any remote
    // value is requested. Its outcome is ignored: the fetch follows in every case.
    client_->SetDefaultsAsync(std::move(defaults), [guard = guard_](sdk::TaskOutcome) {
        Locked(guard, [](RemoteConfigManager& self) {
            engine::Log("RemoteConfigManager: RemoteConfig configured and ready!");
            self.FetchDataAsync();
        });
    });
}

// Runs on the worker (the defaults' completion) or the main thread.
void RemoteConfigManager::FetchDataAsync() {
    NotificationCenter::DefaultCenter().PostNotification(
        this, IRemoteConfigEventObserver::Events::OnRemoteConfigStartToFetching);
    engine::Log("RemoteConfigManager: Fetching data...");
    // Needs the client and guard that InitializeRemoteConfig creates.
    client_->FetchAsync([guard = guard_](sdk::TaskOutcome outcome) {
        Locked(guard, [outcome](RemoteConfigManager& self) { self.FetchComplete(outcome); });
    });
}

// On the worker.
void RemoteConfigManager::FetchComplete(sdk::TaskOutcome outcome) {
    // The outcome only selects the log line; what happens next is decided by the client's last
    // fetch status below.
    if (outcome == sdk::TaskOutcome::Canceled)
        engine::Log("RemoteConfigManager:FetchComplete: Fetch canceled.");
    else if (outcome == sdk::TaskOutcome::Faulted)
        engine::Log("RemoteConfigManager:FetchComplete: Fetch encountered an error.");
    else
        engine::Log("RemoteConfigManager:FetchComplete: Fetch completed successfully!");

    NotificationCenter& center = NotificationCenter::DefaultCenter();
    const char* unavailable = IRemoteConfigEventObserver::Events::OnRemoteConfigUnavailable;
    sdk::ConfigInfo info = client_->Info();
    switch (info.lastFetchStatus) {
        case sdk::LastFetchStatus::Success:
            // Activation completes away from the main thread, so the result makes a second hop
            // before the settings are touched. The fetch time is copied now and describes this
            // fetch even if another one ends meanwhile.
            client_->ActivateAsync([guard = guard_, fetchTime = info.fetchTime](bool activated) {
                OnMainThread(guard, [activated, fetchTime](RemoteConfigManager& self) {
                    // Without activation nothing is written and no notification is posted.
                    if (!activated) {
                        engine::Log(
                            "RemoteConfigManager:FetchComplete: Update GameSettings "
                            "values failed");
                        return;
                    }
                    engine::Log(
                        "RemoteConfigManager:FetchComplete: Remote data loaded and ready "
                        "(last fetch time ",
                        TimeText(fetchTime), ").");
                    // A value that does not convert ends here, as the parse logged.
                    if (!self.ParseData()) return;
                    engine::Log(
                        "RemoteConfigManager:FetchComplete: Update GameSettings values "
                        "successfully");
                    // Posted after the values are written and saved, so observers that read
                    // GameSettings in their handler find the new ones.
                    NotificationCenter::DefaultCenter().PostNotification(
                        &self, IRemoteConfigEventObserver::Events::OnRemoteConfigUpdated);
                });
            });
            break;
        case sdk::LastFetchStatus::Failure:
            // Observers are told for every failure; the reason below only affects the log.
            center.PostNotification(this, unavailable);
            if (info.lastFetchFailureReason == sdk::FetchFailureReason::Throttled)
                engine::Log("RemoteConfigManager: Fetch throttled until ",
                            TimeText(info.throttledEndTime));
            else if (info.lastFetchFailureReason == sdk::FetchFailureReason::Error)
                engine::Log("RemoteConfigManager: Fetch failed for unknown reason");
            break;
        case sdk::LastFetchStatus::Pending:
            engine::Log("RemoteConfigManager: Latest Fetch call still pending.");
            center.PostNotification(this, unavailable);
            break;
        default:
            center.PostNotification(this, unavailable);
            break;
    }
}

// [SECTION] Writing values into the settings

template <class Field>
void RemoteConfigManager::UpdateFieldValue(std::string_view fieldName, Field& field,
                                           const std::string& key) {
    sdk::ConfigValue value = client_->GetValue(key);
    engine::Log("RemoteConfigManager:UpdateFieldValue:\n ", fieldName, "\n ",
                sdk::ValueSourceName(value.Source));
    // A value from the defaults or from no source leaves the field as it is, so only keys set on
    // the server change the settings.
    if (value.Source != sdk::ValueSource::RemoteValue) return;
    if constexpr (std::is_same_v<Field, std::string>) {
        field = value.StringValue();
    } else if constexpr (std::is_same_v<Field, bool>) {
        field = value.BooleanValue();
    } else if constexpr (std::is_same_v<Field, double>) {
        field = value.DoubleValue();
    } else if constexpr (std::is_same_v<Field, float>) {
        field = static_cast<float>(value.DoubleValue());
    } else if constexpr (std::is_same_v<Field, int64_t>) {
        field = value.LongValue();
    } else if constexpr (std::is_same_v<Field, int>) {
        // The narrowing keeps the low 32 bits: 4294967297 would be stored as 1.
        field = static_cast<int32_t>(value.LongValue());
    } else if constexpr (std::is_same_v<Field, std::vector<uint8_t>>) {
        field = value.ByteArrayValue();
    } else {
        // Lists and records: the value's text is their JSON.
        std::string why;
        nlohmann::json parsed = engine::ParseJson(value.text, &why);
        // Only the first problem is kept, so the error text names where reading first went wrong.
        engine::FieldSink sink([&why](const engine::FieldProblem& problem) {
            if (why.empty()) why = engine::Str(problem.path, ": ", problem.message);
        });
        // Reading goes into a copy, and the field is assigned only after all checks pass; a
        // rejected value leaves it untouched.
        Field read = field;
        // The discarded check comes first so that text which is not JSON never reaches the reader.
        if (parsed.is_discarded() || !ReadValue(engine::FieldReader(parsed, sink), read))
            throw std::invalid_argument(
                engine::Str("\"", value.text, "\" does not read (", why, ")"));
        if constexpr (std::is_same_v<Field, std::vector<int>>) {
            // Every level indexes the map table: one it cannot serve is no value for it.
            if (fieldName == "open_map_require") {
                std::string fault = GameSettings::MapTableFault(read);
                if (!fault.empty()) throw std::invalid_argument("the map table " + fault);
            }
        }
        field = std::move(read);
    }
}

bool RemoteConfigManager::ParseData() {
    engine::Log("RemoteConfigManager:ParseData");
    const std::string prefix = Prefix();
    try {
        // An invalid value stops the walk at its field. Fields visited earlier already hold their
        // new values in memory; only the save is skipped.
        GameSettings::VisitFields(*_gameSettings, [&](std::string_view name, auto& field) {
            UpdateFieldValue(name, field, prefix + std::string(name));
        });
    } catch (const std::invalid_argument& error) {
        engine::LogError("RemoteConfigManager:ParseData: ", error.what(),
                         "; the settings were not saved");
        return false;
    }
    _gameSettings->SaveToPersistentData();
    return true;
}

// [SECTION] Real-time updates

// On the stream's thread.
void RemoteConfigManager::ConfigUpdateListenerEventHandler(const sdk::ConfigUpdate& update,
                                                           sdk::RemoteConfigError error) {
    engine::Log("RemoteConfigManager:ConfigUpdateListenerEventHandler");
    if (error != sdk::RemoteConfigError::None) {
        engine::Log(
            "RemoteConfigManager:ConfigUpdateListenerEventHandler: Error occurred while "
            "listening: ",
            sdk::RemoteConfigErrorName(error));
        return;
    }
    engine::Log("RemoteConfigManager:ConfigUpdateListenerEventHandler: Updated keys: ",
                Joined(update.UpdatedKeys));
    // The update is captured by value because the reference is only good during this call, while
    // the key list is needed later on the main thread.
    client_->ActivateAsync([guard = guard_, update](bool activated) {
        OnMainThread(guard, [activated, update](RemoteConfigManager& self) {
            if (!activated) {
                engine::Log(
                    "RemoteConfigManager:ConfigUpdateListenerEventHandler: Update "
                    "GameSettings values failed");
                return;
            }
            self.ApplyUpdate(update);
        });
    });
}

void RemoteConfigManager::ApplyUpdate(const sdk::ConfigUpdate& update) {
    const std::string prefix = Prefix();
    try {
        for (const std::string& key : update.UpdatedKeys) {
            std::string fieldName = key;
            // The loop below needs a non-empty prefix: an empty one is found at position 0 every
            // time, and erasing nothing would never end.
            if (!prefix.empty()) {
                // Removes the prefix wherever it occurs, not just at the start. With "dev_", the
                // key "dev_open_map_require" becomes "open_map_require"; a key without the prefix
                // keeps its name and can still match a field.
                for (size_t at; (at = fieldName.find(prefix)) != std::string::npos;)
                    fieldName.erase(at, prefix.size());
            }
            GameSettings::VisitFields(*_gameSettings, [&](std::string_view name, auto& field) {
                // The stripped name selects the field, but the value is read under the original
                // key. A key that matches no field changes nothing.
                if (name == fieldName) UpdateFieldValue(name, field, key);
            });
        }
    } catch (const std::invalid_argument& error) {
        engine::LogError("RemoteConfigManager:ConfigUpdateListenerEventHandler: ", error.what(),
                         "; the settings were not saved");
        return;
    }
    // Saved once after all keys, even when none matched a field. Unlike the fetch path, this one
    // posts no OnRemoteConfigUpdated.
    _gameSettings->SaveToPersistentData();
    engine::Log(
        "RemoteConfigManager:ConfigUpdateListenerEventHandler: Update GameSettings "
        "values successfully");
}

}  // namespace zelk
