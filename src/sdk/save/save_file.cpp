#include "sdk/save/save_file.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/check.h"
#include "engine/core/json_fields.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/worker_queue.h"

namespace sdk {

namespace {

using nlohmann::json;

// The player's save files are a few KB; anything near this size did not come from the game.
constexpr size_t kMaxSaveFileBytes = size_t(4) << 20;

// A key's value: its newest text, and the function of a newer save not yet serialized. Each
// save takes the next version, so a text made late never replaces a newer one.
struct Entry {
    std::string typeTag;
    std::string valueJson;
    uint64_t textVersion = 0;                             // the save `valueJson` comes from
    uint64_t version = 0;                                 // the newest save
    std::shared_ptr<const SaveStore::ValueText> pending;  // that save's, until it is serialized
};
using Entries = std::map<std::string, Entry, std::less<>>;

struct FileState {
    Entries entries;
    std::string read;          // the text `entries` were first read from ("" when none)
    std::string onDisk;        // what "<file>" holds, as this store last read or wrote it
    std::string backupOnDisk;  // what "<file>.bak" holds, as this store last read or wrote it
    bool queued = false;       // in the writer's queue
    uint64_t newest = 0;       // the version of the newest save of this file
    uint64_t written = 0;      // every save up to this version has been written (or failed)
};

void AssertPlainFileName(std::string_view fileName) {
    CATWALK_ASSERT(
        !fileName.empty() && fileName.find('/') == std::string_view::npos,
        "SaveStore: pass a plain file name, no folder; save files sit in the data directory");
}

// The entries of a save file's text; nullopt with `why` set when it is not JSON or not in the
// save layout, or when the value of `objectKey` (when not empty) is not an object.
std::optional<Entries> ParseEntries(const std::string& text, std::string& why,
                                    std::string_view objectKey) {
    json file = engine::ParseJson(text, &why);
    if (file.is_discarded()) return std::nullopt;
    // Rule: the layout reads whole or the file is unreadable; the first problem says why.
    std::string first;
    engine::FieldSink sink([&first](const engine::FieldProblem& problem) {
        if (first.empty())
            first = problem.path.empty() ? problem.message
                                         : engine::Str(problem.path, ": ", problem.message);
    });
    engine::FieldReader reader(file, sink);
    Entries entries;
    if (reader.ExpectObject()) {
        for (const auto& item : file.items()) {
            engine::FieldReader stored = reader.Member(item.key());
            std::string tag;
            if (!stored.ExpectObject() || !stored.FieldRequired("__type", tag)) break;
            if (!stored.Has("value")) {
                stored.Member("value").Problem("missing");
                break;
            }
            if (item.key() == objectKey && !stored.Member("value").ExpectObject()) break;
            Entry& entry = entries[item.key()];
            entry.typeTag = std::move(tag);
            entry.valueJson =
                item.value()["value"].dump(-1, ' ', false, json::error_handler_t::replace);
        }
    }
    if (sink.count() > 0) {
        why = first;
        return std::nullopt;
    }
    return entries;
}

std::string Quoted(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Compose(const Entries& entries) {
    std::string out = "{";
    for (const auto& [key, entry] : entries) {
        if (out.size() > 1) out += ',';
        out += Quoted(key);
        out += ":{\"__type\":";
        out += Quoted(entry.typeTag);
        out += ",\"value\":";
        out += entry.valueJson;
        out += '}';
    }
    out += '}';
    return out;
}

std::string AsideText(const std::string& aside) {
    return aside.empty() ? "it could not be kept aside"
                         : engine::Str("kept aside as \"", aside, "\"");
}

// The state of "<path>" the first time this store touches it, recovering from the backup when
// the file is missing or broken (see the header); `objectKey` as for ParseEntries.
FileState ReadFileState(const std::string& path, const SaveStore::WriteFunction& write,
                        std::string_view objectKey) {
    FileState file;
    std::string why;
    std::optional<std::string> text = engine::ReadFile(path, kMaxSaveFileBytes, &why);
    if (text) {
        if (std::optional<Entries> entries = ParseEntries(*text, why, objectKey)) {
            file.entries = std::move(*entries);
            file.read = *text;
            file.onDisk = std::move(*text);
            return file;
        }
    }
    // Anything standing under the name (a torn file, a folder, a FIFO, a link to a device) is
    // moved out of the way, so that saves can put a real file there again.
    bool broken = text || engine::PathExists(path);
    if (broken)
        engine::LogError("SaveStore: \"", path, "\" is not a readable save file (", why, "); ",
                         AsideText(engine::KeepAside(path)));

    std::string backupPath = path + ".bak";
    std::optional<std::string> backup = engine::ReadFile(backupPath, kMaxSaveFileBytes, &why);
    if (!backup) {
        if (engine::PathExists(backupPath)) {
            engine::LogError("SaveStore: the backup \"", backupPath, "\" is not readable either (",
                             why, "); ", AsideText(engine::KeepAside(backupPath)),
                             "; starting empty");
        } else if (broken) {
            engine::LogError("SaveStore: \"", path, "\" has no backup; starting empty");
        }
        return file;
    }
    std::optional<Entries> entries = ParseEntries(*backup, why, objectKey);
    if (!entries) {
        engine::LogError("SaveStore: the backup \"", backupPath, "\" is not readable either (", why,
                         "); ", AsideText(engine::KeepAside(backupPath)), "; starting empty");
        return file;
    }
    engine::LogWarning("SaveStore: loaded the backup \"", backupPath, "\" in place of \"", path,
                       "\"");
    file.entries = std::move(*entries);
    file.read = *backup;
    file.backupOnDisk = *backup;
    // Put the save back at once: a quit before the next save must still find "<path>".
    if (write(path, *backup)) file.onDisk = std::move(*backup);
    return file;
}

}  // namespace

struct SaveStore::State {
    WriteFunction write;
    std::mutex mutex;
    std::map<std::string, FileState, std::less<>> files;  // by path
    bool writeFailed = false;                             // since the last Flush()
    uint64_t saves = 0;                                   // versions handed out
    engine::WorkerQueue* writer = nullptr;                // `ownWriter` or the queue given
    // Declared last: it stops first, so no write runs while the rest is torn down.
    std::unique_ptr<engine::WorkerQueue> ownWriter;

    // The file's state, read from disk on first use (`objectKey` as for ParseEntries). Called
    // with `mutex` held.
    FileState& File(const std::string& path, std::string_view objectKey = {}) {
        auto it = files.find(path);
        if (it == files.end())
            it = files.emplace(path, ReadFileState(path, write, objectKey)).first;
        return it->second;
    }

    // Load and LoadObject.
    bool Load(std::string_view fileName, std::string_view key, nlohmann::json& value, bool object);

    // Records a save of `key`, then hands the file to the writer unless it is queued already.
    // `setValue` stores the value on the entry. Called without `mutex`.
    template <class SetValue>
    void Save(std::string_view fileName, std::string_view key, std::string_view typeTag,
              SetValue&& setValue) {
        AssertPlainFileName(fileName);
        std::string path = engine::DataPath(fileName);
        std::lock_guard lock(mutex);
        FileState& file = File(path);
        auto it = file.entries.find(key);
        if (it == file.entries.end()) it = file.entries.emplace(std::string(key), Entry{}).first;
        Entry& entry = it->second;
        entry.typeTag.assign(typeTag);
        entry.version = ++saves;
        file.newest = entry.version;
        setValue(entry);
        if (!file.queued) {
            file.queued = true;
            writer->Post([this, path = std::move(path)] { Write(path); });
        }
    }

    // Makes the text of every value saved as a function, outside `lock` (held on entry and on
    // return), so that saves made meanwhile do not wait for the serialization.
    void SerializePending(FileState& file, std::unique_lock<std::mutex>& lock) {
        struct Job {
            Entry* entry;  // map nodes stay put while the lock is let go
            uint64_t version;
            std::shared_ptr<const SaveStore::ValueText> valueText;
            std::string text;
        };
        std::vector<Job> jobs;
        for (auto& [key, entry] : file.entries)
            if (entry.pending) jobs.push_back({&entry, entry.version, entry.pending, {}});
        if (jobs.empty()) return;
        lock.unlock();
        for (Job& job : jobs) {
            job.text = (*job.valueText)();
            CATWALK_ASSERT(json::accept(job.text),
                           "SaveStore::Save: the value's function must return valid JSON text");
        }
        lock.lock();
        for (Job& job : jobs) {
            Entry& entry = *job.entry;
            if (job.version > entry.textVersion) {
                entry.valueJson = std::move(job.text);
                entry.textVersion = job.version;
            }
            if (job.version == entry.version) entry.pending.reset();
        }
    }

    // The writer's task for a file with unwritten changes.
    void Write(const std::string& path) {
        std::unique_lock lock(mutex);
        FileState& file = files.find(path)->second;
        file.queued = false;
        // Every save made until now is in the text composed below (saves made while it is
        // serialized may be too: their own write follows).
        const uint64_t through = file.newest;
        SerializePending(file, lock);
        // Composed from the newest entries: saves made while an older write ran are coalesced
        // into this one.
        std::string text = Compose(file.entries);
        if (text == file.onDisk) {
            file.written = std::max(file.written, through);
            return;
        }
        std::string previous = file.onDisk == file.backupOnDisk ? "" : file.onDisk;
        lock.unlock();
        bool backedUp = previous.empty() || write(path + ".bak", previous);
        bool written = write(path, text);
        lock.lock();
        if (!previous.empty() && backedUp) file.backupOnDisk = std::move(previous);
        if (written) file.onDisk = std::move(text);
        file.written = std::max(file.written, through);
        if (!backedUp || !written) {
            writeFailed = true;
            engine::ReportSaveFailure(path);
        }
    }
};

// A save that fails is logged once per file and cause: on a full disk, a line per save would
// take the space the saves need.
SaveStore::SaveStore() : SaveStore(engine::WriteFileAtomicCounted) {}

SaveStore::SaveStore(WriteFunction write) : state_(std::make_unique<State>()) {
    state_->write = std::move(write);
    state_->ownWriter = std::make_unique<engine::WorkerQueue>();
    state_->writer = state_->ownWriter.get();
}

SaveStore::SaveStore(engine::WorkerQueue& writer, WriteFunction write)
    : state_(std::make_unique<State>()) {
    state_->write = write ? std::move(write) : engine::WriteFileAtomicCounted;
    state_->writer = &writer;
}

// On a queue of the store's own, the queue stops with the state; on a queue given, the flush
// leaves no task of this store in it.
SaveStore::~SaveStore() {
    Flush();
}

SaveStore& SaveStore::Default() {
    static SaveStore store;
    return store;
}

bool SaveStore::Load(std::string_view fileName, std::string_view key, nlohmann::json& value) {
    return state_->Load(fileName, key, value, false);
}

bool SaveStore::LoadObject(std::string_view fileName, std::string_view key, nlohmann::json& value) {
    return state_->Load(fileName, key, value, true);
}

bool SaveStore::State::Load(std::string_view fileName, std::string_view key, nlohmann::json& value,
                            bool object) {
    AssertPlainFileName(fileName);
    std::string path = engine::DataPath(fileName);
    std::string text;
    std::shared_ptr<const ValueText> valueText;
    {
        std::lock_guard lock(mutex);
        const Entries& entries = File(path, object ? key : std::string_view()).entries;
        auto it = entries.find(key);
        if (it == entries.end()) return false;
        if (it->second.pending) {
            valueText = it->second.pending;
        } else {
            text = it->second.valueJson;
        }
    }
    if (valueText) text = (*valueText)();
    json parsed = engine::ParseJson(text);
    if (parsed.is_discarded()) {
        engine::LogError("SaveStore: the value of \"", key, "\" in \"", path, "\" is not JSON");
        return false;
    }
    if (object && !parsed.is_object()) {
        engine::LogError("SaveStore: the value of \"", key, "\" in \"", path,
                         "\" is not an object");
        return false;
    }
    value = std::move(parsed);
    return true;
}

std::string SaveStore::KeepCopy(std::string_view fileName, std::string_view label) {
    AssertPlainFileName(fileName);
    std::string path = engine::DataPath(fileName);
    std::string read;
    {
        std::lock_guard lock(state_->mutex);
        read = state_->File(path).read;
    }
    if (read.empty()) return "";
    std::string copy = engine::FreeSiblingName(path, label);
    if (!state_->write(copy, read)) {
        engine::LogError("SaveStore: \"", path, "\" as it was read could not be kept as \"", copy,
                         "\"");
        return "";
    }
    return copy;
}

void SaveStore::Save(std::string_view fileName, std::string_view key, std::string_view typeTag,
                     std::string valueJson) {
    CATWALK_ASSERT(json::accept(valueJson), "SaveStore::Save: pass the value as valid JSON text");
    state_->Save(fileName, key, typeTag, [&valueJson](Entry& entry) {
        entry.valueJson = std::move(valueJson);
        entry.textVersion = entry.version;
        entry.pending.reset();
    });
}

void SaveStore::Save(std::string_view fileName, std::string_view key, std::string_view typeTag,
                     ValueText valueText) {
    auto pending = std::make_shared<const ValueText>(std::move(valueText));
    state_->Save(fileName, key, typeTag,
                 [&pending](Entry& entry) { entry.pending = std::move(pending); });
}

bool SaveStore::Flush() {
    state_->writer->WaitIdle();
    std::lock_guard lock(state_->mutex);
    return !std::exchange(state_->writeFailed, false);
}

SaveTicket SaveStore::LastSave(std::string_view fileName) {
    AssertPlainFileName(fileName);
    SaveTicket ticket{engine::DataPath(fileName), 0};
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(ticket.path);
    if (it != state_->files.end()) ticket.version = it->second.newest;
    return ticket;
}

bool SaveStore::IsWritten(const SaveTicket& ticket) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(ticket.path);
    return it == state_->files.end() || it->second.written >= ticket.version;
}

// The write of the ticket's save is due in the writer's queue, or running: once the queue is
// idle it has run.
void SaveStore::WaitWritten(const SaveTicket& ticket) {
    if (!IsWritten(ticket)) state_->writer->WaitIdle();
}

}  // namespace sdk
