// Save files: JSON files in the data directory that hold values under keys,
//   {"<key>": {"__type": "<type tag>", "value": <value>}, ...}
// (keys in sorted order). The caller serializes a value itself; this layer keeps files durable.
//
// Saving. Save() only records the new value in memory and hands the file to the writer (a
// worker queue: a thread of the store's own, or the queue given to the store). The value is
// either its JSON text, or a function that makes the text: the writer calls that function, so
// a caller that hands over a snapshot of its record pays for the copy and not for the
// serialization. The writer writes each changed file with an atomic replace; a burst of saves to
// one file is coalesced (only the newest content is serialized and written), and a write starts
// as soon as the previous one ends, so a crash loses at most what was saved during the last
// write. Flush() blocks until every saved change is on disk; call it on quit. The destructor
// flushes too. A caller that must know that one save is on disk (the end of a level) takes its
// ticket (LastSave) and waits for that save alone (WaitWritten).
//
// Backup. Before the writer replaces "<file>" it writes the content "<file>" held so far (the
// previous good save: last read from or written to it) to "<file>.bak", also atomically. So
// "<file>.bak" is always a complete save, one save behind.
//
// Loading. A file that cannot be read, is not JSON, or does not have the layout above is kept
// aside (engine::KeepAside, never overwritten) and logged as an error naming it; then the
// backup is loaded and immediately written back as "<file>". When "<file>" is missing, a
// usable backup is loaded the same way. When there is no usable backup, the file starts empty.
// A caller that reads a record (LoadObject) adds to the layout that its key's value is an
// object. A caller that repairs what it read keeps the file as it was read with KeepCopy.
//
// One store owns its files: do not point two stores at the same data directory at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class WorkerQueue;
}  // namespace engine

namespace sdk {

// One save of one file, to wait for: that save, or a newer one of the same file, is written.
struct SaveTicket {
    std::string path;      // the file's
    uint64_t version = 0;  // the save's; 0: no save, always written
};

class SaveStore {
  public:
    // Replaces a file durably and returns false (having logged why) on failure.
    using WriteFunction = std::function<bool(const std::string& path, std::string_view bytes)>;
    // Makes a saved value's JSON text. It runs on the writer's thread, or in Load() on the
    // caller's, possibly more than once: it must own what it reads and give the same text
    // each time.
    using ValueText = std::function<std::string()>;

    // Writes with engine::WriteFileAtomicCounted on a thread of its own.
    SaveStore();
    // Writes with `write` (tests observe or hold the writer with it) on a thread of its own.
    explicit SaveStore(WriteFunction write);
    // Writes with `write` (engine::WriteFileAtomicCounted when empty) as tasks of `writer`, which
    // must outlive the store: on a drained queue nothing reaches the disk until the queue runs or
    // Flush() is called, so a test decides when the writer works.
    explicit SaveStore(engine::WorkerQueue& writer, WriteFunction write = {});
    // Flushes.
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    // The store the game uses.
    static SaveStore& Default();

    // Sets `value` to the value under `key` of `fileName` (a plain name inside the data
    // directory) and returns true; returns false, leaving `value` alone, when the file or the
    // key is missing, so that the caller keeps its default. Sees saves not yet on disk.
    bool Load(std::string_view fileName, std::string_view key, nlohmann::json& value);
    // Load for a record: the value under `key` must be a JSON object. When this call is the
    // first to read the file, a file whose value is anything else is unreadable (kept aside,
    // the backup loaded, as above); when the file was read before, such a value is logged as
    // an error and reads as missing.
    bool LoadObject(std::string_view fileName, std::string_view key, nlohmann::json& value);
    // Writes the text that this store read `fileName` from (the file, or the backup loaded in
    // its place) beside it as "<file>.<label>-<n>", with the first n that names nothing, so
    // that a caller that repairs what it read keeps the original. Returns the copy's path; ""
    // when nothing was read or the copy could not be written (logged).
    std::string KeepCopy(std::string_view fileName, std::string_view label);

    // Stores `valueJson` (valid JSON text) under `key` of `fileName`, replacing the key's
    // previous value and keeping the file's other keys. Returns at once; the writer puts it on
    // disk.
    void Save(std::string_view fileName, std::string_view key, std::string_view typeTag,
              std::string valueJson);
    // The same with the text made later by `valueText` (a snapshot of the value it owns);
    // saves coalesced into a newer one are never serialized.
    void Save(std::string_view fileName, std::string_view key, std::string_view typeTag,
              ValueText valueText);

    // Blocks until every save made before the call is on disk (on a drained writer queue, runs
    // the writes here). Returns false when a write since the previous Flush() failed (the
    // failure was logged). Not from a task of the writer's queue.
    bool Flush();

    // The ticket of the newest save of `fileName` made so far.
    SaveTicket LastSave(std::string_view fileName);
    // Whether the writer has written the ticket's save, or a newer one of its file (a write
    // that failed counts: it was reported as any failed write is).
    bool IsWritten(const SaveTicket& ticket);
    // Returns at once when IsWritten(ticket); otherwise blocks as Flush() does until it is.
    // Not from a task of the writer's queue.
    void WaitWritten(const SaveTicket& ticket);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sdk
