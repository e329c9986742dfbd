// The remote-config service's client: the cloud side of the game's tunable settings, spoken to
// over HTTP. It has the shape of a cloud platform's remote-config library: asynchronous calls
// whose completions run on the HTTP worker, values that carry their source, a fetch that the
// server may throttle, an activation step between fetched and active values, and a real-time
// stream of changed keys.
//
// The server (tools/remote-config-server) speaks:
//   GET <url>          200 with the document {"key": value, ...}; 429 with Retry-After when
//                      fetched too often. A value is taken as its text: a JSON string as the
//                      string, any other JSON value as its compact JSON text ("30", "true",
//                      "[0,40,60]").
//   GET <url>/stream   server-sent events: an "update" event whose data is the whole new
//                      document each time the document changes, comments as keep-alives.
//
// Every answer is capped (RemoteConfigOptions::maxDocumentBytes) and timed out; a document that
// is not a JSON object of values fails the fetch and changes nothing. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

// [SECTION] Availability

enum class DependencyStatus {
    Available,
    UnavailableMissing,  // no server address is configured
    UnavailableInvalid,  // the configured address is not an http(s) address
};
const char* DependencyStatusName(DependencyStatus status);  // "Available", ...

// Available when `url` is an http(s) address; the answer arrives on the HTTP worker.
void CheckDependencies(const std::string& url, std::function<void(DependencyStatus)> done);

// [SECTION] Values

enum class ValueSource { StaticValue, DefaultValue, RemoteValue };
const char* ValueSourceName(ValueSource source);  // "StaticValue", ...

// One value as the service hands it out. The conversions throw std::invalid_argument when the
// text is not of that type (a static value converts to "", 0, false).
struct ConfigValue {
    ValueSource Source = ValueSource::StaticValue;
    std::string text;

    std::string StringValue() const { return text; }
    double DoubleValue() const;
    int64_t LongValue() const;
    bool BooleanValue() const;  // "true"/"false" (any case), "1"/"0"
    std::vector<uint8_t> ByteArrayValue() const { return {text.begin(), text.end()}; }
};

// [SECTION] Tasks and fetch status

enum class TaskOutcome { Completed, Faulted, Canceled };
enum class LastFetchStatus { None, Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::None;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    std::chrono::system_clock::time_point fetchTime;         // of the last successful fetch
    std::chrono::system_clock::time_point throttledEndTime;  // when throttled
};

// [SECTION] Real-time updates

enum class RemoteConfigError { None, ConfigUpdateStreamError, ConfigUpdateMessageInvalid };
const char* RemoteConfigErrorName(RemoteConfigError error);

struct ConfigUpdate {
    std::vector<std::string> UpdatedKeys;  // keys whose fetched value changed, sorted
};

// [SECTION] The client

struct RemoteConfigOptions {
    std::string url;  // the document's address
    std::chrono::milliseconds timeout{10000};
    size_t maxDocumentBytes = size_t(1) << 20;
    // The stream counts as broken after this long without a byte (the server sends a keep-alive
    // comment every few seconds), and is opened again after a pause that doubles up to the
    // maximum.
    std::chrono::milliseconds streamIdleTimeout{20000};
    std::chrono::milliseconds reconnectMin{500};
    std::chrono::milliseconds reconnectMax{30000};
};

class RemoteConfigClient {
  public:
    using Completion = std::function<void(TaskOutcome)>;
    using UpdateHandler = std::function<void(const ConfigUpdate&, RemoteConfigError)>;

    explicit RemoteConfigClient(RemoteConfigOptions options);
    // Ends the stream (waiting for its thread) and drops every completion still to come.
    ~RemoteConfigClient();
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    // The defaults: the values of keys the server does not have (source DefaultValue).
    void SetDefaultsAsync(std::map<std::string, std::string> defaults, Completion done);
    // Asks the server for the document: there is no cache, every fetch asks (a cache expiry of
    // zero). Completed on an answer with a usable document; Faulted when throttled, on any
    // error or bad document.
    void FetchAsync(Completion done);
    // Makes the fetched values the active ones; `done(true)` when it did, false when nothing new
    // was fetched since the last activation (as a cloud client reports it).
    void ActivateAsync(std::function<void(bool activated)> done);
    ConfigInfo Info() const;
    // The active value of `key`: remote when the activated document has it, else default, else
    // static.
    ConfigValue GetValue(const std::string& key) const;

    // Opens the real-time stream; `handler` runs on the stream's thread for every change of the
    // server's document after the stream opened, with the keys that changed (their new values
    // are fetched, to be activated), or with an error when the stream broke or a message was
    // unreadable (once per break: reconnection is quiet). Replaces an earlier handler.
    void AddOnConfigUpdateListener(UpdateHandler handler);
    // Closes the stream; no handler runs after it returns.
    void RemoveOnConfigUpdateListener();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace sdk
