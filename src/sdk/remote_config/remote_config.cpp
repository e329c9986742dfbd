/*
 * Keeps three sets of key-value texts for a remote settings document: the defaults, the last
 * document fetched, and the active set that GetValue reads ahead of the defaults. A fetch or a
 * stream event replaces the fetched set, and only ActivateAsync copies it to the active one, so
 * new values stay invisible until then. The public methods work on a shared State that the
 * callbacks and the stream thread also hold, so a late answer still finds it after the client is
 * gone. One mutex guards the values, another the stream's handler and thread.
 */
#include "sdk/remote_config/remote_config.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "sdk/http/http.h"

namespace sdk {

namespace {

using Values = std::map<std::string, std::string>;

// A throttled answer without a Retry-After waits this long.
constexpr std::chrono::seconds kDefaultThrottle{60};

// The document's values as texts, or false with `why` set.
bool ReadDocument(std::string_view text, Values& values, std::string& why) {
    nlohmann::json document = engine::ParseJson(text, &why);
    if (document.is_discarded()) return false;
    if (!document.is_object()) {
        why = "not a JSON object";
        return false;
    }
    for (const auto& [key, value] : document.items()) {
        // A null is left out, so the key counts as absent from the document and GetValue can fall
        // back to its default.
        if (value.is_null()) continue;
        // A string is stored without its quotes and anything else as compact JSON, so "30" and 30
        // give the same text. The replace handler substitutes invalid UTF-8, where dump's default
        // handler would throw.
        values[key] = value.is_string()
                          ? value.get<std::string>()
                          : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return true;
}

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 are where
// char is signed.
std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Held by shared_ptr from the client, its callbacks and the stream thread. A handler runs under
// streamMutex and may call GetValue or Info, which lock mutex, so the lock order is streamMutex
// first: code that holds mutex must not call Notify.
struct RemoteConfigClient::State {
    // Set in the constructor before a callback or thread exists and only read afterwards, so it
    // needs no lock.
    RemoteConfigOptions options;

    mutable std::mutex mutex;  // guards what follows, up to the stream's members
    // Cleared by the destructor; callbacks that run later see it and drop their completion.
    bool alive = true;
    Values defaults;
    Values fetched;
    bool haveFetched = false;
    Values active;
    ConfigInfo info;

    // The stream: its thread, the flag that ends it and the handler it calls.
    std::mutex streamMutex;
    // Cuts short the pause between two connection attempts; waited on with streamMutex held.
    std::condition_variable streamWake;
    std::thread streamThread;
    std::atomic_bool streamStop{false};
    UpdateHandler handler;  // guarded by streamMutex

    bool Alive() {
        std::lock_guard lock(mutex);
        return alive;
    }
    void OnFetchAnswer(const HttpResponse& answer, const Completion& done);
    void RunStream();
    // One server-sent event of the stream.
    void OnStreamEvent(const std::string& type, const std::string& data);
    void Notify(const ConfigUpdate& update, RemoteConfigError error);
};

// [SECTION] Availability and names

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
    }
    // The switch has no default, so a number outside its cases ends here instead of running off
    // the function.
    return "UnavailableOther";
}

// The status is settled before this returns, but the callback still goes through Http::Post. It
// must not be empty, as it is called without a check.
void CheckDependencies(const std::string& url, std::function<void(DependencyStatus)> done) {
    DependencyStatus status = url.empty()      ? DependencyStatus::UnavailableMissing
                              : IsHttpUrl(url) ? DependencyStatus::Available
                                               : DependencyStatus::UnavailableInvalid;
    Http::Post([status, done = std::move(done)] { done(status); });
}

const char* ValueSourceName(ValueSource source) {
    switch (source) {
        case ValueSource::StaticValue:
            return "StaticValue";
        case ValueSource::DefaultValue:
            return "DefaultValue";
        case ValueSource::RemoteValue:
            return "RemoteValue";
    }
    return "StaticValue";
}

const char* RemoteConfigErrorName(RemoteConfigError error) {
    switch (error) {
        case RemoteConfigError::None:
            return "None";
        case RemoteConfigError::ConfigUpdateStreamError:
            return "ConfigUpdateStreamError";
        case RemoteConfigError::ConfigUpdateMessageInvalid:
            return "ConfigUpdateMessageInvalid";
    }
    return "None";
}

// [SECTION] Conversions

double ConfigValue::DoubleValue() const {
    // GetValue returns a static value with empty text, which the check below would reject, so it
    // is answered first.
    if (Source == ValueSource::StaticValue) return 0;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would fail a good
    // number.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12px" leaves end at the p and throws. Empty text needs its
    // own test, because there end already points at the terminator.
    if (text.empty() || *end != '\0' || errno == ERANGE)
        throw std::invalid_argument("\"" + text + "\" is not a number");
    return value;
}

int64_t ConfigValue::LongValue() const {
    if (Source == ValueSource::StaticValue) return 0;
    errno = 0;
    char* end = nullptr;
    // Base 10 stops at the point of "1.5" and at the x of "0x10", so both throw below instead of
    // being cut to 1 and 0.
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        throw std::invalid_argument("\"" + text + "\" is not an integer");
    return value;
}

bool ConfigValue::BooleanValue() const {
    if (Source == ValueSource::StaticValue) return false;
    std::string lower = Lower(text);
    if (lower == "true" || lower == "1") return true;
    if (lower == "false" || lower == "0") return false;
    throw std::invalid_argument("\"" + text + "\" is not a boolean");
}

// [SECTION] Client

RemoteConfigClient::RemoteConfigClient(RemoteConfigOptions options)
    : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
}

// The stream thread is joined before alive is cleared, and without holding mutex, since the thread
// may need that lock to finish its current event.
RemoteConfigClient::~RemoteConfigClient() {
    RemoveOnConfigUpdateListener();
    std::lock_guard lock(state_->mutex);
    state_->alive = false;
}

// Replaces the whole set of defaults, without merging. They are in place when this returns; only
// the completion is deferred.
void RemoteConfigClient::SetDefaultsAsync(std::map<std::string, std::string> defaults,
                                          Completion done) {
    {
        std::lock_guard lock(state_->mutex);
        state_->defaults = std::move(defaults);
    }
    Http::Post([state = state_, done = std::move(done)] {
        if (state->Alive() && done) done(TaskOutcome::Completed);
    });
}

void RemoteConfigClient::FetchAsync(Completion done) {
    HttpRequest request;
    request.url = state_->options.url;
    request.timeout = state_->options.timeout;
    request.maxResponseBytes = state_->options.maxDocumentBytes;
    request.headers.push_back("Accept: application/json");
    {
        // Pending is set before the request is sent; set afterwards, it could overwrite the result
        // of a quick answer.
        std::lock_guard lock(state_->mutex);
        state_->info.lastFetchStatus = LastFetchStatus::Pending;
    }
    Http::Send(std::move(request), [state = state_, done = std::move(done)](HttpResponse answer) {
        state->OnFetchAnswer(answer, done);
    });
}

// Sorts an answer into one outcome under the lock, testing transport error, throttling, status and
// document in that order. Each failure leaves the fetched values and fetchTime as they were. The
// completion runs after the lock is released, so it may call GetValue or Info.
void RemoteConfigClient::State::OnFetchAnswer(const HttpResponse& answer, const Completion& done) {
    TaskOutcome outcome = TaskOutcome::Faulted;
    {
        std::lock_guard lock(mutex);
        if (!alive) return;
        const auto now = std::chrono::system_clock::now();
        auto fail = [&](FetchFailureReason reason, std::string_view why) {
            info.lastFetchStatus = LastFetchStatus::Failure;
            info.lastFetchFailureReason = reason;
            engine::LogWarning("RemoteConfig: fetch of ", LoggableUrl(options.url),
                               " failed: ", why);
        };
        Values values;
        std::string why;
        if (!answer.error.empty()) {
            fail(FetchFailureReason::Error, answer.error);
        } else if (answer.status == 429) {
            // strtol gives 0 for a missing header or one in date form, which selects the 60 second
            // default. A larger number is capped at a day: 100000 becomes 86400.
            long seconds = std::strtol(answer.Header("retry-after").c_str(), nullptr, 10);
            std::chrono::seconds wait =
                seconds > 0 ? std::chrono::seconds(std::min(seconds, 86400L)) : kDefaultThrottle;
            info.throttledEndTime = now + wait;
            fail(FetchFailureReason::Throttled, "throttled by the server");
        } else if (answer.status != 200) {
            fail(FetchFailureReason::Error, "status " + std::to_string(answer.status));
        } else if (!ReadDocument(answer.body, values, why)) {
            fail(FetchFailureReason::Error, "the document is " + why);
        } else {
            fetched = std::move(values);
            haveFetched = true;
            info.lastFetchStatus = LastFetchStatus::Success;
            info.lastFetchFailureReason = FetchFailureReason::None;
            info.fetchTime = now;
            outcome = TaskOutcome::Completed;
        }
    }
    if (done) done(outcome);
}

void RemoteConfigClient::ActivateAsync(std::function<void(bool activated)> done) {
    Http::Post([state = state_, done = std::move(done)] {
        bool activated = false;
        {
            std::lock_guard lock(state->mutex);
            if (!state->alive) return;
            if (state->haveFetched) {
                // A copy, because the fetched set must stay as the base that the next stream
                // update is compared with.
                state->active = state->fetched;
                activated = true;
            }
        }
        if (done) done(activated);
    });
}

ConfigInfo RemoteConfigClient::Info() const {
    std::lock_guard lock(state_->mutex);
    return state_->info;
}

ConfigValue RemoteConfigClient::GetValue(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    if (auto found = state_->active.find(key); found != state_->active.end())
        return {ValueSource::RemoteValue, found->second};
    if (auto found = state_->defaults.find(key); found != state_->defaults.end())
        return {ValueSource::DefaultValue, found->second};
    return {};
}

// [SECTION] Real-time stream

void RemoteConfigClient::AddOnConfigUpdateListener(UpdateHandler handler) {
    std::lock_guard lock(state_->streamMutex);
    state_->handler = std::move(handler);
    // With a thread already running, only the handler is swapped and the connection stays open.
    if (state_->streamThread.joinable()) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The stream holds a thread of its own, which a page without threads has not: the page's
    // settings are those fetched at start.
    engine::Log("RemoteConfig: no real-time updates in a build without threads");
    return;
#endif
    state_->streamStop = false;
    state_->streamThread = std::thread([state = state_] { state->RunStream(); });
}

// Stops the thread in three steps: raise the flag, wake it from its pause or its request, then
// join. The join is outside the lock because the thread takes streamMutex in Notify and in its
// pause. For the same reason a handler must not call this: it runs on that thread with the lock
// held.
void RemoteConfigClient::RemoveOnConfigUpdateListener() {
    std::thread thread;
    {
        std::lock_guard lock(state_->streamMutex);
        // Set under the lock so that the stream thread cannot test the flag, miss the notify and
        // sleep out its full pause.
        state_->streamStop = true;
        state_->handler = nullptr;
        // Moving the thread out leaves streamThread not joinable, so a later
        // AddOnConfigUpdateListener starts a new one.
        thread = std::move(state_->streamThread);
    }
    state_->streamWake.notify_all();
    Http::Interrupt(state_->streamStop);
    if (thread.joinable()) thread.join();
}

// Calls the handler with streamMutex held, so removing or replacing a listener waits for a running
// call to end.
void RemoteConfigClient::State::Notify(const ConfigUpdate& update, RemoteConfigError error) {
    std::lock_guard lock(streamMutex);
    if (handler && !streamStop) handler(update, error);
}

// Connects, reads events until the stream ends, reports the break, pauses and connects again until
// streamStop is set. Parser state is local to one connection, so a half-received event is
// discarded when it breaks.
void RemoteConfigClient::State::RunStream() {
    std::chrono::milliseconds pause = options.reconnectMin;
    bool reported = false;  // the current break was reported
    while (!streamStop) {
        HttpRequest request;
        request.url = options.url + "/stream";
        request.headers.push_back("Accept: text/event-stream");
        std::string pending;  // the lines of the event being read
        std::string type, data;
        bool tooLarge = false;
        bool heard = false;
        auto onData = [&](std::string_view piece) {
            // Any byte counts, keep-alive comments included, and later resets the pause and the
            // reported flag.
            heard = true;
            pending.append(piece);
            size_t end;
            // Pieces can end anywhere, so only complete lines are taken and the rest waits in
            // pending for the next piece.
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // A blank line ends an event. One without data is dropped, and the type is cleared
                // so that it does not carry over to the next event.
                if (line.empty()) {
                    if (!data.empty()) OnStreamEvent(type.empty() ? "message" : type, data);
                    type.clear();
                    data.clear();
                } else if (line.rfind("event:", 0) == 0) {
                    // One space after the colon is optional: "event: update" and "event:update"
                    // both give "update".
                    type = line.substr(line.size() > 6 && line[6] == ' ' ? 7 : 6);
                } else if (line.rfind("data:", 0) == 0) {
                    // Several data lines of one event are joined with newlines.
                    if (!data.empty()) data += '\n';
                    data += line.substr(line.size() > 5 && line[5] == ' ' ? 6 : 5);
                }
            }
            // An event may hold one document, no more: a larger one ends the stream.
            if (pending.size() + data.size() > options.maxDocumentBytes) {
                tooLarge = true;
                return false;
            }
            return true;
        };
        HttpResponse answer = Http::Stream(request, onData, streamStop, options.streamIdleTimeout);
        if (streamStop) break;
        if (heard) {
            pause = options.reconnectMin;
            reported = false;
        }
        if (tooLarge) {
            engine::LogWarning("RemoteConfig: an update of more than ", options.maxDocumentBytes,
                               " bytes ended the stream");
            Notify({}, RemoteConfigError::ConfigUpdateMessageInvalid);
        } else if (!reported) {
            reported = true;
            Notify({}, RemoteConfigError::ConfigUpdateStreamError);
        }
        // With the default options and no byte received, the pauses run 500 ms, 1 s, 2 s and so on
        // up to 16 s, then stay at 30 s.
        std::unique_lock lock(streamMutex);
        streamWake.wait_for(lock, pause, [this] { return streamStop.load(); });
        pause = std::min(pause * 2, options.reconnectMax);
    }
}

// Compares the new document with the fetched one and reports the keys that were added, altered or
// removed. From a=1, b=2 to b=3, c=4 the keys are a, b and c. An unreadable document changes
// nothing.
void RemoteConfigClient::State::OnStreamEvent(const std::string& type, const std::string& data) {
    if (type != "update") return;
    Values values;
    std::string why;
    if (!ReadDocument(data, values, why)) {
        engine::LogWarning("RemoteConfig: an update was unreadable: the document is ", why);
        Notify({}, RemoteConfigError::ConfigUpdateMessageInvalid);
        return;
    }
    ConfigUpdate update;
    {
        std::lock_guard lock(mutex);
        // A set keeps the keys sorted for UpdatedKeys.
        std::set<std::string> changed;
        for (const auto& [key, text] : values) {
            auto old = fetched.find(key);
            if (old == fetched.end() || old->second != text) changed.insert(key);
        }
        for (const auto& [key, text] : fetched)
            if (!values.count(key)) changed.insert(key);
        fetched = std::move(values);
        haveFetched = true;
        update.UpdatedKeys.assign(changed.begin(), changed.end());
    }
    // Outside the lock on mutex, so the handler can read values. An update equal to the fetched
    // document is not reported.
    if (!update.UpdatedKeys.empty()) Notify(update, RemoteConfigError::None);
}

}  // namespace sdk
