// Internal to the sdk services: a background appender of text lines to log files. Callers only
// queue a line; one writer thread appends the queued lines in order and syncs on Flush(), so a
// service call never waits for the disk. Promises nothing outside src/sdk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"

namespace sdk::detail {

class LineWriter {
  public:
    LineWriter() = default;
    // Writes and syncs everything still queued, then stops the thread.
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Queues `line` (a newline is added) for the end of the file at `path`. Any thread.
    void Append(std::string path, std::string line);
    // Blocks until every line queued before the call is written and synced to disk. False
    // when a write failed since the previous Flush (the failure was logged).
    bool Flush();

  private:
    struct Line {
        std::string path;
        std::string text;
    };
    void Run();
    // Appends `batch`, in order, to its files; false when some line could not be written.
    bool Write(const std::vector<Line>& batch);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable synced_;
    std::vector<Line> queue_;   // guarded by mutex_
    uint64_t appended_ = 0;     // lines queued so far; guarded
    uint64_t syncWanted_ = 0;   // a Flush waits for this many lines on disk; guarded
    uint64_t syncedCount_ = 0;  // lines written and synced; guarded
    bool failed_ = false;       // guarded
    bool stop_ = false;         // guarded
    std::thread thread_;        // started by the first Append

    engine::AppendFile file_;  // the writer thread's open file
};

}  // namespace sdk::detail
