// Internal to the sdk services: a background appender of text lines to log files. Callers only
// queue a line; the writer (a worker queue: a thread of its own, or the queue given) appends the
// queued lines in order, a burst of them in one task, and syncs on Flush(), so a service call
// never waits for the disk. The files are the game's own: a link under a file's name is never
// followed (engine::AppendFile::OpenNoFollow), and a file that reaches its size cap moves on to
// "<file>.1", older ones to ".2" and so on, keeping a bounded number, so that the streams stay
// bounded however long the game is played. Promises nothing outside src/sdk.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace engine {
class WorkerQueue;
}  // namespace engine

namespace sdk::detail {

// When a file of a LineWriter moves on to its older generations.
struct Rotation {
    uint64_t maxBytes = uint64_t(1) << 20;  // a file stops short of this size ...
    int keptFiles = 2;                      // ... and this many older ones are kept
};

class LineWriter {
  public:
    // Writes on a thread of its own.
    explicit LineWriter(Rotation rotation = {});
    // Writes as tasks of `writer`, which must outlive this: on a drained queue nothing reaches
    // the file until the queue runs or Flush() is called.
    explicit LineWriter(engine::WorkerQueue& writer, Rotation rotation = {});
    // Writes and syncs everything still queued (Flush()).
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Queues `line` (a newline is added) for the end of the file at `path`. Any thread.
    void Append(std::string path, std::string line);
    // Blocks until every line queued before the call is written and synced to disk. False
    // when a write failed since the previous Flush (the failure was logged). Not from a task of
    // the writer's queue.
    bool Flush();

  private:
    struct Line {
        std::string path;
        std::string text;
    };
    // The writer's task: appends every queued line, then syncs when `sync`.
    void WriteQueued(bool sync);
    // Appends `batch`, in order, to its files; false when some line could not be written.
    bool Write(const std::vector<Line>& batch);

    std::mutex mutex_;
    std::vector<Line> queue_;   // guarded by mutex_
    bool writeQueued_ = false;  // a task that takes queue_ is on its way; guarded
    uint64_t appended_ = 0;     // lines queued so far; guarded
    uint64_t syncedCount_ = 0;  // lines written and synced; guarded
    bool failed_ = false;       // guarded

    const Rotation rotation_;
    engine::AppendFile file_;  // the writer's open file
    engine::WorkerQueue* writer_ = nullptr;
    // Declared last: it stops first, so no task runs while the rest is torn down.
    std::unique_ptr<engine::WorkerQueue> ownWriter_;
};

}  // namespace sdk::detail
