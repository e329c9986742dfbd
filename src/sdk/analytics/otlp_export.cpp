/*
 * Exports analytics events to an OpenTelemetry collector through a folder of batch files, so that
 * events outlast a lost connection or a restart. Add numbers an event and collects it in memory; a
 * worker queue writes the collected events as batch files, posts the oldest one, and removes it
 * once it is accepted or refused for good. Other failures leave the file in place and retry after
 * a growing pause. A small state file carries the instance id, the next sequence number and the
 * drop count between runs. One exporter is active at a time, swapped by Start and Stop.
 */
#include "sdk/analytics/otlp_export.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/core/wallclock.h"
#include "engine/platform/platform.h"
#include "engine/platform/worker_queue.h"
#include "sdk/http/http.h"

namespace sdk {

namespace {

namespace fs = std::filesystem;
using OrderedJson = nlohmann::ordered_json;

constexpr const char* kStateFile = "state.json";
constexpr const char* kBatchSuffix = ".otlp.json";
// DateTime ticks (100 ns since 1 January of year 1) at 1 January 1970.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// The system's offset of local time from UTC, in seconds, asked again once a minute (it changes
// with daylight saving time; asking costs more than the rest of an event).
int64_t UtcOffsetSeconds() {
    static std::atomic<int64_t> offset{0};
    static std::atomic<int64_t> askedAt{std::numeric_limits<int64_t>::min()};
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (now - askedAt.load(std::memory_order_relaxed) >= 60) {
        std::time_t wall = std::time(nullptr);
        std::tm local{};
        localtime_r(&wall, &local);
        offset = local.tm_gmtoff;
        askedAt = now;
    }
    return offset.load(std::memory_order_relaxed);
}

// The wall clock's local time as nanoseconds since the Unix epoch in UTC.
int64_t UnixNanosNow() {
    // A tick is 100 ns, hence the factor at the end: with an offset of 0, one second past the
    // epoch is 10,000,000 ticks and gives 1,000,000,000 ns.
    int64_t ticks = engine::WallClock::Now().ticks - kUnixEpochTicks -
                    UtcOffsetSeconds() * engine::DateTime::kTicksPerSecond;
    return ticks * 100;
}

std::string NewInstanceId() {
    std::random_device random;
    // Four 32-bit numbers of 8 hex digits each, plus the terminating zero.
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", random(), random(), random(), random());
    return id;
}

OrderedJson StringValue(std::string_view text) {
    return {{"stringValue", text}};
}

OrderedJson Attribute(std::string_view key, OrderedJson value) {
    return {{"key", key}, {"value", std::move(value)}};
}

OrderedJson AnyValue(const ParameterValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return StringValue(*text);
    // OTLP's JSON carries 64-bit integers as decimal strings.
    if (const auto* number = std::get_if<int64_t>(&value))
        return {{"intValue", std::to_string(*number)}};
    return {{"doubleValue", std::get<double>(value)}};
}

// A batch file: its first sequence number and event count are in its name.
struct BatchFile {
    uint64_t firstSequence = 0;
    size_t events = 0;
    std::string path;
};

// First sequence 42 with 3 events gives "00000000000000000042-3.otlp.json". Twenty digits hold the
// largest 64-bit number, so names also sort by sequence. ParseBatchName reads this form back, so
// the two must change together.
std::string BatchName(uint64_t first, size_t events) {
    char name[64];
    std::snprintf(name, sizeof name, "%020llu-%zu%s", static_cast<unsigned long long>(first),
                  events, kBatchSuffix);
    return name;
}

bool ParseBatchName(const std::string& name, BatchFile& file) {
    unsigned long long first = 0;
    size_t events = 0;
    char suffix[32] = {};
    if (std::sscanf(name.c_str(), "%20llu-%zu%31s", &first, &events, suffix) != 3) return false;
    // The whole rest of the name must equal the suffix, so a name with something appended to it is
    // not taken for a batch. The count must be positive, as no empty batch is written.
    if (std::string(suffix) != kBatchSuffix || events == 0) return false;
    file.firstSequence = first;
    file.events = events;
    return true;
}

}  // namespace

std::string OtlpLogsJson(const std::vector<ExportRecord>& records, const ExportOptions& options,
                         const std::string& instanceId) {
    OrderedJson logRecords = OrderedJson::array();
    for (const ExportRecord& record : records) {
        OrderedJson attributes = OrderedJson::array();
        attributes.push_back(Attribute("event.name", StringValue(record.name)));
        attributes.push_back(
            Attribute("event.sequence", {{"intValue", std::to_string(record.sequence)}}));
        for (const Parameter& p : record.parameters)
            attributes.push_back(Attribute(p.name, AnyValue(p.value)));
        std::string time = std::to_string(record.timeUnixNano);
        logRecords.push_back({{"timeUnixNano", time},
                              {"observedTimeUnixNano", time},
                              {"severityNumber", 9},
                              {"severityText", "INFO"},
                              {"body", StringValue(record.name)},
                              {"attributes", std::move(attributes)}});
    }
    OrderedJson resource = {{"attributes",
                             {Attribute("service.name", StringValue(options.serviceName)),
                              Attribute("service.version", StringValue(options.serviceVersion)),
                              Attribute("service.instance.id", StringValue(instanceId))}}};
    OrderedJson scope = {{"name", "catwalk-crown.analytics"}, {"version", options.serviceVersion}};
    // The extra brace level around an object makes a one-element array: one entry in resourceLogs,
    // holding one entry in scopeLogs, holding all the records. Removing a level would turn an
    // array into a plain object.
    OrderedJson body = {
        {"resourceLogs",
         {{{"resource", std::move(resource)},
           {"scopeLogs",
            {{{"scope", std::move(scope)}, {"logRecords", std::move(logRecords)}}}}}}}};
    // Invalid UTF-8 in a name or value becomes U+FFFD; the default handler would throw and lose
    // the batch.
    return body.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// [SECTION] The exporter

namespace {

// Callers' threads use Add, Deliver, End and Stats; the methods marked [worker] run as tasks of
// queue_. mutex_ guards what both sides touch and is not recursive, so methods that lock it are
// called with it released. Tasks hold a shared_ptr to the exporter, which keeps it alive until
// they are done.
class Exporter : public std::enable_shared_from_this<Exporter> {
  public:
    explicit Exporter(ExportOptions options) : options_(std::move(options)) {}

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // object. ReadState must run before ScanFolder: it overwrites the next sequence number, which
    // ScanFolder then raises past the files found.
    void Begin() {
        std::error_code ec;
        fs::create_directories(options_.queueDir, ec);
        ReadState();
        ScanFolder();
        auto self = shared_from_this();
        queue_.Post([self] { self->Pump(); });
    }

    void Add(std::string_view name, const std::vector<Parameter>& parameters) {
        std::lock_guard lock(mutex_);
        // Numbering and appending under one lock keep collecting_ in sequence order without gaps,
        // which lets a batch be described by its first number and its count.
        collecting_.push_back({UnixNanosNow(), nextSequence_++, std::string(name), parameters});
        // A full batch is written at once, a partial one after collectDelay at the latest. A
        // delayed task that is still pending when a full batch goes out simply takes whatever has
        // been collected since.
        if (collecting_.size() >= options_.batchSize) {
            queue_.Post([self = shared_from_this()] { self->WriteCollected(); });
        } else if (!writeScheduled_) {
            writeScheduled_ = true;
            queue_.PostAfter(options_.collectDelay,
                             [self = shared_from_this()] { self->WriteCollected(); });
        }
    }

    // Waits for the collected events to reach the folder.
    void WriteNow() {
        // Blocks on a task of queue_, so it must not be called from one.
        auto self = shared_from_this();
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;
        queue_.Post([&, self] {
            self->WriteCollected();
            std::lock_guard lock(doneMutex);
            done = true;
            doneSignal.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneSignal.wait(lock, [&] { return done || stopped_.load(); });
    }

    // The deadline starts after the disk write, so even a zero `deliverFor` puts the events in the
    // folder. The wait ends early when the folder is empty or a post fails after this point; a
    // refused batch is no such failure, as it leaves the folder.
    void Deliver(std::chrono::milliseconds deliverFor) {
        WriteNow();
        auto until = std::chrono::steady_clock::now() + deliverFor;
        std::unique_lock lock(mutex_);
        failuresAtFlush_ = failures_;
        progress_.wait_until(lock, until, [this] {
            return files_.empty() || failures_ != failuresAtFlush_ || stopped_;
        });
    }

    // WriteNow comes first because its wait gives up as soon as stopped_ is set. Once it is set,
    // Pump starts no further post, and files not yet delivered stay in the folder for the next
    // start.
    void End() {
        WriteNow();
        stopped_ = true;
        progress_.notify_all();
        queue_.Stop();
    }

    // Events that WriteCollected has taken but not yet put in a file are in neither queue count.
    // The sent count starts at 0 with each exporter, while the dropped count continues from the
    // state file.
    ExportStats Stats() {
        std::lock_guard lock(mutex_);
        ExportStats stats;
        stats.queuedEvents = collecting_.size();
        for (const BatchFile& f : files_)
            stats.queuedEvents += f.events;
        stats.queuedFiles = files_.size();
        stats.sentEvents = sent_;
        stats.droppedEvents = dropped_;
        return stats;
    }

  private:
    // [worker] Writes what is collecting as files of a batch each, makes room, sends.
    void WriteCollected() {
        std::vector<ExportRecord> collected;
        std::string instance;
        {
            // Swapping the list out keeps the lock short, so callers of Add do not wait for the
            // disk. Clearing the flag with it lets the next event schedule a new write.
            std::lock_guard lock(mutex_);
            writeScheduled_ = false;
            collected.swap(collecting_);
            instance = instanceId_;
        }
        // With a batch size of 100, 250 collected events become files of 100, 100 and 50.
        for (size_t start = 0; start < collected.size(); start += options_.batchSize) {
            size_t end = std::min(collected.size(), start + options_.batchSize);
            std::vector<ExportRecord> batch(std::make_move_iterator(collected.begin() + start),
                                            std::make_move_iterator(collected.begin() + end));
            BatchFile file{batch.front().sequence, batch.size(), {}};
            file.path = options_.queueDir + "/" + BatchName(file.firstSequence, file.events);
            if (engine::WriteFileAtomic(file.path, OtlpLogsJson(batch, options_, instance))) {
                std::lock_guard lock(mutex_);
                files_.push_back(std::move(file));
            } else {
                engine::LogWarning("AnalyticsExport: could not queue ", batch.size(), " events in ",
                                   options_.queueDir, "; they are dropped");
                std::lock_guard lock(mutex_);
                dropped_ += batch.size();
            }
            MakeRoom();
        }
        // The records were moved out but the vector keeps its size, so this still tells whether
        // there was anything to write. State is saved after the files; ScanFolder makes up for a
        // run that ended in between.
        if (!collected.empty()) WriteState();
        Pump();
    }

    // [worker] Drops the oldest files (never the one being sent) past the cap.
    void MakeRoom() {
        std::lock_guard lock(mutex_);
        size_t queued = 0;
        for (const BatchFile& f : files_)
            queued += f.events;
        // With a cap of 1000 and three files of 400, the queue holds 1200; dropping the oldest
        // leaves 800 and the loop ends.
        while (queued > options_.maxQueuedEvents && !files_.empty()) {
            auto oldest = files_.begin();
            // Finished will count the file being sent as sent or dropped, so dropping it here
            // would count its events twice. If it is the only file left, the queue stays over the
            // cap.
            if (sending_ && oldest->path == sendingPath_) ++oldest;
            if (oldest == files_.end()) break;
            std::error_code ec;
            fs::remove(oldest->path, ec);
            queued -= oldest->events;
            dropped_ += oldest->events;
            engine::LogWarning("AnalyticsExport: the queue holds more than ",
                               options_.maxQueuedEvents, " events; dropped the oldest ",
                               oldest->events, " (", dropped_, " dropped so far)");
            files_.erase(oldest);
        }
    }

    // [worker] Posts the oldest file unless a post is under way or a retry is waiting.
    void Pump() {
        BatchFile file;
        {
            std::lock_guard lock(mutex_);
            // Claiming the post under the same lock as these checks keeps it to one at a time.
            // Pump may therefore be called after any change; it does nothing when there is nothing
            // to start.
            if (stopped_ || sending_ || retryWaiting_ || files_.empty()) return;
            file = files_.front();
            sending_ = true;
            sendingPath_ = file.path;
        }
        std::optional<std::string> body = engine::ReadFile(file.path, size_t(64) << 20);
        if (!body) {
            // An unreadable file counts as dropped. Finished calls Pump again, and since the entry
            // has left files_ by then, the recursion ends when the list is empty.
            Finished(file, "its file could not be read", false);
            return;
        }
        HttpRequest post;
        post.method = "POST";
        post.url = options_.url;
        post.body = std::move(*body);
        post.headers = {"Content-Type: application/json"};
        post.timeout = options_.timeout;
        post.maxResponseBytes = size_t(64) << 10;
        post.maxRedirects = 0;
        auto self = shared_from_this();
        // The answer is passed back to queue_, so OnAnswer runs there whichever thread delivers
        // the response.
        Http::Send(std::move(post), [self, file](HttpResponse answer) {
            self->queue_.Post(
                [self, file, answer = std::move(answer)] { self->OnAnswer(file, answer); });
        });
    }

    // [worker]
    void OnAnswer(const BatchFile& file, const HttpResponse& answer) {
        if (answer.Ok()) {
            Finished(file, "", true);
            return;
        }
        // A 4xx answer would be the same for the same bytes, so the batch is given up; 408
        // (timeout) and 429 (too many requests) can pass with time. A 400 drops the batch, while a
        // 429, a 503 or a transport error retries it.
        bool refused = answer.error.empty() && answer.status >= 400 && answer.status < 500 &&
                       answer.status != 408 && answer.status != 429;
        if (refused) {
            Finished(file, engine::Str("the collector refused it (status ", answer.status, ")"),
                     false);
            return;
        }
        std::chrono::milliseconds pause;
        {
            std::lock_guard lock(mutex_);
            sending_ = false;
            ++failures_;
            pause = retryPause_;
            // The current pause is taken before doubling: a minimum of 1 s and a maximum of 10 s
            // give pauses of 1, 2, 4, 8, 10, 10 s until a delivery resets it.
            retryPause_ = std::min(retryPause_ * 2, options_.retryMax);
            // Keeps the Pump at the end of WriteCollected from cutting the pause short whenever
            // new events are written.
            retryWaiting_ = true;
            // One line when the collector goes away; quiet while it stays away.
            if (!unreachable_) {
                unreachable_ = true;
                engine::LogWarning(
                    "AnalyticsExport: ", LoggableUrl(options_.url), " did not take a batch (",
                    answer.error.empty() ? engine::Str("status ", answer.status) : answer.error,
                    "); events wait on disk and are sent again");
            }
        }
        progress_.notify_all();
        auto self = shared_from_this();
        queue_.PostAfter(pause, [self] {
            {
                std::lock_guard lock(self->mutex_);
                self->retryWaiting_ = false;
            }
            self->Pump();
        });
    }

    // [worker] The file leaves the folder: delivered, or never deliverable (`why`).
    void Finished(const BatchFile& file, const std::string& why, bool delivered) {
        std::error_code ec;
        // The file goes only after the answer. If the run ends before that, the next one sends the
        // batch again under the same sequence numbers, so a collector may receive it twice.
        fs::remove(file.path, ec);
        {
            std::lock_guard lock(mutex_);
            sending_ = false;
            std::erase_if(files_, [&](const BatchFile& f) { return f.path == file.path; });
            if (delivered) {
                sent_ += file.events;
                retryPause_ = options_.retryMin;
                if (unreachable_)
                    engine::Log("AnalyticsExport: ", LoggableUrl(options_.url),
                                " takes batches again");
                unreachable_ = false;
            } else {
                dropped_ += file.events;
                engine::LogWarning("AnalyticsExport: dropped a batch of ", file.events,
                                   " events: ", why);
            }
        }
        // The state file holds the drop count but not the sent count, so a delivery leaves nothing
        // to save. WriteState locks mutex_ itself and must stay outside the block above.
        if (!delivered) WriteState();
        progress_.notify_all();
        Pump();
    }

    void ReadState() {
        std::string path = options_.queueDir + "/" + kStateFile;
        std::optional<std::string> text = engine::ReadFile(path, 4096);
        nlohmann::json state = text ? engine::ParseJson(*text) : nlohmann::json();
        std::lock_guard lock(mutex_);
        retryPause_ = options_.retryMin;
        // value() throws on anything but an object, hence the order of the tests; a missing member
        // yields null and fails its type test. Without both a valid instance and a valid next
        // number, neither is used: a new id is made and numbering starts at 0.
        if (state.is_object() && state.value("instance", nlohmann::json()).is_string() &&
            state.value("next", nlohmann::json()).is_number_unsigned()) {
            instanceId_ = state["instance"].get<std::string>();
            nextSequence_ = state["next"].get<uint64_t>();
            if (state.value("dropped", nlohmann::json()).is_number_unsigned())
                dropped_ = state["dropped"].get<uint64_t>();
        }
        if (instanceId_.empty()) instanceId_ = NewInstanceId();
    }

    void WriteState() {
        nlohmann::json state;
        {
            std::lock_guard lock(mutex_);
            state = {{"instance", instanceId_}, {"next", nextSequence_}, {"dropped", dropped_}};
        }
        engine::WriteFileAtomic(options_.queueDir + "/" + kStateFile, state.dump());
    }

    // Files a previous run left: sent first, oldest first. Numbers go on past them.
    void ScanFolder() {
        std::vector<BatchFile> found;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(options_.queueDir, ec)) {
            BatchFile file;
            if (!entry.is_regular_file(ec) ||
                !ParseBatchName(entry.path().filename().string(), file))
                continue;
            file.path = entry.path().string();
            found.push_back(std::move(file));
        }
        // Directory iteration has no set order, and files_ must be oldest first for Pump and
        // MakeRoom.
        std::sort(found.begin(), found.end(), [](const BatchFile& a, const BatchFile& b) {
            return a.firstSequence < b.firstSequence;
        });
        std::lock_guard lock(mutex_);
        // The saved number can lag behind the files: with 100 saved and a file of 50 events
        // starting at 100, numbering continues at 150 and no number is used twice.
        for (const BatchFile& f : found)
            nextSequence_ = std::max<uint64_t>(nextSequence_, f.firstSequence + f.events);
        files_.assign(found.begin(), found.end());
    }

    const ExportOptions options_;
    std::mutex mutex_;
    std::condition_variable progress_;  // a batch was taken or failed
    std::vector<ExportRecord> collecting_;
    bool writeScheduled_ = false;
    std::deque<BatchFile> files_;  // oldest first
    bool sending_ = false;
    // Meaningful only while sending_ is true; it keeps its old value afterwards.
    std::string sendingPath_;
    bool retryWaiting_ = false;
    bool unreachable_ = false;
    std::chrono::milliseconds retryPause_{1000};
    uint64_t failures_ = 0, failuresAtFlush_ = 0;
    uint64_t nextSequence_ = 0;
    uint64_t sent_ = 0;
    uint64_t dropped_ = 0;
    std::string instanceId_;
    // Atomic because WriteNow reads it without holding mutex_.
    std::atomic_bool stopped_{false};
    // Declared last so that it is destroyed first, before the members its tasks use.
    engine::WorkerQueue queue_;
};

std::mutex& ActiveMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Exporter>& Active() {
    static std::shared_ptr<Exporter> active;
    return active;
}
// Mirrors whether Active() is set, so that logging without an exporter costs one atomic load and
// no lock.
std::atomic_bool& ActiveFlag() {
    static std::atomic_bool flag{false};
    return flag;
}

// Returns a copy of the pointer so that a long Deliver does not hold ActiveMutex, which would
// block every Add meanwhile.
std::shared_ptr<Exporter> Current() {
    std::lock_guard lock(ActiveMutex());
    return Active();
}

}  // namespace

// The old exporter finishes writing before the new one reads the folder, which may be the same.
// The new one is published only after Begin, so no event is numbered before the saved sequence is
// known.
void AnalyticsExport::Start(ExportOptions options) {
    Stop();
    auto exporter = std::make_shared<Exporter>(std::move(options));
    exporter->Begin();
    std::lock_guard lock(ActiveMutex());
    Active() = exporter;
    ActiveFlag() = true;
}

// The pointer is taken under the lock but End runs outside it, since it waits for the disk. Events
// logged from then on are not exported. Without an active exporter this does nothing.
void AnalyticsExport::Stop() {
    std::shared_ptr<Exporter> exporter;
    {
        std::lock_guard lock(ActiveMutex());
        exporter = std::move(Active());
        ActiveFlag() = false;
    }
    if (exporter) exporter->End();
}

bool AnalyticsExport::IsActive() {
    return ActiveFlag().load(std::memory_order_relaxed);
}

void AnalyticsExport::Add(std::string_view name, const std::vector<Parameter>& parameters) {
    if (!IsActive()) return;
    // Under the lock rather than through a copy of the pointer: Stop waits for this add.
    std::lock_guard lock(ActiveMutex());
    if (Active()) Active()->Add(name, parameters);
}

void AnalyticsExport::Flush(std::chrono::milliseconds deliverFor) {
    if (std::shared_ptr<Exporter> exporter = Current()) exporter->Deliver(deliverFor);
}

ExportStats AnalyticsExport::Stats() {
    std::shared_ptr<Exporter> exporter = Current();
    return exporter ? exporter->Stats() : ExportStats{};
}

}  // namespace sdk
