#include "sdk/analytics/line_writer.h"

#include <algorithm>
#include <utility>

namespace sdk::detail {

LineWriter::~LineWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void LineWriter::Append(std::string path, std::string line) {
    line.push_back('\n');
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(path), std::move(line)});
        ++appended_;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

bool LineWriter::Flush() {
    std::unique_lock lock(mutex_);
    uint64_t target = appended_;
    if (target > syncedCount_) {
        syncWanted_ = std::max(syncWanted_, target);
        wake_.notify_one();
        synced_.wait(lock, [&] { return syncedCount_ >= target; });
    }
    return !std::exchange(failed_, false);
}

void LineWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !queue_.empty() || syncWanted_ > syncedCount_ || stop_; });
        std::vector<Line> batch = std::move(queue_);
        queue_.clear();
        // Stopping syncs too: what was logged before shutdown must be on disk.
        bool sync = syncWanted_ > syncedCount_ || stop_;
        bool stopping = stop_;
        uint64_t reached = appended_;
        lock.unlock();

        bool ok = Write(batch);
        if (sync) ok = file_.Sync() && ok;

        lock.lock();
        if (!ok) failed_ = true;
        if (sync) {
            syncedCount_ = reached;
            synced_.notify_all();
        }
        if (stopping && queue_.empty()) return;
    }
}

bool LineWriter::Write(const std::vector<Line>& batch) {
    bool ok = true;
    for (size_t i = 0; i < batch.size();) {
        // Consecutive lines for one file go out in one write.
        const std::string& path = batch[i].path;
        std::string bytes;
        size_t end = i;
        for (; end < batch.size() && batch[end].path == path; ++end)
            bytes += batch[end].text;
        i = end;

        if (!file_.IsOpen() || file_.path() != path) {
            // Leaving a file: what went into it must be durable before it is closed.
            if (file_.IsOpen()) ok = file_.Sync() && ok;
            if (!file_.Open(path)) {
                ok = false;
                continue;
            }
        }
        ok = file_.Append(bytes) && ok;
    }
    return ok;
}

}  // namespace sdk::detail
